// Zoom and pan of the four-quadrant stage-capacity graph (views/GLRenderSC.h).
// A quadrant zoom changes the quadrant under the pointer and, with it, the
// quadrant that shares its horizontal half-axis (the same x range) and the
// one that shares its vertical half-axis (the same y range), so the four
// graphs stay aligned along the common axes. Before every change all four
// current limits are copied into the previous limits, which the renderer's
// ZoomPrevious swaps back.
//
// The actions are zoom actions (left button, linked to the tool command)
// that the renderer keeps in all four quadrants; the view redraws after
// every press and move that changes the limits.
#pragma once

#include "views/MAZoom.h"

class IGLRenderSC;

class TMAZoomQuad : public TMAZoom {
 public:
  // ARD is the renderer whose stacks hold the action (not owned).
  TMAZoomQuad(IGLRenderSC* ARD, TShiftState AShift, TMouseActionType AActionType, QAction* AAction);

  // The quadrant the action works on: here the renderer's active one.
  virtual int GetIndexRD() const;
  int IndexRD() const { return GetIndexRD(); }

  // Each quadrant's previous limits become a copy of its current ones.
  void SavePreviousLimits();
  // The quadrant's x (y) range from the two points, smaller first, and its
  // view re-derived.
  void SetXRange(int Index, const TCoOrd& P1, const TCoOrd& P2);
  void SetYRange(int Index, const TCoOrd& P1, const TCoOrd& P2);
  // Saves the previous limits, then gives the quadrant IndexRD the box of
  // the two points, its x range to the quadrant beside it on the same
  // horizontal half-axis and its y range to the one on the same vertical
  // half-axis. Nothing for a quadrant outside 0 to 3.
  void ZoomTo(const TCoOrd& P1, const TCoOrd& P2);
  // The quadrant under the pixel becomes the renderer's active one; -1
  // when there is none.
  int SelectQuadrant(TPoint Location, TPoint Size);

  // The quadrants that share quadrant Index's horizontal and vertical
  // half-axes.
  static int XPartner(int Index) { return 3 - Index; }
  static int YPartner(int Index) { return Index ^ 1; }
  // The GL point of a pixel: (2 x / w - 1, 2 (h - y) / h - 1, -1).
  static TPoint3D GLPoint(TPoint Location, TPoint Size);

  IGLRenderSC* RD;
};

// Each click zooms the quadrant under the pointer by Ratio about the centre
// of its limits (the pointer only chooses the quadrant). Stays on until
// toggled.
class TMAZoomQuadCoOrd : public TMAZoomQuad {
 public:
  TMAZoomQuadCoOrd(float ARatio, IGLRenderSC* ARD, TShiftState AShift, TMouseActionType AActionType, QAction* AAction);
  TMouseActionStatus MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) override;
  // Whether the settings let this zoom snap (reported only).
  virtual bool SnapZoom() const;

  float Ratio;
};

class TMAZoomQuadIn : public TMAZoomQuadCoOrd {
 public:
  TMAZoomQuadIn(IGLRenderSC* ARD, TShiftState AShift, TMouseActionType AActionType, QAction* AAction)
      : TMAZoomQuadCoOrd(0.5f, ARD, AShift, AActionType, AAction) {}
  TCursor DefaultCursor() const override { return crZoomIn; }
  bool SnapZoom() const override;
};

class TMAZoomQuadOut : public TMAZoomQuadCoOrd {
 public:
  TMAZoomQuadOut(IGLRenderSC* ARD, TShiftState AShift, TMouseActionType AActionType, QAction* AAction)
      : TMAZoomQuadCoOrd(2.0f, ARD, AShift, AActionType, AAction) {}
  TCursor DefaultCursor() const override { return crZoomOut; }
  bool SnapZoom() const override;
};

// Click, move, click: the two corners (either order) give the quadrant of
// the first click its new box, mapped through that quadrant wherever the
// second click lands. A second corner level with or above the first (no
// extent in x or y) is refused: the action waits for another.
class TMAZoomQuadWindow : public TMAZoomQuad, public TZoomWindowBand {
 public:
  TMAZoomQuadWindow(IGLRenderSC* ARD, TShiftState AShift, TMouseActionType AActionType, QAction* AAction);
  TCursor DefaultCursor() const override { return crZoomWindow; }
  int GetIndexRD() const override { return FIndexRD; }
  TMouseActionStatus MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) override;
  void MouseCancel() override;
  // The world point of a pixel through the quadrant of the first click.
  TCoOrd QuadWorldCoOrd(TPoint Location, TPoint Size) const;

  int FIndexRD = -1;
  TCoOrd StartCoOrd;
};

// Press, drag, release: the quadrant under the press and its neighbours on
// the shared half-axes move with the pointer (at half its speed); every
// move keeps the limits before it as the previous ones.
class TMAPanQuad : public TMAZoomQuad {
 public:
  TMAPanQuad(IGLRenderSC* ARD, TShiftState AShift, TMouseActionType AActionType, QAction* AAction);
  TCursor DefaultCursor() const override { return crPan; }
  int GetIndexRD() const override { return FIndexRD; }
  TMouseActionStatus MouseAction(TMouseAction Action, TShiftState Shift, TPoint Location, TPoint Size) override;
  // The pixel mirrored through the view's centre, on the quadrant's grid
  // plane, through the matrix of the press.
  TCoOrd PanWorldPoint(TPoint Location, TPoint Size) const;

  int FIndexRD = -1;
  TCoOrd InitCoOrd;
  TMatrix3D Matrix{};
};
