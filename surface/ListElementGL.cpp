// The GL side of the edge lists: one buffer of the edges' end points drawn
// as separate segments over everything else.
#include <GL/gl.h>

#include "render/IShader.h"
#include "surface/ListElement.h"

void TEdgeList::glBuffersCreate() { VBO = std::make_unique<TGLBO>(); }

void TEdgeList::glBuffersDestroy() {
  TListElement::glBuffersDestroy();
  VBO.reset();
}

void TEdgeList::glSetData() {
  TListElement::glSetData();
  if (VBO) VBO->SetVBO(NodeVertices());
}

void TEdgeList::Render(const TGLUniforms& Uniforms) {
  // The buffer's count, not the list's: a task may change the list while the
  // view paints.
  if (!GetVisible() || !VBO || VBO->VBOCount == 0 || !Shader) return;
  VBO->SetShader(Shader);
  const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
  try {
    Shader->SetUniforms(Uniforms);
    Shader->SetPointSize(PaintOptions()->Point.Size);
    Shader->SetPen(PaintOptions()->Pen);
    glDisable(GL_DEPTH_TEST);
    VBO->RenderLines();
  } catch (...) {
    if (depthTest) glEnable(GL_DEPTH_TEST);
    VBO->SetShader(nullptr);
    throw;
  }
  if (depthTest) glEnable(GL_DEPTH_TEST);
  VBO->SetShader(nullptr);
}
