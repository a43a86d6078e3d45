/*
 * Keeps a rectangle as four corners in a vertex buffer and fills it as a blended panel. Each
 * SetRect uploads the corners at once, and Render only binds the buffer, sets the colour and
 * draws. Making, changing, drawing and destroying a rectangle need the GL context current.
 */
#include "render/GLRect.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "core/Stream.h"
#include "render/IShaderManager.h"

TGLRect::TGLRect(float AZ) : FZ(AZ) {
  glGenBuffers(1, &VBO);
  // The buffer must exist before this upload. During construction the virtual glSetData resolves
  // to this class's own version, not to an override.
  SetRect({-1, 1, 1, -1});
}

TGLRect::~TGLRect() {
  if (VBO) glDeleteBuffers(1, &VBO);
  VBO = 0;
}

void TGLRect::SetRect(const TRectF& Value) {
  FRect = Value;
  glSetData();
}

std::vector<float> TGLRect::glVertices() const {
  return {FRect.Left, FRect.Top, FZ, FRect.Left, FRect.Bottom, FZ, FRect.Right, FRect.Bottom, FZ, FRect.Right, FRect.Top, FZ};
}

void TGLRect::glSetData() {
  const std::vector<float> vertices = glVertices();
  glBindBuffer(GL_ARRAY_BUFFER, VBO);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_DYNAMIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

int TGLRect::glBindPosition() {
  const int location = Shader ? Shader->GetPositionAttribute() : -1;
  if (location < 0) return location;
  glBindBuffer(GL_ARRAY_BUFFER, VBO);
  glVertexAttribPointer(static_cast<GLuint>(location), 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  glEnableVertexAttribArray(static_cast<GLuint>(location));
  return location;
}

TGLClearArea::TGLClearArea(float AZ) : TGLRect(AZ) {
  Colour = static_cast<int32_t>(TColorVesk::Create(uint8_t(38), uint8_t(38), uint8_t(38)).IntColor);
  Transparency = 0.25f;
  // Looked up once, here: without a shader manager the pointer stays null and Render fills
  // nothing.
  Shader = ShaderManager ? ShaderManager->GetShader(shNoTransform) : nullptr;
}

void TGLClearArea::glSetColour() {
  const TColorVesk colour{static_cast<uint32_t>(Colour)};
  const GLint location = Shader ? Shader->GetUniformLocation("glcolour") : -1;
  if (location >= 0) glUniform4f(location, colour.ValRed(), colour.ValGreen(), colour.ValBlue(), 1 - Transparency);
}

void TGLClearArea::Render(const TGLUniforms&) {
  int location = -1;
  if (GetVisible()) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    location = glBindPosition();
    if (Shader) {
      // The program must be in use before glSetColour, because glUniform4f acts on the current
      // program.
      Shader->Use();
      glSetColour();
      // The corners run round the edge, so the fan makes two triangles, 0-1-2 and 0-2-3.
      glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }
  }
  // Still negative when the panel is hidden or nothing was bound, so only an array that was
  // enabled is disabled.
  if (location >= 0) glDisableVertexAttribArray(static_cast<GLuint>(location));
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDisable(GL_BLEND);
}

void TGLClearArea::StreamData(TModeRW Action, TFileVersion, TStream& Stream) {
  // A stream that ends early leaves the fields not read as they were.
  if (Action == rwWrite || Stream.BytesLeft() >= static_cast<int64_t>(sizeof(Colour)))
    StreamValue(Action, Stream, Colour);
  if (Action == rwWrite || Stream.BytesLeft() >= static_cast<int64_t>(sizeof(Transparency)))
    StreamValue(Action, Stream, Transparency);
}
