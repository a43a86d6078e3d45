// The stored font settings of a text: colour, size and face.
#pragma once

#include <QString>
#include <memory>

#include "core/StreamData.h"
#include "core/Vars.h"

class IGLFont;
class TStream;

struct TGLFontData {
  TColor FColour = 0;
  std::shared_ptr<IGLFont> FFont;
  int32_t FSize = 10;

  // The size relative to the reference size 10.
  float FontRatio() const { return static_cast<float>(FSize) / 10.0f; }
  // The font's face name; "Tahoma" without a font.
  QString GetFontName() const;
  // Replaces the font by the registry's font of that name when there is a
  // font, its name differs and the registry has one.
  void SetFontName(const QString& Name);
  void SetColour(TColor Value) { FColour = Value; }
  void SetFont(std::shared_ptr<IGLFont> Value) { FFont = std::move(Value); }
  void SetSize(int32_t Value) { FSize = Value; }
  // Colour (Int32), size (Int32), face name (stored string). Files of version
  // 1.22 and older store the size negated and four zero flag bytes after the
  // name.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);
};
