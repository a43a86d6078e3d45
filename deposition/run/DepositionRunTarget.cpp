/*
 * Extends the automatic loop so that a raise passing a tonnage target is replaced by a partial one
 * that meets it. FillRaise runs the lift in full, and if the target is passed IterateRaise repeats
 * it at interpolated ratios from the saved terrain and vectors. LiftIndex is then stepped back so
 * that the loop runs the same lift again.
 */
#include "deposition/run/DepositionRunTarget.h"

#include <cmath>

#include "core/SysUtils.h"
#include "deposition/geometry/NodeRunArrays.h"
#include "deposition/run/ListDepositionSequence.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/RaiseFill.h"
#include "deposition/run/SurfaceDeposition.h"
#include "deposition/run/TargetTonnage.h"

TDepositionRunTarget::TDepositionRunTarget(TFileVerify* AFileVerify, IUpdateDepositionRunPtr AUpdate,
                                           TFileResultVeskTD* AFileResult, TModelDataVeskTD* AModel)
    : TDepositionRunAutomatic(AFileVerify, std::move(AUpdate), AFileResult, AModel),
      FListTonnage(AModel->ListTonnage.get()),
      InitialVectorData(std::make_unique<TListInitialVectorData>()) {}

TDepositionRunTarget::~TDepositionRunTarget() = default;

bool TDepositionRunTarget::ContinueRun() {
  if (!TDepositionRunAutomatic::ContinueRun()) return false;
  const TRaiseFill* last = FSurface->DepositionResults->FinalRaise();
  return !FListTonnage->MaxTonnageReached(last ? last->TonnageCumulative() : 0);
}

void TDepositionRunTarget::SetLiftElevations() {
  // The base call comes first, so the state kept here is the one each trial starts from.
  TDepositionRunAutomatic::SetLiftElevations();
  // On the arrays the raise's mark holds the elevations.
  if (!RunEngine) Elevations = Nodes()->ArrayGetElevations();
  InitialVectorData->SetListSequence(*ListSequence);
}

std::unique_ptr<TRaiseFill> TDepositionRunTarget::FillRaise() {
  std::unique_ptr<TRaiseFill> raise = TDepositionRunAutomatic::FillRaise();
  if (!raise || !raise->HasVolume() || !FListTonnage->Iterate(raise->TonnageCumulative())) return raise;
  const TRaiseFill* previous = FSurface->DepositionResults->FinalRaise();
  const double low = previous ? previous->TonnageCumulative() : 0;
  const double high = raise->TonnageCumulative();
  // Already within the tolerance: the raise is the target's (and the lift
  // has been run in full).
  if (FListTonnage->Converged(0, high)) {
    FListTonnage->MoveNext();
    return raise;
  }
  // The full raise is discarded before the search; only its tonnage lives on, as the upper bound.
  DisposeRaise(raise);
  raise = IterateRaise(low, high);
  // StoreRaise adds one after storing: at lift 5 the index goes to 4 and back to 5. It must follow
  // IterateRaise, which reads LiftIndex.
  --LiftIndex;
  return raise;
}

std::unique_ptr<TRaiseFill> TDepositionRunTarget::IterateRaise(double Low, double High) {
  IInterpolatePtr interpolate = FListTonnage->GetInterpolate(Low, High);
  double tonnage = High;
  int iteration = 0;
  std::unique_ptr<TRaiseFill> raise;
  while (!FListTonnage->Converged(iteration, tonnage)) {
    ++iteration;
    if (RunEngine)
      RunEngine->Restore(RaiseMark);
    else
      Nodes()->ArraySetElevations(Elevations);
    DisposeRaise(raise);
    const double ratio = interpolate->GetValue();
    InitialVectorData->RestoreVectors();
    InitialVectorData->SetRaiseElevations(LiftIndex, ratio);
    // Calls the base fill directly, as this class's own FillRaise would start another search
    // inside this one.
    raise = TDepositionRun::FillRaise();
    // A trial without a raise laid nothing, so the total stays at Low.
    tonnage = raise ? raise->TonnageCumulative() : Low;
    interpolate->AddData(tonnage, ratio);
  }
  // The trials ran out: the last one is kept, and the user is told.
  const double target = FListTonnage->TargetTonnage();
  // A miss exactly equal to the tolerance counts as not reached: with tolerance 50, target 1,100
  // and tonnage 1,150 the note is added.
  if (raise && !(FListTonnage->Tolerance() > std::fabs(tonnage - target)))
    raise->Notes.append(QStringLiteral("Target tonnage %1 not reached in %2 trials: the raise holds %3 (the last "
                                       "trial is kept).")
                            .arg(FormatFloat(QStringLiteral("#,##0"), target))
                            .arg(iteration)
                            .arg(FormatFloat(QStringLiteral("#,##0"), tonnage)));
  // Moves on even after a failed search, or the repeated lift would meet the same target again.
  FListTonnage->MoveNext();
  return raise;
}
