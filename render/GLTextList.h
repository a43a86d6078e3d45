// Texts at 3D points that share one style (colour, font, size, rotation,
// alignment, offset, text scale, visibility), and the value texts of an
// axis built from its tick values: numbers or dates at the ticks, thinned
// out when they would overlap.
//
// Offsets and sizes are in character heights of the texts themselves, as
// for every text (render/GLText.h): a text's character height already holds
// its font size, so the size ratio is applied once, by the text.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/DataFormat.h"
#include "render/GLFontData.h"
#include "render/GLText.h"
#include "render/IAxis.h"

class TGLTextList : public virtual IRenderFont, public ITextOffset {
 public:
  // Empty and visible; every text drawn; the alignment and offset of the
  // class.
  TGLTextList(TColor AColour, float ARotation, int AFontSize, std::shared_ptr<IGLFont> AFont);
  ~TGLTextList() override;
  TGLTextList(const TGLTextList&) = delete;
  TGLTextList& operator=(const TGLTextList&) = delete;

  // Appends a text at the point in the list's style.
  void Add(const TPoint3D& ACoOrd, const QString& AText);
  int Count() const { return static_cast<int>(TextList.size()); }
  TGLTextCoOrd& Items(int Index) const { return *TextList.at(static_cast<size_t>(Index)); }
  void Clear() { TextList.clear(); }

  // Font size x the font's character height; 0 without a font.
  float CharHeight() const;
  // The fixed box (0, 0, 0) to (100, 100, 0).
  virtual TLocationLimits CoOrdLimits() const;
  // The offset of the texts from their points: the offset height signed by
  // the alignment and turned by the rotation.
  virtual TPointF GLOffset() const;
  // The lowest left corner of all texts relative to their points; (0, 0)
  // for an empty list.
  virtual TPointF GLOffsetBL() const;
  // The largest text in character heights; (0, 0) without a font.
  TPointF GLTextSize() const;
  // The largest width and the largest height among the texts' sizes (glyph
  // pixels times the size ratio), each taken on its own.
  TPointF MaxTextSize() const;
  // The same of the sizes turned by the rotation, as absolute values.
  TPointF MaxTextSizeRotate() const;
  // Every RenderCount-th text is drawn.
  int RenderCount() const { return FRenderCount; }

  // --- IRender
  bool HasRenderData(const IRender* Data) const override { return SameRenderObject(Data, this); }
  // Nothing when hidden; else the RenderCount-th, 2 RenderCount-th, ... text.
  void Render(const TGLUniforms& Uniforms) override;
  bool GetVisible() const override { return FVisible; }
  void SetVisible(bool Value) override { FVisible = Value; }

  // --- IRenderFont (every setter also styles the texts there are)
  TColor GetColour() const override { return FontData.FColour; }
  void SetColour(TColor Value) override;
  // "Tahoma" without a font.
  QString GetFontName() const override { return FontData.GetFontName(); }
  // The registry's font of that name, when the list has a font of another
  // name and the registry has one.
  void SetFontName(const QString& Value) override;
  int GetFontSize() const override { return FontData.FSize; }
  void SetFontSize(int Value) override;

  // --- ITextOffset
  void SetOffsetHeight(TPointF Value) override;

  const std::shared_ptr<IGLFont>& Font() const { return FontData.FFont; }
  void SetFont(std::shared_ptr<IGLFont> Value);
  TPointF OffsetHeight() const { return FOffsetHeight; }
  float Rotation() const { return FRotation; }
  void SetRotation(float Value);
  TTextAlign TextAlign() const { return FTextAlign; }
  void SetTextAlign(const TTextAlign& Value);
  TTextScale* TextScale() const { return FFontScale; }
  void SetTextScale(TTextScale* Value);

  // Colour (Int32), font size (Int32, negated for 1.22 and older), font
  // name, for 1.22 and older the reserved and legacy fields, then the
  // visible flag. Reading restyles the list, not its texts: they take the
  // style when next rebuilt.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);
  // Steps over a stored list at the stream's position; false when the bytes
  // there cannot be one (its font record's name, its visible flag 0 or 1).
  static bool StepOverStored(TFileVersion Version, TStream& Stream);

  TGLFontData FontData;

 protected:
  virtual TTextAlign DefaultTextAlign() const { return TTextAlign::Create(ahLeft, avBottom); }
  virtual TPointF InitOffsetHeight() const { return {}; }
  // Whether the text at Index, one the thinning draws, is drawn.
  virtual bool Keeps(int Index) const {
    (void)Index;
    return true;
  }
  // The class's alignment and offset; called by each constructor, where the
  // class's own defaults are in force.
  void ApplyDefaults();
  void ApplyStyle(TGLTextCoOrd& Text) const;

  TTextScale* FFontScale = nullptr;
  int FRenderCount = 1;
  float FRotation = 0;
  TTextAlign FTextAlign;
  bool FVisible = true;
  TPointF FOffsetHeight;
  std::vector<std::unique_ptr<TGLTextCoOrd>> TextList;
};

// The value texts of an axis: numbers (vtFloat) or dates (vtDateTime) at the
// axis's ticks; other kinds of axis get none.
class TGLAxisText : public TGLTextList, public IAxisText {
 public:
  // The number format takes the program's default decimals, the date
  // format "dd mmm yyyy".
  TGLAxisText(TColor AColour, float ARotation, int AFontSize, std::shared_ptr<IGLFont> AFont);

  // --- IAxisText
  float CharHeight() override { return TGLTextList::CharHeight(); }
  TValueType GetAxisType() override { return FAxisType; }
  std::shared_ptr<IGLFont> GetFont() override { return Font(); }
  // The number or date text of a value; empty for other kinds and for a date
  // that is not a number.
  QString GetValueString(float Value) override;
  TPointF GLOffset() override { return TGLTextList::GLOffset(); }
  TPointF GLOffsetBL() override { return TGLTextList::GLOffsetBL(); }
  TPointF GLTextSize() override { return TGLTextList::GLTextSize(); }
  void SetAxis(IAxis* Value) override { FAxis = Value; }
  // Takes effect at the next SetValueStrings.
  void SetAxisType(TValueType Value) override { FAxisType = Value; }
  void SetFont(std::shared_ptr<IGLFont> Value) override { TGLTextList::SetFont(std::move(Value)); }
  void SetOffsetHeight(TPointF Value) override { TGLTextList::SetOffsetHeight(Value); }
  // Then the texts are thinned for the new projection.
  void SetProjection(std::shared_ptr<IGLUniformProjection> Value) override;
  void SetTextScale(TTextScale* Value) override { TGLTextList::SetTextScale(Value); }
  // Stored only, never drawn.
  void SetTitle(const QString& Value) override { FTitle = Value; }
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override {
    TGLTextList::StreamData(Action, Version, Stream);
  }
  // One text per tick value at the value's place on the axis; numbers with
  // the decimals the tick spacing needs.
  void SetValueStrings(const std::vector<float>& Values) override;

  // Window pixels along the axis, from its start, that its texts leave to
  // others: a text placed nearer the start is not drawn. Graphs whose axes
  // meet at one origin give it to the axes that yield there; unset, every
  // text the thinning keeps is drawn.
  std::function<float()> StartClearance;
  // Whether the text at Index is drawn: the thinning keeps it and it stands
  // clear of the start.
  bool TextDrawn(int Index) const;
  // From the axis's start to Value along the axis, in window pixels;
  // infinity without a projection or an axis with a range.
  float PixelsFromStart(float Value) const;
  // From the start to the nearest text drawn; infinity when none is (or the
  // texts are hidden).
  float NearestDrawnFromStart() const;
  // The largest size of the texts along the axis and across it, and the gap
  // between the axis line and the texts, as drawn in window pixels.
  virtual float DrawnAlong() const = 0;
  virtual float DrawnAcross() const = 0;
  float DrawnGap() const;

  // Where the text of a value sits.
  virtual TPoint3D ValueCoOrd(float Value) const = 0;
  // How many texts to step so that drawn ones do not overlap.
  virtual void UpdateRenderCount() = 0;

  IAxis* Axis() const { return FAxis; }
  const std::shared_ptr<IGLUniformProjection>& Projection() const { return FProjection; }
  const QString& Title() const { return FTitle; }

  TDateTimeFormat FormatDate;
  TDoubleFormat FormatDouble;

 protected:
  // The axis's position across (the normal axis's minimum; 0 without
  // either) and its elevation (0 without an axis).
  float AxisPosition() const;
  float AxisElevation() const;
  // max(1, the nearest whole number to Size x 1.5 / Spacing), halves to
  // even; 1 without a projection or texts. Both in window pixels.
  void SetRenderCountFor(float Size, float Spacing);
  // The window pixels a text size (glyph pixels x the size ratio) takes
  // when drawn at the text scale a render keeps.
  static float DrawnPixels(float Size);
  bool Keeps(int Index) const override;
  // The window pixels of the axis's length, and where a text stands along it.
  virtual float AxisPixels() const = 0;
  virtual float AlongValue(const TGLTextCoOrd& Text) const = 0;

  IAxis* FAxis = nullptr;
  TValueType FAxisType = vtFloat;
  QString FTitle;
  std::shared_ptr<IGLUniformProjection> FProjection;
};

// Texts of a horizontal axis: centred under their ticks, half a character
// height below the axis line.
class TGLXAxisText : public TGLAxisText {
 public:
  TGLXAxisText(TColor AColour, float ARotation, int AFontSize, std::shared_ptr<IGLFont> AFont);

  TPoint3D ValueCoOrd(float Value) const override;
  // From the widest text as drawn against the pixels of the axis's area
  // shared by the texts.
  void UpdateRenderCount() override;
  float DrawnAlong() const override;
  float DrawnAcross() const override;

 protected:
  TTextAlign DefaultTextAlign() const override { return TTextAlign::Create(ahCentre, avTop); }
  TPointF InitOffsetHeight() const override { return {0, 0.5f}; }
  float AxisPixels() const override;
  float AlongValue(const TGLTextCoOrd& Text) const override { return Text.GetCoOrd().X; }
};

// Texts of a vertical axis: right-aligned and centred on their ticks, half a
// character height left of the axis line.
class TGLYAxisText : public TGLAxisText {
 public:
  TGLYAxisText(TColor AColour, float ARotation, int AFontSize, std::shared_ptr<IGLFont> AFont);

  TPoint3D ValueCoOrd(float Value) const override;
  // From the tallest text as drawn against the pixels of the axis's area
  // shared by the texts.
  void UpdateRenderCount() override;
  float DrawnAlong() const override;
  float DrawnAcross() const override;

 protected:
  TTextAlign DefaultTextAlign() const override { return TTextAlign::Create(ahRight, avCentre); }
  TPointF InitOffsetHeight() const override { return {0.5f, 0}; }
  float AxisPixels() const override;
  float AlongValue(const TGLTextCoOrd& Text) const override { return Text.GetCoOrd().Y; }
};
