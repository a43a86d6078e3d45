// Axis ranges: tidy number and calendar intervals, rounded-out limits, the
// division factor, interval marks, pixel mapping and the stored grid settings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "core/AxisData.h"
#include "core/Stream.h"

namespace AxisDataTest {

// An axis of dates (days).
class TDateLimits : public TLimitsMinMax {
 public:
  TVeskDataTypes DataType() const override { return vdtDateTime; }
};

class TTextLimits : public TLimitsMinMax {
 public:
  TVeskDataTypes DataType() const override { return vdtString; }
};

std::vector<uint8_t> Written(TAxisData& Axis, TFileVersion Version) {
  TMemoryStream stream;
  Axis.StreamData(rwWrite, Version, stream);
  return stream.Bytes();
}


TEST(LimitsMinMax, NumberIntervalsAreTidySteps) {
  struct TCase {
    double Range, Interval;
  };
  const TCase cases[] = {{100, 10},  {37, 4},     {9.99, 0.5}, {1, 0.1},    {1000, 100}, {250, 25},
                         {3, 0.25},  {0.37, 0.04}, {0, 1},     {0.00005, 1}, {-0.00005, 1}, {2500000, 250000}};
  TLimitsMinMax limits;
  for (const TCase& c : cases) EXPECT_FLOAT_EQ(limits.Interval(0, c.Range), c.Interval) << c.Range;
  // Fewer intervals aimed at give longer steps.
  limits.SetIntervals(5);
  EXPECT_FLOAT_EQ(limits.Interval(0, 100), 20);
  // Kinds other than numbers and dates take a tenth of the range.
  EXPECT_DOUBLE_EQ(TTextLimits().Interval(-3, 7), 1);
}

TEST(LimitsMinMax, DateIntervalsAreCalendarSteps) {
  struct TCase {
    double Days, Step;
  };
  const TCase cases[] = {
      {60, 7},            // a sixth of ten days is nearer a week than a day or a fortnight
      {200, 14},          // a fortnight
      {300, 30.4375},     // a month
      {10, 1},            // a day
      {365.25, 30.4375},  // a year is still stepped in months
      {1095.75, 91.3125}, // three years: the number step of 3 (0.25) in years, a quarter
      {3650, 182.625},    // ten years: half years
      {0.5, 0.05},        // half a day: the number step of 0.5 days
  };
  TDateLimits dates;
  for (const TCase& c : cases) EXPECT_NEAR(dates.Interval(45000, 45000 + c.Days), c.Step, 1e-6) << c.Days;
}

TEST(LimitsMinMax, RoundedOutLimits) {
  struct TCase {
    float Min, Max;
    bool Auto;
    double Lower, Upper;
  };
  const TCase cases[] = {
      {0, 100, true, 0, 110},     // one whole interval beyond the top
      {0, 95, true, 0, 100},      // interval 5
      {50, 250, true, 0, 280},    // data far above zero start the axis at zero
      {100, 200, true, 90, 210},  // interval 10 below and above
      {-5, 95, true, -20, 110},
      {0.00005f, 0.00008f, true, 0, 2},  // a range within 1e-4 has the interval 1
      {12, 34, false, 12, 34},    // limits not rounded out stay
  };
  for (const TCase& c : cases) {
    TLimitsMinMax limits;
    limits.SetAutoRange(c.Auto);
    const TLimits rounded = limits.GetIntervalLimits(TLimits::Create(c.Min, c.Max));
    EXPECT_FLOAT_EQ(rounded.Min, static_cast<float>(c.Lower)) << c.Min << " " << c.Max;
    EXPECT_FLOAT_EQ(rounded.Max, static_cast<float>(c.Upper)) << c.Min << " " << c.Max;
  }
}

TEST(LimitsMinMax, DivisionFactorOnlyForLargeFloatingLimits) {
  struct TCase {
    double Min, Max, Factor;
  };
  const TCase cases[] = {{0, 2500000, 1e6},       {0, 150000, 1}, {0.000002, 0.000009, 1},
                         {-3e9, 1, 1e9},          {0, 0, 1},      {999999, 1000001, 1e6}};
  TLimitsMinMax limits;
  EXPECT_EQ(limits.DivFactor(0, 2500000), 1);
  limits.SetAutoDivFactor(true);
  for (const TCase& c : cases) EXPECT_FLOAT_EQ(limits.DivFactor(c.Min, c.Max), c.Factor) << c.Min << " " << c.Max;
  TDateLimits dates;
  dates.SetAutoDivFactor(true);
  EXPECT_EQ(dates.DivFactor(0, 2500000), 1);
}

TEST(LimitsMinMax, IntervalMarksFromTheFirstMultipleUpToTheMaximum) {
  TLimitsMinMax limits;
  limits.MinVal = 0;
  limits.MaxVal = 100;
  EXPECT_EQ(limits.VertexInterval(), (std::vector<float>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
  limits.MinVal = 3;
  limits.MaxVal = 27;
  EXPECT_EQ(limits.VertexInterval(), (std::vector<float>{5, 7.5f, 10, 12.5f, 15, 17.5f, 20, 22.5f, 25}));
  limits.MinVal = limits.MaxVal = 5;
  EXPECT_EQ(limits.VertexInterval(), (std::vector<float>{5}));
  limits.MinVal = 0;
  limits.MaxVal = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(limits.VertexInterval().empty());
  EXPECT_DOUBLE_EQ(limits.Interpolate(-0.5), std::numeric_limits<double>::infinity());
  limits.MaxVal = 40;
  EXPECT_DOUBLE_EQ(limits.Interpolate(-0.25), 10);
  EXPECT_DOUBLE_EQ(limits.RatioInterval(0, 0.5), 2);
}

TEST(AxisData, ManualIntervalIsUsedOnlyWhenItIsAUsableStep) {
  struct TCase {
    float GridInterval;
    size_t Marks;
  };
  const TCase cases[] = {
      {20, 5},         // 0, 20, ..., 80
      {0, 10},         // no step: the automatic 10
      {-5, 10},
      {std::numeric_limits<float>::quiet_NaN(), 10},
      {1e-6f, 10},     // a hundred million lines: the automatic step instead
      {0.5f, 200},
  };
  for (const TCase& c : cases) {
    TAxisData axis(adPos, 0, 100);
    axis.SetGridOption(goManual);
    axis.SetGridInterval(c.GridInterval);
    EXPECT_EQ(axis.VertexInterval().size(), c.Marks) << c.GridInterval;
  }
  TAxisData automatic(adPos, 0, 100);
  automatic.SetGridInterval(20);
  EXPECT_FLOAT_EQ(automatic.GetInterval(), 10);
}

TEST(AxisData, MapsValuesToPixels) {
  TAxisData axis(adPos, 0, 10);
  EXPECT_EQ(axis.BorderOffset(), 25);
  EXPECT_EQ(axis.GetScale(), 0);
  EXPECT_EQ(axis.ScaleFactor, 1.0);
  EXPECT_EQ(axis.GridOption(), goAuto);
  EXPECT_EQ(axis.GridInterval(), 250);
  axis.SetDrawingLength(axis.TotalOffset() + 500);
  EXPECT_EQ(axis.AxisLength(), 500);
  EXPECT_DOUBLE_EQ(axis.Scale(), 50);
  EXPECT_EQ(axis.ScreenPosition(0), 25);
  EXPECT_EQ(axis.ScreenPosition(4), 225);
  EXPECT_EQ(axis.ScreenDistance(0.039), 1);  // pixels are truncated
  EXPECT_EQ(axis.ScreenDistance(std::numeric_limits<double>::quiet_NaN()), 0);
  axis.SetMinOffset(5);
  axis.SetMaxOffset(7);
  EXPECT_EQ(axis.AxisOffset(), 30);
  EXPECT_EQ(axis.TotalOffset(), 62);
  EXPECT_EQ(axis.ScreenPosition(0), 30);
  // The scale follows the length and offsets, not the range.
  axis.MaxVal = 20;
  EXPECT_DOUBLE_EQ(axis.Scale(), 50);
  axis.SetBorderOffset(10);
  EXPECT_DOUBLE_EQ(axis.Scale(), 25);
  axis.ScaleFactor = 2;
  EXPECT_EQ(axis.ModelPosition(4), 200);

  TAxisData empty(adNeg, 3, 3);
  empty.SetDrawingLength(400);
  EXPECT_EQ(empty.Scale(), 0);
  EXPECT_EQ(empty.DirectionFactor(), -1);
  EXPECT_FLOAT_EQ(empty.Rotation(), std::numbers::pi_v<float>);
  EXPECT_EQ(axis.DirectionFactor(), 1);
  EXPECT_EQ(axis.Rotation(), 0);
}

TEST(AxisData, RangeChecksAndCopies) {
  TAxisData axis(adPos, 9, -1);
  axis.EnsureMinMax();
  EXPECT_EQ(axis.MinVal, -1);
  EXPECT_EQ(axis.MaxVal, 9);
  EXPECT_TRUE(axis.LimitsValid());
  axis.MaxVal = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(axis.LimitsValid());
  axis.MaxVal = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(axis.LimitsValid());

  TAxisData source(adNeg, 2, 8);
  source.AutoMin = false;
  source.SetScale(3.5);
  source.ScaleFactor = 0.5;
  source.SetGridOption(goManual);
  TAxisData copy(adPos, 0, 1);
  copy.Assign(source);
  EXPECT_FALSE(copy.AutoMin);
  EXPECT_EQ(copy.MinVal, 2);
  EXPECT_EQ(copy.MaxVal, 8);
  EXPECT_EQ(copy.Scale(), 3.5);
  EXPECT_EQ(copy.ScaleFactor, 0.5);
  EXPECT_EQ(copy.GridOption(), goAuto);
  EXPECT_EQ(copy.AxisDirection, adPos);

  const TYAxisData y(adPos, 0, 10);
  EXPECT_EQ(y.MinVal, 0);
  EXPECT_EQ(y.MaxVal, 10);
}

TEST(AxisData, GridSettingsAreStoredFromVersion127) {
  TAxisData axis(adPos, 0, 1);
  axis.SetGridOption(goManual);
  axis.SetGridInterval(12.5f);
  EXPECT_TRUE(Written(axis, TFileVersion::Create(1, 26)).empty());
  // The option byte, then the interval as a Single.
  EXPECT_EQ(Written(axis, TFileVersion::Create(1, 27)), (std::vector<uint8_t>{1, 0, 0, 0x48, 0x41}));

  TYAxisData y(adNeg, 0, 1);
  y.SetGridOption(goManual);
  y.SetGridInterval(12.5f);
  EXPECT_EQ(Written(y, TFileVersion::Create(1, 26)), (std::vector<uint8_t>{1}));
  const std::vector<uint8_t> bytes = Written(y, TFileVersion::Create(1, 27));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 0, 0x48, 0x41, 1}));

  TYAxisData read(adPos, 0, 1);
  TMemoryStream stream(bytes);
  read.StreamData(rwRead, TFileVersion::Create(1, 27), stream);
  EXPECT_EQ(read.GridOption(), goManual);
  EXPECT_EQ(read.GridInterval(), 12.5f);
  EXPECT_EQ(read.AxisDirection, adNeg);

  // A stream that ends after the plain axis fields keeps the direction.
  TYAxisData shortRead(adPos, 0, 1);
  TMemoryStream shortStream(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
  shortRead.StreamData(rwRead, TFileVersion::Create(1, 27), shortStream);
  EXPECT_EQ(shortRead.GridOption(), goManual);
  EXPECT_EQ(shortRead.AxisDirection, adPos);
}

}  // namespace AxisDataTest
