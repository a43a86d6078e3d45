#include "surface/TinInsert.h"

#include <algorithm>
#include <cmath>

#include "surface/DelaunayKernel.h"
#include "surface/Predicates.h"

namespace TinInsertImpl {

struct TCavityEdge {
  int32_t From, To, Outer;
  bool Constrained;
};

struct TFrame {
  int32_t Triangle;
  int Edge, Left;
};

// The working arrays of one thread's insertions, kept from one insertion to
// the next: an insertion then allocates nothing but its answer.
struct TScratch {
  std::vector<int32_t> Cavity, Seen, Slot;
  std::vector<TCavityEdge> Boundary;
  std::vector<TFrame> Stack;
  std::vector<uint8_t> Skipped;
};

TScratch& Scratch() {
  thread_local TScratch scratch;
  return scratch;
}

class TInserter {
 public:
  TInserter(TTinMesh& AMesh, std::span<const TCoOrd> ANodes, int32_t ANode, const TCoOrd& AP)
      : Mesh(AMesh), Nodes(ANodes), Node(ANode), P(AP), S(Scratch()), Cavity(S.Cavity), Boundary(S.Boundary) {}

  TInsertResult Run(int32_t StartTriangle);
  // Locate and the coincidence test alone: nothing changes.
  TInsertResult Probe(int32_t StartTriangle) const;

 private:
  TTinMesh& Mesh;
  std::span<const TCoOrd> Nodes;
  int32_t Node;
  TCoOrd P;
  TScratch& S;
  std::vector<int32_t>& Cavity;
  std::vector<TCavityEdge>& Boundary;

  // The side of P to the directed line A -> B: 1 left, -1 right, 0 on it.
  int Side(int32_t A, int32_t B) const {
    const double o = Predicates::Orient2D(Nodes[A].x, Nodes[A].y, Nodes[B].x, Nodes[B].y, P.x, P.y);
    return (o > 0) - (o < 0);
  }
  bool InCircle(int32_t T) const {
    const TTinTriangle& t = Mesh.Triangles[T];
    const TCoOrd &a = Nodes[t.Nodes[0]], &b = Nodes[t.Nodes[1]], &c = Nodes[t.Nodes[2]];
    return Predicates::InCircle(a.x, a.y, b.x, b.y, c.x, c.y, P.x, P.y) > 0;
  }
  bool InCavity(int32_t T) const { return std::find(Cavity.begin(), Cavity.end(), T) != Cavity.end(); }
  int32_t Locate(int32_t Start) const;
  int32_t FindCoincident(int32_t Start) const;
  bool Joins(int32_t Twin) const;
};

int32_t TInserter::Locate(int32_t Start) const { return WalkToPoint(Mesh, Nodes, P, Start); }

// A node of the mesh within the coincidence tolerance of P: among the
// triangles meeting the tolerance square round P, reached from the one
// holding P across neighbours that meet it too.
int32_t TInserter::FindCoincident(int32_t Start) const {
  constexpr double reach = NodeCoincidence * 1.0001;
  std::vector<int32_t>& seen = S.Seen;
  seen.assign(1, Start);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const TTinTriangle& tri = Mesh.Triangles[seen[i]];
    for (int32_t n : tri.Nodes)
      if (NodesCoincide(P, Nodes[n])) return n;
    for (int32_t twin : tri.Twins) {
      if (twin < 0) continue;
      const int32_t nb = TinTriangleOf(twin);
      if (std::find(seen.begin(), seen.end(), nb) != seen.end()) continue;
      const TTinTriangle& other = Mesh.Triangles[nb];
      double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
      for (int32_t n : other.Nodes)
        x0 = std::min(x0, Nodes[n].x), x1 = std::max(x1, Nodes[n].x), y0 = std::min(y0, Nodes[n].y), y1 = std::max(y1, Nodes[n].y);
      if (x1 < P.x - reach || x0 > P.x + reach || y1 < P.y - reach || y0 > P.y + reach) continue;
      seen.push_back(nb);
    }
  }
  return -1;
}

// Whether the triangle across Twin would close a ring of cavity triangles
// round a node (its other neighbours are in the cavity already): that node
// would lose all its triangles.
bool TInserter::Joins(int32_t Twin) const {
  const TTinTriangle& t = Mesh.Triangles[TinTriangleOf(Twin)];
  const int f = TinEdgeOf(Twin);
  for (int e : {TinNext(f), TinPrev(f)})
    if (t.Twins[e] >= 0 && InCavity(TinTriangleOf(t.Twins[e]))) return true;
  return false;
}

TInsertResult TInserter::Probe(int32_t StartTriangle) const {
  TInsertResult result;
  const int32_t t0 = Locate(StartTriangle);
  if (t0 < 0) {
    result.Status = isOutside;
    return result;
  }
  const int32_t coincident = FindCoincident(t0);
  if (coincident >= 0) {
    result.Status = isCoincident;
    result.Coincident = coincident;
    return result;
  }
  result.Status = isInserted;
  result.Triangles.push_back(t0);
  return result;
}

TInsertResult TInserter::Run(int32_t StartTriangle) {
  TInsertResult result = Probe(StartTriangle);
  if (result.Status != isInserted) return result;
  const int32_t t0 = result.Triangles.front();
  result.Triangles.clear();
  // P on an edge of t0 (not at a node: that would coincide): the triangle
  // beyond joins the cavity whatever its circle, and the edge is split.
  int onEdge = -1;
  for (int e = 0; e < 3; ++e)
    if (Side(Mesh.Triangles[t0].Nodes[e], Mesh.Triangles[t0].Nodes[TinNext(e)]) == 0) onEdge = e;
  const int32_t splitA = onEdge < 0 ? -1 : Mesh.Triangles[t0].Nodes[onEdge];
  const int32_t splitB = onEdge < 0 ? -1 : Mesh.Triangles[t0].Nodes[TinNext(onEdge)];
  const bool splitConstrained = onEdge >= 0 && Mesh.IsConstrained(t0, onEdge);

  // Depth first from t0, turning counter-clockwise in each triangle, so that
  // the boundary comes out in order round P. A neighbour joins when its
  // circle holds P, P sees its two outer edges from inside, the edge
  // between is not constrained, and it closes no ring.
  std::vector<TFrame>& stack = S.Stack;
  stack.assign(1, {t0, 0, 3});
  Cavity.assign(1, t0);
  Boundary.clear();
  while (!stack.empty()) {
    TFrame& frame = stack.back();
    if (frame.Left == 0) {
      stack.pop_back();
      continue;
    }
    const int32_t t = frame.Triangle;
    const int e = frame.Edge;
    frame.Edge = TinNext(e), --frame.Left;
    const TTinTriangle& tri = Mesh.Triangles[t];
    const int32_t twin = tri.Twins[e];
    const bool constrained = Mesh.IsConstrained(t, e);
    bool joins = false;
    if (twin >= 0) {
      const int32_t nb = TinTriangleOf(twin);
      const TTinTriangle& other = Mesh.Triangles[nb];
      const int f = TinEdgeOf(twin);
      if (t == t0 && e == onEdge) {
        joins = true;
      } else if (!constrained && !InCavity(nb) && InCircle(nb) && Side(other.Nodes[TinNext(f)], other.Nodes[TinPrev(f)]) > 0 &&
                 Side(other.Nodes[TinPrev(f)], other.Nodes[f]) > 0 && !Joins(twin)) {
        joins = true;
      }
      if (joins) {
        Cavity.push_back(nb);
        stack.push_back({nb, TinNext(f), 2});
      }
    }
    if (!joins) Boundary.push_back({tri.Nodes[e], tri.Nodes[TinNext(e)], twin, constrained});
  }

  // The fan: a triangle (From, To, P) on each boundary edge but the one P
  // lies on (an edge of the mesh's boundary, then split).
  const std::size_t k = Boundary.size();
  std::vector<uint8_t>& skipped = S.Skipped;
  skipped.resize(k);
  for (std::size_t j = 0; j < k; ++j) skipped[j] = Side(Boundary[j].From, Boundary[j].To) == 0;
  std::vector<int32_t>& slot = S.Slot;
  slot.assign(k, -1);
  const bool flags = !Mesh.Constraints.empty();
  for (std::size_t j = 0, used = 0; j < k; ++j) {
    if (skipped[j]) continue;
    if (used < Cavity.size()) {
      slot[j] = Cavity[used++];
    } else {
      slot[j] = Mesh.TriangleCount();
      Mesh.Triangles.push_back({});
      if (flags) Mesh.Constraints.push_back(0);
    }
    if (flags) Mesh.Constraints[slot[j]] = 0;
    result.Triangles.push_back(slot[j]);
  }
  for (std::size_t j = 0; j < k; ++j) {
    if (skipped[j]) continue;
    const TCavityEdge& edge = Boundary[j];
    TTinTriangle& tri = Mesh.Triangles[slot[j]];
    tri.Nodes[0] = edge.From, tri.Nodes[1] = edge.To, tri.Nodes[2] = Node;
    Mesh.LinkTwins(3 * slot[j], edge.Outer);
    const std::size_t after = j + 1 == k ? 0 : j + 1;
    tri.Twins[1] = skipped[after] ? -1 : 3 * slot[after] + 2;
    const std::size_t before = j == 0 ? k - 1 : j - 1;
    tri.Twins[2] = skipped[before] ? -1 : 3 * slot[before] + 1;
    Mesh.NodeTriangles[edge.From] = slot[j];
    Mesh.NodeTriangles[edge.To] = slot[j];
  }
  for (std::size_t j = 0; j < k; ++j) {
    if (skipped[j]) continue;
    if (Boundary[j].Constrained) Mesh.SetConstrained(3 * slot[j], true);
    if (splitConstrained) {
      if (Boundary[j].To == splitA || Boundary[j].To == splitB) Mesh.SetConstrained(3 * slot[j] + 1, true);
      if (Boundary[j].From == splitA || Boundary[j].From == splitB) Mesh.SetConstrained(3 * slot[j] + 2, true);
    }
  }
  Mesh.NodeTriangles[Node] = result.Triangles.front();
  result.Status = isInserted;
  return result;
}

}  // namespace TinInsertImpl

int32_t WalkToPoint(const TTinMesh& Mesh, std::span<const TCoOrd> Nodes, const TCoOrd& P, int32_t Start, int32_t* Exit) {
  if (Exit) *Exit = -1;
  if (Start < 0 || Start >= Mesh.TriangleCount()) return -1;
  const auto right = [&](int32_t A, int32_t B) {
    return Predicates::Orient2D(Nodes[A].x, Nodes[A].y, Nodes[B].x, Nodes[B].y, P.x, P.y) < 0;
  };
  int32_t t = Start;
  for (int32_t steps = 0; steps <= Mesh.TriangleCount() + 8; ++steps) {
    const TTinTriangle& tri = Mesh.Triangles[t];
    int32_t next = -2;
    int across = 0;
    for (int i = 0; i < 3 && next == -2; ++i) {
      across = (i + steps) % 3;
      if (right(tri.Nodes[across], tri.Nodes[TinNext(across)])) next = tri.Twins[across];
    }
    if (next == -2) return t;
    if (next < 0) {
      if (Exit) *Exit = 3 * t + across;
      return -1;
    }
    t = TinTriangleOf(next);
  }
  return -1;
}

TInsertResult InsertNode(TTinMesh& Mesh, std::span<const TCoOrd> Nodes, int32_t Node, int32_t StartTriangle) {
  TInsertResult result;
  if (Mesh.NodeCount() < static_cast<int32_t>(Nodes.size())) Mesh.NodeTriangles.resize(Nodes.size(), -1);
  if (Node < 0 || Node >= static_cast<int32_t>(Nodes.size()) || !CoOrdValueInRange(Nodes[Node].x) ||
      !CoOrdValueInRange(Nodes[Node].y) || Mesh.NodeTriangles[Node] >= 0)
    return result;
  return TinInsertImpl::TInserter(Mesh, Nodes, Node, Nodes[Node]).Run(StartTriangle);
}

TInsertResult ProbeInsertion(const TTinMesh& Mesh, std::span<const TCoOrd> Nodes, const TCoOrd& P, int32_t StartTriangle) {
  if (!CoOrdValueInRange(P.x) || !CoOrdValueInRange(P.y)) return {};
  // The inserter only reads the mesh here.
  return TinInsertImpl::TInserter(const_cast<TTinMesh&>(Mesh), Nodes, -1, P).Probe(StartTriangle);
}
