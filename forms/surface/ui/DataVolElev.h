// What a volume-elevation run between two surfaces asks for: the volume
// surface (entry 0) over the base surface (entry 1), once for the whole
// volume or at every multiple of an elevation increment between the lowest
// and highest elevation the two surfaces share.
#pragma once

#include <vector>

#include "forms/surface/ui/DlgSurfaces.h"

enum TVolType { vtFinal, vtIncremental };

// Entry 0 of Surface the volume surface, entry 1 the base surface.
class TDataVolElev : public TDataSurfaces {
 public:
  // FVolType while the increment is positive, else vtFinal.
  TVolType VolType() const { return ElevIncrement > 0 ? FVolType : vtFinal; }

  // The elevations of the run: +infinity alone (the whole volume) for a
  // final run or an increment that is not positive; otherwise the lowest
  // elevation, the multiples of the increment strictly above it and below
  // the highest, then the highest. The range is the base surface's inside
  // the volume surface's boundary, widened to the volume surface's own
  // range, both in single precision.
  std::vector<double> GetElevations() const;
  // The same for a known range (Low and High taken in single precision).
  static std::vector<double> Elevations(TVolType Type, double Increment, double Low, double High);

  TVolType FVolType = vtIncremental;
  double ElevIncrement = 0.5;
};
