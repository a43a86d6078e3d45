// Interval shading: colour blending, value-bar label steps, property lines,
// the stored layout across its version gates and the shading colours file.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "core/IntervalShading.h"
#include "core/Stream.h"
#include "core/ValueListStrings.h"
#include "tests/core/LocaleScope.h"
#include "tests/core/SettingsFixture.h"

namespace IntervalShadingTest {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

std::vector<uint8_t> Written(TIntervalShading& Shading, TFileVersion Version) {
  TMemoryStream stream;
  Shading.StreamData(rwWrite, Version, stream);
  return stream.Bytes();
}

template <class T>
void Put(std::vector<uint8_t>& Bytes, T Value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&Value);
  Bytes.insert(Bytes.end(), p, p + sizeof(T));
}

// A value-bar source with a fixed range.
class TRange : public TIntervalRender {
 public:
  TRange(float AMin, float AMax) : FMin(AMin), FMax(AMax) {}
  std::vector<TIntervalElevation> Intervals() const override { return {}; }
  float MaxValue() const override { return FMax; }
  float MinValue() const override { return FMin; }
  QString Title() const override { return {}; }

 private:
  float FMin, FMax;
};

// Restores the program-wide colour pairs a test changes.
class TDefaultPairsScope {
 public:
  TDefaultPairsScope() : FShading(DefaultShadingColours()), FValue(DefaultValShadingColours()) {}
  ~TDefaultPairsScope() {
    DefaultShadingColours() = FShading;
    DefaultValShadingColours() = FValue;
  }

 private:
  TShadingColours FShading, FValue;
};


TEST(IntervalShading, BlendsTheColoursOverTheElevations) {
  TIntervalShading shading(ioElevation);
  ASSERT_EQ(shading.StartColour(), 0x00FF00);
  ASSERT_EQ(shading.EndColour(), 0x004080);
  struct TCase {
    double Elevation;
    TColor Expected;
  };
  const TCase cases[] = {
      {0, 0x00FF00},      // the start colour
      {100, 0x004080},    // the end colour
      {-50, 0x00FF00},    // beyond the start
      {150, 0x004080},    // beyond the end
      {NaN, 0x00FF00},    // a missing value
      {Inf, 0x004080},
      {50, 0x009F40},     // red 64, green 255 + Round(-95.5) = 159: ties go to even
      {25, 0x00CF20},     // red Round(32), green 255 + Round(-47.75) = 207
  };
  for (const TCase& c : cases) EXPECT_EQ(shading.InterpolateColour(c.Elevation), c.Expected) << c.Elevation;

  // Equal start and end elevations give the midway colour except for NaN.
  shading.SetElevations({10, 10});
  EXPECT_EQ(shading.InterpolateColour(-1000), 0x009F40);
  EXPECT_EQ(shading.InterpolateColour(10), 0x009F40);
  EXPECT_EQ(shading.InterpolateColour(NaN), 0x00FF00);

  // A range running downwards blends the other way; the top byte of a
  // colour is dropped, never looked up as a system colour.
  shading.SetElevations({100, 0});
  shading.SetColours({static_cast<TColor>(0x050000FF), 0x00FF0000});
  EXPECT_EQ(shading.InterpolateColour(100), 0x0000FF);
  EXPECT_EQ(shading.InterpolateColour(0), 0xFF0000);
  EXPECT_EQ(shading.InterpolateColour(75), 0x4000BF);
}

TEST(IntervalShading, LegendStepIsAWholeNumberOfTheTenthsDecade) {
  struct TCase {
    float Min, Max, Step;
  };
  const TCase cases[] = {
      {0, 25, 3}, {0, 250, 30}, {0, 0.5f, 0.05f}, {0, 1000, 100}, {0, 0, 1}, {5, 12, 0.7f},
      // A maximum below the minimum, which the shading dialog lets a user
      // enter, is stepped by its width rather than searched for ever.
      {100, 0, 10}, {25, -250, 30},
      {0, std::numeric_limits<float>::quiet_NaN(), 1}, {0, std::numeric_limits<float>::infinity(), 1},
  };
  for (const TCase& c : cases) EXPECT_FLOAT_EQ(TRange(c.Min, c.Max).LegendInterval(), c.Step) << c.Min << " " << c.Max;
}

TEST(IntervalShading, NotSetWhileAtTheRangeAndColoursItWasMadeWith) {
  const TShadingColours previous = DefaultShadingColours();
  TIntervalShading made(ioElevation);
  // The default pair changes after the shading was made: it is still a
  // shading nobody set, under the old pair and under the new one.
  DefaultShadingColours() = {0x112233, 0x445566};
  EXPECT_FALSE(made.Initialised());
  made.SetShading({0, 100}, {0x112233, 0x445566});
  EXPECT_FALSE(made.Initialised());
  struct TCase {
    const char* What;
    float Start, End;
    TColor Low, High;
    bool Set;
  } cases[] = {
      {"another range", 0, 99.5f, 0x112233, 0x445566, true},
      {"another colour", 0, 100, 0x112233, 0x445567, true},
      {"the old pair mixed with the new", 0, 100, previous[0], 0x445566, true},
      {"the old pair", 0, 100, previous[0], previous[1], false},
  };
  for (const TCase& c : cases) {
    made.SetShading({c.Start, c.End}, {c.Low, c.High});
    EXPECT_EQ(made.Initialised(), c.Set) << c.What;
  }
  DefaultShadingColours() = previous;
}

TEST(IntervalShading, SettersRecordOnlyRealChanges) {
  TIntervalShading shading(ioElevationDifference);
  EXPECT_FALSE(shading.DataChanged());
  EXPECT_EQ(shading.IntervalCount(), 50);
  EXPECT_DOUBLE_EQ(shading.ElevationInterval(), 2);
  EXPECT_EQ(shading.Title(), QStringLiteral("Depth"));
  EXPECT_EQ(TIntervalShading(ioElevation).Title(), QStringLiteral("Elevation"));

  shading.SetStartElevation(0);
  shading.SetEndElevation(100.00001f);  // within the Single tolerance
  shading.SetStartColour(0x00FF00);
  EXPECT_FALSE(shading.DataChanged());
  EXPECT_FALSE(shading.Initialised());

  shading.SetStartElevation(20);
  EXPECT_TRUE(shading.DataChanged());
  EXPECT_DOUBLE_EQ(shading.ElevationInterval(), 80.0 / 50);
  EXPECT_TRUE(shading.Initialised());
  shading.SetIntervalCount(0);
  EXPECT_EQ(shading.ElevationInterval(), 0);

  shading.SetDataChanged(false);
  shading.SetEndColour(0x123456);
  EXPECT_TRUE(shading.DataChanged());

  TIntervalShading copy(ioElevationDifferenceNotZero);
  copy.AssignFrom(shading);
  EXPECT_EQ(copy.StartElevation(), 20);
  EXPECT_EQ(copy.EndColour(), 0x123456);
  EXPECT_EQ(copy.IntervalCount(), 0);
  EXPECT_EQ(copy.Option, ioElevationDifferenceNotZero);
  EXPECT_FALSE(copy.DataChanged());
  EXPECT_EQ(copy.Intervals(), (std::vector<TIntervalElevation>{{0x00FF00, 20}, {0x123456, 100}}));
}

TEST(IntervalShading, PropertyLinesCarryTwoBlanksAndReadBackWithoutSeparators) {
  for (const TLocaleCase& locale : {kEnglish, kGerman}) {
    SCOPED_TRACE(locale.Name);
    TLocaleScope scope(locale.Decimal, locale.Thousand);
    TIntervalShading shading(ioElevation);
    shading.SetShading({1250, 2500.5f}, {0x0000FF, 0x00FFFF});
    TValueListStrings editor;
    shading.SetPropertyEditorData(QStringLiteral("Surface"), &editor);
    ASSERT_EQ(editor.Count(), 4);
    EXPECT_EQ(editor.Key(0), QStringLiteral("Surface  Shading Min Elev"));
    EXPECT_EQ(editor.Key(1), QStringLiteral("Surface  Shading Min Elev Colour"));
    EXPECT_EQ(editor.Key(2), QStringLiteral("Surface  Shading Max Elev"));
    EXPECT_EQ(editor.Key(3), QStringLiteral("Surface  Shading Max Elev Colour"));
    const QString expected = locale.Decimal == QLatin1Char('.') ? QStringLiteral("1,250.000") : QStringLiteral("1.250,000");
    EXPECT_EQ(editor.Value(0), expected);
    EXPECT_EQ(editor.Value(1), QStringLiteral("Red"));
    EXPECT_EQ(editor.Value(3), QStringLiteral("Yellow"));
    EXPECT_EQ(editor.ItemProp(1).EditStyle, esEllipsis);
    EXPECT_EQ(editor.ItemProp(0).EditStyle, esSimple);

    editor.SetValue(2, locale.Decimal == QLatin1Char('.') ? QStringLiteral("12,345.5") : QStringLiteral("12.345,5"));
    editor.SetValue(3, QStringLiteral("#102030"));
    TIntervalShading read(ioElevation);
    read.GetPropertyEditorData(QStringLiteral("Surface"), &editor);
    EXPECT_EQ(read.StartElevation(), 1250);
    EXPECT_EQ(read.StartColour(), 0x0000FF);
    EXPECT_EQ(read.EndElevation(), 12345.5f);
    EXPECT_EQ(read.EndColour(), 0x302010);
  }
  // Nothing happens without an editor; text that is no number is refused.
  TIntervalShading shading(ioElevation);
  shading.SetPropertyEditorData(QStringLiteral("S"), nullptr);
  shading.GetPropertyEditorData(QStringLiteral("S"), nullptr);
  TValueListStrings editor;
  shading.SetPropertyEditorData(QStringLiteral("S"), &editor);
  editor.SetValue(0, QStringLiteral("low"));
  EXPECT_THROW(shading.GetPropertyEditorData(QStringLiteral("S"), &editor), EConvertError);
}

TEST(IntervalShading, StoredLayout) {
  TIntervalShading shading(ioElevationDifference);
  shading.SetShading({-2.5f, 40}, {0x010203, 0x0A0B0C});
  shading.SetIntervalCount(8);
  // Start colour, end colour, the two elevations as Singles (1.27), the
  // interval count and the option.
  std::vector<uint8_t> expected;
  Put<int32_t>(expected, 0x010203);
  Put<int32_t>(expected, 0x0A0B0C);
  Put<float>(expected, -2.5f);
  Put<float>(expected, 40.0f);
  Put<int32_t>(expected, 8);
  Put<uint8_t>(expected, ioElevationDifference);
  EXPECT_EQ(Written(shading, TFileVersion::Create(1, 27)), expected);
}

TEST(IntervalShading, VersionGatesOfTheStoredLayout) {
  // Elevations are Doubles up to 1.26 and Singles from 1.27; the option
  // byte is stored from 1.5.
  struct TCase {
    int Minor;
    size_t Size;
  };
  const TCase cases[] = {{4, 28}, {5, 29}, {26, 29}, {27, 21}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Minor);
    const TFileVersion version = TFileVersion::Create(1, c.Minor);
    TIntervalShading shading(ioElevationDifferenceNotZero);
    shading.SetShading({1.5f, 99}, {0x111111, 0x222222});
    shading.SetIntervalCount(10);
    const std::vector<uint8_t> bytes = Written(shading, version);
    ASSERT_EQ(bytes.size(), c.Size);
    TIntervalShading read(ioElevation);
    TMemoryStream stream(bytes);
    read.StreamData(rwRead, version, stream);
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(read.StartElevation(), 1.5f);
    EXPECT_EQ(read.EndElevation(), 99.0f);
    EXPECT_EQ(read.StartColour(), 0x111111);
    EXPECT_EQ(read.EndColour(), 0x222222);
    EXPECT_DOUBLE_EQ(read.ElevationInterval(), 97.5 / 10);
    // A file without the option keeps the option given at creation.
    EXPECT_EQ(read.Option, c.Minor >= 5 ? ioElevationDifferenceNotZero : ioElevation);
    EXPECT_FALSE(read.DataChanged());
  }
  // A stream that ends before the block leaves the shading as it was.
  TIntervalShading read(ioElevation);
  TMemoryStream empty;
  read.StreamData(rwRead, TFileVersion::Create(), empty);
  EXPECT_EQ(read.EndElevation(), 100);
  EXPECT_EQ(read.StartColour(), 0x00FF00);
}

// A stored elevation beyond the coordinate range is refused with the
// readers' message (1E300 in a Double was narrowed to an infinity and
// written back as one); NaN, a shading without an elevation, is read.
TEST(IntervalShading, StoredElevationsBeyondTheCoordinateRangeAreRefused) {
  struct TCase {
    int Minor;
    double Start, End;
    const char* Refused;  // the value the message names; nullptr: read
  };
  const TCase cases[] = {
      {26, 1e300, 100, "1E300"}, {26, 0, -1e300, "-1E300"}, {26, Inf, 100, "INF"},   {26, 0, 2e12, "2000000000000"},
      {27, -Inf, 100, "-INF"},   {27, 0, 1099511627776.0, "1099511627776"}, {26, -1e12, 1e12, nullptr}, {26, NaN, 100, nullptr},
      {27, 0, NaN, nullptr},     {27, -1e12, 1e12, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "1." << c.Minor << " " << c.Start << " " << c.End);
    std::vector<uint8_t> bytes;
    Put<int32_t>(bytes, 0x010203);
    Put<int32_t>(bytes, 0x0A0B0C);
    if (c.Minor <= 26) {
      Put<double>(bytes, c.Start);
      Put<double>(bytes, c.End);
    } else {
      Put<float>(bytes, static_cast<float>(c.Start));
      Put<float>(bytes, static_cast<float>(c.End));
    }
    Put<int32_t>(bytes, 10);
    Put<uint8_t>(bytes, ioElevation);
    TIntervalShading read(ioElevation);
    TMemoryStream stream(bytes);
    try {
      read.StreamData(rwRead, TFileVersion::Create(1, c.Minor), stream);
      EXPECT_EQ(c.Refused, nullptr) << "read";
      EXPECT_EQ(stream.Position(), stream.Size());
      EXPECT_EQ(std::isnan(read.StartElevation()), std::isnan(c.Start));
      EXPECT_EQ(std::isnan(read.EndElevation()), std::isnan(c.End));
    } catch (const EReadError& e) {
      ASSERT_NE(c.Refused, nullptr) << e.Message().toStdString();
      EXPECT_EQ(e.Message(), QStringLiteral("The coordinate %1 is out of range: a coordinate must be a finite number no "
                                            "larger than 1E12 in size.")
                                 .arg(QLatin1String(c.Refused)));
    }
  }
}

TEST(NormalColour, SixSinglesNormalFirst) {
  const TNormalColour element = TNormalColour::Create(TCoOrd(0.5, -1, 2), TVector{0.25f, 0.5f, 1.0f});
  const float* data = element.Data();
  EXPECT_EQ(std::vector<float>(data, data + 6), (std::vector<float>{0.5f, -1, 2, 0.25f, 0.5f, 1}));
}

class ShadingColoursFile : public SettingsFolderTest {
 private:
  TDefaultPairsScope FScope;
};

TEST_F(ShadingColoursFile, MissingFileGivesTheBuiltInPairs) {
  DefaultShadingColours() = {1, 2};
  DefaultValShadingColours() = {3, 4};
  InitialiseShadingColours();
  EXPECT_EQ(DefaultShadingColours(), (TShadingColours{0x00FF00, 0x004080}));
  EXPECT_EQ(DefaultValShadingColours(), (TShadingColours{0x00FFFF, 0x000080}));
}

TEST_F(ShadingColoursFile, PairsAreWrittenAsChannelsAndReadBack) {
  DefaultShadingColours() = {0x0A141E, 0x283C50};
  DefaultValShadingColours() = {0x000000, 0xFFFFFF};
  FinaliseShadingColours();
  const QByteArray text = FileBytes(ShadingColoursFileName);
  EXPECT_TRUE(text.contains("[DefaultShading]\r\nLowColRed=30\r\nLowColGreen=20\r\nLowColBlue=10\r\n"
                            "HighColRed=80\r\nHighColGreen=60\r\nHighColBlue=40\r\n"))
      << text.toStdString();
  EXPECT_LT(text.indexOf("[DefaultShading]"), text.indexOf("[DefaultValShading]"));
  DefaultShadingColours() = {0, 0};
  DefaultValShadingColours() = {0, 0};
  InitialiseShadingColours();
  EXPECT_EQ(DefaultShadingColours(), (TShadingColours{0x0A141E, 0x283C50}));
  EXPECT_EQ(DefaultValShadingColours(), (TShadingColours{0x000000, 0xFFFFFF}));
  // New shadings start from the pair read.
  TIntervalShading shading(ioElevation);
  EXPECT_EQ(shading.StartColour(), 0x0A141E);
  EXPECT_FALSE(shading.Initialised());
}

TEST_F(ShadingColoursFile, MissingKeysTakeTheDefaultsChannelAndOnlyTheLowByteCounts) {
  WriteBytes(ShadingColoursFileName, "[DefaultValShading]\r\nLowColRed=300\r\nHighColBlue=1\r\n");
  TShadingColours colours{};
  ReadShadingColours(colours, 0x00FFFF, 0x000080, QStringLiteral("DefaultValShading"));
  EXPECT_EQ(colours[0], 0x00FF2C);  // red 300 & 255 = 44, green and blue of yellow
  EXPECT_EQ(colours[1], 0x010080);
  EXPECT_EQ(ShadingColourArray(colours), (std::vector<TColor>{0x00FF2C, 0x010080}));
}

}  // namespace IntervalShadingTest
