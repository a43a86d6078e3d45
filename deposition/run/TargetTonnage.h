// The target tonnages of a run: ascending cumulative tonnages at which a
// target-tonnage run stops its raises, with the switches, tolerance and
// iteration limit of the search for each target, and the cursor over the
// targets during a run (not stored).
#pragma once

#include "core/StreamData.h"
#include "deposition/run/IInterpolate.h"
#include "deposition/run/ListDouble.h"

class TListTonnage : public TListDouble {
 public:
  // Empty, both switches off, 30 iterations, tolerance 1000.
  TListTonnage();

  // The switches, iterations and tolerance back to their defaults, then every
  // value removed. The model document calls it when it clears its data.
  void Initialise() override;
  QString GetDataHeading(int Col) const override;

  // The cursor to the first target; the start of every run.
  void InitialiseRun() { Index = 0; }
  // Targets are on, there are targets and the cursor is on one.
  bool Active() const;
  // The current target (0 without one), capped by the maximum tonnage when
  // that is on: a zero target becomes the maximum.
  double TargetTonnage() const;
  // The raise's cumulative tonnage went past the current target.
  bool Iterate(double Tonnage) const;
  // The search for the target ends: Iteration is past the limit, or Tonnage
  // is within the tolerance of the target.
  bool Converged(int Iteration, double Tonnage) const;
  // A new secant finder of the raise fraction (0 to 1) that reaches the
  // target, given the cumulative tonnages before (fraction 0) and after
  // (fraction 1) the raise.
  IInterpolatePtr GetInterpolate(double LowTonnage, double HighTonnage) const;
  // The cursor to the next target, passing over every target within the
  // tolerance of its successor.
  void MoveNext();
  // The maximum is on and Tonnage is within the tolerance below it or past it.
  bool MaxTonnageReached(double Tonnage) const;
  // The last value (the largest once sorted); 0 for an empty list.
  double MaxTonnage() const { return Count() > 0 ? Last() : 0.0; }

  // From version 1.18: the two switches (a byte each), the tolerance
  // (Double), the iterations (Int32), the value count (Int32) and the values
  // (Doubles). Reading appends the values to those held; older files leave
  // everything as it is.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);

  int Iterations() const { return FIterations; }
  void SetIterations(int Value) { FIterations = Value; }
  bool MaxTonnageActive() const { return FMaxActive; }
  void SetMaxTonnageActive(bool Value) { FMaxActive = Value; }
  bool TargetActive() const { return FTargetActive; }
  void SetTargetActive(bool Value) { FTargetActive = Value; }
  double Tolerance() const { return FTolerance; }
  void SetTolerance(double Value) { FTolerance = Value; }

  // The current target during a run.
  int Index = 0;

 private:
  void SetDefaults();

  int FIterations = 30;
  bool FMaxActive = false;
  bool FTargetActive = false;
  double FTolerance = 1000.0;
};
