// The diagonal swap of two adjacent triangles: pointed at an edge, it finds
// the triangles holding it, tells whether the quadrilateral they form lets
// the other diagonal replace it, and swaps. Both triangles stay counter-
// clockwise: A = (U_A, S_A, K_A) and B = (U_B, S_B = K_A, K_B = S_A) become
// (U_A, U_B, K_A) and (U_B, U_A, S_A). No Delaunay pass follows a swap.
//
// The records refer to triangles and nodes of the TIN and own nothing;
// TSwapDiagonal owns its records and is rebuilt on every Edge write.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "surface/Element2D.h"

class TTwoDEdge;

enum TSwapEdgeStatus : uint8_t { esConvex, esModelEdge, esConcave, esNoElement, esOnEdge, esNone };

// One triangle on the edge, with the node opposite it.
class TDataSwapDiagonal {
 public:
  TDataSwapDiagonal(const TTwoDEdge* Edge, TElement2D* AElement);

  // The first node of the triangle not on Edge (nothing when none).
  void SetUniqueNode(const TTwoDEdge* Edge);
  TNode3D* KeepNode() const { return Element->Node(UniqueNodeIndex == 0 ? 2 : UniqueNodeIndex - 1); }
  TNode3D* SwapNode() const { return Element->Node(SwapIndex()); }
  // Into the slot directly (links are SetConnectivity's), then limits.
  void SetSwapNode(TNode3D* Node);
  // Into the slot only.
  void SwapDiagonal(TNode3D* Node);
  // The unique node learns of the other triangle; the keep node forgets it.
  void SetConnectivity(TElement2D* Other);
  void SetCircumCircle() {
    if (Element) Element->SetCircumCircle();
  }
  bool NodeInCircumCircle(const TNode3D* Node) const { return Element->IsPointInCircle(Node->CoOrd); }

  int32_t UniqueNodeIndex = 0;
  TNode3D* UniqueNode = nullptr;
  TElement2D* Element = nullptr;

 private:
  int SwapIndex() const { return UniqueNodeIndex == 2 ? 0 : UniqueNodeIndex + 1; }
};

class TSwapDiagonal {
 public:
  explicit TSwapDiagonal(TTwoDEdge* AEdge = nullptr);

  TTwoDEdge* Edge() const { return FEdge; }
  // Stores the edge and rebuilds the records.
  void SetEdge(TTwoDEdge* Value);
  TSwapEdgeStatus Status() const;
  // False, nothing changed, unless the status is esConvex.
  bool Swap();
  // The new diagonal (the caller's) after a successful Swap; raises
  // EArgumentOutOfRange with fewer than two records.
  TTwoDEdge* NewDiagonal() const;
  // Exactly two records.
  bool Valid() const { return SwapDataList.size() == 2; }
  const std::vector<std::unique_ptr<TDataSwapDiagonal>>& Records() const { return SwapDataList; }

 private:
  void SetData();

  TTwoDEdge* FEdge = nullptr;  // not owned
  std::vector<std::unique_ptr<TDataSwapDiagonal>> SwapDataList;
};
