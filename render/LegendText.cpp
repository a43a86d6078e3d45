/*
 * Measures, places, draws and stores the text parts of a legend. The constructor builds the text
 * object with its scale and uniforms, and each draw refits scale and model matrix to the owner's
 * current size. A title turns the rectangle it is given into an anchor point, applying padding and
 * alignment, and passes that to the shared drawing routine.
 */
#include "render/LegendText.h"

#include <GL/gl.h>

#include "core/SysUtils.h"
#include "render/GLFontManager.h"
#include "render/GLText.h"
#include "render/GLVesk.h"
#include "render/IShaderManager.h"
#include "render/UniformMatrix.h"
#include "render/ViewControl.h"

TDefaultLegendTextProperites& DefaultLegendTextProperties() {
  static TDefaultLegendTextProperites properties;
  return properties;
}

namespace LegendTextLayout {
IShader* VertexShader() { return ShaderManager ? ShaderManager->GetShader(shVertex) : nullptr; }

// A text measure in character heights as screen pixels.
int TextPixels(float CharHeights, int FontSize) {
  // With 1.5 character heights, font size 9 and a half scale of 0.5 this is 1.5 * 9 * 0.5 * 2 =
  // 13.5, rounded to 14.
  return static_cast<int>(Round(static_cast<double>(CharHeights) * FontSize * ScreenHalfScale() * 2));
}
}  // namespace LegendTextLayout

TLegendText::TLegendText(IViewControl* AOwner, TTextAlign AAlign) : TLegendContent(AOwner) {
  TextShader = LegendTextLayout::VertexShader();
  TextUniformModel = std::make_shared<TUniformMatrix>("model");
  TextUniformProjection = std::make_shared<TUniformMatrix>("projection");
  TextUniformView = std::make_shared<TUniformMatrix>("view");
  TextScale = std::make_unique<TTextScale>(1.0f, 1.0f);
  TextScale->SetProjection(std::make_shared<TUniformMatrix>("projection"));
  // Text is handed a raw pointer to TextScale, so the scale is made first; declared earlier in the
  // class, it is also destroyed after Text.
  Text = std::make_unique<TGLTextCoOrd>(TextScale.get(), FontManager().GetFont(DefaultLegendTextProperties().FontName));
  Text->SetTextAlign(AAlign);
  TLegendText::SetDefaultTextProperties();
}

TLegendText::~TLegendText() = default;

void TLegendText::SetDefaultTextProperties() {
  SetTextSize(DefaultLegendTextProperties().FontSize);
  SetTextColour(DefaultLegendTextProperties().Colour);
}

TColor TLegendText::GetTextColour() const { return Text->GetColour(); }

void TLegendText::SetTextColour(TColor Value) { Text->SetColour(Value); }

int TLegendText::GetTextSize() const { return Text->GetFontSize(); }

void TLegendText::SetTextSize(int Value) { Text->SetFontSize(Value); }

int TLegendText::TextHeight() const {
  if (!GetOwner() || Text->GetText().isEmpty()) return 0;
  return LegendTextLayout::TextPixels(Text->GLTextSize().Y, GetTextSize());
}

int TLegendText::TextWidth() const {
  if (Text->GetText().isEmpty()) return 0;
  return LegendTextLayout::TextPixels(Text->GLTextSize().X, GetTextSize());
}

void TLegendText::RenderText(const TPoint3D& Position) {
  // A legend made before its view had a GL context could not load its font.
  if (!Text->GetFont()) Text->SetFont(FontManager().GetFont(DefaultLegendTextProperties().FontName));
  if (const IViewControl* owner = GetOwner()) {
    // Dividing by the width offsets a resize of the owner. The model's y factor, width over
    // height, then makes the vertical scale GLFontScale over height: for 800 by 400, s/800 * 2 =
    // s/400.
    const float f = TTextScale::GLFontScale() / static_cast<float>(owner->Width());
    TextScale->Scale = {f, f};
  }
  // Scaled first, then moved: the y scale undoes the clip square's
  // stretching, so the glyphs keep their shape in a wide view.
  TMatrix3D model;
  model.m[1][1] = AspectRatio();
  model.m[3][0] = Position.X;
  model.m[3][1] = Position.Y;
  model.m[3][2] = Position.Z;
  TextUniformModel->SetMatrix(model);
  if (TextShader) TextShader->Use();
  glDepthFunc(GL_ALWAYS);
  try {
    Text->Render({TextUniformModel, TextUniformView, TextUniformProjection});
  } catch (...) {
    // The depth function is context-wide state; left at GL_ALWAYS after an exception, it would let
    // later draws ignore depth.
    glDepthFunc(GL_LEQUAL);
    throw;
  }
  glDepthFunc(GL_LEQUAL);
}

void TLegendText::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  TLegendCore::StreamData(Action, Version, Stream);
  // A stream that ends after the padding leaves the text's colour, alignment and size as they
  // were.
  if (Action == rwRead && Stream.BytesLeft() <= 0) return;
  Text->StreamData(Action, Version, Stream);
}

TLegendTitle::TLegendTitle(IViewControl* AOwner, TTextAlign AAlign, const QString& ATitle)
    : TLegendText(AOwner, AAlign) {
  // The base constructors could not reach this class's padding override; running the defaults
  // again takes the bottom padding from 10 to 0.
  ApplyDefaults();
  SetLegendLabel(ATitle);
}

void TLegendTitle::SetDefaultPadding() { SetPadding(ScreenHalfScale() * TLegendRect::Create(10, 10, 10, 0)); }

QString TLegendTitle::GetLegendLabel() const { return Text->GetText(); }

void TLegendTitle::SetLegendLabel(const QString& Value) { Text->SetText(Value); }

// Visibility is not considered: a hidden title still reports its height, and one with an empty
// label its padding.
int TLegendTitle::GetHeight() const { return TextHeight() + GetPadding().Top + GetPadding().Bottom; }

// Measured at each call, not when the label was set: the text size and font
// may change later, and a stored title reads its size back after its label.
int TLegendTitle::GetWidth() const { return GetPadding().Left + GetPadding().Right + TextWidth(); }

TPoint3D TLegendTitle::LabelCoOrd(const TRect& LegendRect) const {
  float x = 0;
  switch (Text->GetTextAlign().x) {
    case ahLeft:
      x = glX(GetPadding().Left);
      break;
    case ahCentre:
      // The middle of the whole rectangle, whatever the padding: 400 pixels in an 800 pixel owner
      // give 1.0, halved to 0.5.
      x = glX(LegendRect.Width()) / 2;
      break;
    case ahRight:
      x = glX(LegendRect.Width() - GetPadding().Right);
      break;
  }
  const TPoint3D corner = glCoOrd(LegendRect.TopLeft());
  return {corner.X + x, corner.Y - glY(GetPadding().Top), corner.Z};
}

void TLegendTitle::Render(const TRect& LegendRect) {
  if (!GetVisible() || !GetOwner()) return;
  RenderText(LabelCoOrd(LegendRect));
}
