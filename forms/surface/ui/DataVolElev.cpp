/*
 * Works out the elevations at which a volume between two surfaces is taken: GetElevations()
 * derives a range from the pair and hands it to the static Elevations(), which also serves callers
 * with a known range.
 */
#include "forms/surface/ui/DataVolElev.h"

#include <cmath>
#include <limits>

#include "core/ListArrayDouble.h"
#include "core/SysUtils.h"
#include "surface/ListEdge2D.h"
#include "surface/ListElementSurface.h"

std::vector<double> TDataVolElev::Elevations(TVolType Type, double Increment, double Low, double High) {
  if (Type == vtFinal || !(Increment > 0) || IsZero(Increment, 1e-12))
    return {std::numeric_limits<double>::infinity()};
  const double low = static_cast<float>(Low);
  const double high = static_cast<float>(High);
  // An infinite or NaN limit gives an empty list, unlike the single infinity of a final run.
  if (!std::isfinite(low) || !std::isfinite(high)) return {};
  return IntervalValues(Increment, low, high, true, true);
}

std::vector<double> TDataVolElev::GetElevations() const {
  const TVolType type = VolType();
  if (type == vtFinal || IsZero(ElevIncrement, 1e-12) || !Valid())
    return Elevations(vtFinal, ElevIncrement, 0, 0);
  float low = std::numeric_limits<float>::quiet_NaN();
  float high = low;
  TListElementSurface* base = Surface[1]->GetElements();
  TListElementSurface* volume = Surface[0]->GetElements();
  if (base && volume && volume->GetBoundaryEdgeList()) {
    const std::array<float, 2> range = base->ElevationBoundary(*volume->GetBoundaryEdgeList());
    low = range[0];
    high = range[1];
  }
  // A base that lies nowhere inside the volume surface still gives the
  // volume surface's own range.
  const double minimum = Surface[0]->ElevationMin();
  const double maximum = Surface[0]->ElevationMax();
  // A limit still NaN gives way to the volume surface's; otherwise the wider one wins: 10 to 20
  // from the base and 12 to 25 from the volume give 10 to 25.
  if (!std::isfinite(low) || minimum < low) low = static_cast<float>(minimum);
  if (!std::isfinite(high) || maximum > high) high = static_cast<float>(maximum);
  return Elevations(type, ElevIncrement, low, high);
}
