/*
 * Builds, combines, inverts and applies 4 x 4 matrices for row vectors. Products, inverses and
 * transforms are worked out in double and narrowed to float only when the result is stored. Bad
 * input raises nothing: a singular matrix, a zero axis or a degenerate view comes back as NaN
 * entries. The point transforms all go through the four-component one, which leaves w undivided.
 */
#include "render/Matrix3D.h"

#include <cmath>
#include <limits>

namespace TMatrix3DHelper {

TMatrix3D Multiply(const TMatrix3D& A, const TMatrix3D& B) {
  TMatrix3D C;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      // The cast makes each product a double, so rounding to float happens once per entry.
      for (int k = 0; k < 4; ++k) sum += static_cast<double>(A.m[i][k]) * B.m[k][j];
      C.m[i][j] = static_cast<float>(sum);
    }
  return C;
}

TMatrix3D Inverse(const TMatrix3D& M) {
  // Gauss-Jordan elimination with partial pivoting on [M | I].
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      a[i][j] = M.m[i][j];
      a[i][j + 4] = i == j ? 1 : 0;
    }
  TMatrix3D result;
  // After each pass the columns up to col on the left hold those of the identity; after the
  // fourth, the right half is the inverse.
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int row = col + 1; row < 4; ++row)
      if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
    // The pivot has the largest magnitude left in its column, so zero here means that no remaining
    // row can supply one.
    if (a[pivot][col] == 0 || !std::isfinite(a[pivot][col])) {
      for (auto& row : result.m)
        for (float& v : row) v = std::numeric_limits<float>::quiet_NaN();
      return result;
    }
    if (pivot != col)
      for (int j = 0; j < 8; ++j) std::swap(a[pivot][j], a[col][j]);
    // Copied first because the loop overwrites a[col][col] with 1, after which the later columns
    // would be divided by the wrong number.
    const double divisor = a[col][col];
    for (int j = 0; j < 8; ++j) a[col][j] /= divisor;
    for (int row = 0; row < 4; ++row) {
      if (row == col || a[row][col] == 0) continue;
      // Kept apart for the same reason: a[row][col] itself becomes 0 during the subtraction.
      const double factor = a[row][col];
      for (int j = 0; j < 8; ++j) a[row][j] -= factor * a[col][j];
    }
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) result.m[i][j] = static_cast<float>(a[i][j + 4]);
  return result;
}

TMatrix3D CreateScaling(float X, float Y, float Z) {
  // Only the diagonal is set below; the other entries are left as TMatrix3D's default constructor
  // makes them.
  TMatrix3D M;
  M.m[0][0] = X;
  M.m[1][1] = Y;
  M.m[2][2] = Z;
  return M;
}

TMatrix3D CreateTranslation(float X, float Y, float Z) {
  TMatrix3D M;
  M.m[3][0] = X;
  M.m[3][1] = Y;
  M.m[3][2] = Z;
  return M;
}

TMatrix3D CreateRotation(const TPoint3D& Axis, float Angle) {
  // The axis may have any length except zero, which gives 0 / 0 and so NaN entries.
  const double length = std::sqrt(static_cast<double>(Axis.X) * Axis.X + static_cast<double>(Axis.Y) * Axis.Y +
                                  static_cast<double>(Axis.Z) * Axis.Z);
  const float x = static_cast<float>(Axis.X / length), y = static_cast<float>(Axis.Y / length),
              z = static_cast<float>(Axis.Z / length);
  const float c = std::cos(Angle), s = std::sin(Angle), t = 1 - c;
  // Rows of the transposed rotation matrix of column vectors: for row
  // vectors p . M turns p counter-clockwise about the axis.
  TMatrix3D M;
  // For a quarter turn about z, c = 0, s = 1 and t = 1, so the first row is (0, 1, 0) and the
  // point (1, 0, 0) goes to (0, 1, 0).
  M.m[0][0] = t * x * x + c, M.m[0][1] = t * x * y + s * z, M.m[0][2] = t * x * z - s * y;
  M.m[1][0] = t * x * y - s * z, M.m[1][1] = t * y * y + c, M.m[1][2] = t * y * z + s * x;
  M.m[2][0] = t * x * z + s * y, M.m[2][1] = t * y * z - s * x, M.m[2][2] = t * z * z + c;
  return M;
}

namespace {
struct TLookAtVector {
  float X, Y, Z;
  TLookAtVector Normalise() const {
    const float length = std::sqrt(X * X + Y * Y + Z * Z);
    return {X / length, Y / length, Z / length};
  }
  TLookAtVector Cross(const TLookAtVector& V) const { return {Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X}; }
  float Dot(const TPoint3D& P) const { return X * P.X + Y * P.Y + Z * P.Z; }
};
}  // namespace

TMatrix3D CreateLookAt(const TPoint3D& Eye, const TPoint3D& Target, const TPoint3D& Up) {
  // With the eye at (0, 0, 5), the target at the origin and Up (0, 1, 0), z is (0, 0, 1), x is (1,
  // 0, 0) and y is (0, 1, 0).
  const TLookAtVector z = TLookAtVector{Eye.X - Target.X, Eye.Y - Target.Y, Eye.Z - Target.Z}.Normalise();
  const TLookAtVector x = TLookAtVector{Up.X, Up.Y, Up.Z}.Cross(z).Normalise();
  // No normalising is needed, as z and x are already perpendicular unit vectors.
  const TLookAtVector y = z.Cross(x);
  TMatrix3D M;
  M.m[0][0] = x.X, M.m[0][1] = y.X, M.m[0][2] = z.X, M.m[0][3] = 0;
  M.m[1][0] = x.Y, M.m[1][1] = y.Y, M.m[1][2] = z.Y, M.m[1][3] = 0;
  M.m[2][0] = x.Z, M.m[2][1] = y.Z, M.m[2][2] = z.Z, M.m[2][3] = 0;
  // The fourth row moves the eye to the origin; in the example above m[3][2] is -5, which puts the
  // target at z = -5.
  M.m[3][0] = -x.Dot(Eye), M.m[3][1] = -y.Dot(Eye), M.m[3][2] = -z.Dot(Eye), M.m[3][3] = 1;
  return M;
}

TVector3D Transform(const TVector3D& P, const TMatrix3D& M) {
  double r[4];
  for (int j = 0; j < 4; ++j)
    r[j] = static_cast<double>(P.X) * M.m[0][j] + static_cast<double>(P.Y) * M.m[1][j] +
           static_cast<double>(P.Z) * M.m[2][j] + static_cast<double>(P.W) * M.m[3][j];
  return {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]), static_cast<float>(r[3])};
}

TVector3D Transform(const TPoint3D& P, const TMatrix3D& M) { return Transform(TVector3D{P.X, P.Y, P.Z, 1}, M); }

TPoint3D TransformPoint(const TPoint3D& P, const TMatrix3D& M) {
  const TVector3D v = Transform(P, M);
  // A w of zero is not caught and gives infinite or NaN coordinates.
  return {v.X / v.W, v.Y / v.W, v.Z / v.W};
}

}  // namespace TMatrix3DHelper
