/*
 * Keeps drawables in a list whose order is the drawing order, so a change of depth is a move
 * within the list. The z-order moves look their item up with GetIndexRender, and its -1 fails
 * their bounds tests, which leaves the list alone. RemoveGraphData compares addresses instead.
 */
#include "render/GLLayer.h"

#include <algorithm>

#include "exchange/IDXFExport.h"

int TGLLayer::GetIndexRender(const IRender* DataList) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] && FItems[i]->HasRenderData(DataList)) return static_cast<int>(i);
  return -1;
}

void TGLLayer::BringForward(const IRender* DataList) {
  const int i = GetIndexRender(DataList);
  if (i >= 0 && i <= Count() - 2) std::swap(FItems[static_cast<size_t>(i)], FItems[static_cast<size_t>(i) + 1]);
}

void TGLLayer::BringToFront(const IRender* DataList) {
  const int i = GetIndexRender(DataList);
  // The others keep their order: A B C D with i = 1 becomes A C D B.
  if (i >= 0 && i <= Count() - 2) std::rotate(FItems.begin() + i, FItems.begin() + i + 1, FItems.end());
}

void TGLLayer::SendBackwards(const IRender* DataList) {
  const int i = GetIndexRender(DataList);
  if (i >= 1) std::swap(FItems[static_cast<size_t>(i)], FItems[static_cast<size_t>(i) - 1]);
}

void TGLLayer::SendToBack(const IRender* DataList) {
  const int i = GetIndexRender(DataList);
  // A B C D with i = 2 becomes C A B D.
  if (i >= 1) std::rotate(FItems.begin(), FItems.begin() + i, FItems.begin() + i + 1);
}

bool TGLLayer::RemoveGraphData(const IRender* DataToRemove) {
  const auto removed = std::erase_if(FItems, [&](const auto& item) { return item.get() == DataToRemove; });
  return removed > 0;
}

void TGLLayer::Render(bool, const TGLUniforms& Uniforms) {
  for (const auto& item : FItems)
    if (item) item->Render(Uniforms);
}

void TGLLayer::SetRenderIndex(int Value) {
  // The cast gives null for an empty entry as well as for an item without the interface.
  for (const auto& item : FItems)
    if (auto* indexed = dynamic_cast<IRenderIndex*>(item.get())) indexed->SetRenderIndex(Value);
}

void TGLLayer::ExportDXF(TDXF& DXF) {
  for (const auto& item : FItems)
    if (auto* exporter = dynamic_cast<IDXFExport*>(item.get())) exporter->ExportDXF(DXF);
}
