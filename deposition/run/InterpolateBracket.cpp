#include "deposition/run/InterpolateBracket.h"

#include <cmath>

TInterpolateBracket::TInterpolateBracket(int AMaxIterations, double ATargetVal, double AOffset, double AInitVal)
    : MaxIterations(AMaxIterations),
      Offset(AOffset),
      FInitialValue(static_cast<float>(AInitVal)),
      FTargetValue(static_cast<float>(ATargetVal)) {}

double TInterpolateBracket::Clamp(double Value) const {
  const double minValue = FMinValue, maxValue = FMaxValue;
  if (Value < minValue) return minValue;
  if (Value > maxValue) return maxValue;
  return Value;
}

double TInterpolateBracket::Towards(const TSide& End) const {
  const TEnd& former = End.Former;
  if (!former.Set || End.KeyValue == former.KeyValue || End.Value == former.Value) return 0;
  const double rising = (End.KeyValue - former.KeyValue) / (End.Value - former.Value);
  const double wanted = static_cast<double>(FTargetValue) - End.KeyValue;
  return (rising > 0) == (wanted > 0) ? 1 : -1;
}

double TInterpolateBracket::GetValue() {
  ++Iterations;
  FLastWidth = std::numeric_limits<double>::quiet_NaN();
  FRepeated = false;
  if (!FBelow.Set && !FAbove.Set) return Clamp(FInitialValue);
  if (Bracketed()) {
    const double low = FBelow.Value, high = FAbove.Value;
    FLastWidth = std::fabs(high - low);
    // The weights have opposite signs (below: negative), so the step lies
    // between the ends unless rounding puts it on one.
    const double r = low - FBelow.Weight * (high - low) / (FAbove.Weight - FBelow.Weight);
    const bool inside = low < high ? low < r && r < high : high < r && r < low;
    return Clamp(inside ? r : (low + high) / 2);
  }
  const TSide& end = FBelow.Set ? FBelow : FAbove;
  double step = Offset;
  if (const double towards = Towards(end); towards != 0)
    step = towards * std::fabs(Offset);
  else if (!FBelow.Set)
    step = -Offset;
  const double r = Clamp(end.Value + step);
  FRepeated = r == end.Value || (end.Former.Set && r == end.Former.Value);
  return r;
}

bool TInterpolateBracket::NotConverging() {
  return Iterations >= MaxIterations || FLastWidth < ConvergeTolerance || FRepeated;
}

void TInterpolateBracket::AddData(double KeyValue, double Value) {
  if (std::isnan(KeyValue) || std::isnan(Value)) return;
  const double target = FTargetValue;
  TSide& side = SideOf(KeyValue);
  const int sign = &side == &FBelow ? -1 : 1;
  const bool inside = Bracketed() && (FBelow.Value < FAbove.Value ? FBelow.Value < Value && Value < FAbove.Value
                                                                  : FAbove.Value < Value && Value < FBelow.Value);
  if (inside) {
    // A guess inside the bracket replaces the end on its side, whatever its
    // key: the bracket keeps the target and narrows.
    side.Former = side;
    side.KeyValue = KeyValue;
    side.Value = Value;
    side.Weight = KeyValue - target;
    TSide& other = sign < 0 ? FAbove : FBelow;
    if (FLastReplaced == sign) other.Weight /= 2;
    FLastReplaced = sign;
    return;
  }
  // Outside the bracket (or none yet): kept when no pair holds its side or
  // it is at least as near the target as the one held (a walk that meets
  // the same key again goes on from the newer guess).
  if (side.Set && std::fabs(KeyValue - target) > std::fabs(side.KeyValue - target)) {
    // Farther: it still tells which way the key runs.
    side.Former = {true, KeyValue, Value};
    return;
  }
  const TEnd former = side;
  side.Set = true;
  side.Former = former;
  side.KeyValue = KeyValue;
  side.Value = Value;
  side.Weight = KeyValue - target;
  // A bracket made or remade from outside starts from the true distances.
  if (FBelow.Set) FBelow.Weight = FBelow.KeyValue - target;
  if (FAbove.Set) FAbove.Weight = FAbove.KeyValue - target;
  FLastReplaced = 0;
}

void TInterpolateBracket::Reset() {
  FBelow = TSide();
  FAbove = TSide();
  FLastReplaced = 0;
  FLastWidth = std::numeric_limits<double>::quiet_NaN();
  FRepeated = false;
  Iterations = 0;
}
