// What a volume-elevation run between two surfaces asks for: the volume
// surface (entry 0) over the base surface (entry 1), once for the whole
// volume or at every multiple of an elevation increment between the lowest
// and highest elevation the two surfaces share.
#pragma once

#include <array>
#include <vector>

#include "surface/Surface.h"

enum TVolType { vtFinal, vtIncremental };

class TDataVolElev {
 public:
  virtual ~TDataVolElev() = default;

  // Both surfaces chosen.
  virtual bool Valid() const { return Surface[0] && Surface[1]; }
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

  std::array<ISurfacePtr, 2> Surface;
  TVolType FVolType = vtIncremental;
  double ElevIncrement = 0.5;
};
