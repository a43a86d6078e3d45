/*
 * Decides whether a slope lies in the range, limits first, then the open ends with a tolerance.
 */
#include "surface/BoundData.h"

#include <algorithm>
#include <cmath>

namespace BoundDataDetail {
bool SameBound(double A, double B) { return std::fabs(A - B) <= std::max(std::min(std::fabs(A), std::fabs(B)) * 1e-12, 1e-12); }
}  // namespace BoundDataDetail

bool TBoundData::SlopeInBounds(double Slope) const {
  using BoundDataDetail::SameBound;
  if (std::isnan(Slope) || Slope < LowerBound || Slope > UpperBound) return false;
  // With an open lower bound of 1, 1.0000000000001 is still refused.
  if (LowerBoundType == btGreaterThan && SameBound(Slope, LowerBound)) return false;
  if (UpperBoundType == btLessThan && SameBound(Slope, UpperBound)) return false;
  return true;
}
