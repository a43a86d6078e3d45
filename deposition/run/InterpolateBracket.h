// The root finder of the cyclone underflow: it keeps a bracket about the
// target, the nearest guess whose key fell below the target and the nearest
// whose key reached it, whichever way the key runs with the guess. Inside
// the bracket it steps by false position with the Illinois weighting (a
// bracket end kept twice running counts half), so a key that is steep, flat
// or lopsided over the bracket still narrows it from both ends; the midpoint
// stands in where false position would not fall strictly inside.
//
// The sorted-pair finders (Interpolate.h) merge a repeated key into the
// pair of the smaller (or larger) guess: right for a key that rises with the
// guess, the far end of the bracket for one that falls. The cyclone
// underflow falls as the toe rises and repeats 100 % for every toe at or
// below the ground, so that merge kept the bracket from ever narrowing.
//
// Until a bracket exists the finder walks out from the end nearest the
// target by |Offset|: the way the keys met so far say the key moves towards
// the target, or else by the sign of Offset (a key below the target: the
// guess plus Offset; above it: minus Offset). Guesses are clamped to
// [MinValue, MaxValue]; a walk that the clamp holds on a guess already
// tried can learn nothing more, and the finder gives up after that guess.
#pragma once

#include <limits>

#include "deposition/run/IInterpolate.h"

class TInterpolateBracket final : public IInterpolate {
 public:
  TInterpolateBracket(int AMaxIterations, double ATargetVal, double AOffset, double AInitVal);

  // --- IInterpolate

  double GetValue() override;
  // The budget is spent, the bracket the last guess came from was narrower
  // than ConvergeTolerance, or the last guess repeated a held one.
  bool NotConverging() override;
  // A NaN key or guess is not kept.
  void AddData(double KeyValue, double Value) override;
  float GetMaxValue() const override { return FMaxValue; }
  float GetMinValue() const override { return FMinValue; }
  float GetTargetValue() const override { return FTargetValue; }
  // The pairs, the count and the stop forgotten; range, target, step and
  // first guess kept.
  void Reset() override;
  void SetInitialValue(float AValue) override { FInitialValue = AValue; }
  void SetMaxValue(float AValue) override { FMaxValue = AValue; }
  void SetMinValue(float AValue) override { FMinValue = AValue; }
  void SetTargetValue(float AValue) override { FTargetValue = AValue; }

  // --- What the finder holds

  struct TEnd {
    bool Set = false;
    double KeyValue = 0;
    double Value = 0;
  };
  // The nearest pair whose key lies below the target, and the nearest whose
  // key is at or above it.
  const TEnd& Below() const { return FBelow; }
  const TEnd& Above() const { return FAbove; }
  bool Bracketed() const { return FBelow.Set && FAbove.Set; }

  // Number of GetValue calls since construction or the last Reset.
  int Iterations = 0;
  int MaxIterations;
  // The first step and the step of the walk before a bracket exists.
  double Offset;
  // Bracket width (in guess units) below which the finder stops.
  double ConvergeTolerance = 0.01;

 private:
  struct TSide : TEnd {
    // The key's distance from the target as false position counts it.
    double Weight = 0;
    // The pair this one replaced (for the walk's direction).
    TEnd Former;
  };
  TSide& SideOf(double KeyValue) { return KeyValue < FTargetValue ? FBelow : FAbove; }
  // +1 when a larger guess moves the key towards the target from End, -1
  // when a smaller one does; 0 when the pairs say nothing.
  double Towards(const TSide& End) const;
  double Clamp(double Value) const;

  TSide FBelow, FAbove;
  // -1 below, +1 above: the end the last pair inside the bracket replaced.
  int FLastReplaced = 0;
  double FLastWidth = std::numeric_limits<double>::quiet_NaN();
  bool FRepeated = false;
  float FInitialValue;
  float FMaxValue = std::numeric_limits<float>::infinity();
  float FMinValue = -std::numeric_limits<float>::infinity();
  float FTargetValue;
};
