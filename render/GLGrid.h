// The axes grid of a graph or terrain view: its two axes (made by the view
// host), the grid lines of both from two vertex buffers, the crossing point
// of the axes, the text margins around the data area and the stored grid
// settings.
#pragma once

#include <memory>
#include <vector>

#include "core/StreamData.h"
#include "core/Vars.h"
#include "render/GLMargins.h"
#include "render/IAxis.h"
#include "render/IRender.h"
#include "render/RenderOptions.h"

class IGLFont;
class IGLUniformProjection;
class IShader;
class TAxisData;
class TStream;
class TTextScale;

// How the view host scales its axes; kept for the host, not used here.
enum TScaleLogic : uint8_t { slProportional, slMaximum };

// The grid's own paint options: a black pen of width 2.
class TAxesPaintOptions : public TRenderOptions {
 public:
  void SetDefaultPen() override;
};

// One draw of grid lines.
struct TGridRenderData {
  IAxis* Axis = nullptr;
  int Index = 0;
  int LineCount = 0;
  TGLUniforms Uniforms;
  unsigned VBO = 0;
};

class TGLGrid : public IRender {
 public:
  // Visible, text margins used, both crossing flags automatic, crossing
  // point (0, 0, 0); AAxes[0] and AAxes[1] become the X and Y axis when
  // given. The buffers are made at the first GLSetData (a GL context must
  // then be current), the shader at the first draw.
  explicit TGLGrid(TScaleLogic AScaleLogic, const std::vector<std::shared_ptr<IAxis>>& AAxes = {});
  // Deletes the buffers that were made (with the context current).
  ~TGLGrid() override;
  TGLGrid(const TGLGrid&) = delete;
  TGLGrid& operator=(const TGLGrid&) = delete;

  // --- Virtual operations

  // Where the vertical axis crosses: with AutoXAxis 0 for a range that
  // starts at zero, reaches across zero or starts no further from zero than
  // its own width, else Min; otherwise AxesCoOrd.x.
  virtual double AxisPosX(double Min, double Max);
  // Where the horizontal axis crosses: with AutoYAxis the Y axis's start
  // (Min, or Max for a reversed axis); otherwise AxesCoOrd.y.
  virtual double AxisPosY(double Min, double Max);
  // The render limits of Limits grown to hold the crossing point.
  virtual TLocationLimits AxesCoOrdLimits(const TLocationLimits& Limits);
  // The grid lines of each axis whose grid is visible, X then Y, with the
  // model, view and projection uniforms. The grid's own visible flag is
  // the host's to test.
  void Render(const TGLUniforms& Uniforms) override;
  // The axes draw themselves (lines, value texts, titles): X, then Y.
  virtual void RenderAxes(const TGLUniforms& Uniforms);

  // --- IRender
  bool HasRenderData(const IRender* Data) const override { return SameRenderObject(Data, this); }
  bool GetVisible() const override { return FVisible; }
  void SetVisible(bool Value) override { FVisible = Value; }

  // --- Operations

  // Uploads the grid lines: across the X axis at the Y axis's marks
  // (VBOY) and across the Y axis at the X axis's marks (VBOX).
  void GLSetData();
  // Each axis rebuilds its buffers against the other.
  void AxesGLSetData();
  // Margins plus, when UseTextMargins, the room of the axes' texts, in GL
  // units (character heights times each axis's character height). A missing
  // axis adds nothing and scales nothing.
  TGLMargins GLMargins();
  // Limits with the x and y ranges rounded out to whole grid intervals.
  TLocationLimits GetRenderLimits(const TLocationLimits& Limits);
  // The value types of the X and Y axis; vtFloat for a missing one.
  std::vector<TValueType> AxisTypes();
  // Takes the label source off both axes.
  void RemoveData();
  // Version 1.22 and older: two legacy pen records; then the axes' value
  // texts and titles, the paint options, the visible flag (read while the
  // stream holds more), from 1.1 the axes, and the axes' ranges. Reading
  // takes the value texts only where ValueTextsStored finds them.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);
  // Whether the stored grid at the stream's position holds the value texts
  // of its axes (a record for each axis that has them, X then Y, before the
  // titles); the position is kept. Earlier versions of the program stored
  // the terrain view's grid without them, its axes having none: the bytes
  // decide, texts then titles or the titles at once. A grid whose axes have
  // no value texts holds none (true: nothing to read). A stored grid that
  // starts with neither raises EReadError.
  bool ValueTextsStored(TFileVersion Version, TStream& Stream);
  void SetFont(std::shared_ptr<IGLFont> Value);
  void SetFontSize(int Value);
  // The z centre becomes the elevation and the x and y ranges the axes'
  // ranges; the grid and the axes then rebuild their buffers.
  void SetLimits(const TLocationLimits& Limits);
  // (X min, Y min, Elevation) to (X max, Y max, Elevation) from the axes'
  // ranges; (0, 0, Elevation) to (100, 100, Elevation) without them.
  TLocationLimits Limits();

  double Elevation() const { return FElevation; }
  // Passed on to the axes only when it differs (NaN always differs).
  void SetElevation(double Value);
  const TGLMargins& Margins() const { return FMargins; }
  void SetMargins(const TGLMargins& Value) { FMargins = Value; }
  const std::shared_ptr<IGLUniformProjection>& Projection() const { return FProjection; }
  void SetProjection(std::shared_ptr<IGLUniformProjection> Value);
  TTextScale* TextScale() const { return FTextScale; }
  void SetTextScale(TTextScale* Value);
  bool UseTextMargins() const { return FUseTextMargins; }
  void SetUseTextMargins(bool Value) { FUseTextMargins = Value; }
  IAxis* XAxis() const { return FXAxis.get(); }
  IAxis* YAxis() const { return FYAxis.get(); }
  void SetXAxis(std::shared_ptr<IAxis> Value);
  void SetYAxis(std::shared_ptr<IAxis> Value);
  TAxisData* XAxisData() const;
  TAxisData* YAxisData() const;
  void SetAxesVisible(bool Value);
  void SetAxisLabelData(IAxisLabelData* Value);
  void SetGridVisible(bool Value);

  // True: the crossing point follows the data; False: it is AxesCoOrd.
  bool AutoXAxis = true;
  bool AutoYAxis = true;
  TCoOrd AxesCoOrd;
  int LineCountX = 0;
  int LineCountY = 0;
  IShader* Shader = nullptr;
  unsigned VBOX = 0;
  unsigned VBOY = 0;
  std::unique_ptr<TAxesPaintOptions> PaintOptions;
  TScaleLogic ScaleLogic;

 private:
  void RenderGrid(const TGridRenderData& Data);
  static void UploadGridLines(unsigned& VBO, const std::vector<float>& Vertices, int& LineCount);

  double FElevation = 0;
  TGLMargins FMargins;
  std::shared_ptr<IGLUniformProjection> FProjection;
  TTextScale* FTextScale = nullptr;
  bool FUseTextMargins = true;
  bool FVisible = true;
  std::shared_ptr<IAxis> FXAxis, FYAxis;
};
