/*
 * Keeps x, y, z vertices in one GL buffer and draws them as points or lines. Setting a shader
 * links the buffer to the shader's position attribute, the Render calls draw VBOCount vertices,
 * and a null shader undoes the link. Every step needs the GL context that owns the buffer,
 * destruction included.
 */
#include "render/GLBO.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "render/IShader.h"

TGLBO::TGLBO() { CreateBuffers(); }

TGLBO::~TGLBO() { TGLBO::DeleteBuffers(); }

void TGLBO::ReleaseAttributes() {
  if (VBOIndex >= 0) {
    glDisableVertexAttribArray(static_cast<GLuint>(VBOIndex));
    VBOIndex = -1;
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TGLBO::CreateBuffers() { glGenBuffers(1, &VBO); }

void TGLBO::DeleteBuffers() {
  if (VBO) glDeleteBuffers(1, &VBO);
  // Zero marks the buffer as gone, so a second call deletes nothing.
  VBO = 0;
}

void TGLBO::SetAttributeIndices(IShader& Shader) { VBOIndex = Shader.GetPositionAttribute(); }

void TGLBO::BindAttributes() {
  // A negative location means no attribute to bind.
  if (VBOIndex >= 0) BindVBO(VBOIndex);
}

void TGLBO::SetVBO(const std::vector<float>& Vertices) {
  // Ten floats count as 3 vertices; the tenth is sent but not drawn.
  VBOCount = static_cast<int>(Vertices.size() / 3);
  glBindBuffer(GL_ARRAY_BUFFER, VBO);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Vertices.size() * sizeof(float)),
               Vertices.empty() ? nullptr : Vertices.data(), GL_DYNAMIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TGLBO::SetVBOPieces(std::span<std::vector<float>* const> Pieces) {
  std::size_t floats = 0;
  for (const std::vector<float>* piece : Pieces) floats += piece->size();
  VBOCount = static_cast<int>(floats / 3);
  glBindBuffer(GL_ARRAY_BUFFER, VBO);
  // Reserves the full size without data, since glBufferSubData can only fill existing storage.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floats * sizeof(float)), nullptr, GL_DYNAMIC_DRAW);
  std::size_t at = 0;
  for (std::vector<float>* piece : Pieces) {
    if (!piece->empty())
      glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at * sizeof(float)),
                      static_cast<GLsizeiptr>(piece->size() * sizeof(float)), piece->data());
    at += piece->size();
    // Swapping with an empty vector frees the memory, which clear() would keep; the size is added
    // before this.
    std::vector<float>().swap(*piece);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TGLBO::BindVBO(int Index) {
  // glVertexAttribPointer records the buffer bound at the time, so binding comes first.
  glBindBuffer(GL_ARRAY_BUFFER, VBO);
  glVertexAttribPointer(static_cast<GLuint>(Index), 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  glEnableVertexAttribArray(static_cast<GLuint>(Index));
}

void TGLBO::ClearVBO(int Index) {
  glDisableVertexAttribArray(static_cast<GLuint>(Index));
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TGLBO::SetShader(IShader* Value) {
  if (!Value) {
    ReleaseAttributes();
    return;
  }
  Value->Use();
  SetAttributeIndices(*Value);
  BindAttributes();
}

void TGLBO::RenderPoints() { glDrawArrays(GL_POINTS, 0, VBOCount); }

void TGLBO::RenderLines() { glDrawArrays(GL_LINES, 0, VBOCount); }

void TGLBO::RenderLineStrip() { glDrawArrays(GL_LINE_STRIP, 0, VBOCount); }

void TGLBO::RenderLineLoop() { glDrawArrays(GL_LINE_LOOP, 0, VBOCount); }
