/*
 * Keeps a flat graph's limits in storage the host only points at, so new limits are written there
 * first and SetViews then re-derives the views from them.
 */
#include "render/GLRender2D.h"

#include <limits>
#include <utility>

#include "render/GLGrid.h"

TGLRender2D::TGLRender2D(TColor AColour, TLocationLimits* ALimitsPrevious, TLocationLimits* ALimits)
    : TGLRenderLayer(AColour), LimitsPrevious(ALimitsPrevious), FLimits(ALimits) {}

TLocationLimits TGLRender2D::GetLimits() {
  if (FLimits) return *FLimits;
  TLocationLimits none;
  none.Invalidate(std::numeric_limits<double>::quiet_NaN());
  return none;
}

void TGLRender2D::SetLimits(const TLocationLimits& Limits) {
  if (!FLimits) return;
  *FLimits = GetRenderLimits(Limits);
  SetViews();
}

void TGLRender2D::ResetGrid() {
  if (FGrid) FGrid->SetLimits(GetLimits());
}

void TGLRender2D::ZoomPrevious() {
  // NaN previous limits mean there is no earlier zoom to return to; swapping them in would leave
  // the current limits without numbers.
  if (!FLimits || !LimitsPrevious || LimitsPrevious->Minimum.IsNan() || LimitsPrevious->Maximum.IsNan()) return;
  std::swap(*FLimits, *LimitsPrevious);
  SetViews();
}

TLocationLimits TGLRender2D::GetGridLimits() {
  const TLocationLimits limits = GetDataLimits(gdAll);
  return FGrid ? FGrid->AxesCoOrdLimits(limits) : limits;
}
