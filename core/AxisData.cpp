/*
 * Converts model values on a graph axis to whole pixels and keeps the scale that does it. A
 * position has MinVal subtracted, is multiplied by the scale and ScaleFactor, then shifted by the
 * offsets before the axis. Setters of offsets and length refresh the scale from the current
 * limits, so set the limits first.
 */
#include "core/AxisData.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "core/SysUtils.h"

TAxisData::TAxisData(TAxisDirection ADirection, double AMin, double AMax) : AxisDirection(ADirection) {
  MinVal = AMin;
  MaxVal = AMax;
  SetBorderOffset(25);
}

float TAxisData::GetInterval() {
  // A zero, negative or tiny manual interval would divide by zero or ask for
  // an endless number of grid lines.
  if (FGridOption == goManual && std::isfinite(FGridInterval) && FGridInterval > 0 &&
      std::fabs(Range()) / FGridInterval <= MaxManualIntervals)
    return FGridInterval;
  // Also reached when the range is NaN or infinite. A range of 5000 with a manual interval of 0.25
  // would need 20000 marks, so it ends here too.
  return TLimitsMinMax::GetInterval();
}

int TAxisData::ScreenDistance(double WorldDistance) const {
  const double pixels = std::trunc(GetScale() * ScaleFactor * WorldDistance);
  // NaN would pass through the clamp, and converting it to int is undefined. Other values are cut
  // toward zero: 9.75 gives 9, -9.75 gives -9.
  if (std::isnan(pixels)) return 0;
  return static_cast<int>(std::clamp(pixels, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

int TAxisData::ModelPosition(double WorldPosition) const { return ScreenDistance(WorldPosition - MinVal); }

int TAxisData::ScreenPosition(double WorldPosition) const { return ModelPosition(WorldPosition) + AxisOffset(); }

void TAxisData::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Version < TFileVersion::Create(1, 27)) return;
  StreamValue(Action, Stream, FGridOption);
  StreamValue(Action, Stream, FGridInterval);
}

void TAxisData::Assign(const TAxisData& AxisData) {
  AutoMin = AxisData.AutoMin;
  AutoMax = AxisData.AutoMax;
  MinVal = AxisData.MinVal;
  MaxVal = AxisData.MaxVal;
  // Length, offsets, direction and grid settings stay as they were, so the next UpdateScale
  // replaces this copied scale.
  SetScale(AxisData.GetScale());
  ScaleFactor = AxisData.ScaleFactor;
}

float TAxisData::Rotation() const { return AxisDirection == adPos ? 0.0f : std::numbers::pi_v<float>; }

void TAxisData::EnsureMinMax() {
  if (MinVal > MaxVal) SwapValues(MinVal, MaxVal);
}

bool TAxisData::LimitsValid() const { return std::isfinite(MinVal) && std::isfinite(MaxVal); }

void TAxisData::SetBorderOffset(int Value) {
  if (Value == FBorderOffset) return;
  FBorderOffset = Value;
  UpdateScale();
}

void TAxisData::SetMinOffset(int Value) {
  if (Value == FMinOffset) return;
  FMinOffset = Value;
  UpdateScale();
}

void TAxisData::SetMaxOffset(int Value) {
  if (Value == FMaxOffset) return;
  FMaxOffset = Value;
  UpdateScale();
}

void TAxisData::SetAxisLength(int Value) {
  FAxisLength = Value;
  // Runs even for an unchanged length, which picks up limits changed since.
  UpdateScale();
}

void TAxisData::UpdateScale() {
  if (SameValue(MinVal, MaxVal))
    SetScale(0);
  else
    SetScale(std::fabs(FAxisLength / (MaxVal - MinVal)));
}

void TYAxisData::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  TAxisData::StreamData(Action, Version, Stream);
  // Data that ends here leaves the direction as it was.
  if (Action == rwRead && Stream.Position() >= Stream.Size()) return;
  StreamValue(Action, Stream, AxisDirection);
}
