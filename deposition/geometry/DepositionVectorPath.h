// The vector of one deposition path: a copy of the path as its own node
// string, ordered from its low end to its high end, with elevations raised
// by the path's offset and bounded by its slopes, optionally stretched at
// either end to the lowest and highest raise elevations. The node of a
// raise elevation is the point of that string at the elevation.
//
// Stored form: the vector's (DepositionVector.h), then the node string.
#pragma once

#include "deposition/geometry/ListDepositionVector.h"

class TDepositionPath;

class TDepositionVectorPath : public TDepositionVector {
 public:
  // With the path's record and material (none without a path) and an empty
  // string, then AssignPath.
  explicit TDepositionVectorPath(TDepositionPath* DepositionPath = nullptr);

  // The first string node; NaN without one.
  TCoOrd GetCoOrd() const override;
  std::vector<float> glGetCoOrds() const override;
  // The point of the string at Elevation (z exactly Elevation) on the
  // lowest segment that spans it; NaN when none does.
  TCoOrd CoOrdElevation(double Elevation) const override;
  void SetNodeCoOrd() override;
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, TListRaiseElev* RaiseElevs,
                  TArrayMaterial* AMaterials, const IUpdateUIPtr& UpdateUI) override;
  using TDepositionVector::StreamData;

  void AssignPath(TDepositionPath* FlowPath);
  // Stretch the high (low) end along its last (first) segment to the
  // record's highest (lowest) elevation.
  void ExtendEndElevation();
  void ExtendStartElevation();
};

class TListDepositionVectorPath : public TListDepositionVector {
 public:
  TListDepositionVectorPath(TArrayMaterial* AMaterials, TListRaiseElev* ARaiseElevs);
  std::unique_ptr<TListData> NewList() const override;
  std::unique_ptr<TData> NewData() override;
  TDepositionVectorPath* PathVector(int Index) const { return static_cast<TDepositionVectorPath*>(Items(Index)); }

  TArrayMaterial* Materials;
};
