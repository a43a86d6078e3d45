/*
 * Keeps the measured pairs sorted by key and picks from them the bracket from which a derived
 * class estimates the next guess. GetValue counts the call, takes the estimate and clamps it;
 * AddData then merges or inserts the pair measured at that guess. Data owns the pairs and the
 * bracket only points at them, so a pair is released from the bracket before it is freed.
 */
#include "deposition/run/Interpolate.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/SysUtils.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// -1, 0 or +1; 2 for NaN, which matches no sign.
int SignOf(double Value) {
  if (std::isnan(Value)) return 2;
  return Value > 0 ? 1 : (Value < 0 ? -1 : 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// TInterpolateArray

void TInterpolateArray::SetBracket(const TInterpolateData& Lower, const TInterpolateData& Upper) {
  FEnds = {{&Lower, Lower.KeyValue, Lower.Value}, {&Upper, Upper.KeyValue, Upper.Value}};
}

void TInterpolateArray::Release(const TInterpolateData* Pair) {
  for (TEnd& end : FEnds)
    if (end.Pair == Pair) {
      // Copied afresh, because a merge may have changed the pair after SetBracket took its values.
      end.KeyValue = Pair->KeyValue;
      end.Value = Pair->Value;
      end.Pair = nullptr;
    }
}

double TInterpolateArray::KeyValue(int Index) const {
  const TEnd& end = End(Index);
  return end.Pair ? end.Pair->KeyValue : end.KeyValue;
}

double TInterpolateArray::Value(int Index) const {
  const TEnd& end = End(Index);
  return end.Pair ? end.Pair->Value : end.Value;
}

bool TInterpolateArray::NotConverting() const {
  if (Count() < 2) return false;
  // The bracket is the one the last estimate used, not one rebuilt from pairs added since. With a
  // tolerance of 0.01, guesses of 10.000 and 10.006 stop the search; a NaN width compares false
  // and does not.
  return std::fabs(Value(Count() - 1) - Value(0)) < ConvergeTolerance;
}

// ---------------------------------------------------------------------------
// TInterpolate

TInterpolate::TInterpolate(int AMaxIterations, double ATargetVal) : TInterpolate(AMaxIterations, ATargetVal, kNaN, kNaN) {}

TInterpolate::TInterpolate(int AMaxIterations, double ATargetVal, double AOffset, double AInitVal)
    : MaxIterations(AMaxIterations),
      Offset(AOffset),
      FMaxValue(std::numeric_limits<float>::infinity()),
      FMinValue(-std::numeric_limits<float>::infinity()),
      FTargetValue(static_cast<float>(ATargetVal)) {
  SetInitialValue(static_cast<float>(AInitVal));
}

TInterpolate::TInterpolate(int AMaxIterations, double ATargetVal, double AOffset, double AKey, double AVal)
    : TInterpolate(AMaxIterations, ATargetVal, AOffset, AVal) {
  // With this one pair held, the first GetValue answers AVal + Offset before clamping, not AVal
  // itself.
  AddData(AKey, AVal);
}

TInterpolate::~TInterpolate() { InterpolateArray.Reset(); }

void TInterpolate::SetInitialValue(float AValue) {
  FInitialValue = AValue;
  // The walk by Offset starts again from here too, not only the first guess.
  Value = AValue;
}

double TInterpolate::GetValue() {
  ++Iterations;
  const double r = EstimateValue();
  const double minValue = FMinValue, maxValue = FMaxValue;
  if (r < minValue) return minValue;
  if (r > maxValue) return maxValue;
  return r;
}

bool TInterpolate::NotConverging() { return Iterations >= MaxIterations || InterpolateArray.NotConverting(); }

void TInterpolate::Reset() {
  // Emptied before the pairs are freed, since its ends still point at them.
  InterpolateArray.Reset();
  Data.clear();
  Iterations = 0;
}

void TInterpolate::RemovePair(size_t Index) {
  InterpolateArray.Release(Data[Index].get());
  Data.erase(Data.begin() + static_cast<std::ptrdiff_t>(Index));
}

void TInterpolate::AddData(double KeyValue, double AValue) {
  if (Data.empty()) {
    Data.push_back(std::make_unique<TInterpolateData>(KeyValue, AValue));
    return;
  }
  TInterpolateData& first = *Data.front();
  TInterpolateData& last = *Data.back();
  if (KeyValue < first.KeyValue) {
    Data.insert(Data.begin(), std::make_unique<TInterpolateData>(KeyValue, AValue));
    return;
  }
  if (SameValue(KeyValue, first.KeyValue)) {
    // At the lowest key the larger guess is kept and at the highest key the smaller, which draws
    // the ends together when guesses rise with keys: guesses 2 and 5 at the lowest key leave 5. A
    // single held pair counts as the lowest.
    first.Value = std::max(first.Value, AValue);
    Bisect = true;
    return;
  }
  if (SameValue(KeyValue, last.KeyValue)) {
    last.Value = std::min(last.Value, AValue);
    Bisect = true;
    return;
  }
  if (KeyValue > last.KeyValue) {
    Data.push_back(std::make_unique<TInterpolateData>(KeyValue, AValue));
    return;
  }
  // Strictly inside (or a NaN key, which no key is below: it goes first and
  // every later pair is pruned).
  size_t i = 0;
  while (i < Data.size() && Data[i]->KeyValue < KeyValue) ++i;
  if (i < Data.size() && SameValue(Data[i]->KeyValue, KeyValue)) {
    // Between the end pairs the newer guess simply replaces the older.
    Data[i]->Value = AValue;
    Bisect = true;
  } else {
    Data.insert(Data.begin() + static_cast<std::ptrdiff_t>(i), std::make_unique<TInterpolateData>(KeyValue, AValue));
  }
  // Needed after a merge as well, because the changed guess can break the run just as a new pair
  // can.
  Prune(i);
}

// Each later pair must lie on the same side of this pair's guess as the last pair does. With
// guesses 1, 4, 3, 6 and the 4 just inserted, 6 lies above 4, so 3 is removed and 6 stays. Later
// pairs are compared with this one only, not with each other.
void TInterpolate::Prune(size_t Index) {
  const double a = Data[Index]->Value;
  const double b = Data[Index]->KeyValue;
  const double lastValue = Data.size() >= 2 ? Data.back()->Value : kNaN;
  const int d = SignOf(lastValue - a);
  size_t j = Index + 1;
  while (j < Data.size()) {
    const TInterpolateData& pair = *Data[j];
    const int s = SignOf(pair.Value - a);
    // A pair that moves into the place of a removed one is tested in its turn.
    if (!(pair.KeyValue > b) || s == 2 || d == 2 || s != d)
      RemovePair(j);
    else
      ++j;
  }
}

bool TInterpolate::StartStep(double& Result) {
  if (Data.size() > 1) return false;
  InterpolateArray.Reset();
  if (Data.empty()) {
    Result = FInitialValue;
    return true;
  }
  // Value carries over between calls, so the walk goes on while measurements merge into one pair:
  // from 10 with Offset 2 it gives 12, then 14.
  Value += Offset;
  const double minValue = FMinValue, maxValue = FMaxValue;
  // Negated so that a NaN guess also lands in the middle: a range of 0 to 40 gives 20. The range
  // must be finite for this, as the initial infinite limits have a NaN middle.
  if (!(Value >= minValue && Value <= maxValue)) Value = (minValue + maxValue) * 0.5;
  Result = Value;
  return true;
}

// With keys 1, 3, 5, 9 a target of 4 selects 3 and 5, a target of 0 selects 1 and 3, and a target
// of 20 selects 5 and 9. The search stops one short of the last pair so that a successor exists.
void TInterpolate::BracketSearch() {
  const double target = FTargetValue;
  size_t i = 0;
  while (i + 2 < Data.size() && target > Data[i + 1]->KeyValue) ++i;
  InterpolateArray.SetBracket(*Data[i], *Data[i + 1]);
}
