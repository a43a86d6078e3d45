/*
 * Sets up, scales and stores a legend part's visibility and padding, and converts pixels to clip
 * units from the owner's size at the moment of each call, so a resize needs no update here.
 */
#include "render/LegendCore.h"

#include "core/Stream.h"
#include "core/SysUtils.h"
#include "render/GLVesk.h"
#include "render/ViewControl.h"

void TLegendRect::StreamData(TModeRW Action, TFileVersion, TStream& Stream) {
  StreamValue(Action, Stream, Top);
  StreamValue(Action, Stream, Left);
  StreamValue(Action, Stream, Bottom);
  StreamValue(Action, Stream, Right);
}

TLegendRect operator*(float Scale, const TLegendRect& Rect) {
  auto scaled = [Scale](int32_t Value) {
    return static_cast<int32_t>(Round(static_cast<double>(Scale) * static_cast<double>(Value)));
  };
  return {scaled(Rect.Top), scaled(Rect.Left), scaled(Rect.Bottom), scaled(Rect.Right)};
}

TLegendCore::TLegendCore(IViewControl* AOwner) : FOwner(AOwner) { ApplyDefaults(); }

void TLegendCore::ApplyDefaults() {
  SetDefaultVisible();
  SetDefaultPadding();
}

// The stored padding is already scaled: at a half scale of 0.5 each side is kept as 5.
void TLegendCore::SetDefaultPadding() { FPadding = ScreenHalfScale() * TLegendRect::Create(10, 10, 10, 10); }

float TLegendCore::glX(int X) const {
  // Clip space is 2 units wide, so 200 pixels of an 800 pixel owner give 0.5.
  return FOwner ? 2.0f * static_cast<float>(X) / static_cast<float>(FOwner->Width()) : 0.0f;
}

float TLegendCore::glY(int Y) const {
  return FOwner ? 2.0f * static_cast<float>(Y) / static_cast<float>(FOwner->Height()) : 0.0f;
}

TPoint3D TLegendCore::glCoOrd(TPoint P) const { return {glX(P.X) - 1.0f, 1.0f - glY(P.Y), 1.0f}; }

float TLegendCore::AspectRatio() const {
  return FOwner ? static_cast<float>(FOwner->Width()) / static_cast<float>(FOwner->Height()) : 1.0f;
}

void TLegendCore::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Action == rwRead && Stream.BytesLeft() <= 0) return;
  // The part's own flag: what GetVisible adds (content, a colouring) is not
  // a setting.
  bool visible = FVisible;
  StreamValue(Action, Stream, visible);
  // Goes through the virtual setter, so a part that overrides it acts on the loaded flag too.
  if (Action == rwRead) SetVisible(visible);
  if (Action == rwRead && Stream.BytesLeft() <= 0) return;
  FPadding.StreamData(Action, Version, Stream);
}
