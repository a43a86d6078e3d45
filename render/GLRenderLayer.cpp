/*
 * Carries out a view host's data requests over an ordered list of layers. A new item passes
 * through the base host and then joins the front layer, while moving, removing, exporting and
 * drawing go through the layers in list order. PrepareRender hands the host's view index to the
 * layers. GetDataLimits calls it itself, but RenderGraphData does not, so it has to run before
 * drawing.
 */
#include "render/GLRenderLayer.h"

#include <algorithm>
#include <limits>

#include "core/Exceptions.h"
#include "render/ViewEditors.h"

// AddGraphData needs a front layer, so a new host starts with one.
TGLRenderLayer::TGLRenderLayer(TColor AColour) : TGLRender(AColour) { Layers.push_back(std::make_unique<TGLLayer>()); }

TGLRenderLayer::~TGLRenderLayer() {
  TGLRenderLayer::RemoveAllData();
  Layers.clear();
}

void TGLRenderLayer::RemoveAllLayers() { Layers.clear(); }

void TGLRenderLayer::RemoveLayer(TGLLayer* LayerToRemove) {
  const auto it = std::find_if(Layers.begin(), Layers.end(), [&](const auto& layer) { return layer.get() == LayerToRemove; });
  // Thrown before the erase, so the list stays as it was.
  if (it == Layers.end()) throw EArgumentOutOfRange(QStringLiteral("The view does not hold the layer to remove."));
  Layers.erase(it);
}

TGLLayer* TGLRenderLayer::GetLayer(const IRender* DataList) const {
  for (const auto& layer : Layers)
    if (layer->HasDataList(DataList)) return layer.get();
  return nullptr;
}

void TGLRenderLayer::AddGraphData(std::shared_ptr<IRender> VisualData) {
  // Passed on as a copy, because the pointer is still needed for the layer below.
  TGLRender::AddGraphData(VisualData);
  if (Layers.empty()) throw EArgumentOutOfRange(QStringLiteral("The view has no layer to add the data to."));
  Layers.front()->Add(std::move(VisualData));
}

void TGLRenderLayer::BringForward(const IRender* DataList) {
  for (const auto& layer : Layers) layer->BringForward(DataList);
}

void TGLRenderLayer::BringToFront(const IRender* DataList) {
  for (const auto& layer : Layers) layer->BringToFront(DataList);
}

void TGLRenderLayer::SendBackward(const IRender* DataList) {
  for (const auto& layer : Layers) layer->SendBackwards(DataList);
}

void TGLRenderLayer::SendToBack(const IRender* DataList) {
  for (const auto& layer : Layers) layer->SendToBack(DataList);
}

void TGLRenderLayer::Edit(IView* View) {
  IRender* first = !Layers.empty() && Layers.front()->Count() > 0 ? Layers.front()->Items(0).get() : nullptr;
  EditListViewSettings(View, {GetGrid()}, first);
}

void TGLRenderLayer::ExportDXF(TDXF& DXF) {
  for (const auto& layer : Layers) layer->ExportDXF(DXF);
}

TLocationLimits TGLRenderLayer::GetDataLimits(TGraphDataSelect GraphDataSelect) {
  PrepareRender();
  TLocationLimits limits;
  // NaN gives way to the first real number, so items spanning x 2 to 5 and 4 to 9 merge to 2 to 9;
  // starting at zero would pull the origin into the box.
  limits.Invalidate(std::numeric_limits<double>::quiet_NaN());
  for (const auto& layer : Layers)
    for (int i = 0; i < layer->Count(); ++i) {
      auto* list = dynamic_cast<IRenderList*>(layer->Items(i).get());
      if (!list || (GraphDataSelect == gdVisible && !list->GetVisible())) continue;
      const TLocationLimits item = list->RenderLimits(FViewIndex);
      limits.Minimum.SetMin(item.Minimum);
      limits.Maximum.SetMax(item.Maximum);
    }
  limits.Validate();
  return limits;
}

bool TGLRenderLayer::HasDataList(const IRender* DataList) {
  return std::any_of(Layers.begin(), Layers.end(), [&](const auto& layer) { return layer->HasDataList(DataList); });
}

void TGLRenderLayer::RemoveAllData() {
  TGLRender::RemoveAllData();
  for (const auto& layer : Layers) layer->RemoveAll();
}

bool TGLRenderLayer::RemoveData(const IRender* Data) {
  bool removed = false;
  // The call stands left of the ||, so a layer is still asked after an earlier one has removed the
  // item.
  for (const auto& layer : Layers) removed = layer->RemoveGraphData(Data) || removed;
  return removed;
}

void TGLRenderLayer::PrepareRender() {
  for (const auto& layer : Layers) layer->SetRenderIndex(FViewIndex);
}

void TGLRenderLayer::RenderGraphData() {
  if (!FVisible) return;
  for (const auto& layer : Layers) layer->Render(true, Uniforms());
}
