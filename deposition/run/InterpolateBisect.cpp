/*
 * Replaces the secant estimate by halving: bracket guesses 2 and 6 give 4 while the target lies
 * between their keys, and with Offset 3 a target above both gives 9.
 */
#include "deposition/run/InterpolateBisect.h"

double TInterpolateBisect::EstimateValue() {
  double result = 0;
  if (StartStep(result)) return result;
  BracketSearch();
  const double target = GetTargetValue();
  const double lowKey = InterpolateArray.KeyValue(0), highKey = InterpolateArray.KeyValue(1);
  const double lowValue = InterpolateArray.Value(0), highValue = InterpolateArray.Value(1);
  if (lowKey <= target && target <= highKey) return (lowValue + highValue) / 2;
  if (Pair(0).KeyValue > target) return lowValue - Offset;
  return highValue + Offset;
}
