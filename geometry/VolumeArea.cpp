#include "geometry/VolumeArea.h"

#include "core/Stream.h"
#include "core/SysUtils.h"

void TVolumeArea::Add(const TVolumeArea& VolArea) {
  if (IsZero(VolArea.Volume)) return;
  *this = *this + VolArea;
}

void TVolumeArea::Read(TStream& Stream) {
  // Read both before storing, so a truncated stream leaves the record as it was.
  const double plan = Stream.ReadAs<double>();
  const double volume = Stream.ReadAs<double>();
  AreaPlan = plan;
  Volume = volume;
}
