// One value range of a graph axis and its interval: a tidy step for numbers
// (1, 2, 2.5, 4 or 5 times a power of ten), a calendar step for dates, and
// limits rounded out to leave a margin beyond the data.
#pragma once

#include <vector>

#include "core/Vars.h"

class TLimitsMinMax {
 public:
  // Both limits rounded out, no division factor, 10 intervals, range 0 to 0.
  TLimitsMinMax() = default;
  virtual ~TLimitsMinMax() = default;

  // The rounded-out upper limit: one whole interval beyond the first
  // multiple of the interval at or above Max (Max itself without AutoMax).
  virtual double GetIntervalMax(const TLimits& Limits);
  // The rounded-out lower limit: 0 for data far above zero or at zero,
  // else one whole interval below the first multiple at or below Min.
  virtual double GetIntervalMin(const TLimits& Limits);
  // The kind of the values: floating-point numbers here.
  virtual TVeskDataTypes DataType() const { return vdtFloat; }
  virtual float GetInterval() { return static_cast<float>(Interval(MinVal, MaxVal)); }
  virtual TLimits GetIntervalLimits(const TLimits& Limits);
  // MinVal + Range x |Ratio|.
  virtual double Interpolate(double Ratio) const;

  // The interval of a range by the kind of the values.
  double Interval(double AMin, double AMax) const;
  double Range() const { return MaxVal - MinVal; }
  double RatioInterval(double MinRatio, double MaxRatio) const;
  // The power of 1000 by which labels are divided: with AutoDivFactor, for
  // floating-point values of a million or more (or a millionth or less), the
  // largest of 1 and the powers of the two limits; else 1.
  double DivFactor() const { return DivFactor(MinVal, MaxVal); }
  double DivFactor(double AMin, double AMax) const;
  // Every multiple of the interval from the first at or above MinVal up to,
  // not including, MaxVal; MinVal alone for an empty range; nothing for
  // limits or an interval that are not finite.
  std::vector<float> VertexInterval();

  int Intervals() const { return FIntervals; }
  void SetIntervals(int Value) { FIntervals = Value; }
  TLimits Limits() const { return TLimits::Create(static_cast<float>(MinVal), static_cast<float>(MaxVal)); }
  void SetLimits(const TLimits& Value) {
    MinVal = Value.Min;
    MaxVal = Value.Max;
  }
  void SetAutoRange(bool Value) { AutoMin = AutoMax = Value; }
  bool AutoDivFactor() const { return FAutoDivFactor; }
  void SetAutoDivFactor(bool Value) { FAutoDivFactor = Value; }

  bool AutoMax = true;
  bool AutoMin = true;
  double MaxVal = 0;
  double MinVal = 0;

 protected:
  // The tidy step of a range of numbers; 1 for a range within 1e-4 of 0.
  float NumberInterval(float R) const;
  // Days: the number step below a day, a number of years above a year, else
  // the nearest of day, week, fortnight, month, quarter, half year, year.
  double DateTimeInterval(double AMin, double AMax) const;

 private:
  int FIntervals = 10;
  bool FAutoDivFactor = false;
};
