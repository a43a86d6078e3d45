// A range of triangle slopes with open or closed ends: which triangles the
// slope analysis counts (SlopeArea), filled by the "Lower/Upper Bounds"
// dialog.
#pragma once

#include <cstdint>

enum TBoundType : uint8_t { btLessThan, btLessThanEqual, btGreaterThan, btGreaterThanEqual };

class TBoundData {
 public:
  // False for NaN, below the lower or above the upper bound, and at a bound
  // whose end is open (btGreaterThan below, btLessThan above); "at" means
  // within max(1e-12, 1e-12 min(|a|, |b|)). With the defaults (both bounds
  // 0, lower closed, upper open) no slope passes.
  bool SlopeInBounds(double Slope) const;

  TBoundType LowerBoundType = btGreaterThanEqual;
  TBoundType UpperBoundType = btLessThan;
  double LowerBound = 0;
  double UpperBound = 0;
};
