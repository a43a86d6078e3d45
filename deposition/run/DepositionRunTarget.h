// The target-tonnage run: an automatic run that splits the raise in which
// the cumulative tonnage passes a target. The raise is tried again at a
// fraction of its lift (the surface and the vectors put back before each
// try) until its cumulative tonnage is within the target's tolerance, is
// stored as a raise of its own, and the same lift then runs in full. The
// pond is converged per raise only, and the views and summary follow each
// stored raise. With the maximum-tonnage option the run stops before a
// raise once the maximum is reached.
#pragma once

#include <memory>
#include <vector>

#include "deposition/run/DepositionRunAutomatic.h"
#include "deposition/run/InitialVectorData.h"

class TDepositionRunTarget : public TDepositionRunAutomatic {
 public:
  TDepositionRunTarget(TFileVerify* AFileVerify, IUpdateDepositionRunPtr AUpdate, TFileResultVeskTD* AFileResult,
                       TModelDataVeskTD* AModel);
  ~TDepositionRunTarget() override;

  // The automatic test, and the maximum tonnage not reached by the last
  // stored raise.
  bool ContinueRun() override;

  std::vector<double> Elevations;
  TListTonnage* FListTonnage;
  std::unique_ptr<TListInitialVectorData> InitialVectorData;

 protected:
  bool SeqVolPondActive() override { return false; }
  bool UpdateOnRaise() override { return true; }
  bool UpdateOnSequence() override { return false; }
  // A trial of the raise starts again from its mark.
  bool RestoresRaise() const override { return true; }
  // The base fill. A raise past the current target that already meets it
  // within the tolerance stands (the next target follows); one beyond it is
  // searched for the target and the lift is run again.
  std::unique_ptr<TRaiseFill> FillRaise() override;
  // The base's, then the node elevations and the vectors kept.
  void SetLiftElevations() override;

 private:
  std::unique_ptr<TRaiseFill> IterateRaise(double Low, double High);
};
