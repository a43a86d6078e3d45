// The view host: the object an OpenGL view draws through. It holds the
// view's four uniforms (model, view, projection, lighting), the axes grid,
// a background rectangle, an optional legend and the three stacks of mouse
// actions; it owns the window size and aspect ratio from which the
// projection and the text scale are derived. It holds no data: the layered
// host adds the layers of drawables, the 3D and 2D hosts decide how limits,
// zoom and grid follow the data.
//
// A host is made with a background colour, then given (in this order) the
// model, view and projection uniforms, the depth-test flag, the grid, the
// owner control and the window size. From then on every window size, every
// SetViews and every new uniform re-derive margins, matrices and text scale.
// UI thread only, with the view's GL context current.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/IGLRender.h"
#include "render/ListMouseAction.h"

// Declared with its values in core/AxisData.h.
enum TAxisDirection : uint8_t;

class TGLClearArea;
class TLegend;
class TSnapGraph;
class TTextScale;

// The GL coordinate a view passes for a window pixel (Px, Py from the top
// left) of a window Width x Height, at the depth-buffer value Depth (0 to 1):
// (2 Px / Width - 1, 2 (Height - Py) / Height - 1, 2 Depth - 1, 1). Nothing
// drawn at a pixel reads as depth 1, so Z is exactly 1 there.
TVector3D ViewGLCoOrd(float Px, float Py, int Width, int Height, float Depth);

class TGLRender : public IGLRender {
 public:
  // Visible, view index 0, the colour stored; text scale (1, 1); zero
  // margins; the background rectangle at depth -1 in the host colour, opaque
  // and hidden; three empty action stacks. A GL context must be current.
  explicit TGLRender(TColor AColour);
  ~TGLRender() override;
  TGLRender(const TGLRender&) = delete;
  TGLRender& operator=(const TGLRender&) = delete;

  // --- Virtual operations of the host

  // The current view limits.
  virtual TLocationLimits GetLimits() = 0;
  // The limits the grid shows for Limits (rounded out to whole intervals);
  // Limits themselves without a grid.
  virtual TLocationLimits GetRenderLimits(const TLocationLimits& Limits);
  // The axes, their value texts and titles (when visible and with a grid).
  virtual void RenderAxes();
  virtual void RenderGraphData() = 0;
  // The grid lines (when visible and with a grid).
  virtual void RenderGrid();
  // Fits the grid to the current limits.
  virtual void ResetGrid() = 0;
  virtual void SetAspectRatio(float Value) { FAspectRatio = Value; }
  // Here only ResetGrid; the concrete hosts store the limits first.
  virtual void SetLimits(const TLocationLimits& Limits);
  // The camera's distance from its target.
  virtual double GetViewDistance();
  // Runs first in every render pass and before data limits are gathered.
  virtual void PrepareRender() = 0;
  // The lighting, then the camera and the projection, each when set.
  virtual void Stream3DView(TModeRW Action, TFileVersion Version, TStream& Stream);

  // --- IGLRender

  // An item that offers IRenderInit makes its GL buffers; the layered host
  // then keeps it.
  void AddGraphData(std::shared_ptr<IRender> VisualData) override;
  // The grid's axis kinds ([vtFloat, vtFloat] without a grid) and a third
  // vtFloat for a 3D projection. The point is not looked at.
  std::vector<TValueType> AxisTypes(const TPoint3D& GLCoOrd) override;
  void CancelAction() override;
  // An action of the zoom stack re-derives the views (a zoom is over), then
  // leaves its stack; one of the other stacks just leaves it.
  void DisposeAction(const IMAMouse* Action) override;
  // Z = (E (X m03 + Y m13 + W m33) - (X m02 + Y m12 + W m32)) / (m22 - E m23)
  // with m the inverse matrix; the Z of the argument is not used.
  float GetGLZ(const TVector3D& GLCoOrd, float Elevation) override;
  // (x, y, z, 1) . Matrix without the division by w (exact for parallel
  // projections).
  TPoint3D GLLocation(const TPoint3D& CoOrd) override;
  bool InGLRange(const TPoint3D& GLCoOrd) override;
  // The inverse of Matrix; the identity for a matrix whose determinant is
  // below 1e-40 in size, so a degenerate chain maps GL coordinates to
  // themselves.
  TMatrix3D InverseMatrix() override;
  TMatrix3D Matrix() override;
  IMAMousePtr MouseAction(TShiftState Shift) override;
  void MouseActionAdd(TMouseActionType ActionType, IMAMousePtr MouseAction) override;
  bool MouseActionDispose(const QObject* Action) override;
  void MouseActionsCancel(const std::vector<TMouseActionType>& ActionTypes) override;
  // The zoom stack, the system stack, then the data-list stack.
  void MouseActionsValidate() override;
  // The axes forget their label source.
  void RemoveAllData() override;
  // Nothing when hidden. Otherwise PrepareRender, the background, the data
  // clipped to the data area, the grid, the axes; then, also when a step
  // failed, the depth test back to GL_LEQUAL and the legend. A failure is
  // passed on after that.
  void Render() override;
  void SetView() override;
  void SetViews() override;
  // Ignored while either size is 0.
  void SetWindowSize(int AWidth, int AHeight) override;
  // The grid's settings, then the legend's for files of version 1.27 or
  // later. A grid must be set.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  TGLUniforms Uniforms() override;
  // (X, Y, Z, W) . InverseMatrix divided by its w (undivided when w is 0).
  TPoint3D WorldCoOrd(const TVector3D& GLCoOrd) override;
  void ZoomExtents() override;
  // Nothing here.
  void ZoomPrevious() override {}
  IGLRender* GetActive() override { return this; }
  void SetAxisLabelData(IAxisLabelData* Value) override;
  TColor GetColour() const override { return FColour; }
  // The colour only: the background rectangle keeps its colour.
  void SetColour(TColor Value) override { FColour = Value; }
  std::shared_ptr<IGLUniformLighting> GetGLLighting() override { return FGLLighting; }
  void SetGLLighting(std::shared_ptr<IGLUniformLighting> Value) override { FGLLighting = std::move(Value); }
  std::shared_ptr<IGLUniformModel> GetGLModelUniform() override { return FGLModelUniform; }
  void SetGLModelUniform(std::shared_ptr<IGLUniformModel> Value) override { FGLModelUniform = std::move(Value); }
  // The host's margins plus the grid's, in text units, scaled to GL units:
  // left and right by GLFontScale / WindowWidth, bottom and top by that
  // times WindowWidth / WindowHeight. Zero before the window has a size.
  TGLMargins GetGLOffset() override;
  std::shared_ptr<IGLUniformProjection> GetGLProjection() override { return FGLProjection; }
  // Lends the projection the host's aspect ratio and window width, makes it
  // the text's and the grid's projection, gives it the margins and the
  // camera, and fits the background rectangle to it. Must not be nullptr.
  void SetGLProjection(std::shared_ptr<IGLUniformProjection> Value) override;
  std::shared_ptr<IGLUniformView> GetGLViewData() override { return FGLViewData; }
  void SetGLViewData(std::shared_ptr<IGLUniformView> Value) override;
  TGLGrid* GetGrid() override { return FGrid.get(); }
  IViewControl* GetOwner() const override { return FOwner; }
  // Also the legend's owner.
  void SetOwner(IViewControl* Value) override;
  int GetViewIndex() const override { return FViewIndex; }
  void SetViewIndex(int Value) override { FViewIndex = Value; }
  bool GetVisible() const override { return FVisible; }
  void SetVisible(bool Value) override { FVisible = Value; }

  // --- Operations of the class

  // How many renders run now, program-wide: Render counts itself in while it
  // draws (mouse actions that draw into the view skip their own drawing
  // meanwhile).
  static int RendersRunning();

  // RemoveAllData; Data (when given) is added and, when it names axes,
  // becomes their label source; then ZoomExtents.
  void ResetData(std::shared_ptr<IRender> Data);
  // Shows the background rectangle with that transparency.
  void InitialiseBackground(float Transparency);

  float AspectRatio() const { return FAspectRatio; }
  // The camera's depth-test flag; False without a camera.
  bool DepthTest() const;
  void SetDepthTest(bool Value);
  // Gives the grid the host's text scale and projection. Must not be nullptr.
  void SetGrid(std::unique_ptr<TGLGrid> Value);
  const TGLMargins& Margins() const { return FMargins; }
  int WindowWidth() const { return FWindowWidth; }
  // WindowWidth / AspectRatio rounded (ties to even); WindowWidth for a
  // ratio of 0.
  int WindowHeight() const;
  // The grid's vertical axis direction; adPos without a grid.
  TAxisDirection YAxisDirection() const;
  void SetYAxisDirection(TAxisDirection Value);
  TLegend* GetLegend() const { return Legend.get(); }

  std::unique_ptr<TTextScale> TextScale;
  TListMouseAction ActionsDataList;
  TListMouseAction ActionsSystem;
  TListMouseAction ActionsZoom;
  std::unique_ptr<TGLClearArea> ClearArea;
  // Made by a concrete host that shows one.
  std::unique_ptr<TLegend> Legend;
  // The snapping of the view that shows the host, set by its user.
  std::shared_ptr<TSnapGraph> SnapData;

 protected:
  // Scale of the text from the projection's render width, the window width
  // and the camera's framed size.
  void UpdateTextScale();
  // The projection is told the model's z scale and the camera's distance,
  // then rebuilds its matrix (when both it and a camera are set).
  void SetProjectionView();

  float FAspectRatio = 0;
  TColor FColour;
  std::shared_ptr<IGLUniformLighting> FGLLighting;
  std::shared_ptr<IGLUniformModel> FGLModelUniform;
  std::shared_ptr<IGLUniformProjection> FGLProjection;
  std::shared_ptr<IGLUniformView> FGLViewData;
  std::unique_ptr<TGLGrid> FGrid;
  TGLMargins FMargins;
  int FViewIndex = 0;
  bool FVisible = true;
  int FWindowWidth = 0;
  IViewControl* FOwner = nullptr;
};
