// The one-dimensional root finder of the run's convergence loops: the caller
// feeds it pairs (measured quantity, guess) and asks for the next guess that
// brings the measured quantity to the target.
//
// Calling order: GetValue gives a guess; the caller evaluates the model at
// it; when its own test is met it calls Reset (and usually SetInitialValue
// with the last guess) and stops; otherwise, unless NotConverging answers
// True, it calls AddData with the measured key and the guess, and repeats.
#pragma once

#include <memory>

class IInterpolate {
 public:
  virtual ~IInterpolate() = default;

  // The next guess, clamped to [MinValue, MaxValue] (NaN passes through).
  virtual double GetValue() = 0;
  // True when the finder should not be asked again: the iteration budget is
  // spent or the last bracket is too narrow to improve.
  virtual bool NotConverging() = 0;
  // A measured key and the guess that produced it.
  virtual void AddData(double KeyValue, double Value) = 0;
  virtual float GetMaxValue() const = 0;
  virtual float GetMinValue() const = 0;
  virtual float GetTargetValue() const = 0;
  // Forgets every pair and the bracket and counts iterations from 0 again;
  // the range, target, step and first guess stay.
  virtual void Reset() = 0;
  virtual void SetInitialValue(float Value) = 0;
  virtual void SetMaxValue(float Value) = 0;
  virtual void SetMinValue(float Value) = 0;
  virtual void SetTargetValue(float Value) = 0;
};

using IInterpolatePtr = std::shared_ptr<IInterpolate>;
