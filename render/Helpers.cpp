#include "render/Helpers.h"

#include <algorithm>
#include <cmath>

TPoint3D RotateZ(const TPoint3D& P, float Angle) {
  const double c = std::cos(static_cast<double>(Angle)), s = std::sin(static_cast<double>(Angle));
  return {static_cast<float>(P.X * c - P.Y * s), static_cast<float>(P.X * s + P.Y * c), P.Z};
}

TPointF Rotate(TPointF P, float Angle) {
  const TPoint3D r = RotateZ({P.X, P.Y, 0}, Angle);
  return {r.X, r.Y};
}

std::vector<float> ToArray(const TPoint3D& P) { return {P.X, P.Y, P.Z}; }

float MaxValue(const std::vector<float>& A) { return A.empty() ? 0.0f : *std::max_element(A.begin(), A.end()); }

float MinValue(const std::vector<float>& A) { return A.empty() ? 0.0f : *std::min_element(A.begin(), A.end()); }

int IntervalDecimals(const std::vector<float>& A, float Percent) {
  if (A.size() < 2) return 0;
  // Interval and rest are kept as Singles while each step is worked out in
  // double precision: the rest of 0.25 after one digit is then the Single
  // nearest 0.05, and the next digit takes it all.
  const float interval = (MaxValue(A) - MinValue(A)) / static_cast<float>(A.size() - 1);
  if (!(interval > 0) || !std::isfinite(interval)) return 0;
  float rest = interval - std::trunc(interval);
  double factor = 1;
  int n = 0;
  while (static_cast<double>(rest) / interval * 100 > Percent) {
    factor *= 10;
    rest = static_cast<float>(rest - std::trunc(rest * factor) / factor);
    ++n;
  }
  return n;
}
