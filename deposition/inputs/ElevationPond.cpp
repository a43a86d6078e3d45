/*
 * Stores the pond's control settings behind those of its water plane and gives the base answer for
 * the elevation.
 */
#include "deposition/inputs/ElevationPond.h"

#include "core/Exceptions.h"
#include "core/Stream.h"

TElevationPond::TElevationPond(std::vector<TColor> AColoursPlane) : TSurfacePlaneVol(std::move(AColoursPlane)) {}

double TElevationPond::GetElevation() { return 0.0; }

void TElevationPond::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  if (Action != rwRead && Action != rwWrite) return;
  TSurfacePlaneVol::StreamData(Action, Version, Stream, UpdateUI);
  if (Action == rwWrite) {
    Stream.WriteValue(UseControlElevation);
    Stream.WriteValue(FPondControl);
    Stream.WriteValue(Value);
    Stream.WriteValue(int32_t{0});
    return;
  }
  // Read into locals first: a short stream or a bad control type leaves the three pond fields as
  // they were, though the plane has been read by then.
  const bool useControl = Stream.ReadAs<bool>();
  const auto control = Stream.ReadAs<uint8_t>();
  // Checked before the cast to the enum: 2 passes, 3 raises.
  if (control > pcVolume)
    throw EReadError(QStringLiteral("The pond data is damaged: its control type %1 is unknown.").arg(control));
  const auto freeboard = Stream.ReadAs<double>();
  (void)Stream.ReadAs<int32_t>();
  UseControlElevation = useControl;
  FPondControl = static_cast<TPondControlType>(control);
  Value = freeboard;
}
