/*
 * Turns clicks and drags into camera changes: the zooms write new limits or a new view sphere,
 * while pan and rotate set the view's uniform data directly. A zoom takes its world point from
 * WorldCoOrd, snapped where that applies, and copies the camera to the previous one, if there is
 * one, before overwriting it. In the window zooms Initialised means that the first corner is held
 * and PointEndSet that the band can be drawn. In pan and rotate Initialised means that a press has
 * stored the starting camera, without which moves are ignored.
 */
#include "views/MAZoom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/SnapGraph.h"
#include "render/GLGrid.h"
#include "render/GLRect.h"
#include "render/IGLRender.h"
#include "render/IGLUniformView.h"
#include "render/ISphere.h"
#include "render/Matrix3D.h"

namespace MAZoomDetail {

// The normalised device point of a pixel: (2 X / W - 1, 1 - 2 Y / H).
TPointF NormalisedPoint(TPoint Pixel, TPoint Size) {
  // A size of zero or less counts as 1, which keeps the division defined. In a view of 800 by 600
  // the pixel (200, 150) gives (-0.5, 0.5): y is flipped because pixels count downwards.
  const float w = Size.X > 0 ? static_cast<float>(Size.X) : 1.0f, h = Size.Y > 0 ? static_cast<float>(Size.Y) : 1.0f;
  return {2.0f * static_cast<float>(Pixel.X) / w - 1.0f, 1.0f - 2.0f * static_cast<float>(Pixel.Y) / h};
}

}  // namespace MAZoomDetail

using namespace MAZoomDetail;

// ---------------------------------------------------------------------------
// TMAZoom

bool TMAZoom::SnapActive() const { return Snap && Snap->Active && Snap->View && Snap->View->Zoom; }

// Without GetWorldCoOrd the point starts out invalid, and it stays so unless the snapper supplies
// a valid one; callers that need a point have to test the result.
TCoOrd TMAZoom::WorldCoOrd(int X, int Y) {
  TCoOrd p = GetWorldCoOrd ? GetWorldCoOrd(X, Y) : TCoOrd::Invalid();
  if (SnapActive()) {
    const TClosestData snapped = Snap->Snap(p);
    if (snapped.Initialised && snapped.CoOrd.Valid()) p = snapped.CoOrd;
  }
  return p;
}

TPoint TMAZoom::GetLocation(TPoint Location, const TCoOrd& CoOrd) const {
  // A snapped point usually lies under another pixel than the pointer, so it is projected back to
  // the screen. An invalid point falls back to the raw pixel, so callers may pass one untested.
  if (SnapActive() && GetScreenLocation && CoOrd.Valid())
    return GetScreenLocation(TPoint3D{static_cast<float>(CoOrd.x), static_cast<float>(CoOrd.y), static_cast<float>(CoOrd.z)});
  return Location;
}

// ---------------------------------------------------------------------------
// Limits

TMAZoomLimits::TMAZoomLimits(TShiftState AShift, TMouseActionType AActionType, TLocationLimits* ALimitsPrevious,
                             TLocationLimits* ALimitsView, QAction* AAction)
    : TMAZoom(AShift, AActionType), LimitsView(ALimitsView), LimitsPrevious(ALimitsPrevious) {
  SetAction(AAction);
}

TMAZoomLimitsCoOrd::TMAZoomLimitsCoOrd(TShiftState AShift, TMouseActionType AActionType,
                                       TLocationLimits* ALimitsPrevious, TLocationLimits* ALimitsView,
                                       QAction* AAction, float ARatio)
    : TMAZoomLimits(AShift, AActionType, ALimitsPrevious, ALimitsView, AAction), Ratio(ARatio) {}

bool TMAZoomLimitsCoOrd::SnapZoom() const { return Snap != nullptr; }
// The base's test comes first, so that a null Snap is not followed.
bool TMAZoomLimitsIn::SnapZoom() const { return TMAZoomLimitsCoOrd::SnapZoom() && Snap->View->ZoomIn; }
bool TMAZoomLimitsOut::SnapZoom() const { return TMAZoomLimitsCoOrd::SnapZoom() && Snap->View->ZoomOut; }

TMouseActionStatus TMAZoomLimitsCoOrd::MouseAction(TMouseAction Action, TShiftState, TPoint Location, TPoint) {
  // Every path returns masWorking, so a click does not complete the tool and the next one zooms
  // again.
  if (Action != maMouseDown || !LimitsView) return masWorking;
  const TCoOrd p = WorldCoOrd(Location.X, Location.Y);
  if (!p.Valid()) return masWorking;
  // Saved only after the point has proved valid; an ignored click leaves the previous limits as
  // they were.
  if (LimitsPrevious) *LimitsPrevious = *LimitsView;
  // Half extents and centre are all worked out before the first write, since they read the limits
  // that the writes replace. With x from 100 to 300, hx is 100 and cx is 200: Ratio 0.5 gives 150
  // to 250, Ratio 2 gives 0 to 400.
  const float hx = static_cast<float>(0.5 * (LimitsView->Maximum.x - LimitsView->Minimum.x));
  const float hy = static_cast<float>(0.5 * (LimitsView->Maximum.y - LimitsView->Minimum.y));
  const double cx = 0.5 * (LimitsView->Minimum.x + LimitsView->Maximum.x);
  const double cy = 0.5 * (LimitsView->Minimum.y + LimitsView->Maximum.y);
  LimitsView->Minimum.x = cx - Ratio * hx;
  LimitsView->Maximum.x = cx + Ratio * hx;
  LimitsView->Minimum.y = cy - Ratio * hy;
  LimitsView->Maximum.y = cy + Ratio * hy;
  return masWorking;
}

// ---------------------------------------------------------------------------
// The rubber band

TZoomWindowBand::TZoomWindowBand() : ClearArea(std::make_unique<TGLClearArea>(-1.0f)) {
  // The same value in all three low bytes makes a dark grey.
  ClearArea->Colour = 38 | (38 << 8) | (38 << 16);
  ClearArea->Transparency = 0.4f;
  ClearArea->SetVisible(true);
}

TZoomWindowBand::~TZoomWindowBand() = default;

// Both points must be set beforehand. PointEndSet is what lets Render draw, so nothing shows
// between the first click and the first move.
void TZoomWindowBand::SetBand() {
  ClearArea->SetRect({glPointStart.X, glPointStart.Y, glPointEnd.X, glPointEnd.Y});
  PointEndSet = true;
}

void TZoomWindowBand::Render(const TGLUniforms& Uniforms) {
  if (PointEndSet && FVisible) ClearArea->Render(Uniforms);
}

TMAZoomLimitsWindow::TMAZoomLimitsWindow(TShiftState AShift, TMouseActionType AActionType,
                                         TLocationLimits* ALimitsPrevious, TLocationLimits* ALimitsView,
                                         QAction* AAction)
    : TMAZoomLimits(AShift, AActionType, ALimitsPrevious, ALimitsView, AAction) {
  SetCursor(crZoomWindow);
}

// Clearing Initialised makes the next press a first corner again; clearing PointEndSet takes the
// band off the view.
void TMAZoomLimitsWindow::MouseCancel() {
  TMAZoom::MouseCancel();
  PointEndSet = false;
}

TMouseActionStatus TMAZoomLimitsWindow::MouseAction(TMouseAction Action, TShiftState, TPoint Location, TPoint Size) {
  switch (Action) {
    case maMouseDown: {
      const TCoOrd p = WorldCoOrd(Location.X, Location.Y);
      if (!p.Valid() || !LimitsView) return masWorking;
      if (!Initialised) {
        // The first corner is kept twice: as a world point for the new limits, and as a device
        // point for drawing the band.
        StartCoOrd = p;
        glPointStart = NormalisedPoint(GetLocation(Location, p), Size);
        Initialised = true;
        return masWorking;
      }
      // When snapping moves the corner to another pixel, the world point is taken afresh from that
      // pixel; otherwise p already belongs to it.
      const TPoint corner = GetLocation(Location, p);
      const TCoOrd q = corner.X == Location.X && corner.Y == Location.Y ? p : WorldCoOrd(corner.X, corner.Y);
      // Sorting allows the corners in either order: a start of (50, 80) and a second corner of
      // (10, 20) give x from 10 to 50 and y from 20 to 80.
      const double x0 = std::min(q.x, StartCoOrd.x), x1 = std::max(q.x, StartCoOrd.x);
      const double y0 = std::min(q.y, StartCoOrd.y), y1 = std::max(q.y, StartCoOrd.y);
      // Corners on one vertical or horizontal line would give the view no
      // extent: the action waits for another second corner.
      if (!(x1 > x0) || !(y1 > y0)) return masWorking;
      // From here the corner is accepted. A refused one returns earlier with the first corner
      // still held and both limits untouched.
      if (LimitsPrevious) *LimitsPrevious = *LimitsView;
      LimitsView->Minimum.x = x0;
      LimitsView->Maximum.x = x1;
      LimitsView->Minimum.y = y0;
      LimitsView->Maximum.y = y1;
      Initialised = false;
      PointEndSet = false;
      return masComplete;
    }
    case maMouseMove: {
      if (!Initialised) return masWorking;
      // The point is not tested here, as the band needs only a pixel and GetLocation answers with
      // the pointer's own for an invalid point.
      const TCoOrd p = WorldCoOrd(Location.X, Location.Y);
      glPointEnd = NormalisedPoint(GetLocation(Location, p), Size);
      SetBand();
      return masWorkingRender;
    }
    default: return masWorking;
  }
}

// ---------------------------------------------------------------------------
// Spheres

TMAZoomSphere::TMAZoomSphere(TShiftState AShift, TMouseActionType AActionType, std::shared_ptr<ISphere> ASpherePrevious,
                             std::shared_ptr<ISphere> ASphereView, QAction* AAction)
    : TMAZoom(AShift, AActionType), SphereView(std::move(ASphereView)), SpherePrevious(std::move(ASpherePrevious)) {
  SetAction(AAction);
}

TMAZoomSphereCoOrd::TMAZoomSphereCoOrd(TShiftState AShift, TMouseActionType AActionType,
                                       std::shared_ptr<ISphere> ASpherePrevious, std::shared_ptr<ISphere> ASphereView,
                                       QAction* AAction, float ARatio)
    : TMAZoomSphere(AShift, AActionType, std::move(ASpherePrevious), std::move(ASphereView), AAction), Ratio(ARatio) {}

bool TMAZoomSphereCoOrd::SnapZoom() const { return Snap != nullptr; }
bool TMAZoomSphereIn::SnapZoom() const { return TMAZoomSphereCoOrd::SnapZoom() && Snap->View->ZoomIn; }
bool TMAZoomSphereOut::SnapZoom() const { return TMAZoomSphereCoOrd::SnapZoom() && Snap->View->ZoomOut; }

TMouseActionStatus TMAZoomSphereCoOrd::MouseAction(TMouseAction Action, TShiftState, TPoint Location, TPoint) {
  if (Action != maMouseDown || !SphereView) return masWorking;
  const TCoOrd p = WorldCoOrd(Location.X, Location.Y);
  if (!p.Valid()) return masWorking;
  // The contents of the previous sphere are overwritten, not the pointer, so whoever shares that
  // object sees the change. It has to happen before the centre and radius below are replaced.
  if (SpherePrevious) SphereView->AssignTo(*SpherePrevious);
  SphereView->SetCentroid(p);
  // Scales the present radius, so repeated clicks compound: from 10, two clicks at Ratio 0.5 give
  // 5 and then 2.5.
  SphereView->SetRadius(Ratio * SphereView->GetRadius());
  return masWorking;
}

TMAZoomSphereWindow::TMAZoomSphereWindow(TShiftState AShift, TMouseActionType AActionType,
                                         std::shared_ptr<ISphere> ASpherePrevious, std::shared_ptr<ISphere> ASphereView,
                                         QAction* AAction)
    : TMAZoomSphere(AShift, AActionType, std::move(ASpherePrevious), std::move(ASphereView), AAction) {
  SetCursor(crZoomWindow);
  // With 2 the depth test in MouseAction is skipped; the creator sets another value for a
  // three-dimensional view.
  Dimensions = 2;
}

void TMAZoomSphereWindow::MouseCancel() {
  TMAZoom::MouseCancel();
  PointEndSet = false;
}

TMouseActionStatus TMAZoomSphereWindow::MouseAction(TMouseAction Action, TShiftState, TPoint Location, TPoint Size) {
  switch (Action) {
    // The depth test comes before Initialised is looked at, so it applies to both clicks; a second
    // click refused by it leaves the first in force.
    case maMouseDown: {
      // Where nothing is drawn a three-dimensional view has no point.
      if (Dimensions != 2 && GetScreenZ && GetScreenZ(Location.X, Location.Y) == 1.0f) return masWorking;
      if (!Initialised) {
        // Unlike the limits window, this keeps the first corner as a pixel. Its world point is
        // worked out again at the second press, so both ends of the diameter are measured through
        // the same view.
        StartPoint = Location;
        const TCoOrd p = WorldCoOrd(Location.X, Location.Y);
        glPointStart = NormalisedPoint(GetLocation(Location, p), Size);
        Initialised = true;
        return masWorking;
      }
      if (!SphereView) return masWorking;
      // The two points are the ends of a diameter: (0, 0, 0) and (6, 8, 0) lie 10 apart, which
      // gives radius 5 and centre (3, 4, 0).
      const TCoOrd a = WorldCoOrd(StartPoint.X, StartPoint.Y), b = WorldCoOrd(Location.X, Location.Y);
      const double radius = 0.5 * std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                                            (b.z - a.z) * (b.z - a.z));
      // A sphere of radius 0 (or of no point at all) would show nothing:
      // the action waits for another second corner.
      if (!(radius > 0) || !std::isfinite(radius)) return masWorking;
      EndPoint = Location;
      // Runs only once the radius has been accepted, so a refused corner does not disturb the
      // previous sphere.
      if (SpherePrevious) SphereView->AssignTo(*SpherePrevious);
      SphereView->SetCentroid({(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2});
      SphereView->SetRadius(static_cast<float>(radius));
      Initialised = false;
      PointEndSet = false;
      return masComplete;
    }
    case maMouseMove: {
      if (!Initialised) return masWorking;
      const TCoOrd p = WorldCoOrd(Location.X, Location.Y);
      glPointEnd = NormalisedPoint(GetLocation(Location, p), Size);
      SetBand();
      return masWorkingRender;
    }
    default: return masWorking;
  }
}

// ---------------------------------------------------------------------------
// Pan

TMAPan::TMAPan(TShiftState AShift, TMouseActionType AActionType, QAction* AAction) : TMAMouse(AShift, AActionType) {
  SetAction(AAction);
}

// Needs RenderData set and Matrix filled by a press. The signs of both axes are the reverse of
// NormalisedPoint's: in a view of 800 by 600 the pixel (600, 150) gives (-0.5, -0.5) instead of
// (0.5, 0.5). A pointer moving right therefore yields a point moving left, and adding that shift
// to the camera makes the scene go with the pointer.
TCoOrd TMAPan::PanWorldCoOrd(TPoint Location, TPoint Size) const {
  const float w = Size.X > 0 ? static_cast<float>(Size.X) : 1.0f, h = Size.Y > 0 ? static_cast<float>(Size.Y) : 1.0f;
  const float gx = 1.0f - 2.0f * static_cast<float>(Location.X) / w;
  const float gy = 2.0f * static_cast<float>(Location.Y) / h - 1.0f;
  const TGLGrid* grid = RenderData->GetGrid();
  const float elevation = grid ? static_cast<float>(grid->Elevation()) : 0.0f;
  // The depth that puts the point on the plane of the grid's elevation, or of elevation 0 without
  // a grid.
  const float gz = RenderData->GetGLZ(TVector3D{gx, gy, 1, 1}, elevation);
  const TVector3D v = TMatrix3DHelper::Transform(TVector3D{gx, gy, gz, 1}, Matrix);
  // The perspective divide; a W of 0 cannot be divided by, so the raw components are returned.
  if (v.W == 0) return {v.X, v.Y, v.Z};
  return {v.X / static_cast<double>(v.W), v.Y / static_cast<double>(v.W), v.Z / static_cast<double>(v.W)};
}

TMouseActionStatus TMAPan::MouseAction(TMouseAction Action, TShiftState, TPoint Location, TPoint Size) {
  if (!RenderData) return masWorking;
  const std::shared_ptr<IGLUniformView> view = RenderData->GetGLViewData();
  if (!view) return masWorking;
  switch (Action) {
    case maMouseDown:
      // Matrix must be stored before PanWorldCoOrd reads it for InitCoOrd. It stays fixed for the
      // whole drag: each move shifts the camera, and measuring through the shifted view would mix
      // that shift into the next one.
      Matrix = RenderData->InverseMatrix();
      ViewTo = view->GetViewTo();
      ViewFrom = view->GetViewFrom();
      InitCoOrd = PanWorldCoOrd(Location, Size);
      Initialised = true;
      return masWorking;
    case maMouseMove: {
      if (!Initialised) return masWorking;
      const TCoOrd p = PanWorldCoOrd(Location, Size);
      // The shift is counted from the press and added to the camera of the press, so moves replace
      // one another and rounding does not build up.
      const TCoOrd d{p.x - InitCoOrd.x, p.y - InitCoOrd.y, p.z - InitCoOrd.z};
      if (!d.Valid()) return masWorking;
      // Eye and target get the same shift, which keeps the viewing direction and distance.
      view->SetViewFrom({ViewFrom.x + d.x, ViewFrom.y + d.y, ViewFrom.z + d.z});
      view->SetViewTo({ViewTo.x + d.x, ViewTo.y + d.y, ViewTo.z + d.z});
      // Called after both ends are set, so that the host does not work from a new eye with an old
      // target.
      RenderData->SetViews();
      return masWorkingRender;
    }
    case maMouseUp: Initialised = false; return masWorkingRender;
    default: return masWorking;
  }
}

// ---------------------------------------------------------------------------
// Rotate

TMARotate::TMARotate(TShiftState AShift, TMouseActionType AActionType, QAction* AAction) : TMAMouse(AShift, AActionType) {
  SetAction(AAction);
}

TMouseActionStatus TMARotate::MouseAction(TMouseAction Action, TShiftState, TPoint Location, TPoint Size) {
  const std::shared_ptr<IGLUniformView> view = ViewData ? ViewData() : nullptr;
  if (!view) return masWorking;
  switch (Action) {
    case maMouseDown:
      LastPos = Location;
      // Both axes are divided by the height, so equal pixel distances turn the view equally
      // whatever its shape. A height of 0 gives 0, and the drag then turns nothing.
      FSensitivity = Size.Y > 0 ? 1.0f / static_cast<float>(Size.Y) : 0.0f;
      Initialised = true;
      // Starting from the view's present angles keeps it from jumping at the first move.
      Pitch = view->GetAngleVertical();
      Yaw = view->GetAngleHorizontal();
      return masWorking;
    case maMouseMove: {
      if (!Initialised) return masWorking;
      const int dx = Location.X - LastPos.X, dy = Location.Y - LastPos.Y;
      // Each move counts from the one before, not from the press. Once the pitch has stopped at
      // its limit, reversing the drag therefore acts at once.
      LastPos = Location;
      // Just short of a right angle, at which the line of sight would be vertical and yaw could no
      // longer tell its direction.
      constexpr double limit = 89.99 * std::numbers::pi / 180;
      // In a view 600 high, a move of 60 pixels to the right lowers Yaw by 5 * 60 / 600 = 0.5
      // radians. Yaw is not wrapped and may grow past a full turn.
      Yaw -= 5.0 * dx * FSensitivity;
      Pitch = std::clamp(Pitch - 5.0 * dy * FSensitivity, -limit, limit);
      view->SetRotation(static_cast<float>(Yaw), static_cast<float>(Pitch));
      return masWorkingRender;
    }
    case maMouseUp: Initialised = false; return masWorkingRender;
    default: return masWorking;
  }
}
