// The bisection root finder: the midpoint of the bracket's guesses while the
// target lies between its keys, else a step of Offset outwards from the end
// pair (a negative Offset steps the other way).
#pragma once

#include "deposition/run/InterpolateLinear.h"

class TInterpolateBisect : public TInterpolateLinear {
 public:
  using TInterpolateLinear::TInterpolateLinear;

 protected:
  double EstimateValue() override;
};
