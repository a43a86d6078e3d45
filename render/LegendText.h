// The parts stacked in a view's legend that carry a text: the base of every
// text part (its own text object, uniforms and scale, drawn in the clip space
// of the owner control) and the one-line title.
#pragma once

#include <QString>
#include <memory>

#include "core/Vars.h"
#include "render/GLTextData.h"
#include "render/LegendCore.h"

class IGLUniformMatrix;
class IShader;
class TGLTextCoOrd;

// A part of a legend. The legend hands it the rectangle that is left (pixels
// of the owner, origin at the top left) and moves the rectangle's top down
// by the part's height.
class ILegendContent {
 public:
  virtual ~ILegendContent() = default;
  virtual void Render(const TRect& LegendRect) = 0;
  virtual TLegendRect GetPadding() const = 0;
  virtual void SetPadding(const TLegendRect& Value) = 0;
};

class TLegendContent : public TLegendCore, public ILegendContent {
 public:
  using TLegendCore::TLegendCore;

  TLegendRect GetPadding() const override { return TLegendCore::GetPadding(); }
  void SetPadding(const TLegendRect& Value) override { TLegendCore::SetPadding(Value); }
};

// The program-wide text style of new legend texts.
struct TDefaultLegendTextProperites {
  TColor Colour = 0;
  QString FontName = QStringLiteral("Arial");
  int FontSize = 9;
};

TDefaultLegendTextProperites& DefaultLegendTextProperties();

class TLegendText : public TLegendContent {
 public:
  // The text takes the default legend font, size and colour. Without a GL
  // context the font is found at the first draw.
  TLegendText(IViewControl* AOwner, TTextAlign AAlign);
  ~TLegendText() override;

  TColor GetTextColour() const;
  void SetTextColour(TColor Value);
  int GetTextSize() const;
  void SetTextSize(int Value);
  TGLTextCoOrd& LabelText() const { return *Text; }

  // The text's height and width in screen pixels: its size in character
  // heights times the font size and the screen scale. The height is 0
  // without an owner or text, the width 0 without text.
  int TextHeight() const;
  int TextWidth() const;
  // Draws the text anchored at a clip-space point, in front of everything.
  void RenderText(const TPoint3D& Position);

  // The part's visibility and padding, then the text's colour, alignment and
  // font size; the text itself is not stored.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

 protected:
  virtual void SetDefaultTextProperties();

  IShader* TextShader = nullptr;
  std::shared_ptr<IGLUniformMatrix> TextUniformModel, TextUniformProjection, TextUniformView;
  std::unique_ptr<TTextScale> TextScale;
  std::unique_ptr<TGLTextCoOrd> Text;
};

class TLegendTitle : public TLegendText {
 public:
  TLegendTitle(IViewControl* AOwner, TTextAlign AAlign, const QString& ATitle);

  QString GetLegendLabel() const;
  void SetLegendLabel(const QString& Value);

  // The text's height and width with the padding.
  int GetHeight() const override;
  int GetWidth() const override;
  // Draws the label below the rectangle's top, placed across it by the
  // text's horizontal alignment; nothing when hidden or without an owner.
  void Render(const TRect& LegendRect) override;
  // The clip-space point the label is anchored at in that rectangle.
  TPoint3D LabelCoOrd(const TRect& LegendRect) const;

 protected:
  // 10 at the left, right and top, none below (scaled).
  void SetDefaultPadding() override;
};
