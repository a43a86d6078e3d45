// A drawable of a vertex source: whatever hands out x, y, z triples
// (IDataVertices) is drawn as separate line segments (each two vertices one
// segment) with its own pen, yellow and 3 pixels wide by default. The source
// is shared, not owned exclusively: a tool keeps its data and the view keeps
// this drawable.
#pragma once

#include <memory>
#include <vector>

#include "render/IRender.h"
#include "render/RenderOptions.h"

class IShader;
class TGLBO;

class IDataVertices {
 public:
  virtual ~IDataVertices() = default;
  // x, y, z of each vertex, in order.
  virtual std::vector<float> glGetVerices() const = 0;
};

template <class TBuffer>
class TGLBORender : public IRenderInit {
 public:
  explicit TGLBORender(std::shared_ptr<IDataVertices> AData);
  ~TGLBORender() override;

  // This object, or one that draws the same vertex source.
  bool HasRenderData(const IRender* Data) const override;
  void Render(const TGLUniforms& Uniforms) override;
  bool GetVisible() const override { return FVisible; }
  void SetVisible(bool Value) override { FVisible = Value; }
  void glResetData() override {
    if (GraphicsInitialised()) glSetData();
  }
  void glSetData() override;
  bool GraphicsInitialised() const override { return FShader != nullptr; }
  void InitialiseGraphics() override;

  const std::shared_ptr<IDataVertices>& Data() const { return FData; }
  TRenderOptions& RenderOptions() { return *FRenderOptions; }
  // The vertices last put into the buffer (for a look without GL).
  int VertexCount() const;

 private:
  std::shared_ptr<IDataVertices> FData;
  bool FVisible = true;
  IShader* FShader = nullptr;
  std::unique_ptr<TBuffer> FBuffer;
  std::unique_ptr<TRenderOptions> FRenderOptions;
};

extern template class TGLBORender<TGLBO>;
