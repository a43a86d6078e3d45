#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/Exceptions.h"
#include "geometry/Triangle.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tests/support/TempDir.h"

namespace {
// The triangle z = x over the plan corners (0, 0), (10, 0), (0, 10).
const TTriangle Ramp({0, 0, 0}, {10, 0, 10}, {0, 10, 0});

void ExpectPoints(std::span<const TCoOrd> actual, const std::vector<TCoOrd>& expected, double tolerance = 1e-6) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) ExpectCoOrdNear(actual[i], expected[i], tolerance);
}

// The same two points, in either order.
void ExpectSegment(const TLine3D& line, const TCoOrd& a, const TCoOrd& b, double tolerance = 1e-5) {
  ASSERT_TRUE(line.Valid());
  const bool forward = line.StartPoint().Dist3D(a) < line.StartPoint().Dist3D(b);
  ExpectCoOrdNear(line.StartPoint(), forward ? a : b, tolerance);
  ExpectCoOrdNear(line.EndPoint(), forward ? b : a, tolerance);
}

// Plan area of a simple polygon, taken about its first point.
double ShoelaceArea(std::span<const TCoOrd> polygon) {
  double sum = 0;
  for (std::size_t i = 1; i + 1 < polygon.size(); ++i) sum += Orientation(polygon[0], polygon[i], polygon[i + 1]);
  return 0.5 * std::fabs(sum);
}
}  // namespace

TEST(Triangle, ElevationAreasAndNormalOfAKnownTriangle) {
  const TTriangle t({0, 0, 0}, {10, 0, 0}, {0, 10, 10});
  EXPECT_TRUE(t.Valid());
  EXPECT_EQ(t.Elevation({2, 3, 99}), 3.0f);
  EXPECT_EQ(t.Elevation({20, 30, 0}), 30.0f);  // outside the triangle: the plane
  EXPECT_EQ(t.PlanArea(), 50);
  EXPECT_NEAR(t.SlopeArea(), 50 * std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(t.RatioAreaSlope(), std::sqrt(2.0), 1e-12);
  EXPECT_EQ(t.Normal(), TVector3(0, -std::sqrt(0.5), std::sqrt(0.5)));
  // The normal points up for anticlockwise corners, down for clockwise ones.
  EXPECT_GT(TTriangle({0, 0, 0}, {1, 0, 5}, {0, 1, 3}).Normal().z, 0);
  EXPECT_LT(TTriangle({0, 0, 0}, {0, 1, 3}, {1, 0, 5}).Normal().z, 0);
  EXPECT_EQ(TTriangle({0, 0, 0}, {0, 1, 3}, {1, 0, 5}).PlanArea(), 0.5);

  EXPECT_FALSE(TTriangle().Valid());
  EXPECT_FALSE(TTriangle::Create(TCoOrdArray{{0, 0, 0}, {1, 1, 1}}).Valid());
  EXPECT_TRUE(TTriangle::Create(TCoOrdArray{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).Valid());
  EXPECT_TRUE(TTriangle().CoOrds().empty());
  // Standing vertical: no elevation to give.
  EXPECT_FALSE(std::isfinite(TTriangle({0, 0, 0}, {10, 0, 0}, {5, 0, 10}).Elevation({5, 5, 0})));
}

// Areas against an independent library, elevations against barycentric
// interpolation, on random triangles near the origin and at map coordinates.
TEST(Triangle, AreasAndElevationsOfRandomTriangles) {
  for (const TSite& site : Sites) {
    TRandomPoints random(site, 300);
    for (int i = 0; i < 1000; ++i) {
      const TCoOrd a = random.Next(40), b = random.Next(40), c = random.Next(40);
      const double twice = Orientation(a, b, c);
      if (std::fabs(twice) < 100) continue;
      const TTriangle t(a, b, c);
      const TCoOrd corners[3] = {a, b, c};
      EXPECT_NEAR(t.PlanArea(), bg::area(ToBoost(corners, site)), 1e-9 * t.PlanArea()) << site.Name;
      // Heron's formula on the 3D edges.
      const double ab = a.Dist3D(b), bc = b.Dist3D(c), ca = c.Dist3D(a), s = (ab + bc + ca) / 2;
      EXPECT_NEAR(t.SlopeArea(), std::sqrt(s * (s - ab) * (s - bc) * (s - ca)), 1e-6 * t.SlopeArea()) << site.Name;
      EXPECT_GE(t.RatioAreaSlope(), 1);
      // A point inside, by its barycentric weights.
      const double u = 0.5 * (random.Unit() + 1), v = 0.5 * (random.Unit() + 1) * (1 - u), w = 1 - u - v;
      const TCoOrd p = u * a + v * b + w * c;
      EXPECT_NEAR(t.Elevation(p), p.z, 2e-4) << site.Name;
    }
  }
}

TEST(Triangle, ElevationLimitsAndRanges) {
  const TTriangle t({0, 0, 0}, {1, 0, 0}, {0, 1, 10});
  EXPECT_TRUE(t.Above(5));
  EXPECT_TRUE(t.Below(5));
  EXPECT_FALSE(t.Above(10));
  EXPECT_FALSE(t.Below(0));
  EXPECT_EQ(t.MaxElevation(), 10.0f);
  EXPECT_EQ(t.MinElevation(), 0.0f);
  EXPECT_EQ(TTriangle({0, 0, 0.1}, {1, 0, 0.2}, {0, 1, 0.3}).MaxElevation(), 0.3f);
  EXPECT_EQ(t.ElevationLimits().Max, 10.0f);

  struct RangeCase {
    double start, end;
    bool in;
  } ranges[] = {
      {10.000005, 20, true}, {10.0001, 20, false}, {-5, -0.000005, true},
      {-5, -0.0001, false},  {2, 3, true},         {-100, 100, true},
  };
  for (const RangeCase& c : ranges) EXPECT_EQ(t.InElevationRange(c.start, c.end), c.in) << c.start << ".." << c.end;

  TTriangle lowered({0, 0, 0}, {1, 0, 5}, {0, 1, 10});
  lowered.SetMaxElevation(4);
  EXPECT_EQ(lowered.CoOrd(0).z, 0);
  EXPECT_EQ(lowered.CoOrd(1).z, 4);
  EXPECT_EQ(lowered.CoOrd(2).z, 4);
  EXPECT_EQ(lowered.ElevationLimits().Min, 0.0f);
  EXPECT_EQ(lowered.ElevationLimits().Max, 4.0f);
}

TEST(Triangle, PrismVolumes) {
  struct Case {
    TTriangle t;
    double volume, fill, cut;
  } cases[] = {
      {{{0, 0, 3}, {10, 0, 3}, {0, 10, 3}}, 150, 150, 0},
      {{{0, 0, -3}, {10, 0, -3}, {0, 10, -3}}, -150, 0, -150},
      // A tetrahedron under the plane: a b h / 6 = 10 * 6 * 9 / 6.
      {{{0, 0, 0}, {10, 0, 0}, {0, 6, 9}}, 90, 90, 0},
      // Clockwise corners give the same positive plan area.
      {{{0, 0, 0}, {0, 6, 9}, {10, 0, 0}}, 90, 90, 0},
      {{{0, 0, 1}, {10, 0, -1}, {0, 10, 0}}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.t.Volume(), c.volume, 1e-9);
    EXPECT_NEAR(c.t.FillVolume(), c.fill, 1e-5);
    EXPECT_NEAR(c.t.CutVolume(), c.cut, 1e-5);
  }
  // The mean z of cut and fill volumes is taken in single precision.
  const TTriangle third({0, 0, 1}, {10, 0, -1}, {0, 10, -1});
  EXPECT_EQ(third.CutVolume(), 50 * static_cast<double>(static_cast<float>(-1.0 / 3)));
  EXPECT_NE(third.CutVolume(), third.Volume());
}

TEST(Triangle, PointInsideCountsEdgesForAnticlockwiseCorners) {
  const TCoOrd a(0, 0, 0), b(10, 0, 0), c(0, 10, 0);
  struct Case {
    TCoOrd p;
    bool inside;
  } cases[] = {
      {{1, 1, 0}, true},  {{5, 0, 0}, true},       {{5, 5, 0}, true},      {{0, 0, 0}, true},
      {{6, 6, 0}, false}, {{-0.001, 1, 0}, false}, {{1, -1e-9, 0}, false},
  };
  for (const Case& k : cases) EXPECT_EQ(TTriangle::PointInside(k.p, a, b, c), k.inside) << k.p.x << "," << k.p.y;
  EXPECT_FALSE(TTriangle::PointInside({1, 1, 0}, a, c, b));  // clockwise corners

  for (const TSite& site : Sites) {
    TRandomPoints random(site, 100);
    for (int i = 0; i < 2000; ++i) {
      TCoOrd p0 = random.Next(), p1 = random.Next(), p2 = random.Next();
      if (Orientation(p0, p1, p2) < 0) std::swap(p1, p2);
      const TCoOrd p = random.Next();
      const TCoOrd corners[3] = {p0, p1, p2};
      const BPolygon polygon = ToBoost(corners);
      if (bg::distance(ToBoost(p), polygon.outer()) < 1e-3) continue;  // near an edge
      EXPECT_EQ(TTriangle::PointInside(p, p0, p1, p2), bg::covered_by(ToBoost(p), polygon)) << site.Name;
    }
  }
}

TEST(Triangle, ContourBandPolygons) {
  struct Case {
    const char* name;
    double lower, upper;
    std::vector<TCoOrd> polygon;
  } cases[] = {
      {"a band across", 2, 4, {{2, 0, 2}, {4, 0, 4}, {4, 6, 4}, {2, 8, 2}}},
      {"the whole triangle", -1, 10, {{0, 0, 0}, {10, 0, 10}, {0, 10, 0}}},
      {"above it", 11, 12, {}},
      {"touching the top corner", 10, 12, {{10, 0, 10}}},
      {"the top part", 6, 20, {{6, 0, 6}, {10, 0, 10}, {6, 4, 6}}},
      {"the bottom part", -5, 3, {{0, 0, 0}, {3, 0, 3}, {3, 7, 3}, {0, 10, 0}}},
      {"reaching it only within the tolerance", 10.000005, 12, {}},
      // Levels exactly at corners: the corner, and no crossing beside it.
      {"lower level at the two low corners", 0, 4, {{0, 0, 0}, {4, 0, 4}, {4, 6, 4}, {0, 10, 0}}},
      {"upper level at the top corner", 6, 10, {{6, 0, 6}, {10, 0, 10}, {6, 4, 6}}},
      {"both levels at corners", 0, 10, {{0, 0, 0}, {10, 0, 10}, {0, 10, 0}}},
      {"a band of no width crosses each edge once", 5, 5, {{5, 0, 5}, {5, 5, 5}}},
      {"a band of no width at the top corner", 10, 10, {{10, 0, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPoints(Ramp.ElevationIntersections(c.lower, c.upper), c.polygon);
  }
  // Surveyed corners at decimal levels, which single precision does not
  // hold exactly: the level rounded falls just inside the edge beside the
  // corner, yet the corner stays the only point there.
  const TTriangle survey({0, 0, 100}, {10, 0, 102.3}, {0, 10, 105});
  ExpectPoints(survey.ElevationIntersections(102.3, 104),
               {{10, 0, 102.3}, {10 - 10 * 1.7 / 2.7, 10 * 1.7 / 2.7, 104}, {0, 8, 104}, {0, 4.6, 102.3}}, 1e-5);
  ExpectPoints(survey.ElevationIntersections(100, 102.3), {{0, 0, 100}, {10, 0, 102.3}, {0, 4.6, 102.3}}, 1e-5);
}

// The two bands that meet at a level split the triangle between them: their
// plan areas add up to the triangle's, whatever the level's relation to the
// corners. Corners are put on the level, on its single-precision rounding
// (above and below it) and one double step off it; levels are decimal
// values single precision does not hold, and values it does.
TEST(Triangle, BandsMeetingAtALevelSplitTheTriangleWithoutAGap) {
  const auto single = [](double v) { return static_cast<double>(static_cast<float>(v)); };
  struct Case {
    const char* name;
    double level, corner;  // the corner of C1 and C2 that is put near the level
  } cases[] = {
      // Single(100.8) lies above 100.8: before, such a corner was outside the
      // lower band while the rounded level crossed none of its edges.
      {"corner at the level's rounding above it", 100.8, single(100.8)},
      {"corner at the level's rounding below it", 100.2, single(100.2)},
      {"corner exactly at the level", 100.8, 100.8},
      {"level at the corner's rounding", single(100.8), single(100.8)},
      {"corner a double step above the level", 100.8, std::nextafter(100.8, 200.0)},
      {"corner a double step below the level", 100.8, std::nextafter(100.8, 0.0)},
      {"a single level, corner a double step above", 101.5, std::nextafter(101.5, 200.0)},
  };
  ASSERT_GT(single(100.8), 100.8);
  ASSERT_LT(single(100.2), 100.2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One corner near the level, the others below; two near it, one below;
    // one near it, one below, one above.
    const TTriangle shapes[] = {
        TTriangle({0, 0, 100}, {10, 0, c.corner}, {0, 10, 100}),
        TTriangle({0, 0, 100}, {10, 0, c.corner}, {0, 10, c.corner}),
        TTriangle({0, 0, 100}, {10, 0, c.corner}, {0, 10, 102}),
        TTriangle({0, 0, 102}, {10, 0, c.corner}, {0, 10, 103}),
    };
    for (const TTriangle& t : shapes) {
      const TBandPolygon below = t.ElevationIntersections(-1e9, c.level);
      const TBandPolygon above = t.ElevationIntersections(c.level, 1e9);
      const double area = (below.size() >= 3 ? ShoelaceArea(below) : 0) + (above.size() >= 3 ? ShoelaceArea(above) : 0);
      EXPECT_NEAR(area, t.PlanArea(), 1e-9 * t.PlanArea());
      for (const TCoOrd& p : below) EXPECT_LE(p.z, c.level);
      for (const TCoOrd& p : above) EXPECT_GE(p.z, c.level);
    }
  }
}

// The band polygon covers exactly the part of the triangle between the two
// levels: its area matches the independent library's intersection of the
// triangle with the strip between the two contour lines.
TEST(Triangle, ContourBandAreasAgreeWithAnIndependentLibrary) {
  for (const TSite& site : Sites) {
    TRandomPoints random(site, 100);
    int checked = 0;
    for (int i = 0; i < 600; ++i) {
      const TCoOrd a = random.Next(20), b = random.Next(20), c = random.Next(20);
      if (std::fabs(Orientation(a, b, c)) < 500) continue;
      const TTriangle t(a, b, c);
      const double zMin = std::min({a.z, b.z, c.z}), zMax = std::max({a.z, b.z, c.z});
      double lower = zMin + (zMax - zMin) * 0.5 * (random.Unit() + 1);
      double upper = zMin + (zMax - zMin) * 0.5 * (random.Unit() + 1);
      if (lower > upper) std::swap(lower, upper);
      const double expected = AreaBetweenLevels(a, b, c, lower, upper, site);
      if (std::isnan(expected)) continue;

      const TBandPolygon band = t.ElevationIntersections(lower, upper);
      EXPECT_NEAR(band.size() >= 3 ? ShoelaceArea(band) : 0, expected, 1e-7 * t.PlanArea()) << site.Name;
      for (const TCoOrd& p : band) {
        EXPECT_GE(p.z, lower);
        EXPECT_LE(p.z, upper);
        EXPECT_NEAR(t.Elevation(p), p.z, 2e-4) << site.Name;
      }
      ++checked;
    }
    EXPECT_GT(checked, 200) << site.Name;
  }
}

TEST(Triangle, PlaneCutsByCase) {
  // Plan corners (0, 0), (10, 0), (0, 10) with the given z, cut by z = 0.
  const TPlane level = TPlane::Create({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  struct Case {
    const char* name;
    double z0, z1, z2;
    std::vector<TCoOrd> cut;
  } cases[] = {
      {"all above", 1, 2, 3, {}},
      {"all below", -1, -2, -3, {}},
      {"in the plane", 0, 0, 0, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}},
      {"C0 alone", 1, -1, -1, {{5, 0, 0}, {0, 5, 0}}},
      {"C1 alone", -1, 1, -1, {{5, 0, 0}, {5, 5, 0}}},
      {"C2 alone", -1, -1, 1, {{0, 5, 0}, {5, 5, 0}}},
      {"touching at C0", 0, 1, 1, {{0, 0, 0}}},
      {"touching at C1", 1, 0, 1, {{10, 0, 0}}},
      {"touching at C2", 1, 1, 0, {{0, 10, 0}}},
      {"through C0", 0, 1, -1, {{0, 0, 0}, {5, 5, 0}}},
      {"through C1", 1, 0, -1, {{10, 0, 0}, {0, 5, 0}}},
      {"through C2", 1, -1, 0, {{0, 10, 0}, {5, 0, 0}}},
      {"edge C0 C1", 0, 0, 1, {{0, 0, 0}, {10, 0, 0}}},
      {"edge C1 C2", 1, 0, 0, {{10, 0, 0}, {0, 10, 0}}},
      {"edge C2 C0", 0, 1, 0, {{0, 10, 0}, {0, 0, 0}}},
      {"NaN", NaN, 1, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TTriangle t({0, 0, c.z0}, {10, 0, c.z1}, {0, 10, c.z2});
    ExpectPoints(t.Intersect(level), c.cut);
  }
  // The ramp z = x cut at 5 and at its foot.
  ExpectPoints(Ramp.Intersect(TPlane::Create({0, 0, 5}, {1, 0, 5}, {0, 1, 5})), {{5, 0, 5}, {5, 5, 5}});
  ExpectPoints(Ramp.Intersect(level), {{0, 10, 0}, {0, 0, 0}});
  // A vertical plane x = 2.
  const TTriangle flat({0, 0, 5}, {10, 0, 5}, {0, 10, 5});
  const auto cut = flat.Intersect(TPlane::Create({2, 0, 0}, {2, 8, 0}, {2, 4, 10}));
  ASSERT_EQ(cut.size(), 2u);
  ExpectSegment(TLine3D::Create(cut), {2, 0, 5}, {2, 8, 5});
}

// A random tilted plane through a triangle at map coordinates: the cut
// lies on the plane and on the triangle's edges to well under a millimetre.
TEST(Triangle, PlaneCutsStayOnThePlaneAtMapCoordinates) {
  for (const TSite& site : Sites) {
    TRandomPoints random(site, 100);
    int cuts = 0;
    for (int i = 0; i < 500; ++i) {
      const TCoOrd a = random.Next(20), b = random.Next(20), c = random.Next(20);
      if (std::fabs(Orientation(a, b, c)) < 500) continue;
      const TTriangle t(a, b, c);
      const TCoOrd p = random.Next(20), q = random.Next(20), r = random.Next(20);
      if (std::fabs(Orientation(p, q, r)) < 500) continue;
      const TTriangle cutter(p, q, r);
      const auto points = t.Intersect(cutter.Plane());
      if (points.size() != 2) continue;
      ++cuts;
      for (const TCoOrd& x : points) {
        EXPECT_NEAR(cutter.Elevation(x), x.z, 5e-4) << site.Name;
        EXPECT_NEAR(t.Elevation(x), x.z, 5e-4) << site.Name;
        const TCoOrd corners[3] = {a, b, c};
        EXPECT_LT(bg::distance(ToBoost(x), ToBoost(corners).outer()), 1e-6) << site.Name;
      }
    }
    EXPECT_GT(cuts, 30) << site.Name;
  }
}

TEST(Triangle, TriangleIntersections) {
  const TTriangle flat({0, 0, 5}, {10, 0, 5}, {0, 10, 5});
  // A slope rising along x through z = 5 at x = 5.
  ExpectSegment(flat.Intersect(TTriangle({2, -5, 0}, {2, 15, 0}, {8, 5, 10})), {5, 0, 5}, {5, 5, 5});
  ExpectSegment(TTriangle({2, -5, 0}, {2, 15, 0}, {8, 5, 10}).Intersect(flat), {5, 0, 5}, {5, 5, 5});
  // A slope reaching only partly over the flat triangle: the overlap of the two cuts.
  ExpectSegment(flat.Intersect(TTriangle({2, 2, 0}, {2, 8, 0}, {8, 5, 10})), {5, 3.5, 5}, {5, 5, 5});

  struct Miss {
    const char* name;
    TTriangle other;
  } misses[] = {
      {"planes do not reach", {{20, -5, 0}, {20, 15, 0}, {26, 5, 10}}},
      {"cut segments apart", {{2, 20, 0}, {2, 40, 0}, {8, 30, 10}}},
      {"coplanar", {{1, 1, 5}, {4, 1, 5}, {1, 4, 5}}},
      {"parallel", {{0, 0, 6}, {10, 0, 6}, {0, 10, 6}}},
  };
  for (const Miss& m : misses) {
    const TLine3D line = flat.Intersect(m.other);
    EXPECT_FALSE(line.Valid()) << m.name;
    EXPECT_TRUE(IsNaNPoint(line.StartPoint()) && IsNaNPoint(line.EndPoint())) << m.name;
  }
}

TEST(Triangle, RotationAndMatrixProduct) {
  TTriangle t({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  t.Rotate(0, 0, static_cast<float>(-std::numbers::pi / 2));
  ExpectPoints(t.CoOrds(), {{0, 0, 0}, {0, 0, -1}, {0, 1, 0}}, 1e-7);
  EXPECT_EQ(t.ElevationLimits().Min, -1.0f);
  EXPECT_EQ(t.ElevationLimits().Max, 0.0f);

  TTriangle turned({0, 0, 0}, {3, 0, 1}, {0, 4, 2});
  const double area = turned.SlopeArea();
  turned.Rotate(0.3f, -0.7f, 1.1f);
  EXPECT_NEAR(turned.SlopeArea(), area, 1e-5);

  TMatrix3D scale;
  scale(1, 1) = 2, scale(2, 2) = 3, scale(3, 3) = -1;
  scale(4, 1) = 100;  // translation is ignored
  const TTriangle scaled = TTriangle({1, 1, 1}, {2, 1, 1}, {1, 2, 5}) * scale;
  ExpectPoints(scaled.CoOrds(), {{2, 3, -1}, {4, 3, -1}, {2, 6, -5}}, 0);
  EXPECT_EQ(scaled.ElevationLimits().Min, -5.0f);
  EXPECT_FALSE((TTriangle() * scale).Valid());
}

TEST(Triangle, WritesItsCornersToATextFile) {
  TTempDir dir;
  const QString name = dir.File(QStringLiteral("corners.txt"));
  TTriangle({0, 0, 0}, {10.5, 0, 0}, {0, 10, -2}).WriteTriangleCoOrd(name);
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("0 0 0 \r\n10.5 0 0 \r\n0 10 -2 \r\n"));
  EXPECT_THROW(Ramp.WriteTriangleCoOrd(dir.File(QStringLiteral("missing/corners.txt"))), EFileError);
}
