#include "views/GLRenderSC.h"

#include <QApplication>
#include <algorithm>
#include <limits>
#include <utility>

#include "core/AxisData.h"
#include "render/Axis.h"
#include "render/GLAxisLabel.h"
#include "render/GLFontManager.h"
#include "render/GLGrid.h"
#include "render/GLRender2D.h"
#include "render/GLTextList.h"
#include "render/IStageCapacityData.h"
#include "render/UniformModel.h"
#include "render/UniformView.h"
#include "views/DlgSCViewSettings.h"

// ---------------------------------------------------------------------------
// The quadrant projection

TUniformProjection2DArea::TUniformProjection2DArea(const std::vector<float>& GLCoOrds, TLocationLimits* ALimits)
    : TUniformProjection2D(ALimits) {
  SetGLCoOrds(GLCoOrds);
}

void TUniformProjection2DArea::SetGLCoOrds(const std::vector<float>& GLCoOrds) {
  if (GLCoOrds.size() < 4) return;
  FglMinX = GLCoOrds[0];
  FglMaxX = GLCoOrds[1];
  FglMinY = GLCoOrds[2];
  FglMaxY = GLCoOrds[3];
}

std::vector<float> GLCoOrdsQuad(int Index) {
  switch (Index) {
    case 0: return {0, 1, 0, 1};
    case 1: return {0, -1, 0, 1};
    case 2: return {0, -1, 0, -1};
    case 3: return {0, 1, 0, -1};
    default: return {};
  }
}

namespace GLRenderSCDetail {
// A drawable the graph does not own.
std::shared_ptr<IRender> Unowned(IRender* Render) { return std::shared_ptr<IRender>(std::shared_ptr<IRender>(), Render); }

// A box a quadrant can show: numbers, with width and height.
bool Drawable(const TLocationLimits& L) {
  return L.Valid() && std::isfinite(L.DeltaX()) && std::isfinite(L.DeltaY()) && L.DeltaX() > 0 && L.DeltaY() > 0;
}
}  // namespace GLRenderSCDetail

using namespace GLRenderSCDetail;

// ---------------------------------------------------------------------------
// The renderer

TGLRenderSC::TGLRenderSC(TColor AColour, IStageCapacityData* AListRaiseFill) : TGLRenderArray(AColour) {
  InitialiseQuadrants();
  SetListRaiseFill(AListRaiseFill);
}

TGLRenderSC::~TGLRenderSC() {
  // The quadrants keep pointers into this object's limits: they go first.
  TGLRenderArray::RemoveAllData();
  List.clear();
  for (IGLRenderPtr& host : RDSC) host.reset();
}

void TGLRenderSC::InitialiseQuadrants() {
  SetZoomPrevInitialised(false);
  const std::shared_ptr<IGLFont> font = FontManager().GetFont(QStringLiteral("Arial"));
  // One axis data object per half-axis: both quadrants on it share it.
  const std::shared_ptr<TAxisData> xPos = std::make_shared<TAxisData>(adPos, 0.0, 10.0);
  const std::shared_ptr<TAxisData> xNeg = std::make_shared<TAxisData>(adNeg, 0.0, 10.0);
  const std::shared_ptr<TAxisData> yPos = std::make_shared<TYAxisData>(adPos, 0.0, 10.0);
  const std::shared_ptr<TAxisData> yNeg = std::make_shared<TYAxisData>(adNeg, 0.0, 10.0);
  struct TQuadrant {
    std::shared_ptr<TAxisData> X, Y;
    TValueType XType;
    bool Texts;
    float Rotation;
  };
  const TQuadrant quadrants[4] = {{xPos, yPos, vtDateTime, true, 0.0f},
                                  {xNeg, yPos, vtFloat, false, 0.0f},
                                  {xNeg, yNeg, vtFloat, true, 3.1415927f},
                                  {xPos, yNeg, vtDateTime, false, 0.0f}};
  std::shared_ptr<TGLAxisText> xTexts[4], yTexts[4];
  for (int i = 0; i < 4; ++i) {
    const TQuadrant& q = quadrants[i];
    auto x = std::make_shared<TXAxis>(q.X);
    auto y = std::make_shared<TYAxis>(q.Y);
    x->SetAxisType(q.XType);
    y->SetAxisType(vtFloat);
    x->SetNormalAxis(y.get());
    y->SetNormalAxis(x.get());
    if (q.Texts) {
      xTexts[i] = std::make_shared<TGLXAxisText>(clBlack, q.Rotation, 10, font);
      yTexts[i] = std::make_shared<TGLYAxisText>(clBlack, q.Rotation, 10, font);
      x->SetAxisValues(xTexts[i]);
      y->SetAxisValues(yTexts[i]);
      x->SetAxisLabel(std::make_shared<TGLAxisLabelX>(font, FListRaiseFill ? FListRaiseFill->GraphLabels() : nullptr));
      y->SetAxisLabel(std::make_shared<TGLAxisLabelY>(font, FListRaiseFill ? FListRaiseFill->GraphLabels() : nullptr));
    }
    SetRDStageCapacity(i, x, y);
  }
  ShareOrigin(xTexts[0].get(), yTexts[0].get(), xTexts[2].get(), yTexts[2].get());
}

void TGLRenderSC::ShareOrigin(TGLAxisText* XUpper, TGLAxisText* YUpper, TGLAxisText* XLower, TGLAxisText* YLower) {
  if (!XUpper || !YUpper || !XLower || !YLower) return;
  // The texts of the upper right keep their places; those of the lower left
  // yield. Along the horizontal axis the two rows meet at the origin, each
  // text centred on its tick: a lower text keeps half of both widths clear
  // of the nearest upper one and of an upper vertical text at the origin.
  // Both vertical axes put their texts left of the axis line, where the
  // horizontal axis's texts hang below the origin: a lower text keeps clear
  // of the nearest upper one and of that row.
  constexpr float Gap = 2;
  XLower->StartClearance = [XUpper, YUpper, XLower] {
    float clearance = (XUpper->DrawnAlong() + XLower->DrawnAlong()) / 2 + Gap - XUpper->NearestDrawnFromStart();
    // An upper vertical text at the origin reaches below the axis line,
    // into the row, left of the vertical axis: the row keeps clear of it.
    if (YUpper->DrawnAlong() / 2 + Gap - YUpper->NearestDrawnFromStart() > XLower->DrawnGap())
      clearance = std::max(clearance, YUpper->DrawnGap() + YUpper->DrawnAcross() + XLower->DrawnAlong() / 2 + Gap);
    return clearance;
  };
  YLower->StartClearance = [YUpper, YLower, XUpper, XLower] {
    float row = 0;
    for (const TGLAxisText* texts : {XUpper, XLower})
      if (texts->GetVisible() && texts->Count() > 0) row = std::max(row, texts->DrawnGap() + texts->DrawnAcross());
    const float upper = (YUpper->DrawnAlong() + YLower->DrawnAlong()) / 2 - YUpper->NearestDrawnFromStart();
    return std::max(upper, row + YLower->DrawnAlong() / 2) + Gap;
  };
}

void TGLRenderSC::SetRDStageCapacity(int Index, const std::shared_ptr<IAxis>& XAxis, const std::shared_ptr<IAxis>& YAxis) {
  const auto i = static_cast<size_t>(Index);
  auto host = std::make_shared<TGLRender2D>(BackgroundColour, &FLimitsQuadPrevious[i], &FLimitsQuad[i]);
  auto view = std::make_shared<TGLUniformView2D>(1.0, &FLimitsQuad[i]);
  host->SetGLModelUniform(std::make_shared<TGLUniformModel>(1.0f, [camera = view.get()] { return camera->GetViewTo(); }));
  host->SetGLViewData(view);
  host->SetGLProjection(std::make_shared<TUniformProjection2DArea>(GLCoOrdsQuad(Index), &FLimitsQuad[i]));
  host->SetDepthTest(false);
  auto grid = std::make_unique<TGLGrid>(slProportional, std::vector<std::shared_ptr<IAxis>>{XAxis, YAxis});
  grid->SetUseTextMargins(false);
  host->SetGrid(std::move(grid));
  host->SetViewIndex(Index);
  host->SetColour(BackgroundColour);
  RDSC[i] = host;
  Add(host);
}

TGLGrid* TGLRenderSC::Grid(int Index) const {
  return Index >= 0 && Index < 4 && RDSC[static_cast<size_t>(Index)] ? RDSC[static_cast<size_t>(Index)]->GetGrid() : nullptr;
}

std::vector<TGLGrid*> TGLRenderSC::Grids() const { return {Grid(0), Grid(1), Grid(2), Grid(3)}; }

void TGLRenderSC::SetListRaiseFill(IStageCapacityData* Value) {
  FListRaiseFill = Value;
  Reset();
}

void TGLRenderSC::Reset() {
  for (const IGLRenderPtr& host : RDSC) host->RemoveAllData();
  if (FListRaiseFill) {
    IRender* drawable = FListRaiseFill->GraphRender();
    for (const IGLRenderPtr& host : RDSC) host->AddGraphData(Unowned(drawable));
    SetAxisLabelData(FListRaiseFill->GraphLabels());
    FListRaiseFill->GraphSetData();
  }
  SetViews();
  for (const IGLRenderPtr& host : RDSC) host->SetView();
}

bool TGLRenderSC::GetZoomPrevInitialised() {
  for (const TLocationLimits& limits : FLimitsQuadPrevious)
    if (!limits.Valid()) return false;
  return true;
}

void TGLRenderSC::SetZoomPrevInitialised(bool) {
  for (TLocationLimits& limits : FLimitsQuadPrevious) limits.Invalidate(std::numeric_limits<double>::quiet_NaN());
}

// ---------------------------------------------------------------------------
// Every quadrant

void TGLRenderSC::CancelAction() {
  for (const IGLRenderPtr& host : RDSC) host->CancelAction();
}

void TGLRenderSC::DisposeAction(const IMAMouse* Action) {
  for (const IGLRenderPtr& host : RDSC) host->DisposeAction(Action);
}

void TGLRenderSC::MouseActionAdd(TMouseActionType ActionType, IMAMousePtr MouseAction) {
  for (const IGLRenderPtr& host : RDSC) host->MouseActionAdd(ActionType, MouseAction);
}

bool TGLRenderSC::MouseActionDispose(const QObject* Action) {
  bool disposed = false;
  for (const IGLRenderPtr& host : RDSC) disposed = host->MouseActionDispose(Action) || disposed;
  return disposed;
}

void TGLRenderSC::MouseActionsValidate() {
  for (const IGLRenderPtr& host : RDSC) host->MouseActionsValidate();
}

void TGLRenderSC::ZoomPrevious() {
  // Before the first zoom the previous limits are NaN: swapping them in
  // would leave the graph nothing to show.
  for (const TLocationLimits& limits : FLimitsQuadPrevious)
    if (!Drawable(limits)) return;
  for (size_t i = 0; i < 4; ++i) std::swap(FLimitsQuad[i], FLimitsQuadPrevious[i]);
  SetViews();
}

void TGLRenderSC::Edit(IView* View) {
  TDlgSCViewSettings dialog(QApplication::activeWindow(), View, Grids(), this, FListRaiseFill);
  dialog.exec();
}
