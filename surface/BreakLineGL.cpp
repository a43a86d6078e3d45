// The GL side of a break line: its two buffers (every node, the active
// node) and their drawing.
#include <GL/gl.h>

#include "core/Platform.h"
#include "render/GLBO.h"
#include "render/IShaderManager.h"
#include "surface/BreakLine.h"

// --- Drawing

void TBreakLine::InitialiseGraphics() {
  // Buffers are made and filled on the UI thread alone (its context): a
  // line a task adds gets them when the surface's buffers are sent again.
  if (Shader || !ShaderManager || !Platform().IsUIThread()) return;
  Shader = ShaderManager->GetShader(shVertexOffset);
  VBO = std::make_unique<TGLBO>();
  VBOActive = std::make_unique<TGLBO>();
  glSetData();
}

void TBreakLine::glSetData() {
  if (!Platform().IsUIThread()) return;
  SetActiveVertex();
  if (VBO) VBO->SetVBO(glGetVerices());
}

void TBreakLine::glDataInvalidate() {
  if (GraphicsInitialised()) glSetData();
}

std::vector<float> TBreakLine::glGetVerices() const {
  std::vector<float> vertices;
  vertices.reserve(3 * static_cast<std::size_t>(Count()));
  for (const TNodeSurface* node : *this)
    if (node) {
      const TPoint3D p = node->glCoOrds();
      vertices.insert(vertices.end(), {p.X, p.Y, p.Z});
    }
  return vertices;
}

void TBreakLine::SetActiveVertex() {
  if (!VBOActive) return;
  const int active = ActiveIndex();
  const TNodeSurface* node = active >= 0 && active < Count() ? Items(active) : nullptr;
  if (!node) {
    VBOActive->SetVBO({});
    return;
  }
  const TPoint3D p = node->glCoOrds();
  VBOActive->SetVBO({p.X, p.Y, p.Z});
}

void TBreakLine::glSetVertices(const TVertexProc& VertexProc) {
  if (VertexProc && VBO) VBO->SetVBO(VertexProc(glGetVerices()));
}

void TBreakLine::Render(const TGLUniforms& Uniforms) {
  if (!FVisible || !Shader || !VBO) return;
  Shader->SetUniforms(Uniforms);
  const int position = Shader->GetPositionAttribute();
  if (position < 0) return;
  if (PaintOptions) {
    Shader->SetPointSize(PaintOptions->Size);
    Shader->SetPen(PaintOptions->Pen);
  }
  VBO->BindVBO(position);
  VBO->RenderLineStrip();
  TGLBO::ClearVBO(position);
  if (Focused && VBOActive && VBOActive->VBOCount > 0) {
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    Shader->SetColour(0x0000FF);
    Shader->SetPointSize(10);
    VBOActive->BindVBO(position);
    VBOActive->RenderPoints();
    TGLBO::ClearVBO(position);
    if (depthTest) glEnable(GL_DEPTH_TEST);
  }
}

void TBreakLine::FreeBuffers() {
  VBOActive.reset();
  VBO.reset();
  Shader = nullptr;
}

