/*
 * Names the band columns and tests an elevation against the bands.
 */
#include "deposition/inputs/ElevationsMinMax.h"

QString TElevationsMinMax::GetDataHeading(int Col) const {
  switch (Col) {
    case 0:
      return QStringLiteral("Min Elev");
    case 1:
      return QStringLiteral("Max Elev");
    default:
      return QStringLiteral("Value");
  }
}

bool TElevationsMinMax::ElevationValid(float Elevation) const {
  const double elevation = Elevation;
  // With bands [0, 5] and [10, 12], 10 passes and 7 fails; a minimum above its maximum matches
  // nothing.
  for (const TArrayDouble& band : *this)
    if (band.size() >= 2 && band[0] <= elevation && elevation <= band[1]) return true;
  return false;
}
