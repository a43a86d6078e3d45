/*
 * Sends a named matrix to a shader, which must be the program in use because glUniform calls write
 * to the current one.
 */
#include "render/UniformMatrix.h"

#include <GL/gl.h>
#include <GL/glext.h>

void TUniformMatrix::GenerateMatrix() { FMatrix = TMatrix3D::Identity(); }

void TUniformMatrix::SetUniforms(IShader& Shader) {
  const GLint location = Shader.GetUniformLocation(Name.constData());
  // GL_FALSE passes the elements in memory order, without transposing them.
  if (location >= 0) glUniformMatrix4fv(location, 1, GL_FALSE, &GLMatrix().m[0][0]);
  if (Name != "view") return;
  const GLint origin = Shader.GetUniformLocation("vieworigin");
  const TPoint3D o = GLOrigin();
  if (origin >= 0) glUniform3f(origin, o.X, o.Y, o.Z);
}
