/*
 * Keeps a set of equally styled texts and turns axis tick values into such texts, thinned by the
 * room available. Style setters store a value and push it to the existing texts, while Add gives
 * the stored style to new ones. SetValueStrings rebuilds the texts, then derives the render count
 * from the largest turned text and the projection's pixels. Render steps by that count and asks
 * Keeps about each candidate, which lets an axis drop texts too near its start.
 */
#include "render/GLTextList.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Stream.h"
#include "core/SysUtils.h"
#include "render/Helpers.h"
#include "render/IGLFont.h"
#include "render/IGLUniformProjection.h"

TGLTextList::TGLTextList(TColor AColour, float ARotation, int AFontSize, std::shared_ptr<IGLFont> AFont) {
  SetRotation(ARotation);
  SetFontSize(AFontSize);
  SetFont(std::move(AFont));
  SetColour(AColour);
  FVisible = true;
  // Virtual calls made in this constructor stop at this class, so left/bottom and a zero offset
  // are set here; the horizontal and vertical classes call it again themselves.
  ApplyDefaults();
}

TGLTextList::~TGLTextList() = default;

void TGLTextList::ApplyDefaults() {
  SetOffsetHeight(InitOffsetHeight());
  SetTextAlign(DefaultTextAlign());
}

// Font and text scale are not set here because Add hands them to the text's constructor.
void TGLTextList::ApplyStyle(TGLTextCoOrd& Text) const {
  Text.SetColour(FontData.FColour);
  Text.SetRotation(FRotation);
  Text.SetFontSize(FontData.FSize);
  Text.SetTextAlign(FTextAlign);
  Text.SetOffsetHeight(FOffsetHeight);
}

void TGLTextList::Add(const TPoint3D& ACoOrd, const QString& AText) {
  auto text = std::make_unique<TGLTextCoOrd>(FFontScale, FontData.FFont, ACoOrd, AText);
  ApplyStyle(*text);
  TextList.push_back(std::move(text));
}

float TGLTextList::CharHeight() const {
  return FontData.FFont ? static_cast<float>(FontData.FSize) * static_cast<float>(FontData.FFont->GetCharHeight())
                        : 0.0f;
}

TLocationLimits TGLTextList::CoOrdLimits() const { return TLocationLimits::Create({0, 0, 0}, {100, 100, 0}); }

TPointF TGLTextList::GLOffset() const { return Rotate(FTextAlign.BaseOffset(FOffsetHeight), FRotation); }

TPointF TGLTextList::GLOffsetBL() const {
  if (TextList.empty()) return {};
  // Starting from the first text rather than (0, 0) keeps a corner above zero from being cut to
  // zero.
  TPointF corner = TextList.front()->GLOffsetBL();
  for (const auto& text : TextList) {
    const TPointF bl = text->GLOffsetBL();
    corner = {std::min(corner.X, bl.X), std::min(corner.Y, bl.Y)};
  }
  return corner;
}

TPointF TGLTextList::GLTextSize() const {
  if (!FontData.FFont) return {};
  TPointF largest;
  for (const auto& text : TextList) {
    const TPointF size = text->GLTextSize();
    largest = {std::max(largest.X, size.X), std::max(largest.Y, size.Y)};
  }
  return largest;
}

TPointF TGLTextList::MaxTextSize() const {
  // The texts' sizes carry the size ratio already: it is not applied again.
  TPointF largest;
  for (const auto& text : TextList) {
    const TPointF size = text->TextSize();
    largest = {std::max(largest.X, size.X), std::max(largest.Y, size.Y)};
  }
  return largest;
}

TPointF TGLTextList::MaxTextSizeRotate() const {
  TPointF largest;
  for (const auto& text : TextList) {
    const TPointF size = text->TextSizeRotate();
    // Turning can make a component negative, so absolute values are compared: 40 x 10 turned a
    // quarter counts as 10 wide and 40 high.
    largest = {std::max(largest.X, std::fabs(size.X)), std::max(largest.Y, std::fabs(size.Y))};
  }
  return largest;
}

void TGLTextList::Render(const TGLUniforms& Uniforms) {
  if (!FVisible) return;
  int counter = 0;
  for (size_t i = 0; i < TextList.size(); ++i) {
    // With a count of 3 the texts at index 2, 5 and 8 come up. The counter restarts before Keeps
    // is asked, so a rejected text does not shift the later ones; TextDrawn must follow the same
    // pattern.
    if (++counter != FRenderCount) continue;
    counter = 0;
    if (Keeps(static_cast<int>(i))) TextList[i]->Render(Uniforms);
  }
}

void TGLTextList::SetColour(TColor Value) {
  FontData.FColour = Value;
  for (const auto& text : TextList) text->SetColour(Value);
}

void TGLTextList::SetFontName(const QString& Value) {
  FontData.SetFontName(Value);
  for (const auto& text : TextList) text->SetFont(FontData.FFont);
}

void TGLTextList::SetFontSize(int Value) {
  FontData.FSize = Value;
  for (const auto& text : TextList) text->SetFontSize(Value);
}

void TGLTextList::SetOffsetHeight(TPointF Value) {
  FOffsetHeight = Value;
  for (const auto& text : TextList) text->SetOffsetHeight(Value);
}

void TGLTextList::SetFont(std::shared_ptr<IGLFont> Value) {
  FontData.FFont = std::move(Value);
  for (const auto& text : TextList) text->SetFont(FontData.FFont);
}

void TGLTextList::SetRotation(float Value) {
  FRotation = Value;
  for (const auto& text : TextList) text->SetRotation(Value);
}

void TGLTextList::SetTextAlign(const TTextAlign& Value) {
  FTextAlign = Value;
  for (const auto& text : TextList) text->SetTextAlign(Value);
}

void TGLTextList::SetTextScale(TTextScale* Value) {
  FFontScale = Value;
  for (const auto& text : TextList) text->SetTextScale(Value);
}

// The field order is the file format: StepOverStored has to skip the same bytes, so the two change
// together.
void TGLTextList::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  FontData.StreamData(Action, Version, Stream);
  if (Version <= TFileVersion::Create(1, 22)) {
    // Fields of an older text layout: written with their old values, read
    // and dropped.
    int32_t size = 5;
    StreamValue(Action, Stream, size);
    if (Version >= TFileVersion::Create(1, 7)) {
      uint8_t flag = 0;
      StreamValue(Action, Stream, flag);
    }
    double scale = 1.0;
    StreamValue(Action, Stream, scale);
    uint8_t on = 1;
    StreamValue(Action, Stream, on);
  }
  bool visible = FVisible;
  StreamValue(Action, Stream, visible);
  FVisible = visible;
}

// Between the font record and the visible flag lie 13 bytes before 1.7, 14 from 1.7 to 1.22 and
// none after.
bool TGLTextList::StepOverStored(TFileVersion Version, TStream& Stream) {
  if (!TGLFontData::StepOverStored(Version, Stream)) return false;
  // The legacy size, flag (from 1.7), scale and switch of 1.22 and older.
  if (Version <= TFileVersion::Create(1, 22) &&
      !StepOverStoredBytes(Stream, 4 + (Version >= TFileVersion::Create(1, 7) ? 1 : 0) + 8 + 1))
    return false;
  return StepOverStoredFlag(Stream);
}

// ---------------------------------------------------------------------------

TGLAxisText::TGLAxisText(TColor AColour, float ARotation, int AFontSize, std::shared_ptr<IGLFont> AFont)
    : TGLTextList(AColour, ARotation, AFontSize, std::move(AFont)),
      FormatDate(QStringLiteral("dd mmm yyyy")),
      FormatDouble(true) {}

// Numbers share FormatDouble with the tick texts, so the decimals SetValueStrings last chose apply
// here too.
QString TGLAxisText::GetValueString(float Value) {
  switch (FAxisType) {
    case vtFloat:
      return FormatDouble.GetString(Value);
    case vtDateTime:
      return std::isnan(Value) ? QString() : FormatDate.GetString(Value);
    default:
      return QString();
  }
}

float TGLAxisText::AxisPosition() const { return FAxis && FAxis->GetNormalAxis() ? FAxis->GetAxisPos() : 0.0f; }

float TGLAxisText::AxisElevation() const { return FAxis ? FAxis->GetElevation() : 0.0f; }

void TGLAxisText::SetProjection(std::shared_ptr<IGLUniformProjection> Value) {
  FProjection = std::move(Value);
  UpdateRenderCount();
}

// The decimals must be set before the first number is formatted, and the thinning comes last
// because it needs the new texts' count and sizes. Other axis types end with an empty list and a
// count of 1.
void TGLAxisText::SetValueStrings(const std::vector<float>& Values) {
  Clear();
  if (FAxisType == vtFloat) {
    FormatDouble.SetDecimals(IntervalDecimals(Values, 0.1f));
    for (float value : Values) Add(ValueCoOrd(value), FormatDouble.GetString(value));
  } else if (FAxisType == vtDateTime) {
    for (float value : Values) Add(ValueCoOrd(value), FormatDate.GetString(value));
  }
  UpdateRenderCount();
}

// At 96 pixels per inch GLFontScale is 1/24, so a size of 48 takes 10 window pixels.
float TGLAxisText::DrawnPixels(float Size) {
  // A render scales its texts so that one glyph pixel at font size F spans
  // F x GLFontScale over the window's width in GL units (2), which makes a
  // unit of text size (glyph pixels x F / 10) 5 x GLFontScale window pixels.
  return Size * 5.0f * TTextScale::GLFontScale();
}

// An unknown distance is infinite and so passes the clearance; a text exactly at the clearance
// stays, and one below the axis minimum has a negative distance.
bool TGLAxisText::Keeps(int Index) const {
  if (!StartClearance) return true;
  return PixelsFromStart(AlongValue(Items(Index))) >= StartClearance();
}

bool TGLAxisText::TextDrawn(int Index) const {
  if (Index < 0 || Index >= Count() || (Index + 1) % std::max(FRenderCount, 1) != 0) return false;
  return Keeps(Index);
}

float TGLAxisText::PixelsFromStart(float Value) const {
  const float infinite = std::numeric_limits<float>::infinity();
  if (!FProjection || !FAxis) return infinite;
  const double low = FAxis->MinVal(), high = FAxis->MaxVal();
  // The negated comparison also catches NaN limits, along with empty and reversed ranges.
  if (!(high > low) || !std::isfinite(high - low)) return infinite;
  // On an axis from 10 to 20 that is 400 pixels long, 12.5 stands at 100.
  return static_cast<float>((static_cast<double>(Value) - low) / (high - low) * AxisPixels());
}

// This asks StartClearance through TextDrawn, so a clearance function must not lead back here on
// the same object, or the two would recurse without end.
float TGLAxisText::NearestDrawnFromStart() const {
  float nearest = std::numeric_limits<float>::infinity();
  if (!FVisible) return nearest;
  for (int i = 0; i < Count(); ++i)
    if (TextDrawn(i)) nearest = std::min(nearest, std::fabs(PixelsFromStart(AlongValue(Items(i)))));
  return nearest;
}

float TGLAxisText::DrawnGap() const {
  // The offset is in character heights at the list's font size.
  const TPointF offset = OffsetHeight();
  // CharHeight already holds the font size, and dividing by 10 gives the unit DrawnPixels expects.
  // Offset 0.5, size 12 and character height 16 give 0.5 x 192 / 10 = 9.6, which is 2 pixels at 96
  // per inch.
  return DrawnPixels(std::max(std::fabs(offset.X), std::fabs(offset.Y)) * TGLTextList::CharHeight() / 10.0f);
}

void TGLAxisText::SetRenderCountFor(float Size, float Spacing) {
  // Size 40 at spacing 25 gives 2.4, rounded to 2, so every second text is drawn. A zero spacing
  // gives infinity or NaN and ends as 1; the cap at 1e9 keeps the rounded count within an int.
  const double count = static_cast<double>(Size) * 1.5 / static_cast<double>(Spacing);
  // A window without a size yet has no spacing to measure against.
  FRenderCount = std::isfinite(count) ? static_cast<int>(std::clamp<int64_t>(Round(std::min(count, 1e9)), 1, 1000000000)) : 1;
}

TGLXAxisText::TGLXAxisText(TColor AColour, float ARotation, int AFontSize, std::shared_ptr<IGLFont> AFont)
    : TGLAxisText(AColour, ARotation, AFontSize, std::move(AFont)) {
  ApplyDefaults();
}

TPoint3D TGLXAxisText::ValueCoOrd(float Value) const { return {Value, AxisPosition(), AxisElevation()}; }

void TGLXAxisText::UpdateRenderCount() {
  if (!FProjection || TextList.empty()) {
    FRenderCount = 1;
    return;
  }
  // The window pixels of the axis's area (GL width out of the window's 2)
  // each text has.
  const auto spacing = static_cast<float>(static_cast<double>(FProjection->GetWindowWidth()) *
                                          FProjection->GLWidth() / 2.0 / static_cast<double>(TextList.size()));
  // An 800 pixel window with GL width 1.5 gives 600 pixels; 20 texts get 30 each, and a widest
  // text of 40 makes the count 2.
  SetRenderCountFor(DrawnPixels(MaxTextSizeRotate().X), spacing);
}

TGLYAxisText::TGLYAxisText(TColor AColour, float ARotation, int AFontSize, std::shared_ptr<IGLFont> AFont)
    : TGLAxisText(AColour, ARotation, AFontSize, std::move(AFont)) {
  ApplyDefaults();
}

float TGLXAxisText::AxisPixels() const {
  return FProjection ? static_cast<float>(FProjection->GetWindowWidth() * static_cast<double>(FProjection->GLWidth()) / 2.0)
                     : 0.0f;
}

float TGLXAxisText::DrawnAlong() const { return DrawnPixels(MaxTextSizeRotate().X); }

float TGLXAxisText::DrawnAcross() const { return DrawnPixels(MaxTextSizeRotate().Y); }

float TGLYAxisText::AxisPixels() const {
  return FProjection
             ? static_cast<float>(FProjection->GetWindowHeight() * static_cast<double>(FProjection->GLRenderHeight()) / 2.0)
             : 0.0f;
}

// A vertical axis runs along the texts' height, so the two dimensions trade places against the
// horizontal class; both are taken after rotation.
float TGLYAxisText::DrawnAlong() const { return DrawnPixels(MaxTextSizeRotate().Y); }

float TGLYAxisText::DrawnAcross() const { return DrawnPixels(MaxTextSizeRotate().X); }

TPoint3D TGLYAxisText::ValueCoOrd(float Value) const { return {AxisPosition(), Value, AxisElevation()}; }

void TGLYAxisText::UpdateRenderCount() {
  if (!FProjection || TextList.empty()) {
    FRenderCount = 1;
    return;
  }
  const auto spacing = static_cast<float>(static_cast<double>(FProjection->GetWindowHeight()) *
                                          FProjection->GLRenderHeight() / 2.0 / static_cast<double>(TextList.size()));
  // A 600 pixel window with GL render height 1.6 gives 480; 12 texts get 40 each, and a tallest
  // text of 20 gives 0.75, rounded to 1, so none is thinned out.
  SetRenderCountFor(DrawnPixels(MaxTextSizeRotate().Y), spacing);
}
