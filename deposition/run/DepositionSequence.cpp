/*
 * Runs a group of deposition vectors one after another over one surface and hands their filling,
 * solving and totals to a sequence fill. Two members follow that fill: FOwnedFill holds it while
 * the sequence owns it, and FSequenceFill is the pointer the other methods work through, which
 * outlasts ownership. A fill must be set before InitialiseVectorFill or SolveSequenceFill, as both
 * use it unchecked. RunVector does the work for each vector and adds to the tallies that Run
 * resets.
 */
#include "deposition/run/DepositionSequence.h"

#include <cmath>
#include <utility>

#include "deposition/geometry/DepositionVector.h"
#include "deposition/geometry/NodeRunArrays.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/run/RaiseFill.h"
#include "surface/Surface.h"

TDepositionSequence::TDepositionSequence(TArrayEmbankmentFill* AEmbankmentResults, TArrayMaterial* AMaterials,
                                         ISurface* ASurface)
    : EmbankmentResults(AEmbankmentResults), Materials(AMaterials), Surface(ASurface) {}

TDepositionSequence::~TDepositionSequence() = default;

void TDepositionSequence::SetSequenceFill(std::unique_ptr<TSequenceFill> Value) {
  FOwnedFill = std::move(Value);
  FSequenceFill = FOwnedFill.get();
}

// Only FOwnedFill is emptied. Tonnage and Volume go on reading through FSequenceFill, so the new
// owner must keep the fill alive until ClearSequenceFill or another setter replaces the pointer.
std::unique_ptr<TSequenceFill> TDepositionSequence::ReleaseSequenceFill() { return std::move(FOwnedFill); }

void TDepositionSequence::ClearSequenceFill() {
  FOwnedFill.reset();
  FSequenceFill = nullptr;
}

void TDepositionSequence::SetRaiseFill(TRaiseFill* Raise) {
  // FOwnedFill stays empty from here because Raise owns the new fill; the pointer below is good
  // only while Raise keeps it.
  FOwnedFill.reset();
  FSequenceFill = Raise->AddSequenceFill();
}

void TDepositionSequence::InitialiseForRun() {
  if (FSequenceFill) FSequenceFill->InitialiseForRun();
}

void TDepositionSequence::InitialiseVectorFill() {
  FSequenceFill->Reserve(static_cast<int>(Vectors.size()));
  for (TDepositionVector* vector : Vectors) vector->SequenceFill = FSequenceFill->AddNew(vector->VectorFillData());
}

void TDepositionSequence::Run(const TFrontElementEvent& OnAssessElement, const TFrontElementEvent& OnProcessElement,
                              TListSurfaceElement* AssessedElements) {
  // Both tallies cover one Run. RunVector only adds to them, so direct calls to it accumulate onto
  // the last Run's results.
  FNotConverged = 0;
  FSourceMisses.clear();
  for (TDepositionVector* vector : Vectors) RunVector(OnAssessElement, OnProcessElement, AssessedElements, vector);
}

void TDepositionSequence::RunVector(const TFrontElementEvent& OnAssessElement,
                                    const TFrontElementEvent& OnProcessElement, TListSurfaceElement* AssessedElements,
                                    TDepositionVector* Vector) {
  if (!Vector || !Vector->CanRun()) return;
  if (Arrays) {
    // The arrays' node run keeps its own run elevations.
    SetBarrierElements();
    if (Vector->RunNode(*Arrays, OnAssessElement, OnProcessElement, AssessedElements, Surface) == pcNotConverging)
      ++FNotConverged;
    NoteSourceMiss(*Vector);
    if (OnArraysNodeRun) OnArraysNodeRun(*Arrays);
    return;
  }
  TListNode3D* nodes = Surface->GetNodes();
  nodes->SetPreRunElevations();
  // The destructor clears the pre-run elevations on each way out, including an exception from the
  // barrier callback or the node run.
  struct TClear {
    TListNode3D* Nodes;
    ~TClear() { Nodes->ClearPreRunElevations(); }
  } clear{nodes};
  SetBarrierElements();
  if (Vector->RunNode(OnAssessElement, OnProcessElement, AssessedElements, Surface) == pcNotConverging)
    ++FNotConverged;
  NoteSourceMiss(*Vector);
}

void TDepositionSequence::NoteSourceMiss(const TDepositionVector& Vector) {
  if (!Vector.SourceMissed()) return;
  // IDs count from zero, so ID 0 is reported as "Vector 1".
  FSourceMisses.append(QStringLiteral("Vector %1 deposited nothing: %2.")
                           .arg(Vector.ID + 1)
                           .arg(Vector.SourceMissReason(Surface ? Surface->GetElements() : nullptr)));
}

void TDepositionSequence::SetBarrierElements() {
  if (OnSetBarrierElements) OnSetBarrierElements();
}

void TDepositionSequence::SetLiftElevations(int LiftIndex) {
  for (TDepositionVector* vector : Vectors)
    if (vector) vector->SetLiftElevation(LiftIndex);
}

void TDepositionSequence::SolveSequenceFill(TDateTime StartDate) { FSequenceFill->Solve(StartDate, EmbankmentResults); }

double TDepositionSequence::Tonnage() const { return FSequenceFill ? FSequenceFill->Tonnage() : 0; }

double TDepositionSequence::Volume() const { return FSequenceFill ? FSequenceFill->Volume() : 0; }

// The magnitude is compared, so a negative total counts as tonnage too, while 5e-13 or a missing
// fill does not.
bool TDepositionSequence::HasTonnage() const { return std::fabs(Tonnage()) > 1e-12; }

bool TDepositionSequence::Valid() const {
  for (const TDepositionVector* vector : Vectors)
    if (vector && vector->RaiseElevationValid()) return true;
  return false;
}
