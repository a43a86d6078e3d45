// The 3D view hosts. TGLRenderSphere describes its view by bounding spheres
// shared with its cameras and projections: one around the data, the one the
// view shows, and the view before the last zoom to extents. It zooms to a
// cube around the data, puts background pixels on the grid's plane, draws
// the axes arrows after the axes and stores the 3D view block of project
// files. TGLRenderDTM adds the terrain view's legend (a title, an elevation
// and a depth value bar), its settings dialog and the stored value bars.
#pragma once

#include <memory>
#include <vector>

#include "render/GLRenderLayer.h"

class ISphere;
class TAxesArrow;
class TDataViewDTMParts;
class TIntervalRender;
class TLegendValueBar;
class TValueBar;

class TGLRenderSphere : public TGLRenderLayer {
 public:
  // The spheres are shared with their maker (and its cameras). The axes
  // arrows take the shared defaults and read the window and camera of this
  // host whenever they draw. A GL context must be current.
  TGLRenderSphere(TColor AColour, std::shared_ptr<ISphere> ASpherePrevious, std::shared_ptr<ISphere> ASphereData,
                  std::shared_ptr<ISphere> ASphereView);
  ~TGLRenderSphere() override;

  // The straight-line distance of two points.
  virtual double Distance(const TCoOrd& A, const TCoOrd& B);

  // The view sphere's cube.
  TLocationLimits GetLimits() override;
  // The base axes, then the axes arrows.
  void RenderAxes() override;
  // The grid at the view sphere's centre elevation over its cube, y
  // narrowed to radius / aspect ratio. Needs nothing without a grid.
  void ResetGrid() override;
  // The data sphere takes the limits, the view sphere the grid's rounding
  // of them; the grid waits for SetViews.
  void SetLimits(const TLocationLimits& Limits) override;
  // The layered add, then the data sphere grows by the item's limits.
  void AddGraphData(std::shared_ptr<IRender> VisualData) override;
  // A cube of side 1.05 x the larger of the x range and the y range times
  // the aspect ratio, centred on the layered limits, and deep enough for
  // their z range.
  TLocationLimits GetDataLimits(TGraphDataSelect GraphDataSelect) override;
  // A pixel with nothing drawn (GL z exactly 1) lands on the grid's plane.
  // A grid must be set.
  TPoint3D WorldCoOrd(const TVector3D& GLCoOrd) override;
  // The view sphere is kept as the previous one; the view then frames the
  // visible data, the camera at 0.5 x tan(1.0472) x the framed width. In a
  // 3-D view the frame is widened where the data, with the vertical
  // exaggeration, would stand out of the window.
  void ZoomExtents() override;
  // Back to the view before the last zoom to extents; nothing while there
  // was none.
  void ZoomPrevious() override;

  // The lighting's block, the model's block, then the view cube as six
  // Doubles (minimum x, y, z, maximum x, y, z) written twice. Reading places
  // the view and data spheres and the grid in the cube stored last. Needs a
  // lighting uniform, a model uniform and a grid.
  void StreamVer1_4(TModeRW Action, TFileVersion Version, TStream& Stream);

  // The half extent of a view sphere that holds the visible data, stretched
  // by the vertical exaggeration, as the camera looks at them now; 0 for a
  // plan view (the data box frames it) or without data.
  double ExaggeratedHalfExtent();

  const std::shared_ptr<ISphere>& SphereData() const { return FSphereData; }
  const std::shared_ptr<ISphere>& SpherePrevious() const { return FSpherePrevious; }
  const std::shared_ptr<ISphere>& SphereView() const { return FSphereView; }

  std::unique_ptr<TAxesArrow> AxesArrow;

 protected:
  // Radius / aspect ratio: the half height of the view in world units (the
  // radius itself before the window has a size).
  double HalfHeight(double Radius) const;

  std::shared_ptr<ISphere> FSphereData;
  std::shared_ptr<ISphere> FSpherePrevious;
  std::shared_ptr<ISphere> FSphereView;
};

class TGLRenderDTM : public TGLRenderSphere {
 public:
  // The sphere host, then the legend: the title "LEGEND", the elevation bar
  // and the depth bar, each under its legend part. The owner control comes
  // later through SetOwner.
  TGLRenderDTM(TColor AColour, std::shared_ptr<ISphere> ASpherePrevious, std::shared_ptr<ISphere> ASphereData,
               std::shared_ptr<ISphere> ASphereView);
  ~TGLRenderDTM() override;

  // Data (when set) takes the arrows, the legend and the two bar parts; then
  // the terrain view's settings dialog shows.
  void Edit(IView* View) override;
  // The base block (the grid, the legend from 1.27); then, from 1.27, the
  // elevation part, its bar, the depth part and its bar.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  // Applied to both bars.
  void SetValueBarHeight(int Value);
  void SetValueBarWidth(int Value);
  void SetValueBarLineColour(TColor Value);
  void SetValueBarLineWidth(int Value);
  void SetValueBarVisible(bool Value);
  // The first colouring to the elevation part, the second to the depth part;
  // an empty array clears both (a missing second clears the depth part).
  void SetGLInterval(const std::vector<TIntervalRender*>& Value);

  std::unique_ptr<TValueBar> DepthBar;
  std::unique_ptr<TValueBar> ElevationBar;
  // Owned by the legend.
  TLegendValueBar* LegendDepthBar = nullptr;
  TLegendValueBar* LegendElevationBar = nullptr;
  // The terrain view's settings bundle; set by the user, not owned.
  TDataViewDTMParts* Data = nullptr;
};
