// The step-repeating convergence of a deposition run: a step (a sequence, a
// raise) is deposited with a trial value, measured, and either accepted or
// taken back and tried again with the next value of an inverse interpolator.
//
// Calling order: Initialise once (the surface is saved); per pass SetValue,
// the step, the caller hands over what the step measured, Complete; once
// Complete answers True, Finalise.
#pragma once

class IConverge {
 public:
  virtual ~IConverge() = default;

  // Decides the pass; may hand a measured pair to the interpolator and take
  // the step back (restore the surface).
  virtual bool Converged() = 0;
  // The interpolator gives up: its budget is spent or its bracket too narrow.
  virtual bool NotConverging() = 0;
  // The loop ends.
  virtual bool Complete() = 0;
  virtual void Initialise() = 0;
  virtual void Finalise() = 0;
  // Takes the next trial value from the interpolator.
  virtual void SetValue() = 0;
};
