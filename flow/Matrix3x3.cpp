/*
 * Gives a 3 x 3 single-precision matrix its determinant, its inverse and two element-wise
 * operators. Inverse asks Determinant first and divides the cofactors by it, both worked in double
 * from the float elements.
 */
#include "flow/Matrix3x3.h"

#include <cmath>

double TMatrix3x3::Determinant() const {
  const double a = m[0][0], b = m[0][1], c = m[0][2];
  const double d = m[1][0], e = m[1][1], f = m[1][2];
  const double g = m[2][0], h = m[2][1], i = m[2][2];
  return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

TMatrix3x3 TMatrix3x3::Inverse() const {
  const double det = Determinant();
  // A NaN determinant compares false here, so it goes on to the division and yields NaN elements
  // rather than the identity.
  if (std::fabs(det) < 1e-40) return Identity();
  const double a = m[0][0], b = m[0][1], c = m[0][2];
  const double d = m[1][0], e = m[1][1], f = m[1][2];
  const double g = m[2][0], h = m[2][1], i = m[2][2];
  const double r = 1.0 / det;
  TMatrix3x3 inverse;
  inverse.m[0][0] = static_cast<float>((e * i - f * h) * r);
  // The cofactors are written transposed, with their signs folded in: row 0, column 1 takes c * h
  // - b * i, the cofactor of d at row 1, column 0.
  inverse.m[0][1] = static_cast<float>((c * h - b * i) * r);
  inverse.m[0][2] = static_cast<float>((b * f - c * e) * r);
  inverse.m[1][0] = static_cast<float>((f * g - d * i) * r);
  inverse.m[1][1] = static_cast<float>((a * i - c * g) * r);
  inverse.m[1][2] = static_cast<float>((c * d - a * f) * r);
  inverse.m[2][0] = static_cast<float>((d * h - e * g) * r);
  inverse.m[2][1] = static_cast<float>((b * g - a * h) * r);
  inverse.m[2][2] = static_cast<float>((a * e - b * d) * r);
  return inverse;
}

TMatrix3x3 operator*(float s, const TMatrix3x3& a) {
  TMatrix3x3 result;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) result.m[r][c] = s * a.m[r][c];
  return result;
}

TMatrix3x3 operator-(const TMatrix3x3& a, const TMatrix3x3& b) {
  TMatrix3x3 result;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) result.m[r][c] = a.m[r][c] - b.m[r][c];
  return result;
}
