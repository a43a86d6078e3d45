/*
 * Blends a colour between two elevations and keeps those settings in step with the property
 * editor, project streams and the shading colours file. Edits go through setters that note a real
 * change and refresh the derived interval, while AssignFrom and StreamData write the fields
 * directly and refresh it themselves. New shadings copy their colours from the program-wide
 * default pair, so InitialiseShadingColours has to run before any shading that should start with
 * the stored colours. The dialog is reached only through an installed callback, which keeps model
 * code free of it.
 */
#include "core/IntervalShading.h"

#include <cmath>
#include <utility>

#include "core/ColourText.h"
#include "core/Exceptions.h"
#include "core/SysUtils.h"
#include "core/ValueListStrings.h"
#include "core/VeskIniFile.h"

namespace IntervalShading {

constexpr TColor ElevationLow = 0x00FF00;
constexpr TColor ElevationHigh = 0x004080;
constexpr TColor ValueLow = 0x00FFFF;
constexpr TColor ValueHigh = 0x000080;

// Each name starts with a blank and the descriptor adds another, so a full row name has two blanks
// before "Shading". Reading and writing share these constants because rows are looked up by their
// exact name.
const QString MinElevText = QStringLiteral(" Shading Min Elev");
const QString MinColourText = QStringLiteral(" Shading Min Elev Colour");
const QString MaxElevText = QStringLiteral(" Shading Max Elev");
const QString MaxColourText = QStringLiteral(" Shading Max Elev Colour");

// Holds the one editor callback of the program. It is empty until SetIntervalShadingEditor fills
// it, which is why Edit tests it before calling.
TIntervalShadingEditor& InstalledEditor() {
  static TIntervalShadingEditor editor;
  return editor;
}

// Ceil that does not count the rounding noise of Single steps as a fraction.
float WholeCeil(float Value) {
  // The tolerance is relative for values above 1. A 3 that arrives as 3.0000002 after repeated
  // scaling by ten stays 3, where a plain ceil would give 4 and make the legend step a third too
  // wide.
  const float nearest = std::round(Value);
  if (std::fabs(Value - nearest) <= 1e-5f * std::max(1.0f, std::fabs(nearest))) return nearest;
  return std::ceil(Value);
}

}  // namespace IntervalShading

float TIntervalRender::LegendInterval() const {
  // A range entered with its maximum below its minimum is stepped by its
  // width; the decade search below would never end on a negative width.
  float a = Delta() / 10.0f;
  // An infinite width would keep the dividing loop below running for ever, and a NaN would be
  // returned as the step.
  if (!std::isfinite(a)) return 1;
  a = std::fabs(a);
  // A tenth this small counts as an empty range, and a zero would never reach 1 in the multiplying
  // loop.
  if (a <= 1e-4f) return 1;
  float b = 1;
  // Scales a to between 1 and 10 while b keeps the decade. A range of 0.3 starts at 0.03, becomes
  // 3 with b at 0.01, and gives a step of 0.03.
  if (a < 1) {
    while (a < 1) {
      a *= 10;
      b /= 10;
    }
  } else {
    while (a > 10) {
      a /= 10;
      b *= 10;
    }
  }
  return IntervalShading::WholeCeil(a) * b;
}

TNormalColour TNormalColour::Create(const TCoOrd& ANormal, const TVector& AColour) {
  return {TPoint3D{static_cast<float>(ANormal.x), static_cast<float>(ANormal.y), static_cast<float>(ANormal.z)},
          AColour};
}

TIntervalShading::TIntervalShading(TIntervalOption AOption) : Option(AOption) {
  Initialise();
  SetIntervalCount(50);
  // Initialise works through the setters, which raise the flag, so it is cleared last to make a
  // new shading count as unchanged.
  FDataChanged = false;
}

// The order is start, then end, even when the start elevation is the higher one; nothing is sorted
// here.
std::vector<TIntervalElevation> TIntervalShading::Intervals() const {
  return {TIntervalElevation::Create(FStartColour, FStartElevation),
          TIntervalElevation::Create(FEndColour, FEndElevation)};
}

QString TIntervalShading::Title() const {
  return Option == ioElevation ? QStringLiteral("Elevation") : QStringLiteral("Depth");
}

void TIntervalShading::Initialise() {
  // The pair is remembered before it is applied, so that Initialised can still recognise it after
  // the program-wide defaults have been changed.
  FInitialStartColour = DefaultShadingColours()[0];
  FInitialEndColour = DefaultShadingColours()[1];
  SetStartColour(FInitialStartColour);
  SetEndColour(FInitialEndColour);
  SetStartElevation(0);
  SetEndElevation(100);
}

// Judges by the present values alone and not by DataChanged, so entering 0, 100 and the default
// colours by hand still answers false.
bool TIntervalShading::Initialised() const {
  if (!SameValue(FStartElevation, 0.0f) || !SameValue(FEndElevation, 100.0f)) return true;
  const bool defaults = FStartColour == DefaultShadingColours()[0] && FEndColour == DefaultShadingColours()[1];
  const bool initial = FStartColour == FInitialStartColour && FEndColour == FInitialEndColour;
  return !defaults && !initial;
}

void TIntervalShading::AssignFrom(const TIntervalShading& IntervalData) {
  FStartColour = IntervalData.FStartColour;
  FEndColour = IntervalData.FEndColour;
  FStartElevation = IntervalData.FStartElevation;
  FEndElevation = IntervalData.FEndElevation;
  FIntegerCount = IntervalData.FIntegerCount;
  // The fields were written without their setters, so the derived interval has to be refreshed
  // here.
  UpdateElevationInterval();
}

void TIntervalShading::SetColours(const std::vector<TColor>& Colours) {
  // Fewer than two entries leave both colours as they were, and entries after the second are
  // ignored.
  if (Colours.size() < 2) return;
  SetStartColour(Colours[0]);
  SetEndColour(Colours[1]);
}

void TIntervalShading::SetElevations(const std::vector<float>& Elevations) {
  if (Elevations.size() < 2) return;
  SetStartElevation(Elevations[0]);
  SetEndElevation(Elevations[1]);
}

void TIntervalShading::SetShading(const std::vector<float>& Elevations, const std::vector<TColor>& Colours) {
  SetElevations(Elevations);
  SetColours(Colours);
}

// Ranges that run downwards need no special case, since numerator and denominator change sign
// together: with start 100 and end 0, elevation 75 gives -25 / -100, a ratio of 0.25.
TColor TIntervalShading::InterpolateColour(double Elevation) const {
  double ratio = 0;
  if (std::isnan(Elevation))
    ratio = 0;
  else if (SameValue(FStartElevation, FEndElevation))
    ratio = 0.5;
  else
    ratio = (Elevation - FStartElevation) / (static_cast<double>(FEndElevation) - FStartElevation);
  // NaN elevations of the shading itself colour like a missing value.
  if (std::isnan(ratio)) ratio = 0;
  // Has to follow the NaN test, because std::clamp hands a NaN back unchanged and it would then
  // reach Round.
  ratio = std::clamp(ratio, 0.0, 1.0);
  const auto start = static_cast<uint32_t>(FStartColour);
  const auto end = static_cast<uint32_t>(FEndColour);
  uint32_t result = 0;
  // Blends the three low bytes separately, in signed numbers because a channel may fall. From
  // 0x00FF00 to 0x004080 at ratio 0.25, the lowest byte goes from 0 to 32 and the middle one from
  // 255 to 207, giving 0x00CF20.
  for (int shift = 0; shift <= 16; shift += 8) {
    const int s = static_cast<int>((start >> shift) & 0xFFu);
    const int e = static_cast<int>((end >> shift) & 0xFFu);
    const auto channel = static_cast<uint32_t>(s + Round((e - s) * ratio)) & 0xFFu;
    result |= channel << shift;
  }
  return static_cast<TColor>(result);
}

void TIntervalShading::Edit(int ValueIndex, const TZRange& ZRange, const std::function<void()>& Update) {
  if (IntervalShading::InstalledEditor())
    IntervalShading::InstalledEditor()(*this, ValueIndex, QStringLiteral("Depth"), ZRange, Update);
}

// Takes the editor's rows into the shading; the name follows IProperty, where Get reads from the
// editor. Going through the setters means unchanged rows do not raise DataChanged.
void TIntervalShading::GetPropertyEditorData(const QString& Descriptor, TValueListStrings* Editor) {
  if (!Editor) return;
  const QString key = Descriptor + QLatin1Char(' ');
  SetStartElevation(static_cast<float>(PropertyTextToFloat(Editor->Values(key + IntervalShading::MinElevText))));
  SetStartColour(StringToColor(Editor->Values(key + IntervalShading::MinColourText)));
  SetEndElevation(static_cast<float>(PropertyTextToFloat(Editor->Values(key + IntervalShading::MaxElevText))));
  SetEndColour(StringToColor(Editor->Values(key + IntervalShading::MaxColourText)));
}

void TIntervalShading::SetPropertyEditorData(const QString& Descriptor, TValueListStrings* Editor) {
  if (!Editor) return;
  const QString key = Descriptor + QLatin1Char(' ');
  Editor->Add(key + IntervalShading::MinElevText, PropertyFloatText(FStartElevation));
  Editor->AddEllipsis(key + IntervalShading::MinColourText, ColorToString(FStartColour));
  Editor->Add(key + IntervalShading::MaxElevText, PropertyFloatText(FEndElevation));
  Editor->AddEllipsis(key + IntervalShading::MaxColourText, ColorToString(FEndColour));
}

void TIntervalShading::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  // A stream that ends before the shading leaves the present settings in place instead of failing.
  if (Action == rwRead && Stream.Position() >= Stream.Size()) return;
  StreamValue(Action, Stream, FStartColour);
  StreamValue(Action, Stream, FEndColour);
  // A stored elevation beyond the coordinate range is damage, refused as
  // the surface readers refuse a node's; a Double beyond the Single range
  // would otherwise be narrowed to an infinity and written back as one.
  // NaN is a shading without an elevation, which colours as missing.
  const auto check = [Action](double Elevation) {
    if (Action == rwRead && !CoOrdValueInRange(Elevation) && !std::isnan(Elevation))
      throw EReadError(CoOrdOutOfRangeText(Elevation));
  };
  // Streams up to version 1.26 hold the elevations as Doubles and later ones as Singles. Reading
  // the wrong width would shift everything that follows.
  if (Version <= TFileVersion::Create(1, 26)) {
    double start = FStartElevation, end = FEndElevation;
    StreamValue(Action, Stream, start);
    StreamValue(Action, Stream, end);
    check(start);
    check(end);
    // Written only when read: writing a project must leave the shading as
    // it is, as a drawing buffer may be reading it on another thread.
    if (Action == rwRead) {
      FStartElevation = static_cast<float>(start);
      FEndElevation = static_cast<float>(end);
    }
  } else {
    float start = FStartElevation, end = FEndElevation;
    StreamValue(Action, Stream, start);
    StreamValue(Action, Stream, end);
    check(start);
    check(end);
    if (Action == rwRead) {
      FStartElevation = start;
      FEndElevation = end;
    }
  }
  StreamValue(Action, Stream, FIntegerCount);
  // Streams older than 1.5 carry no option, so the one given to the constructor stays.
  if (Version >= TFileVersion::Create(1, 5)) StreamValue(Action, Stream, Option);
  // The interval is not stored; it is worked out again from the elevations and count just read.
  if (Action == rwRead) UpdateElevationInterval();
}

void TIntervalShading::SetStartColour(TColor Value) {
  if (FStartColour == Value) return;
  FStartColour = Value;
  FDataChanged = true;
}

void TIntervalShading::SetEndColour(TColor Value) {
  if (FEndColour == Value) return;
  FEndColour = Value;
  FDataChanged = true;
}

void TIntervalShading::SetStartElevation(float Value) {
  // A difference within the tolerance of SameValue is dropped altogether: the old elevation stays
  // and no change is noted.
  if (SameValue(FStartElevation, Value)) return;
  FStartElevation = Value;
  FDataChanged = true;
  UpdateElevationInterval();
}

void TIntervalShading::SetEndElevation(float Value) {
  if (SameValue(FEndElevation, Value)) return;
  FEndElevation = Value;
  FDataChanged = true;
  UpdateElevationInterval();
}

// Refreshes the interval but, unlike the colour and elevation setters, does not raise DataChanged.
void TIntervalShading::SetIntervalCount(int Value) {
  FIntegerCount = Value;
  UpdateElevationInterval();
}

void TIntervalShading::UpdateElevationInterval() {
  // The range 0 to 100 in 50 intervals gives 2. A count of zero or less, which a stream may also
  // deliver, gives 0 instead of a division by zero.
  FElevationInterval =
      FIntegerCount > 0 ? std::fabs(static_cast<double>(FEndElevation) - FStartElevation) / FIntegerCount : 0;
}

// Built on first call, so it is ready even for shadings constructed during static initialisation.
// The reference is to the shared pair itself: a change reaches shadings initialised afterwards,
// while existing ones keep their copied colours.
TShadingColours& DefaultShadingColours() {
  static TShadingColours colours{IntervalShading::ElevationLow, IntervalShading::ElevationHigh};
  return colours;
}

TShadingColours& DefaultValShadingColours() {
  static TShadingColours colours{IntervalShading::ValueLow, IntervalShading::ValueHigh};
  return colours;
}

std::vector<TColor> ShadingColourArray(const TShadingColours& Colours) { return {Colours[0], Colours[1]}; }

const QString ShadingColoursFileName = QStringLiteral("VeskShading.ini");

void ReadShadingColours(TShadingColours& Colours, TColor DefaultLow, TColor DefaultHigh, const QString& Section) {
  TVeskIniFile ini(ShadingColoursFileName);
  Colours[0] = ini.ReadColour(Section, QStringLiteral("LowCol"), DefaultLow);
  Colours[1] = ini.ReadColour(Section, QStringLiteral("HighCol"), DefaultHigh);
}

void WriteShadingColours(const TShadingColours& Colours, const QString& Section) {
  TVeskIniFile ini(ShadingColoursFileName);
  ini.WriteColour(Section, QStringLiteral("LowCol"), Colours[0]);
  ini.WriteColour(Section, QStringLiteral("HighCol"), Colours[1]);
}

void InitialiseShadingColours() {
  ReadShadingColours(DefaultShadingColours(), IntervalShading::ElevationLow, IntervalShading::ElevationHigh,
                     QStringLiteral("DefaultShading"));
  ReadShadingColours(DefaultValShadingColours(), IntervalShading::ValueLow, IntervalShading::ValueHigh,
                     QStringLiteral("DefaultValShading"));
}

// Saves whatever the pairs hold now, so they become the defaults of the next start. The section
// names must match those in InitialiseShadingColours. If the first write raises, the second pair
// is not written.
void FinaliseShadingColours() {
  WriteShadingColours(DefaultShadingColours(), QStringLiteral("DefaultShading"));
  WriteShadingColours(DefaultValShadingColours(), QStringLiteral("DefaultValShading"));
}

TIntervalShadingEditor SetIntervalShadingEditor(TIntervalShadingEditor ShadingEditor) {
  // Handing back the previous editor lets a caller put it back later; passing an empty function
  // switches the dialog off.
  return std::exchange(IntervalShading::InstalledEditor(), std::move(ShadingEditor));
}
