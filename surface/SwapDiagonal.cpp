/*
 * Replaces the edge between two triangles by the other diagonal of their quadrilateral. Setting
 * the edge builds a record per triangle with the node opposite; Status judges the shape from
 * these, and Swap changes one corner of each triangle. A swap leaves the opposite nodes in the
 * records, so NewDiagonal can join them afterwards.
 */
#include "surface/SwapDiagonal.h"

#include "core/Exceptions.h"
#include "geometry/Edge.h"

TDataSwapDiagonal::TDataSwapDiagonal(const TTwoDEdge* Edge, TElement2D* AElement) : Element(AElement) {
  SetUniqueNode(Edge);
}

void TDataSwapDiagonal::SetUniqueNode(const TTwoDEdge* Edge) {
  if (!Element || !Edge) return;
  for (int i = 0; i < 3; ++i) {
    TNode3D* node = Element->Node(i);
    if (node != Edge->GetNode(0) && node != Edge->GetNode(1)) {
      UniqueNode = node;
      UniqueNodeIndex = i;
      return;
    }
  }
}

void TDataSwapDiagonal::SetSwapNode(TNode3D* Node) {
  SwapDiagonal(Node);
  Element->SetLimits();
}

void TDataSwapDiagonal::SwapDiagonal(TNode3D* Node) {
  Element->PutNode(SwapIndex(), Node);
}

// The keep node sits in the swap slot of Other, which Swap overwrites next, so its link to Other
// must go.
void TDataSwapDiagonal::SetConnectivity(TElement2D* Other) {
  UniqueNode->AddElement(Other);
  KeepNode()->RemoveElement(Other);
}

TSwapDiagonal::TSwapDiagonal(TTwoDEdge* AEdge) { SetEdge(AEdge); }

void TSwapDiagonal::SetEdge(TTwoDEdge* Value) {
  FEdge = Value;
  SetData();
}

void TSwapDiagonal::SetData() {
  SwapDataList.clear();
  if (!FEdge) return;
  for (TElement* element : FEdge->ConnectedElements())
    if (auto* triangle = dynamic_cast<TElement2D*>(element))
      SwapDataList.push_back(std::make_unique<TDataSwapDiagonal>(FEdge, triangle));
}

TSwapEdgeStatus TSwapDiagonal::Status() const {
  if (!FEdge) return esNone;
  if (SwapDataList.size() == 1) return esModelEdge;
  if (SwapDataList.size() != 2) return esNone;
  const TNode3D* u0 = SwapDataList[0]->UniqueNode;
  const TNode3D* u1 = SwapDataList[1]->UniqueNode;
  if (!u0 || !u1) return esNone;
  // The swap needs the edge's ends on opposite sides of the new diagonal. For the edge
  // (0,0)-(0,2), opposite nodes (-1,1) and (1,1) give convex; (-1,3) and (1,3) leave both ends
  // below, so concave.
  const TWhichSide s0 = FEdge->GetNode(0)->WhichSide(*u0, *u1);
  const TWhichSide s1 = FEdge->GetNode(1)->WhichSide(*u0, *u1);
  if (s0 == wsOn || s1 == wsOn) return esOnEdge;
  return s0 != s1 ? esConvex : esConcave;
}

bool TSwapDiagonal::Swap() {
  if (Status() != esConvex) return false;
  TDataSwapDiagonal& first = *SwapDataList[0];
  TDataSwapDiagonal& second = *SwapDataList[1];
  first.SetConnectivity(second.Element);
  second.SetConnectivity(first.Element);
  first.SetSwapNode(second.UniqueNode);
  second.SetSwapNode(first.UniqueNode);
  return true;
}

TTwoDEdge* TSwapDiagonal::NewDiagonal() const {
  if (SwapDataList.size() < 2)
    throw EArgumentOutOfRange(QStringLiteral("List index out of bounds (%1)").arg(SwapDataList.size()));
  return new TTwoDEdge(SwapDataList[0]->UniqueNode, SwapDataList[1]->UniqueNode);
}
