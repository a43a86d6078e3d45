/*
 * Places and words the titles of a graph's axes. The anchor and the turn come from the axis, the
 * words from the label source, and the distance from the axis's value texts, whose measures are
 * first converted to the title's character heights. The title keeps plain pointers to all three
 * and deletes none, so they must outlive it or be replaced. Stored titles can be read, written or
 * stepped over, and those paths must follow the same layout.
 */
#include "render/GLAxisLabel.h"

#include "core/AxisData.h"
#include "core/Stream.h"

TGLAxisLabel::TGLAxisLabel(std::shared_ptr<IGLFont> AFont, IAxisLabelData* AAxisData)
    : TGLText(std::move(AFont)), FAxisData(AAxisData) {
  ApplyDefaults();
}

TPoint3D TGLAxisLabel::GetCoOrd() const { return FAxis ? FAxis->Centroid() : TPoint3D{}; }

float TGLAxisLabel::GetRotation() const { return FAxis ? FAxis->Rotation() : 0.0f; }

QString TGLAxisLabel::GetText() const { return QString(); }

void TGLAxisLabel::SetAxis(IAxis* Value) {
  FAxis = Value;
  // The default offset depends on the axis direction, so the axis is stored first. An offset
  // height set earlier is replaced.
  SetOffsetHeight(DefaultOffsetHeight());
}

int TGLAxisLabel::DirectionFactor() const {
  const TAxisData* data = FAxis ? FAxis->GetAxisData() : nullptr;
  return data ? data->DirectionFactor() : 1;
}

float TGLAxisLabel::ValueTextHeights(float ValueHeights) const {
  // Character heights of the value texts become character heights of the
  // title; a title without a font has no height to measure against.
  const float own = CharHeight();
  if (!FAxisText || own <= 0) return ValueHeights;
  // An offset of 2 in value texts 12 high is 1 in a title 24 high.
  return ValueHeights * FAxisText->CharHeight() / own;
}

void TGLAxisLabel::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  Pen.StreamData(Action, Stream);
  FontData.StreamData(Action, Version, Stream);
  if (Action == rwRead && Stream.BytesLeft() <= 0) return;
  // The string holds its place in the layout; a text read here is dropped.
  QString unused;
  StreamString(Action, Version, Stream, unused);
  if (Action == rwRead && Stream.BytesLeft() <= 0) return;
  StreamValue(Action, Stream, Visible);
}

// On false the stream stays where the check stopped, so a caller that wants to try something else
// must restore the position.
bool TGLAxisLabel::StepOverStored(TFileVersion Version, TStream& Stream) {
  if (Stream.BytesLeft() < 2) return false;
  const auto style = Stream.ReadAs<uint8_t>();
  const auto mode = Stream.ReadAs<uint8_t>();
  if (style > psAlternate || mode > pmNotXor) return false;
  if (!StepOverStoredBytes(Stream, 8) || !TGLFontData::StepOverStored(Version, Stream)) return false;  // colour, width
  // A stream that ends after the font record or after the string ends the
  // title, as StreamData reads it.
  if (Stream.BytesLeft() <= 0) return true;
  if (Stream.BytesLeft() < 4) return false;
  const auto count = Stream.ReadAs<int32_t>();
  if (count < 0 || count > 255) return false;
  // Versions before 1.7 take two bytes a character, later ones one: a count of 5 skips 10 bytes or
  // 5.
  if (!StepOverStoredBytes(Stream, count * (Version < TFileVersion::Create(1, 7) ? 2 : 1))) return false;
  return Stream.BytesLeft() <= 0 || StepOverStoredFlag(Stream);
}

// ---------------------------------------------------------------------------

TGLAxisLabelX::TGLAxisLabelX(std::shared_ptr<IGLFont> AFont, IAxisLabelData* AAxisData)
    : TGLAxisLabel(std::move(AFont), AAxisData) {
  // Repeated because virtual calls made during the base constructor do not reach this class's
  // default offset and alignment.
  ApplyDefaults();
}

TPointF TGLAxisLabelX::DefaultOffsetHeight() const {
  const int d = DirectionFactor();
  const float k = d == 1 ? 0.0f : 1.0f;
  // Gives (0, 0.5) for direction 1 and (0, -1.5) for -1.
  return static_cast<float>(d) * TPointF{0, k + 0.5f};
}

QString TGLAxisLabelX::GetText() const { return FAxisData ? FAxisData->alLabel(1) : QString(); }

TPointF TGLAxisLabelX::GLOffset() const {
  const TPointF offset = TGLText::GLOffset();
  if (!FAxisText) return offset;
  // Only the height matters below a horizontal axis; TGLAxisLabelY takes the width instead.
  const TPointF values{0, ValueTextHeights(FAxisText->GLOffsetBL().Y)};
  return static_cast<float>(DirectionFactor()) * (offset + values);
}

// ---------------------------------------------------------------------------

TGLAxisLabelY::TGLAxisLabelY(std::shared_ptr<IGLFont> AFont, IAxisLabelData* AAxisData)
    : TGLAxisLabel(std::move(AFont), AAxisData) {
  ApplyDefaults();
}

TPoint3D TGLAxisLabelY::GetCoOrd() const { return FAxis ? FAxis->Centroid() : TPoint3D{}; }

TPointF TGLAxisLabelY::DefaultOffsetHeight() const {
  const int d = DirectionFactor();
  const float k = d == 1 ? 0.0f : 1.0f;
  return static_cast<float>(d) * TPointF{0, k + 0.5f};
}

QString TGLAxisLabelY::GetText() const { return FAxisData ? FAxisData->alLabel(2) : QString(); }

TPointF TGLAxisLabelY::GLOffset() const {
  const TPointF offset = TGLText::GLOffset();
  if (!FAxisText) return offset;
  const TPointF values{ValueTextHeights(FAxisText->GLOffsetBL().X), 0};
  return static_cast<float>(DirectionFactor()) * (offset + values);
}

TPointF TGLAxisLabelY::GLOffsetBL() const {
  const TPointF size = GLTextSize();
  // A title 6 wide and 1 high is aligned as 1 wide and 6 high.
  return static_cast<float>(DirectionFactor()) * (GLOffset() + GetTextAlign().OffsetBL({size.Y, size.X}));
}
