// Stand-ins for the view host's side of a graph's axes: an axis over a
// range of GL units (one unit a pixel in the tests' pixel projection), its
// value texts' measures, a label source and a font of fixed metrics.
#pragma once

#include <QString>
#include <memory>
#include <numbers>
#include <vector>

#include "core/AxisData.h"
#include "core/HelperVCL.h"
#include "core/Stream.h"
#include "render/GLAxisLabel.h"
#include "render/IAxis.h"
#include "render/IGLFont.h"

// Glyphs of 30 by CharHeight pixels; nothing is drawn.
class TFixedMetricsFont : public IGLFont {
 public:
  // The height changes only the vertical measures; glyph width and aspect ratio stay fixed, so the
  // three agree only at the default of 50 (30 / 50 = 0.6).
  explicit TFixedMetricsFont(int ACharHeight = 50) : FCharHeight(ACharHeight) {}
  float AspectRatio() override { return 0.6f; }
  void FinaliseRender() override {}
  // Every character gets the same value-initialised glyph, which RenderChar then ignores; only the
  // measures tell one text from another.
  TCharacter GetCharacter(QChar) override { return {}; }
  int GetCharHeight() override { return FCharHeight; }
  int GetCharWidth() override { return 30; }
  QString GetName() const override { return QStringLiteral("Fixed"); }
  TPointF GLAdvanceX(QChar) override { return {30, 0}; }
  TPointF GLAdvanceY(QChar) override { return {0, static_cast<float>(FCharHeight)}; }
  void InitialiseRender(TColor, const TGLUniforms&) override {}
  void RenderChar(const TCharacter&, const std::vector<float>&) override {}
  void SetName(const QString&) override {}
  // Width grows by 30 for each QChar: with the default height "Level" measures 150 by 50. An empty
  // text measures zero both ways, not zero by the character height.
  TPointF TextSize(const QString& Text) override {
    return Text.isEmpty() ? TPointF{} : TPointF{30.0f * static_cast<float>(Text.size()), static_cast<float>(FCharHeight)};
  }

 private:
  int FCharHeight;
};

// Titles are read from the public fields at each call, so a changed title shows up at the next
// alLabel without setting the source again.
class TTestLabelSource : public IAxisLabelData {
 public:
  // Axis number 1 selects the X title; any other number falls through to the Y title.
  QString alLabel(int Axis) override { return Axis == 1 ? XTitle : YTitle; }
  TGLMargins alOffset(int) override { return {}; }
  QString XTitle = QStringLiteral("Distance"), YTitle = QStringLiteral("Level");
};

// What a title needs of its axis's value texts.
class TTestAxisText : public IAxisText {
 public:
  float CharHeight() override { return ValueCharHeight; }
  TPointF GLOffsetBL() override { return OffsetBL; }
  TValueType GetAxisType() override { return vtFloat; }
  std::shared_ptr<IGLFont> GetFont() override { return nullptr; }
  QString GetValueString(float Value) override { return QString::number(Value); }
  TPointF GLOffset() override { return {}; }
  TPointF GLTextSize() override { return {}; }
  void SetAxis(IAxis*) override {}
  void SetAxisType(TValueType) override {}
  // This setter and the other empty ones drop their value, so the getters keep giving their
  // constants: the font stays null and the font size 10 whatever is set. Visibility is the one
  // property whose setter has an effect.
  void SetFont(std::shared_ptr<IGLFont>) override {}
  void SetOffsetHeight(TPointF) override {}
  void SetProjection(std::shared_ptr<IGLUniformProjection>) override {}
  void SetTextScale(TTextScale*) override {}
  void SetTitle(const QString&) override {}
  // Leaves the stream untouched in both directions, so these texts add no bytes to a stored record
  // and consume none.
  void StreamData(TModeRW, TFileVersion, TStream&) override {}
  void SetValueStrings(const std::vector<float>&) override {}
  TColor GetColour() const override { return 0; }
  QString GetFontName() const override { return QString(); }
  int GetFontSize() const override { return 10; }
  void SetColour(TColor) override {}
  void SetFontName(const QString&) override {}
  void SetFontSize(int) override {}
  bool HasRenderData(const IRender* Data) const override { return SameRenderObject(Data, this); }
  void Render(const TGLUniforms&) override {}
  bool GetVisible() const override { return Visible; }
  void SetVisible(bool Value) override { Visible = Value; }

  // Held apart from the font size, so a test sets this measure directly; SetFontSize does not
  // alter it.
  float ValueCharHeight = 400;
  TPointF OffsetBL{0, -1.5f};
  bool Visible = true;
};

// A horizontal axis along y = Across (from Min to Max in x), or a vertical
// one along x = Across. Values are GL units plus half a unit, so that a line
// at a whole value covers one row or column of pixels.
class TTestAxis : public IAxis {
 public:
  // Both orientations hold a TYAxisData; Horizontal alone decides how the methods below map values
  // to x and y.
  TTestAxis(bool AHorizontal, double AMin, double AMax, float AAcross, TAxisDirection ADirection = adPos)
      : Horizontal(AHorizontal), Data(std::make_unique<TYAxisData>(ADirection, AMin, AMax)), Across(AAcross) {}

  // Other end of the lines across this axis: where the other axis ends.
  float OtherMin = 0, OtherMax = 0;

  // The middle of the range, on the axis line: a horizontal axis from 0 to 100 with Across 20
  // gives (50.5, 20.5, 0). Z stays 0 whatever the elevation.
  TPoint3D Centroid() override {
    const auto middle = static_cast<float>((Data->MinVal + Data->MaxVal) / 2) + 0.5f;
    return Horizontal ? TPoint3D{middle, Across + 0.5f, 0} : TPoint3D{Across + 0.5f, middle, 0};
  }
  float CharHeight() override { return ValueCharHeight; }
  // Intervals are values of the other axis; each gives a line over this axis's whole range, as two
  // points of three floats. A horizontal axis from 0 to 100 at elevation 0 turns {20} into {0.5,
  // 20.5, 0, 100.5, 20.5, 0}. No intervals give no vertices.
  std::vector<float> GetGridVertices(const std::vector<float>& Intervals) override {
    std::vector<float> vertices;
    const auto min = static_cast<float>(Data->MinVal) + 0.5f, max = static_cast<float>(Data->MaxVal) + 0.5f;
    for (float v : Intervals) {
      const float at = v + 0.5f;
      if (Horizontal)
        vertices.insert(vertices.end(), {min, at, Elevation, max, at, Elevation});
      else
        vertices.insert(vertices.end(), {at, min, Elevation, at, max, Elevation});
    }
    return vertices;
  }
  QString GetValueString(float Value) override { return QString::number(Value); }
  TPointF GLOffsetMargin() override { return OffsetMargin; }
  // Overwrites the normal axis that SetNormalAxis stores, null included, and counts the call so a
  // test can tell how often the data was set.
  void GLSetData(IAxis* NormalAxis) override {
    GLSetDataCalls++;
    Normal = NormalAxis;
  }
  std::vector<float> IntervalVertices() override { return {}; }
  TLocationLimits Limits() override { return {}; }
  // The plain range end, without the half unit that the vertices and the centroid add.
  float MaxVal() override { return static_cast<float>(Data->MaxVal); }
  float MinVal() override { return static_cast<float>(Data->MinVal); }
  float Rotation() override { return Horizontal ? 0.0f : static_cast<float>(std::numbers::pi / 2); }
  // One byte each, so the grid's stored order shows: 'A', 'L' or 'T' and
  // 'x' or 'y'.
  void StreamData(TModeRW Action, TFileVersion, TStream& Stream) override { Marker(Action, Stream, 'A'); }
  void StreamLabelData(TModeRW Action, TFileVersion, TStream& Stream) override { Marker(Action, Stream, 'L'); }
  void StreamTextData(TModeRW Action, TFileVersion, TStream& Stream) override { Marker(Action, Stream, 'T'); }
  void SetAutoRange(bool Value) override { Data->SetAutoRange(Value); }
  TAxisData* GetAxisData() override { return Data.get(); }
  // Ignored, so the data made in the constructor stays for the axis's lifetime and pointers from
  // GetAxisData stay valid as long.
  void SetAxisData(TAxisData*) override {}
  // Passed on only to a title that exists at the time of the call. A title assigned later does not
  // receive the source by itself; the same holds for the font, font size and text scale setters.
  void SetAxisLabelData(IAxisLabelData* Value) override {
    LabelData = Value;
    if (Title) Title->SetAxisLabelData(Value);
  }
  float GetAxisPos() override { return Across; }
  TValueType GetAxisType() override { return Type; }
  void SetAxisType(TValueType Value) override { Type = Value; }
  float GetElevation() override { return Elevation; }
  // Counts every call, also one that sets the value already held.
  void SetElevation(float Value) override {
    Elevation = Value;
    ElevationCalls++;
  }
  // Without a title the font is dropped, as the axis keeps no copy of its own.
  void SetFont(std::shared_ptr<IGLFont> Value) override {
    if (Title) Title->SetFont(std::move(Value));
  }
  // Null until a title is assigned; the title stays owned by the axis, so the pointer ends with
  // it.
  IRenderFont* GetFontLabel() override { return Title.get(); }
  void SetFontSize(int Value) override {
    if (Title) Title->SetFontSize(Value);
  }
  IRenderFont* GetFontValues() override { return nullptr; }
  const TPen& GetGridPen() override { return GridPen; }
  bool GetGridVisible() override { return GridVisible; }
  void SetGridVisible(bool Value) override { GridVisible = Value; }
  IAxis* GetNormalAxis() override { return Normal; }
  void SetNormalAxis(IAxis* Value) override { Normal = Value; }
  // The same pen as GetGridPen: a change to GridPen shows in both.
  const TPen& GetPen() override { return GridPen; }
  std::shared_ptr<IGLUniformProjection> GetProjection() override { return Projection; }
  void SetProjection(std::shared_ptr<IGLUniformProjection> Value) override { Projection = std::move(Value); }
  void SetTextScale(TTextScale* Value) override {
    TextScale = Value;
    if (Title) Title->SetTextScale(Value);
  }
  bool HasRenderData(const IRender* Other) const override { return SameRenderObject(Other, this); }
  // The axis draws its title.
  void Render(const TGLUniforms& Uniforms) override {
    // The axis and its title each have a flag and both must be on; the null test comes first
    // because an axis may have no title.
    if (Visible && Title && Title->Visible) Title->Render(Uniforms);
  }
  bool GetVisible() const override { return Visible; }
  void SetVisible(bool Value) override { Visible = Value; }

  bool Horizontal;
  std::unique_ptr<TYAxisData> Data;
  float Across;
  float Elevation = 0;
  int ElevationCalls = 0;
  int GLSetDataCalls = 0;
  TPen GridPen;
  bool GridVisible = true;
  bool Visible = true;
  float ValueCharHeight = 1;
  TPointF OffsetMargin;
  // Not owned, like LabelData and TextScale below: whatever is set here must outlive its use by
  // the axis.
  IAxis* Normal = nullptr;
  IAxisLabelData* LabelData = nullptr;
  std::shared_ptr<IGLUniformProjection> Projection;
  TTextScale* TextScale = nullptr;
  TValueType Type = vtFloat;
  std::unique_ptr<TGLAxisLabel> Title;
  // Grows by two characters with each record read and is never cleared here, so it keeps the order
  // of all reads.
  QString StreamedMarkers;

 private:
  // A horizontal axis writes its label record as 'L' then 'x'. Reading ignores Kind and the axis's
  // own orientation and keeps what the stream held, so a record read by the wrong axis or in the
  // wrong order shows in StreamedMarkers.
  void Marker(TModeRW Action, TStream& Stream, char Kind) {
    const char id = Horizontal ? 'x' : 'y';
    if (Action == rwWrite) {
      Stream.WriteValue(static_cast<uint8_t>(Kind));
      Stream.WriteValue(static_cast<uint8_t>(id));
      return;
    }
    // Two statements fix the order of the reads: kind first, then axis, as written.
    StreamedMarkers += QChar(Stream.ReadAs<uint8_t>());
    StreamedMarkers += QChar(Stream.ReadAs<uint8_t>());
  }
};
