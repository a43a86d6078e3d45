/*
 * Checks how pairs of segments are classified and crossed, and how a list of vertices takes up the
 * crossings. A pair goes in through the constructor or SetData; DoIntersection must then run
 * before the type, the parameters and the listed points can be read, while UniqueIntersection and
 * IntersectionCoOrd answer without it. The vertex list either takes a finished result through
 * AddIntersection or looks for crossings among its own segments. Hand-worked tables cover the
 * special cases, and random segments are compared with an independent plan library.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "geometry/LineIntersection.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace {
// Compares in order, so the sequence of the points matters as well as their values. A wrong count
// returns from this helper alone: the loop never indexes past the shorter list, and the calling
// test carries on.
void ExpectPoints(const TCoOrdArray& actual, const std::vector<TCoOrd>& expected, double tolerance = 1e-9) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) ExpectCoOrdNear(actual[i], expected[i], tolerance);
}

TListVerticesIntersection MakeList(const std::vector<TCoOrd>& points) {
  TListVerticesIntersection list;
  for (const TCoOrd& p : points) list.Add(p);
  return list;
}
}  // namespace

TEST(LineIntersection, ClassifiesPointParallelAndCoLinearPairs) {
  struct Case {
    const char* name;
    TCoOrd s1, e1, s2, e2;
    TLineIntersectionClassType classType;
    TLineIntersectionType type;
    double t0, t1;
    bool intersection;
    std::vector<TCoOrd> points;
  };
  const TCoOrd o(0, 0, 0), x10(10, 0, 0);
  // Map coordinates where the parameters of segments meeting at an end do
  // not come out exactly 0 or 1 of themselves.
  const TCoOrd p(500123.37, 7000456.91, 1), q(500200.13, 7000500.77, 2), r(500150.29, 7000320.05, 3);
  // clang-format off
  const Case cases[] = {
      {"crossing", o, x10, {5, -5, 0}, {5, 5, 0}, licIntersection, litPointIntersection, 0.5, 0.5, true, {{5, 0, 0}}},
      {"beyond line 0", o, x10, {12, -5, 0}, {12, 5, 0}, licIntersection, litApparentPointIntersection, 1.2, 0.5, false,
       {{12, 0, 0}}},
      {"parallel", o, x10, {0, 1, 0}, {10, 1, 0}, licParallel, litParallel, 0, 0, false, {}},
      {"overlap", o, x10, {5, 0, 0}, {20, 0, 0}, licCoLinear, litCoLinearIntersection, 0.5, 2.0, true,
       {{5, 0, 0}, {10, 0, 0}}},
      {"overlap reversed", o, x10, {20, 0, 0}, {5, 0, 0}, licCoLinear, litCoLinearIntersection, 0.5, 2.0, true,
       {{5, 0, 0}, {10, 0, 0}}},
      {"overlap within 1e-5", o, x10, {10.00005, 0, 0}, {20, 0, 0}, licCoLinear, litCoLinearIntersection, 1.000005, 2.0,
       true, {{10.00005, 0, 0}, {10, 0, 0}}},
      {"co-linear apart", o, x10, {10.5, 0, 0}, {20, 0, 0}, licCoLinear, litCoLinearNoIntersection, 1.05, 2.0, false, {}},
      {"inside", o, x10, {2, 0, 0}, {3, 0, 0}, licCoLinear, litCoLinearIntersection, 0.2, 0.3, true,
       {{2, 0, 0}, {3, 0, 0}}},
      // Co-linear positions are plan positions: sloping segments measure the
      // same as level ones.
      {"sloping overlap", o, {10, 0, 10}, {5, 0, 5}, {20, 0, 20}, licCoLinear, litCoLinearIntersection, 0.5, 2.0, true,
       {{5, 0, 5}, {10, 0, 10}}},
      {"steep inside", o, {10, 0, 20}, {6, 0, 12}, {8, 0, 16}, licCoLinear, litCoLinearIntersection, 0.6, 0.8, true,
       {{6, 0, 12}, {8, 0, 16}}},
      {"vertical on line 0", o, {10, 0, 20}, {5, 0, 3}, {5, 0, 30}, licCoLinear, litCoLinearIntersection, 0.5, 0.5, true,
       {{5, 0, 10}}},
      // A string snapped to another's vertex meets it at that vertex.
      {"ending at line 0's end", p, q, r, q, licIntersection, litPointIntersection, 1, 1, true, {q}},
      {"starting at line 0's end", p, q, q, r, licIntersection, litPointIntersection, 1, 0, true, {q}},
      {"ending at line 0's start", p, q, r, p, licIntersection, litPointIntersection, 0, 1, true, {p}},
      {"starting at line 0's start", p, q, p, r, licIntersection, litPointIntersection, 0, 0, true, {p}},
      {"meeting at the ends, at the origin", o, x10, {10, 5, 0}, x10, licIntersection, litPointIntersection, 1, 1, true,
       {x10}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLineIntersectionClass li(ieLine1, 0, c.s1, c.e1, c.s2, c.e2);
    EXPECT_EQ(li.IntersectionType(), litNone);  // nothing before DoIntersection
    li.DoIntersection();
    EXPECT_EQ(li.IntersectionClassType, c.classType);
    EXPECT_EQ(li.IntersectionType(), c.type);
    EXPECT_EQ(li.Intersection(), c.intersection);
    // Asserted rather than expected because the pointer is dereferenced next; a null ends the
    // whole test, not just this row.
    ASSERT_NE(li.IntersectionParameters(), nullptr);
    EXPECT_NEAR(li.IntersectionParameters()->t[0], c.t0, 1e-12);
    EXPECT_NEAR(li.IntersectionParameters()->t[1], c.t1, 1e-12);
    ExpectPoints(li.IntersectionCoOrds(), c.points);
  }
}

TEST(LineIntersection, ZeroLengthSegmentsLeaveNoResult) {
  TLineIntersectionClass li(ieAverage, NaN, {0, 0, 0}, {10, 0, 0}, {5, -5, 0}, {5, 5, 0});
  li.DoIntersection();
  EXPECT_EQ(li.IntersectionClassType, licIntersection);
  li.SetData({0, 0, 0}, {10, 0, 0}, {3, 3, 3}, {3, 3, 3});
  li.DoIntersection();
  EXPECT_EQ(li.IntersectionParameters(), nullptr);
  EXPECT_EQ(li.IntersectionType(), litNone);
  EXPECT_FALSE(li.Intersection());
  EXPECT_TRUE(li.IntersectionCoOrds().empty());
  EXPECT_EQ(li.IntersectionClassType, licIntersection);  // left as it was
  // DoIntersection made no parameters here, so a parallel result is built directly from the
  // object's two lines; having no crossing, it gives NaN.
  const TParallelIntersectionParameters parallel(li.ElevationModel(), li.Data[0], li.Data[1]);
  EXPECT_TRUE(IsNaNPoint(parallel.GetCoOrd(0)));
}

TEST(LineIntersection, ElevationRules) {
  // Line 0 rises 0 -> 10, line 1 rises 20 -> 40; they cross half way along both.
  struct Case {
    TIntersectionElevation rule;
    // For ieAverage this is (5 + 30) / 2 = 17.5, the heights half way along each line.
    double crossingZ;  // of the crossing point, each line at its own parameter
    // For ieAverage this is (0 + 20) / 2 = 10, the two start heights, since DoIntersection does
    // not move the lines' own t0.
    double ownT0Z;     // of Elevation(), each line at its own t0 (0 here)
  } cases[] = {
      {ieAverage, 17.5, 10}, {ieLine1, 5, 0},        {ieLine2, 30, 20},    {ieLine1Start, 0, 0},
      {ieLine1End, 10, 10},  {ieLine2Start, 20, 20}, {ieLine2End, 40, 40}, {ieValue, 7, 7},
  };
  for (const Case& c : cases) {
    // The 7 is the fixed height, which shows up only in the ieValue row.
    TLineIntersectionClass li(c.rule, 7, {0, 0, 0}, {10, 0, 10}, {5, -5, 20}, {5, 5, 40});
    li.DoIntersection();
    const TCoOrdArray points = li.IntersectionCoOrds();
    ASSERT_EQ(points.size(), 1u);
    ExpectCoOrdNear(points[0], {5, 0, c.crossingZ}, 1e-12);
    EXPECT_NEAR(li.Elevation(), c.ownT0Z, 1e-12) << int(c.rule);
  }
}

// UniqueIntersection is strict: an end of one segment lying on the other does not count.
// IntersectionCoOrd extends both lines without limit and is NaN only for the parallel and
// co-linear rows.
TEST(LineIntersection, UniqueIntersectionAndLineCrossing) {
  struct Case {
    TCoOrd s2, e2;
    bool unique;
    TCoOrd crossing;  // of the infinite lines
  } cases[] = {
      {{5, -5, 0}, {5, 5, 0}, true, {5, 0, 5}},
      {{10, -5, 0}, {10, 5, 0}, false, {10, 0, 10}},  // end of line 0 on line 1
      {{5, 0, 0}, {5, 5, 0}, false, {5, 0, 5}},       // end of line 1 on line 0
      {{12, -5, 0}, {12, 5, 0}, false, {12, 0, 12}},  // beyond line 0
      {{0, 1, 0}, {10, 1, 0}, false, {NaN, NaN, NaN}},
      {{2, 0, 0}, {20, 0, 0}, false, {NaN, NaN, NaN}},
  };
  for (const Case& c : cases) {
    TLineIntersectionClass li(ieAverage, NaN, {0, 0, 0}, {10, 0, 10}, c.s2, c.e2);
    EXPECT_EQ(li.UniqueIntersection(), c.unique) << c.s2.x << "," << c.s2.y;
    const TCoOrd p = li.IntersectionCoOrd();
    // NaN is not near anything, itself included, so these rows need a test of their own.
    if (std::isnan(c.crossing.x)) {
      EXPECT_TRUE(IsNaNPoint(p));
    } else {
      ExpectCoOrdNear(p, c.crossing, 1e-12);
    }
  }
}

// Proper crossings of random segments against an independent library.
TEST(LineIntersection, AgreesWithAnIndependentLibraryOnRandomSegments) {
  for (const TSite& site : Sites) {
    // The seed is the same for both sites, so they get the same shapes and differ only in the size
    // of the coordinates.
    TRandomPoints random(site, 100);
    // Shared by all pairs of a site, so anything left over from one pair would spoil the next.
    TLineIntersectionClass li;
    int unique = 0;
    for (int i = 0; i < 4000; ++i) {
      const TCoOrd a = random.Next(), b = random.Next(), c = random.Next(), d = random.Next();
      // Skips pairs that nearly touch, where the strict UniqueIntersection and the library's
      // inclusive test may differ. The value is twice a triangle's area: with a segment 200 long,
      // 10 means a point 0.05 off its line.
      if (std::fabs(Orientation(a, b, c)) < 10 || std::fabs(Orientation(a, b, d)) < 10 ||
          std::fabs(Orientation(c, d, a)) < 10 || std::fabs(Orientation(c, d, b)) < 10)
        continue;
      li.SetData(a, b, c, d);
      li.DoIntersection();
      const bool expected = bg::intersects(ToBoost(a, b), ToBoost(c, d));
      EXPECT_EQ(li.UniqueIntersection(), expected) << site.Name;
      EXPECT_EQ(li.Intersection(), expected) << site.Name;
      if (!expected) continue;
      ++unique;
      std::vector<BPoint> points;
      bg::intersection(ToBoost(a, b), ToBoost(c, d), points);
      ASSERT_EQ(points.size(), 1u);
      // The two points come by different routes, one from the infinite lines and one from the
      // result of DoIntersection, and must agree with the library alike.
      for (const TCoOrd& p : {li.IntersectionCoOrd(), li.IntersectionCoOrds()[0]}) {
        EXPECT_NEAR(p.x, points[0].x(), 1e-6) << site.Name;
        EXPECT_NEAR(p.y, points[0].y(), 1e-6) << site.Name;
      }
    }
    // Guards against the skips above leaving the loop with next to nothing to compare.
    EXPECT_GT(unique, 300) << site.Name;
  }
}

TEST(LineIntersection, SegmentData) {
  TLineIntersectionData data;
  data.SetData({1, 1, 1}, {4, 5, 3});
  // Plan length only: 3 * 3 + 4 * 4 = 25; the rise of 2 would make it 29.
  EXPECT_EQ(data.SqrLen, 25);
  EXPECT_EQ(data.Vector, TVector3(3, 4, 2));
  EXPECT_EQ(data.Elevation(0.5), 2);
  // Without an argument the point is taken at the segment's own t0, still 0 here, hence the start.
  ExpectCoOrdNear(data.CoOrd(), {1, 1, 1}, 0);
  ExpectCoOrdNear(data.CoOrd(2), {7, 9, 5}, 0);
  // The tolerance lies between 0.000009 and 0.00002 and ignores height, so z 99 still matches the
  // end at z 3.
  EXPECT_TRUE(data.Coincident({4.000009, 5, 99}));
  EXPECT_FALSE(data.Coincident({4.00002, 5, 3}));
  // With t0 and t1 both 0 the co-linear range is empty; setting t1 to 1 spans the whole segment
  // and gives both ends.
  EXPECT_TRUE(data.CoLinearIntesrction().empty());
  data.t1 = 1;
  ExpectPoints(data.CoLinearIntesrction(), {{1, 1, 1}, {4, 5, 3}});

  TLineVector vector;
  // The second argument is an end point, not a direction: half way to it is (2, 2, 2), while a
  // direction would lead to (2.5, 3, 3.5).
  vector.SetData({1, 2, 3}, {3, 2, 1});
  ExpectCoOrdNear(vector.CoOrd(0.5), {2, 2, 2}, 0);
}

TEST(VerticesIntersection, AddIntersectionByType) {
  struct Case {
    const char* name;
    TCoOrd s1, e1, s2, e2;
    std::vector<TCoOrd> added;
  } cases[] = {
      {"crossing", {0, 0, 0}, {10, 0, 4}, {5, -5, 0}, {5, 5, 0}, {{5, 0, 4}}},
      {"offsets meeting by extension: a mitre", {0, 1, 2}, {10, 1, 3}, {11, 0, 0}, {11, -10, 0}, {{11, 1, 3}}},
      {"offsets diverging: both ends", {0, 1, 2}, {10, 1, 3}, {9, 0, 0}, {9, -10, 0}, {{10, 1, 3}, {9, 0, 0}}},
      {"parallel", {0, 1, 2}, {10, 1, 3}, {10, 0, 0}, {20, 0, 0}, {{10, 1, 3}}},
      {"co-linear", {0, 1, 2}, {10, 1, 3}, {10, 1, 0}, {20, 1, 0}, {{10, 1, 3}}},
      {"co-linear apart", {0, 1, 2}, {10, 1, 3}, {11, 1, 0}, {20, 1, 0}, {}},
      {"zero length", {0, 1, 2}, {10, 1, 3}, {11, 1, 0}, {11, 1, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLineIntersectionClass li(ieLine1End, 0, c.s1, c.e1, c.s2, c.e2);
    li.DoIntersection();
    TListVerticesIntersection list;
    list.AddIntersection(li);
    ExpectPoints(list.Items(), c.added);
  }
}

// Each crossing goes in twice, once on either segment, so one crossing turns four points into six.
// In the first row the last segment falls from y 10 to -5 and meets y 0 after 2/3 of its length,
// at x 10 - 5 * 2/3. An end that merely touches another segment adds nothing.
TEST(VerticesIntersection, SelfIntersectionsAreInsertedOnBothSegments) {
  struct Case {
    const char* name;
    std::vector<TCoOrd> polyline, repaired;
  } cases[] = {
      {"loop back across the first segment",
       {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, -5, 0}},
       {{0, 0, 0}, {20.0 / 3, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20.0 / 3, 0, 0}, {5, -5, 0}}},
      {"no crossing",
       {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
       {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}},
      {"touching only",
       {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 0, 0}},
       {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 0, 0}}},
      {"too short", {{0, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {10, 0, 0}}},
      {"figure of eight",
       {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}},
       {{0, 0, 0}, {5, 5, 0}, {10, 10, 0}, {10, 0, 0}, {5, 5, 0}, {0, 10, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TListVerticesIntersection list = MakeList(c.polyline);
    list.DoSelfIntersection();
    ExpectPoints(list.Items(), c.repaired, 1e-9);
  }
}

TEST(VerticesIntersection, DuplicatesAndSpikesAreRemoved) {
  // The third point is 0.0127 from the first in a straight line but only 0.009 along each axis,
  // and is dropped too. The first point of a cluster is the one that stays.
  TListVerticesIntersection list = MakeList({{0, 0, 0}, {0.005, 0, 0}, {0.009, 0.009, 0}, {1, 0, 0}});
  list.RemoveDuplicate();
  ExpectPoints(list.Items(), {{0, 0, 0}, {1, 0, 0}});

  // A step of 0.02 is kept, and a repeat at the very end of the list is still found.
  list = MakeList({{0, 0, 0}, {0.02, 0, 0}, {0.02, 0, 0}});
  list.RemoveDuplicate();
  ExpectPoints(list.Items(), {{0, 0, 0}, {0.02, 0, 0}});

  // Going out to x 5 and straight back encloses nothing: the tip and the repeated start both go.
  list = MakeList({{0, 0, 0}, {5, 0, 0}, {0, 0, 0}, {0, 5, 0}});
  list.RemoveOverlappingSegments();
  ExpectPoints(list.Items(), {{0, 0, 0}, {0, 5, 0}});

  // Removing one spike brings the next one together, so the removal has to go on until a single
  // point is left.
  list = MakeList({{0, 0, 0}, {5, 0, 0}, {0, 0, 0}, {5, 0, 0}, {0, 0, 0}});
  list.RemoveOverlappingSegments();
  ExpectPoints(list.Items(), {{0, 0, 0}});

  // Lists too short to hold a spike, and then an empty list, must pass through these calls
  // unchanged.
  list = MakeList({{0, 0, 0}, {5, 0, 0}});
  list.RemoveOverlappingSegments();
  list.RemoveDuplicate();
  EXPECT_EQ(list.Count(), 2);
  list.Clear();
  list.RemoveDuplicate();
  list.RemoveOverlappingSegments();
  list.DoSelfIntersection();
  EXPECT_EQ(list.Count(), 0);

  EXPECT_THROW(list.Delete(0), std::out_of_range);
  // Insert accepts an index up to the count: on this empty list 1 is refused, while 0 below adds
  // the first point.
  EXPECT_THROW(list.Insert(1, {}), std::out_of_range);
  list.Insert(0, {1, 2, 3});
  EXPECT_EQ(list[0].z, 3);
}
