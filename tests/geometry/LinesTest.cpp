/*
 * Checks rays, segments and planes, first with hand-worked tables and then with random shapes near
 * the origin and at map coordinates. Rays and segments cross in plan, and the height of the
 * crossing comes from the object whose Intersect is called, so swapping the two can change z. A
 * missing crossing comes back as a NaN point, which callers must test for before using the
 * coordinates. Each test builds its own objects, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "geometry/Lines.h"
#include "geometry/Triangle.h"
#include "tests/geometry/GeometryTestSupport.h"

using std::numbers::pi;

TEST(Ray, DirectionAndAngle) {
  struct DirectionCase {
    TRayDirection direction;
    // Zero is neither ahead nor behind: only rdBoth accepts it, while rdPos already takes 1e-9.
    double t;
    bool valid;
  } directions[] = {
      {rdPos, 0, false},  {rdNeg, 0, false}, {rdBoth, 0, true}, {rdPos, 1e-9, true},
      {rdPos, -1, false}, {rdNeg, -1, true}, {rdNeg, 2, false}, {rdBoth, -7, true},
  };
  for (const DirectionCase& c : directions)
    EXPECT_EQ(TRay3D(c.direction, {}, {1, 0, 0}).ValidRayDirection(c.t), c.valid) << int(c.direction) << " " << c.t;

  struct AngleCase {
    TVector3 vector;
    // Measured anticlockwise from the x axis in plan, from 0 up to a full turn: (1, -1) gives 7/4
    // pi rather than -1/4 pi. A vertical vector has no plan direction and gives 0.
    double angle;
  } angles[] = {
      {{0, -2, 0}, 3 * pi / 2}, {{-1, 0, 0}, pi},          {{0, 0, 5}, 0}, {{0, 3, 0}, pi / 2}, {{1, 1, 0}, pi / 4},
      {{1, -1, 0}, 7 * pi / 4}, {{-1, -1, 9}, 5 * pi / 4},
  };
  for (const AngleCase& c : angles)
    EXPECT_NEAR(TRay3D(rdBoth, {}, c.vector).Angle(), c.angle, 1e-12) << c.vector.x << "," << c.vector.y;
}

TEST(Ray, PointOnLineAndParameter) {
  struct Case {
    TVector3 vector;
    TCoOrd p;
    bool on;
  } cases[] = {
      {{0, 1, 0}, {0, 7, 0}, true},  {{0, 1, 0}, {7, 0, 0}, false}, {{2, 0, 0}, {-4, 0, 3}, true},
      {{2, 0, 0}, {4, 1, 0}, false}, {{1, 1, 0}, {3, 3, 0}, true},  {{1, 1, 0}, {3, 3.1, 0}, false},
      {{1, 1, 0}, {0, 0, 5}, true},  // the ray point itself
  };
  // Every ray here is rdPos, yet (-4, 0, 3) counts as on the vector (2, 0, 0) at t -2: neither the
  // ray's direction nor the height limits the test.
  for (const Case& c : cases) EXPECT_EQ(TRay3D(rdPos, {}, c.vector).PointOnLine(c.p), c.on) << c.p.x << "," << c.p.y;

  // The parameter is read from a single axis, without checking that the point lies on the ray.
  // From x, (5 - 1) / 2 = 2; where x gives nothing, y is used, as in (6 - 2) / 4 = 1.
  const TRay3D ray(rdBoth, {1, 2, 0}, {2, 4, 0});
  EXPECT_EQ(ray.t({5, 10, 0}), 2);                                   // from x
  EXPECT_EQ(ray.t({1, 6, 0}), 1);                                    // the ray's own x: from y
  EXPECT_EQ(TRay3D(rdBoth, {1, 2, 0}, {0, 4, 0}).t({9, 10, 0}), 2);  // parallel to y: from y
  EXPECT_EQ(TRay3D(rdBoth, {1, 2, 0}, {0, 0, 1}).t({9, 10, 0}), 0);  // no plan direction
  // The parameter 1.5 is exact even in single precision, so no tolerance is needed.
  ExpectCoOrdNear(ray.GetCoOrd(1.5f), {4, 8, 0}, 0);
}

TEST(Ray, NearestPointIgnoresTheDirection) {
  for (TRayDirection direction : {rdPos, rdNeg, rdBoth}) {
    const TRay3D ray(direction, {0, 0, 0}, {1, 0, 0});
    TClosest c = ray.Point_Distance({5, 5, 0});
    EXPECT_EQ(c.Distance, 5);
    ExpectCoOrdNear(c.CoOrd, {5, 0, 0}, 0);
    // This point lies behind the start of an rdPos ray, but its foot at x -5 is returned all the
    // same.
    c = ray.Point_Distance({-5, 3, 0});
    EXPECT_EQ(c.Distance, 3);
    ExpectCoOrdNear(c.CoOrd, {-5, 0, 0}, 0);
  }
  // With no direction the ray's own point is the nearest one, and the distance includes height:
  // from z 1 to z 4 is 3.
  const TClosest none = TRay2D({1, 1, 1}, {0, 0, 0}).Point_Distance({1, 1, 4});
  EXPECT_EQ(none.Distance, 3);
  ExpectCoOrdNear(none.CoOrd, {1, 1, 1}, 0);
}

TEST(Ray, SetRayDistanceAndOrdering) {
  TRay3D ray(rdNeg, {}, {});
  // Sets the vector from a plan angle and a rise per unit of plan length, leaving Direction as it
  // was. The cosine of pi / 2 is not quite zero in floating point, hence the tolerance on x alone.
  ray.SetRay({1, 1, 1}, pi / 2, 0.25);
  EXPECT_EQ(ray.Direction, rdNeg);
  EXPECT_NEAR(ray.Vector.x, 0, 1e-15);
  EXPECT_EQ(ray.Vector.y, 1);
  EXPECT_EQ(ray.Vector.z, 0.25);
  // This form scales the vector to length one: (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0).
  ray.SetRay({0, 0, 0}, {3, 4, 0});
  EXPECT_EQ(ray.Vector, TVector3(0.6, 0.8, 0));
  // The first two points give only the direction, again scaled to one; the ray itself starts at
  // the third.
  ray.SetRay({0, 0, 0}, {0, 0, 2}, {5, 5, 5});
  ExpectCoOrdNear(ray.Point, {5, 5, 5}, 0);
  EXPECT_EQ(ray.Vector, TVector3(0, 0, 1));
  // True when the ray's point, at z 5, is strictly above the given level.
  EXPECT_TRUE(ray.ElevationAboveSurface(4.9));
  EXPECT_FALSE(ray.ElevationAboveSurface(5));

  // The last argument is the number of axes that count: x alone gives 3, x and y give 5, all three
  // give 13.
  EXPECT_EQ(TRay3D::Distance({0, 0, 0}, {3, 4, 12}, 1), 3);
  EXPECT_EQ(TRay3D::Distance({0, 0, 0}, {3, 4, 12}, 2), 5);
  EXPECT_EQ(TRay3D::Distance({0, 0, 0}, {3, 4, 12}, 3), 13);

  std::vector<TCoOrd> points = {{5, 0, 0}, {-1, 0, 1}, {3, 0, 0}, {0, 1, 2}, {0, -4, 0}};
  // Sorts by distance from the ray's point, not by position along it. Along the x axis (0, -4, 0)
  // would come before (3, 0, 0); by distance it comes after.
  TRay3D(rdBoth, {0, 0, 0}, {1, 0, 0}).OrderPoints(points);
  const double order[] = {1, 1, 3, 4, 5};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(points[i].Dist2D(TCoOrd()), order[i]);
  EXPECT_EQ(points[0].z, 1);  // equal distances keep their order
  std::vector<TCoOrd> along = {{8, 8, 0}, {2, 2, 0}, {5, 5, 0}};
  TLine3D({1, 1, 0}, {9, 9, 0}).OrderPoints(along);
  EXPECT_EQ(along[0].x, 2);
  EXPECT_EQ(along[1].x, 5);
  EXPECT_EQ(along[2].x, 8);
}

// Lines count as parallel by the sine of the angle between them, not by the bare cross product.
// The long pair has a product of 1000 * 0.01 = 10 and is refused, while the half-centimetre pair
// has only 0.000025 and crosses.
TEST(Ray2D, IntersectCrossesLinesAndRefusesParallelOnes) {
  struct Case {
    TCoOrd p;
    TVector3 v;
    TCoOrd q;
    TVector3 w;
    TCoOrd expected;  // NaN: parallel
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {5, -5, 0}, {0, 1, 0}, {5, 0, 0}},
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0.00001, 0}, {NaN, NaN, NaN}},  // sine 1e-5
      {{0, 0, 3}, {10, 0, 10}, {5, -5, 0}, {0, 10, 0}, {5, 0, 8}},          // z follows this ray
      {{0, 0, 0}, {1, 1, 0}, {10, 0, 0}, {-1, 1, 0}, {5, 5, 0}},
      {{0, 0, 0}, {1, 0, 0}, {3, 3, 0}, {0, 0, 0}, {NaN, NaN, NaN}},  // no direction
      // Short vectors (half a centimetre) still cross...
      {{0, 0, 0}, {0.005, 0, 0}, {0.0025, -0.0025, 0}, {0, 0.005, 0}, {0.0025, 0, 0}},
      // ...and long, nearly parallel ones do not (sine 1e-5 again).
      {{0, 0, 0}, {1000, 0, 0}, {0, 1, 0}, {1000, 0.01, 0}, {NaN, NaN, NaN}},
      // Axis snapping keeps map coordinates exact.
      {{500000.123, 7000000, 0}, {0, 3, 0}, {499990, 7000001.789, 0}, {20, 0, 0}, {500000.123, 7000001.789, 0}},
  };
  for (const Case& c : cases) {
    // The opposite directions do not restrict the result: in the first row the crossing lies at t
    // 5 on the rdNeg ray and is still found.
    const TCoOrd r = TRay2D(rdPos, c.p, c.v).Intersect(TRay2D(rdNeg, c.q, c.w));
    if (std::isnan(c.expected.x)) {
      EXPECT_TRUE(IsNaNPoint(r)) << c.v.x << "," << c.v.y << " / " << c.w.x << "," << c.w.y;
    } else {
      ExpectCoOrdNear(r, c.expected, 1e-9);
    }
  }
}

TEST(Line2D, SegmentCrossingsSnapToTheOwnEnds) {
  const TLine2D own({0, 0, 0}, {10, 0, 10});
  ExpectCoOrdNear(own.Intersect(TLine2D({5, -5, 0}, {5, 5, 0})), {5, 0, 5}, 1e-9);
  EXPECT_TRUE(IsNaNPoint(own.Intersect(TLine2D({15, -5, 0}, {15, 5, 0}))));
  EXPECT_TRUE(IsNaNPoint(own.Intersect(TLine2D({5, 1, 0}, {5, 5, 0}))));  // beyond the other segment
  EXPECT_TRUE(IsNaNPoint(own.Intersect(TLine2D({0, 1, 0}, {10, 1, 0}))));

  // Within 1e-5 of the own ends the crossing is that end, z included; also
  // when the other segment runs along an axis just beside it.
  const TLine2D sloping({0, 0, 7}, {10, 0, 0});
  // Each segment meets the sloping one 0.000004 from an end, inside or just outside it. Without
  // snapping, the height at x 0.000004 would be 6.9999972 instead of 7.
  struct SnapCase {
    TCoOrd a, b, expected;
  } snaps[] = {
      {{0.000004 - 5, -5, 0}, {0.000004 + 5, 5, 0}, {0, 0, 7}}, {{0.000004, -5, 0}, {0.000004, 5, 0}, {0, 0, 7}},
      {{-0.000004, -5, 0}, {-0.000004, 5, 0}, {0, 0, 7}},  // just before the start
      {{4.999996, -5, 0}, {14.999996, 5, 0}, {10, 0, 0}},       {{9.999996, -5, 0}, {9.999996, 5, 0}, {10, 0, 0}},
  };
  for (const SnapCase& c : snaps) {
    const TCoOrd p = sloping.Intersect(TLine2D(c.a, c.b));
    // Compared exactly, since the crossing has to be the end point itself and not merely close to
    // it.
    EXPECT_EQ(p.x, c.expected.x) << c.a.x;
    EXPECT_EQ(p.y, c.expected.y) << c.a.x;
    EXPECT_EQ(p.z, c.expected.z) << c.a.x;
  }
  // At 0.0001 before the start the crossing is outside the tolerance, and there is none.
  EXPECT_TRUE(IsNaNPoint(sloping.Intersect(TLine2D({-0.0001, -5, 0}, {-0.0001, 5, 0}))));

  // Against a ray only the own segment has limits. The ray below starts at y 50 heading away, and
  // the crossing at y 0 lies behind its start.
  EXPECT_TRUE(IsNaNPoint(own.Intersect(TRay2D({15, -5, 0}, {0, 1, 0}))));
  ExpectCoOrdNear(own.Intersect(TRay2D({5, 50, 0}, {0, 1, 0})), {5, 0, 5}, 1e-9);
}

TEST(Line2D, CrossingTestCountsTouchingButNotCoLinear) {
  const TLine2D own({0, 0, 0}, {10, 0, 0});
  struct Case {
    TCoOrd a, b;
    bool crosses;
  } cases[] = {
      {{5, 0, 0}, {5, 5, 0}, true},      // touching end
      {{0, 0, 0}, {5, 0, 0}, false},     // co-linear
      {{5, -5, 0}, {5, 5, 0}, true},     //
      {{11, -5, 0}, {11, 5, 0}, false},  //
      {{5, 1, 0}, {6, 5, 0}, false},     // both on one side
      {{10, 0, 0}, {12, 3, 0}, true},    // sharing an end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(own.DoesIntersect(TLine2D(c.a, c.b)), c.crosses) << c.a.x << "," << c.a.y;
    // The 3D line must give the same plan answer when built from the same ends.
    EXPECT_EQ(TLine3D(own.StartPoint(), own.EndPoint()).DoesIntersect(TLine3D(c.a, c.b)), c.crosses);
  }
}

TEST(Line2D, ElevationRangeAndNearestPoint) {
  struct Case {
    TCoOrd a, b, p;
    // Interpolated along the line in plan and carried on past the ends: (4, 9) lies 4 of 10 along
    // and gets z 4. If both ends share a plan position there is no slope to follow, so the mean (1
    // + 5) / 2 = 3 is used.
    double z;
  } cases[] = {
      {{0, 0, 0}, {10, 0, 10}, {4, 9, 0}, 4},
      {{0, 0, 0}, {10, 0, 10}, {15, 0, 0}, 15},  // not limited to the segment
      {{2, 0, 0}, {2, 10, 5}, {2, 4, 0}, 2},     // along y
      {{2, 2, 1}, {2, 2, 5}, {7, 7, 0}, 3},      // a point in plan: the mean
  };
  for (const Case& c : cases) EXPECT_NEAR(TLine2D(c.a, c.b).z(c.p), c.z, 1e-12);

  const TLine2D line({0, 10, 0}, {10, 0, 0});
  // These tests use the box around the segment, not the line itself: (10, 10) is a corner of that
  // box, well away from the falling diagonal, and the edges belong to it.
  EXPECT_TRUE(line.PointInRange({10, 10, 0}));
  EXPECT_FALSE(line.PointInRange({10.001, 10, 0}));
  EXPECT_TRUE(line.BoxIntersection(TLocationLimits::Create({10, 10, 0}, {20, 20, 0})));  // touching corner
  EXPECT_FALSE(line.BoxIntersection(TLocationLimits::Create({10.1, 0, 0}, {20, 20, 0})));
  // Height counts here: ends one above the other make a point only when their heights practically
  // agree.
  EXPECT_TRUE(TLine2D({1, 1, 1}, {1, 1, 1 + 1e-13}).IsPoint());
  EXPECT_FALSE(TLine2D({1, 1, 1}, {1, 1, 2}).IsPoint());

  // Unlike a ray, a segment limits the foot to its ends. For (20, -1) the foot would lie 310 / 200
  // = 1.55 along, so the end is returned.
  struct NearCase {
    TCoOrd p, nearest;
  } nearest[] = {
      {{5, 5, 0}, {5, 5, 0}},     // on it
      {{0, 0, 0}, {5, 5, 0}},     // the foot
      {{-5, 20, 0}, {0, 10, 0}},  // before the start: the start
      {{20, -1, 0}, {10, 0, 0}},  // past the end: the end
  };
  for (const NearCase& c : nearest) {
    const TClosest closest = line.Point_Distance(c.p);
    ExpectCoOrdNear(closest.CoOrd, c.nearest, 1e-6);
    EXPECT_NEAR(closest.Distance, c.p.Dist3D(c.nearest), 1e-6);
  }
}

TEST(Line3D, CreateRangesAndAxisValues) {
  // Create needs exactly two points; three in a row are refused although they lie on one line. A
  // single point leaves the ends as NaN.
  EXPECT_FALSE(TLine3D::Create(TCoOrdArray{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}).Valid());
  EXPECT_FALSE(TLine3D::Create(TCoOrdArray{}).Valid());
  EXPECT_TRUE(IsNaNPoint(TLine3D::Create(TCoOrdArray{{0, 0, 0}}).StartPoint()));
  EXPECT_TRUE(TLine3D::Create(TCoOrdArray{{0, 0, 0}, {1, 1, 1}}).Valid());
  EXPECT_FALSE(TLine3D({0, 0, 0}, {Inf, 0, 0}).Valid());

  const TLine3D line({0, 10, 0}, {10, 20, 0});
  EXPECT_EQ(line.y(5), 15);
  EXPECT_EQ(line.x(15), 5);
  // Every y from 0 to 10 fits x 3 on this line, so the middle one is given.
  EXPECT_EQ(TLine3D({3, 0, 0}, {3, 10, 0}).y(3), 5);  // across the x axis: the mean
  EXPECT_TRUE(line.InRangeX(10));
  EXPECT_FALSE(line.InRangeX(10.01f));
  EXPECT_TRUE(line.InRangeY(10));
  EXPECT_FALSE(line.InRangeY(9.99f));
  // Again a box test: at x 5 the line is at y 15, yet (5, 12) is in range.
  EXPECT_TRUE(line.InRange2D({5, 12, 0}));
  const TRay3D ray = line.GetRay();
  EXPECT_EQ(ray.Direction, rdBoth);
  // The vector is the full step from start to end, not scaled to one as SetRay does, so t 0 and t
  // 1 are the two ends.
  EXPECT_EQ(ray.Vector, TVector3(10, 10, 0));
  // Each axis is sorted by itself, so the minimum (1, 1, 2) is neither of the two ends.
  const TLocationLimits limits = TLine3D({5, 1, 9}, {1, 5, 2}).Limits();
  ExpectCoOrdNear(limits.Minimum, {1, 1, 2}, 0);
  ExpectCoOrdNear(limits.Maximum, {5, 5, 9}, 0);

  // InRangeCoOrd projects in 3D onto the segment.
  const TLine3D sloping({0, 0, 0}, {10, 0, 10});
  // The position is the dot product with (10, 0, 10) over its squared length, 200. (5, 9, 5) gives
  // 0.5, its sideways offset having no effect; (10, 0, 10.5) gives 205 / 200 = 1.025 and is out.
  struct Case {
    TCoOrd p;
    bool in;
  } cases[] = {{{0, 0, 0}, true},   {{10, 0, 10}, true},  {{5, 9, 5}, true},
               {{-1, 0, 0}, false}, {{11, 0, 10}, false}, {{10, 0, 10.5}, false}};
  for (const Case& c : cases) EXPECT_EQ(sloping.InRangeCoOrd(c.p), c.in) << c.p.x << "," << c.p.z;
}

TEST(Plane, CreateElevationAndSlope) {
  const TPlane plane = TPlane::Create({0, 0, 0}, {1, 0, 0}, {0, 1, 1});
  // The cross product of the two edges from the first point, not scaled to length one; the signs
  // depend on the order of the points.
  EXPECT_EQ(plane.Normal(), TVector3(0, -1, 1));
  EXPECT_EQ(plane.Elevation(3, 4), 4.0f);
  EXPECT_EQ(plane.Elevation(TCoOrd(3, 4, 99)), 4.0f);
  EXPECT_EQ(plane.Slope(), 1);

  // The sign of c tells the winding in plan, so swapping two corners turns it round.
  EXPECT_GT(TPlane::Create({0, 0, 0}, {1, 0, 5}, {0, 1, 2}).c, 0);  // anticlockwise
  EXPECT_LT(TPlane::Create({0, 0, 0}, {0, 1, 2}, {1, 0, 5}).c, 0);  // clockwise
  // Three points on one line define no plane and leave a zero normal, which callers can test for.
  const TPlane line = TPlane::Create({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
  EXPECT_TRUE(line.Normal().IsZero());

  const TPlane wall = TPlane::Create({0, 0, 0}, {1, 0, 0}, {1, 0, 1});
  // A vertical plane has c 0 and no single height at a plan position, so the result is infinite.
  // Given a whole point, the plane returns that point's own z instead, while on other planes the
  // given z is ignored.
  EXPECT_EQ(wall.Elevation(3, 4), std::numeric_limits<float>::infinity());
  EXPECT_EQ(wall.Elevation(TCoOrd(3, 4, 2.5)), 2.5f);
  EXPECT_EQ(wall.Slope(), Inf);
}

TEST(Plane, LineIntersectionBeyondTheSegmentAndParallelLines) {
  const TPlane level = TPlane::Create({0, 0, 2}, {1, 0, 2}, {0, 1, 2});
  // The line is not limited to its two points: from z 0 and z 1 it reaches the plane z 2 at twice
  // its length.
  ExpectCoOrdNear(level.Intersection(TLine3D({0, 0, 0}, {1, 1, 1})), {2, 2, 2}, 1e-12);
  EXPECT_TRUE(IsNaNPoint(level.Intersection(TLine3D({0, 0, 0}, {5, 1, 0}))));  // parallel
  EXPECT_TRUE(IsNaNPoint(level.Intersection(TLine3D({0, 0, 0}, {0, 0, 0}))));  // no direction
  // A vertical line through a sloping plane.
  const TPlane slope = TPlane::Create({0, 0, 0}, {10, 0, 5}, {0, 10, 0});
  // The plane rises 5 over 10 in x, so x 4 gives z 2, far below both points that define the line.
  ExpectCoOrdNear(slope.Intersection(TLine3D({4, 4, 100}, {4, 4, 99})), {4, 4, 2}, 1e-12);
}

// A segment through a triangle's plane at map coordinates: the point found
// lies on the plane and on the line to well under a millimetre. (With the
// plane products in single precision it would miss by decimetres to metres.)
TEST(Plane, LineIntersectionStaysExactAtMapCoordinates) {
  for (const TSite& site : Sites) {
    TRandomPoints random(site, 100);
    for (int i = 0; i < 500; ++i) {
      const TCoOrd c0 = random.Next(30), c1 = random.Next(30), c2 = random.Next(30);
      if (std::fabs(Orientation(c0, c1, c2)) < 100) continue;  // skip slivers
      const TTriangle triangle(c0, c1, c2);
      const TPlane plane = triangle.Plane();
      const TCoOrd a = random.Next(200), b = random.Next(200);
      const TCoOrd p = plane.Intersection(TLine3D(a, b));
      // The line may run parallel to the plane, which leaves nothing to compare.
      if (p.IsNan()) continue;
      // Solves the plane equation for z relative to the corner c0, so that the check multiplies
      // small differences and does not lose digits to map coordinates itself.
      const double planeZ = -(plane.a * (p.x - c0.x) + plane.b * (p.y - c0.y)) / plane.c + c0.z;
      if (std::fabs(planeZ - site.Z0) > 1e4) continue;  // a nearly vertical plane or a far crossing
      EXPECT_NEAR(p.z, planeZ, 1e-4) << site.Name;
      const TVector3 along = TVector3::Create(a, b);
      // The length of the cross product over the length of the line is the distance of p from the
      // line, wherever along it p falls.
      EXPECT_NEAR(TVector3::Create(a, p).CrossProd(along).Length() / along.Length(), 0, 1e-4) << site.Name;
    }
  }
}

// Plan crossings of random segments against an independent library, near
// the origin and at map coordinates, for long and for centimetre segments.
TEST(Line2D, CrossingsAgreeWithAnIndependentLibrary) {
  for (const TSite& site : Sites) {
    for (double size : {100.0, 0.01}) {
      TRandomPoints random(site, size);
      int crossings = 0;
      for (int i = 0; i < 4000; ++i) {
        const TCoOrd a = random.Next(), b = random.Next(), c = random.Next(), d = random.Next();
        // Keep clear of touching cases, where the side tolerance decides.
        const double clear = 5e-3 * size * size;
        // The limit grows with the square of the size, as areas do: 50 for size 100 and 0.0000005
        // for size 0.01, so both sizes skip similar shapes.
        if (std::fabs(Orientation(a, b, c)) < clear || std::fabs(Orientation(a, b, d)) < clear ||
            std::fabs(Orientation(c, d, a)) < clear || std::fabs(Orientation(c, d, b)) < clear)
          continue;
        const TLine2D own(a, b), other(c, d);
        const bool expected = bg::intersects(ToBoost(a, b), ToBoost(c, d));
        if (size > 1) {
          EXPECT_EQ(own.DoesIntersect(other), expected) << site.Name << " " << size;
        }
        const TCoOrd p = own.Intersect(other);
        EXPECT_EQ(!p.IsNan(), expected) << site.Name << " " << size;
        // A disagreement has been reported just above; without the second condition the NaN would
        // add failures that say nothing new.
        if (!expected || p.IsNan()) continue;
        ++crossings;
        std::vector<BPoint> points;
        bg::intersection(ToBoost(a, b), ToBoost(c, d), points);
        ASSERT_EQ(points.size(), 1u);
        // Scaled with the size, this is 0.00000001 for centimetre segments, about ten steps of a
        // double at y 7000000.
        EXPECT_NEAR(p.x, points[0].x(), 1e-6 * size) << site.Name;
        EXPECT_NEAR(p.y, points[0].y(), 1e-6 * size) << site.Name;
        // The expected height is the share of a to b covered in plan, on the own segment only.
        // Heights vary by 10 either way at both sizes, so a centimetre segment can be very steep:
        // climbing 10 over 0.01 turns a plan error of 1e-8 into 1e-5 in z.
        EXPECT_NEAR(p.z, a.z + (b.z - a.z) * a.Dist2D(p) / a.Dist2D(b), 1e-4) << site.Name;
      }
      // Checked for each site and size, so that no combination passes for lack of crossings.
      EXPECT_GT(crossings, 300) << site.Name << " " << size;
    }
  }
}
