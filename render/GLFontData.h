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
  // Steps over a stored record at the stream's position; false when the
  // bytes there cannot be one (the position is then anywhere). Every record
  // written holds a face name of 1 to 255 characters, none a control
  // character ("Tahoma" without a font), which the bytes must show.
  static bool StepOverStored(TFileVersion Version, TStream& Stream);
};

// Steps over Count bytes; false when fewer are left.
bool StepOverStoredBytes(TStream& Stream, int64_t Count);
// Reads a stored flag byte; false unless it is 0 or 1.
bool StepOverStoredFlag(TStream& Stream);
