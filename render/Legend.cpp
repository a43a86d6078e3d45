/*
 * Draws a view's legend, a translucent box with parts stacked from the top, and the part that
 * shows a value bar with its labels and ticks. Every draw measures the visible parts afresh,
 * places the box from the owner's width, and hands each part a rectangle whose top has moved down
 * by the heights before it. Positions stay in pixels until glCoOrd converts them for drawing.
 * Settings are read into shared defaults, which a legend or part takes over when it is
 * constructed, so the settings have to be read first to have an effect.
 */
#include "render/Legend.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/IntervalShading.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "core/VeskIniFile.h"
#include "render/GLBO.h"
#include "render/GLRect.h"
#include "render/GLText.h"
#include "render/GLVesk.h"
#include "render/IShaderManager.h"
#include "render/UniformMatrix.h"
#include "render/ValueBar.h"
#include "render/ViewControl.h"

namespace LegendSettings {
const QString Section = QStringLiteral("Legend");
// The leading space belongs to the section name; without it, values already saved under this name
// would no longer be found.
const QString ValueBarSection = QStringLiteral(" ValueBar");

// The legend classes fetch this once, in their constructors, so one built before the manager
// exists holds a null shader and has to test it before use.
IShader* VertexShader() { return ShaderManager ? ShaderManager->GetShader(shVertex) : nullptr; }

// Re-enables the depth test when the legend is done, also after a failure.
class TLegendDepthTestOff {
 public:
  TLegendDepthTestOff() { glDisable(GL_DEPTH_TEST); }
  // The test is switched on whatever its state was before, so later drawing that needs it off must
  // switch it off again.
  ~TLegendDepthTestOff() { glEnable(GL_DEPTH_TEST); }
  TLegendDepthTestOff(const TLegendDepthTestOff&) = delete;
  TLegendDepthTestOff& operator=(const TLegendDepthTestOff&) = delete;
};
}  // namespace LegendSettings

// ---------------------------------------------------------------------------

TLegendDefaults& TLegendDefaults::Current() {
  static TLegendDefaults defaults;
  return defaults;
}

void TLegendDefaults::ReadDefaultData(TVeskIniFile& IniFile) {
  // A fresh object supplies the fallbacks, so a missing key gives the start value and not what
  // Current held before the call.
  const TLegendDefaults start;
  TLegendDefaults& current = Current();
  current.Colour = IniFile.ReadColour(LegendSettings::Section, QStringLiteral("Colour"), start.Colour);
  // The range is checked on the double before it is narrowed. A stored 1.5 gives 0.3, and so does
  // a NaN, because it fails both comparisons.
  const double transparency =
      IniFile.ReadFloat(LegendSettings::Section, QStringLiteral("Transparency"), start.Transparency);
  // A transparency no legend can have keeps the start value.
  current.Transparency =
      transparency >= 0 && transparency <= 1 ? static_cast<float>(transparency) : start.Transparency;
  current.Visible = IniFile.ReadBool(LegendSettings::Section, QStringLiteral("Visible"), start.Visible);
}

void TLegendDefaults::WriteDefaultData(TVeskIniFile& IniFile) {
  const TLegendDefaults& current = Current();
  IniFile.WriteColour(LegendSettings::Section, QStringLiteral("Colour"), current.Colour);
  IniFile.WriteFloat(LegendSettings::Section, QStringLiteral("Transparency"), current.Transparency);
  IniFile.WriteBool(LegendSettings::Section, QStringLiteral("Visible"), current.Visible);
}

void TLegendDefaults::Reset() { Current() = TLegendDefaults(); }

// ---------------------------------------------------------------------------

TLegend::TLegend(IViewControl* AOwner)
    : TLegendCore(AOwner), ClearArea(std::make_unique<TGLClearArea>(-1.0f)) {
  // The core constructor ran before the background existed: the legend's
  // own defaults apply now.
  ApplyDefaults();
  // At 96 pixels per inch the half scale is 0.5, so each margin becomes 10 pixels.
  Margins = ScreenHalfScale() * TLegendRect::Create(20, 20, 20, 20);
  SetOwner(AOwner);
  Shader = LegendSettings::VertexShader();
  UniformModel = std::make_shared<TUniformMatrix>("model");
  UniformProjection = std::make_shared<TUniformMatrix>("projection");
  UniformView = std::make_shared<TUniformMatrix>("view");
  SetColour(TLegendDefaults::Current().Colour);
  SetTransparency(TLegendDefaults::Current().Transparency);
}

TLegend::~TLegend() {
  Content.clear();
  ClearArea.reset();
}

void TLegend::SetDefaultVisible() { SetVisible(TLegendDefaults::Current().Visible); }

// The order of calls is the drawing order, and the first part takes the title's place, which
// HasVisibleContent skips. Null is dropped because the loops over Content use each item without a
// test.
void TLegend::Add(std::unique_ptr<TLegendContent> ContentItem) {
  if (ContentItem) Content.push_back(std::move(ContentItem));
}

int TLegend::GetHeight() const {
  int height = 0;
  for (const auto& item : Content)
    if (item->GetVisible()) height += item->GetHeight();
  return height + GetPadding().Top + GetPadding().Bottom;
}

int TLegend::GetWidth() const {
  int width = 0;
  for (const auto& item : Content)
    if (item->GetVisible()) width = std::max(width, item->GetWidth());
  return width + GetPadding().Left + GetPadding().Right;
}

bool TLegend::HasVisibleContent() const {
  for (size_t i = 1; i < Content.size(); ++i)
    if (Content[i]->GetVisible()) return true;
  return false;
}

bool TLegend::GetVisible() const { return TLegendCore::GetVisible() && HasVisibleContent(); }

void TLegend::SetVisible(bool Value) {
  TLegendCore::SetVisible(Value);
  if (ClearArea) ClearArea->SetVisible(Value);
  // The handler runs on every call, even when the flag does not change, so one that calls
  // SetVisible again without a check of its own would recurse.
  if (OnSetVisible) OnSetVisible(Value);
}

// This reaches just the parts already in Content. Add does not pass the owner on, so a part added
// later must have been built with it.
void TLegend::SetOwner(IViewControl* Value) {
  TLegendCore::SetOwner(Value);
  for (const auto& item : Content) item->SetOwner(Value);
}

void TLegend::Invalidate() {
  for (const auto& item : Content) item->Invalidate();
}

// The padding is taken off twice, once inside GetWidth, to match GetBoxRect. With an owner 1000
// wide, right margin 20, side paddings of 10 and a widest part of 200, GetWidth is 220 and the
// left edge 1000 - 20 - 20 - 220 = 740; the box then ends at 740 + 220 + 20 = 980, exactly the
// margin away from the owner's edge.
TPoint TLegend::GetTopLeft() const {
  const int ownerWidth = GetOwner() ? GetOwner()->Width() : 0;
  return {ownerWidth - Margins.Right - GetPadding().Width() - GetWidth(), Margins.Top};
}

TRect TLegend::GetBoxRect() const {
  const TPoint topLeft = GetTopLeft();
  const TLegendRect padding = GetPadding();
  return {topLeft.X, topLeft.Y, topLeft.X + GetWidth() + padding.Width(), topLeft.Y + GetHeight() + padding.Height()};
}

// Colour and transparency are held by the background alone, so these four accessors need ClearArea
// to exist.
TColor TLegend::GetColour() const { return static_cast<TColor>(ClearArea->Colour); }

void TLegend::SetColour(TColor Value) { ClearArea->Colour = static_cast<int32_t>(Value); }

float TLegend::GetTransparency() const { return ClearArea->Transparency; }

void TLegend::SetTransparency(float Value) { ClearArea->Transparency = Value; }

void TLegend::Render() {
  if (!GetVisible() || !GetOwner()) return;
  // Without the depth test later drawing covers earlier drawing, so the background has to come
  // before the parts. The object must stay a named local to last until the function ends.
  LegendSettings::TLegendDepthTestOff depthTestOff;
  if (Shader) Shader->SetUniforms({UniformModel, UniformView, UniformProjection});
  const TPoint topLeft = GetTopLeft();
  const int width = GetWidth(), height = GetHeight();
  const TLegendRect padding = GetPadding();
  // The width and height hold the padding already; the box adds it once
  // more, so it reaches past the parts on every side.
  const TRect box = GetBoxRect();
  const TPoint3D bottomLeft = glCoOrd({box.Left, box.Bottom});
  const TPoint3D topRight = glCoOrd({box.Right, box.Top});
  ClearArea->SetRect({bottomLeft.X, topRight.Y, topRight.X, bottomLeft.Y});
  ClearArea->Render({});
  TRect rect{topLeft.X + padding.Left, topLeft.Y + padding.Top, topLeft.X + padding.Left + width,
             topLeft.Y + padding.Top + height};
  for (const auto& item : Content) {
    if (!item->GetVisible()) continue;
    item->Render(rect);
    // Top alone moves. Bottom stays at the foot of the whole stack, so a part cannot take its own
    // height from the rectangle. Hidden parts are skipped above and leave no gap.
    rect.Top += item->GetHeight();
  }
}

// When reading, a record that ends early leaves the remaining settings as they are. Writing runs
// through all three blocks, in the order in which reading expects them.
void TLegend::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  TLegendCore::StreamData(Action, Version, Stream);
  if (Action == rwRead && Stream.BytesLeft() <= 0) return;
  Margins.StreamData(Action, Version, Stream);
  if (Action == rwRead && Stream.BytesLeft() <= 0) return;
  ClearArea->StreamData(Action, Version, Stream);
}

// ---------------------------------------------------------------------------

bool& TLegendValueBar::DefaultVisible() {
  static bool visible = true;
  return visible;
}

void TLegendValueBar::ReadDefaultData(TVeskIniFile& IniFile) {
  // The fallback is the literal true, so reading settings without this key also undoes an earlier
  // change of the flag.
  DefaultVisible() = IniFile.ReadBool(LegendSettings::ValueBarSection, QStringLiteral("Visible"), true);
}

void TLegendValueBar::WriteDefaultData(TVeskIniFile& IniFile) {
  IniFile.WriteBool(LegendSettings::ValueBarSection, QStringLiteral("Visible"), DefaultVisible());
}

TLegendValueBar::TLegendValueBar(IViewControl* AOwner, TValueBar* AValueBar)
    : TLegendText(AOwner, TTextAlign::Create(ahLeft, avTop)), FValueBar(AValueBar) {
  // The part starts as the settings say; the shared default keeps the value
  // read from the settings, so the next part and the settings dialog see it
  // too.
  ApplyDefaults();
  const float s = ScreenHalfScale();
  TextPadding = s * TLegendRect::Create(20, 20, 0, 0);
  SetTextSize(DefaultLegendTextProperties().FontSize);
  BOLines = std::make_unique<TGLBO>();
  ShaderVertex = LegendSettings::VertexShader();
  // This text stands until SetGLInterval replaces it with the title of a colouring.
  Title = std::make_unique<TLegendTitle>(AOwner, TTextAlign::Create(ahLeft, avTop), QStringLiteral("Elevation"));
  Title->SetPadding(s * TLegendRect::Create(15, 10, 30, 10));
  Title->SetTextSize(DefaultLegendTextProperties().FontSize);
}

// The value bar is not owned and is left alone; it has to outlive every measuring or drawing of
// this part, or be replaced through SetValueBar first.
TLegendValueBar::~TLegendValueBar() {
  Title.reset();
  BOLines.reset();
}

void TLegendValueBar::SetDefaultPadding() { SetPadding(ScreenHalfScale() * TLegendRect::Create(10, 10, 10, 0)); }

void TLegendValueBar::SetDefaultVisible() { SetVisible(DefaultVisible()); }

int TLegendValueBar::GetHeight() const {
  if (!FValueBar) return 0;
  return Title->GetHeight() + FValueBar->Height() + GetPadding().Top + GetPadding().Bottom;
}

// Borrows the part's own Text object as a ruler: each label is set, measured, and the old text put
// back. All labels count, also those the interval leaves undrawn, so the width does not depend on
// the bar's height. TLegend::Render asks for the width four times per draw, and each time repeats
// this loop.
int TLegendValueBar::MaxLabelWidth() const {
  if (!FValueBar) return 0;
  const QString kept = Text->GetText();
  int widest = 0;
  for (const TValueBarText& label : FValueBar->Text) {
    Text->SetText(label.Text());
    widest = std::max(widest, TextWidth());
  }
  Text->SetText(kept);
  return widest;
}

int TLegendValueBar::GetWidth() const {
  if (!FValueBar) return 0;
  return std::max(FValueBar->Width() + MaxLabelWidth() + GetPadding().Left + GetPadding().Right, Title->GetWidth());
}

// This also decides whether the legend appears at all: when no part after the first is visible,
// TLegend::GetVisible is false.
bool TLegendValueBar::GetVisible() const {
  return TLegendText::GetVisible() && FValueBar && FValueBar->GetVisible();
}

void TLegendValueBar::SetOwner(IViewControl* Value) {
  TLegendText::SetOwner(Value);
  if (Title) Title->SetOwner(Value);
  if (FValueBar) FValueBar->SetOwner(Value);
}

TIntervalRender* TLegendValueBar::GetGLInterval() const { return FValueBar ? FValueBar->GLInterval() : nullptr; }

// The colouring is kept by the bar, so without a bar this changes the title and GetGLInterval
// still returns null.
void TLegendValueBar::SetGLInterval(TIntervalRender* Value) {
  if (Title) Title->SetLegendLabel(Value ? Value->Title() : QString());
  if (FValueBar) FValueBar->SetGLInterval(Value);
}

int TLegendValueBar::TextInterval(int LabelCount, int BarHeight, float CharPixels) {
  if (LabelCount <= 0) return 0;
  // The pixels available per label. 20 labels on a bar of 200 give 10; with characters 40 pixels
  // high, 40 / 10 = 4, so every fourth label is drawn.
  const auto h = static_cast<int>(Round(static_cast<double>(BarHeight) / LabelCount));
  // Guards the division below: 300 labels on 100 pixels round to 0 pixels each.
  if (h == 0) return 50;
  return std::max(1, static_cast<int>(Round(static_cast<double>(CharPixels) / h)));
}

int TLegendValueBar::GetTextInterval() const {
  if (!FValueBar) return 0;
  // The height of a label's line on the screen: one character height of the
  // label's size, as the text layout measures it.
  const float charPixels = static_cast<float>(GetTextSize()) * ScreenHalfScale() * 2;
  return TextInterval(static_cast<int>(FValueBar->Text.size()), FValueBar->Height(), charPixels);
}

// Each label yields two end points of three floats, so 10 labels give 60 floats. Labels skipped by
// the text interval still get their tick.
std::vector<float> TLegendValueBar::TickVertices(TPoint Origin) const {
  std::vector<float> vertices;
  if (!FValueBar) return vertices;
  vertices.reserve(FValueBar->Text.size() * 6);
  for (const TValueBarText& label : FValueBar->Text) {
    // GetY counts from the top of the bar, so the origin's row is added.
    const int y = Origin.Y + FValueBar->GetY(label.Value());
    const TPoint3D a = glCoOrd({Origin.X, y}), b = glCoOrd({Origin.X + FValueBar->Width(), y});
    vertices.insert(vertices.end(), {a.X, a.Y, a.Z, b.X, b.Y, b.Z});
  }
  return vertices;
}

void TLegendValueBar::Render(const TRect& LegendRect) {
  if (!GetVisible() || !GetOwner()) return;
  Title->Render(LegendRect);
  // The bar starts below the title, and its rectangle is set anew on each draw because the legend
  // moves with the owner's width.
  const TPoint origin{LegendRect.Left + GetPadding().Left, LegendRect.Top + Title->GetHeight() + GetPadding().Top};
  const int barWidth = FValueBar->Width();
  const TPoint3D barTopLeft = glCoOrd(origin);
  const TPoint3D barBottomRight = glCoOrd({origin.X + barWidth, origin.Y + FValueBar->Height()});
  FValueBar->SetRect({barTopLeft.X, barTopLeft.Y, barBottomRight.X, barBottomRight.Y});
  FValueBar->Render();

  // Vertical centring puts the middle of each label on the row of its tick.
  Text->SetTextAlign(TTextAlign::Create(ahLeft, avCentre));
  SetTextColour(FValueBar->TextColour);
  const int interval = GetTextInterval();
  // An interval of 0 means there are no labels; testing it first also keeps the remainder below
  // from dividing by zero. With an interval of 4, labels 0, 4 and 8 are drawn.
  for (size_t i = 0; interval > 0 && i < FValueBar->Text.size(); ++i) {
    if (i % static_cast<size_t>(interval) != 0) continue;
    const TValueBarText& label = FValueBar->Text[i];
    Text->SetText(label.Text());
    RenderText(glCoOrd({origin.X + barWidth + TextPadding.Left, origin.Y + FValueBar->GetY(label.Value())}));
  }

  if (FValueBar->Lines.Width <= 0 || !ShaderVertex) return;
  BOLines->SetVBO(TickVertices(origin));
  BOLines->SetShader(ShaderVertex);
  try {
    // Comes before the setters below because it makes the program current, and GL writes uniforms
    // to the current program.
    ShaderVertex->SetUniforms({FValueBar->UniformModel, FValueBar->UniformView, FValueBar->UniformProjection});
    ShaderVertex->SetLineWidth(FValueBar->Lines.Width);
    ShaderVertex->SetColour(FValueBar->Lines.Colour);
    ShaderVertex->SetOpacity(1);
    BOLines->RenderLines();
  } catch (...) {
    // The shader is shared by all views, so the line width goes back to 1 on this path as well as
    // on the normal one; otherwise later lines could inherit the tick width.
    BOLines->SetShader(nullptr);
    ShaderVertex->SetLineWidth(1);
    throw;
  }
  BOLines->SetShader(nullptr);
  ShaderVertex->SetLineWidth(1);
}

void TLegendValueBar::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  TLegendText::StreamData(Action, Version, Stream);
  if (Action == rwRead && Stream.BytesLeft() <= 0) return;
  TextPadding.StreamData(Action, Version, Stream);
  if (Action == rwRead && Stream.BytesLeft() <= 0) return;
  // The qualified call bypasses virtual dispatch, so the title writes and reads the plain
  // TLegendText record whatever TLegendTitle overrides. Changing it to an ordinary call could
  // alter the stored layout.
  Title->TLegendText::StreamData(Action, Version, Stream);
}
