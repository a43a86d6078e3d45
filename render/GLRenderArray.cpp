/*
 * Makes a list of hosts answer as one: a request goes either to the active host or to each host in
 * list order. The active index is shared state. SetActiveIndex and WorldCoOrd set it from a point
 * and may leave it at -1, and GetActive turns an index outside the list back into 0 before it is
 * used. Owner and window size are kept here so that hosts added later receive them too. With an
 * empty list, forwarded requests do nothing or return a neutral value.
 */
#include "render/GLRenderArray.h"

#include <cmath>
#include <limits>

#include "render/IGLUniformView.h"

TGLRenderArray::TGLRenderArray(TColor AColour) : FColour(AColour) {}

TGLRenderArray::~TGLRenderArray() {
  // Runs while the hosts are still in the list, so each drops its data before the list lets go of
  // it. The qualified name fixes the call to this class's version, as virtual dispatch in a
  // destructor would do anyway.
  TGLRenderArray::RemoveAllData();
  List.clear();
}

// ---------------------------------------------------------------------------
// Hosts and the active host

void TGLRenderArray::Add(IGLRenderPtr RenderData) {
  // A null host never enters the list, which is why the loops below call through each entry
  // without a check.
  if (!RenderData) return;
  RenderData->SetOwner(FOwner);
  RenderData->SetWindowSize(WindowWidth, WindowHeight);
  List.push_back(std::move(RenderData));
  // Also applies to a later host: if the last point looked up hit none, the index is -1 and adding
  // a host selects the first one again.
  if (FActiveIndex == -1) FActiveIndex = 0;
}

IGLRender* TGLRenderArray::GetRD(int Index) {
  return Index >= 0 && Index < Count() ? List[static_cast<size_t>(Index)].get() : nullptr;
}

// The const counterpart of GetActive: it falls back to the first host in the same way but leaves
// the stored index as it is.
IGLRender* TGLRenderArray::ActiveHost() const {
  if (List.empty()) return nullptr;
  if (FActiveIndex >= 0 && FActiveIndex < Count()) return List[static_cast<size_t>(FActiveIndex)].get();
  return List.front().get();
}

IGLRender* TGLRenderArray::GetActive() {
  if (List.empty()) return nullptr;
  // The repair is stored, so a -1 left by a point outside the hosts lasts only until the next
  // forwarded request. It also covers an index left over from before Dispose.
  if (FActiveIndex < 0 || FActiveIndex >= Count()) FActiveIndex = 0;
  return List[static_cast<size_t>(FActiveIndex)].get();
}

int TGLRenderArray::IndexAt(const TPoint3D& P) {
  // Searches backwards because Render draws in list order: where visible hosts 0 and 1 overlap,
  // host 1 is drawn later and is the one found.
  for (int i = Count() - 1; i >= 0; --i) {
    IGLRender* host = List[static_cast<size_t>(i)].get();
    if (host->GetVisible() && host->InGLRange(P)) return i;
  }
  return -1;
}

IGLRender* TGLRenderArray::GetRenderData(const TPoint3D& GLCoOrd) { return GetRD(IndexAt(GLCoOrd)); }

void TGLRenderArray::SetActiveIndex(const TPoint3D& GLCoOrd) { FActiveIndex = IndexAt(GLCoOrd); }

void TGLRenderArray::SetViewData() {
  IGLRender* host = GetActive();
  if (!host) return;
  // Refreshes the camera of the active host alone, whereas SetView reaches the whole list.
  if (const auto view = host->GetGLViewData()) {
    view->SetView();
    view->GenerateMatrix();
  }
}

// Empties the list without calling RemoveAllData, unlike the destructor. The active index keeps
// its value, which does no harm because GetActive tests for an empty list first.
void TGLRenderArray::Dispose() { List.clear(); }

TPoint3D TGLRenderArray::WorldCoOrd(const TVector3D& GLCoOrd) {
  // The hosts are searched by the point divided by W, so (1, 0.5, 0, 2) is looked up at (0.5,
  // 0.25, 0). A W within 1e-4 of zero counts as 1 to keep the quotients from blowing up.
  const bool undivided = std::fabs(GLCoOrd.W) <= 1e-4f;
  const float w = undivided ? 1.0f : GLCoOrd.W;
  // A side effect callers must expect: converting a point also makes the host under it active, so
  // the requests that follow go there.
  FActiveIndex = IndexAt({GLCoOrd.X / w, GLCoOrd.Y / w, GLCoOrd.Z / w});
  if (FActiveIndex == -1) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {nan, nan, nan};
  }
  // The host gets the original four components, not the divided ones used for the search.
  return List[static_cast<size_t>(FActiveIndex)]->WorldCoOrd(GLCoOrd);
}

std::vector<TValueType> TGLRenderArray::AxisTypes(const TPoint3D& GLCoOrd) {
  // Looks the host up by point without touching the active index, unlike WorldCoOrd.
  IGLRender* host = GetRenderData(GLCoOrd);
  return host ? host->AxisTypes(GLCoOrd) : std::vector<TValueType>{};
}

// ---------------------------------------------------------------------------
// Requests for the active host

void TGLRenderArray::AddGraphData(std::shared_ptr<IRender> VisualData) {
  // With the pointer over no host (or the hosts disposed of) the item goes
  // to the first host rather than nowhere.
  if (IGLRender* host = GetActive()) host->AddGraphData(std::move(VisualData));
}

void TGLRenderArray::CancelAction() {
  if (IGLRender* host = GetActive()) host->CancelAction();
}

void TGLRenderArray::DisposeAction(const IMAMouse* Action) {
  if (IGLRender* host = GetActive()) host->DisposeAction(Action);
}

void TGLRenderArray::Edit(IView* View) {
  if (IGLRender* host = GetActive()) host->Edit(View);
}

void TGLRenderArray::ExportDXF(TDXF& DXF) {
  if (IGLRender* host = GetActive()) host->ExportDXF(DXF);
}

void TGLRenderArray::MouseActionAdd(TMouseActionType ActionType, IMAMousePtr MouseAction) {
  if (IGLRender* host = GetActive()) host->MouseActionAdd(ActionType, std::move(MouseAction));
}

void TGLRenderArray::MouseActionsValidate() {
  if (IGLRender* host = GetActive()) host->MouseActionsValidate();
}

void TGLRenderArray::ZoomPrevious() {
  if (IGLRender* host = GetActive()) host->ZoomPrevious();
}

void TGLRenderArray::SetGLModelUniform(std::shared_ptr<IGLUniformModel> Value) {
  if (IGLRender* host = GetActive()) host->SetGLModelUniform(std::move(Value));
}

void TGLRenderArray::SetGLProjection(std::shared_ptr<IGLUniformProjection> Value) {
  if (IGLRender* host = GetActive()) host->SetGLProjection(std::move(Value));
}

void TGLRenderArray::SetGLViewData(std::shared_ptr<IGLUniformView> Value) {
  if (IGLRender* host = GetActive()) host->SetGLViewData(std::move(Value));
}

void TGLRenderArray::SetGLLighting(std::shared_ptr<IGLUniformLighting> Value) {
  if (IGLRender* host = GetActive()) host->SetGLLighting(std::move(Value));
}

void TGLRenderArray::SetViewIndex(int Value) {
  if (IGLRender* host = GetActive()) host->SetViewIndex(Value);
}

TLocationLimits TGLRenderArray::GetDataLimits(TGraphDataSelect GraphDataSelect) {
  if (IGLRender* host = GetActive()) return host->GetDataLimits(GraphDataSelect);
  // NaN limits say that there is no extent; zeros would look like a real one.
  TLocationLimits none;
  none.Invalidate(std::numeric_limits<double>::quiet_NaN());
  return none;
}

std::shared_ptr<IGLUniformLighting> TGLRenderArray::GetGLLighting() {
  IGLRender* host = GetActive();
  return host ? host->GetGLLighting() : nullptr;
}

std::shared_ptr<IGLUniformModel> TGLRenderArray::GetGLModelUniform() {
  IGLRender* host = GetActive();
  return host ? host->GetGLModelUniform() : nullptr;
}

std::shared_ptr<IGLUniformProjection> TGLRenderArray::GetGLProjection() {
  IGLRender* host = GetActive();
  return host ? host->GetGLProjection() : nullptr;
}

std::shared_ptr<IGLUniformView> TGLRenderArray::GetGLViewData() {
  IGLRender* host = GetActive();
  return host ? host->GetGLViewData() : nullptr;
}

TGLGrid* TGLRenderArray::GetGrid() {
  IGLRender* host = GetActive();
  return host ? host->GetGrid() : nullptr;
}

IMAMousePtr TGLRenderArray::MouseAction(TShiftState Shift) {
  IGLRender* host = GetActive();
  return host ? host->MouseAction(Shift) : nullptr;
}

float TGLRenderArray::GetGLZ(const TVector3D& GLCoOrd, float Elevation) {
  IGLRender* host = GetActive();
  // 1 is the Z that ViewGLCoOrd gives a pixel where nothing is drawn (2 x 1 - 1).
  return host ? host->GetGLZ(GLCoOrd, Elevation) : 1.0f;
}

int TGLRenderArray::GetViewIndex() const {
  // Uses ActiveHost since a const method may not repair the index.
  const IGLRender* host = ActiveHost();
  return host ? host->GetViewIndex() : -1;
}

TPoint3D TGLRenderArray::GLLocation(const TPoint3D& CoOrd) {
  IGLRender* host = GetActive();
  return host ? host->GLLocation(CoOrd) : TPoint3D{};
}

TMatrix3D TGLRenderArray::InverseMatrix() {
  IGLRender* host = GetActive();
  return host ? host->InverseMatrix() : TMatrix3D::Identity();
}

TMatrix3D TGLRenderArray::Matrix() {
  IGLRender* host = GetActive();
  return host ? host->Matrix() : TMatrix3D::Identity();
}

bool TGLRenderArray::MouseActionDispose(const QObject* Action) {
  IGLRender* host = GetActive();
  return host && host->MouseActionDispose(Action);
}

TGLUniforms TGLRenderArray::Uniforms() {
  IGLRender* host = GetActive();
  return host ? host->Uniforms() : TGLUniforms{};
}

TGLMargins TGLRenderArray::GetGLOffset() {
  IGLRender* host = GetActive();
  return host ? host->GetGLOffset() : TGLMargins{};
}

// ---------------------------------------------------------------------------
// Requests for every host

void TGLRenderArray::BringForward(const IRender* DataList) {
  // The array keeps no record of which host holds an item, so the request is put to each of them.
  for (const auto& host : List) host->BringForward(DataList);
}

void TGLRenderArray::BringToFront(const IRender* DataList) {
  for (const auto& host : List) host->BringToFront(DataList);
}

void TGLRenderArray::SendBackward(const IRender* DataList) {
  for (const auto& host : List) host->SendBackward(DataList);
}

void TGLRenderArray::SendToBack(const IRender* DataList) {
  for (const auto& host : List) host->SendToBack(DataList);
}

void TGLRenderArray::RemoveAllData() {
  for (const auto& host : List) host->RemoveAllData();
}

bool TGLRenderArray::RemoveData(const IRender* Data) {
  bool removed = false;
  // RemoveData stands left of the || on purpose: with the operands swapped, a first success would
  // short-circuit the rest and leave the item in later hosts.
  for (const auto& host : List) removed = host->RemoveData(Data) || removed;
  return removed;
}

bool TGLRenderArray::HasDataList(const IRender* DataList) {
  for (const auto& host : List)
    if (host->HasDataList(DataList)) return true;
  return false;
}

void TGLRenderArray::SetView() {
  for (const auto& host : List) host->SetView();
}

void TGLRenderArray::SetViews() {
  for (const auto& host : List) host->SetViews();
}

void TGLRenderArray::SetWindowSize(int AWidth, int AHeight) {
  WindowWidth = AWidth;
  WindowHeight = AHeight;
  for (const auto& host : List) host->SetWindowSize(AWidth, AHeight);
}

void TGLRenderArray::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  // The hosts share one stream in list order, and neither their number nor an index is written
  // here. Reading therefore needs the same hosts, added in the same order as when writing.
  for (const auto& host : List) host->StreamData(Action, Version, Stream);
}

void TGLRenderArray::ZoomExtents() {
  for (const auto& host : List) host->ZoomExtents();
}

void TGLRenderArray::SetAxisLabelData(IAxisLabelData* Value) {
  for (const auto& host : List) host->SetAxisLabelData(Value);
}

void TGLRenderArray::MouseActionsCancel(const std::vector<TMouseActionType>& ActionTypes) {
  for (const auto& host : List) host->MouseActionsCancel(ActionTypes);
}

void TGLRenderArray::Render() {
  // This flag hides the whole array; the hosts' own flags are left alone, so IndexAt can still
  // find them.
  if (!FVisible) return;
  for (const auto& host : List) host->Render();
}

void TGLRenderArray::SetOwner(IViewControl* Value) {
  FOwner = Value;
  for (const auto& host : List) host->SetOwner(Value);
}
