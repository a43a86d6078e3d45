/*
 * Checks the basic numeric and geometric value types: tolerant comparison of doubles, points,
 * bounding boxes, value ranges, packed colours and index ranges. Points come first because the box
 * tests compare their corners through the points' tolerant equality. Expected results are worked
 * out by hand, and NaN, infinity, empty ranges and swapped corners are fed in to pin down the edge
 * rules. The tests build their own values, except that the text test switches the process decimal
 * separator for a scope and the last test reads shared variables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "core/Stream.h"
#include "core/SysUtils.h"
#include "core/TextFile.h"
#include "core/Vars.h"
#include "tests/support/TempDir.h"

namespace VarsTest {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// The tolerance scales with the operands: at 1e6 it is about 1e-6, so a gap of 1e-7 passes and
// 2e-6 fails. Near zero a fixed floor of 1e-12 takes over. Two equal infinities are not the same
// value, since Inf - Inf is NaN.
TEST(Tolerance, SameAndZeroFollowTheRelativeRuleWithAnAbsoluteFloor) {
  struct Case {
    double a, b;
    bool same;
  } cases[] = {
      {1, 1 + 1e-13, true},     {0, 1e-13, true},         {0, 2e-12, false},
      {1e6, 1e6 + 1e-7, true},  {1e6, 1e6 + 2e-6, false}, {-5, -5 - 1e-12 * 4, true},
      {NaN, NaN, false},        {Inf, Inf, false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameValue(c.a, c.b), c.same) << c.a << " vs " << c.b;
  EXPECT_TRUE(IsZero(1e-12));
  EXPECT_FALSE(IsZero(1.1e-12));
  // The float overload has a much wider default tolerance, 1e-4 against 1e-12 for double, so the
  // argument's type changes the answer.
  EXPECT_TRUE(IsZero(1e-4f));
  EXPECT_FALSE(IsZero(2e-4f));
  // A tolerance passed explicitly is inclusive: a value exactly on the bound still counts as zero.
  EXPECT_TRUE(IsZero(0.5, 0.5));
}

TEST(Tolerance, RoundingIsToNearestWithTiesToEven) {
  EXPECT_EQ(Round(0.5), 0);
  EXPECT_EQ(Round(1.5), 2);
  EXPECT_EQ(Round(2.5), 2);
  EXPECT_EQ(Round(-2.5), -2);
  EXPECT_EQ(Round(2.5000001), 3);
}

// Since == on points is tolerant, the point comparisons in the tests below cannot show differences
// as small as 1e-13. Where exact values matter, the components are compared one by one.
TEST(CoOrd, EqualityIsTolerant) {
  EXPECT_EQ(TCoOrd(1, 2, 3), TCoOrd(1 + 1e-13, 2, 3));
  EXPECT_EQ(TCoOrd(0, 0, 0), TCoOrd(1e-13, 0, 0));
  EXPECT_NE(TCoOrd(0, 0, 0), TCoOrd(1e-6, 0, 0));
  EXPECT_NE(TCoOrd::Invalid(), TCoOrd::Invalid());
}

// Angles run anticlockwise from the x axis in the range 0 up to 2 pi, so (0, -5) gives 3 pi / 2
// and not -pi / 2. The origin has no direction and yields 0. The z of 9 must have no influence.
TEST(CoOrd, AngleCoversEveryQuadrantAndTheAxes) {
  struct Case {
    double x, y, angle;
  } cases[] = {
      {0, -5, 3 * std::numbers::pi / 2}, {0, 0, 0}, {-1, -1, 5 * std::numbers::pi / 4},
      {0, 2, std::numbers::pi / 2},      {1, 0, 0}, {-1, 0, std::numbers::pi},
      {1, -1, 7 * std::numbers::pi / 4},
  };
  for (const Case& c : cases) EXPECT_NEAR(TCoOrd(c.x, c.y, 9).Angle(), c.angle, 1e-12) << c.x << "," << c.y;
}

TEST(CoOrd, StatesOfNaNAndInfinity) {
  TCoOrd p(1, 2, 3);
  EXPECT_TRUE(p.Valid());
  p.Invalidate(7);
  EXPECT_TRUE(p.IsNan());
  EXPECT_FALSE(p.Valid());
  // Invalidate makes the point NaN yet keeps the z it is given, so IsNan cannot depend on z being
  // NaN.
  EXPECT_EQ(p.z, 7);
  p.SetInfinity();
  EXPECT_TRUE(p.IsInfinite());
  EXPECT_FALSE(p.IsNan());
  EXPECT_FALSE(p.Valid());
  EXPECT_TRUE(TCoOrd(1e-13, -1e-13, 0).IsZero());
  // A vector of no length stays zero; dividing by its length would give NaN.
  EXPECT_TRUE(TCoOrd().UnitVector().IsZero());
  EXPECT_NEAR(TCoOrd(3, 4, 0).UnitVector().x, 0.6, 1e-15);
}

// A NaN component counts as not yet set: it is replaced by the other point's number, and it never
// overwrites one. Plain comparisons with NaN are false, so a simple "if less" would leave x at NaN
// here.
TEST(CoOrd, SetMinAndSetMaxIgnoreNaN) {
  TCoOrd p(NaN, 5, 5);
  p.SetMin(TCoOrd(3, NaN, 7));
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 5);
  EXPECT_EQ(p.z, 5);
  TCoOrd q(NaN, 5, 5);
  q.SetMax(TCoOrd(3, NaN, 7));
  EXPECT_EQ(q.x, 3);
  EXPECT_EQ(q.y, 5);
  EXPECT_EQ(q.z, 7);
}

TEST(CoOrd, RotateTurnsAboutTheOriginInBothDirections) {
  const double a = std::numbers::pi / 2;
  TCoOrd r = TCoOrd(1, 0, 4).Rotate(adClockwise, a);
  // The cosine of the double nearest pi / 2 is about 6e-17, not 0, hence the small tolerance. The
  // z is compared exactly because the rotation must not touch it.
  EXPECT_NEAR(r.x, 0, 1e-15);
  EXPECT_NEAR(r.y, -1, 1e-15);
  EXPECT_EQ(r.z, 4);
  r = TCoOrd(0, 1, 4).Rotate(adClockwise, a);
  EXPECT_NEAR(r.x, 1, 1e-15);
  EXPECT_NEAR(r.y, 0, 1e-15);
  r = TCoOrd(1, 0, 4).Rotate(adAntiClockwise, a);
  EXPECT_NEAR(r.x, 0, 1e-15);
  EXPECT_NEAR(r.y, 1, 1e-15);
}

TEST(CoOrd, SideOfLineAndSegmentCrossing) {
  const TCoOrd a(0, 0, 0), b(10, 0, 0);
  // Sides are seen when looking from a to b, so with b along +x the left side is +y.
  EXPECT_EQ(TCoOrd(5, 1, 0).WhichSide(a, b, 0), wsLeft);
  EXPECT_EQ(TCoOrd(5, -1, 0).WhichSide(a, b, 0), wsRight);
  EXPECT_EQ(TCoOrd(5, 0, 0).WhichSide(a, b, 0), wsOn);
  // OnLine treats the line as endless: x = 20 lies well past b. It also forgives an offset of
  // 1e-7.
  EXPECT_TRUE(TCoOrd(20, 1e-7, 0).OnLine(a, b));

  const TCoOrd line[2] = {a, b};
  struct Case {
    TCoOrd from, to;
    bool crosses;
  } cases[] = {
      {{5, -1, 0}, {5, 1, 0}, true},    // clean crossing
      {{5, 0, 0}, {5, 3, 0}, true},     // touching end counts
      {{2, 0, 0}, {8, 0, 0}, false},    // collinear never crosses
      {{5, 1, 0}, {6, 3, 0}, false},    // both on one side
      {{11, -1, 0}, {11, 1, 0}, false}, // beyond the end of the line
  };
  for (const Case& c : cases) EXPECT_EQ(c.from.Intersection(c.to, line), c.crosses);
}

TEST(CoOrd, ArithmeticDistancesAndMatrix) {
  const TCoOrd p(1, 2, 3), q(4, 6, 3);
  EXPECT_EQ(p + q, TCoOrd(5, 8, 6));
  EXPECT_EQ(q - p, TCoOrd(3, 4, 0));
  EXPECT_EQ(p + (T2DCoOrd{1, 1}), TCoOrd(2, 3, 3));
  EXPECT_EQ(2.0 * p, TCoOrd(2, 4, 6));
  EXPECT_EQ(p / 2, TCoOrd(0.5, 1, 1.5));
  EXPECT_DOUBLE_EQ(p.Dist2D(q), 5);
  EXPECT_FLOAT_EQ(p.Dist2DSqr(q), 25);
  // Slope is rise over horizontal distance: z climbs 5 over a plan distance of 5.
  EXPECT_DOUBLE_EQ(p.Slope(TCoOrd(4, 6, 8)), 1);
  // Adds the scaled x and y only: 1 + 2 * 1 = 3 and 2 + 2 * 1 = 4, while z stays 3 despite the 9.
  EXPECT_EQ(p.MultiplyXY(2, TCoOrd(1, 1, 9)), TCoOrd(3, 4, 3));
  TMatrix3D m;
  m(1, 2) = 2;  // x' = x + 2y
  m(1, 4) = 100;  // translation is not applied
  // The first index selects the output component, so x' = 1 + 2 * 2 = 5. This is the transpose of
  // the row-vector convention used by Turn in VectorTypesTest.cpp. That y and z pass through
  // unchanged shows that a new matrix starts as the identity in its upper 3 x 3.
  EXPECT_EQ(p * m, TCoOrd(5, 2, 3));
  // The two corners may be given in any order: here x runs from 10 down to 0.
  EXPECT_TRUE(TCoOrd(5, 5, 0).InRange(TCoOrd(10, 0, 0), TCoOrd(0, 10, 0)));
  EXPECT_FALSE(TCoOrd(11, 5, 0).InRange(TCoOrd(10, 0, 0), TCoOrd(0, 10, 0)));
}

TEST(CoOrd, StreamsThreeLittleEndianDoubles) {
  TMemoryStream s;
  TCoOrd p(1.5, -2, 1e300);
  p.StreamData(rwWrite, s);
  ASSERT_EQ(s.Size(), 24);
  EXPECT_EQ(s.Bytes()[7], 0x3F);  // 1.5 = 3FF8000000000000
  EXPECT_EQ(s.Bytes()[6], 0xF8);
  // The write left the position after the 24 bytes, so it must go back to the start before
  // reading.
  s.SetPosition(0);
  TCoOrd r;
  r.DataRead(CurrentFileVersion(), s);
  EXPECT_EQ(r.x, 1.5);
  EXPECT_EQ(r.y, -2);
  EXPECT_EQ(r.z, 1e300);
}

TEST(CoOrd, TextAndDxfUseTheProcessDecimalSeparator) {
  const TCoOrd p(1.23456, -2, 1000.5);
  // The argument separates the coordinates, while the decimal sign comes from the process
  // settings. This line must run before the comma scope begins.
  EXPECT_EQ(p.ToString(QLatin1Char(',')), QStringLiteral("1.2346,-2.0000,1000.5000"));
  TDecimalSeparatorScope comma(QLatin1Char(','));
  EXPECT_EQ(p.ToString(QLatin1Char(';')), QStringLiteral("1,2346;-2,0000;1000,5000"));
  {
    // DXF text needs a decimal point whatever the user's settings, so a nested scope overrides the
    // comma. When it ends, the comma must be back, which the last check of this test confirms.
    TDecimalSeparatorScope point(QLatin1Char('.'));
    TTempDir dir;
    TTextFile file;
    ASSERT_TRUE(file.OpenWrite(dir.File(QStringLiteral("p.dxf"))));
    p.WriteDXF(file);
    file.Close();
    TMemoryStream bytes;
    bytes.LoadFromFile(dir.File(QStringLiteral("p.dxf")));
    const std::string text(bytes.Bytes().begin(), bytes.Bytes().end());
    EXPECT_EQ(text, "10\r\n1.235\r\n20\r\n-2.000\r\n30\r\n1000.500\r\n");
  }
  EXPECT_EQ(FormatSettings().DecimalSeparator, QLatin1Char(','));
}

TEST(LocationLimits, AccumulationFromAnEmptyBox) {
  TLocationLimits box;
  // An empty box is inside out, minimum +Inf and maximum -Inf, as the result for an empty list
  // below shows. The first point therefore becomes both corners without a special case.
  box.SetInfinity();
  box.SetLimits(TCoOrd(1, 2, 3));
  EXPECT_EQ(box.Minimum, TCoOrd(1, 2, 3));
  EXPECT_EQ(box.Maximum, TCoOrd(1, 2, 3));
  box.SetLimits(TCoOrd(-1, 5, NaN));
  EXPECT_EQ(box.Minimum, TCoOrd(-1, 2, 3));
  EXPECT_EQ(box.Maximum, TCoOrd(1, 5, 3));
  // The radius is half the longest side, not half the diagonal: the sides are 2, 3 and 0, giving
  // 1.5.
  EXPECT_DOUBLE_EQ(box.Radius(), 1.5);
  EXPECT_EQ(box.Centroid(), TCoOrd(0, 3.5, 3));

  TLocationLimits a = TLocationLimits::Create(TCoOrd(0, 0, 0), TCoOrd(1, 1, 1));
  TLocationLimits b = TLocationLimits::Create(TCoOrd(5, 5, 5), TCoOrd(2, -3, 0));
  TLocationLimits all = TLocationLimits::GetLimits({a, b});
  EXPECT_EQ(all.Minimum, TCoOrd(0, -3, 0));
  EXPECT_EQ(all.Maximum, TCoOrd(5, 5, 5));
  TLocationLimits none = TLocationLimits::GetLimits({});
  EXPECT_EQ(none.Minimum.x, Inf);
  EXPECT_EQ(none.Maximum.x, -Inf);
}

TEST(LocationLimits, ValidateOverlapAndEnsure) {
  TLocationLimits box;
  box.Minimum.SetNaN();
  box.Maximum.SetNaN();
  box.Validate();
  EXPECT_EQ(box.Minimum, TCoOrd(0, 0, 0));
  EXPECT_EQ(box.Maximum, TCoOrd(100, 100, 0));

  const TLocationLimits a = TLocationLimits::Create(TCoOrd(0, 0, 0), TCoOrd(1, 1, 0));
  const TLocationLimits edge = TLocationLimits::Create(TCoOrd(1, 0, 0), TCoOrd(2, 1, 0));
  const TLocationLimits apart = TLocationLimits::Create(TCoOrd(1.5, 0, 0), TCoOrd(2, 1, 0));
  // Contains2D tests for overlap, not containment: edge reaches x = 2, outside a, and only shares
  // the border x = 1.
  EXPECT_TRUE(a.Contains2D(edge));
  EXPECT_TRUE(edge.InRange2D(a));
  EXPECT_FALSE(a.Contains2D(apart));

  TLocationLimits swapped;
  // Minimum is (5, 0, 9) and maximum (1, 4, 2). EnsureValues orders each axis on its own, so x and
  // z swap while y stays.
  swapped.SetValues(5, 0, 9, 1, 4, 2);
  swapped.EnsureValues();
  EXPECT_EQ(swapped.Minimum, TCoOrd(1, 0, 2));
  EXPECT_EQ(swapped.Maximum, TCoOrd(5, 4, 9));
}

TEST(Limits, RatioOfAnEmptyRangeIsZero) {
  TLimits l = TLimits::Create(3, 3);
  // With Min equal to Max the ratio would divide by zero, so 0 is returned. After widening to
  // 1..5, the value 2 gives (2 - 1) / 4 = 0.25.
  EXPECT_EQ(l.Ratio(10), 0);
  l.AssignValue(5);
  l.AssignValue(1);
  EXPECT_EQ(l.Min, 1);
  EXPECT_EQ(l.Max, 5);
  EXPECT_FLOAT_EQ(l.Ratio(2), 0.25f);
}

TEST(ColorVesk, ConstructionAndChannels) {
  EXPECT_EQ(TColorVesk::Create().IntColor, 0xFFFFFFFFu);
  EXPECT_EQ(TColorVesk::Create(1.0f, 1.0f, 1.0f, 1.0f).IntColor, 0xFFFFFFFFu);
  EXPECT_EQ(TColorVesk::Create(0.5f, 0.0f, 0.0f, 0.0f).GetRed(), 128);  // 127.5 rounds to even 128
  // Red sits in the lowest byte and alpha in the highest, so 0x00123456 has red 0x56. Color()
  // leaves the alpha out.
  const TColorVesk c = TColorVesk::Create(0x00123456, 0x80);
  EXPECT_EQ(c.GetRed(), 0x56);
  EXPECT_EQ(c.GetGreen(), 0x34);
  EXPECT_EQ(c.GetBlue(), 0x12);
  EXPECT_EQ(c.GetAlpha(), 0x80);
  EXPECT_EQ(c.Color(), 0x00123456);
  EXPECT_EQ(TColorVesk::GetColor(1, 2, 3), 0xFF030201u);
}

TEST(ColorVesk, ArithmeticAndInterpolation) {
  // The casts select the overload taking bytes; Create also accepts floats from 0 to 1.
  const TColorVesk a = TColorVesk::Create(uint8_t(200), uint8_t(10), uint8_t(0), uint8_t(255));
  const TColorVesk b = TColorVesk::Create(uint8_t(100), uint8_t(20), uint8_t(255), uint8_t(255));
  const TColorVesk sum = a + b;
  EXPECT_EQ(sum.GetRed(), 44);  // modulo 256
  EXPECT_EQ(sum.GetBlue(), 255);
  const TColorVesk diff = a - b;
  EXPECT_EQ(diff.GetRed(), 100);
  // Channels wrap separately without borrowing from their neighbours: 10 - 20 = -10 becomes 246.
  EXPECT_EQ(diff.GetGreen(), 246);
  EXPECT_EQ(diff.GetAlpha(), 0);
  EXPECT_EQ((0.5 * b).GetRed(), 50);
  const TColorVesk mid = TColorVesk::Interpolate(0.5, {a, b});
  EXPECT_EQ(mid.GetRed(), 150);
  EXPECT_EQ(mid.GetGreen(), 15);
  EXPECT_EQ(mid.GetBlue(), 128);  // 127.5 to even
  // Alpha is not interpolated: it comes out as 0 although both inputs hold 255.
  EXPECT_EQ(mid.GetAlpha(), 0);
  const TVector v = b.Vector();
  EXPECT_FLOAT_EQ(v.X, 100 / 255.0f);
}

TEST(StartEndIndex, PercentIsClamped) {
  TStartEndIndex r;
  EXPECT_EQ(r.StartIndex, 0);
  EXPECT_EQ(r.EndIndex, 0);
  r.EndIndex = 9;
  // Percent counts the current index as done: (0 + 1) of 10 items is 10. Index -5 would give -40
  // and 50 would give 510, hence the clamping to 0..100.
  EXPECT_EQ(r.Percent(0), 10);
  EXPECT_EQ(r.Percent(9), 100);
  EXPECT_EQ(r.Percent(-5), 0);
  EXPECT_EQ(r.Percent(50), 100);
  EXPECT_TRUE(r.IsFinal(9));
  const TStartEndIndex moved = r - 3;
  EXPECT_EQ(moved.StartIndex, -3);
  EXPECT_EQ(moved.EndIndex, 6);
  TStartEndIndex empty{5, 4};
  EXPECT_FALSE(empty.Valid());
  // The range 5..4 has a count of zero, so the percentage must be caught before the division.
  EXPECT_EQ(empty.Percent(5), 0);
}

// These variables are shared by the whole process, so the check holds only while no test run
// earlier has changed them.
TEST(UnitVariables, StartValues) {
  EXPECT_TRUE(AddStringVertices);
  EXPECT_EQ(TotalNodeCount, 100);
  EXPECT_EQ(NodeSegmentCount, 5);
  EXPECT_FLOAT_EQ(NodeSpacing, 20.0f);
}

}  // namespace VarsTest
