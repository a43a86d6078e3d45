/*
 * Checks the earthwork arithmetic on triangles whose corner z values are thicknesses: what lies
 * above zero is fill, what lies below is cut with a negative volume. A triangle is first split
 * into pieces on either side of zero, the pieces are summed into a volume with plan and slope
 * areas, and those sums are added up or read from a stream. Results are compared with figures
 * worked by hand, with a closed formula for a linear function, and with the sums over the pieces
 * themselves. Splitting at an arbitrary elevation is tested separately, since cut and fill must
 * not change when a surface is divided first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "geometry/Triangle.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace {
// A tolerance of 0 demands exact equality, which the tests of adding and reading rely on.
void ExpectVolumeArea(const TVolumeArea& actual, const TVolumeArea& expected, double tolerance = 1e-9) {
  EXPECT_NEAR(actual.AreaSlopeBase, expected.AreaSlopeBase, tolerance);
  EXPECT_NEAR(actual.AreaSlopeModel, expected.AreaSlopeModel, tolerance);
  EXPECT_NEAR(actual.AreaPlan, expected.AreaPlan, tolerance);
  EXPECT_NEAR(actual.Volume, expected.Volume, tolerance);
}

// The order of the pieces and of the corners within each piece is part of what is checked, so a
// rotated but otherwise equal triangle fails.
void ExpectTriangles(std::span<const TTriangle> actual, const std::vector<std::vector<TCoOrd>>& expected) {
  // A failed ASSERT returns from this helper, not from the calling test. It is needed here because
  // the loop indexes expected by the size of actual.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i)
    for (int j = 0; j < 3; ++j) ExpectCoOrdNear(actual[i].CoOrd(j), expected[i][j], 1e-9);
}

// The volume and plan area of the part of a linear function above zero over
// a triangle, in closed form from the corner values.
struct TPositivePart {
  double volume, area;
};
// Over a triangle, the integral of a linear function is the plan area times the mean of its corner
// values. The cases differ in how many corners are above zero, and the part cut off at a lone
// corner is a smaller triangle whose share of the area follows from the two edge ratios.
TPositivePart PositivePart(double area, double z0, double z1, double z2) {
  double z[3] = {z0, z1, z2};
  // Sorting is allowed because volume and area depend on the corner values and not on which corner
  // has which.
  std::sort(z, z + 3);  // z[0] <= z[1] <= z[2]
  // With no corner below zero the whole triangle counts, except that one lying entirely at zero
  // has no positive area.
  if (z[0] >= 0) return {area * (z[0] + z[1] + z[2]) / 3, z[2] > 0 ? area : 0};
  if (z[2] <= 0) return {0, 0};
  if (z[1] <= 0) {  // one corner above: a corner tetrahedron
    // For the values 1, -1, -1 over an area of 50 the share is 1 / (2 * 2) = 0.25. The part above
    // has an area of 12.5 and a volume of 12.5 * 1 / 3.
    const double share = z[2] * z[2] / ((z[2] - z[0]) * (z[2] - z[1]));
    return {area * share * z[2] / 3, area * share};
  }
  // One corner below: all minus the part below.
  const double share = z[0] * z[0] / ((z[1] - z[0]) * (z[2] - z[0]));
  return {area * (z[0] + z[1] + z[2]) / 3 - area * share * z[0] / 3, area * (1 - share)};
}
}  // namespace

// Add ignores a part without volume together with its areas, while a volume as small as 1e-11
// already counts in full. The plus operator adds the fields regardless, so the two are not
// interchangeable when a level piece is involved.
TEST(VolumeArea, AddSkipsPartsOfZeroVolumeButTheOperatorDoesNot) {
  const TVolumeArea fresh;
  ExpectVolumeArea(fresh, {0, 0, 0, 0}, 0);
  TVolumeArea total{2, 2, 2, 5};
  total.Add({1, 1, 1, 0});
  ExpectVolumeArea(total, {2, 2, 2, 5}, 0);
  total.Add({1, 1, 1, 1e-11});
  ExpectVolumeArea(total, {3, 3, 3, 5 + 1e-11}, 0);
  ExpectVolumeArea(TVolumeArea{1, 1, 1, 0} + TVolumeArea{2, 2, 2, 5}, {3, 3, 3, 5}, 0);
  total.Reset();
  ExpectVolumeArea(total, {0, 0, 0, 0}, 0);

  // The rule of Add applies to cut and fill separately: here the cut part is dropped while the
  // fill part of the same argument is added.
  TCutFill cutFill = TCutFill::Create();
  cutFill.Add({{1, 1, 1, 0}, {2, 2, 2, 3}});
  ExpectVolumeArea(cutFill.Cut, {0, 0, 0, 0}, 0);
  ExpectVolumeArea(cutFill.Fill, {2, 2, 2, 3}, 0);
  const TCutFill sum = cutFill + TCutFill{{1, 1, 1, 0}, {1, 1, 1, 1}};
  ExpectVolumeArea(sum.Cut, {1, 1, 1, 0}, 0);
  ExpectVolumeArea(sum.Fill, {3, 3, 3, 4}, 0);
}

// The stream holds the plan area followed by the volume. The slope areas are not stored, so they
// keep the 7 and 8 they had before the read.
TEST(VolumeArea, ReadsPlanAreaAndVolumeAndRefusesATruncatedStream) {
  TMemoryStream stream;
  stream.WriteValue(12.5);
  stream.WriteValue(-4.0);
  stream.SetPosition(0);
  TVolumeArea read{7, 8, 0, 0};
  read.Read(stream);
  ExpectVolumeArea(read, {7, 8, 12.5, -4}, 0);

  // One of the two values is present, yet the read must leave the object entirely as it was,
  // including the plan area that could have been read.
  TMemoryStream truncated;
  truncated.WriteValue(12.5);
  truncated.SetPosition(0);
  TVolumeArea kept{1, 2, 3, 4};
  EXPECT_THROW(kept.Read(truncated), EReadError);
  ExpectVolumeArea(kept, {1, 2, 3, 4}, 0);
}

// Damaged files must not carry NaN or a negative area into every total.
TEST(VolumeArea, ReadRefusesValuesThatAreNotFiniteAndNegativeAreas) {
  struct Case {
    double plan, volume;
    bool accepted;
  } cases[] = {{0, -5, true},   {3, 0, true},    {-0.0, 1, true},  {-1, 1, false},  {NaN, 1, false},
               {Inf, 1, false}, {1, NaN, false}, {1, Inf, false}, {1, -Inf, false}, {-Inf, 0, false}};
  // A negative volume is legitimate, because cut is negative, but a negative plan area is not.
  // Negative zero is accepted, as it does not compare less than zero.
  for (const Case& c : cases) {
    TMemoryStream stream;
    stream.WriteValue(c.plan);
    stream.WriteValue(c.volume);
    stream.SetPosition(0);
    TVolumeArea read{1, 2, 3, 4};
    if (c.accepted) {
      EXPECT_NO_THROW(read.Read(stream)) << c.plan << " " << c.volume;
      EXPECT_EQ(read.AreaPlan, c.plan);
      EXPECT_EQ(read.Volume, c.volume);
    } else {
      // The exception is caught by hand to compare its text, which must name both offending
      // values, plan area first.
      try {
        read.Read(stream);
        ADD_FAILURE() << c.plan << " " << c.volume << " read";
      } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("A stored volume is not valid: plan area %1, volume %2.")
                                   .arg(c.plan)
                                   .arg(c.volume));
      }
      // A refused read must not leave a half-updated object behind.
      ExpectVolumeArea(read, {1, 2, 3, 4}, 0);
    }
  }
}

TEST(CutFill, FillAndCutPiecesOfATriangleCrossingZero) {
  // The plan area is 50, and two edges cross zero at their midpoints, (5, 0) and (0, 5). The
  // corner above has area 12.5 and mean thickness 1 / 3, giving a fill of 12.5 / 3. The two cut
  // pieces come to -50 / 3 and -12.5 / 3, and everything together to -50 / 3.
  const TTriangle t({0, 0, 1}, {10, 0, -1}, {0, 10, -1});
  const TTriangles fill = t.FillTriangles();
  ExpectTriangles(fill, {{{0, 0, 1}, {5, 0, 0}, {0, 5, 0}}});
  EXPECT_NEAR(fill[0].Volume(), 12.5 / 3, 1e-12);
  const TTriangles cut = t.CutTriangles();
  ExpectTriangles(cut, {{{5, 0, 0}, {10, 0, -1}, {0, 10, -1}}, {{5, 0, 0}, {0, 10, -1}, {0, 5, 0}}});
  EXPECT_NEAR(cut[0].Volume(), -50.0 / 3, 1e-12);
  EXPECT_NEAR(cut[1].Volume(), -12.5 / 3, 1e-12);
  EXPECT_NEAR(t.Volume(), -50.0 / 3, 1e-12);
  // FillVolume and CutVolume are easily confused with VolumeFill and VolumeCut. The first two give
  // 0 and the net volume here, as the mean thickness is negative; the other two count the parts on
  // each side of zero.
  EXPECT_EQ(t.FillVolume(), 0);
  // The expected value passes the mean thickness through float as well, otherwise the exact
  // comparison would fail.
  EXPECT_EQ(t.CutVolume(), 50 * static_cast<double>(static_cast<float>(-1.0 / 3)));
  EXPECT_NEAR(t.VolumeFill(), 12.5 / 3, 1e-12);
  EXPECT_NEAR(t.VolumeCut(), -62.5 / 3, 1e-12);

  struct Case {
    const char* name;
    TTriangle t;
    std::size_t fill, cut;
  } cases[] = {
      {"level at zero", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, 0, 0},
      {"touching zero at two corners", {{0, 0, 0}, {10, 0, 0}, {0, 10, 2}}, 1, 0},
      {"touching zero from below", {{0, 0, 0}, {10, 0, -3}, {0, 10, 0}}, 0, 1},
      {"through a corner", {{0, 0, 0}, {10, 0, 1}, {0, 10, -1}}, 1, 1},
      {"one corner below", {{0, 0, 1}, {10, 0, 1}, {0, 10, -1}}, 2, 1},
      {"NaN", {{0, 0, NaN}, {10, 0, 1}, {0, 10, -1}}, 0, 0},
  };
  // The part holding two corners is a quadrilateral and needs two triangles, the part with one
  // corner needs one. A corner exactly on zero adds no sliver to the other side, and a NaN
  // thickness produces no pieces at all.
  for (const Case& c : cases) {
    EXPECT_EQ(c.t.FillTriangles().size(), c.fill) << c.name;
    EXPECT_EQ(c.t.CutTriangles().size(), c.cut) << c.name;
  }
  ExpectTriangles(cases[1].t.FillTriangles(), {{{0, 0, 0}, {10, 0, 0}, {0, 10, 2}}});
}

// Fill and cut of random triangles against the closed-form volume and area
// of the positive and negative parts of a linear function.
TEST(CutFill, PiecesMatchClosedFormVolumesAndAreas) {
  for (const TSite& site : Sites) {
    TRandomPoints random(site, 200);
    for (int i = 0; i < 2000; ++i) {
      TCoOrd a = random.Next(5), b = random.Next(5), c = random.Next(5);
      // Removing the base elevation of the site turns the z values into thicknesses around zero,
      // so that triangles have both cut and fill.
      a.z -= site.Z0, b.z -= site.Z0, c.z -= site.Z0;
      const TTriangle t(a, b, c);
      const double area = t.PlanArea();
      if (area < 1) continue;
      const TPositivePart fill = PositivePart(area, a.z, b.z, c.z);
      // Negating the corners turns the part below zero into a positive part, so one formula serves
      // both sides. The sign is put back when the volume is compared.
      const TPositivePart cut = PositivePart(area, -a.z, -b.z, -c.z);
      // The ratios 1.25 and 1.5 convert plan area to the slope areas of base and model. They
      // differ so that swapping them would show.
      const TVolumeArea f = t.VolumeAreaFill(1.25, 1.5);
      const TVolumeArea k = t.VolumeAreaCut(1.25, 1.5);
      const double tolerance = 1e-9 * area * 5;
      EXPECT_NEAR(f.Volume, fill.volume, tolerance) << site.Name;
      EXPECT_NEAR(k.Volume, -cut.volume, tolerance) << site.Name;
      EXPECT_NEAR(f.AreaPlan, fill.area, 1e-9 * area) << site.Name;
      EXPECT_NEAR(k.AreaPlan, cut.area, 1e-9 * area) << site.Name;
      EXPECT_NEAR(f.AreaSlopeBase, 1.25 * f.AreaPlan, 1e-9 * area);
      EXPECT_NEAR(k.AreaSlopeModel, 1.5 * k.AreaPlan, 1e-9 * area);
      EXPECT_NEAR(f.Volume + k.Volume, t.Volume(), tolerance) << site.Name;
    }
  }
}

// Cut and fill of a triangle are those of its pieces (TrianglesSign, then
// VolumeArea over them): random triangles, and hand rows at exact equality
// where a corner lies on zero or within the tolerance of it, or a piece has
// a volume too small to count its area.
TEST(CutFill, VolumeAreasAreThoseOfThePieces) {
  // The row with sides of 1e-7 has a plan area of 5e-15, so its volumes stay below 2.5e-14
  // although its thicknesses reach 5.
  std::vector<TTriangle> triangles = {
      {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}},           {{0, 0, 0}, {10, 0, 3}, {0, 10, -2}},
      {{0, 0, 0}, {10, 0, 0}, {0, 10, -2}},          {{0, 0, 2}, {10, 0, 2}, {0, 10, -1}},
      {{0, 0, 1e-13}, {10, 0, -2}, {0, 10, 3}},     {{0, 0, 2e-12}, {10, 0, -2e-12}, {0, 10, 3e-12}},
      {{0, 0, 5}, {1e-7, 0, -5}, {0, 1e-7, 5}},     {{500000, 7000000, 4}, {500010, 7000000, -4}, {500000, 7000010, 1}},
      {{0, 0, NaN}, {10, 0, 1}, {0, 10, -1}},        {{0, 0, 1}, {0, 0, -1}, {0, 10, 1}},
  };
  for (const TSite& site : Sites) {
    TRandomPoints random(site, 100);
    for (int i = 0; i < 500; ++i) {
      TCoOrd a = random.Next(3), b = random.Next(3), c = random.Next(3);
      a.z -= site.Z0, b.z -= site.Z0, c.z -= site.Z0;
      // Whole-number thicknesses put corners exactly on zero.
      if (i % 3 == 0) a.z = std::round(a.z), b.z = std::round(b.z), c.z = std::round(c.z);
      triangles.push_back({a, b, c});
    }
  }
  for (const TTriangle& t : triangles) {
    const TVolumeArea fill = TTriangleArrayHelper::VolumeArea(t.FillTriangles(), 1.25, 1.5);
    const TVolumeArea cut = TTriangleArrayHelper::VolumeArea(t.CutTriangles(), 1.25, 1.5);
    // The floor of 1 keeps the tolerance from vanishing for the tiny and the zero-area triangles.
    const double tolerance = 1e-9 * std::max(1.0, t.PlanArea() * 5);
    ExpectVolumeArea(t.VolumeAreaFill(1.25, 1.5), fill, tolerance);
    ExpectVolumeArea(t.VolumeAreaCut(1.25, 1.5), cut, tolerance);
    EXPECT_NEAR(t.VolumeFill(), fill.Volume, tolerance);
    EXPECT_NEAR(t.VolumeCut(), cut.Volume, tolerance);
    const TTriangle one[] = {t};
    // The expected sums go through Add rather than plain assignment, so they follow the same rule
    // for parts without volume.
    TCutFill expected;
    expected.Cut.Add(cut);
    expected.Fill.Add(fill);
    const TCutFill both = TTriangleArrayHelper::VolumeAreaCutFill(one, 1.25, 1.5);
    ExpectVolumeArea(both.Cut, expected.Cut, tolerance);
    ExpectVolumeArea(both.Fill, expected.Fill, tolerance);
  }
}

// A tilted model surface z = x / 2 over a level base at z = 2, by hand: the
// thickness is x / 2 - 2 at each corner; the fill part is the triangle
// (4, 0), (12, 0), (4, 8) of plan area 32 and mean thickness 4 / 3.
TEST(CutFill, TiltedSurfaceAgainstALevelBaseComputedByHand) {
  // The slope 1 / 2 gives a ratio of sqrt(1 + 0.25). The thicknesses -2, 4, -2 average to zero, so
  // cut and fill have the same size, 32 * 4 / 3 = 128 / 3, and the cut area is 72 - 32 = 40.
  const TTriangle model({0, 0, 0}, {12, 0, 6}, {0, 12, 0});
  const TTriangle thickness({0, 0, -2}, {12, 0, 4}, {0, 12, -2});
  const double modelRatio = model.RatioAreaSlope();
  EXPECT_NEAR(modelRatio, std::sqrt(1.25), 1e-12);
  const TTriangle pieces[] = {thickness};
  const TCutFill cutFill = TTriangleArrayHelper::VolumeAreaCutFill(pieces, 1.0, modelRatio);
  ExpectVolumeArea(cutFill.Fill, {32, 32 * std::sqrt(1.25), 32, 128.0 / 3}, 1e-9);
  ExpectVolumeArea(cutFill.Cut, {40, 40 * std::sqrt(1.25), 40, -128.0 / 3}, 1e-9);

  // The same surface split at the elevation 3 first (x = 6): the thickness
  // pieces on either side still add up to the same cut and fill.
  std::vector<TTriangle> split;
  for (const TTriangle& piece : model.TrianglesElevation(3)) {
    TCoOrd c[3] = {piece.CoOrd(0), piece.CoOrd(1), piece.CoOrd(2)};
    // The level base at 2 is subtracted after the split to turn elevations into thicknesses. The
    // ratio of the undivided model still holds, because splitting does not alter its tilt.
    for (TCoOrd& p : c) p.z -= 2;
    split.push_back({c[0], c[1], c[2]});
  }
  EXPECT_EQ(split.size(), 3u);
  const TCutFill again = TTriangleArrayHelper::VolumeAreaCutFill(split, 1.0, modelRatio);
  ExpectVolumeArea(again.Fill, cutFill.Fill, 1e-9);
  ExpectVolumeArea(again.Cut, cutFill.Cut, 1e-9);
}

TEST(CutFill, VolumeAreaOfTrianglesWithAVolume) {
  // The first triangle gives 50 * 1.2 = 60, 50 * 1.5 = 75 and a volume of 50 * 2 = 100. The second
  // has no volume, so its plan area of 50 must not appear in the sum.
  const TTriangle two[] = {{{0, 0, 2}, {10, 0, 2}, {0, 10, 2}}, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}};
  ExpectVolumeArea(TTriangleArrayHelper::VolumeArea(two, 1.2, 1.5), {60, 75, 50, 100}, 1e-12);
  ExpectVolumeArea(TTriangleArrayHelper::VolumeArea(std::span(two).last(1), 1.2, 1.5), {0, 0, 0, 0}, 0);
  ExpectVolumeArea(TTriangleArrayHelper::VolumeArea({}, 1.2, 1.5), {0, 0, 0, 0}, 0);
}

TEST(CutFill, GenerateTrianglesFansOverThreeToFivePoints) {
  const TCoOrdArray p = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}, {-1, 0, 0}};
  // The index is the number of points. From three to five points the fan has two triangles fewer
  // than points; six points give none, not four.
  const std::size_t expected[] = {0, 0, 0, 1, 2, 3, 0};
  for (std::size_t n = 0; n <= p.size(); ++n)
    EXPECT_EQ(TTriangle::GenerateTriangles(std::span(p).first(n)).size(), expected[n]) << n << " points";
}

// With one corner alone on its side, three pieces result and the first holds that corner. With the
// contour through a corner and the opposite edge there are two. Where the contour misses the
// triangle, meets just its top corner or runs along an edge, the triangle comes back whole.
TEST(CutFill, SplittingAtAnElevationKeepsEachPieceOnOneSide) {
  struct Case {
    const char* name;
    TTriangle t;
    float elevation;
    std::vector<std::vector<TCoOrd>> pieces;
  } cases[] = {
      {"C0 alone above",
       {{0, 0, 10}, {10, 0, 0}, {0, 10, 0}},
       5,
       {{{0, 0, 10}, {5, 0, 5}, {0, 5, 5}}, {{5, 0, 5}, {10, 0, 0}, {0, 5, 5}}, {{10, 0, 0}, {0, 10, 0}, {0, 5, 5}}}},
      {"C1 alone above",
       {{0, 0, 0}, {10, 0, 10}, {0, 10, 0}},
       5,
       {{{10, 0, 10}, {5, 5, 5}, {5, 0, 5}}, {{5, 5, 5}, {0, 10, 0}, {5, 0, 5}}, {{0, 10, 0}, {0, 0, 0}, {5, 0, 5}}}},
      {"C2 alone above",
       {{0, 0, 0}, {10, 0, 0}, {0, 10, 10}},
       5,
       {{{0, 10, 10}, {0, 5, 5}, {5, 5, 5}}, {{0, 5, 5}, {0, 0, 0}, {5, 5, 5}}, {{0, 0, 0}, {10, 0, 0}, {5, 5, 5}}}},
      {"C0 on the contour",
       {{0, 0, 5}, {10, 0, 0}, {0, 10, 10}},
       5,
       {{{0, 0, 5}, {10, 0, 0}, {5, 5, 5}}, {{0, 0, 5}, {5, 5, 5}, {0, 10, 10}}}},
      {"C1 on the contour",
       {{0, 0, 0}, {10, 0, 5}, {0, 10, 10}},
       5,
       {{{10, 0, 5}, {0, 10, 10}, {0, 5, 5}}, {{10, 0, 5}, {0, 5, 5}, {0, 0, 0}}}},
      {"C2 on the contour",
       {{0, 0, 0}, {10, 0, 10}, {0, 10, 5}},
       5,
       {{{0, 10, 5}, {0, 0, 0}, {5, 0, 5}}, {{0, 10, 5}, {5, 0, 5}, {10, 0, 10}}}},
      {"above it", {{0, 0, 0}, {10, 0, 10}, {0, 10, 0}}, 20, {{{0, 0, 0}, {10, 0, 10}, {0, 10, 0}}}},
      {"at its top corner", {{0, 0, 0}, {10, 0, 10}, {0, 10, 0}}, 10, {{{0, 0, 0}, {10, 0, 10}, {0, 10, 0}}}},
      {"along an edge", {{0, 0, 5}, {10, 0, 5}, {0, 10, 0}}, 5, {{{0, 0, 5}, {10, 0, 5}, {0, 10, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectTriangles(c.t.TrianglesElevation(c.elevation), c.pieces);
  }
  EXPECT_TRUE(TTriangle().TrianglesElevation(0).empty());

  // The pieces of several triangles are joined in input order: 3 + 1 + 3 = 7, which puts the
  // triangle above the contour at index 3.
  const TTriangle many[] = {cases[0].t, {{0, 0, 20}, {1, 0, 20}, {0, 1, 21}}, cases[1].t};
  const std::vector<TTriangle> all = TTriangleArrayHelper::TrianglesElevation(many, 5);
  // Stops the test on a wrong size, since taking a subspan beyond the end is undefined.
  ASSERT_EQ(all.size(), 7u);
  ExpectTriangles(std::span(all).subspan(3, 1), {{{0, 0, 20}, {1, 0, 20}, {0, 1, 21}}});
}

// Random triangles split at a random elevation: no piece reaches across the
// contour, the pieces cover the triangle, and the pieces above cover what
// the independent library finds on the upper side of the contour line.
TEST(CutFill, SplitPiecesAgreeWithAnIndependentLibrary) {
  for (const TSite& site : Sites) {
    TRandomPoints random(site, 100);
    int split = 0;
    for (int i = 0; i < 1500; ++i) {
      const TCoOrd a = random.Next(20), b = random.Next(20), c = random.Next(20);
      if (std::fabs(Orientation(a, b, c)) < 500) continue;
      const TTriangle t(a, b, c);
      const double zMin = std::min({a.z, b.z, c.z}), zMax = std::max({a.z, b.z, c.z});
      // The factor 0.5 * (Unit() + 1) maps -1 to 1 onto 0 to 1, placing the contour between the
      // lowest and the highest corner.
      const float elevation = static_cast<float>(zMin + (zMax - zMin) * 0.5 * (random.Unit() + 1));
      const double expected = AreaBetweenLevels(a, b, c, elevation, Inf, site);
      if (std::isnan(expected)) continue;  // nearly level
      const TTriangles pieces = t.TrianglesElevation(elevation);
      ASSERT_FALSE(pieces.empty());
      if (pieces.size() > 1) ++split;
      double area = 0, above = 0, volume = 0;
      for (const TTriangle& piece : pieces) {
        const double lowest = piece.ElevationLimits().Min, highest = piece.ElevationLimits().Max;
        EXPECT_TRUE(lowest >= elevation - 1e-3 || highest <= elevation + 1e-3)
            << site.Name << ": a piece from " << lowest << " to " << highest << " spans " << elevation;
        area += piece.PlanArea();
        volume += piece.Volume();
        // The mean of the corners decides the side, because corners on the contour may fall
        // slightly to either side of it through rounding.
        if ((piece.CoOrd(0).z + piece.CoOrd(1).z + piece.CoOrd(2).z) / 3 > elevation) above += piece.PlanArea();
      }
      EXPECT_NEAR(area, t.PlanArea(), 1e-9 * t.PlanArea()) << site.Name;
      EXPECT_NEAR(volume, t.Volume(), 1e-6 * std::fabs(t.Volume())) << site.Name;

      EXPECT_NEAR(above, expected, 1e-6 * t.PlanArea()) << site.Name;
    }
    // Uncrossed triangles satisfy the checks trivially, so enough of them must really have been
    // split.
    EXPECT_GT(split, 300) << site.Name;
  }
}
