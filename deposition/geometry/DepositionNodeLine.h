// The node of a deposition line: a deposition node with what the vectors
// laid along the line read of it (side slope, raise elevation record,
// material array, maximum elevation, node type). The deposition line owns
// its nodes in a node string; the edge list over that string
// (ListEdgeDeposition.h) reads them through its edges. The line's own
// editing, stored form and drawing belong to the deposition line.
#pragma once

#include "deposition/geometry/DepositionNode.h"

class TRaiseElev;
class TVectorSlope;

class TDepositionNodeLine : public TDepositionNode {
 public:
  explicit TDepositionNodeLine(TMaterial* AMaterial = nullptr) : TDepositionNode(AMaterial) {}

  TArrayMaterial* Materials() const { return FMaterials; }
  void SetMaterials(TArrayMaterial* Value) { FMaterials = Value; }
  double MaxElevation() const { return FMaxElevation; }
  void SetMaxElevation(double Value) { FMaxElevation = Value; }

  // The side-slope template of the vectors from this node; not owned.
  TVectorSlope* FSideSlope = nullptr;
  // The raise elevation record; not owned.
  TRaiseElev* FRaiseElev = nullptr;
  TDepositionNodeType NodeType = dntNone;

 private:
  TArrayMaterial* FMaterials = nullptr;
  double FMaxElevation = 0;
};
