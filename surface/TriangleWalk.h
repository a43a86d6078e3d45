// Walks over many triangles in turn that fetch the triangles ahead, and
// their corners, before they are reached.
//
// A TIN's triangles come in the triangulation's spatial order and sit one
// after another in memory, but their node objects sit in the order the nodes
// were read or made: each corner is a load from anywhere in the node memory
// (a 10^6-triangle surface holds ~80 MB of nodes), and a walk that waits for
// each in turn spends most of its time waiting. Fetched a few triangles
// ahead, those loads overlap. Nothing is read that the walk would not read
// itself (the triangle's slots and its three nodes' coordinates) and nothing
// is computed differently: the answers are those of the plain loop.
//
// Only the triangle's own slots are read ahead, never its virtual functions;
// a triangle with fewer than three slots has its slots fetched and its
// corners not, an empty slot is skipped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "surface/Element2D.h"

namespace TriangleWalk {

// Corners are fetched this many triangles ahead, the triangle itself twice
// as far: at 100-200 ns a miss (more on a loaded machine) and a few ns of
// work per triangle, enough to keep the loads of the next triangles under
// way.
inline constexpr std::size_t CornersAhead = 16;
inline constexpr std::size_t TriangleAhead = 2 * CornersAhead;

// A fetch the compiler keeps: a function of nothing but fetches reads as
// one without effects, and a call to it is dropped once inlined.
inline void Fetch(const void* Address) {
  __builtin_prefetch(Address);
  asm volatile("" : : "r"(Address));
}

inline void FetchTriangle(const TElement2D* Triangle) {
  // The slots may straddle two cache lines: both ends.
  const auto* slots = reinterpret_cast<const char*>(&Triangle->Nodes());
  Fetch(slots);
  Fetch(slots + sizeof(TNodeSlots) - 1);
}

inline void FetchCorners(const TElement2D* Triangle) {
  const TNodeSlots& nodes = Triangle->Nodes();
  if (nodes.size() < 3) return;
  for (std::size_t i = 0; i < 3; ++i) {
    // A stored triangle may name no node in a slot.
    const TNode3D* node = nodes[i];
    if (!node) continue;
    // A coordinate may straddle two cache lines: both ends.
    Fetch(&node->CoOrd.x);
    Fetch(&node->CoOrd.z);
  }
}

// Visit(Index, Triangle) for every Index in [Begin, End), in order, where
// TriangleAt(Index) gives the triangle (a const TElement2D* or a pointer to
// a class derived from it; never nullptr).
template <class TTriangleAt, class TVisit>
inline void ForEach(std::size_t Begin, std::size_t End, TTriangleAt&& TriangleAt, TVisit&& Visit) {
  for (std::size_t k = Begin; k < End; ++k) {
    if (k + TriangleAhead < End) FetchTriangle(TriangleAt(k + TriangleAhead));
    if (k + CornersAhead < End) FetchCorners(TriangleAt(k + CornersAhead));
    Visit(k, *TriangleAt(k));
  }
}

}  // namespace TriangleWalk
