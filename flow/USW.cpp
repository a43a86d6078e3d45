/*
 * Converts between the stored discharges and user-facing velocities.
 */
#include "flow/USW.h"

THUV TUSW::HUV() const {
  THUV result;
  // Depths below -1e-4 still divide, whereas Vel gives 0.
  if (std::fabs(FU.h) <= 1e-4f) {
    result.Zero();
    return result;
  }
  result.h = FU.h;
  result.u = static_cast<float>(static_cast<double>(FU.uh) / FU.h);
  result.v = static_cast<float>(static_cast<double>(FU.vh) / FU.h);
  return result;
}

void TUSW::SetHUV(const THUV& Value) {
  // A depth given alone keeps the discharges, so the velocity changes.
  if (!std::isnan(Value.h)) FU.h = Value.h;
  if (!std::isnan(Value.u)) FU.uh = static_cast<float>(static_cast<double>(FU.h) * Value.u);
  if (!std::isnan(Value.v)) FU.vh = static_cast<float>(static_cast<double>(FU.h) * Value.v);
}
