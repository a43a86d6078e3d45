#include "render/ShaderVertexOffset.h"

std::string TShaderVertexOffset::VertexSource() const {
  // The eye-space depth shrinks by 0.05 %, which brings a line lying on a
  // surface just in front of it.
  return VertexDeclarations() +
         "void main()\n"
         "{\n"
         "  vec4 eye = EyePosition();\n"
         "  eye = eye * vec4(1.0, 1.0, 0.9995, 1.0);\n"
         "  gl_Position = projection * eye;\n"
         "  Colour = glcolour;\n"
         "}\n";
}
