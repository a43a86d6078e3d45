/*
 * Keeps a value bar's size, value range, line settings and label texts, and turns values into
 * pixel rows. One program-wide record of defaults is made on first use, and each new bar or line
 * record copies from it, so settings must be read before bars are made if the stored values are to
 * reach them. StreamData stores a single bar's lines and label colour, but not its size or range.
 */
#include "render/ValueBar.h"

#include <algorithm>
#include <cmath>

#include "core/DataFormat.h"
#include "core/Exceptions.h"
#include "core/HelperVCL.h"
#include "core/IntervalShading.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "core/VeskIniFile.h"
#include "render/GLVesk.h"
#include "render/UniformMatrix.h"
#include "render/ViewControl.h"

namespace ValueBarSettings {
const QString BarSection = QStringLiteral(" ValueBar");
const QString LineSection = QStringLiteral("ValueBarLine");
constexpr TColor DefaultLineColour = 0xC0C0C0;
constexpr int DefaultLineWidth = 2;

// Sizes of a layout made at 192 pixels per inch, in screen pixels.
int DefaultHeight() { return static_cast<int>(Round(400.0 * ScreenHalfScale())); }
// At 96 pixels per inch the scale is 0.5, so the width is 20 and the height 200; at 192 they are
// 40 and 400.
int DefaultWidth() { return static_cast<int>(Round(40.0 * ScreenHalfScale())); }


// A field read from a stream that ends inside it keeps its value.
void StreamField(TModeRW Action, TStream& Stream, int32_t& Field) {
  // Reading fills a local copy, so when StreamValue raises, the assignment below is not reached.
  // Writing puts the same value back.
  int32_t value = Field;
  StreamValue(Action, Stream, value);
  Field = value;
}
}  // namespace ValueBarSettings

// The sizes are worked out at the first call; later calls return the same record without measuring
// the screen again.
TValueBarDefaults& ValueBarDefaults() {
  static TValueBarDefaults defaults{ValueBarSettings::DefaultHeight(), ValueBarSettings::DefaultWidth(), clBlack,
                                    ValueBarSettings::DefaultLineColour, ValueBarSettings::DefaultLineWidth};
  return defaults;
}

// ---------------------------------------------------------------------------

TValueBarLines::TValueBarLines() : Colour(ValueBarDefaults().LineColour), Width(ValueBarDefaults().LineWidth) {}

void TValueBarLines::StreamData(TModeRW Action, TFileVersion, TStream& Stream) {
  ValueBarSettings::StreamField(Action, Stream, Colour);
  ValueBarSettings::StreamField(Action, Stream, Width);
}

void TValueBarLines::ReadDefaultData(TVeskIniFile& IniFile) {
  using namespace ValueBarSettings;
  ValueBarDefaults().LineColour = IniFile.ReadColour(LineSection, QStringLiteral("Colour"), DefaultLineColour);
  ValueBarDefaults().LineWidth = IniFile.ReadInteger(LineSection, QStringLiteral("Width"), DefaultLineWidth,
                                                     TValueBarDefaults::MinLineWidth, TValueBarDefaults::MaxLineWidth);
}

void TValueBarLines::WriteDefaultData(TVeskIniFile& IniFile) {
  using namespace ValueBarSettings;
  IniFile.WriteColour(LineSection, QStringLiteral("Colour"), ValueBarDefaults().LineColour);
  IniFile.WriteInteger(LineSection, QStringLiteral("Width"), ValueBarDefaults().LineWidth);
}

void TValueBarLines::Reset() {
  ValueBarDefaults().LineColour = ValueBarSettings::DefaultLineColour;
  ValueBarDefaults().LineWidth = ValueBarSettings::DefaultLineWidth;
}

// ---------------------------------------------------------------------------

TValueBarText TValueBarText::Create(float AValue, const TDoubleFormat* AFormat) {
  TValueBarText text;
  // Must come before SetValue, which makes the text with this format and leaves it empty without
  // one.
  text.Format = AFormat;
  text.SetValue(AValue);
  return text;
}

void TValueBarText::SetValue(float Value) {
  FValue = Value;
  FText = std::isnan(Value) || !Format ? QString() : Format->GetString(Value);
}

// ---------------------------------------------------------------------------

TValueBar::TValueBar(IViewControl* AOwner)
    : TGLRect(-1),
      UniformModel(std::make_shared<TUniformMatrix>("model")),
      UniformProjection(std::make_shared<TUniformMatrix>("projection")),
      UniformView(std::make_shared<TUniformMatrix>("view")),
      TextColour(ValueBarDefaults().LabelColour),
      FHeight(ValueBarDefaults().Height),
      FOwner(AOwner),
      FWidth(ValueBarDefaults().Width) {}

TValueBar::~TValueBar() = default;

bool TValueBar::GetVisible() const { return TGLRect::GetVisible() && FGLInterval != nullptr; }

int TValueBar::Height() const {
  // The set height is already in screen pixels: the defaults were scaled
  // when they were made.
  if (!FOwner) return FHeight;
  // Worked out on each call, so the bar follows a resized window: a set height of 400 gives 150 in
  // a client height of 600 and the full 400 from 1600 up.
  return std::min(FHeight, FOwner->ClientHeight() / 4);
}

int TValueBar::GetY(float Elevation) const {
  const double height = Height();
  // Rows count downwards, hence the subtraction: height 200 and ratio 0.25 give 200 - 50 = 150.
  // Height() rather than FHeight keeps the rows in step with the capped bar.
  return static_cast<int>(Round(height - height * FElevationRange.Ratio(Elevation)));
}

void TValueBar::SetGLInterval(TIntervalRender* Value) {
  FGLInterval = Value;
  // Follows the assignment because the labels are built from the current colouring. It runs for
  // nullptr too, so an override has to cope with that.
  UpdateText();
}

void TValueBar::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  // Tested for reading only: a stream being written may also have no bytes left, and the block
  // must still go out.
  if (Action == rwRead && Stream.BytesLeft() <= 0) return;
  Lines.StreamData(Action, Version, Stream);
  ValueBarSettings::StreamField(Action, Stream, TextColour);
}

void TValueBar::ReadDefaultData(TVeskIniFile& IniFile) {
  using namespace ValueBarSettings;
  // Only the fallback is scaled to the screen; a number from the file is taken as pixels already.
  ValueBarDefaults().Height = IniFile.ReadInteger(BarSection, QStringLiteral("Height"), DefaultHeight(),
                                                  TValueBarDefaults::MinHeight, TValueBarDefaults::MaxHeight);
  ValueBarDefaults().Width = IniFile.ReadInteger(BarSection, QStringLiteral("Width"), DefaultWidth(),
                                                 TValueBarDefaults::MinWidth, TValueBarDefaults::MaxWidth);
}

void TValueBar::WriteDefaultData(TVeskIniFile& IniFile) {
  IniFile.WriteInteger(ValueBarSettings::BarSection, QStringLiteral("Height"), ValueBarDefaults().Height);
  IniFile.WriteInteger(ValueBarSettings::BarSection, QStringLiteral("Width"), ValueBarDefaults().Width);
}

void TValueBar::Reset() {
  ValueBarDefaults().Height = ValueBarSettings::DefaultHeight();
  ValueBarDefaults().Width = ValueBarSettings::DefaultWidth();
}
