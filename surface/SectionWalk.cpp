#include "surface/SectionWalk.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/SysUtils.h"
#include "geometry/Lines.h"
#include "surface/ElementSurface.h"
#include "surface/ListElementSurface.h"
#include "surface/Predicates.h"
#include "surface/TinMeshCache.h"
#include "surface/TriangleLocator.h"

bool TSectionWalk::Seen(int32_t Triangle) {
  if (2 * (FSeenCount + 1) > FSeen.size()) {
    std::vector<int32_t> old = std::move(FSeen);
    FSeen.assign(std::max<std::size_t>(64, 2 * old.size()), -1);
    FSeenCount = 0;
    for (const int32_t t : old)
      if (t >= 0) Seen(t);
  }
  const std::size_t mask = FSeen.size() - 1;
  for (std::size_t i = (static_cast<uint32_t>(Triangle) * 2654435761u) & mask;; i = (i + 1) & mask) {
    if (FSeen[i] == Triangle) return true;
    if (FSeen[i] < 0) {
      FSeen[i] = Triangle;
      ++FSeenCount;
      return false;
    }
  }
}

// The triangle's plan section, keyed: the arithmetic of the triangle's own
// crossing routine (each edge from its corner to the next, the same tests,
// snaps and order within the triangle), so the bits are the same.
void TSectionWalk::Section(int32_t Triangle, const TCoOrd* const* Corners) {
  const TWhichSide side[3] = {Corners[0]->WhichSide(S, E, 1e-5), Corners[1]->WhichSide(S, E, 1e-5),
                              Corners[2]->WhichSide(S, E, 1e-5)};
  Section(Triangle, Corners, side);
}

// The same with the corners' sides of the segment given.
void TSectionWalk::Section(int32_t Triangle, const TCoOrd* const* Corners, const TWhichSide* side) {
  TCoOrd points[3];
  int count = 0;
  const double bound = 1e-12 * LineLength;
  for (int i = 0; i < 3; ++i) {
    const int j = i == 2 ? 0 : i + 1;
    if (side[i] == side[j]) continue;
    const TCoOrd& a = *Corners[i];
    const TCoOrd& b = *Corners[j];
    if (S.WhichSide(a, b, 1e-5) == E.WhichSide(a, b, 1e-5)) continue;
    const double ex = b.x - a.x, ey = b.y - a.y, ez = b.z - a.z;
    const double cross = Lx * ey - Ly * ex;
    // The parallel test against the edge's length; its hypotenuse is at most
    // twice the sum of the components, so most edges are decided without it.
    if (!(std::fabs(cross) > bound * (2 * (std::fabs(ex) + std::fabs(ey)))) &&
        std::fabs(cross) <= bound * std::hypot(ex, ey))
      continue;
    const double t = ((S.x - a.x) * Ly - (S.y - a.y) * Lx) / -cross;
    TCoOrd point{a.x + t * ex, a.y + t * ey, a.z + t * ez};
    if (point.Coincident2D(a, 1e-5))
      point = a;
    else if (point.Coincident2D(b, 1e-5))
      point = b;
    if (point.InRange(a, b) || point.InRange(S, E)) points[count++] = point;
  }
  for (int i = 0; i + 1 < count; ++i)
    for (int j = i + 1; j < count; ++j)
      if (points[j].Dist2DSqr(S) < points[i].Dist2DSqr(S)) std::swap(points[i], points[j]);
  for (int k = 0; k < count; ++k) FKeyed.push_back({points[k].Dist2DSqr(S), Triangle, k, points[k]});
}

// The node's triangles not yet met, each with its section. A node asked
// before has all its triangles met already (the first few asked are noted).
void TSectionWalk::AroundNode(const TNode3D* Node) {
  if (FAsked.size() < 32) {
    if (std::find(FAsked.begin(), FAsked.end(), Node) != FAsked.end()) return;
    FAsked.push_back(Node);
  }
  const TTinMeshCache& cache = Elements.MeshCache();
  for (TNodeContainer* other : Node->Elements) {
    const int32_t t = Elements.IndexOf(static_cast<TElementSurface*>(other));
    if (t < 0 || Seen(t)) continue;
    const TTinTriangle* tri = t < cache.Mesh.TriangleCount() ? &cache.Mesh.Triangles[static_cast<std::size_t>(t)] : nullptr;
    if (tri && tri->Nodes[0] >= 0) {
      const TCoOrd* const corners[3] = {&cache.Nodes[static_cast<std::size_t>(tri->Nodes[0])]->CoOrd,
                                        &cache.Nodes[static_cast<std::size_t>(tri->Nodes[1])]->CoOrd,
                                        &cache.Nodes[static_cast<std::size_t>(tri->Nodes[2])]->CoOrd};
      Section(t, corners);
    } else {
      const std::vector<TCoOrd> section = Elements.GetElement(t)->xy_Intersection(TLine2D(S, E));
      for (std::size_t k = 0; k < section.size(); ++k)
        FKeyed.push_back({section[k].Dist2DSqr(S), t, static_cast<int32_t>(k), section[k]});
    }
  }
}

void TSectionWalk::ReadMet() {
  const TTinMeshCache& cache = Elements.MeshCache();
  const std::size_t count = FMet.size();
  FLive.resize(count);
  FLiveSide.resize(count);
  const auto node = [&](std::size_t K) { return cache.Nodes[static_cast<std::size_t>(FMet[K])]; };
  // The node array's entries sent for further ahead than the objects they
  // point to, so that each object's address is at hand when it is wanted.
  constexpr std::size_t EntriesAhead = 32, ObjectsAhead = 16;
  for (std::size_t k = 0; k < std::min(count, EntriesAhead); ++k)
    __builtin_prefetch(&cache.Nodes[static_cast<std::size_t>(FMet[k])]);
  for (std::size_t k = 0; k < std::min(count, ObjectsAhead); ++k) {
    __builtin_prefetch(&node(k)->CoOrd.x);
    __builtin_prefetch(&node(k)->CoOrd.z);
  }
  for (std::size_t k = 0; k < count; ++k) {
    if (k + EntriesAhead < count) __builtin_prefetch(&cache.Nodes[static_cast<std::size_t>(FMet[k + EntriesAhead])]);
    if (k + ObjectsAhead < count) {
      const TCoOrd& ahead = node(k + ObjectsAhead)->CoOrd;
      __builtin_prefetch(&ahead.x);
      __builtin_prefetch(&ahead.z);
    }
    FLive[k] = node(k)->CoOrd;
    FLiveSide[k] = FLive[k].WhichSide(S, E, 1e-5);
  }
}

// The walk of the list's own line search (from the located start triangle,
// each step decided by the exact orientation of the nodes), the triangles
// it asks round the ends and round nodes lying on the line, and their
// sections. False, with nothing decided, where that search would do more
// than one straight walk: the segment meets a node exactly, leaves the mesh
// or crosses a triangle in no length, or the mesh left triangles out.
bool TSectionWalk::Walk(const TCoOrd& Start, const TCoOrd& End) {
  if (Elements.Count() == 0 || (Start.x == End.x && Start.y == End.y)) return false;
  const TTinMeshCache& cache = Elements.MeshCache();
  if (cache.HasIsolated()) return false;
  const int32_t start = Elements.Locator().Locate(Start);
  const TTinMesh& mesh = cache.Mesh;
  if (start < 0 || start >= mesh.TriangleCount() || mesh.Triangles[static_cast<std::size_t>(start)].Nodes[0] < 0)
    return false;
  const std::span<const TCoOrd> at(cache.CoOrds);
  const double dx = End.x - Start.x, dy = End.y - Start.y;
  // The exact orientation's sign, its filter written out here so the walk
  // calls out only for the rare node too near the line to tell.
  const auto side = [&](int32_t Node) {
    const TCoOrd& p = at[static_cast<std::size_t>(Node)];
    const double left = (Start.x - p.x) * (End.y - p.y);
    const double right = (Start.y - p.y) * (End.x - p.x);
    const double det = left - right;
    const double bound = Predicates::OrientBound * (std::fabs(left) + std::fabs(right));
    if (det > bound) return 1;
    if (-det > bound) return -1;
    if (left == 0 && right == 0) return 0;
    const double o = Predicates::Orient2DExact(Start.x, Start.y, End.x, End.y, p.x, p.y);
    return (o > 0) - (o < 0);
  };
  // Each node met is noted (the sections read its object after the walk);
  // a node within the band of the line has its triangles asked too. The
  // node array's entry is sent for at once and, some steps later, when the
  // entry is at hand, the object it points to, so that the objects are
  // mostly in the cache by the time they are read.
  constexpr std::size_t ObjectLag = 4;
  const auto meet = [&](int32_t Node) {
    __builtin_prefetch(&cache.Nodes[static_cast<std::size_t>(Node)]);
    FMet.push_back(Node);
    if (FMet.size() > ObjectLag) {
      const TCoOrd& lagging = cache.Nodes[static_cast<std::size_t>(FMet[FMet.size() - 1 - ObjectLag])]->CoOrd;
      __builtin_prefetch(&lagging.x);
      __builtin_prefetch(&lagging.z);
    }
    if (at[static_cast<std::size_t>(Node)].WhichSide(Start, End, 1e-5) == wsOn) FAround.push_back(Node);
  };
  // Where the walk may go next: for each edge it may leave by, the
  // neighbour's new corner's position and the neighbour's own neighbours'
  // records are sent for, so that a step waits for one trip to memory
  // rather than two in turn (the neighbour's record, then its new corner).
  const auto lookAhead = [&](const TTinTriangle& Tri, int Entry) {
    for (int e = 0; e < 3; ++e) {
      const int32_t twin = Tri.Twins[e];
      if (e == Entry || twin < 0) continue;
      const TTinTriangle& next = mesh.Triangles[static_cast<std::size_t>(TinTriangleOf(twin))];
      const int k = TinEdgeOf(twin);
      if (const int32_t node = next.Nodes[TinPrev(k)]; node >= 0) {
        const TCoOrd& fresh = at[static_cast<std::size_t>(node)];
        __builtin_prefetch(&fresh.x);
        __builtin_prefetch(&fresh.y);
      }
      for (int f = 0; f < 3; ++f)
        if (f != k && next.Twins[f] >= 0) __builtin_prefetch(&mesh.Triangles[static_cast<std::size_t>(TinTriangleOf(next.Twins[f]))]);
    }
  };

  FWalked.clear();
  FWalkedCorners.clear();
  FAround.clear();
  FMet.clear();
  FAsked.clear();
  int32_t t = start;
  const TTinTriangle* tri = &mesh.Triangles[static_cast<std::size_t>(t)];
  int sides[3] = {side(tri->Nodes[0]), side(tri->Nodes[1]), side(tri->Nodes[2])};
  // The current triangle's corners as places in FMet.
  int32_t met[3] = {0, 1, 2};
  for (const int32_t n : tri->Nodes) meet(n);
  int entry = -1;
  double in = 0;
  for (std::size_t budget = static_cast<std::size_t>(mesh.TriangleCount()) + 1; budget > 0; --budget) {
    lookAhead(*tri, entry);
    if (sides[0] == 0 || sides[1] == 0 || sides[2] == 0) return false;
    int exitEdge = -1;
    for (int i = 0; i < 3; ++i)
      if (sides[i] < 0 && sides[TinNext(i)] > 0) exitEdge = i;
    if (exitEdge < 0) return false;
    const TCoOrd& a = at[static_cast<std::size_t>(tri->Nodes[exitEdge])];
    const TCoOrd& b = at[static_cast<std::size_t>(tri->Nodes[TinNext(exitEdge)])];
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double out = std::max(((a.x - Start.x) * ey - (a.y - Start.y) * ex) / (dx * ey - dy * ex), in);
    FWalked.push_back(t);
    FWalkedCorners.push_back({met[0], met[1], met[2]});
    if (out >= 1) break;
    if (!(out > in)) return false;
    const int32_t twin = tri->Twins[exitEdge];
    if (twin < 0) return false;
    const int k = TinEdgeOf(twin);
    const int carried[2] = {sides[exitEdge], sides[TinNext(exitEdge)]};
    const int32_t carriedMet[2] = {met[exitEdge], met[TinNext(exitEdge)]};
    t = TinTriangleOf(twin);
    tri = &mesh.Triangles[static_cast<std::size_t>(t)];
    // The shared edge runs the other way in the neighbour.
    sides[k] = carried[1];
    sides[TinNext(k)] = carried[0];
    met[k] = carriedMet[1];
    met[TinNext(k)] = carriedMet[0];
    const int32_t fresh = tri->Nodes[TinPrev(k)];
    sides[TinPrev(k)] = side(fresh);
    met[TinPrev(k)] = static_cast<int32_t>(FMet.size());
    meet(fresh);
    entry = k;
    in = out;
  }
  if (FWalked.empty() || t != FWalked.back()) return false;  // out of budget

  ReadMet();
  FSeen.assign(std::max<std::size_t>(64, std::bit_ceil(4 * FWalked.size() + 64)), -1);
  FSeenCount = 0;
  FKeyed.clear();
  const auto corners = [&](int32_t T, const TCoOrd* (&Corners)[3]) {
    const TTinTriangle& m = mesh.Triangles[static_cast<std::size_t>(T)];
    for (int k = 0; k < 3; ++k) Corners[k] = &cache.Nodes[static_cast<std::size_t>(m.Nodes[k])]->CoOrd;
  };
  // The walked triangles read their corners from the nodes as read once.
  for (std::size_t i = 0; i < FWalked.size(); ++i) {
    const int32_t w = FWalked[i];
    Seen(w);
    const std::array<int32_t, 3>& m = FWalkedCorners[i];
    const TCoOrd* const c[3] = {&FLive[static_cast<std::size_t>(m[0])], &FLive[static_cast<std::size_t>(m[1])],
                                &FLive[static_cast<std::size_t>(m[2])]};
    const TWhichSide side3[3] = {FLiveSide[static_cast<std::size_t>(m[0])], FLiveSide[static_cast<std::size_t>(m[1])],
                                 FLiveSide[static_cast<std::size_t>(m[2])]};
    Section(w, c, side3);
  }
  // Round the ends: every corner's triangles; the triangle holding the end
  // point and its corners' triangles.
  for (const int32_t n : mesh.Triangles[static_cast<std::size_t>(FWalked.front())].Nodes) FAround.push_back(n);
  for (const int32_t n : mesh.Triangles[static_cast<std::size_t>(FWalked.back())].Nodes) FAround.push_back(n);
  for (const int32_t n : FAround) AroundNode(cache.Nodes[static_cast<std::size_t>(n)]);
  if (const int32_t end = Elements.Locator().Locate(End); end >= 0) {
    const TElementSurface* element = Elements.GetElement(end);
    if (!Seen(end)) {
      const TTinTriangle* tri2 = end < mesh.TriangleCount() ? &mesh.Triangles[static_cast<std::size_t>(end)] : nullptr;
      if (tri2 && tri2->Nodes[0] >= 0) {
        const TCoOrd* c[3];
        corners(end, c);
        Section(end, c);
      } else {
        const std::vector<TCoOrd> section = element->xy_Intersection(TLine2D(S, E));
        for (std::size_t k = 0; k < section.size(); ++k)
          FKeyed.push_back({section[k].Dist2DSqr(S), end, static_cast<int32_t>(k), section[k]});
      }
    }
    for (int k = 0; k < element->NodeCount(); ++k)
      if (const TNode3D* node = element->GetNode(k)) AroundNode(node);
  }
  return true;
}

const std::vector<TCoOrd>& TSectionWalk::Crossings(const TCoOrd& Start, const TCoOrd& End) {
  S = Start, E = End;
  Lx = End.x - Start.x, Ly = End.y - Start.y;
  LineLength = std::hypot(Lx, Ly);
  FPoints.clear();
  if (!Walk(Start, End)) {
    FPoints = Elements.GetIntersections2D(TLine2D(Start, End));
    return FPoints;
  }
  for (const TKeyed& k : FKeyed)
    if (std::isnan(k.Distance)) {
      FPoints = Elements.GetIntersections2D(TLine2D(Start, End));
      return FPoints;
    }
  // The walk gives the points nearly in order.
  FPoints.reserve(FKeyed.size());
  SortSectionCrossings(FKeyed, FPoints);
  return FPoints;
}

void SortSectionCrossings(std::vector<TSectionCrossing>& Crossings, std::vector<TCoOrd>& Points) {
  std::size_t moves = 0;
  const std::size_t budget = 16 * Crossings.size() + 64;
  for (std::size_t i = 1; i < Crossings.size() && moves <= budget; ++i) {
    const TSectionCrossing item = Crossings[i];
    std::size_t j = i;
    for (; j > 0 && item < Crossings[j - 1]; --j) Crossings[j] = Crossings[j - 1];
    Crossings[j] = item;
    moves += i - j;
  }
  if (moves > budget) std::sort(Crossings.begin(), Crossings.end());
  for (const TSectionCrossing& k : Crossings) Points.push_back(k.Point);
}
