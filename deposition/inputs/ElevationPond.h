// The pond of a deposition vector as the node runs and the beach profiles
// see it (IPond). This base answers 0; the model's deposition pond
// overrides GetElevation with the elevation its pond control sets. A
// vector's fill result keeps a reference to it without storing it.
#pragma once

#include "deposition/inputs/IPond.h"

class TElevationPond : public IPond {
 public:
  // 0 in the base. Called on the run's worker thread; never raises.
  double GetElevation() override { return 0.0; }
  double Elevation() { return GetElevation(); }
};
