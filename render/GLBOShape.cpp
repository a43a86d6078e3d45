/*
 * Uploads triangle indices, packed normals and colours to GL buffers and draws indexed triangles
 * from them. Setting a shader on a buffer looks up its attribute locations and binds them; the
 * draws then bind only the index buffer and rely on those attributes. Uploads and draws unbind
 * their target through a scope guard. Each class deletes the buffer it generated, except that a
 * surface borrows its vertex buffer from the node buffer.
 */
#include "render/GLBOShape.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "render/IShader.h"

namespace {
// Unbinds a buffer target when it goes out of scope, also when a draw or an
// upload raised.
class TGLBOShapeUnbind {
 public:
  // Made right after the bind it has to undo; it keeps the target only, not the buffer that was
  // bound before.
  explicit TGLBOShapeUnbind(GLenum ATarget) : FTarget(ATarget) {}
  ~TGLBOShapeUnbind() { glBindBuffer(FTarget, 0); }
  TGLBOShapeUnbind(const TGLBOShapeUnbind&) = delete;
  TGLBOShapeUnbind& operator=(const TGLBOShapeUnbind&) = delete;

 private:
  GLenum FTarget;
};
}  // namespace

TGLBOShape::TGLBOShape() { glGenBuffers(1, &EBO); }

// The qualified call names this class's own part, since a destructor does not dispatch to derived
// overrides; each level frees its own buffer.
TGLBOShape::~TGLBOShape() { TGLBOShape::DeleteBuffers(); }

void TGLBOShape::DeleteBuffers() {
  if (EBO) glDeleteBuffers(1, &EBO);
  // Zero marks the buffer as gone, so a second call deletes nothing.
  EBO = 0;
}

void TGLBOShape::BindEBO() { glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, EBO); }

void TGLBOShape::SetEBO(const std::vector<uint32_t>& Indices) {
  BindEBO();
  TGLBOShapeUnbind unbind(GL_ELEMENT_ARRAY_BUFFER);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(Indices.size() * sizeof(uint32_t)),
               Indices.empty() ? nullptr : Indices.data(), GL_DYNAMIC_DRAW);
  // The draws take their index count from here, so it has to change together with the upload.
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
  // With an element buffer bound the last argument is a byte offset, so null means from the first
  // index.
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
  // The order matters: BindNBO leaves the interleaved buffer bound and BindCBO points into it.
  if (NBOIndex >= 0) BindNBO(NBOIndex);
  if (CBOIndex >= 0) BindCBO(CBOIndex);
}

void TGLBOShapeNC::ReleaseAttributes() {
  if (CBOIndex >= 0) {
    glDisableVertexAttribArray(static_cast<GLuint>(CBOIndex));
    // Back to -1, so that a second release does not disable the location again.
    CBOIndex = -1;
  }
  if (NBOIndex >= 0) {
    glDisableVertexAttribArray(static_cast<GLuint>(NBOIndex));
    NBOIndex = -1;
  }
  TGLBOShape::ReleaseAttributes();
}

TGLNormalColour TGLNormalColour::Create(const TNormalColour& Record) {
  TGLNormalColour result{};
  // The normal over the sum of its absolute components lies on the
  // octahedron |x| + |y| + |z| = 1; its lower half folds over the upper one
  // across the edges. A normal that is no direction (zero or NaN) is up.
  const float x = Record.Normal.X, y = Record.Normal.Y, z = Record.Normal.Z;
  // Dividing by this sum cancels the normal's length. For (0.6, 0, 0.8) the sum is 1.4, so u is
  // 0.4286 and is stored as 14043, with v 0.
  const float sum = std::fabs(x) + std::fabs(y) + std::fabs(z);
  float u = 0, v = 0;
  if (sum > 0 && std::isfinite(sum)) {
    u = x / sum;
    v = y / sum;
    if (z < 0) {
      // Both folded values come from the old u and v, hence the temporaries. For (0, 0.6, -0.8) u
      // is 0 and v 0.4286, which fold to 0.5714 and 1, stored as 18724 and 32767. Straight down,
      // (0, 0, -1), becomes (1, 1), while straight up stays (0, 0). A zero counts as positive, so
      // that the fold never loses its sign factor.
      const float fu = (1 - std::fabs(v)) * (u >= 0 ? 1.0f : -1.0f);
      const float fv = (1 - std::fabs(u)) * (v >= 0 ? 1.0f : -1.0f);
      u = fu;
      v = fv;
    }
  }
  const auto step = [](float Value) {
    // The clamp keeps the product within -32767 to 32767, so the cast cannot overflow.
    return static_cast<int16_t>(std::lround(std::clamp(Value, -1.0f, 1.0f) * 32767.0f));
  };
  result.Normal[0] = step(u);
  result.Normal[1] = step(v);
  result.SetColour(Record.Colour);
  return result;
}

void TGLNormalColour::SetColour(const TVector& AColour) {
  const auto byte = [](float Value) {
    // NaN is caught first because clamp would pass it on and lround has no defined result for it.
    // Values outside 0 to 1 saturate; 0.5 gives 127.5, rounded to 128.
    return static_cast<uint8_t>(std::isnan(Value) ? 0 : std::lround(std::clamp(Value, 0.0f, 1.0f) * 255.0f));
  };
  Colour[0] = byte(AColour.X);
  Colour[1] = byte(AColour.Y);
  Colour[2] = byte(AColour.W);
  Colour[3] = 255;
}

std::vector<TGLNormalColour> GLNormalColours(std::span<const TNormalColour> Records) {
  std::vector<TGLNormalColour> result(Records.size());
  std::transform(Records.begin(), Records.end(), result.begin(), TGLNormalColour::Create);
  return result;
}

void TGLBOShapeNC::BindNBO(int Index) {
  glBindBuffer(GL_ARRAY_BUFFER, NBO);
  // The steps as whole numbers: the program scales them, so that no rule of
  // the driver's for normalised integers comes between.
  glVertexAttribPointer(static_cast<GLuint>(Index), 2, GL_SHORT, GL_FALSE, sizeof(TGLNormalColour), nullptr);
  glEnableVertexAttribArray(static_cast<GLuint>(Index));
}

void TGLBOShapeNC::BindCBO(int Index) {
  // Unlike the normals these are normalised by GL, so byte 255 reaches the program as 1.0. The
  // stride is the whole 8-byte record and the colour starts at byte 4, after the two 16-bit steps.
  glVertexAttribPointer(static_cast<GLuint>(Index), 3, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(TGLNormalColour),
                        reinterpret_cast<const void*>(offsetof(TGLNormalColour, Colour)));
  glEnableVertexAttribArray(static_cast<GLuint>(Index));
}

void TGLBOShapeNC::SetNBO(const std::vector<TNormalColour>& Normals) { SetNBO(GLNormalColours(Normals)); }

void TGLBOShapeNC::SetNBO(const std::vector<TGLNormalColour>& Normals) {
  glBindBuffer(GL_ARRAY_BUFFER, NBO);
  TGLBOShapeUnbind unbind(GL_ARRAY_BUFFER);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Normals.size() * sizeof(TGLNormalColour)),
               Normals.empty() ? nullptr : Normals.data(), GL_DYNAMIC_DRAW);
}

void TGLBOShapeNC::RenderFill() {
  BindEBO();
  TGLBOShapeUnbind unbind(GL_ELEMENT_ARRAY_BUFFER);
  // Blending is on for this draw only and is switched off again below, so later draws are not
  // blended by it.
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
  // Only the GL name and the count are copied, as they are now; a later change of the node
  // buffer's count does not reach this surface.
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
