// The layered host of flat graphs (2D graphs, long sections, stage-capacity
// quadrants, the inset graph). Its limits belong to the form that shows the
// graph: the current and the previous limits, shared with the form's zoom
// actions and with its 2D camera and projection, so all see one set.
#pragma once

#include "render/GLRenderLayer.h"

class TGLRender2D : public TGLRenderLayer {
 public:
  // Either reference may be nullptr; both must outlive the host, which
  // never frees them.
  TGLRender2D(TColor AColour, TLocationLimits* ALimitsPrevious, TLocationLimits* ALimits);

  // A copy of the current limits; all NaN without them.
  TLocationLimits GetLimits() override;
  // The grid takes the current limits.
  void ResetGrid() override;
  // The current limits become the grid's rounding of Limits and the views
  // follow; nothing without current limits.
  void SetLimits(const TLocationLimits& Limits) override;
  // Swaps current and previous limits when the previous ones are all
  // numbers, and the views follow; a second call swaps back.
  void ZoomPrevious() override;
  // The limits of every item, widened to whole axis intervals and to the
  // axes' crossing point when a grid is set.
  TLocationLimits GetGridLimits();

  TLocationLimits* Limits() const { return FLimits; }
  TLocationLimits* LimitsPrevious;

 private:
  TLocationLimits* FLimits;
};
