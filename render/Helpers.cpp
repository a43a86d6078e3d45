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
  const float interval = (MaxValue(A) - MinValue(A)) / static_cast<float>(A.size() - 1);
  if (!(interval > 0) || !std::isfinite(interval)) return 0;
  float rest = interval - std::trunc(interval);
  float factor = 1;
  int n = 0;
  while (rest / interval * 100 > Percent) {
    factor *= 10;
    rest -= std::trunc(rest * factor) / factor;
    ++n;
  }
  return n;
}
