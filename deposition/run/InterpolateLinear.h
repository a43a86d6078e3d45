// The secant root finder: linear interpolation (or extrapolation along the
// end segment) between the pairs that bracket the target.
#pragma once

#include "deposition/run/Interpolate.h"

class TInterpolateLinear : public TInterpolate {
 public:
  using TInterpolate::TInterpolate;

 protected:
  // The start steps while fewer than two pairs exist; then the bracket's
  // secant ratio, or its midpoint once after a duplicate key was merged.
  double EstimateValue() override;
};
