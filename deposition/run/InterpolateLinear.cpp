/*
 * Estimates along the straight line through the bracket's two pairs: keys 10 and 20 with guesses 1
 * and 3 give 2 for target 15 and 4 for target 25.
 */
#include "deposition/run/InterpolateLinear.h"

double TInterpolateLinear::EstimateValue() {
  double result = 0;
  if (StartStep(result)) return result;
  BracketSearch();
  const double lowKey = InterpolateArray.KeyValue(0), highKey = InterpolateArray.KeyValue(1);
  const double lowValue = InterpolateArray.Value(0), highValue = InterpolateArray.Value(1);
  double ratio = 0.5;
  if (Bisect)
    Bisect = false;
  else
    ratio = (static_cast<double>(GetTargetValue()) - lowKey) / (highKey - lowKey);
  return lowValue + ratio * (highValue - lowValue);
}
