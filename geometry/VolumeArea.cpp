#include "geometry/VolumeArea.h"

#include <cmath>

#include "core/Exceptions.h"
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
  // An area is never negative, and neither value is ever anything but a
  // number: a damaged file would otherwise carry NaN into every total.
  if (!std::isfinite(plan) || plan < 0 || !std::isfinite(volume))
    throw EReadError(QStringLiteral("A stored volume is not valid: plan area %1, volume %2.")
                         .arg(plan)
                         .arg(volume));
  AreaPlan = plan;
  Volume = volume;
}
