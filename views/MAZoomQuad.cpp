/*
 * Turns mouse input on a four-quadrant graph into new limits. A pixel passes through GLPoint to
 * the renderer, which makes one quadrant active; each action then works out two corner points and
 * hands them to ZoomTo, which saves the old limits and writes ranges to three quadrants. Click
 * zooms follow the renderer's active index, while the window and pan actions hold the quadrant of
 * their first press in FIndexRD, which ZoomTo reads through the virtual GetIndexRD.
 */
#include "views/MAZoomQuad.h"

#include <algorithm>
#include <cmath>

#include "geometry/SnapGraph.h"
#include "render/GLGrid.h"
#include "render/Matrix3D.h"
#include "views/GLRenderSC.h"

// ---------------------------------------------------------------------------
// TMAZoomQuad

TMAZoomQuad::TMAZoomQuad(IGLRenderSC* ARD, TShiftState AShift, TMouseActionType AActionType, QAction* AAction)
    : TMAZoom(AShift, AActionType), RD(ARD) {
  SetAction(AAction);
}

int TMAZoomQuad::GetIndexRD() const { return RD ? RD->GetActiveIndex() : -1; }

// Pixel y grows downwards and GL y upwards, hence h - y: in a 200 by 100 view, pixel (50, 25)
// gives (-0.5, 0.5). A size of zero or less counts as 1, so an empty window causes no division by
// zero.
TPoint3D TMAZoomQuad::GLPoint(TPoint Location, TPoint Size) {
  const float w = Size.X > 0 ? static_cast<float>(Size.X) : 1.0f, h = Size.Y > 0 ? static_cast<float>(Size.Y) : 1.0f;
  return {2.0f * static_cast<float>(Location.X) / w - 1.0f, 2.0f * (h - static_cast<float>(Location.Y)) / h - 1.0f, -1.0f};
}

int TMAZoomQuad::SelectQuadrant(TPoint Location, TPoint Size) {
  if (!RD) return -1;
  const TPoint3D g = GLPoint(Location, Size);
  // The world point is discarded: the call is made for its effect on the renderer's active index,
  // read next.
  RD->WorldCoOrd(TVector3D{g.X, g.Y, g.Z, 1});
  const int index = RD->GetActiveIndex();
  return index >= 0 && index < 4 ? index : -1;
}

void TMAZoomQuad::SavePreviousLimits() {
  if (!RD) return;
  RD->GetLimitsQuadPrevious() = RD->GetLimitsQuad();
}

// Needs a renderer and an Index from 0 to 3, which ZoomTo checks before calling; the y range stays
// as it was.
void TMAZoomQuad::SetXRange(int Index, const TCoOrd& P1, const TCoOrd& P2) {
  TLocationLimits& limits = RD->GetLimitsQuad()[static_cast<size_t>(Index)];
  limits.Minimum.x = std::min(P1.x, P2.x);
  limits.Maximum.x = std::max(P1.x, P2.x);
  if (IGLRender* host = RD->GetRD(Index)) host->SetView();
}

void TMAZoomQuad::SetYRange(int Index, const TCoOrd& P1, const TCoOrd& P2) {
  TLocationLimits& limits = RD->GetLimitsQuad()[static_cast<size_t>(Index)];
  limits.Minimum.y = std::min(P1.y, P2.y);
  limits.Maximum.y = std::max(P1.y, P2.y);
  if (IGLRender* host = RD->GetRD(Index)) host->SetView();
}

// Quadrant 0 shares its x range with 3 and its y range with 1; quadrant 1 shares them with 2 and
// 0. The diagonal quadrant keeps its limits.
void TMAZoomQuad::ZoomTo(const TCoOrd& P1, const TCoOrd& P2) {
  const int a = IndexRD();
  if (!RD || a < 0 || a > 3) return;
  // Saved once, before the first write, so the copy holds all four quadrants as they were before
  // the whole zoom.
  SavePreviousLimits();
  SetXRange(a, P1, P2);
  SetYRange(a, P1, P2);
  SetXRange(XPartner(a), P1, P2);
  SetYRange(YPartner(a), P1, P2);
}

// ---------------------------------------------------------------------------
// Zoom in and out

TMAZoomQuadCoOrd::TMAZoomQuadCoOrd(float ARatio, IGLRenderSC* ARD, TShiftState AShift, TMouseActionType AActionType,
                                   QAction* AAction)
    : TMAZoomQuad(ARD, AShift, AActionType, AAction), Ratio(ARatio) {}

bool TMAZoomQuadCoOrd::SnapZoom() const { return Snap != nullptr; }
// The base is called by its qualified name, as a plain call would dispatch back here without end.
// Its null test comes first because Snap is dereferenced after it.
bool TMAZoomQuadIn::SnapZoom() const { return TMAZoomQuadCoOrd::SnapZoom() && Snap->View->ZoomIn; }
bool TMAZoomQuadOut::SnapZoom() const { return TMAZoomQuadCoOrd::SnapZoom() && Snap->View->ZoomOut; }

TMouseActionStatus TMAZoomQuadCoOrd::MouseAction(TMouseAction Action, TShiftState, TPoint Location, TPoint Size) {
  if (Action != maMouseDown || !RD) return masWorking;
  if (SelectQuadrant(Location, Size) < 0) return masWorking;
  // The view's own look-up (snapping included) must find a point too; it
  // also chooses the quadrant under the pointer.
  const TCoOrd w = GetWorldCoOrd ? WorldCoOrd(Location.X, Location.Y) : TCoOrd{0, 0, 0};
  const int a = IndexRD();
  if (!w.Valid() || a < 0 || a > 3) return masWorking;
  const TLocationLimits limits = RD->GetLimitsQuad()[static_cast<size_t>(a)];
  // Ratio scales the half extents: x limits 0 to 10 have centre 5 and half width 5, so 0.5 gives
  // 2.5 to 7.5 and 2 gives -5 to 15.
  const float halfWidth = static_cast<float>(limits.DeltaX() * 0.5);
  const float halfHeight = static_cast<float>(limits.DeltaY() * 0.5);
  const TCoOrd c = limits.Centroid();
  ZoomTo({c.x - Ratio * halfWidth, c.y - Ratio * halfHeight, 0}, {c.x + Ratio * halfWidth, c.y + Ratio * halfHeight, 0});
  return masWorking;
}

// ---------------------------------------------------------------------------
// Zoom window

TMAZoomQuadWindow::TMAZoomQuadWindow(IGLRenderSC* ARD, TShiftState AShift, TMouseActionType AActionType, QAction* AAction)
    : TMAZoomQuad(ARD, AShift, AActionType, AAction) {
  SetCursor(crZoomWindow);
}

void TMAZoomQuadWindow::MouseCancel() {
  TMAZoomQuad::MouseCancel();
  PointEndSet = false;
}

TCoOrd TMAZoomQuadWindow::QuadWorldCoOrd(TPoint Location, TPoint Size) const {
  IGLRender* host = RD ? RD->GetRD(FIndexRD) : nullptr;
  if (!host) return TCoOrd::Invalid();
  const TPoint3D g = GLPoint(Location, Size);
  const TPoint3D p = host->WorldCoOrd(TVector3D{g.X, g.Y, g.Z, 1});
  return {p.X, p.Y, p.Z};
}

// Two presses make one window, and Initialised tells them apart. It is set only after a quadrant
// and a valid first corner are found, so a failed first press starts over; a refused second corner
// leaves it set and keeps the first.
TMouseActionStatus TMAZoomQuadWindow::MouseAction(TMouseAction Action, TShiftState, TPoint Location, TPoint Size) {
  switch (Action) {
    case maMouseDown: {
      if (!Initialised) {
        FIndexRD = SelectQuadrant(Location, Size);
        if (FIndexRD < 0) return masWorking;
        StartCoOrd = QuadWorldCoOrd(Location, Size);
        if (!StartCoOrd.Valid()) return masWorking;
        const TPoint3D g = GLPoint(GetLocation(Location, StartCoOrd), Size);
        glPointStart = {g.X, g.Y};
        Initialised = true;
        return masWorking;
      }
      const TCoOrd p = QuadWorldCoOrd(Location, Size);
      const TCoOrd end = QuadWorldCoOrd(GetLocation(Location, p), Size);
      // Corners on one vertical or horizontal line would leave the
      // quadrant no extent: the action waits for another second corner.
      if (!end.Valid() || !(std::fabs(end.x - StartCoOrd.x) > 0) || !(std::fabs(end.y - StartCoOrd.y) > 0))
        return masWorking;
      ZoomTo(StartCoOrd, end);
      Initialised = false;
      PointEndSet = false;
      return masComplete;
    }
    case maMouseMove: {
      if (!Initialised) return masWorking;
      const TCoOrd p = QuadWorldCoOrd(Location, Size);
      const TPoint3D g = GLPoint(GetLocation(Location, p), Size);
      glPointEnd = {g.X, g.Y};
      SetBand();
      return masWorkingRender;
    }
    default: return masWorking;
  }
}

// ---------------------------------------------------------------------------
// Pan

TMAPanQuad::TMAPanQuad(IGLRenderSC* ARD, TShiftState AShift, TMouseActionType AActionType, QAction* AAction)
    : TMAZoomQuad(ARD, AShift, AActionType, AAction) {}

// Both GL coordinates are the negatives of GLPoint's, so the point runs against the pointer. In a
// view 200 wide, moving from x 50 to 60 takes gx from 0.5 to 0.4: with x growing to the right, the
// limits shift left and the graph follows the pointer right.
TCoOrd TMAPanQuad::PanWorldPoint(TPoint Location, TPoint Size) const {
  IGLRender* host = RD ? RD->GetRD(FIndexRD) : nullptr;
  if (!host) return TCoOrd::Invalid();
  const float w = Size.X > 0 ? static_cast<float>(Size.X) : 1.0f, h = Size.Y > 0 ? static_cast<float>(Size.Y) : 1.0f;
  const float gx = 1.0f - 2.0f * static_cast<float>(Location.X) / w;
  const float gy = 2.0f * static_cast<float>(Location.Y) / h - 1.0f;
  const TGLGrid* grid = host->GetGrid();
  const float gz = host->GetGLZ(TVector3D{gx, gy, 1, 1}, grid ? static_cast<float>(grid->Elevation()) : 0.0f);
  const TVector3D v = TMatrix3DHelper::Transform(TVector3D{gx, gy, gz, 1}, Matrix);
  if (v.W == 0) return {v.X, v.Y, v.Z};
  return {v.X / static_cast<double>(v.W), v.Y / static_cast<double>(v.W), v.Z / static_cast<double>(v.W)};
}

TMouseActionStatus TMAPanQuad::MouseAction(TMouseAction Action, TShiftState, TPoint Location, TPoint Size) {
  if (!RD) return masWorking;
  switch (Action) {
    case maMouseDown: {
      if (Initialised) return masWorking;
      FIndexRD = SelectQuadrant(Location, Size);
      IGLRender* host = RD->GetRD(FIndexRD);
      if (!host) return masWorking;
      // Kept for the whole drag: each move changes the quadrant's limits, and points mapped
      // through a matrix that changed with them could not be compared.
      Matrix = host->InverseMatrix();
      InitCoOrd = PanWorldPoint(Location, Size);
      Initialised = true;
      return masWorking;
    }
    case maMouseMove: {
      if (!Initialised) return masWorking;
      const TCoOrd p = PanWorldPoint(Location, Size);
      // Half the step: a point going from 10 to 4 gives -3, so limits 0 to 100 become -3 to 97
      // with the extent unchanged.
      const TCoOrd d{(p.x - InitCoOrd.x) / 2, (p.y - InitCoOrd.y) / 2, 0};
      // The next move is measured from here, so each one adds only its own step.
      InitCoOrd = p;
      const TLocationLimits limits = RD->GetLimitsQuad()[static_cast<size_t>(FIndexRD)];
      ZoomTo({limits.Minimum.x + d.x, limits.Minimum.y + d.y, 0}, {limits.Maximum.x + d.x, limits.Maximum.y + d.y, 0});
      RD->SetViews();
      return masWorkingRender;
    }
    case maMouseUp:
      Initialised = false;
      return masWorkingRender;
    default: return masWorking;
  }
}
