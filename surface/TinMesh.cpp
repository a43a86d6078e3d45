/*
 * Builds and edits a triangle mesh held as index arrays, where half-edge 3 * t + k is edge k of
 * triangle t and the two half-edges of a shared edge name each other as twins. Create derives the
 * twins and one linked triangle per node from bare node triples. The node queries then start at
 * that link and turn round the node from twin to twin, so they rely on links that the edits keep
 * up to date. SwapDiagonal rewrites two triangles in their places, and Audit checks the rules that
 * the other methods depend on.
 */
#include "surface/TinMesh.h"

#include <sys/mman.h>

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "surface/Predicates.h"

namespace {

bool TinMeshValidNode(int32_t Node, int32_t NodeCount) { return Node >= 0 && Node < NodeCount; }

// Positive when C lies left of A -> B, so that A, B, C run counter-clockwise; zero when the three
// are in line.
double TinMeshOrient(std::span<const TCoOrd> Nodes, int32_t A, int32_t B, int32_t C) {
  return Predicates::Orient2D(Nodes[A].x, Nodes[A].y, Nodes[B].x, Nodes[B].y, Nodes[C].x, Nodes[C].y);
}

constexpr std::size_t TinLargeBlock = std::size_t(4) << 20;
// Must stay a power of two: the rounding mask in TinAllocateLarge and the alignment passed to
// aligned_alloc both depend on it.
constexpr std::size_t TinHugePage = std::size_t(2) << 20;

}  // namespace

void* TinAllocateLarge(std::size_t Bytes) {
  if (Bytes < TinLargeBlock) return ::operator new(Bytes);
  // Rounds up to whole huge pages, as aligned_alloc wants a size that is a multiple of the
  // alignment: 5 MiB becomes 6 MiB, while 4 MiB stays as it is.
  const std::size_t rounded = (Bytes + TinHugePage - 1) & ~(TinHugePage - 1);
  void* block = std::aligned_alloc(TinHugePage, rounded);
  if (!block) throw std::bad_alloc();
  // Only advice: where huge pages are off the block works as usual.
  madvise(block, rounded, MADV_HUGEPAGE);
  return block;
}

// Bytes must be the size given to TinAllocateLarge, unrounded: it alone decides which of the two
// allocators gets the block back.
void TinFreeLarge(void* Block, std::size_t Bytes) {
  if (Bytes < TinLargeBlock) {
    ::operator delete(Block);
  } else {
    std::free(Block);
  }
}

// Matches half-edges by sorting instead of hashing: count the edges per lower node, turn the
// counts into offsets, file each edge, then sort each node's short run. An edge with an end out of
// range or with equal ends is not filed and keeps twin -1.
TTinMesh TTinMesh::Create(int32_t NodeCount, std::span<const std::array<int32_t, 3>> ATriangles,
                          std::size_t RoomTriangles, std::size_t RoomNodes) {
  TTinMesh mesh;
  const auto count = static_cast<int32_t>(ATriangles.size());
  mesh.Triangles.reserve(std::max<std::size_t>(RoomTriangles, static_cast<std::size_t>(count)));
  mesh.Triangles.resize(count);
  mesh.NodeTriangles.reserve(std::max<std::size_t>(RoomNodes, static_cast<std::size_t>(NodeCount)));
  mesh.NodeTriangles.assign(NodeCount, -1);
  // The edges between two distinct nodes filed under their lower node, each
  // as its higher node, its direction and its half-edge, so that the twin
  // of a -> b is found among the few edges filed with it (in one run of
  // nearby entries, not by reading the triangles round both nodes).
  std::vector<uint32_t> offsets(static_cast<std::size_t>(NodeCount) + 1, 0);
  const auto edgeOf = [&](int32_t t, int i, int32_t& A, int32_t& B) {
    A = ATriangles[t][i];
    B = ATriangles[t][TinNext(i)];
    return TinMeshValidNode(A, NodeCount) && TinMeshValidNode(B, NodeCount) && A != B;
  };
  for (int32_t t = 0; t < count; ++t) {
    TTinTriangle& tri = mesh.Triangles[t];
    for (int i = 0; i < 3; ++i) {
      tri.Nodes[i] = ATriangles[t][i];
      tri.Twins[i] = -1;
      // The first triangle in list order that uses a node becomes its link; a node that no
      // triangle uses keeps -1.
      if (TinMeshValidNode(tri.Nodes[i], NodeCount) && mesh.NodeTriangles[tri.Nodes[i]] < 0) mesh.NodeTriangles[tri.Nodes[i]] = t;
      int32_t a, b;
      // Counted one place up, so that after the running sum offsets[n] is where node n's edges
      // begin and offsets[n + 1] where they end. Counts of 2, 0 and 3 give offsets 0, 2, 2, 5.
      if (edgeOf(t, i, a, b)) ++offsets[static_cast<std::size_t>(std::min(a, b)) + 1];
    }
  }
  for (int32_t n = 0; n < NodeCount; ++n) offsets[n + 1] += offsets[n];
  // Higher node << 32 | 1 << 31 for an edge from the higher node | half-edge.
  std::vector<uint64_t> filed(offsets[NodeCount]);
  {
    // A copy of the starts that moves on as edges are filed; offsets itself must stay intact for
    // the sorting below.
    std::vector<uint32_t> fill(offsets.begin(), offsets.end() - 1);
    for (int32_t t = 0; t < count; ++t)
      for (int i = 0; i < 3; ++i) {
        int32_t a, b;
        if (!edgeOf(t, i, a, b)) continue;
        const uint64_t down = a > b ? uint64_t(1) << 31 : 0;
        // Edge 1 of triangle 2 running from node 9 to node 4 is filed under 4 as 9 << 32 | 1 << 31
        // | 7. The half-edge has the low 31 bits to itself.
        filed[fill[static_cast<std::size_t>(std::min(a, b))]++] =
            static_cast<uint64_t>(std::max(a, b)) << 32 | down | static_cast<uint32_t>(3 * t + i);
      }
  }
  // Sorted, each node's edges to one higher node lie together, those up
  // first: a half-edge has a twin when it is the only one its way and one
  // other goes the other way.
  constexpr uint64_t half = (uint64_t(1) << 31) - 1;
  for (int32_t n = 0; n < NodeCount; ++n) {
    const auto begin = filed.begin() + offsets[n], end = filed.begin() + offsets[n + 1];
    std::sort(begin, end);
    for (auto run = begin; run != end;) {
      auto next = run + 1;
      while (next != end && (*next >> 32) == (*run >> 32)) ++next;
      // Masking off the half-edge leaves the higher node, equal within a run, and the direction,
      // so the test asks for one edge each way. Three triangles on one edge, or two that run along
      // it the same way, stay unlinked and count as boundary there.
      if (next - run == 2 && (run[0] & ~half) != (run[1] & ~half)) {
        const auto h0 = static_cast<int32_t>(run[0] & half), h1 = static_cast<int32_t>(run[1] & half);
        mesh.Triangles[h0 / 3].Twins[h0 % 3] = h1;
        mesh.Triangles[h1 / 3].Twins[h1 % 3] = h0;
      }
      run = next;
    }
  }
  return mesh;
}

// Finds only the half-edge directed From -> To. On the mesh's boundary an edge may exist solely as
// To -> From, so a caller who accepts either direction has to ask twice, as EdgeNear does.
int32_t TTinMesh::FindHalfEdge(int32_t From, int32_t To) const {
  if (From < 0 || From >= NodeCount() || NodeTriangles[From] < 0) return -1;
  const auto cornerOf = [&](int32_t t) {
    for (int k = 0; k < 3; ++k)
      if (Triangles[t].Nodes[k] == From) return k;
    return -1;
  };
  // Round the node both ways from its linked triangle: counter-clockwise
  // across the edges entering it, clockwise across the edges leaving it.
  const int32_t start = NodeTriangles[From];
  // No node has more triangles than the mesh, so this bound ends the turn even where the links
  // form a loop that misses the start.
  const int32_t limit = TriangleCount();
  for (int direction = 0; direction < 2; ++direction) {
    int32_t t = start;
    for (int32_t steps = 0; steps <= limit; ++steps) {
      const int k = cornerOf(t);
      if (k < 0) break;
      if (Triangles[t].Nodes[TinNext(k)] == To) return 3 * t + k;
      const int32_t twin = Triangles[t].Twins[direction == 0 ? TinPrev(k) : k];
      if (twin < 0) break;
      t = TinTriangleOf(twin);
      // A full circle has seen all triangles reachable round the node; the other direction would
      // meet the same ones. Only a turn stopped by a missing twin needs the second pass.
      if (t == start) return -1;
    }
  }
  return -1;
}

// Gives the triangles in counter-clockwise order. At a boundary node the list begins at the
// clockwise end of the fan, so neighbours in the list share an edge and the first and last
// triangles lie at the gap.
std::vector<int32_t> TTinMesh::TrianglesAroundNode(int32_t Node) const {
  std::vector<int32_t> around;
  if (Node < 0 || Node >= NodeCount() || NodeTriangles[Node] < 0) return around;
  const auto cornerOf = [&](int32_t t) {
    for (int k = 0; k < 3; ++k)
      if (Triangles[t].Nodes[k] == Node) return k;
    return -1;
  };
  // Clockwise to the boundary first (or once round), then counter-clockwise
  // collecting. A clockwise step crosses the edge leaving the node; a
  // counter-clockwise step the edge entering it.
  const int32_t start = NodeTriangles[Node];
  int32_t t = start;
  const int32_t limit = TriangleCount();
  for (int32_t steps = 0; steps <= limit; ++steps) {
    // Used as an index without a test: the linked triangle must have Node as a corner, a rule
    // Audit checks.
    const int k = cornerOf(t);
    const int32_t twin = Triangles[t].Twins[k];
    if (twin < 0) break;
    const int32_t previous = TinTriangleOf(twin);
    if (previous == start || cornerOf(previous) < 0) break;
    t = previous;
  }
  const int32_t first = t;
  for (int32_t steps = 0; steps <= limit; ++steps) {
    around.push_back(t);
    const int k = cornerOf(t);
    const int32_t twin = Triangles[t].Twins[TinPrev(k)];
    if (twin < 0) break;
    const int32_t next = TinTriangleOf(twin);
    if (next == first || cornerOf(next) < 0) break;
    t = next;
  }
  return around;
}

// The triangles of node n are LinkedTriangles from Offsets[n] up to but not including Offsets[n +
// 1], in ascending order. Unlike TrianglesAroundNode this reads no twins, so it also finds
// triangles that touch at a node without sharing an edge.
void TTinMesh::NodeLinks(std::vector<int32_t>& Offsets, std::vector<int32_t>& LinkedTriangles) const {
  const int32_t nodes = NodeCount();
  Offsets.assign(static_cast<std::size_t>(nodes) + 1, 0);
  for (const TTinTriangle& tri : Triangles)
    for (int32_t n : tri.Nodes)
      if (TinMeshValidNode(n, nodes)) ++Offsets[n + 1];
  for (int32_t n = 0; n < nodes; ++n) Offsets[n + 1] += Offsets[n];
  LinkedTriangles.resize(Offsets[nodes]);
  std::vector<int32_t> fill(Offsets.begin(), Offsets.end() - 1);
  for (int32_t t = 0; t < TriangleCount(); ++t)
    for (int32_t n : Triangles[t].Nodes)
      if (TinMeshValidNode(n, nodes)) LinkedTriangles[fill[n]++] = t;
}

void TTinMesh::SetConstrained(int32_t HalfEdge, bool Value) {
  if (HalfEdge < 0) return;
  // The flags, one byte per triangle, come into being on first use; an empty array means that
  // nothing is constrained.
  if (Constraints.size() != Triangles.size()) Constraints.resize(Triangles.size(), 0);
  const auto set = [&](int32_t h) {
    // Half-edge 7 is edge 1 of triangle 2, so it sets bit value 2 in byte 2. The twin's bit is set
    // as well, since either side may be asked and Audit wants them equal.
    const auto bit = static_cast<uint8_t>(1u << TinEdgeOf(h));
    uint8_t& flags = Constraints[TinTriangleOf(h)];
    flags = Value ? (flags | bit) : (flags & ~bit);
  };
  set(HalfEdge);
  const int32_t twin = Triangles[TinTriangleOf(HalfEdge)].Twins[TinEdgeOf(HalfEdge)];
  if (twin >= 0) set(twin);
}

// Replaces the edge shared by two triangles with the other diagonal of their quadrilateral. All
// refusals come before the first write, so false means an unchanged mesh. Triangle numbers
// survive, but half-edges held by a caller for T or its neighbour may now name other edges.
bool TTinMesh::SwapDiagonal(std::span<const TCoOrd> Nodes, int32_t T, int Edge) {
  const int32_t twin = Triangles[T].Twins[Edge];
  if (twin < 0 || IsConstrained(T, Edge)) return false;
  const int32_t U = TinTriangleOf(twin);
  const int f = TinEdgeOf(twin);
  if (U == T) return false;
  const int e1 = TinNext(Edge), e2 = TinNext(e1), f1 = TinNext(f), f2 = TinNext(f1);
  TTinTriangle& t = Triangles[T];
  TTinTriangle& u = Triangles[U];
  // T = (a, b, c) over edge a -> b, U = (b, a, d): the quadrilateral a, d, b, c.
  const int32_t a = t.Nodes[Edge], b = t.Nodes[e1], c = t.Nodes[e2], d = u.Nodes[f2];
  // Both new triangles need positive area, which holds only for a strictly convex quadrilateral. A
  // corner in line with the new diagonal gives zero and is refused.
  if (TinMeshOrient(Nodes, d, c, a) <= 0 || TinMeshOrient(Nodes, c, d, b) <= 0) return false;

  // The outer twins and flags must be read before anything is written, because t and u refer to
  // the triangles being overwritten.
  const int32_t outerCA = t.Twins[e2], outerBC = t.Twins[e1], outerAD = u.Twins[f1], outerDB = u.Twins[f2];
  const bool constrained = !Constraints.empty();
  uint8_t flagCA = 0, flagBC = 0, flagAD = 0, flagDB = 0;
  if (constrained) {
    flagCA = IsConstrained(T, e2), flagBC = IsConstrained(T, e1);
    flagAD = IsConstrained(U, f1), flagDB = IsConstrained(U, f2);
  }
  // T becomes (d, c, a) and U (c, d, b), the new diagonal d -> c at T's
  // edge Edge and c -> d at U's edge f.
  t.Nodes[Edge] = d, t.Nodes[e1] = c, t.Nodes[e2] = a;
  u.Nodes[f] = c, u.Nodes[f1] = d, u.Nodes[f2] = b;
  LinkTwins(3 * T + Edge, 3 * U + f);
  // The outer edges change places: c -> a and d -> b move to another edge of their own triangle,
  // while a -> d passes from U to T and b -> c from T to U. The twins outside must be pointed at
  // these new half-edges.
  LinkTwins(3 * T + e1, outerCA);
  LinkTwins(3 * T + e2, outerAD);
  LinkTwins(3 * U + f1, outerDB);
  LinkTwins(3 * U + f2, outerBC);
  if (constrained) {
    // Writing the whole byte leaves the new diagonal unconstrained. With Edge 0, a constrained c
    // -> a and a free a -> d give 1 << 1, that is 2.
    Constraints[T] = static_cast<uint8_t>(flagCA << e1 | flagAD << e2);
    Constraints[U] = static_cast<uint8_t>(flagDB << f1 | flagBC << f2);
  }
  // Node a is no longer in U, nor b in T, so their links might be stale. Nodes c and d are now
  // corners of both triangles, so a link to either still holds.
  NodeTriangles[a] = T;
  NodeTriangles[b] = U;
  if (SwapLog) {
    SwapLog->push_back(T);
    SwapLog->push_back(U);
  }
  return true;
}

// Returns the first fault found as text, or an empty string when there is none. Ranges are tested
// before the values serve as indices, so the order of the checks matters.
std::string TTinMesh::Audit(std::span<const TCoOrd> Nodes) const {
  const auto fault = [](int32_t t, const char* what) {
    return QString("triangle %1: %2").arg(t).arg(what).toStdString();
  };
  const int32_t nodes = static_cast<int32_t>(Nodes.size());
  if (NodeCount() != nodes) return "node links do not match the node count";
  if (!Constraints.empty() && Constraints.size() != Triangles.size()) return "constraint flags do not match";
  for (int32_t t = 0; t < TriangleCount(); ++t) {
    const TTinTriangle& tri = Triangles[t];
    for (int i = 0; i < 3; ++i)
      if (!TinMeshValidNode(tri.Nodes[i], nodes)) return fault(t, "node index out of range");
    if (TinMeshOrient(Nodes, tri.Nodes[0], tri.Nodes[1], tri.Nodes[2]) <= 0) return fault(t, "not counter-clockwise");
    for (int i = 0; i < 3; ++i) {
      const int32_t twin = tri.Twins[i];
      if (twin < 0) continue;
      if (twin >= 3 * TriangleCount()) return fault(t, "neighbour out of range");
      const TTinTriangle& other = Triangles[TinTriangleOf(twin)];
      if (other.Twins[TinEdgeOf(twin)] != 3 * t + i) return fault(t, "neighbour does not link back");
      // Twins run in opposite directions: where this edge goes a -> b, the neighbour's must go b
      // -> a, or the two triangles would overlap or be turned over.
      if (other.Nodes[TinEdgeOf(twin)] != tri.Nodes[TinNext(i)] || other.Nodes[TinNext(TinEdgeOf(twin))] != tri.Nodes[i])
        return fault(t, "neighbour edge does not run the other way");
      if (IsConstrained(t, i) != IsConstrained(TinTriangleOf(twin), TinEdgeOf(twin)))
        return fault(t, "constraint flag differs from the neighbour's");
    }
  }
  for (int32_t n = 0; n < nodes; ++n) {
    const int32_t t = NodeTriangles[n];
    // A link of -1 is allowed and marks a node outside the mesh, such as one not yet inserted.
    if (t < -1 || t >= TriangleCount()) return QString("node %1: link out of range").arg(n).toStdString();
    if (t >= 0 && Triangles[t].Nodes[0] != n && Triangles[t].Nodes[1] != n && Triangles[t].Nodes[2] != n)
      return QString("node %1: linked triangle does not use it").arg(n).toStdString();
  }
  return {};
}

// Counts capacity rather than size, so room reserved in Create is included before any triangle
// fills it.
std::size_t TTinMesh::MemoryBytes() const {
  return Triangles.capacity() * sizeof(TTinTriangle) + NodeTriangles.capacity() * sizeof(int32_t) +
         Constraints.capacity();
}
