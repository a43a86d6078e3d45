#include "deposition/run/DepositionRunAutomatic.h"

#include "core/FileData.h"
#include "deposition/geometry/RunData.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListDepositionSequence.h"
#include "deposition/run/SurfaceDeposition.h"

TDepositionRunAutomatic::TDepositionRunAutomatic(TFileVerify* AFileVerify, IUpdateDepositionRunPtr AUpdate,
                                                 TFileResultVeskTD* AFileResult, TModelDataVeskTD* AModel)
    : TDepositionRun(AFileVerify, std::move(AUpdate), AFileResult, AModel),
      DepositionEmbankment(std::make_unique<TDepositionEmbankment>(AFileResult, AModel)) {}

TDepositionRunAutomatic::~TDepositionRunAutomatic() = default;

void TDepositionRunAutomatic::Initialise() {
  if (FileResult && FileResult->SaveOption() == fsoCancel) return;
  DepositionEmbankment->Run(Update);
  TDepositionRun::Initialise();
  SetRunIndeces();
}

void TDepositionRunAutomatic::SetRunIndeces() {
  LiftStartIndex = ListSequence->LiftStartIndex();
  LiftEndIndex = ListSequence->LiftEndIndex();
  LiftIndex = LiftStartIndex;
  if (Update) Update->InitialiseProgress(1, LiftEndIndex, LiftEndIndex);
}

bool TDepositionRunAutomatic::ContinueRun() { return LiftEndIndex >= LiftIndex && RunData->AutomaticRun(); }

void TDepositionRunAutomatic::StartRun() {
  TDepositionRun::StartRun();
  if (Update) Update->InitialiseProgress(1, LiftStartIndex, LiftEndIndex + 1);
}

TRaiseFill* TDepositionRunAutomatic::RunRaise() {
  TRaiseFill* last = nullptr;
  try {
    while (ContinueRun()) last = TDepositionRun::RunRaise();
  } catch (...) {
    // A raise that failed was taken off the terrain again: the raise before
    // it is the last, and gets its record as well (a failure of the file
    // itself fails this again, and the first failure is told).
    try {
      RecordLastRaise();
    } catch (...) {
    }
    throw;
  }
  RecordLastRaise();
  return last;
}

void TDepositionRunAutomatic::RecordLastRaise() {
  if (!DataFileStream || FileResult->Index <= 0 || FileResult->FinalIndex == FileResult->Index) return;
  // The terrain stands as the last raise stored left it (a raise without
  // volume after it laid nothing).
  WriteBack();
  FlagRaisedForRecord();
  FileResult->RecordLastRaise();
}

void TDepositionRunAutomatic::SetRaiseElevations() { ListSequence->SetLiftElevations(LiftIndex); }

TRaiseFill* TDepositionRunAutomatic::StoreRaise(std::unique_ptr<TRaiseFill> RaiseFill) {
  if (Update) Update->SetProgress(LiftIndex);
  TRaiseFill* stored = TDepositionRun::StoreRaise(std::move(RaiseFill));
  ++LiftIndex;
  return stored;
}

void TDepositionRunAutomatic::WriteRaise(TRaiseFill* RaiseFill) {
  TDepositionRun::WriteRaise(RaiseFill);
  // The record and the raise block go down raise by raise: a run that is
  // killed leaves a file with every raise it finished.
  FileResult->AppendRaise();
}

void TDepositionRunAutomatic::Finish() {
  try {
    if (DataFileStream && FileResult->Initialised) FileResult->FinishRun();
  } catch (...) {
    Elements()->FinaliseElementStatus();
    RunData->SetRunMode(drmAutomatic);
    throw;
  }
  // The run let go of the triangles' marks before it finished (a pass over
  // every triangle is not made twice).
  Elements()->FinaliseElementStatus();
  RunData->SetRunMode(drmAutomatic);
}
