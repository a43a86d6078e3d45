#include "render/GLRenderSphere.h"

#include <QLocale>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/IntervalShading.h"
#include "core/Stream.h"
#include "render/AxesArrow.h"
#include "render/GLGrid.h"
#include "render/IGLUniformLighting.h"
#include "render/IGLUniformModel.h"
#include "render/IGLUniformView.h"
#include "render/IShaderManager.h"
#include "render/ISphere.h"
#include "render/Legend.h"
#include "render/ShadeValueBar.h"
#include "render/ViewEditors.h"

namespace GLRenderSphereBox {
// Stored as six Doubles: minimum x, y, z, then maximum x, y, z.
void StreamBox(TModeRW Action, TStream& Stream, TLocationLimits& Box) {
  for (double* value : {&Box.Minimum.x, &Box.Minimum.y, &Box.Minimum.z, &Box.Maximum.x, &Box.Maximum.y, &Box.Maximum.z})
    StreamValue(Action, Stream, *value);
}

// The merge of two boxes, a NaN component on either side giving way to the
// other's.
TLocationLimits Merge(TLocationLimits A, const TLocationLimits& B) {
  A.Minimum.SetMin(B.Minimum);
  A.Maximum.SetMax(B.Maximum);
  return A;
}
}  // namespace GLRenderSphereBox

TGLRenderSphere::TGLRenderSphere(TColor AColour, std::shared_ptr<ISphere> ASpherePrevious,
                                 std::shared_ptr<ISphere> ASphereData, std::shared_ptr<ISphere> ASphereView)
    : TGLRenderLayer(AColour),
      FSphereData(std::move(ASphereData)),
      FSpherePrevious(std::move(ASpherePrevious)),
      FSphereView(std::move(ASphereView)) {
  TAxesArrowParams params;
  params.AspectRatio = [this] { return FAspectRatio; };
  params.ViewFrom = [this] { return FGLViewData ? FGLViewData->GetViewFrom() : TCoOrd(); };
  params.ViewTo = [this] { return FGLViewData ? FGLViewData->GetViewTo() : TCoOrd(); };
  params.Width = [this] { return FWindowWidth; };
  AxesArrow =
      std::make_unique<TAxesArrow>(params, ShaderManager ? ShaderManager->GetShader(shVertex) : nullptr);
}

TGLRenderSphere::~TGLRenderSphere() { AxesArrow.reset(); }

double TGLRenderSphere::Distance(const TCoOrd& A, const TCoOrd& B) { return A.Dist3D(B); }

double TGLRenderSphere::HalfHeight(double Radius) const {
  return FAspectRatio > 0 ? Radius / static_cast<double>(FAspectRatio) : Radius;
}

TLocationLimits TGLRenderSphere::GetLimits() { return FSphereView->GetLimits(); }

void TGLRenderSphere::SetLimits(const TLocationLimits& Limits) {
  FSphereData->SetLimits(Limits);
  FSphereView->SetLimits(GetRenderLimits(Limits));
}

void TGLRenderSphere::ResetGrid() {
  if (!FGrid) return;
  TLocationLimits box = FSphereView->GetLimits();
  const TCoOrd c = FSphereView->GetCentroid();
  const double h = HalfHeight(FSphereView->GetRadius());
  box.Minimum.y = c.y - h;
  box.Maximum.y = c.y + h;
  FGrid->SetElevation(c.z);
  FGrid->SetLimits(box);
}

void TGLRenderSphere::RenderAxes() {
  TGLRenderLayer::RenderAxes();
  if (AxesArrow) AxesArrow->Render();
}

void TGLRenderSphere::AddGraphData(std::shared_ptr<IRender> VisualData) {
  auto* limits = dynamic_cast<IRenderLimits*>(VisualData.get());
  TGLRenderLayer::AddGraphData(std::move(VisualData));
  if (!limits) return;
  const TLocationLimits item = limits->GetCoOrdLimits();
  FSphereData->SetLimits(FSphereData->Valid() ? GLRenderSphereBox::Merge(FSphereData->GetLimits(), item) : item);
}

TLocationLimits TGLRenderSphere::GetDataLimits(TGraphDataSelect GraphDataSelect) {
  const TLocationLimits limits = TGLRenderLayer::GetDataLimits(GraphDataSelect);
  const TCoOrd c = limits.Centroid();
  const double yWidth = limits.DeltaY() * static_cast<double>(FAspectRatio);
  const double s = limits.DeltaX() > yWidth ? limits.DeltaX() : yWidth;
  const double h = 0.525 * s;
  TLocationLimits box;
  box.Minimum = {c.x - h, c.y - h, std::min(limits.Minimum.z, c.z - h)};
  box.Maximum = {c.x + h, c.y + h, std::max(limits.Maximum.z, c.z + h)};
  return box;
}

TPoint3D TGLRenderSphere::WorldCoOrd(const TVector3D& GLCoOrd) {
  TVector3D point = GLCoOrd;
  if (point.Z == 1.0f) point.Z = GetGLZ(GLCoOrd, static_cast<float>(FGrid->Elevation()));
  return TGLRenderLayer::WorldCoOrd(point);
}

// The half extent the view sphere needs so that the visible data, with the
// model's vertical exaggeration, fit the window from the camera's present
// direction. A plan view looks straight down and shows x across and y up,
// which the data box already frames; so does flat data seen from the side.
double TGLRenderSphere::ExaggeratedHalfExtent() {
  if (!FGLViewData || !FGLModelUniform) return 0;
  const double vertical = FGLViewData->GetAngleVertical();
  if (std::abs(std::abs(vertical) - std::numbers::pi / 2) < 1e-6) return 0;
  const TLocationLimits data = TGLRenderLayer::GetDataLimits(gdVisible);
  const double hx = data.DeltaX() / 2, hy = data.DeltaY() / 2;
  const double hz = data.DeltaZ() / 2 * std::abs(static_cast<double>(FGLModelUniform->GetScaleZ()));
  if (!std::isfinite(hx) || !std::isfinite(hy) || !std::isfinite(hz)) return 0;
  const double horizontal = FGLViewData->GetAngleHorizontal();
  const double sinH = std::abs(std::sin(horizontal)), cosH = std::abs(std::cos(horizontal));
  const double sinV = std::abs(std::sin(vertical)), cosV = std::abs(std::cos(vertical));
  // The box's half extents across the window and up it (the camera's right
  // vector lies in plan; its up vector leans by the vertical angle).
  const double across = hx * sinH + hy * cosH;
  const double up = (hx * cosH + hy * sinH) * sinV + hz * cosV;
  // The window shows the sphere's radius across and the radius over the
  // aspect ratio up; the same margin as the data box's.
  const double aspect = FAspectRatio > 0 ? static_cast<double>(FAspectRatio) : 1.0;
  return 1.05 * std::max(across, up * aspect);
}

void TGLRenderSphere::ZoomExtents() {
  FSphereView->AssignTo(*FSpherePrevious);
  TLocationLimits box = GetDataLimits(gdVisible);
  // Relief stretched by the exaggeration can stand taller in the window
  // than the data box allows for: the box grows about its centre until it
  // holds the whole model as the camera sees it.
  const double needed = ExaggeratedHalfExtent();
  if (needed > box.DeltaX() / 2) {
    const TCoOrd c = box.Centroid();
    box.Minimum = {c.x - needed, c.y - needed, std::min(box.Minimum.z, c.z - needed)};
    box.Maximum = {c.x + needed, c.y + needed, std::max(box.Maximum.z, c.z + needed)};
  }
  SetLimits(box);
  const TLocationLimits limits = GetLimits();
  const double d = std::max(limits.DeltaX(), limits.DeltaY());
  FGLViewData->SetDistance(d * 0.5 * std::tan(1.0472));
  SetViews();
}

void TGLRenderSphere::ZoomPrevious() {
  // Before any zoom to extents there is no view to go back to; copying the
  // unset sphere would leave the view without limits.
  if (!FSpherePrevious->Valid()) return;
  FSpherePrevious->AssignTo(*FSphereView);
  SetViews();
}

void TGLRenderSphere::StreamVer1_4(TModeRW Action, TFileVersion Version, TStream& Stream) {
  FGLLighting->Stream(Action, &Stream);
  FGLModelUniform->StreamData(Action, Version, Stream);
  TLocationLimits box;
  if (Action == rwWrite) {
    const TCoOrd c = FSphereView->GetCentroid();
    const double r = FSphereView->GetRadius(), h = HalfHeight(r);
    box.Minimum = {c.x - r, c.y - h, c.z - r};
    box.Maximum = {c.x + r, c.y + h, c.z + r};
    GLRenderSphereBox::StreamBox(rwWrite, Stream, box);
    GLRenderSphereBox::StreamBox(rwWrite, Stream, box);
    return;
  }
  GLRenderSphereBox::StreamBox(rwRead, Stream, box);
  GLRenderSphereBox::StreamBox(rwRead, Stream, box);
  FSphereView->SetCentroid(box.Centroid());
  FSphereView->SetRadius(static_cast<float>(box.DeltaX() * 0.5));
  FSphereView->AssignTo(*FSphereData);
  if (FGrid) {
    FGrid->SetElevation((box.Minimum.z + box.Maximum.z) * 0.5);
    FGrid->SetLimits(box);
  }
}

// ---------------------------------------------------------------------------

TGLRenderDTM::TGLRenderDTM(TColor AColour, std::shared_ptr<ISphere> ASpherePrevious,
                           std::shared_ptr<ISphere> ASphereData, std::shared_ptr<ISphere> ASphereView)
    : TGLRenderSphere(AColour, std::move(ASpherePrevious), std::move(ASphereData), std::move(ASphereView)) {
  Legend = std::make_unique<TLegend>(FOwner);
  Legend->Add(std::make_unique<TLegendTitle>(FOwner, TTextAlign::Create(ahCentre, avTop),
                                             QLocale().toUpper(QStringLiteral("Legend"))));
  ElevationBar = TValueBar::Create<TShadeValueBar>(FOwner);
  auto elevation = std::make_unique<TLegendValueBar>(FOwner, ElevationBar.get());
  LegendElevationBar = elevation.get();
  Legend->Add(std::move(elevation));
  DepthBar = TValueBar::Create<TShadeValueBar>(FOwner);
  auto depth = std::make_unique<TLegendValueBar>(FOwner, DepthBar.get());
  LegendDepthBar = depth.get();
  Legend->Add(std::move(depth));
}

TGLRenderDTM::~TGLRenderDTM() {
  // The legend parts outlive the bars they show by a little.
  if (LegendElevationBar) LegendElevationBar->SetValueBar(nullptr);
  if (LegendDepthBar) LegendDepthBar->SetValueBar(nullptr);
  ElevationBar.reset();
  DepthBar.reset();
}

void TGLRenderDTM::Edit(IView* View) {
  if (Data) {
    Data->AxesArrows = AxesArrow.get();
    Data->Legend = Legend.get();
    Data->ElevationValueBar = LegendElevationBar;
    Data->DepthValueBar = LegendDepthBar;
  }
  EditDTMViewSettings(View, {GetGrid()}, Data);
}

void TGLRenderDTM::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  TGLRenderSphere::StreamData(Action, Version, Stream);
  if (Version < TFileVersion::Create(1, 27)) return;
  LegendElevationBar->StreamData(Action, Version, Stream);
  ElevationBar->StreamData(Action, Version, Stream);
  LegendDepthBar->StreamData(Action, Version, Stream);
  DepthBar->StreamData(Action, Version, Stream);
}

void TGLRenderDTM::SetValueBarHeight(int Value) {
  for (TValueBar* bar : {ElevationBar.get(), DepthBar.get()}) bar->SetHeight(Value);
}

void TGLRenderDTM::SetValueBarWidth(int Value) {
  for (TValueBar* bar : {ElevationBar.get(), DepthBar.get()}) bar->SetWidth(Value);
}

void TGLRenderDTM::SetValueBarLineColour(TColor Value) {
  for (TValueBar* bar : {ElevationBar.get(), DepthBar.get()}) bar->Lines.Colour = Value;
}

void TGLRenderDTM::SetValueBarLineWidth(int Value) {
  for (TValueBar* bar : {ElevationBar.get(), DepthBar.get()}) bar->Lines.Width = Value;
}

void TGLRenderDTM::SetValueBarVisible(bool Value) {
  for (TValueBar* bar : {ElevationBar.get(), DepthBar.get()}) bar->SetVisible(Value);
}

void TGLRenderDTM::SetGLInterval(const std::vector<TIntervalRender*>& Value) {
  LegendElevationBar->SetGLInterval(Value.empty() ? nullptr : Value[0]);
  LegendDepthBar->SetGLInterval(Value.size() > 1 ? Value[1] : nullptr);
}
