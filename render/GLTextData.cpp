/*
 * Works out, per axis, how far a text shifts from its anchor, reading both alignment enums as one
 * 0, 1, 2 code so the same helpers serve x and y.
 */
#include "render/GLTextData.h"

#include <algorithm>

#include "render/GLVesk.h"

namespace {
// left/bottom = 0, centre = 1, right/top = 2
float BaseOffset1(int Align, float P) { return Align == 0 ? P : (Align == 1 ? 0.0f : -P); }
float Offset1(int Align, float S) { return Align == 0 ? 0.0f : (Align == 1 ? -0.5f * S : -S); }
}  // namespace

TPointF TTextAlign::BaseOffset(TPointF Offset) const {
  return {BaseOffset1(x, Offset.X), BaseOffset1(y, Offset.Y)};
}

TPointF TTextAlign::Offset(TPointF Size) const { return {Offset1(x, Size.X), Offset1(y, Size.Y)}; }

// For size 4 the corner is 0 at left, -2 at centre and -4 at right.
TPointF TTextAlign::OffsetBL(TPointF Size) const {
  // At left/bottom the size itself counts, so a negative size reaches below 0.
  auto corner = [](int Align, float S) { return std::min(0.0f, Align == 0 ? S : Offset1(Align, S)); };
  return {corner(x, Size.X), corner(y, Size.Y)};
}

float TTextScale::GLFontScale() { return static_cast<float>(ScreenPixelsPerInch()) / 2304.0f; }
