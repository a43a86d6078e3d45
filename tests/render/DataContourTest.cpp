// Contour settings: which contours exist and which are major, limits, the
// property lines and the stored layout.
#include <gtest/gtest.h>

#include <limits>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/ValueListStrings.h"
#include "render/DataContour.h"
#include "tests/core/LocaleScope.h"

namespace DataContourTest {

// Appends the in-memory bytes of Value, so size and byte order are those of the host type. Callers
// in the layout test name T explicitly because the literal alone would pick it wrongly:
// Put<double>(expected, 0) adds eight bytes, while a deduced int would add only sizeof(int).
template <class T>
void Put(std::vector<uint8_t>& Bytes, T Value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&Value);
  Bytes.insert(Bytes.end(), p, p + sizeof(T));
}

// Ten bytes a pen: style and mode take one byte each, then colour and width take four each, with
// no padding between them.
void PutPen(std::vector<uint8_t>& Bytes, TPenStyle Style, TPenMode Mode, TColor Colour, int32_t Width) {
  Put<uint8_t>(Bytes, Style);
  Put<uint8_t>(Bytes, Mode);
  Put<int32_t>(Bytes, Colour);
  Put<int32_t>(Bytes, Width);
}


TEST(DataContour, MajorContoursFallOnTheMajorInterval) {
  struct TCase {
    double Origin, Major, Value;
    bool IsMajor;
  };
  // NaN stands for a value that lies on no grid. It must come out as a minor contour.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A value is major when (Value - Origin) / Major is whole: with origin 2.5 and interval 5, 7.5
  // gives 1 and -2.5 gives -1, but 5 gives 0.5. In doubles 0.6 / 0.2 comes out just under 3, so
  // plain truncation would see 2 and a remainder.
  const TCase cases[] = {
      {0, 5, 10, true},   {0, 5, 15, true},    {0, 5, 11, false},  {0, 5, 0, true},  {0, 5, -5, true},
      {0, 5, nan, false}, {2.5, 5, 7.5, true}, {2.5, 5, -2.5, true}, {2.5, 5, 5, false},
      // Quotients a rounding error below a whole number are major too.
      {0, 0.2, 0.6, true}, {0, 0.1, 0.3, true}, {0, 0.2, 0.7, false}, {0, 0.2, 1.0, true},
      {0, 0.5, 1234.5, true}, {0, 0.5, 1234.25, false},
  };
  for (const TCase& c : cases) {
    TDataContour contour;
    contour.MajorContourOrigin = c.Origin;
    contour.SetMajorInterval(c.Major);
    EXPECT_EQ(contour.IsMajorContour(c.Value), c.IsMajor) << c.Origin << " " << c.Major << " " << c.Value;
    // Compares addresses, not pen values, so ContourPen has to return the contour's own pen object
    // and not an equal copy.
    EXPECT_EQ(&contour.ContourPen(c.Value), c.IsMajor ? &contour.MajorContourPen() : &contour.MinorContourPen());
  }
}

TEST(DataContour, IntervalsHaveFloorsAndChangeOnlyBeyondTheTolerance) {
  TDataContour contour;
  EXPECT_EQ(contour.MinorContourPen().Color, 0x808080);
  EXPECT_EQ(contour.MajorContourPen().Color, 0x0000FF);
  EXPECT_EQ(contour.MinorInterval(), 1.0);
  EXPECT_EQ(contour.MajorInterval(), 5.0);
  // A step of 1e-13 from the default 1.0 is within the tolerance, so it does not count as a change
  // and the flag stays clear.
  contour.SetMinorInterval(1.0 + 1e-13);
  EXPECT_FALSE(contour.DataChanged);
  // Both settings lie below their floors: the minor interval reads back as 0.01 and the major one
  // as 0.05.
  contour.SetMinorInterval(0);
  contour.SetMajorInterval(0.01);
  EXPECT_TRUE(contour.DataChanged);
  EXPECT_EQ(contour.MinorInterval(), 0.01);
  EXPECT_EQ(contour.MajorInterval(), 0.05);
  // The floor is applied on reading. The stored field keeps the 0 that was set, which is also what
  // goes into the stream.
  EXPECT_EQ(contour.StoredMinorInterval(), 0);
  EXPECT_TRUE(contour.IsMajorContour(0.15));

  // Eleven contours leave ten gaps, so the minor interval is 100 / 10 = 10. The major interval
  // becomes the whole range, and the two limits are kept as start and end values.
  contour.SetContourIntervals(0, 100, 11);
  EXPECT_EQ(contour.MinorInterval(), 10);
  EXPECT_EQ(contour.MajorInterval(), 100);
  EXPECT_EQ(contour.StartValue, 0);
  EXPECT_EQ(contour.EndValue, 100);
  // The limits are given in descending order and still yield a positive interval: two contours
  // have one gap, |20 - 100| / 1 = 80, which is the minor and the major interval alike.
  contour.SetContourIntervals(100, 20, 1);  // fewer than two contours count as two
  EXPECT_EQ(contour.MinorInterval(), 80);
  EXPECT_EQ(contour.MajorInterval(), 80);
}

TEST(DataContour, LimitsAreClippedAndMovedOntoTheContourGrid) {
  struct TCase {
    double Offset;
    bool UseStart, UseEnd;
    double Lo, Hi, ExpectedLo, ExpectedHi;
  };
  // With the default minor interval of 1, a limit is clipped first and then cut to a whole number
  // of intervals from the offset. For offset 0.5, 98.2 - 0.5 = 97.7 is cut to 97 and gives 97.5.
  // The cut is a truncation, so -3.7 becomes -3, where a floor would give -4.
  const TCase cases[] = {
      {0, false, false, 3.7, 98.2, 3, 98},
      {0.5, false, false, 3.7, 98.2, 3.5, 97.5},
      {0, false, false, -3.7, 5, -3, 5},  // toward the offset from below
      {0, true, false, 3.7, 98.2, 10, 98},
      {0, false, true, 3.7, 98.2, 3, 50},
  };
  for (const TCase& c : cases) {
    TDataContour contour;
    contour.StartOffset = c.Offset;
    contour.UseStartValue = c.UseStart;
    // Start and end values are set in every row, so the rows with the flags off also show that a
    // value is ignored until its flag is on.
    contour.StartValue = 10;
    contour.UseEndValue = c.UseEnd;
    contour.EndValue = 50;
    std::vector<double> limits{c.Lo, c.Hi};
    // GetLimits changes the caller's vector in place and returns a reference to that same vector,
    // so a caller that still needs the raw data limits must copy them first.
    const std::vector<double>& result = contour.GetLimits(limits);
    EXPECT_EQ(&result, &limits);
    EXPECT_DOUBLE_EQ(limits[0], c.ExpectedLo);
    EXPECT_DOUBLE_EQ(limits[1], c.ExpectedHi);
  }
}

TEST(DataContour, AssignCopiesSettingsButNotTheKindOrChangedFlag) {
  TDataContour source;
  source.MinorContourPen() = TPen{psDash, pmXor, 0x010203, 3};
  source.MajorContourPen().Width = 4;
  source.StartOffset = 0.25;
  source.MajorContourOrigin = 2;
  source.UseStartValue = source.UseEndValue = true;
  source.StartValue = -1;
  source.EndValue = 9;
  // These intervals differ from the defaults 1 and 5 by more than the tolerance, which is what
  // makes the copy's setters raise its DataChanged flag below.
  source.SetMinorInterval(0.5);
  source.SetMajorInterval(2.5);
  source.ContourType = ctInitValue;
  TDataContour copy;
  copy.Assign(&source);
  // Assigning null must leave the target as it was. The checks come after this call, so they cover
  // both the copy and the null case.
  copy.Assign(nullptr);
  EXPECT_EQ(copy.MinorContourPen(), source.MinorContourPen());
  EXPECT_EQ(copy.MajorContourPen().Width, 4);
  EXPECT_EQ(copy.StartOffset, 0.25);
  EXPECT_EQ(copy.MajorContourOrigin, 2);
  EXPECT_TRUE(copy.UseStartValue && copy.UseEndValue);
  EXPECT_EQ(copy.StartValue, -1);
  EXPECT_EQ(copy.EndValue, 9);
  EXPECT_EQ(copy.MinorInterval(), 0.5);
  EXPECT_EQ(copy.MajorInterval(), 2.5);
  // The source was set to ctInitValue, yet the copy keeps the kind it was created with.
  EXPECT_EQ(copy.ContourType, ctValue);
  EXPECT_TRUE(copy.DataChanged);  // through the interval setters
}

TEST(DataContour, PropertyLines) {
  // Fixes the decimal and thousands separators, as the expected text "2,500.000" and the parsing
  // of "1,250.5" depend on them.
  TLocaleScope scope(QLatin1Char('.'), QLatin1Char(','));
  TDataContour contour;
  contour.SetMinorInterval(2500);
  contour.MajorContourPen().Style = psInsideFrame;  // a style without a name
  TValueListStrings editor;
  contour.SetPropertyEditorData(QStringLiteral("Pond"), &editor);
  QStringList keys, values;
  // Row order matters to the rest of the test, which addresses rows by index: 0 to 3 are the minor
  // interval, colour, width and style, 4 to 7 the same for the major contour.
  for (int i = 0; i < editor.Count(); ++i) {
    keys << editor.Key(i);
    values << editor.Value(i);
  }
  EXPECT_EQ(keys, (QStringList{"Pond Minor Contour Interval", "Pond Minor Contour Colour", "Pond Minor Contour Width",
                               "Pond Minor Contour Style", "Pond Major Contour Interval", "Pond Major Contour Colour",
                               "Pond Major Contour Width", "Pond Major Contour Style"}));
  // The last value is empty because psInsideFrame has no name to show.
  EXPECT_EQ(values, (QStringList{"2,500.000", "Gray", "1", "Solid", "5.000", "Red", "1", ""}));
  EXPECT_EQ(editor.ItemProp(2).EditMask, QStringLiteral("00;0; "));
  EXPECT_EQ(editor.ItemProp(3).PickList,
            (QStringList{"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot", "Clear"}));

  // Typed text may carry thousands separators, so this has to read back as 1250.5.
  editor.SetValue(0, QStringLiteral("1,250.5"));
  editor.SetValue(1, QStringLiteral("Navy"));
  editor.SetValue(2, QStringLiteral("3"));
  editor.SetValue(3, QStringLiteral("Dash Dot"));
  editor.SetValue(7, QStringLiteral("Wavy"));  // not a style: solid
  TDataContour read;
  read.GetPropertyEditorData(QStringLiteral("Pond"), &editor);
  EXPECT_EQ(read.MinorInterval(), 1250.5);
  // Navy is 0x800000 because TColor keeps blue in the high byte and red in the low one. The pen
  // mode has no property line, so it stays at pmCopy.
  EXPECT_EQ(read.MinorContourPen(), (TPen{psDashDot, pmCopy, 0x800000, 3}));
  EXPECT_EQ(read.MajorContourPen().Style, psSolid);
  // A width that is not a number raises an error, unlike the unknown style name above, which
  // quietly falls back to solid.
  editor.SetValue(6, QStringLiteral("thick"));
  EXPECT_THROW(read.GetPropertyEditorData(QStringLiteral("Pond"), &editor), EConvertError);
}

TEST(DataContour, StoredLayout) {
  TDataContour contour;
  contour.UseEndValue = true;
  contour.StartValue = -10;
  contour.EndValue = 300;
  contour.SetMinorInterval(0);  // the stored field, not the floored value
  contour.SetMajorInterval(25);
  contour.StartOffset = 0.5;
  contour.MajorContourOrigin = 1.5;
  contour.MajorContourPen().Width = 2;
  TMemoryStream stream;
  contour.StreamData(rwWrite, TFileVersion::Create(), stream);
  // The block is 70 bytes: two flags, six doubles (start, end, minor interval, major interval,
  // offset, origin) and two pens of ten bytes, minor before major. A change of order or width here
  // would make stored files unreadable.
  std::vector<uint8_t> expected;
  Put<uint8_t>(expected, 0);  // use start value
  Put<uint8_t>(expected, 1);  // use end value
  Put<double>(expected, -10);
  Put<double>(expected, 300);
  Put<double>(expected, 0);
  Put<double>(expected, 25);
  Put<double>(expected, 0.5);
  Put<double>(expected, 1.5);
  PutPen(expected, psSolid, pmCopy, 0x808080, 1);
  PutPen(expected, psSolid, pmCopy, 0x0000FF, 2);
  EXPECT_EQ(stream.Bytes(), expected);

  TDataContour read;
  // Writing leaves the position at the end, so the stream must be rewound before it is read.
  stream.SetPosition(0);
  read.StreamData(rwRead, TFileVersion::Create(), stream);
  EXPECT_TRUE(read.UseEndValue);
  EXPECT_EQ(read.StoredMinorInterval(), 0);
  EXPECT_EQ(read.MinorInterval(), 0.01);
  EXPECT_EQ(read.MajorContourOrigin, 1.5);
  EXPECT_EQ(read.MajorContourPen().Width, 2);
  // Reading leaves the flag clear even though the major interval goes from 5 to 25, unlike Assign,
  // which raises it.
  EXPECT_FALSE(read.DataChanged);

  // A stream that ends before the block keeps every default.
  TDataContour fresh;
  TMemoryStream empty;
  fresh.StreamData(rwRead, TFileVersion::Create(), empty);
  EXPECT_EQ(fresh.EndValue, 10000.0);
  EXPECT_EQ(fresh.MajorContourPen().Color, 0x0000FF);
}

TEST(ContourLine, VertexAndEdgeForms) {
  TContourLine line = TContourLine::Create({1, 2, 3}, {4, 5, 6});
  // Elevation is the z of the first vertex; the second one here has z = 6.
  EXPECT_EQ(line.Elevation(), 3);
  EXPECT_EQ(line.glCoOrds(), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  // Only the second vertex is replaced. The numbers are exact in float, so the conversion to
  // TCoOrd can be compared for equality.
  line.SetEndCoOrd(TCoOrd(7.5, 8, 9));
  const auto edge = line.ToEdgeCoOrds();
  EXPECT_EQ(edge[0], TCoOrd(1, 2, 3));
  EXPECT_EQ(edge[1], TCoOrd(7.5, 8, 9));
  EXPECT_TRUE(ContourLinesToEdgeCoOrds({}).empty());
  // Each line gives one edge, in the order of the input.
  const auto edges = ContourLinesToEdgeCoOrds({line, TContourLine::Create({0, 0, 1}, {1, 1, 1})});
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[1][0], TCoOrd(0, 0, 1));
}

}  // namespace DataContourTest
