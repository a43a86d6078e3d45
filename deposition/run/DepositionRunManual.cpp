#include "deposition/run/DepositionRunManual.h"

#include "deposition/geometry/DepositionVector.h"
#include "deposition/geometry/RunData.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListDepositionSequence.h"
#include "deposition/run/SurfaceDeposition.h"

void TDepositionRunManual::SetRaiseElevations() {
  for (int i = 0; i < ListSequence->Count(); ++i)
    for (TDepositionVector* vector : ListSequence->Sequence(i)->Vectors) {
      if (!vector) continue;
      vector->SetRaiseElevation(static_cast<double>(vector->ManualElevation()));
      vector->SetNodeCoOrd();
    }
}

void TDepositionRunManual::WriteRaise(TRaiseFill* RaiseFill) {
  TDepositionRun::WriteRaise(RaiseFill);
  if (!FileResult->Initialised || FileResult->FileName().isEmpty()) return;
  if (FileResult->Interval.AtInterval()) {
    const int values = FSurface->DepositionResults->SurfaceValueIndex;
    TListElementSurface* elements = Elements();
    for (int i = 0; i < elements->Count(); ++i) {
      TElementSurface* element = elements->GetElement(i);
      if (element->Raised(values)) element->SetFlagVal(4, true);
    }
  }
  FileResult->AppendManualRaise();
}

void TDepositionRunManual::Finish() {
  Elements()->FinaliseElementStatus();
  RunData->SetRunMode(drmManual);
}
