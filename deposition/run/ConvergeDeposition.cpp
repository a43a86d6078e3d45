#include "deposition/run/ConvergeDeposition.h"

#include <cmath>
#include <utility>

#include "surface/Surface.h"

TConvergeDeposition::TConvergeDeposition(TSurface* Surface, IInterpolatePtr AInterpolate)
    : Elements(Surface->Elements()), Nodes(Surface->Nodes()), Interpolate(std::move(AInterpolate)) {}

void TConvergeDeposition::Reset() {
  Nodes->ArraySetElevations(Elevations);
  Nodes->ClearRunState();
  Elements->ClearProcessedData();
  ResetFillData();
}

void TConvergeDeposition::Finalise() { Interpolate->Reset(); }

void TConvergeDeposition::Initialise() { Elevations = Nodes->ArrayGetElevations(); }

bool TConvergeDeposition::NotConverging() { return Interpolate->NotConverging(); }

void TConvergeDeposition::SetMaxDelta(double Value) { FMaxChange = std::fabs(Value); }
