// The GL side of the raise result list: one vertex buffer per quadrant of
// the graph, each drawn as a line strip with the raises as points.
#include <GL/gl.h>
#include <GL/glext.h>

#include "core/HelperVCL.h"
#include "deposition/run/ListRaiseFill.h"
#include "render/IShader.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

void TListRaiseFill::glBuffersCreate() {
  TListDataVisualEdit::glBuffersCreate();
  glBuffersDestroy();
  FVBO.assign(4, 0);
  for (unsigned& buffer : FVBO) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    buffer = name;
  }
  FVertexCount.fill(0);
}

void TListRaiseFill::glBuffersDestroy() {
  for (unsigned& buffer : FVBO) {
    if (buffer == 0) continue;
    const GLuint name = buffer;
    glDeleteBuffers(1, &name);
    buffer = 0;
  }
  FVBO.clear();
  FVertexCount.fill(0);
  TListDataVisualEdit::glBuffersDestroy();
}

void TListRaiseFill::glSetData() {
  TListDataVisualEdit::glSetData();
  for (size_t i = 0; i < FVBO.size() && i < FVertexCount.size(); ++i) {
    if (FVBO[i] == 0) continue;
    const std::vector<float> coords = glGetCoOrds(static_cast<int>(i));
    glBindBuffer(GL_ARRAY_BUFFER, FVBO[i]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(coords.size() * sizeof(float)), coords.data(),
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    FVertexCount[i] = static_cast<int>(coords.size() / 3);
  }
}

void TListRaiseFill::Render(const TGLUniforms& Uniforms) {
  if (!Shader || Count() == 0) return;
  if (FRenderIndex < 0 || FRenderIndex >= static_cast<int>(FVBO.size()) || FVBO[size_t(FRenderIndex)] == 0) return;
  // Only the vertices the buffer was filled with are drawn, whatever was
  // added since.
  const int vertices = FVertexCount[size_t(FRenderIndex)];
  if (vertices == 0) return;
  const int position = Shader->GetAttibuteLocation("position");
  glAttributePosition = position;
  if (position < 0) return;
  Shader->Use();
  Shader->SetUniforms(Uniforms);
  glBindBuffer(GL_ARRAY_BUFFER, FVBO[size_t(FRenderIndex)]);
  glVertexAttribPointer(static_cast<GLuint>(position), 3, GL_FLOAT, GL_FALSE, 12, nullptr);
  glEnableVertexAttribArray(static_cast<GLuint>(position));
  try {
    glDrawSeries(vertices);
  } catch (...) {
    glDisableVertexAttribArray(static_cast<GLuint>(position));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    throw;
  }
  glDisableVertexAttribArray(static_cast<GLuint>(position));
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TListRaiseFill::glDrawSeries(int VertexCount) {
  TDepositionPaintOptions& options = *RenderData();
  // The pen's width and stipple, then its colour opaque: the points blend
  // with their alpha.
  Shader->SetPen(options.Pen);
  Shader->SetUniformColour("glcolour", static_cast<TColor>(TColorVesk::Create(options.Pen.Color, 255).IntColor));
  glDrawArrays(GL_LINE_STRIP, 0, VertexCount);
  ResetGLPen();
  // A point size below 1 draws no points.
  if (options.Size < 1) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  try {
    Shader->SetPointSize(options.Size);
    glDrawArrays(GL_POINTS, 0, VertexCount);
  } catch (...) {
    glDisable(GL_BLEND);
    throw;
  }
  glDisable(GL_BLEND);
}

void TListRaiseFill::RenderPonds(const TGLUniforms& Uniforms) {
  if (FActivePonds && FActivePonds->Count() > 0) FActivePonds->Render(Uniforms);
}
