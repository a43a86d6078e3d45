// The cyclone solver, used when the materials form a cyclone beach: for
// each material of a sequence's vector fills it repeats the sequence while
// that material's cyclone toe elevation is converged on its underflow
// percentage (TConvergeCyclone). Every material's passes start from the
// ground the sequence started on.
#pragma once

#include <memory>

#include "deposition/run/SolveDeposition.h"

class TListConvergeCyclone;

class TSolveCyclone : public TSolveDeposition {
 public:
  // The convergers share one bracketing finder (50 iterations, target 0,
  // outward step -5, no first guess).
  TSolveCyclone(TDTMStringCollection* ABarrierLines, TDepositionPond* APond, TListDepositionVectors* AVectorList,
                TArrayMaterial* AMaterials, TSurface* ASurface);
  ~TSolveCyclone() override;

  // Per material of the sequence's vector fills, in the order met: the
  // material's converger initialised, then the sequence deposited and solved
  // until that converger completes (at least once).
  void Execute(TDateTime Date) override;
  // The inherited set-up; each vector fill goes to its material's converger
  // (one made when the material is met first); every converger initialised.
  void Initialise(TDepositionSequence* ASequence) override;

  TListConvergeCyclone* ConvergeCyclone() const { return ListConvergeCyclone.get(); }

 private:
  std::unique_ptr<TListConvergeCyclone> ListConvergeCyclone;
};
