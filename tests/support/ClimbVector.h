// A deposition vector that climbs straight up at a plan point (X, Y): its
// node run's triangles are found along a short path through the point. The
// run tests, the run fuzz target and the run benchmarks discharge from it.
#pragma once

#include <memory>
#include <vector>

#include "deposition/geometry/DepositionVector.h"
#include "geometry/ListNode3DLine.h"

namespace DepositionTest {

class TClimbVector : public TDepositionVector {
 public:
  TClimbVector(double AX, double AY, TRaiseElev* ARaiseElev, TMaterial* AMaterial, TArrayMaterial* AMaterials)
      : TDepositionVector(ARaiseElev, AMaterial, AMaterials), X(AX), Y(AY) {
    auto path = std::make_unique<TListNode3DLine>();
    path->Add(TCoOrd(X - 1, Y - 1, 0));
    path->Add(TCoOrd(X + 1, Y + 1, 0));
    SetPath(std::move(path));
  }
  std::vector<float> glGetCoOrds() const override { return {}; }
  TCoOrd CoOrdElevation(double Elevation) const override { return TCoOrd(X, Y, Elevation); }
  void SetNodeCoOrd() override { NodeCoOrd = CoOrdElevation(RaiseElevation()); }
  double X, Y;
};

}  // namespace DepositionTest
