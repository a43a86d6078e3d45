// The plan circle against closed forms evaluated in extended precision
// relative to a local origin, with hand rows at exact equality and at map
// (UTM-sized) coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/Circle.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace {
using CircleReal = long double;

// The circumcentre by the perpendicular bisectors, relative to A.
struct TCircumReference {
  // Centre and Radius are rounded to double only when the result is returned. The arithmetic
  // before that runs in CircleReal.
  TCoOrd Centre;
  double Radius;
};
// Moving A to the origin before anything is squared keeps the size of map coordinates out of the
// products. d is four times the signed area, so the three points must not lie on one line, or both
// divisions are by zero. For (0, 0), (2, 0), (0, 2): d = 8, b2 = c2 = 4, the offset is (1, 1) and
// the radius sqrt(2).
TCircumReference CircumReference(const TCoOrd& A, const TCoOrd& B, const TCoOrd& C) {
  const CircleReal bx = CircleReal(B.x) - A.x, by = CircleReal(B.y) - A.y, cx = CircleReal(C.x) - A.x, cy = CircleReal(C.y) - A.y;
  const CircleReal d = 2 * (bx * cy - by * cx);
  const CircleReal b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  const CircleReal ux = (cy * b2 - by * c2) / d, uy = (bx * c2 - cx * b2) / d;
  // The radius comes from the unrounded offset ux, uy. Measured from the rounded centre it would
  // carry the rounding of a seven-digit northing.
  return {{static_cast<double>(A.x + ux), static_cast<double>(A.y + uy), 0},
          static_cast<double>(std::sqrt(ux * ux + uy * uy))};
}

// The parameters along Start -> End where the line meets the circle.
std::vector<double> LineReference(const TCoOrd& Centre, double R, const TCoOrd& Start, const TCoOrd& End) {
  // b is half the usual linear coefficient, which is why the discriminant is b * b - a * c without
  // a factor of four. For the unit circle at the origin and the segment (-2, 0) to (2, 0): a = 16,
  // b = -8, c = 3, disc = 16, and the parameters are 0.25 and 0.75.
  const CircleReal fx = CircleReal(Start.x) - Centre.x, fy = CircleReal(Start.y) - Centre.y;
  const CircleReal dx = CircleReal(End.x) - Start.x, dy = CircleReal(End.y) - Start.y;
  const CircleReal a = dx * dx + dy * dy, b = dx * fx + dy * fy, c = fx * fx + fy * fy - CircleReal(R) * R;
  const CircleReal disc = b * b - a * c;
  // A line that exactly touches has disc = 0 and yields the same parameter twice, whereas the
  // circle reports one point, so callers have to leave out tangents before comparing counts.
  if (disc < 0) return {};
  const CircleReal s = std::sqrt(disc);
  std::vector<double> t;
  // a is positive, so the root with -s is the smaller one and the list is in order from Start. A
  // segment of zero length makes both roots NaN, which fails the range check and gives an empty
  // list.
  for (CircleReal at : {(-b - s) / a, (-b + s) / a})
    if (0 <= at && at <= 1) t.push_back(static_cast<double>(at));
  return t;
}

// The radius is taken in single precision, so a literal such as 0.3 reaches the circle slightly
// changed, which one of the crossing rows depends on.
TCircle MakeCircle(double X, double Y, float R) { return TCircle(R, {X, Y, 0}); }
}  // namespace

// Covers triangles with a known centre and then input that has no circumcircle. The corners carry
// different z values in some rows because the circle is a plan figure and must ignore them.
TEST(Circle, CircumcircleHandRows) {
  struct Case {
    const char* Name;
    TCoOrd A, B, C;
    TCoOrd Centre;
    double Radius;
  } cases[] = {
      {"right angle, z ignored", {0, 0, 5}, {2, 0, 7}, {0, 2, 9}, {1, 1, 0}, std::sqrt(2.0)},
      {"at map coordinates", {500000, 7000000, 1200}, {500004, 7000000, 1201}, {500000, 7000002, 1202},
       {500002, 7000001, 0}, std::sqrt(5.0)},
      {"flat triangle at map coordinates", {500000, 7000000, 0}, {500100, 7000000, 0}, {500050, 7000000.5, 0},
       {500050, 6997500.25, 0}, 2500.25},
      // Thirty metres long and fourteen centimetres high, centre a kilometre
      // away (by exact rational arithmetic). The weights of the centre
      // formula are large and of mixed sign: applied to map coordinates
      // rather than to offsets from a corner they lose micrometres.
      {"thin triangle at map coordinates", {500000.13, 7000000.27, 0}, {500030.41, 7000000.33, 0},
       {500015.29, 7000000.41, 0}, {500017.33518501883, 6998958.0699695395, 0}, 1042.3420368972007},
  };
  // The flat row follows from the sagitta: half the base is 50 and the height 0.5, so the radius
  // is (2500 + 0.25) / (2 * 0.5) = 2500.25, and the centre lies that far below the apex, at
  // 7000000.5 - 2500.25 = 6997500.25.
  for (const Case& c : cases) {
    TCircle circle;
    circle.SetCircumCoOrds(c.A, c.B, c.C);
    // The centre is held to an absolute tolerance, since its rounding depends on the size of the
    // coordinates, and the radius to a relative one. Neighbouring doubles near 7000000 are about
    // 1e-9 apart, well below 1e-7.
    EXPECT_NEAR(circle.P().x, c.Centre.x, 1e-7) << c.Name;
    EXPECT_NEAR(circle.P().y, c.Centre.y, 1e-7) << c.Name;
    EXPECT_EQ(circle.P().z, 0) << c.Name;
    EXPECT_NEAR(circle.R(), c.Radius, 1e-9 * c.Radius) << c.Name;
  }

  struct Degenerate {
    const char* Name;
    TCoOrd A, B, C;
  } degenerate[] = {{"collinear", {0, 0, 0}, {1, 1, 0}, {3, 3, 9}},
                    {"coincident", {2, 2, 0}, {2, 2, 0}, {5, 1, 0}},
                    {"collinear at map coordinates", {500000, 7000000, 0}, {500001, 7000002, 0}, {500003, 7000006, 0}}};
  // Three points on a line, or two that coincide, give an infinite radius and a NaN centre.
  // Despite that infinite radius the circle must contain nothing, not even one of its own corners.
  // In the map row the offsets (1, 2) and (3, 6) have the cross product 1 * 6 - 2 * 3 = 0 exactly.
  for (const Degenerate& c : degenerate) {
    TCircle circle;
    circle.SetCircumCoOrds(c.A, c.B, c.C);
    EXPECT_EQ(circle.R(), Inf) << c.Name;
    EXPECT_TRUE(IsNaNPoint(circle.P())) << c.Name;
    EXPECT_FALSE(circle.PointInCircle(c.A)) << c.Name;
  }
  // Two points are too few for a triangle. The circle begins with radius 1 to show that the call
  // overwrites the old value with NaN instead of leaving it in place; this differs from the
  // infinite radius of a degenerate triangle.
  TCircle twoPoints(1, {});
  const TCoOrd two[] = {{0, 0, 0}, {1, 0, 0}};
  twoPoints.SetCircumCoOrds(two);
  EXPECT_TRUE(std::isnan(twoPoints.R()));
}

// Compares random triangles with CircumReference at each site, under a tolerance that grows as the
// triangle gets thinner.
TEST(Circle, CircumcircleAgreesWithTheBisectorsAtTheOriginAndAtMapCoordinates) {
  for (const TSite& site : Sites) {
    TRandomPoints random(site, 200);
    int compared = 0;
    for (int i = 0; i < 2000; ++i) {
      TCoOrd a = random.Next(), b = random.Next(), c = random.Next();
      // Every fourth triangle is made thin: c close to the line a-b.
      if (i % 4 == 0) {
        const double t = 0.5 + 0.25 * random.Unit(), off = 1e-3 * random.Unit();
        // c is placed at the fraction t along a-b and then moved sideways by off times the
        // perpendicular (-dy, dx). With a = (0, 0), b = (10, 0), t = 0.5 and off = 0.001 it
        // becomes (5, 0.01).
        c = TCoOrd(a.x + t * (b.x - a.x) - off * (b.y - a.y), a.y + t * (b.y - a.y) + off * (b.x - a.x), 0);
      }
      // Triangles this close to a line are left out: the reference divides by a multiple of the
      // same cross product.
      if (std::fabs(Orientation(a, b, c)) < 1e-2) continue;
      TCircle circle;
      circle.SetCircumCoOrds(a, b, c);
      const TCircumReference reference = CircumReference(a, b, c);
      // The centre of a thin triangle is ill-conditioned: the weights of its
      // formula lose digits with the square of the radius over the longest
      // side. A coordinate's last bit at map coordinates is 1e-9.
      const double k = reference.Radius / std::max({a.Dist2D(b), b.Dist2D(c), c.Dist2D(a)});
      // The constant term covers the last bits of map coordinates, and the rest scales with the
      // radius and with k squared. For a radius of 100 and a longest side of 10, k is 10 and the
      // tolerance is 2e-9 + 100 * (1e-12 + 1e-11) = 3.1e-9.
      const double tolerance = 2e-9 + reference.Radius * (1e-12 + 1e-13 * k * k);
      EXPECT_NEAR(circle.P().x, reference.Centre.x, tolerance) << site.Name << " " << i;
      EXPECT_NEAR(circle.P().y, reference.Centre.y, tolerance) << site.Name << " " << i;
      EXPECT_NEAR(circle.R(), reference.Radius, tolerance) << site.Name << " " << i;
      ++compared;
    }
    // Guards the skip above: if nearly all triangles were dropped, the loop would pass without
    // having compared anything.
    EXPECT_GT(compared, 1500) << site.Name;
  }
}

// A point counts as inside only if it is clear of the circle by a small margin. The rows bracket
// that margin: 1e-5 inside a unit circle is accepted, 4e-8 inside is not.
TEST(Circle, PointInCircleIsStrictWithAMargin) {
  struct Case {
    const char* Name;
    TCircle Circle;
    TCoOrd Point;
    bool Inside;
  } cases[] = {
      {"well inside", MakeCircle(0, 0, 1), {0.99999, 0, 0}, true},
      {"on the circle", MakeCircle(0, 0, 1), {1, 0, 0}, false},
      {"inside within the margin", MakeCircle(0, 0, 1), {1 - 4e-8, 0, 0}, false},
      {"outside", MakeCircle(0, 0, 1), {0, -1.5, 0}, false},
      {"z ignored", MakeCircle(0, 0, 1), {0.5, 0.5, 100}, true},
      {"map coordinates, inside", MakeCircle(500000, 7000000, 10), {500009.99, 7000000, 0}, true},
      {"map coordinates, on", MakeCircle(500000, 7000000, 10), {500006, 7000008, 0}, false},
  };
  // The last row is exactly on the circle without rounding: its offsets 6 and 8 give 36 + 64 =
  // 100, the square of the radius 10.
  for (const Case& c : cases) EXPECT_EQ(c.Circle.PointInCircle(c.Point), c.Inside) << c.Name;

  // After Invalidate the radius and centre are NaN and the circle no longer contains even the
  // point that was its centre.
  TCircle invalid = MakeCircle(0, 0, 1);
  invalid.Invalidate();
  EXPECT_TRUE(std::isnan(invalid.R()));
  EXPECT_TRUE(IsNaNPoint(invalid.P()));
  EXPECT_FALSE(invalid.PointInCircle({0, 0, 0}));
  // The squared distance is a plan distance: 3 * 3 + 4 * 4 = 25, with the z of 9 left out.
  EXPECT_EQ(MakeCircle(1, 2, 3).SqrDistance({4, 6, 9}), 25);
}

TEST(Circle, XValuesAtAHeightAndTheCoincidentPair) {
  const TCircle unit = MakeCircle(0, 0, 1);
  const TPointsData above = unit.X(2);
  EXPECT_FALSE(above.Valid);
  // At height 0.6 the half chord is sqrt(1 - 0.36) = 0.8, and the smaller x comes first. At the
  // very top the two values become equal but the result stays valid, unlike the height 2, which
  // misses the circle.
  const TPointsData at = unit.X(0.6);
  EXPECT_TRUE(at.Valid);
  EXPECT_NEAR(at.Points[0], -0.8, 1e-15);
  EXPECT_NEAR(at.Points[1], 0.8, 1e-15);
  const TPointsData top = unit.X(1);
  EXPECT_TRUE(top.Valid);
  EXPECT_EQ(top.Points[0], top.Points[1]);

  struct Case {
    const char* Name;
    TPointsData Data1, Data2;
    double Expected;
  } cases[] = {
      {"second values meet", {true, {-3, 5}}, {true, {9, 5.1}}, 5},
      {"tie: the first pair wins", {true, {1, 3}}, {true, {2, 7}}, 1},
      {"validity not consulted", {false, {4, 8}}, {false, {4.5, 20}}, 4},
      {"no finite difference", {false, {NaN, NaN}}, {true, {1, 2}}, NaN},
      {"one finite pair", {true, {NaN, 6}}, {true, {NaN, 2}}, 6},
  };
  // The result is the value from Data1 that lies nearest to a value of Data2. In the tie row both
  // 1 and 3 are 1 away from the 2, and the earlier value, 1, is returned. NaN entries take no
  // part, and the Valid flags have no influence.
  for (const Case& c : cases) {
    const double x = TCircle::CoIncidentX(c.Data1, c.Data2);
    // NaN does not compare equal to itself, so the row without a finite pair needs its own check.
    if (std::isnan(c.Expected))
      EXPECT_TRUE(std::isnan(x)) << c.Name;
    else
      EXPECT_EQ(x, c.Expected) << c.Name;
  }
}

// The type reflects how many points lie on the segment: a segment that ends inside the circle
// gives citPoint just as a tangent does. Points are listed in order from Start, and z is
// interpolated along the segment, as in 10 + 0.25 * 20 = 15.
TEST(Circle, SegmentCrossingsHandRows) {
  const double X0 = 500000, Y0 = 7000000;
  struct Case {
    const char* Name;
    TCircle Circle;
    TCoOrd Start, End;
    TCircleIntersectType Type;
    std::vector<TCoOrd> Points;
  } cases[] = {
      {"through", MakeCircle(0, 0, 1), {-2, 0, 0}, {2, 0, 0}, citIntersection, {{-1, 0, 0}, {1, 0, 0}}},
      {"ends inside", MakeCircle(0, 0, 1), {0, 0, 0}, {2, 0, 0}, citPoint, {{1, 0, 0}}},
      {"touches", MakeCircle(0, 0, 1), {-2, 1, 0}, {2, 1, 0}, citPoint, {{0, 1, 0}}},
      {"misses", MakeCircle(0, 0, 1), {-2, 5, 0}, {2, 5, 0}, citNone, {}},
      {"inside", MakeCircle(0, 0, 1), {-0.5, 0, 0}, {0.5, 0, 0}, citNone, {}},
      {"z along the segment", MakeCircle(0, 0, 1), {-2, 0, 10}, {2, 0, 30}, citIntersection, {{-1, 0, 15}, {1, 0, 25}}},
      {"backwards, in order from the start", MakeCircle(0, 0, 1), {2, 0, 0}, {-2, 0, 0}, citIntersection,
       {{1, 0, 0}, {-1, 0, 0}}},
      // Ten centimetres across a circle of three: two crossings, not a touch.
      {"short segment, small circle", MakeCircle(0, 0, 0.03f), {-0.05, 0, 0}, {0.05, 0, 0}, citIntersection,
       {{-0.03, 0, 0}, {0.03, 0, 0}}},
      {"map coordinates", MakeCircle(X0, Y0, 5), {X0 - 10, Y0 - 10, 0}, {X0 + 10, Y0 + 10, 0}, citIntersection,
       {{X0 - 5 / std::sqrt(2.0), Y0 - 5 / std::sqrt(2.0), 0}, {X0 + 5 / std::sqrt(2.0), Y0 + 5 / std::sqrt(2.0), 0}}},
      {"map coordinates, touches", MakeCircle(X0, Y0, 5), {X0 - 9, Y0 + 5, 0}, {X0 + 9, Y0 + 5, 0}, citPoint,
       {{X0, Y0 + 5, 0}}},
      // A line a hundredth of a micrometre off a circle of single-precision
      // radius at map coordinates touches it: two crossings there would put
      // two vertices where an offset meets the circle of its node.
      {"map coordinates, touches within rounding", MakeCircle(X0, Y0 + 0.25, 0.3f), {X0 - 40, Y0 + 0.55, 0},
       {X0 + 40, Y0 + 0.55, 0}, citPoint, {{X0, Y0 + 0.55, 0}}},
  };
  // In the last row the radius 0.3f is about 1.2e-8 larger than 0.3, so the line cuts that far
  // into the circle. Taken literally, this gives a half chord of sqrt(2 * 0.3 * 1.2e-8), or two
  // crossings about 0.00017 apart. The row requires one touching point instead.
  for (const Case& c : cases) {
    const auto result = c.Circle.IntersectLine(c.Start, c.End);
    EXPECT_EQ(result->IntersectionType(), c.Type) << c.Name;
    EXPECT_EQ(result->Intersection(), !c.Points.empty()) << c.Name;
    const TCoOrdArray points = result->IntersectionCoOrd();
    // The count has to stop the test on a mismatch, because the loop below indexes the expected
    // points by the size of the actual ones.
    ASSERT_EQ(points.size(), c.Points.size()) << c.Name;
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i].x, c.Points[i].x, 1e-9) << c.Name << " " << i;
      EXPECT_NEAR(points[i].y, c.Points[i].y, 1e-9) << c.Name << " " << i;
      EXPECT_NEAR(points[i].z, c.Points[i].z, 1e-9) << c.Name << " " << i;
    }
  }
  const auto through = MakeCircle(0, 0, 1).IntersectLine({-2, 0, 0}, {2, 0, 0});
  // The parameters 0.25 and 0.75 are exact in binary, so the comparison needs no tolerance.
  EXPECT_EQ(through->t, (std::vector<double>{0.25, 0.75}));

  // A result object keeps only parameters on its segment.
  TLineCircleIntersectionParameters parameters({0, 0, 0}, {1, 0, 0});
  // Both ends of the range 0 to 1 belong to the segment. Values outside it and NaN are dropped
  // without an error.
  for (double at : {-0.1, 0.0, 0.5, 1.0, 1.1, NaN}) parameters.Add(at);
  EXPECT_EQ(parameters.t, (std::vector<double>{0, 0.5, 1}));
}

TEST(Circle, SegmentCrossingsAgreeWithTheQuadratic) {
  for (const TSite& site : Sites) {
    TRandomPoints random(site, 50);
    int crossings = 0;
    for (int i = 0; i < 3000; ++i) {
      const TCoOrd centre = random.Next(0);
      const double radius = 1 + 20 * std::fabs(random.Unit());
      const TCoOrd start = random.Next(), end = random.Next();
      const auto result = TCircle(static_cast<float>(radius), centre).IntersectLine(start, end);
      // The reference must use the radius after rounding to float. Near 20 that rounding can reach
      // about 1e-6, which would swamp the tolerance of 1e-10 on the parameters.
      const double r = static_cast<float>(radius);
      const std::vector<double> expected = LineReference(centre, r, start, end);
      // Skip lines that nearly touch, where one or two is a matter of tolerance.
      const double halfChord2 = r * r - std::pow(std::fabs(Orientation(start, end, centre)) / start.Dist2D(end), 2);
      if (std::fabs(halfChord2) < 1e-6 * r * r) continue;
      ASSERT_EQ(result->t.size(), expected.size()) << site.Name << " " << i;
      for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(result->t[k], expected[k], 1e-10) << site.Name << " " << i;
      crossings += static_cast<int>(expected.size());
    }
    EXPECT_GT(crossings, 400) << site.Name;
  }
}

// Meeting points are ordered by y, and by x where the y values are equal. Circles that touch
// report the same point in both slots, while two identical circles report no intersection at all.
TEST(Circle, CircleCrossingsHandRows) {
  const double X0 = 500000, Y0 = 7000000, h = std::sqrt(3.0) / 2;
  struct Case {
    const char* Name;
    TCircle A, B;
    TLineIntersectType Type;
    TCoOrd P0, P1;
  } cases[] = {
      {"two points", MakeCircle(0, 0, 1), MakeCircle(1, 1, 1), itMiddle, {1, 0, 0}, {0, 1, 0}},
      // Centres on one vertical line: the meeting points share their y.
      {"centres one above the other", MakeCircle(0, 0, 1), MakeCircle(0, 1, 1), itMiddle, {-h, 0.5, 0}, {h, 0.5, 0}},
      {"centres side by side", MakeCircle(0, 0, 1), MakeCircle(1, 0, 1), itMiddle, {0.5, -h, 0}, {0.5, h, 0}},
      {"touching outside", MakeCircle(0, 0, 1), MakeCircle(2, 0, 1), itPoint, {1, 0, 0}, {1, 0, 0}},
      {"touching, one above the other", MakeCircle(0, 0, 1), MakeCircle(0, 2, 1), itPoint, {0, 1, 0}, {0, 1, 0}},
      {"touching inside", MakeCircle(0, 0, 2), MakeCircle(1, 0, 1), itPoint, {2, 0, 0}, {2, 0, 0}},
      {"apart", MakeCircle(0, 0, 1), MakeCircle(3, 0, 1), itNone, {}, {}},
      {"one within the other", MakeCircle(0, 0, 5), MakeCircle(1, 0, 1), itNone, {}, {}},
      {"concentric", MakeCircle(4, 4, 2), MakeCircle(4, 4, 2), itNone, {}, {}},
      {"map coordinates", MakeCircle(X0, Y0, 5), MakeCircle(X0 + 6, Y0, 5), itMiddle, {X0 + 3, Y0 - 4, 0}, {X0 + 3, Y0 + 4, 0}},
      {"map coordinates, one above the other", MakeCircle(X0, Y0, 5), MakeCircle(X0, Y0 + 6, 5), itMiddle,
       {X0 - 4, Y0 + 3, 0}, {X0 + 4, Y0 + 3, 0}},
  };
  // The map rows rest on a 3-4-5 triangle: centres 6 apart with radius 5 put the common chord 3
  // from each centre, with a half length of sqrt(25 - 9) = 4.
  for (const Case& c : cases) {
    const TCircleIntersectionData data = c.A.IntersectCircle(c.B);
    EXPECT_EQ(data.Intersect, c.Type) << c.Name;
    // Without an intersection the coordinates carry no expectation, so they are not read.
    if (c.Type == itNone) continue;
    EXPECT_NEAR(data.CoOrds[0].x, c.P0.x, 1e-9) << c.Name;
    EXPECT_NEAR(data.CoOrds[0].y, c.P0.y, 1e-9) << c.Name;
    EXPECT_NEAR(data.CoOrds[1].x, c.P1.x, 1e-9) << c.Name;
    EXPECT_NEAR(data.CoOrds[1].y, c.P1.y, 1e-9) << c.Name;
    EXPECT_EQ(data.CoOrds[0].z, 0) << c.Name;
  }
}

// Needs no reference solution: a returned point is right if its distance to each centre equals
// that circle's radius.
TEST(Circle, CircleCrossingsLieOnBothCircles) {
  for (const TSite& site : Sites) {
    TRandomPoints random(site, 30);
    int pairs = 0;
    for (int i = 0; i < 3000; ++i) {
      // Every fifth pair has its centres on one vertical line.
      const TCoOrd a = random.Next(0);
      TCoOrd b = random.Next(0);
      if (i % 5 == 0) b.x = a.x;
      const float ra = static_cast<float>(5 + 20 * std::fabs(random.Unit()));
      const float rb = static_cast<float>(5 + 20 * std::fabs(random.Unit()));
      const double d = a.Dist2D(b);
      // The circles cross when outer is negative, so that they reach each other, and inner is
      // positive, so that neither lies within the other. With radii 5 and 3, a distance of 6 gives
      // -2 and 4, which meet; a distance of 1 gives inner = -1, one within the other.
      const double outer = d - (double(ra) + rb), inner = d - std::fabs(double(ra) - rb);
      // Close to touching, from outside or inside, the answer could also be itPoint, so such pairs
      // are left out.
      if (std::fabs(outer) < 1e-6 || std::fabs(inner) < 1e-6) continue;
      const bool meet = outer < 0 && inner > 0;
      const TCircleIntersectionData data = TCircle(ra, a).IntersectCircle(TCircle(rb, b));
      ASSERT_EQ(data.Intersect, meet ? itMiddle : itNone) << site.Name << " " << i;
      if (!meet) continue;
      ++pairs;
      for (const TCoOrd& p : data.CoOrds) {
        EXPECT_NEAR(p.Dist2D(a), ra, 1e-8) << site.Name << " " << i;
        EXPECT_NEAR(p.Dist2D(b), rb, 1e-8) << site.Name << " " << i;
      }
      EXPECT_LE(data.CoOrds[0].y, data.CoOrds[1].y) << site.Name << " " << i;
    }
    EXPECT_GT(pairs, 500) << site.Name;
  }
}
