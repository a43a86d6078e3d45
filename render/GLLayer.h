// A layer of a view: drawables in drawing order (index 0 at the back, the last
// in front) with their z-order operations.
#pragma once

#include <memory>
#include <vector>

#include "render/IRender.h"

class TDXF;

class TGLLayer {
 public:
  TGLLayer() = default;
  virtual ~TGLLayer() { RemoveAll(); }
  TGLLayer(const TGLLayer&) = delete;
  TGLLayer& operator=(const TGLLayer&) = delete;

  void Add(std::shared_ptr<IRender> Item) { FItems.push_back(std::move(Item)); }
  int Count() const { return static_cast<int>(FItems.size()); }
  const std::shared_ptr<IRender>& Items(int Index) const { return FItems.at(static_cast<size_t>(Index)); }

  // The first item that represents the data (its HasRenderData answers
  // True), -1 when none.
  int GetIndexRender(const IRender* DataList) const;
  bool HasDataList(const IRender* AData) const { return GetIndexRender(AData) >= 0; }
  // One place towards the front / to the front / one place towards the back /
  // to the back. An item that is absent or already at that end stays.
  void BringForward(const IRender* DataList);
  void BringToFront(const IRender* DataList);
  void SendBackwards(const IRender* DataList);
  void SendToBack(const IRender* DataList);
  // Removes every entry that is this very object; True when one was removed.
  virtual bool RemoveGraphData(const IRender* DataToRemove);
  void RemoveAll() { FItems.clear(); }
  // Draws every item, first to last; each item applies its own visibility.
  void Render(bool DepthTest, const TGLUniforms& Uniforms);
  // Every item that can write itself to DXF does so, first to last.
  void ExportDXF(TDXF& DXF);
  // Hands the index to every item that draws one of several data sets.
  void SetRenderIndex(int Value);

  bool Visible = true;

 private:
  std::vector<std::shared_ptr<IRender>> FItems;
};
