#include "surface/TinMeshCache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_map>

#include "core/ListData.h"
#include "core/Parallel.h"
#include "geometry/Element.h"
#include "geometry/Node3D.h"
#include "surface/Predicates.h"

std::size_t TTinMeshCache::WithRoom(std::size_t Count) { return Count + Count / 4 + 1024; }

void TTinMeshCache::CopyNodes(const TListData& NodeList, bool Positions) {
  const int count = NodeList.Count();
  Nodes.reserve(WithRoom(static_cast<std::size_t>(count)));
  Nodes.resize(static_cast<std::size_t>(count));
  if (Positions) {
    CoOrds.reserve(WithRoom(static_cast<std::size_t>(count)));
    CoOrds.resize(static_cast<std::size_t>(count));
  }
  ParallelForChunks(0, count, [&](int64_t Begin, int64_t End) {
    for (int64_t i = Begin; i < End; ++i) {
      auto* node = static_cast<TNode3D*>(NodeList.Items(static_cast<int>(i)));
      Nodes[static_cast<std::size_t>(i)] = node;
      if (Positions) CoOrds[static_cast<std::size_t>(i)] = node->CoOrd;
    }
  });
  std::lock_guard lock(FIndexLock);
  if (!FIndex.empty()) FIndex = {};
}

void TTinMeshCache::Build(const TListData& Elements, const TListData& NodeList) {
  CopyNodes(NodeList);
  FHasIsolated = false;
  Reset();
  const int count = Elements.Count();
  std::vector<std::array<int32_t, 3>> triangles(static_cast<std::size_t>(count));
  // Positions first (in parallel), then the few corners whose position does
  // not lead to them are looked up by identity.
  ParallelForChunks(0, count, [&](int64_t Begin, int64_t End) {
    for (int64_t t = Begin; t < End; ++t) {
      const auto* element = static_cast<const TElement*>(Elements.Items(static_cast<int>(t)));
      std::array<int32_t, 3>& tri = triangles[static_cast<std::size_t>(t)];
      tri = {-1, -1, -1};
      if (element->NodeCount() != 3) continue;
      for (int k = 0; k < 3; ++k) {
        const TNode3D* node = element->GetNode(k);
        if (!node) {
          tri = {-1, -1, -1};
          break;
        }
        const int position = node->DataIndex();
        tri[k] = position >= 0 && position < static_cast<int>(Nodes.size()) && Nodes[static_cast<std::size_t>(position)] == node
                     ? position
                     : -2;
      }
    }
  });
  for (int t = 0; t < count; ++t) {
    std::array<int32_t, 3>& tri = triangles[static_cast<std::size_t>(t)];
    const auto* element = static_cast<const TElement*>(Elements.Items(t));
    for (int k = 0; k < 3; ++k)
      if (tri[k] == -2) tri[k] = IndexOf(element->GetNode(k));
    bool valid = tri[0] >= 0 && tri[1] >= 0 && tri[2] >= 0;
    if (valid) {
      const TCoOrd& a = CoOrds[static_cast<std::size_t>(tri[0])];
      const TCoOrd& b = CoOrds[static_cast<std::size_t>(tri[1])];
      const TCoOrd& c = CoOrds[static_cast<std::size_t>(tri[2])];
      valid = Predicates::Orient2D(a.x, a.y, b.x, b.y, c.x, c.y) > 0;
    }
    if (!valid) {
      tri = {-1, -1, -1};
      FHasIsolated = true;
    }
  }
  Mesh = TTinMesh::Create(static_cast<int32_t>(Nodes.size()), triangles, WithRoom(triangles.size()), WithRoom(Nodes.size()));
}

void TTinMeshCache::Adopt(TTinMesh&& AMesh, const TListData& NodeList, std::vector<TCoOrd>&& ACoOrds) {
  const bool given = !ACoOrds.empty() && ACoOrds.size() == static_cast<std::size_t>(NodeList.Count());
  if (given) CoOrds = std::move(ACoOrds);
  CopyNodes(NodeList, !given);
  FHasIsolated = false;
  Reset();
  Mesh = std::move(AMesh);
  Mesh.SwapLog = nullptr;
  Mesh.NodeTriangles.resize(Nodes.size(), -1);
}

bool TTinMeshCache::Extend(const TListData& NodeList) {
  const std::size_t count = static_cast<std::size_t>(NodeList.Count());
  if (count < Nodes.size()) return false;
  // The nodes already held must still lead the list; checked at the ends
  // and by position, which the list keeps. A list sorted since holds them
  // in another order: the mesh is then renumbered to it.
  for (std::size_t i : {std::size_t(0), Nodes.size() / 2, Nodes.size() - 1})
    if (i < Nodes.size() && NodeList.Items(static_cast<int>(i)) != Nodes[i]) {
      if (!Renumber(NodeList)) return false;
      break;
    }
  if (count == Nodes.size()) return true;
  {
    // Made again when next needed (a clear would sweep all its buckets,
    // once per node appended).
    std::lock_guard lock(FIndexLock);
    if (!FIndex.empty()) FIndex = {};
  }
  for (std::size_t i = Nodes.size(); i < count; ++i) {
    auto* node = static_cast<TNode3D*>(NodeList.Items(static_cast<int>(i)));
    Nodes.push_back(node);
    CoOrds.push_back(node->CoOrd);
    Mesh.NodeTriangles.push_back(-1);
  }
  return true;
}

bool TTinMeshCache::Renumber(const TListData& NodeList) {
  const std::size_t count = Nodes.size();
  if (static_cast<std::size_t>(NodeList.Count()) < count) return false;
  // Each node's place in the list, from its own number, which the list
  // keeps; any node that is not where its number says, or has left the
  // first places, means the list is not a reordering of these nodes.
  std::vector<int32_t> to(count);
  for (std::size_t i = 0; i < count; ++i) {
    const int j = Nodes[i]->DataIndex();
    if (j < 0 || static_cast<std::size_t>(j) >= count || NodeList.Items(j) != Nodes[i]) return false;
    to[i] = j;
  }
  std::vector<TNode3D*> nodes(count);
  std::vector<TCoOrd> coOrds(count);
  std::vector<int32_t> nodeTriangles(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto j = static_cast<std::size_t>(to[i]);
    nodes[j] = Nodes[i];
    coOrds[j] = CoOrds[i];
    nodeTriangles[j] = Mesh.NodeTriangles[i];
  }
  for (TTinTriangle& t : Mesh.Triangles)
    for (int32_t& n : t.Nodes)
      if (n >= 0) n = to[static_cast<std::size_t>(n)];
  Nodes = std::move(nodes);
  CoOrds = std::move(coOrds);
  Mesh.NodeTriangles = std::move(nodeTriangles);
  Changed();
  std::lock_guard lock(FIndexLock);
  if (!FIndex.empty()) FIndex = {};
  return true;
}

int32_t TTinMeshCache::IndexOf(const TNode3D* Node) const {
  if (!Node) return -1;
  const int position = Node->DataIndex();
  if (position >= 0 && position < static_cast<int>(Nodes.size()) && Nodes[static_cast<std::size_t>(position)] == Node)
    return position;
  std::lock_guard lock(FIndexLock);
  if (FIndex.empty() && !Nodes.empty()) {
    FIndex.reserve(Nodes.size());
    for (std::size_t i = 0; i < Nodes.size(); ++i) FIndex.emplace(Nodes[i], static_cast<int32_t>(i));
  }
  const auto found = FIndex.find(Node);
  return found == FIndex.end() ? -1 : found->second;
}

std::size_t TTinMeshCache::MemoryBytes() const {
  return Mesh.MemoryBytes() + CoOrds.capacity() * sizeof(TCoOrd) + Nodes.capacity() * sizeof(TNode3D*);
}

const TTriangleLocator& TTinMeshCache::OwnLocator() const {
  if (FOwnLocatorBuilt.load(std::memory_order_acquire)) return FOwnLocator;
  // Built with no lock held, then published (the first one built serves).
  TTriangleLocator built;
  built.Build(CoOrds, Mesh);
  std::lock_guard lock(FIndexLock);
  if (!FOwnLocatorBuilt.load(std::memory_order_relaxed)) {
    FOwnLocator = std::move(built);
    FOwnLocatorBuilt.store(true, std::memory_order_release);
  }
  return FOwnLocator;
}

void TTinMeshCache::Changed() {
  std::lock_guard lock(FIndexLock);
  if (!FOwnLocatorBuilt.load(std::memory_order_relaxed) && FOwnLocator.Empty()) return;
  FOwnLocatorBuilt.store(false, std::memory_order_release);
  FOwnLocator.Clear();
}

void TTinMeshCache::Reset() {
  Changed();
  std::lock_guard lock(FIndexLock);
  FConvexRegion.store(0, std::memory_order_release);
  FShortestEdge.store(-1, std::memory_order_release);
  FStartsBuilt.store(false, std::memory_order_release);
  FStarts = {};
}

bool TTinMeshCache::CoversConvexRegion() const {
  uint8_t known = FConvexRegion.load(std::memory_order_acquire);
  if (known == 0) {
    // Worked out with no lock held (a pass over the triangles), then
    // published.
    known = WorkOutConvexRegion() ? 1 : 2;
    FConvexRegion.store(known, std::memory_order_release);
  }
  return known == 1;
}

// A mesh whose triangles are all counter-clockwise, each interior edge
// linked to the triangle across it, is laid over the plan without folds: a
// point near an edge lies in one triangle of the two. If it is a disk (one
// piece, vertices - edges + triangles = 1) whose outline is a single loop
// going once round a convex region, then every point of that region lies
// in exactly one triangle (the number of triangles over a point is the
// number of times the outline winds round it: 1 inside, 0 outside), and
// none outside it.
bool TTinMeshCache::WorkOutConvexRegion() const {
  const int32_t triangles = Mesh.TriangleCount();
  if (FHasIsolated || triangles == 0) return false;
  const auto nodes = static_cast<int32_t>(CoOrds.size());
  // Every triangle is counter-clockwise: Build left out those that are not
  // (HasIsolated), and the kernels make no others. The outline's edges, from
  // node to node: each node starts one at most.
  std::unordered_map<int32_t, int32_t> outline;
  int64_t open = 0;
  for (int32_t t = 0; t < triangles; ++t) {
    const TTinTriangle& tri = Mesh.Triangles[static_cast<std::size_t>(t)];
    for (const int32_t n : tri.Nodes)
      if (n < 0 || n >= nodes || n >= Mesh.NodeCount()) return false;
    for (int e = 0; e < 3; ++e) {
      if (tri.Twins[e] >= 0) continue;
      ++open;
      if (!outline.emplace(tri.Nodes[e], tri.Nodes[TinNext(e)]).second) return false;
    }
  }
  // Every corner within the coordinate range (the point index holds no
  // point in a triangle with a corner beyond it).
  int64_t vertices = 0;
  for (std::size_t n = 0; n < Mesh.NodeTriangles.size(); ++n) {
    if (Mesh.NodeTriangles[n] < 0) continue;
    if (n >= CoOrds.size() || !CoOrdValueInRange(CoOrds[n].x) || !CoOrdValueInRange(CoOrds[n].y)) return false;
    ++vertices;
  }
  if ((3 * int64_t(triangles) + open) % 2 != 0 || open < 3) return false;
  const int64_t edges = (3 * int64_t(triangles) + open) / 2;
  if (vertices - edges + triangles != 1) return false;
  // Round the loop once: every turn to the left or straight on, turning
  // through one full circle in all.
  const int32_t first = outline.begin()->first;
  int32_t before = first, at = outline.begin()->second;
  double turned = 0;
  for (int64_t step = 0; step < open; ++step) {
    const auto found = outline.find(at);
    if (found == outline.end()) return false;
    const int32_t after = found->second;
    const TCoOrd &p = CoOrds[static_cast<std::size_t>(before)], &q = CoOrds[static_cast<std::size_t>(at)],
                 &r = CoOrds[static_cast<std::size_t>(after)];
    const double side = Predicates::Orient2D(p.x, p.y, q.x, q.y, r.x, r.y);
    const double ux = q.x - p.x, uy = q.y - p.y, vx = r.x - q.x, vy = r.y - q.y;
    const double along = ux * vx + uy * vy;
    if (side < 0 || (side == 0 && !(along > 0))) return false;
    turned += std::atan2(ux * vy - uy * vx, along);
    if ((at == first) != (step + 1 == open)) return false;
    before = at, at = after;
  }
  return turned > 1.5 * std::numbers::pi && turned < 2.5 * std::numbers::pi;
}

void TTinMeshCache::Rewritten(std::span<const int32_t> Triangles) {
  Changed();
  // The shortest edge, once known, follows the new edges.
  double shortest = FShortestEdge.load(std::memory_order_relaxed);
  if (shortest < 0) return;
  for (const int32_t t : Triangles) {
    if (t < 0 || t >= Mesh.TriangleCount()) continue;
    const TTinTriangle& tri = Mesh.Triangles[static_cast<std::size_t>(t)];
    for (int e = 0; e < 3; ++e) {
      if (tri.Nodes[e] < 0 || tri.Nodes[TinNext(e)] < 0) continue;
      const TCoOrd &a = CoOrds[static_cast<std::size_t>(tri.Nodes[e])], &b = CoOrds[static_cast<std::size_t>(tri.Nodes[TinNext(e)])];
      shortest = std::min(shortest, std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)));
    }
  }
  FShortestEdge.store(shortest, std::memory_order_release);
}

double TTinMeshCache::ShortestEdge() const {
  double known = FShortestEdge.load(std::memory_order_acquire);
  if (known >= 0) return known;
  // A pass over every triangle's corners, made only when a point first
  // lies about an edge.
  double shortest = INFINITY;
  for (const TTinTriangle& tri : Mesh.Triangles)
    for (int e = 0; e < 3; ++e) {
      const TCoOrd &a = CoOrds[static_cast<std::size_t>(tri.Nodes[e])], &b = CoOrds[static_cast<std::size_t>(tri.Nodes[TinNext(e)])];
      shortest = std::min(shortest, (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    }
  known = std::sqrt(shortest);
  FShortestEdge.store(known, std::memory_order_release);
  return known;
}

double TTinMeshCache::Reach(const TCoOrd& P) const {
  // A triangle holds P on its boundary when P lies within the tolerance
  // over that side's length of the side, so within this of the triangle;
  // widened for the rounding of the distances worked out here.
  const double shortest = ShortestEdge();
  if (!(shortest > 0)) return INFINITY;
  return 2 * PlanTestTolerance / shortest + 64 * std::numeric_limits<double>::epsilon() * (1 + std::fabs(P.x) + std::fabs(P.y));
}

bool TTinMeshCache::BeyondReach(const TCoOrd& P, int32_t HalfEdge) const {
  const TTinTriangle& tri = Mesh.Triangles[static_cast<std::size_t>(TinTriangleOf(HalfEdge))];
  const int e = TinEdgeOf(HalfEdge);
  const TCoOrd &a = CoOrds[static_cast<std::size_t>(tri.Nodes[e])], &b = CoOrds[static_cast<std::size_t>(tri.Nodes[TinNext(e)])];
  const double ex = b.x - a.x, ey = b.y - a.y;
  const double distance = std::fabs((P.x - a.x) * ey - (P.y - a.y) * ex) / std::hypot(ex, ey);
  return distance > Reach(P);
}

int32_t TTinMeshCache::LocateNear(const TCoOrd& P, int32_t Walked, std::size_t Limit) const {
  const auto planTest = [&](int32_t T) {
    const TTinTriangle& tri = Mesh.Triangles[static_cast<std::size_t>(T)];
    TPlanTriangle corners;
    for (int k = 0; k < 3; ++k) {
      corners.X[k] = CoOrds[static_cast<std::size_t>(tri.Nodes[k])].x;
      corners.Y[k] = CoOrds[static_cast<std::size_t>(tri.Nodes[k])].y;
    }
    return PlanPointInTriangle(P, corners);
  };
  // Holding it inside, no other triangle holds it at all (none overlap).
  if (planTest(Walked) == ieIn) return Walked;
  const double reach = Reach(P);
  if (!std::isfinite(reach)) return -2;
  const auto distance = [&](const TTinTriangle& T) {
    const TCoOrd* c[3];
    for (int k = 0; k < 3; ++k) c[k] = &CoOrds[static_cast<std::size_t>(T.Nodes[k])];
    bool inside = true;
    double nearest = INFINITY;
    for (int k = 0; k < 3; ++k) {
      const TCoOrd &a = *c[k], &b = *c[TinNext(k)];
      if (Predicates::Orient2D(a.x, a.y, b.x, b.y, P.x, P.y) < 0) inside = false;
      const double ex = b.x - a.x, ey = b.y - a.y, px = P.x - a.x, py = P.y - a.y;
      const double along = std::clamp((px * ex + py * ey) / (ex * ex + ey * ey), 0.0, 1.0);
      nearest = std::min(nearest, std::hypot(px - along * ex, py - along * ey));
    }
    return inside ? 0.0 : nearest;
  };
  constexpr int32_t none = std::numeric_limits<int32_t>::max();
  int32_t in = none, on = none;
  thread_local std::vector<int32_t> seen;
  seen.assign(1, Walked);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (seen.size() > Limit) return -2;
    const int32_t t = seen[i];
    const TTinTriangle& tri = Mesh.Triangles[static_cast<std::size_t>(t)];
    const TInElement where = planTest(t);
    if (where == ieIn) in = std::min(in, t);
    if (where == ieBoundary) on = std::min(on, t);
    for (const int32_t twin : tri.Twins) {
      if (twin < 0) continue;
      const int32_t next = TinTriangleOf(twin);
      if (std::find(seen.begin(), seen.end(), next) != seen.end()) continue;
      if (distance(Mesh.Triangles[static_cast<std::size_t>(next)]) <= reach) seen.push_back(next);
    }
  }
  return in != none ? in : on != none ? on : -1;
}

std::size_t TTinMeshCache::TStartCells::Cell(const TCoOrd& P) const {
  const auto index = [this](double V, double Origin, int32_t Count) {
    const double q = (V - Origin) * InvCell;
    if (!(q > 0)) return int32_t(0);
    return q >= Count ? Count - 1 : static_cast<int32_t>(q);
  };
  return static_cast<std::size_t>(index(P.y, Y0, Rows)) * static_cast<std::size_t>(Columns) +
         static_cast<std::size_t>(index(P.x, X0, Columns));
}

void TTinMeshCache::BuildStarts() const {
  TStartCells cells;
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  int64_t used = 0;
  const auto count = std::min(CoOrds.size(), Mesh.NodeTriangles.size());
  for (std::size_t n = 0; n < count; ++n) {
    if (Mesh.NodeTriangles[n] < 0) continue;
    const TCoOrd& p = CoOrds[n];
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    ++used;
  }
  if (used > 0 && std::isfinite(x1 - x0) && std::isfinite(y1 - y0)) {
    // About two nodes a cell: a walk from a triangle of a node in the cell
    // takes a step or two.
    const double width = x1 - x0, height = y1 - y0;
    double cell = std::sqrt(2 * width * height / static_cast<double>(used));
    if (!(cell > 0)) cell = std::max(width, height) / std::max<double>(1, static_cast<double>(used) / 2);
    if (!(cell > 0)) cell = 1;
    const auto cellsFor = [&](double Size) {
      return std::max(1.0, std::ceil(width / Size)) * std::max(1.0, std::ceil(height / Size));
    };
    while (cellsFor(cell) > static_cast<double>(used) + 16) cell *= 1.25;
    cells.X0 = x0, cells.Y0 = y0, cells.InvCell = 1 / cell;
    cells.Columns = static_cast<int32_t>(std::max(1.0, std::ceil(width / cell)));
    cells.Rows = static_cast<int32_t>(std::max(1.0, std::ceil(height / cell)));
    cells.Triangles.assign(static_cast<std::size_t>(cells.Columns) * static_cast<std::size_t>(cells.Rows), -1);
    for (std::size_t n = 0; n < count; ++n)
      if (Mesh.NodeTriangles[n] >= 0) cells.Triangles[cells.Cell(CoOrds[n])] = Mesh.NodeTriangles[n];
    // A cell without a node takes the nearest one's along its row, a row
    // without any the row's before it (or after it, at the start).
    const auto columns = static_cast<std::size_t>(cells.Columns);
    int32_t lastRow = -1;
    for (int32_t r = 0; r < cells.Rows; ++r) {
      int32_t* row = cells.Triangles.data() + static_cast<std::size_t>(r) * columns;
      int32_t seen = -1;
      const auto carry = [&seen](int32_t& Cell) {
        if (Cell >= 0)
          seen = Cell;
        else
          Cell = seen;
      };
      for (std::size_t c = 0; c < columns; ++c) carry(row[c]);
      for (std::size_t c = columns; c-- > 0;) carry(row[c]);
      if (seen < 0 && lastRow >= 0) std::copy_n(cells.Triangles.data() + static_cast<std::size_t>(lastRow) * columns, columns, row);
      if (row[0] >= 0) lastRow = r;
    }
    for (int32_t r = cells.Rows; r-- > 0;) {
      int32_t* row = cells.Triangles.data() + static_cast<std::size_t>(r) * columns;
      if (row[0] >= 0)
        lastRow = r;
      else if (lastRow >= 0)
        std::copy_n(cells.Triangles.data() + static_cast<std::size_t>(lastRow) * columns, columns, row);
    }
  }
  std::lock_guard lock(FIndexLock);
  if (FStartsBuilt.load(std::memory_order_relaxed)) return;
  FStarts = std::move(cells);
  FStartsBuilt.store(true, std::memory_order_release);
}

int32_t TTinMeshCache::StartNear(const TCoOrd& P) const {
  if (!FStartsBuilt.load(std::memory_order_acquire)) BuildStarts();
  if (FStarts.Triangles.empty()) return Mesh.TriangleCount() > 0 ? 0 : -1;
  return FStarts.Triangles[FStarts.Cell(P)];
}

void TTinMeshCache::NoteStart(const TCoOrd& P, int32_t Triangle) {
  if (!FStartsBuilt.load(std::memory_order_acquire) || FStarts.Triangles.empty() || Triangle < 0) return;
  FStarts.Triangles[FStarts.Cell(P)] = Triangle;
}
