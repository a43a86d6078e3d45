/*
 * Drives one deposition sequence by delegating to it: Initialise gives the sequence its fill and
 * the solver's hooks and remembers it, Execute runs its vectors and then solves the fill, and
 * Finalise takes the run's marks off the surface. Execute uses the remembered sequence without a
 * test, so Initialise must come first.
 */
#include "deposition/run/SolveDeposition.h"

#include <limits>
#include <utility>
#include <vector>

#include "deposition/run/DepositionSequence.h"
#include "deposition/run/RaiseFill.h"
#include "surface/Surface.h"

TSolveDeposition::TSolveDeposition(TDTMStringCollection* ABarrierLines, TDepositionPond* APond,
                                   TListDepositionVectors* AVectorList, TArrayMaterial* AMaterials, TSurface* ASurface)
    : BarrierLines(ABarrierLines),
      DepositionPond(APond),
      Materials(AMaterials),
      SurfaceModel(ASurface),
      VectorList(AVectorList) {}

TSolveDeposition::~TSolveDeposition() = default;

TListElementSurface* TSolveDeposition::Elements() const { return SurfaceModel->Elements(); }

TListNodeSurface* TSolveDeposition::Nodes() const { return SurfaceModel->Nodes(); }

void TSolveDeposition::Initialise(TDepositionSequence* ASequence) {
  ASequence->SetSequenceFill(std::make_unique<TSequenceFill>(Materials));
  ASequence->InitialiseVectorFill();
  FSequence = ASequence;
  // The hooks and the arrays pointer are handed over as they are now, so they must be set on the
  // solver before Initialise.
  FSequence->OnSetBarrierElements = OnSetBarrierElements;
  FSequence->Arrays = Arrays;
  FSequence->OnArraysNodeRun = OnArraysNodeRun;
  if (!Arrays) Nodes()->SetSequenceElevation();
}

void TSolveDeposition::Execute(TDateTime Date) {
  FSequence->Run(OnAssessElement, OnProcessElement, AssessedElements);
  FSequence->SolveSequenceFill(Date);
}

void TSolveDeposition::Finalise() {
  if (Arrays) {
    // The node runs left no mark on the triangle objects: only barriers.
    if (OnClearBarrierElements) OnClearBarrierElements();
    return;
  }
  // Without arrays the run worked on the node and triangle objects themselves, so both are reset
  // here for the next sequence.
  Nodes()->ClearSequenceElevations();
  Elements()->ClearElementStatus();
}

// Before Initialise there is no sequence, and the totals answer false or zero.
bool TSolveDeposition::HasTonnage() const { return FSequence && FSequence->HasTonnage(); }

double TSolveDeposition::Tonnage() const { return FSequence ? FSequence->Tonnage() : 0; }

double TSolveDeposition::Volume() const { return FSequence ? FSequence->Volume() : 0; }
