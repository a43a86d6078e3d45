// One axis of a graph's or plan view's axes grid: its value range and tick
// settings (TAxisData), its line drawn with its pen at the other axis's
// minimum, the grid lines across its range, its value texts and title, and
// its stored pen and visibility. The axis draws no tick marks: the grid
// lines and the value texts show the ticks. TXAxis runs horizontally,
// TYAxis vertically; the two of a pair are each other's normal axis.
#pragma once

#include <memory>
#include <vector>

#include "core/AxisData.h"
#include "core/HelperVCL.h"
#include "render/IAxis.h"

class IShader;

class TAxis : public IAxis {
 public:
  // Holds AAxisData, which other axes may share (the stage-capacity graph
  // draws each half-axis in two quadrants over one range and grid setting).
  // Visible with its grid, numbers; a silver solid pen of width 4 and a
  // silver dotted grid pen of width 2. The line's buffer is made at the
  // first GLSetData (with a GL context current).
  explicit TAxis(std::shared_ptr<TAxisData> AAxisData);
  ~TAxis() override;
  TAxis(const TAxis&) = delete;
  TAxis& operator=(const TAxis&) = delete;

  // The two ends of the axis line where it crosses the other axis at AxisPos.
  virtual std::vector<float> GetVertices(float AxisPos) = 0;

  // --- IRender
  bool HasRenderData(const IRender* Data) const override { return SameRenderObject(Data, this); }
  // The line when visible, then the value texts and the title when visible
  // (also on a hidden line).
  void Render(const TGLUniforms& Uniforms) override;
  bool GetVisible() const override { return FVisible; }
  void SetVisible(bool Value) override { FVisible = Value; }

  // --- IAxis
  TPoint3D Centroid() override;
  float CharHeight() override;
  QString GetValueString(float Value) override;
  // (-x, -y) of the lower-left corner of the title (else the value texts),
  // in character heights of the value texts; (0, 0) without either.
  TPointF GLOffsetMargin() override;
  // The line at the normal axis's minimum (0 without one), then the value
  // texts at the ticks.
  void GLSetData(IAxis* NormalAxis) override;
  std::vector<float> IntervalVertices() override;
  float MaxVal() override { return static_cast<float>(FAxisData->MaxVal); }
  float MinVal() override { return static_cast<float>(FAxisData->MinVal); }
  // Pen colour (Int32), style and mode (a byte each), width (Int32), the
  // axis's visibility (a byte) and from version 1.1 its grid's. Reading at
  // the end of the stream keeps the settings; a file of 1.0 shows the grid.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  // The title's record; a placeholder's without a title, so the layout does
  // not depend on it.
  void StreamLabelData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  // The value texts' record; nothing without value texts.
  void StreamTextData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  void SetAutoRange(bool Value) override { FAxisData->SetAutoRange(Value); }
  TAxisData* GetAxisData() override { return FAxisData.get(); }
  // The axis owns the new data and lets go of the old.
  void SetAxisData(TAxisData* Value) override;
  const std::shared_ptr<TAxisData>& SharedAxisData() const { return FAxisData; }
  void SetAxisLabelData(IAxisLabelData* Value) override;
  // The normal axis's minimum; 0 without a normal axis.
  float GetAxisPos() override;
  TValueType GetAxisType() override { return FAxisType; }
  void SetAxisType(TValueType Value) override;
  float GetElevation() override { return FElevation; }
  // Takes effect at the next GLSetData.
  void SetElevation(float Value) override { FElevation = Value; }
  void SetFont(std::shared_ptr<IGLFont> Value) override;
  IRenderFont* GetFontLabel() override;
  void SetFontSize(int Value) override;
  IRenderFont* GetFontValues() override;
  const TPen& GetGridPen() override { return FGridPen; }
  bool GetGridVisible() override { return FGridVisible; }
  void SetGridVisible(bool Value) override { FGridVisible = Value; }
  IAxis* GetNormalAxis() override { return FNormalAxis; }
  // Not owned: the pair lives as long as its grid.
  void SetNormalAxis(IAxis* Value) override { FNormalAxis = Value; }
  const TPen& GetPen() override { return FPen; }
  std::shared_ptr<IGLUniformProjection> GetProjection() override { return FProjection; }
  void SetProjection(std::shared_ptr<IGLUniformProjection> Value) override;
  void SetTextScale(TTextScale* Value) override;

  // The value texts: they learn the axis, its text scale, kind and
  // projection, and the title learns them.
  const std::shared_ptr<IAxisText>& AxisValues() const { return FAxisValues; }
  void SetAxisValues(std::shared_ptr<IAxisText> Value);
  // The title: it learns the axis, its text scale and the value texts.
  const std::shared_ptr<IAxisLabel>& AxisLabel() const { return FAxisLabel; }
  void SetAxisLabel(std::shared_ptr<IAxisLabel> Value);
  TPen& Pen() { return FPen; }
  TPen& GridPen() { return FGridPen; }
  TTextScale* TextScale() const { return FTextScale; }
  int VertexCount() const { return glVertexCount; }

  IShader* Shader = nullptr;
  unsigned VBO = 0;

 protected:
  std::shared_ptr<TAxisData> FAxisData;
  TValueType FAxisType = vtFloat;
  std::shared_ptr<IAxisLabel> FAxisLabel;
  std::shared_ptr<IAxisText> FAxisValues;
  float FElevation = 0;
  bool FGridVisible = true;
  IAxis* FNormalAxis = nullptr;
  std::shared_ptr<IGLUniformProjection> FProjection;
  TTextScale* FTextScale = nullptr;
  int32_t glVertexCount = 0;
  TPen FGridPen;
  TPen FPen;
  bool FVisible = true;
};

class TXAxis : public TAxis {
 public:
  // A TAxisData over 0 to 0 when none is given.
  explicit TXAxis(std::shared_ptr<TAxisData> AAxisData = nullptr);

  std::vector<float> GetVertices(float AxisPos) override;
  // Horizontal lines at the given y values across the x range.
  std::vector<float> GetGridVertices(const std::vector<float>& Intervals) override;
  TPointF GLOffsetMargin() override;
  TLocationLimits Limits() override;
  // 0, or pi for a reversed axis.
  float Rotation() override;
};

class TYAxis : public TAxis {
 public:
  // A TYAxisData over 0 to 0 when none is given.
  explicit TYAxis(std::shared_ptr<TAxisData> AAxisData = nullptr);

  std::vector<float> GetVertices(float AxisPos) override;
  // Vertical lines at the given x values across the y range.
  std::vector<float> GetGridVertices(const std::vector<float>& Intervals) override;
  TPointF GLOffsetMargin() override;
  TLocationLimits Limits() override;
  // The X axis's turn plus pi / 2.
  float Rotation() override;
};
