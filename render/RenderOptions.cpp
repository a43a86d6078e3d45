/*
 * Sets the default pens, switches them to and from print widths, and passes the options through
 * editor lines and streams. Element and node options extend the base methods by calling them
 * first, so base data comes first in the stream. Reading and writing share one code path, which
 * makes the order of the calls the file format. The element options also decide which contours and
 * fills are drawn, while the node options can paint a node with QPainter.
 */
#include "render/RenderOptions.h"

#include <QPainter>

#include "core/SystemColors.h"
#include "core/ValueListStrings.h"
#include "render/PenProperty.h"

namespace RenderOptions {

// How much wider pens draw in print mode.
constexpr int PrintPenFactor = 5;

// A width of 2 becomes 10 and returns to 2. The division is an integer one, so it restores the
// width exactly only if the pen was not altered in between.
void ScalePenForPrint(TPen& Pen, bool Print) {
  if (Print)
    Pen.Width *= PrintPenFactor;
  else
    Pen.Width /= PrintPenFactor;
}

QColor ToQColor(TColor Colour) {
  // Red sits in the lowest byte of a TColor, so 0x0000FF becomes QColor(255, 0, 0).
  const auto rgb = static_cast<uint32_t>(ColorToRGB(Colour));
  return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF));
}

// A flag takes one byte, written as 0 or 1; on reading, any non-zero byte sets the option.
void StreamFlag(TModeRW Action, TStream& Stream, TElementDrawOptions& Options, TElementDrawOption Option) {
  uint8_t flag = Options.Contains(Option) ? 1 : 0;
  StreamValue(Action, Stream, flag);
  if (Action == rwRead) Options.Set(Option, flag != 0);
}

const QStringList& TrueFalse() {
  static const QStringList items{QStringLiteral("True"), QStringLiteral("False")};
  return items;
}

}  // namespace RenderOptions

TActiveOptions::TActiveOptions() {
  Brush.Color = 0x0000FF;
  Brush.Style = bsClear;
  Pen.Color = 0x0000FF;
  Pen.Mode = pmCopy;
  Pen.Style = psSolid;
  Pen.Width = 1;
}

void TRenderOptions::SetDefaultActivePen() {
  ActivePen.Color = 0x0000FF;
  ActivePen.Width = 2;
  ActivePen.Style = psSolid;
  ActivePen.Mode = pmCopy;
}

void TRenderOptions::SetDefaultPen() {
  Pen.Color = 0xFF0000;
  Pen.Width = 2;
  Pen.Style = psSolid;
  Pen.Mode = pmCopy;
}

void TRenderOptions::Initialise() {
  // These two calls are virtual and reach a descendant's own defaults, which they could not do
  // from the base constructor.
  SetDefaultPen();
  SetDefaultActivePen();
  ActiveOptions = TActiveOptions();
  Point.Initialise();
  // Set directly and not through SetPrint, since the pens have just been given unscaled widths and
  // must not be divided.
  FPrint = false;
}

void TRenderOptions::SetPrint(bool Value) {
  // Without this test a second SetPrint(true) would scale again, taking a width of 2 to 10 and
  // then to 50.
  if (Value == FPrint) return;
  FPrint = Value;
  RenderOptions::ScalePenForPrint(Pen, Value);
}

void TRenderOptions::GetPropertyEditorData(const QString& Descriptor, TValueListStrings* Editor) {
  if (Editor) GetPenPropertyLines(Descriptor, Pen, *Editor);
}

void TRenderOptions::SetPropertyEditorData(const QString& Descriptor, TValueListStrings* Editor) {
  if (Editor) SetPenPropertyLines(Descriptor, Pen, *Editor);
}

// The version is ignored here: the three pens have the same place in every one.
void TRenderOptions::StreamData(TModeRW Action, TFileVersion, TStream& Stream) {
  Pen.StreamData(Action, Stream);
  ActivePen.StreamData(Action, Stream);
  ActiveOptions.Pen.StreamData(Action, Stream);
}

TRenderOptionsElement::TRenderOptionsElement()
    : ContourData(std::make_unique<TDataContour>()), IntervalData(std::make_unique<TIntervalShading>(ioElevation)) {}

void TRenderOptionsElement::Initialise() {
  TRenderOptions::Initialise();
  Pen.Color = 0x00FF00;
  Pen.Width = 1;
  Pen.Mode = pmCopy;
  Pen.Style = psSolid;
}

void TRenderOptionsElement::SetPrint(bool Value) {
  // The base has the same test, but its return would not stop this method. It must come before the
  // base call, which changes FPrint; otherwise a repeated true would save options that already
  // lack epClear.
  if (Value == FPrint) return;
  TRenderOptions::SetPrint(Value);
  if (Value) {
    FPrintOptions = Options;
    Options.Exclude(epClear);
  } else {
    // Brings back the whole saved set, so option changes made during print mode are dropped.
    Options = FPrintOptions;
  }
  if (ContourData) {
    RenderOptions::ScalePenForPrint(ContourData->MajorContourPen(), Value);
    RenderOptions::ScalePenForPrint(ContourData->MinorContourPen(), Value);
  }
}

void TRenderOptionsElement::SetPropertyEditorData(const QString& Descriptor, TValueListStrings* Editor) {
  if (!Editor) return;
  TRenderOptions::SetPropertyEditorData(Descriptor, Editor);
  const QStringList& items = RenderOptions::TrueFalse();
  Editor->AddPickList(Descriptor + QStringLiteral(" Border Visible"), BoolToStr(Options.Contains(epElement)), items);
  Editor->AddHeading(Descriptor + QStringLiteral(" Contour Properties"));
  Editor->AddPickList(Descriptor + QStringLiteral(" Contours Visible"), BoolToStr(Options.Contains(epContour)), items);
  ContourData->SetPropertyEditorData(Descriptor, Editor);
  Editor->AddHeading(Descriptor + QStringLiteral(" Shading Properties"));
  Editor->AddPickList(Descriptor + QStringLiteral(" Shading"), BoolToStr(Options.Contains(epFill)), items);
  IntervalData->SetPropertyEditorData(Descriptor, Editor);
}

void TRenderOptionsElement::GetPropertyEditorData(const QString& Descriptor, TValueListStrings* Editor) {
  if (!Editor) return;
  TRenderOptions::GetPropertyEditorData(Descriptor, Editor);
  // The captions must match those added in SetPropertyEditorData, as each value is looked up by
  // its text.
  Options.Set(epElement, StrToBool(Editor->Values(Descriptor + QStringLiteral(" Border Visible"))));
  Options.Set(epContour, StrToBool(Editor->Values(Descriptor + QStringLiteral(" Contours Visible"))));
  ContourData->GetPropertyEditorData(Descriptor, Editor);
  Options.Set(epFill, StrToBool(Editor->Values(Descriptor + QStringLiteral(" Shading"))));
  IntervalData->GetPropertyEditorData(Descriptor, Editor);
}

void TRenderOptionsElement::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  TRenderOptions::StreamData(Action, Version, Stream);
  // When a stream being read ends after the base data, the flags and transparency keep their
  // present values. The end is tested once for the whole group, not before each flag.
  if (Action == rwWrite || Stream.Position() < Stream.Size()) {
    RenderOptions::StreamFlag(Action, Stream, Options, epClear);
    RenderOptions::StreamFlag(Action, Stream, Options, epElement);
    RenderOptions::StreamFlag(Action, Stream, Options, epContour);
    // Each later field is tied to the version that introduced it; reading it from an older stream
    // would shift everything after it.
    if (Version >= TFileVersion::Create(1, 23)) RenderOptions::StreamFlag(Action, Stream, Options, epContourValue);
    RenderOptions::StreamFlag(Action, Stream, Options, epFill);
    if (Version >= TFileVersion::Create(1, 24)) {
      RenderOptions::StreamFlag(Action, Stream, Options, epFillValue);
      StreamValue(Action, Stream, Transparency);
    }
  }
  ContourData->StreamData(Action, Version, Stream);
  IntervalData->StreamData(Action, Version, Stream);
  if (Version >= TFileVersion::Create(1, 5) && (Action == rwWrite || Stream.Position() < Stream.Size())) {
    // A local of fixed size keeps the stored width at 32 bits whatever the size of int; on
    // writing, the assignment back changes nothing.
    int32_t index = FValueIndex;
    StreamValue(Action, Stream, index);
    FValueIndex = index;
  }
}

// With value 2 selected, Index 2 follows epContourValue, Index 3 gives false, and -1 follows
// epContour whatever is selected.
bool TRenderOptionsElement::RenderContours(int Index) const {
  if (Index == -1) return Options.Contains(epContour);
  return Index == FValueIndex && Options.Contains(epContourValue);
}

bool TRenderOptionsElement::RenderFill(int Index) const {
  if (Index == -1) return Options.Contains(epFill);
  return Index == FValueIndex && Options.Contains(epFillValue);
}

std::vector<std::vector<float>> TRenderOptionsElement::GetContours(const std::vector<TContourLine>& Lines) const {
  // Both groups exist even when no line falls into one of them, so callers can index 0 and 1
  // without a check.
  std::vector<std::vector<float>> contours(2);
  for (const TContourLine& line : Lines) {
    const std::vector<float> coords = line.glCoOrds();
    std::vector<float>& target = contours[IsMajorContour(line.Elevation()) ? 1 : 0];
    target.insert(target.end(), coords.begin(), coords.end());
  }
  return contours;
}

void TRenderOptionsElement::SetMinShading(double Elevation, TColor Colour) {
  IntervalData->SetStartElevation(static_cast<float>(Elevation));
  IntervalData->SetStartColour(Colour);
}

void TRenderOptionsElement::SetMaxShading(double Elevation, TColor Colour) {
  IntervalData->SetEndElevation(static_cast<float>(Elevation));
  IntervalData->SetEndColour(Colour);
}

void TRenderOptionsElement::SetShading(const std::vector<float>& Elevations, const std::vector<TColor>& Colours) {
  IntervalData->SetShading(Elevations, Colours);
}

void TRenderOptionsNode::SetShape(TPointPaintShape AShape, int ASize) {
  Shape = AShape;
  Size = ASize;
}

void TRenderOptionsNode::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  TRenderOptions::StreamData(Action, Version, Stream);
  // A stream that ends after the base data leaves shape, size and fill flag as they were.
  if (Action == rwRead && Stream.Position() >= Stream.Size()) return;
  StreamValue(Action, Stream, Shape);
  StreamValue(Action, Stream, Size);
  StreamValue(Action, Stream, FillArea);
}

void TRenderOptionsNode::Paint(const TPoint& Point, TColor BackgroundColour, QPainter& Canvas) const {
  // The xor is worked out here against the given background, because the painter below simply
  // paints over. A pen of 0x0000FF on white 0xFFFFFF gives 0xFFFF00.
  const TColor colour = Pen.Mode == pmXor ? (Pen.Color ^ BackgroundColour) : Pen.Color;
  const QColor qcolour = RenderOptions::ToQColor(colour);
  Canvas.save();
  Canvas.setRenderHint(QPainter::Antialiasing, false);
  Canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
  QPen pen(qcolour);
  pen.setWidth(Pen.Width);
  Canvas.setPen(pen);
  Canvas.setBrush(qcolour);
  // Integer halving makes sizes 6 and 7 alike: half is 3, and the cross runs from x - 3 to x + 3.
  const int half = Size / 2;
  const int x = Point.X, y = Point.Y;
  // Filling a one-pixel rectangle keeps the point at one pixel whatever the pen width.
  const auto setPixel = [&] { Canvas.fillRect(QRect(x, y, 1, 1), qcolour); };
  switch (Shape) {
    case psPoint:
      setPixel();
      break;
    case psCircle:
      // Size 1 would make half 0 and the ellipse's rectangle -1 wide, so it is drawn as a pixel.
      if (Size == 1) {
        setPixel();
      } else {
        // Up to size 9 the outline is one pixel wide, so that a thick pen does not swell a small
        // circle; from 10 the pen's own width applies.
        pen.setWidth(Size > 9 ? Pen.Width : 1);
        Canvas.setPen(pen);
        // The outline runs through the pixels of the square's inner edge, so
        // the circle is Size pixels across with a thin pen.
        Canvas.drawEllipse(QRect(x - half, y - half, 2 * half - 1, 2 * half - 1));
        pen.setWidth(Pen.Width);
        Canvas.setPen(pen);
      }
      break;
    case psCross:
      Canvas.drawLine(x - half, y, x + half, y);
      Canvas.drawLine(x, y - half, x, y + half);
      break;
    case psBox:
      Canvas.drawRect(QRect(x - half, y - half, 2 * half - 1, 2 * half - 1));
      break;
  }
  // Gives the caller back the pen, brush, render hint and composition mode it had before the save.
  Canvas.restore();
}
