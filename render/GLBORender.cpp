/*
 * Draws the vertices of a shared source as line segments through the vertex shader.
 * InitialiseGraphics fetches the shader, makes the buffer and fills it; until that has succeeded
 * Render returns at once. A later glSetData uploads the source's current vertices again into the
 * same buffer.
 */
#include "render/GLBORender.h"

#include "core/HelperVCL.h"
#include "render/GLBO.h"
#include "render/IShader.h"
#include "render/IShaderManager.h"

template <class TBuffer>
TGLBORender<TBuffer>::TGLBORender(std::shared_ptr<IDataVertices> AData)
    : FData(std::move(AData)), FRenderOptions(TRenderOptions::Create(clYellow, 3, psSolid)) {}

template <class TBuffer>
TGLBORender<TBuffer>::~TGLBORender() = default;

template <class TBuffer>
bool TGLBORender<TBuffer>::HasRenderData(const IRender* Data) const {
  if (SameRenderObject(Data, this)) return true;
  const auto* other = dynamic_cast<const TGLBORender<TBuffer>*>(Data);
  return other && FData && other->FData == FData;
}

template <class TBuffer>
void TGLBORender<TBuffer>::Render(const TGLUniforms& Uniforms) {
  // A segment takes two vertices, so a buffer with fewer has nothing to draw.
  if (!FVisible || !FShader || !FBuffer || FBuffer->VBOCount < 2) return;
  try {
    FBuffer->SetShader(FShader);
    FShader->SetPointSize(FRenderOptions->Point.Size);
    FShader->SetPen(FRenderOptions->Pen);
    FShader->SetUniforms(Uniforms);
    FBuffer->RenderLines();
  } catch (...) {
    // The same two steps as after a normal draw, so that a raised error does not leave the shader
    // set on the buffer.
    ResetGLPen();
    FBuffer->SetShader(nullptr);
    throw;
  }
  ResetGLPen();
  FBuffer->SetShader(nullptr);
}

template <class TBuffer>
void TGLBORender<TBuffer>::glSetData() {
  if (FBuffer && FData) FBuffer->SetVBO(FData->glGetVerices());
}

template <class TBuffer>
void TGLBORender<TBuffer>::InitialiseGraphics() {
  if (FShader) return;
  // Without a manager or shader FShader stays null, so a later call tries again.
  if (ShaderManager) FShader = ShaderManager->GetShader(shVertex);
  if (!FShader) return;
  FBuffer = std::make_unique<TBuffer>();
  glSetData();
}

template <class TBuffer>
int TGLBORender<TBuffer>::VertexCount() const {
  return FBuffer ? FBuffer->VBOCount : 0;
}

template class TGLBORender<TGLBO>;
