// A 3 x 3 matrix of Singles, stored row by row (m[0][0] is m11), as the
// friction laws use it for the Jacobian of a friction slope.
#pragma once

struct TMatrix3x3 {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  static constexpr TMatrix3x3 Identity() { return TMatrix3x3{}; }
  static constexpr TMatrix3x3 Zero() { return TMatrix3x3{{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}; }

  // The inverse, computed in Double and rounded to Single; the identity
  // when the determinant's magnitude is below 1e-40 (a singular matrix).
  // A NaN element gives NaN elements.
  TMatrix3x3 Inverse() const;
  double Determinant() const;
};

// Element by element, in Single.
TMatrix3x3 operator*(float s, const TMatrix3x3& a);
TMatrix3x3 operator-(const TMatrix3x3& a, const TMatrix3x3& b);
