#include <gtest/gtest.h>

#include <numbers>

#include "core/VectorTypes.h"

namespace {
// Row vector times matrix, upper 3 x 3.
TPoint3D Turn(const TPoint3D& p, const TMatrix3D& M) {
  return {p.X * M(1, 1) + p.Y * M(2, 1) + p.Z * M(3, 1), p.X * M(1, 2) + p.Y * M(2, 2) + p.Z * M(3, 2),
          p.X * M(1, 3) + p.Y * M(2, 3) + p.Z * M(3, 3)};
}
}  // namespace

TEST(Matrix3D, YawPitchRollRotation) {
  constexpr float quarter = static_cast<float>(std::numbers::pi / 2);
  struct Case {
    float yaw, pitch, roll;
    TPoint3D from, to;
  } cases[] = {
      {0, 0, -quarter, {1, 0, 0}, {0, 0, 1}},  // roll turns about y
      {-quarter, 0, 0, {1, 0, 0}, {0, 1, 0}},  // a negative yaw turns anticlockwise seen from above
      {quarter, 0, 0, {1, 0, 0}, {0, -1, 0}}, {0, quarter, 0, {0, 1, 0}, {0, 0, 1}},  // pitch turns about x
      {0, 0, 0, {1, 2, 3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    const TPoint3D p = Turn(c.from, TMatrix3D::CreateRotationYawPitchRoll(c.yaw, c.pitch, c.roll));
    EXPECT_NEAR(p.X, c.to.X, 1e-6);
    EXPECT_NEAR(p.Y, c.to.Y, 1e-6);
    EXPECT_NEAR(p.Z, c.to.Z, 1e-6);
  }
  // Any rotation keeps lengths and leaves the fourth row and column alone.
  const TMatrix3D M = TMatrix3D::CreateRotationYawPitchRoll(0.3f, -1.1f, 2.0f);
  for (int row = 1; row <= 3; ++row) {
    EXPECT_NEAR(M(row, 1) * M(row, 1) + M(row, 2) * M(row, 2) + M(row, 3) * M(row, 3), 1, 1e-6);
    EXPECT_EQ(M(row, 4), 0);
    EXPECT_EQ(M(4, row), 0);
  }
  EXPECT_EQ(M(4, 4), 1);
}
