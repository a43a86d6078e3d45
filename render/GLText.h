// A string drawn in a view: glyph quads of a font laid out from an anchor
// point, rotated about the view's z axis, aligned, offset by character
// heights and sized by the font size (10 is the reference size).
#pragma once

#include <memory>

#include "core/StreamData.h"
#include "render/IGLFont.h"
#include "render/IGLText.h"

class TStream;

// IGLText is a virtual base, so that text contracts derived from it (an
// axis title's) share the one implemented here.
class TGLText : public virtual IGLText {
 public:
  explicit TGLText(std::shared_ptr<IGLFont> AFont);
  TGLText(TTextScale* ATextScale, std::shared_ptr<IGLFont> AFont);

  // IRender
  bool HasRenderData(const IRender* Data) const override { return SameRenderObject(Data, this); }
  // Draws the text (the caller tests visibility). Nothing is drawn for an
  // empty text, without a font or without the font library. A character the
  // font's code page lacks draws the fallback glyph.
  void Render(const TGLUniforms& Uniforms) override;
  bool GetVisible() const override { return FVisible; }
  void SetVisible(bool Value) override { FVisible = Value; }

  // IRenderFont
  TColor GetColour() const override { return FColour; }
  // The font's face name; empty without a font.
  QString GetFontName() const override;
  int GetFontSize() const override { return FFontSize; }
  void SetColour(TColor Value) override { FColour = Value; }
  // Takes the registry's font of that name when the text has a font of
  // another name and the registry has one.
  void SetFontName(const QString& Value) override;
  void SetFontSize(int Value) override { FFontSize = Value; }

  // IGLText
  float CharHeight() const override;
  TPoint3D GetCoOrd() const override = 0;
  float GetRotation() const override = 0;
  TPointF GetScale() const override;
  QString GetText() const override = 0;
  TTextAlign GetTextAlign() const override { return FTextAlign; }
  TTextScale* GetTextScale() const override { return FTextScale; }
  std::vector<float> GetVertices(const TPoint3D& CoOrd, const TCharacter& Ch) const override;
  // The pen's move past a character: its advance times the scale.
  TPointF GLAdvanceX(QChar Character) const override;
  // GLOffset, GLTextSize and GLOffsetBL are in character heights of the text
  // itself, whatever its font size: times CharHeight() and the text scale's
  // Scale they become GL lengths.
  TPointF GLOffsetBL() const override;
  TPointF GLOffset() const override;
  TPointF GLTextSize() const override;
  // The pen start of the first character.
  TPoint3D OffsetCoOrd() const override;
  void SetTextAlign(const TTextAlign& Value) override { FTextAlign = Value; }
  void SetTextScale(TTextScale* Value) override { FTextScale = Value; }

  const std::shared_ptr<IGLFont>& GetFont() const { return FFont; }
  void SetFont(std::shared_ptr<IGLFont> Value) { FFont = std::move(Value); }
  TPointF GetOffsetHeight() const { return FOffsetHeight; }
  void SetOffsetHeight(TPointF Value) { FOffsetHeight = Value; }
  void SetOffset(TPointF Value) { FOffsetHeight = Value; }
  int Count() const { return static_cast<int>(GetText().size()); }
  // The text's size in glyph pixels times the size ratio (font size / 10),
  // and that size rotated: a measure that grows with the font size.
  TPointF TextSize() const;
  TPointF TextSizeRotate() const;
  // Colour (Int32), alignment (x and y bytes), font size (Int32), for every
  // file version; the text and its position are not stored.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);

 protected:
  virtual TPointF DefaultOffsetHeight() const { return {}; }
  virtual TTextAlign DefaultTextAlign() const { return TTextAlign::Create(ahLeft, avBottom); }
  // Called by derived constructors, where the virtual defaults apply.
  void ApplyDefaults();

 private:
  // The lower-left corner of a glyph's bitmap drawn with the pen at P.
  TPoint3D GetBaseCoOrd(const TPoint3D& P, const TCharacter& Ch) const;
  float SizeRatio() const { return static_cast<float>(FFontSize) / 10.0f; }
  // The font's size of the text in glyph pixels; (0, 0) without a font.
  TPointF GlyphTextSize() const;

  TColor FColour = 0;
  std::shared_ptr<IGLFont> FFont;
  int FFontSize = 10;
  TTextAlign FTextAlign;
  bool FVisible = true;
  TPointF FOffsetHeight;
  TTextScale* FTextScale = nullptr;
};

// A text at a stored point.
class TGLTextCoOrd : public TGLText {
 public:
  TGLTextCoOrd(TTextScale* AFontScale, std::shared_ptr<IGLFont> AFont)
      : TGLTextCoOrd(AFontScale, std::move(AFont), TPoint3D{}, QString()) {}
  TGLTextCoOrd(TTextScale* AFontScale, std::shared_ptr<IGLFont> AFont, const TPoint3D& ACoOrd,
               const QString& AText);

  TPoint3D GetCoOrd() const override { return FCoOrd; }
  float GetRotation() const override { return FRotation; }
  QString GetText() const override { return FText; }
  void SetCoOrd(const TPoint3D& Value) { FCoOrd = Value; }
  void SetRotation(float Value) { FRotation = Value; }
  void SetText(const QString& Value) { FText = Value; }

 private:
  TPoint3D FCoOrd;
  float FRotation = 0;
  QString FText;
};
