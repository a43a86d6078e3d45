/*
 * Chooses the step of an axis and derives its rounded limits and marks from it. Interval asks the
 * virtual DataType which rule applies, and the limit, ratio and mark methods build on its answer,
 * so a subclass that changes the data type changes them too. The wanted number of intervals only
 * steers the choice; the real number of steps varies.
 */
#include "core/LimitsMinMax.h"

#include <cmath>
#include <limits>

#include "core/SysUtils.h"

namespace LimitsMinMax {

// Of the candidates in order, the one nearest to Value; a later one wins
// only when strictly nearer, so ties keep the earlier (smaller).
template <class T, size_t N>
T Nearest(T Value, const T (&Candidates)[N]) {
  T best = Candidates[0];
  for (T candidate : Candidates)
    if (std::fabs(candidate - Value) < std::fabs(best - Value)) best = candidate;
  return best;
}

constexpr double DaysPerYear = 365.25;

}  // namespace LimitsMinMax

// With 10 intervals, a range of 30 lies in decade 10 and has the ratio 30 / 100 = 0.3. The nearest
// candidate is 0.25, so the step is 2.5.
float TLimitsMinMax::NumberInterval(float R) const {
  if (std::fabs(R) <= 1e-4f) return 1;
  // The decade from the exact logarithm, so that 1000 is in the decade of 1000.
  const auto p = static_cast<float>(std::pow(10.0, std::floor(std::log10(std::fabs(static_cast<double>(R))))));
  const float l = R / (p * static_cast<float>(FIntervals));
  static const float candidates[] = {0.001f, 0.01f, 0.1f, 0.2f, 0.25f, 0.4f, 0.5f};
  return LimitsMinMax::Nearest(l, candidates) * p;
}

double TLimitsMinMax::DateTimeInterval(double AMin, double AMax) const {
  const double r = AMax - AMin;
  if (r < 1) return NumberInterval(static_cast<float>(r));
  // Long ranges are stepped in years: 3652.5 days are 10 years, which gives a step of 1 year, or
  // 365.25 days.
  if (r > LimitsMinMax::DaysPerYear)
    return NumberInterval(static_cast<float>(r / LimitsMinMax::DaysPerYear)) * LimitsMinMax::DaysPerYear;
  static const double steps[] = {1, 7, 14, 30.4375, 91.3125, 182.625, 365.25};
  // With 10 intervals, 100 days ask for steps of 10 days; 7 is nearer than 14, so the marks are
  // weekly.
  return LimitsMinMax::Nearest(r / FIntervals, steps);
}

double TLimitsMinMax::Interval(double AMin, double AMax) const {
  switch (DataType()) {
    case vdtFloat:
      return NumberInterval(static_cast<float>(AMax) - static_cast<float>(AMin));
    case vdtDateTime:
      return DateTimeInterval(AMin, AMax);
    default:
      return std::fabs(AMax - AMin) / 10;
  }
}

double TLimitsMinMax::GetIntervalMax(const TLimits& Limits) {
  if (!AutoMax) return Limits.Max;
  const double interval = Interval(Limits.Min, Limits.Max);
  // For data from 60 to 95 the interval is 4: 95 / 4 rounds up to 24, one more is 25, and the
  // limit becomes 100. The lower limit becomes 56 in the same way.
  return (std::ceil(Limits.Max / interval) + 1) * interval;
}

double TLimitsMinMax::GetIntervalMin(const TLimits& Limits) {
  if (!AutoMin) return Limits.Min;
  // Positive data that spreads widely compared with its minimum starts at zero: 30 to 100 does, as
  // 70 exceeds 45, but 60 to 95 does not.
  if (Limits.Min > 0 && Limits.Max - Limits.Min > 1.5 * Limits.Min) return 0;
  if (std::fabs(Limits.Min) <= 1e-4) return 0;
  const double interval = Interval(Limits.Min, Limits.Max);
  return (std::floor(Limits.Min / interval) - 1) * interval;
}

TLimits TLimitsMinMax::GetIntervalLimits(const TLimits& Limits) {
  return TLimits::Create(static_cast<float>(GetIntervalMin(Limits)), static_cast<float>(GetIntervalMax(Limits)));
}

double TLimitsMinMax::Interpolate(double Ratio) const { return MinVal + (MaxVal - MinVal) * std::fabs(Ratio); }

double TLimitsMinMax::RatioInterval(double MinRatio, double MaxRatio) const {
  return Interval(Interpolate(MinRatio), Interpolate(MaxRatio));
}

double TLimitsMinMax::DivFactor(double AMin, double AMax) const {
  if (!FAutoDivFactor || DataType() != vdtFloat) return 1;
  // Rounds the exponent down to a multiple of 3. A limit of 2,500,000 gives 6 and a divisor of
  // 1,000,000, while 25,000 gives 3, which the test below leaves undivided.
  const auto exponent = [](double Value) { return 3 * std::floor(std::log10(std::fabs(Value)) / 3); };
  const double e1 = std::fabs(AMin) <= 1e-12 ? 0 : exponent(AMin);
  const double e2 = std::fabs(AMax) <= 1e-12 ? e1 : exponent(AMax);
  if (std::fabs(e1) > 3 || std::fabs(e2) > 3)
    return std::max({1.0f, static_cast<float>(std::pow(10.0, e1)), static_cast<float>(std::pow(10.0, e2))});
  return 1;
}

std::vector<float> TLimitsMinMax::VertexInterval() {
  if (SameValue(MinVal, MaxVal)) return {static_cast<float>(MinVal)};
  const double interval = GetInterval();
  if (!std::isfinite(MinVal) || !std::isfinite(MaxVal) || !std::isfinite(interval) || interval <= 0) return {};
  const double start = std::ceil(MinVal / interval) * interval;
  const double count = std::ceil((MaxVal - start) / interval);
  std::vector<float> values;
  // More marks than any axis can show come only from a broken interval.
  if (!(count > 0) || count > 1e6) return values;
  values.reserve(static_cast<size_t>(count));
  // Each mark is worked out from its index, so rounding errors do not build up along the axis.
  for (int k = 0; k < static_cast<int>(count); ++k) values.push_back(static_cast<float>(start + k * interval));
  return values;
}
