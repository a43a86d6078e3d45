/*
 * Pins down the arithmetic of the 3D and 2D vectors, the helper functions on coordinate arrays and
 * the perpendicular foot of a point on a line. Much of it concerns edge cases: zero lengths, short
 * arrays, level or vertical lines, and where a result is NaN rather than zero. Exact comparisons
 * are used where the numbers are representable, tolerances where rounding enters. The tests share
 * no state, and the last one compares random feet with distances from Boost.Geometry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/Vectors.h"
#include "tests/geometry/GeometryTestSupport.h"

using std::numbers::pi;

TEST(Vector3, NormalsLieInPlanOnTheAskedSide) {
  const TVector3 v(3, 4, 5);
  // The left normal is (-y, x, 0) and the right one (y, -x, 0); the z of 5 plays no part. A side
  // that is neither left nor right gives the zero vector.
  EXPECT_EQ(v.NormalVector(wsLeft), TVector3(-4, 3, 0));
  EXPECT_EQ(v.NormalVector(wsRight), TVector3(4, -3, 0));
  EXPECT_TRUE(v.NormalVector(wsOn).IsZero());
  EXPECT_TRUE(v.NormalVector(wsNone).IsZero());
  // The left normal turns anticlockwise: its plan cross product with v is positive.
  const TVector3 left = v.NormalVector(wsLeft);
  EXPECT_GT(v.x * left.y - v.y * left.x, 0);
}

TEST(Vector3, PlanAngleIsBetweenZeroAndPi) {
  struct Case {
    TVector3 a, b;
    double angle;
  } cases[] = {
      {{1, 0, 7}, {-1, 0, -2}, pi},     // opposite in plan, whatever z does
      {{0, 0, 1}, {1, 0, 0}, pi / 2},   // a zero plan vector
      {{1, 0, 0}, {0, 5, 0}, pi / 2},   // perpendicular
      {{1, 1, 0}, {2, 2, 9}, 0},        // same direction, rounding must not give NaN
      {{1, 0, 0}, {1, 1, 0}, pi / 4},   //
      {{1, 0, 0}, {-1, -1e-9, 0}, pi},  // nearly opposite
      {{3, 4, 0}, {-4, 3, 0}, pi / 2},  //
  };
  for (const Case& c : cases) {
    const double angle = c.a.Angle(c.b);
    // A cosine rounded to just above 1 would make an arc cosine NaN, which is the risk for the
    // parallel row (1, 1) and (2, 2).
    EXPECT_FALSE(std::isnan(angle));
    // The tolerance is wide enough for the nearly opposite row, whose true angle is 1e-9 away from
    // pi.
    EXPECT_NEAR(angle, c.angle, 1e-7) << c.a.x << "," << c.a.y << " / " << c.b.x << "," << c.b.y;
    // Swapping the vectors must not change the angle: it carries no turning direction.
    EXPECT_NEAR(c.b.Angle(c.a), angle, 1e-12);
  }
}

TEST(Vector3, CosAngleLengthsAndNormalise) {
  // A zero vector has no direction, and the cosine is then defined as 0 instead of the NaN of 0 /
  // 0.
  EXPECT_EQ(TVector3(1, 2, 3).CosAngle(TVector3::Zero()), 0);
  EXPECT_EQ(TVector3::Zero().CosAngle(TVector3(1, 2, 3)), 0);
  // Unlike Angle, the cosine takes z into account: 1 / sqrt(2) here, where the plan vectors are
  // parallel.
  EXPECT_NEAR(TVector3(1, 0, 0).CosAngle(TVector3(1, 0, 1)), std::sqrt(0.5), 1e-15);
  const TVector3 v(2, 3, 6);
  EXPECT_EQ(v.Length(), 7);
  EXPECT_EQ(v.SqrLength(), 49);
  EXPECT_EQ(v.SqrPlanLength(), 13);
  EXPECT_EQ(v.PlanVector(), TVector3(2, 3, 0));
  EXPECT_EQ(v.Normalise(), TVector3(2.0 / 7, 3.0 / 7, 6.0 / 7));
  // A zero TVector3 stays zero when normalised, whereas a zero TVector2 becomes NaN.
  EXPECT_TRUE(TVector3::Zero().Normalise().IsZero());
  EXPECT_EQ(TVector3(1, 0, 0).CrossProd(TVector3(0, 1, 0)), TVector3(0, 0, 1));
  // The operators order by 3D length, not component by component: 1 < 2 here, and 3 > 2 below
  // although that vector has no plan length.
  EXPECT_TRUE(TVector3(1, 0, 0) < TVector3(0, 2, 0));
  EXPECT_TRUE(TVector3(0, 0, 3) > TVector3(0, 2, 0));
  // The first argument is a plan direction in radians and the second becomes z unchanged. Rounding
  // pi / 2 to single precision shifts it by about 4e-8, hence the tolerance on x and y.
  const TVector3 slope = TVector3::Create(static_cast<float>(pi / 2), 0.5f);
  EXPECT_NEAR(slope.x, 0, 1e-7);
  EXPECT_NEAR(slope.y, 1, 1e-7);
  EXPECT_EQ(slope.z, 0.5);
}

TEST(Vector3, SameVectorAllowsOnePercentOfEachComponent) {
  struct Case {
    TVector3 a, b;
    bool same;
  } cases[] = {
      {{100, 0, 0}, {100.5, 0, 0}, true},                                     // 1.0 allowed on x
      {{100, 0, 0}, {101.5, 0, 0}, false}, {{0, 0, 0}, {1e-13, 0, 0}, true},  // a zero component falls back to the
                                                                              // default tolerance
      {{0, 0, 0}, {1e-11, 0, 0}, false},   {{-50, 20, 0}, {-50.4, 20.1, 0}, true}, {{1, NaN, 0}, {1, NaN, 0}, false},
  };
  // Each component must pass on its own, judged by magnitude: -50 against -50.4 is within 0.5, and
  // 20 against 20.1 within 0.2. A NaN component makes the vectors differ even when both hold it.
  for (const Case& c : cases) EXPECT_EQ(c.a.SameVector(c.b), c.same) << c.a.x << " vs " << c.b.x;
}

TEST(Vector3, EqualityIsTolerantAndNaNIsNeverEqual) {
  // A difference of 1e-13 is absorbed by the equality and one of 1e-9 is not.
  EXPECT_EQ(TVector3(1, 2, 3), TVector3(1 + 1e-13, 2, 3));
  EXPECT_NE(TVector3(1, 2, 3), TVector3(1 + 1e-9, 2, 3));
  TVector3 v(1, 2, 3);
  v.Invalidate();
  // An invalidated vector does not even equal itself, so validity has to be tested with isnan and
  // not by comparison.
  EXPECT_NE(v, v);
  EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z));
  // A single point defines no direction, so the result is NaN rather than a zero vector.
  EXPECT_TRUE(std::isnan(TVector3::Create(TCoOrdArray{TCoOrd(1, 1, 1)}).x));
}

TEST(Vector3, ProductOperatorsRoundToSinglePrecision) {
  const float dot = TVector3(0.1, 0, 0) * TVector3(1, 0, 0);
  EXPECT_EQ(dot, 0.1f);
  // Widening the float back to double does not restore 0.1, so code that needs the full precision
  // must not go through this operator.
  EXPECT_NE(static_cast<double>(dot), 0.1);
  // The expected sum is formed in double and rounded once at the end; rounding each term first
  // could give another float.
  EXPECT_EQ(TVector3(0.1, 0.2, 0.3) * TCoOrd(1, 1, 1), static_cast<float>(0.1 + 0.2 + 0.3));
  EXPECT_EQ(TVector3(1, 2, 3).DotProduct(TVector3(4, 5, 6)), 32);
  const TCoOrd moved = TCoOrd(1, 1, 1) + TVector3(1, 2, 3);
  EXPECT_EQ(moved, TCoOrd(2, 3, 4));
  EXPECT_EQ(static_cast<TCoOrd>(TVector3(1, 2, 3)), TCoOrd(1, 2, 3));
  const TVector single = static_cast<TVector>(TVector3(0.1, 2, 3));
  EXPECT_EQ(single.X, 0.1f);
  // The third component of the vector arrives in W.
  EXPECT_EQ(single.W, 3.0f);
  // TVector3 does not guard its divisor: 1 / 0 and -1 / 0 give infinities of opposite sign, and 0
  // / 0 gives NaN.
  const TVector3 divided = TVector3(1, -1, 0) / 0.0;
  EXPECT_TRUE(std::isinf(divided.x) && std::isinf(divided.y) && std::isnan(divided.z));
}

TEST(Vector2, InvalidResultsForZeroLengthsAndDivisors) {
  const TVector2 zero = TVector2::Zero().Normalise();
  EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y));
  // TVector2 treats a tiny divisor as invalid and returns NaN, where plain division would give
  // 20000 and 40000.
  const TVector2 divided = TVector2(1, 2) / 0.00005f;
  EXPECT_TRUE(std::isnan(divided.x) && std::isnan(divided.y));
  const TVector2 half = TVector2(1, 2) / 2.0f;
  EXPECT_EQ(half.x, 0.5f);
  EXPECT_EQ(half.y, 1.0f);
  const TVector2 unit = TVector2(3, 4).Normalise();
  EXPECT_NEAR(unit.x, 0.6f, 1e-7);
  EXPECT_NEAR(unit.y, 0.8f, 1e-7);
  EXPECT_EQ(TVector2(3, 4).Length(), 5.0f);
  EXPECT_EQ(TVector2(3, 4).SqrLength(), 25.0f);
}

TEST(Vector2, NormalsCrossProductAndAngles) {
  const TVector2 v(3, 4);
  EXPECT_EQ(v.Normal(wsLeft).x, -4.0f);
  EXPECT_EQ(v.Normal(wsLeft).y, 3.0f);
  EXPECT_EQ(v.Normal(wsRight).x, 4.0f);
  EXPECT_EQ(v.Normal(wsRight).y, -3.0f);
  EXPECT_EQ(v.Normal(wsOn).x, 0.0f);
  // The cross product is a signed number, 3 * 0 - 4 * 1 = -4; it is negative because (1, 0) lies
  // clockwise of (3, 4).
  EXPECT_EQ(v.CrossProd(TVector2(1, 0)), -4.0);
  EXPECT_EQ(v * TVector2(1, 1), 7.0f);
  EXPECT_NEAR(TVector2::Angle(TVector2(1, 0), TVector2(0, 2)), pi / 2, 1e-6);
  EXPECT_NEAR(TVector2::Angle(TVector2(1, 0), TVector2(-3, 0)), pi, 1e-6);
  // Both vectors have length 0.001, so the product is 1e-6 and the angle is reported as 0 without
  // a division.
  EXPECT_EQ(TVector2::Angle(TVector2(0.001f, 0), TVector2(0.001f, 0)), 0.0f);  // product of lengths below 1e-4
  const TVector2 sum = TVector2(1, 2) + TVector2(3, 4) - TVector2(1, 1);
  EXPECT_EQ(sum.x, 3.0f);
  EXPECT_EQ(sum.y, 5.0f);
  // The vector runs from the first point to the second and drops z. The differences 0.75 and 2.5
  // are exact in single precision, which allows the equality checks.
  const TVector2 made = TVector2::Create(TCoOrd(500000.25, 7000000, 0), TCoOrd(500001, 7000002.5, 9));
  EXPECT_EQ(made.x, 0.75f);
  EXPECT_EQ(made.y, 2.5f);
}

TEST(CoOrdArray, CountsLengthsAndMembership) {
  const TCoOrdArray empty;
  // An empty array has 0 segments, not the -1 that points minus one would give.
  EXPECT_EQ(TCoOrdArrayHelper::SegmentCount(empty), 0);
  EXPECT_EQ(TCoOrdArrayHelper::TriangleCount(empty), 0);
  EXPECT_EQ(TCoOrdArrayHelper::TriangleCount(TCoOrdArrayHelper::Create({0, 0, 0}, {1, 1, 1})), 0);
  const TCoOrdArray line = {{0, 0, 0}, {3, 4, 12}, {3, 10, 12}};
  EXPECT_EQ(TCoOrdArrayHelper::SegmentCount(line), 2);
  EXPECT_EQ(TCoOrdArrayHelper::TriangleCount(line), 1);
  // The plan lengths are 5 + 6. In 3D the first segment is 13 long, from 3, 4 and 12, which makes
  // 19.
  EXPECT_EQ(TCoOrdArrayHelper::Length2D(line), 11.0f);
  EXPECT_EQ(TCoOrdArrayHelper::Length3D(line), 19.0f);
  EXPECT_EQ(TCoOrdArrayHelper::Length2D(empty), 0.0f);

  TCoOrdArray a = {{1.000005, 2, 0}};
  // The plan distance is 5e-6 and the differing z of 9 is ignored, so nothing is added. The next
  // point is 1.5e-5 away and counts as new.
  TCoOrdArrayHelper::AddUnique(a, {1, 2, 9});
  EXPECT_EQ(a.size(), 1u);
  TCoOrdArrayHelper::AddUnique(a, {1.00002, 2, 0});
  EXPECT_EQ(a.size(), 2u);

  EXPECT_TRUE(TCoOrdArrayHelper::ContainsElevation(line, 12));
  EXPECT_FALSE(TCoOrdArrayHelper::ContainsElevation(line, 12.001));
  EXPECT_TRUE(TCoOrdArrayHelper::InElevationRange(line, 0));
  // The range runs from the lowest to the highest point, both included, so 6 is in range although
  // no point has that elevation.
  EXPECT_TRUE(TCoOrdArrayHelper::InElevationRange(line, 6));
  EXPECT_FALSE(TCoOrdArrayHelper::InElevationRange(line, 12.5));
  EXPECT_FALSE(TCoOrdArrayHelper::InElevationRange(empty, 0));
  TCoOrdArrayHelper::SetElevation(a, 7);
  EXPECT_EQ(a[0].z, 7);
  EXPECT_EQ(a[1].z, 7);
}

TEST(CoOrdArray, ElevationCoOrdInterpolatesBeyondTheSegmentAndLevelLinesGiveTheMidpoint) {
  struct Case {
    TCoOrd a, b;
    double elevation;
    TCoOrd expected;
  } cases[] = {
      {{0, 0, 0}, {10, 0, 10}, 5, {5, 0, 5}},
      {{0, 0, 3}, {10, 0, 3}, 5, {5, 0, 3}},  // level: the midpoint, not the elevation
      {{0, 0, 0}, {10, 0, 10}, 15, {15, 0, 15}},
      {{500000, 7000000, 1200}, {500010, 7000020, 1210}, 1202.5, {500002.5, 7000005, 1202.5}},
  };
  // The position follows from the share of the rise: in the last row 2.5 of 10 is a quarter, which
  // moves x by 2.5 and y by 5. An elevation of 15 on a rise of 10 extrapolates to x = 15.
  for (const Case& c : cases)
    ExpectCoOrdNear(TCoOrdArrayHelper::ElevationCoOrd(TCoOrdArrayHelper::Create(c.a, c.b), c.elevation), c.expected,
                    1e-9);
  EXPECT_TRUE(IsNaNPoint(TCoOrdArrayHelper::ElevationCoOrd(TCoOrdArray{{1, 1, 1}}, 1)));
}

TEST(CoOrdArray, SegmentTests) {
  // Four points form three segments, numbered by their first point. Segment 2 is the diagonal back
  // to the origin, the one where the rectangle and the side test can disagree.
  const TCoOrdArray a = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}};
  struct Case {
    TCoOrd p;
    int index;
    bool inRange, onSegment;
  } cases[] = {
      {{5, 0, 9}, 0, true, true},        {{10, 0, 0}, 0, true, true}, {{11, 0, 0}, 0, false, false},
      {{5, 1e-7, 0}, 0, false, false},    // the plan rectangle has no tolerance
      {{5, 5 + 1e-7, 0}, 2, true, true},  // the side test has
      {{5, 5.001, 0}, 2, true, false},   {{10, 5, 0}, 1, true, true}, {{10, 5, 0}, 3, false, false},  // no segment 3
      {{10, 5, 0}, -1, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TCoOrdArrayHelper::InRange(a, c.p, c.index), c.inRange) << c.p.x << "," << c.p.y << " #" << c.index;
    // A point must pass both the plan rectangle and the side test. On the flat segment 0 the
    // rectangle has no height, so 1e-7 off it already fails; z is ignored throughout.
    EXPECT_EQ(TCoOrdArrayHelper::PointOnSegment(a, c.p, c.index), c.onSegment) << c.p.x << "," << c.p.y;
  }
  EXPECT_TRUE(TCoOrdArrayHelper::OnSegment(a, TCoOrdArray{{2, 0, 0}, {8, 0, 0}}));
  EXPECT_TRUE(TCoOrdArrayHelper::OnSegment(a, TCoOrdArray{{10, 2, 0}, {10, 8, 0}}));
  // Both points lie on the outline, but one segment has to hold the two of them.
  EXPECT_FALSE(TCoOrdArrayHelper::OnSegment(a, TCoOrdArray{{2, 0, 0}, {10, 8, 0}}));  // on different segments
  const TVector3 unit = TCoOrdArrayHelper::UnitVector(TCoOrdArray{{1, 1, 1}, {4, 5, 1}});
  EXPECT_EQ(unit, TVector3(0.6, 0.8, 0));
}

TEST(CoOrdArray, FanTrianglesOverThreeToFivePoints) {
  // Each x equals the point's index, so the corners returned can be compared directly with the
  // expected indices.
  const TCoOrdArray p = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  struct Case {
    int n, index;
    // Four points fan out from the first and five from the last. With three points the index is
    // ignored, as index 7 shows, while for four and five an index past the last triangle gives no
    // corners.
    std::vector<int> corners;
  } cases[] = {
      {3, 0, {0, 1, 2}}, {3, 7, {0, 1, 2}}, {4, 0, {0, 1, 2}}, {4, 1, {0, 2, 3}}, {4, 2, {}},
      {5, 0, {0, 1, 4}}, {5, 1, {1, 2, 4}}, {5, 2, {2, 3, 4}}, {5, 3, {}},        {2, 0, {}},
  };
  for (const Case& c : cases) {
    const auto corners = TCoOrdArrayHelper::GetTriangle(std::span(p).first(c.n), c.index);
    // Stops the test before the loop would index past the shorter of the two lists.
    ASSERT_EQ(corners.size(), c.corners.size()) << c.n << " points, triangle " << c.index;
    for (std::size_t i = 0; i < corners.size(); ++i) EXPECT_EQ(corners[i].x, c.corners[i]);
  }
  const TCoOrdArray six(6);
  // Beyond five points there is no fan, so even triangle 0 is empty.
  EXPECT_TRUE(TCoOrdArrayHelper::GetTriangle(six, 0).empty());
}

TEST(NormalIntersection, FootOnLevelLines) {
  TNormalIntersection n = TNormalIntersection::Create({5, 5, 0}, {0, 0, 0}, {10, 0, 0});
  // T is a distance along the line from its first point, not a fraction of it: 5 on a line of
  // length 10.
  EXPECT_EQ(n.T, 5);
  ExpectCoOrdNear(n.CoOrdIntersection, {5, 0, 0}, 1e-12);
  EXPECT_TRUE(n.InRange());
  EXPECT_EQ(n.Dist2D(), 5);
  EXPECT_EQ(n.Length2D(), 10);

  n = TNormalIntersection::Create({-1, 5, 0}, TCoOrdArrayHelper::Create({0, 0, 0}, {10, 0, 0}));
  EXPECT_EQ(n.T, -1);
  // Valid only says that a foot exists. It lies 1 before the start here, so InRange is false.
  EXPECT_TRUE(n.Valid());
  EXPECT_FALSE(n.InRange());
}

// The foot on a sloping line is the plan foot, carrying the line's elevation
// there: from (3, 4) onto (0, 0, 0)-(4, 0, 3) it is (3, 0, 2.25), not a point
// found by moving the plan distance along the sloping line.
TEST(NormalIntersection, FootOnASlopingLineIsThePlanFootAtTheLinesElevation) {
  const TNormalIntersection n = TNormalIntersection::Create({3, 4, 7}, {0, 0, 0}, {4, 0, 3});
  // T is measured in plan, while Vector is the unit vector in 3D: (4, 0, 3) / 5. The elevation of
  // the foot is 3 * 3 / 4 = 2.25.
  EXPECT_EQ(n.T, 3);
  EXPECT_EQ(n.Vector, TVector3(0.8, 0, 0.6));
  // The point is stored with z set to 0.
  ExpectCoOrdNear(n.CoOrdPoint, {3, 4, 0}, 0);
  ExpectCoOrdNear(n.CoOrdIntersection, {3, 0, 2.25}, 1e-12);
  EXPECT_EQ(n.Dist2D(), 4);
  EXPECT_TRUE(n.InRange());
}

TEST(NormalIntersection, ShortAndVerticalLines) {
  TNormalIntersection n = TNormalIntersection::Create({1, 1, 0}, TCoOrdArray{{0, 0, 0}});
  EXPECT_FALSE(n.Valid());
  EXPECT_FALSE(n.InRange());
  EXPECT_TRUE(std::isnan(n.Vector.x));
  // A vertical line has no plan direction: the foot is its first point.
  n = TNormalIntersection::Create({3, 4, 0}, {1, 1, 0}, {1, 1, 5});
  ExpectCoOrdNear(n.CoOrdIntersection, {1, 1, 0}, 0);
  EXPECT_TRUE(n.InRange());
  // The plan distance from (3, 4) to (1, 1) is sqrt(4 + 9).
  EXPECT_NEAR(n.Dist2D(), std::sqrt(13.0), 1e-6);
  // Initialise returns a used object to the invalid state: T becomes 0 while the length becomes
  // NaN.
  n.Initialise();
  EXPECT_FALSE(n.Valid());
  EXPECT_EQ(n.T, 0);
  EXPECT_TRUE(std::isnan(n.Length2D()));
}

// Against an independent point-to-segment distance, on random sloping
// segments near the origin and at map coordinates: a foot in range lies on
// the segment in plan, at the plan distance, and on the 3D line.
TEST(NormalIntersection, AgreesWithAnIndependentLibraryOnRandomSlopingSegments) {
  for (const TSite& site : Sites) {
    TRandomPoints random(site, 200);
    int inRange = 0;
    for (int i = 0; i < 2000; ++i) {
      const TCoOrd a = random.Next(50), b = random.Next(50), p = random.Next(50);
      const TNormalIntersection n = TNormalIntersection::Create(p, a, b);
      const TCoOrd& f = n.CoOrdIntersection;
      // On the 3D line through a and b, and the plan perpendicular's foot.
      const TVector3 along = TVector3::Create(a, b);
      // The length of the cross product divided by that of the line is the distance of the foot
      // from the 3D line.
      EXPECT_NEAR(TVector3::Create(a, f).CrossProd(along).Length() / along.Length(), 0, 1e-6) << site.Name;
      // A cosine of 0 in plan means that the way from the foot to the point is perpendicular to
      // the line.
      EXPECT_NEAR(TVector3::Create(f, p).PlanVector().CosAngle(along.PlanVector()), 0, 1e-7) << site.Name;
      // For a foot beyond the ends the library measures to the nearest end point, so the distances
      // agree only in range.
      if (!n.InRange()) continue;
      ++inRange;
      EXPECT_NEAR(bg::distance(ToBoost(f), ToBoost(a, b)), 0, 1e-6) << site.Name;
      // The tolerance grows with the distance but does not fall below 1e-6.
      EXPECT_NEAR(n.Dist2D(), bg::distance(ToBoost(p), ToBoost(a, b)), 1e-6 * std::max(1.0, n.Dist2D())) << site.Name;
    }
    // Guards against the comparison passing merely because too few feet were in range.
    EXPECT_GT(inRange, 200) << site.Name;
  }
}
