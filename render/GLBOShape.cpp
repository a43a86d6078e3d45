#include "render/GLBOShape.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "render/IShader.h"

namespace {
// Unbinds a buffer target when it goes out of scope, also when a draw or an
// upload raised.
class TGLBOShapeUnbind {
 public:
  explicit TGLBOShapeUnbind(GLenum ATarget) : FTarget(ATarget) {}
  ~TGLBOShapeUnbind() { glBindBuffer(FTarget, 0); }
  TGLBOShapeUnbind(const TGLBOShapeUnbind&) = delete;
  TGLBOShapeUnbind& operator=(const TGLBOShapeUnbind&) = delete;

 private:
  GLenum FTarget;
};
}  // namespace

TGLBOShape::TGLBOShape() { glGenBuffers(1, &EBO); }

TGLBOShape::~TGLBOShape() { TGLBOShape::DeleteBuffers(); }

void TGLBOShape::DeleteBuffers() {
  if (EBO) glDeleteBuffers(1, &EBO);
  EBO = 0;
}

void TGLBOShape::BindEBO() { glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, EBO); }

void TGLBOShape::SetEBO(const std::vector<uint32_t>& Indices) {
  BindEBO();
  TGLBOShapeUnbind unbind(GL_ELEMENT_ARRAY_BUFFER);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(Indices.size() * sizeof(uint32_t)),
               Indices.empty() ? nullptr : Indices.data(), GL_DYNAMIC_DRAW);
  EBOCount = static_cast<int>(Indices.size());
}

void TGLBOShape::SetBO(const TBO& Value) {
  SetVBO(Value.VBO);
  SetEBO(Value.EBO);
}

void TGLBOShape::DrawElements(unsigned PolygonMode) {
  BindEBO();
  TGLBOShapeUnbind unbind(GL_ELEMENT_ARRAY_BUFFER);
  glPolygonMode(GL_FRONT_AND_BACK, PolygonMode);
  glDrawElements(GL_TRIANGLES, EBOCount, GL_UNSIGNED_INT, nullptr);
}

void TGLBOShape::RenderFill() { DrawElements(GL_FILL); }

void TGLBOShape::RenderBorder() { DrawElements(GL_LINE); }

TGLBOShapeNC::TGLBOShapeNC() { glGenBuffers(1, &NBO); }

TGLBOShapeNC::~TGLBOShapeNC() { TGLBOShapeNC::DeleteBuffers(); }

void TGLBOShapeNC::DeleteBuffers() {
  if (NBO) glDeleteBuffers(1, &NBO);
  NBO = 0;
}

void TGLBOShapeNC::SetAttributeIndices(IShader& Shader) {
  TGLBOShape::SetAttributeIndices(Shader);
  NBOIndex = Shader.GetNormalAttribute();
  CBOIndex = Shader.GetColourAttribute();
}

void TGLBOShapeNC::BindAttributes() {
  TGLBOShape::BindAttributes();
  if (NBOIndex >= 0) BindNBO(NBOIndex);
  if (CBOIndex >= 0) BindCBO(CBOIndex);
}

void TGLBOShapeNC::ReleaseAttributes() {
  if (CBOIndex >= 0) {
    glDisableVertexAttribArray(static_cast<GLuint>(CBOIndex));
    CBOIndex = -1;
  }
  if (NBOIndex >= 0) {
    glDisableVertexAttribArray(static_cast<GLuint>(NBOIndex));
    NBOIndex = -1;
  }
  TGLBOShape::ReleaseAttributes();
}

void TGLBOShapeNC::BindNBO(int Index) {
  glBindBuffer(GL_ARRAY_BUFFER, NBO);
  glVertexAttribPointer(static_cast<GLuint>(Index), 3, GL_FLOAT, GL_FALSE, sizeof(TNormalColour), nullptr);
  glEnableVertexAttribArray(static_cast<GLuint>(Index));
}

void TGLBOShapeNC::BindCBO(int Index) {
  glVertexAttribPointer(static_cast<GLuint>(Index), 3, GL_FLOAT, GL_FALSE, sizeof(TNormalColour),
                        reinterpret_cast<const void*>(sizeof(TPoint3D)));
  glEnableVertexAttribArray(static_cast<GLuint>(Index));
}

void TGLBOShapeNC::SetNBO(const std::vector<TNormalColour>& Normals) {
  glBindBuffer(GL_ARRAY_BUFFER, NBO);
  TGLBOShapeUnbind unbind(GL_ARRAY_BUFFER);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Normals.size() * sizeof(TNormalColour)),
               Normals.empty() ? nullptr : Normals.data(), GL_DYNAMIC_DRAW);
}

void TGLBOShapeNC::RenderFill() {
  BindEBO();
  TGLBOShapeUnbind unbind(GL_ELEMENT_ARRAY_BUFFER);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDrawElements(GL_TRIANGLES, EBOCount, GL_UNSIGNED_INT, nullptr);
  glDisable(GL_BLEND);
}

TGLBOSurface::TGLBOSurface(int AValueIndex, const TGLBONodes& ANodes)
    : MajorContours(std::make_unique<TGLBO>()), MinorContours(std::make_unique<TGLBO>()), ValueIndex(AValueIndex) {
  // The vertex buffer the base made is never used: the node buffer's serves.
  TGLBO::DeleteBuffers();
  VBO = ANodes.VBO;
  VBOCount = ANodes.VBOCount;
}

TGLBOSurface::~TGLBOSurface() {
  // The vertex buffer belongs to the node buffer.
  VBO = 0;
}

void TGLBOSurface::SetContours(const std::array<std::vector<float>, 2>& Vertices) {
  MajorContours->SetVBO(Vertices[0]);
  MinorContours->SetVBO(Vertices[1]);
}
