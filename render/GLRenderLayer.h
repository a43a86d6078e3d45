// The view host that holds data: an ordered list of layers, each an ordered
// list of drawables. Items are drawn layer by layer, first to last, so later
// ones lie on top. The 3D and 2D hosts derive from it.
#pragma once

#include <memory>
#include <vector>

#include "render/GLLayer.h"
#include "render/GLRender.h"

class TGLRenderLayer : public TGLRender {
 public:
  // The host with one empty layer.
  explicit TGLRenderLayer(TColor AColour);
  ~TGLRenderLayer() override;

  // Frees every layer; the host then has none.
  virtual void RemoveAllLayers();
  // Takes the layer out and frees it; EArgumentOutOfRange when the host does
  // not hold it (nothing is freed then).
  virtual void RemoveLayer(TGLLayer* LayerToRemove);
  // The first layer that holds the item; nullptr when none does.
  TGLLayer* GetLayer(const IRender* DataList) const;

  // The base step (IRenderInit makes its buffers), then the item joins the
  // first layer; EArgumentOutOfRange when there is no layer.
  void AddGraphData(std::shared_ptr<IRender> VisualData) override;
  // Every layer is asked to move the item; the one that holds it does.
  void BringForward(const IRender* DataList) override;
  void BringToFront(const IRender* DataList) override;
  void SendBackward(const IRender* DataList) override;
  void SendToBack(const IRender* DataList) override;
  // The list-view settings dialog with the grid and the first layer's first
  // item (nullptr when it has none).
  void Edit(IView* View) override;
  void ExportDXF(TDXF& DXF) override;
  // The merged limits of the items that offer IRenderList (visible ones
  // only for gdVisible) for this view; NaN components are skipped, and what
  // stays NaN becomes (0, 0, 0) to (100, 100, 0).
  TLocationLimits GetDataLimits(TGraphDataSelect GraphDataSelect) override;
  bool HasDataList(const IRender* DataList) override;
  // The axes forget their label source and every layer is emptied.
  void RemoveAllData() override;
  // Every layer removes every entry of the item; True when any did.
  bool RemoveData(const IRender* Data) override;
  // Every layer draws for this host's view index.
  void PrepareRender() override;
  // Each layer in order with the host's uniforms, while the host is visible.
  void RenderGraphData() override;

  std::vector<std::unique_ptr<TGLLayer>> Layers;
};
