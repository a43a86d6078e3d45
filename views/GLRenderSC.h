// The stage-capacity graph: the raise-by-raise results of a deposition run
// as four 2D graphs that meet at one origin in the middle of the view.
// Quadrant 0 lies upper right, 1 upper left, 2 lower left, 3 lower right;
// the quadrants left of the origin grow leftwards and those below it
// downwards (their projections mirror the axis). The two quadrants on one
// side of the origin share their horizontal half-axis (one TAxisData, so
// its grid option and interval hold for both), the two above or below it
// their vertical one. The positive half-axes are numbered and titled in
// quadrant 0, the negative ones in quadrant 2.
//
// TGLRenderSC is a host array over the four quadrant hosts. It owns the
// quadrants' current and previous limits: each quadrant's host, camera and
// projection keep the address of their own element, so GetLimitsQuad and
// GetLimitsQuadPrevious hand out the live arrays and a write through them
// shows at the quadrant's next SetView. Mouse actions go to all four
// quadrants, so the same tool works wherever the pointer is.
//
// Make it with a GL context current; the list it shows is not owned.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "render/GLRenderArray.h"
#include "render/UniformProjection.h"
#include "views/IGLRenderSC.h"

class IAxis;
class IStageCapacityData;
class TGLAxisText;
class TGLGrid;

// The projection of one quadrant: the limits fill its part of the view.
class TUniformProjection2DArea : public TUniformProjection2D {
 public:
  // GLCoOrds: MinX, MaxX, MinY, MaxY of the area in GL units (a maximum
  // below its minimum mirrors that axis).
  TUniformProjection2DArea(const std::vector<float>& GLCoOrds, TLocationLimits* ALimits);

  // Fewer than four values leave the area as it was.
  void SetGLCoOrds(const std::vector<float>& GLCoOrds);
  float GetglMaxX() const override { return FglMaxX; }
  float GetglMaxY() const override { return FglMaxY; }
  float GetglMinX() const override { return FglMinX; }
  float GetglMinY() const override { return FglMinY; }

 private:
  float FglMaxX = 1, FglMaxY = 1, FglMinX = -1, FglMinY = -1;
};

// The GL area of a quadrant (MinX, MaxX, MinY, MaxY); empty for an index
// other than 0 to 3.
std::vector<float> GLCoOrdsQuad(int Index);

class TGLRenderSC : public TGLRenderArray, public IGLRenderSC {
 public:
  static constexpr TColor BackgroundColour = 0xF0FBFF;  // red 255, green 251, blue 240

  // The four quadrants first, then the list (nullptr for none).
  TGLRenderSC(TColor AColour, IStageCapacityData* AListRaiseFill);
  ~TGLRenderSC() override;

  // --- IGLRenderSC
  TLimitsQuad& GetLimitsQuad() override { return FLimitsQuad; }
  TLimitsQuad& GetLimitsQuadPrevious() override { return FLimitsQuadPrevious; }
  void SetListRaiseFill(IStageCapacityData* Value) override;
  bool GetZoomPrevInitialised() override;
  void SetZoomPrevInitialised(bool Value) override;
  // Every quadrant drops its data; with a list attached each quadrant draws
  // it and takes its axis titles from it, and the list rebuilds its curves;
  // then the views are re-derived.
  void Reset() override;

  // --- Host operations that act on all four quadrants
  void CancelAction() override;
  void DisposeAction(const IMAMouse* Action) override;
  void MouseActionAdd(TMouseActionType ActionType, IMAMousePtr MouseAction) override;
  // True when any quadrant dropped an action of the command.
  bool MouseActionDispose(const QObject* Action) override;
  void MouseActionsValidate() override;
  // Swaps each quadrant's current and previous limits, then SetViews; a
  // second call swaps back. Previous limits that are not drawable boxes
  // (before the first zoom or pan) are not brought back.
  void ZoomPrevious() override;
  // The settings dialog of the graph over the view, modally.
  void Edit(IView* View) override;

  IStageCapacityData* ListRaiseFill() const { return FListRaiseFill; }
  // The quadrant's grid (owned by its host); nullptr outside 0 to 3.
  TGLGrid* Grid(int Index) const;
  std::vector<TGLGrid*> Grids() const;

  // The previous limits, the current ones and the hosts never move: each
  // quadrant's host, camera and projection point into them.
  TLimitsQuad FLimitsQuad{};
  TLimitsQuad FLimitsQuadPrevious{};
  std::array<IGLRenderPtr, 4> RDSC;

 private:
  void InitialiseQuadrants();
  // The value texts of both half-axes meet at the shared origin: the lower
  // left ones leave room there to the upper right ones.
  static void ShareOrigin(TGLAxisText* XUpper, TGLAxisText* YUpper, TGLAxisText* XLower, TGLAxisText* YLower);
  void SetRDStageCapacity(int Index, const std::shared_ptr<IAxis>& XAxis, const std::shared_ptr<IAxis>& YAxis);

  IStageCapacityData* FListRaiseFill = nullptr;
};
