// The compact index mesh of a TIN: for each triangle its three node indices
// (counter-clockwise in plan) and the half-edges across its three edges.
// Node coordinates are not held here: every operation takes the caller's
// node array (TCoOrd, plan x and y used), so the mesh indexes the nodes as
// the caller numbers them.
//
// A half-edge is 3 * triangle + edge; edge i of a triangle runs from node i
// to node (i + 1) mod 3, so the triangle lies left of each of its edges.
// Twins[i] is the half-edge of the neighbour that runs the other way along
// edge i, or -1 on the boundary of the mesh (its outer hull, or a hole).
//
// The mesh need not be Delaunay nor convex: the terrain code may hand in
// any edited TIN (Create), and the walks, the constraint and the single
// insertion work on it. Sizes: 24 bytes a triangle, 4 bytes a node, and one
// byte a triangle once a segment has been constrained.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/Vars.h"

// Allocation of the kernels' large arrays (triangles, node coordinates,
// sort keys): a block of 4 MiB or more is aligned to 2 MiB and offered to
// the system for transparent huge pages. Walks and cavity searches touch
// triangles all over a mesh of millions; with small pages they spend a good
// part of their time on address translation misses and first-touch page
// faults (about a third of the insertion time of 10^6 nodes).
void* TinAllocateLarge(std::size_t Bytes);
void TinFreeLarge(void* Block, std::size_t Bytes);

template <class V>
class TTinAllocator {
 public:
  using value_type = V;
  TTinAllocator() = default;
  template <class U>
  TTinAllocator(const TTinAllocator<U>&) {}
  V* allocate(std::size_t Count) { return static_cast<V*>(TinAllocateLarge(Count * sizeof(V))); }
  void deallocate(V* Block, std::size_t Count) { TinFreeLarge(Block, Count * sizeof(V)); }
  template <class U>
  bool operator==(const TTinAllocator<U>&) const {
    return true;
  }
};

template <class V>
using TTinArray = std::vector<V, TTinAllocator<V>>;

struct TTinTriangle {
  int32_t Nodes[3];
  int32_t Twins[3];
};

static_assert(sizeof(TTinTriangle) == 24, "six 32-bit indices");

inline int32_t TinTriangleOf(int32_t HalfEdge) { return HalfEdge / 3; }
inline int TinEdgeOf(int32_t HalfEdge) { return HalfEdge % 3; }
inline int TinNext(int Edge) { return Edge == 2 ? 0 : Edge + 1; }
inline int TinPrev(int Edge) { return Edge == 0 ? 2 : Edge - 1; }

class TTinMesh {
 public:
  TTinArray<TTinTriangle> Triangles;
  // For each node one triangle that uses it, -1 for a node no triangle uses.
  std::vector<int32_t> NodeTriangles;
  // For each triangle, bit i set: edge i is (part of) a constrained segment,
  // which swaps and insertions leave in place. Empty until a segment is
  // constrained; then as long as Triangles.
  std::vector<uint8_t> Constraints;

  // The mesh over the given triangles (node index triples, counter-clockwise,
  // in list order), with neighbours found through shared edges. An edge held
  // by more than two triangles, or twice in the same direction, links none
  // of them: the mesh then stops there as at a boundary. The arrays are
  // given room for RoomTriangles triangles and RoomNodes nodes in all (room
  // not written takes no memory): a mesh that grows copies them whole.
  static TTinMesh Create(int32_t NodeCount, std::span<const std::array<int32_t, 3>> Triangles,
                         std::size_t RoomTriangles = 0, std::size_t RoomNodes = 0);

  int32_t TriangleCount() const { return static_cast<int32_t>(Triangles.size()); }
  int32_t NodeCount() const { return static_cast<int32_t>(NodeTriangles.size()); }
  // The triangle across edge Edge of T, -1 on the boundary.
  int32_t Neighbour(int32_t T, int Edge) const {
    const int32_t twin = Triangles[T].Twins[Edge];
    return twin < 0 ? -1 : TinTriangleOf(twin);
  }
  bool IsConstrained(int32_t T, int Edge) const {
    return !Constraints.empty() && (Constraints[T] >> Edge & 1) != 0;
  }
  // The half-edge from node From to node To, -1 when no triangle has that
  // edge in that direction. Costs the number of triangles around From.
  int32_t FindHalfEdge(int32_t From, int32_t To) const;
  // Every triangle around Node, counter-clockwise from the boundary when the
  // node lies on it (empty for a node no triangle uses).
  std::vector<int32_t> TrianglesAroundNode(int32_t Node) const;
  // The triangles of every node at once, each node's in ascending triangle
  // index: node n has Triangles[Offsets[n] .. Offsets[n + 1]). The node links
  // of the terrain's triangle list are made from this in one pass.
  void NodeLinks(std::vector<int32_t>& Offsets, std::vector<int32_t>& LinkedTriangles) const;

  // Swaps the diagonal of the two triangles sharing edge Edge of T when
  // their quadrilateral is strictly convex (both new triangles keep a
  // positive area under exact predicates) and the edge is not constrained.
  // T keeps its index and its node opposite the old edge; the new diagonal
  // is edge Edge of T afterwards (running from T's opposite node to the
  // neighbour's). False, and nothing changed, otherwise.
  bool SwapDiagonal(std::span<const TCoOrd> Nodes, int32_t T, int Edge);

  // Checks that neighbours agree with each other and edges run opposite
  // ways, that node links point at triangles using the node and every
  // triangle has a positive area; the first fault as text, empty when none.
  std::string Audit(std::span<const TCoOrd> Nodes) const;

  // Bytes held by the mesh's arrays.
  std::size_t MemoryBytes() const;

  // Marks or clears the constrained flag of one half-edge and its twin.
  void SetConstrained(int32_t HalfEdge, bool Value);
  // While set, every successful SwapDiagonal appends the two triangles it
  // rewrote, so that a caller keeping objects of its own beside the mesh
  // (the terrain's triangle list) can follow the swaps.
  std::vector<int32_t>* SwapLog = nullptr;

  // Makes A and B twins of each other (either may be -1).
  void LinkTwins(int32_t A, int32_t B) {
    if (A >= 0) Triangles[TinTriangleOf(A)].Twins[TinEdgeOf(A)] = B;
    if (B >= 0) Triangles[TinTriangleOf(B)].Twins[TinEdgeOf(B)] = A;
  }
};
