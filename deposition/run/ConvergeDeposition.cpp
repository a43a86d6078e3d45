#include "deposition/run/ConvergeDeposition.h"

#include <cmath>
#include <utility>

#include "deposition/geometry/NodeRunArrays.h"
#include "surface/Surface.h"

TConvergeDeposition::TConvergeDeposition(TSurface* Surface, IInterpolatePtr AInterpolate)
    : Elements(Surface->Elements()), Nodes(Surface->Nodes()), Interpolate(std::move(AInterpolate)) {}

TConvergeDeposition::~TConvergeDeposition() { ReleaseMark(); }

void TConvergeDeposition::ReleaseMark() {
  if (Arrays && FMark >= 0) Arrays->Release(FMark);
  FMark = -1;
}

void TConvergeDeposition::Reset() {
  if (Arrays) {
    Arrays->Restore(FMark);
  } else {
    Nodes->ArraySetElevations(Elevations);
    Nodes->ClearRunState();
    Elements->ClearProcessedData();
  }
  ResetFillData();
}

void TConvergeDeposition::Finalise() {
  Interpolate->Reset();
  ReleaseMark();
}

void TConvergeDeposition::Initialise() {
  if (!Arrays) {
    Elevations = Nodes->ArrayGetElevations();
    return;
  }
  // Made again when made before (the cyclone list's and the solver's).
  ReleaseMark();
  FMark = Arrays->Mark();
}

bool TConvergeDeposition::NotConverging() { return Interpolate->NotConverging(); }

void TConvergeDeposition::SetMaxDelta(double Value) { FMaxChange = std::fabs(Value); }
