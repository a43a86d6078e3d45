#include "surface/TinConstrain.h"

#include <tuple>

#include "surface/Predicates.h"

namespace TinConstrainImpl {

// A crossing edge waiting to be swapped: its two nodes (the edge may have
// moved to another triangle since) and a triangle that held it.
struct TQueued {
  int32_t From, To, Hint;
};

class TConstrainer {
 public:
  TConstrainer(TTinMesh& AMesh, std::span<const TCoOrd> ANodes) : Mesh(AMesh), Nodes(ANodes) {}

  TConstrainStatus Segment(int32_t From, int32_t To);

  // Only marks the edges of a segment the mesh follows already: a piece
  // that would need swaps fails (csNotSwappable) and nothing moves.
  bool MarkOnly = false;

 private:
  TTinMesh& Mesh;
  std::span<const TCoOrd> Nodes;
  std::vector<TQueued> Queue;

  int Side(int32_t A, int32_t B, int32_t C) const {
    const double o = Predicates::Orient2D(Nodes[A].x, Nodes[A].y, Nodes[B].x, Nodes[B].y, Nodes[C].x, Nodes[C].y);
    return (o > 0) - (o < 0);
  }
  // W lies on the ray from C through B (beyond C), given it lies on the line.
  bool Forward(int32_t C, int32_t B, int32_t W) const {
    return (Nodes[W].x - Nodes[C].x) * (Nodes[B].x - Nodes[C].x) + (Nodes[W].y - Nodes[C].y) * (Nodes[B].y - Nodes[C].y) > 0;
  }
  bool CrossesProperly(int32_t P, int32_t Q, int32_t C, int32_t E) const {
    if (P == C || P == E || Q == C || Q == E) return false;
    return Side(C, E, P) * Side(C, E, Q) < 0 && Side(P, Q, C) * Side(P, Q, E) < 0;
  }
  int32_t CornerOf(int32_t T, int32_t Node) const {
    for (int k = 0; k < 3; ++k)
      if (Mesh.Triangles[T].Nodes[k] == Node) return k;
    return -1;
  }
  int32_t EdgeNear(int32_t U, int32_t W, int32_t Hint) const;
  TConstrainStatus Piece(int32_t C, int32_t B, int32_t& Reached);
  bool SwapAway(int32_t C, int32_t E);
};

// The half-edge of the edge U - W (either way), looked for in the hint
// triangle and its neighbours first, then round U.
int32_t TConstrainer::EdgeNear(int32_t U, int32_t W, int32_t Hint) const {
  const auto in = [&](int32_t t) {
    if (t < 0) return -1;
    const TTinTriangle& tri = Mesh.Triangles[t];
    for (int k = 0; k < 3; ++k) {
      const int32_t a = tri.Nodes[k], b = tri.Nodes[TinNext(k)];
      if ((a == U && b == W) || (a == W && b == U)) return 3 * t + k;
    }
    return -1;
  };
  int32_t h = in(Hint);
  for (int k = 0; k < 3 && h < 0; ++k) h = in(Mesh.Neighbour(Hint, k));
  if (h < 0) h = Mesh.FindHalfEdge(U, W);
  if (h < 0) h = Mesh.FindHalfEdge(W, U);
  return h;
}

// Swaps the queued crossing edges until none crosses C - E (no node lies on
// it between its ends). Each edge at the front is swapped when its
// quadrilateral is convex; a new diagonal that still crosses goes to the
// back, as does an edge that cannot be swapped yet. Some crossing edge can
// always be swapped, so this ends; the count of attempts without a swap that
// clears a crossing is bounded all the same.
bool TConstrainer::SwapAway(int32_t C, int32_t E) {
  std::size_t head = 0, stalled = 0;
  while (head < Queue.size()) {
    const TQueued q = Queue[head++];
    const int32_t h = EdgeNear(q.From, q.To, q.Hint);
    if (h < 0) return false;
    const int32_t t = TinTriangleOf(h);
    const int k = TinEdgeOf(h);
    if (Mesh.SwapDiagonal(Nodes, t, k)) {
      const int32_t p = Mesh.Triangles[t].Nodes[k], r = Mesh.Triangles[t].Nodes[TinNext(k)];
      if (CrossesProperly(p, r, C, E)) {
        Queue.push_back({p, r, t});
        ++stalled;
      } else {
        stalled = 0;
      }
    } else {
      Queue.push_back({q.From, q.To, t});
      ++stalled;
    }
    if (stalled > 4 * (Queue.size() - head) + 16) return false;
    if (head > 4096 && 2 * head > Queue.size()) {
      Queue.erase(Queue.begin(), Queue.begin() + static_cast<std::ptrdiff_t>(head));
      head = 0;
    }
  }
  return true;
}

// Constrains the piece of C - B from C to the first node on it (B itself,
// or a node lying exactly on the segment), which Reached gives.
TConstrainStatus TConstrainer::Piece(int32_t C, int32_t B, int32_t& Reached) {
  // Round C to where the segment leaves it: along an edge, or into the
  // corner of a triangle, across its opposite edge.
  int32_t crossing = -1;
  const int32_t start = Mesh.NodeTriangles[C];
  const auto limit = static_cast<std::size_t>(Mesh.TriangleCount());
  for (int direction = 0; direction < 2 && crossing < 0; ++direction) {
    int32_t t = start;
    for (std::size_t steps = 0; steps <= limit; ++steps) {
      const int k = CornerOf(t, C);
      if (k < 0) break;
      const int32_t n1 = Mesh.Triangles[t].Nodes[TinNext(k)], n2 = Mesh.Triangles[t].Nodes[TinPrev(k)];
      const int s1 = Side(C, n1, B), s2 = Side(C, n2, B);
      for (const auto& [n, s, h] : {std::tuple{n1, s1, 3 * t + k}, std::tuple{n2, s2, 3 * t + TinPrev(k)}})
        if (s == 0 && Forward(C, B, n)) {
          Mesh.SetConstrained(h, true);
          Reached = n;
          return csHonoured;
        }
      if (s1 > 0 && s2 < 0) {
        crossing = 3 * t + TinNext(k);
        break;
      }
      const int32_t twin = Mesh.Triangles[t].Twins[direction == 0 ? TinPrev(k) : k];
      if (twin < 0) break;
      t = TinTriangleOf(twin);
      if (t == start) break;
    }
  }
  if (crossing < 0) return csLeavesMesh;
  if (MarkOnly) return csNotSwappable;

  // Across the mesh to the first node on the segment, collecting the edges
  // crossed; each runs from the right of the segment to its left.
  Queue.clear();
  int32_t h = crossing;
  for (std::size_t steps = 0; steps <= limit; ++steps) {
    const int32_t t = TinTriangleOf(h);
    const int e = TinEdgeOf(h);
    if (Mesh.IsConstrained(t, e)) return csCrossesConstraint;
    const int32_t twin = Mesh.Triangles[t].Twins[e];
    if (twin < 0) return csLeavesMesh;
    Queue.push_back({Mesh.Triangles[t].Nodes[e], Mesh.Triangles[t].Nodes[TinNext(e)], t});
    const int32_t u = TinTriangleOf(twin);
    const int f = TinEdgeOf(twin);
    const int32_t x = Mesh.Triangles[u].Nodes[TinPrev(f)];
    const int side = x == B ? 0 : Side(C, B, x);
    if (side == 0) {
      Reached = x;
      break;
    }
    h = 3 * u + (side > 0 ? TinNext(f) : TinPrev(f));
  }
  if (Reached < 0) return csNotSwappable;
  if (!SwapAway(C, Reached)) return csNotSwappable;
  const int32_t edge = EdgeNear(C, Reached, Queue.empty() ? start : Queue.back().Hint);
  if (edge < 0) return csNotSwappable;
  Mesh.SetConstrained(edge, true);
  return csHonoured;
}

TConstrainStatus TConstrainer::Segment(int32_t From, int32_t To) {
  const int32_t nodes = Mesh.NodeCount();
  const auto inMesh = [&](int32_t n) {
    return n >= 0 && n < nodes && n < static_cast<int32_t>(Nodes.size()) && Mesh.NodeTriangles[n] >= 0;
  };
  if (!inMesh(From) || !inMesh(To)) return csNodeNotInMesh;
  int32_t c = From;
  for (int32_t pieces = 0; c != To && pieces < nodes; ++pieces) {
    int32_t reached = -1;
    const TConstrainStatus status = Piece(c, To, reached);
    if (status != csHonoured) return status;
    c = reached;
  }
  return c == To ? csHonoured : csNotSwappable;
}

}  // namespace TinConstrainImpl

TConstrainStatus ConstrainSegment(TTinMesh& Mesh, std::span<const TCoOrd> Nodes, int32_t From, int32_t To) {
  return TinConstrainImpl::TConstrainer(Mesh, Nodes).Segment(From, To);
}

TConstrainStatus MarkSegment(TTinMesh& Mesh, std::span<const TCoOrd> Nodes, int32_t From, int32_t To) {
  TinConstrainImpl::TConstrainer constrainer(Mesh, Nodes);
  constrainer.MarkOnly = true;
  return constrainer.Segment(From, To);
}

std::vector<TSegmentReport> ConstrainSegments(TTinMesh& Mesh, std::span<const TCoOrd> Nodes,
                                              std::span<const std::array<int32_t, 2>> Segments) {
  std::vector<TSegmentReport> reports;
  TinConstrainImpl::TConstrainer constrainer(Mesh, Nodes);
  for (std::size_t i = 0; i < Segments.size(); ++i) {
    const TConstrainStatus status = constrainer.Segment(Segments[i][0], Segments[i][1]);
    if (status != csHonoured) reports.push_back({static_cast<int32_t>(i), status});
  }
  return reports;
}
