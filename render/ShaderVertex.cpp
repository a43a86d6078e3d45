/*
 * Transforms points and lines and colours them with glcolour. The Colour varying declared here
 * feeds the base fragment stage, also for the derived offset program.
 */
#include "render/ShaderVertex.h"

std::string TShaderVertex::VertexDeclarations() const {
  return TShader::VertexDeclarations() +
         "varying vec4 Colour;\n"
         "varying vec4 CoOrd;\n";
}

std::string TShaderVertex::VertexSource() const {
  return VertexDeclarations() +
         "void main()\n"
         "{\n"
         "  gl_Position = projection * EyePosition();\n"
         "  Colour = glcolour;\n"
         "}\n";
}
