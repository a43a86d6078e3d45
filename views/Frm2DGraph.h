// The graph form for flat x-y graphs: one 2D host (RD2D) with an x and a y
// axis, a proportional grid and value texts, shown through the form's pair
// of limits (current and previous). The wheel zooms about the centre; the
// zoom in, zoom out and zoom window tools work on the limits; "Zoom
// Previous" swaps the two sets. The base of the long-section window and of
// the surface editor's cross-section, volume-elevation and cut/fill forms.
// Make one with TFrmData::Create<T>().
#pragma once

#include <memory>

#include "core/Vars.h"
#include "views/FrmGraphData.h"

class TGLRender2D;
class TGLRenderArray;

class TFrm2DGraph : public TFrmGraphData {
  friend class TFrmData;

 public:
  ~TFrm2DGraph() override;

  // The graph data form's view, then the cream host array as its render
  // data.
  void CreateViews() override;
  // Both corners of the previous limits are numbers.
  bool GetZoomPrevInitialised() override;
  // Builds RD2D with its camera, projection, axes and grid.
  void InitialiseViews() override;
  // The previous limits become NaN (whatever Value).
  void SetZoomPrevInitialised(bool Value) override;
  // The active list, when drawable, is rebuilt in RD2D.
  virtual void ResetDataListGraph();

  // The wheel: the extent scaled by Factor about its centre, the previous
  // limits untouched; only while RD2D is the view's active host. Whether
  // the event was handled.
  bool WheelZoom(float Factor);

  // --- Commands (toggles, as the vertex tools)
  void actGraphZoomInExecute();
  void actGraphZoomOutExecute();
  void actGraphZoomWindowExecute();
  // Swaps the current and the previous limits. A previous set that is not
  // a drawable extent (NaN, or no width or height, as on a new form) is not
  // brought back: the view keeps what it shows.
  void actGraphZoomPreviousExecute();

  static constexpr float WheelUpFactor = 0.95f;
  static constexpr float WheelDownFactor = 1.0526316f;

  TLocationLimits Limits;
  TLocationLimits LimitsPrevious;
  std::shared_ptr<TGLRender2D> RD2D;
  std::shared_ptr<TGLRenderArray> RDView;

 protected:
  // The status coordinate panels are 200 pixels wide.
  explicit TFrm2DGraph(QWidget* AOwner = nullptr);
  void Construct() override;
};
