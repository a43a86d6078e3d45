#include "deposition/run/ConvergePondVolTonnage.h"

#include <cmath>
#include <utility>

#include "deposition/run/DepositionSequence.h"
#include "deposition/run/PondDefinedVol.h"
#include "deposition/run/RaiseFill.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

namespace {
bool NoTonnage(double Value) { return std::fabs(Value) <= 1e-12; }
}  // namespace

TConvergePondVolTonnage::TConvergePondVolTonnage(IInterpolatePtr AInterpolate, TSurface* Surface,
                                                 TListPondDefinedVol* APondVolTonnage)
    : TConvergeDeposition(Surface, std::move(AInterpolate)), PondVolTonnage(APondVolTonnage) {}

void TConvergePondVolTonnage::SetValue() {
  ++FPasses;
  FAccepted = false;
  PrevPondElev = FPondElev;
  SetPondElev(Interpolate->GetValue());
  PondVolTonnage->SetPondElev(FPondElev);
}

void TConvergePondVolTonnage::SetPondElev(double Value) {
  if (std::isnan(FPondElev) || std::fabs(FPondElev - Value) <= FMaxChange)
    FPondElev = Value;
  else
    FPondElev += (Value > FPondElev ? 1.0 : -1.0) * FMaxChange;
}

void TConvergePondVolTonnage::SetPondVol(double Value) { FPondVol = std::isnan(Value) ? 0 : Value; }

bool TConvergePondVolTonnage::ElevationConverged() {
  if (std::isnan(PrevPondElev))
    ElevationIterations = 0;
  else if (std::fabs(PondVolTonnage->ToleranceElev()) > std::fabs(FPondElev - PrevPondElev))
    ++ElevationIterations;
  else
    ElevationIterations = 0;
  return ElevationIterations > 5;
}

double TConvergePondVolTonnage::TargetVolume() const { return PondVolTonnage->GetPondVol(CumulativeTonnage()); }

bool TConvergePondVolTonnage::Converged() {
  const double step = StepTonnage();
  if (NoTonnage(step) || NoTonnage(PondVolTonnage->GetPondVol(step))) return FAccepted = true;
  if (!FCapacityChecked && OnCapacity) {
    // Asked again on the next pass while there is no pond to measure.
    FCapacity = OnCapacity();
    FCapacityChecked = !std::isnan(FCapacity.Elevation);
    if (TargetVolume() > FCapacity.Volume + PondVolTonnage->ToleranceVol()) {
      FCapped = true;
      Interpolate->SetMaxValue(static_cast<float>(FCapacity.Elevation));
    }
  }
  const double difference = FPondVol - AimedVolume();
  if (std::fabs(difference) <= PondVolTonnage->ToleranceVol() || ElevationConverged()) {
    Interpolate->Reset();
    Interpolate->SetInitialValue(static_cast<float>(FPondElev));
    return FAccepted = true;
  }
  if (NotConverging()) return false;
  Interpolate->AddData(difference, FPondElev);
  // This pass's data may leave the interpolator nothing more to try (its
  // bracket closed): then Complete ends the loop on this pass, which
  // stands as it was deposited. Taking it back here would leave the step
  // reporting a deposit (a raise kept as the last pass) that the terrain
  // no longer holds, or a sequence's deposit lost without a word.
  if (NotConverging()) return false;
  Reset();
  return false;
}

// --- Per sequence

TConvergePondVolTonnageSeq::TConvergePondVolTonnageSeq(IInterpolatePtr AInterpolate, double AInitTonnage,
                                                       TDepositionSequence* ASequence, TSurface* Surface,
                                                       TListPondDefinedVol* APondVolTonnage)
    : TConvergePondVolTonnage(std::move(AInterpolate), Surface, APondVolTonnage),
      Sequence(ASequence),
      FInitTonnage(AInitTonnage) {}

void TConvergePondVolTonnageSeq::ResetFillData() { Sequence->InitialiseForRun(); }

double TConvergePondVolTonnageSeq::StepTonnage() const { return Sequence->Tonnage(); }

void TConvergePondVolTonnageSeq::SetSeqPonds(const TListSurfacePlaneVol* Ponds) {
  double volume = 0;
  if (Ponds)
    for (int i = 0; i < Ponds->Count(); ++i) volume += Ponds->Plane(i)->MaxVolume();
  SetPondVol(volume);
}

// --- Per raise

void TConvergePondVolTonnageRaise::ResetFillData() {
  if (OnInitialiseFillData) OnInitialiseFillData();
  FRaiseFill = nullptr;
}

double TConvergePondVolTonnageRaise::CumulativeTonnage() const {
  return FRaiseFill ? FRaiseFill->TonnageCumulative() : 0;
}

double TConvergePondVolTonnageRaise::StepTonnage() const { return FRaiseFill ? FRaiseFill->Tonnage() : 0; }

void TConvergePondVolTonnageRaise::SetRaiseFill(TRaiseFill* Value) {
  FRaiseFill = Value;
  SetPondVol(Value ? Value->PondVol() : 0);
}
