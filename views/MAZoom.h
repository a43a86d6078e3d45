// The mouse actions that move a view's camera: zoom in or out at a click,
// zoom to a window given by two corner clicks, pan by dragging, rotate a
// three-dimensional view by dragging. The zooms come in two families: on
// the world limits of a two-dimensional graph (TLocationLimits records the
// host owns) and on the view sphere of a three-dimensional view. Every zoom
// keeps the camera it replaces as the previous one, for "Zoom Previous".
//
// The forms create them as zoom actions (left button, linked to the tool
// command); the surface editor also keeps a standing pan on the middle
// button. The functions that map pixels to world points and back are given
// by the form (the view's WorldCoOrd, ScreenLocation and ScreenZ).
#pragma once

#include <functional>
#include <memory>

#include "render/IRender.h"
#include "views/MAMouse.h"

class IGLRender;
class IGLUniformView;
class ISphere;
class TGLClearArea;
class TSnapGraph;

using TZoomWorldCoOrd = std::function<TCoOrd(int X, int Y)>;
using TZoomScreenLocation = std::function<TPoint(const TPoint3D& CoOrd)>;
using TZoomScreenZ = std::function<float(int X, int Y)>;

class TMAZoom : public TMAMouse {
 public:
  using TMAMouse::TMAMouse;

  // The pointer's world point, the snapped point while SnapActive holds and
  // the snapper answers with a valid point.
  virtual TCoOrd WorldCoOrd(int X, int Y);
  // The snapper is set, on, and allows window zooms to snap (this one flag
  // governs every zoom, point zooms included).
  bool SnapActive() const;

  TZoomWorldCoOrd GetWorldCoOrd;
  TZoomScreenLocation GetScreenLocation;
  TZoomScreenZ GetScreenZ;
  TSnapGraph* Snap = nullptr;

 protected:
  // The pixel of CoOrd while snapping (the rectangle starts at the snapped
  // point), else Location.
  TPoint GetLocation(TPoint Location, const TCoOrd& CoOrd) const;
};

class TMAZoomLimits : public TMAZoom {
 public:
  // The host's previous and current limits (not owned).
  TMAZoomLimits(TShiftState AShift, TMouseActionType AActionType, TLocationLimits* ALimitsPrevious,
                TLocationLimits* ALimitsView, QAction* AAction);

  TLocationLimits* LimitsView;
  TLocationLimits* LimitsPrevious;
};

// Each click scales the view's extent by Ratio about the view's centre (the
// click only has to land on a valid point). Stays on until toggled.
class TMAZoomLimitsCoOrd : public TMAZoomLimits {
 public:
  TMAZoomLimitsCoOrd(TShiftState AShift, TMouseActionType AActionType, TLocationLimits* ALimitsPrevious,
                     TLocationLimits* ALimitsView, QAction* AAction, float ARatio);
  TMouseActionStatus MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) override;
  // Whether the settings let this zoom snap (reported only).
  virtual bool SnapZoom() const;

  float Ratio;
};

class TMAZoomLimitsIn : public TMAZoomLimitsCoOrd {
 public:
  TMAZoomLimitsIn(TShiftState AShift, TMouseActionType AActionType, TLocationLimits* ALimitsPrevious,
                  TLocationLimits* ALimitsView, QAction* AAction)
      : TMAZoomLimitsCoOrd(AShift, AActionType, ALimitsPrevious, ALimitsView, AAction, 0.5f) {}
  TCursor DefaultCursor() const override { return crZoomIn; }
  bool SnapZoom() const override;
};

class TMAZoomLimitsOut : public TMAZoomLimitsCoOrd {
 public:
  TMAZoomLimitsOut(TShiftState AShift, TMouseActionType AActionType, TLocationLimits* ALimitsPrevious,
                   TLocationLimits* ALimitsView, QAction* AAction)
      : TMAZoomLimitsCoOrd(AShift, AActionType, ALimitsPrevious, ALimitsView, AAction, 2.0f) {}
  TCursor DefaultCursor() const override { return crZoomOut; }
  bool SnapZoom() const override;
};

// The rubber-band rectangle of the window zooms (drawn by the view after
// the data).
class TZoomWindowBand : public virtual IRender {
 public:
  TZoomWindowBand();
  ~TZoomWindowBand() override;
  bool HasRenderData(const IRender* Data) const override { return SameRenderObject(Data, this); }
  // The rectangle, once it has a second corner.
  void Render(const TGLUniforms& Uniforms) override;
  bool GetVisible() const override { return FVisible; }
  void SetVisible(bool Value) override { FVisible = Value; }

  // The rectangle from glPointStart to glPointEnd.
  void SetBand();

  std::unique_ptr<TGLClearArea> ClearArea;
  bool FVisible = true;
  TPointF glPointStart, glPointEnd;
  bool PointEndSet = false;
};

// Two clicks give the corners of the new limits (either order); a
// rectangle follows the pointer between them. A second corner that gives
// no extent in x or y is refused: the action waits for another.
class TMAZoomLimitsWindow : public TMAZoomLimits, public TZoomWindowBand {
 public:
  TMAZoomLimitsWindow(TShiftState AShift, TMouseActionType AActionType, TLocationLimits* ALimitsPrevious,
                      TLocationLimits* ALimitsView, QAction* AAction);
  TCursor DefaultCursor() const override { return crZoomWindow; }
  TMouseActionStatus MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) override;
  void MouseCancel() override;

  TCoOrd StartCoOrd;
};

class TMAZoomSphere : public TMAZoom {
 public:
  TMAZoomSphere(TShiftState AShift, TMouseActionType AActionType, std::shared_ptr<ISphere> ASpherePrevious,
                std::shared_ptr<ISphere> ASphereView, QAction* AAction);

  std::shared_ptr<ISphere> SphereView;
  std::shared_ptr<ISphere> SpherePrevious;
};

// Each click centres the view on the clicked point and scales its radius by
// Ratio.
class TMAZoomSphereCoOrd : public TMAZoomSphere {
 public:
  TMAZoomSphereCoOrd(TShiftState AShift, TMouseActionType AActionType, std::shared_ptr<ISphere> ASpherePrevious,
                     std::shared_ptr<ISphere> ASphereView, QAction* AAction, float ARatio);
  TMouseActionStatus MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) override;
  virtual bool SnapZoom() const;

  float Ratio;
};

class TMAZoomSphereIn : public TMAZoomSphereCoOrd {
 public:
  TMAZoomSphereIn(TShiftState AShift, TMouseActionType AActionType, std::shared_ptr<ISphere> ASpherePrevious,
                  std::shared_ptr<ISphere> ASphereView, QAction* AAction)
      : TMAZoomSphereCoOrd(AShift, AActionType, std::move(ASpherePrevious), std::move(ASphereView), AAction, 0.5f) {}
  TCursor DefaultCursor() const override { return crZoomIn; }
  bool SnapZoom() const override;
};

class TMAZoomSphereOut : public TMAZoomSphereCoOrd {
 public:
  TMAZoomSphereOut(TShiftState AShift, TMouseActionType AActionType, std::shared_ptr<ISphere> ASpherePrevious,
                   std::shared_ptr<ISphere> ASphereView, QAction* AAction)
      : TMAZoomSphereCoOrd(AShift, AActionType, std::move(ASpherePrevious), std::move(ASphereView), AAction, 2.0f) {}
  TCursor DefaultCursor() const override { return crZoomOut; }
  bool SnapZoom() const override;
};

// Two clicks give a diameter of the new view sphere. In a three-dimensional
// view (Dimensions other than 2) a click where nothing is drawn is ignored,
// and so is a second corner on the first (a sphere of radius 0).
class TMAZoomSphereWindow : public TMAZoomSphere, public TZoomWindowBand {
 public:
  TMAZoomSphereWindow(TShiftState AShift, TMouseActionType AActionType, std::shared_ptr<ISphere> ASpherePrevious,
                      std::shared_ptr<ISphere> ASphereView, QAction* AAction);
  TCursor DefaultCursor() const override { return crZoomWindow; }
  TMouseActionStatus MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) override;
  void MouseCancel() override;

  TPoint StartPoint, EndPoint;
  int Dimensions = 2;
};

// A drag moves the camera's eye and target together so that the scene
// follows the pointer.
class TMAPan : public TMAMouse {
 public:
  TMAPan(TShiftState AShift, TMouseActionType AActionType, QAction* AAction);
  TCursor DefaultCursor() const override { return crPan; }
  TMouseActionStatus MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) override;
  // The world point of a pixel through the matrix of the press, the pixel
  // reflected through the window's centre, on the grid's plane.
  TCoOrd PanWorldCoOrd(TPoint Location, TPoint Size) const;

  // The host (not owned: the host's stack owns the action).
  IGLRender* RenderData = nullptr;
  TMatrix3D Matrix{};
  TCoOrd InitCoOrd;
  TCoOrd ViewFrom, ViewTo;
};

// A drag turns a three-dimensional view: a drag over the whole height of
// the view turns it by 5 radians; the pitch stops at 89.99 degrees.
class TMARotate : public TMAMouse {
 public:
  TMARotate(TShiftState AShift, TMouseActionType AActionType, QAction* AAction);
  TCursor DefaultCursor() const override { return crPan; }
  TMouseActionStatus MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) override;

  std::function<std::shared_ptr<IGLUniformView>()> ViewData;
  TPoint LastPos;
  double Yaw = 0, Pitch = 0;
  float FSensitivity = 0;
};
