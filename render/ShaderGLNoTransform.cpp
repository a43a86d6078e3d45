/*
 * Passes positions on with w = 1, so x and y from -1 to 1 span the viewport, and paints them in
 * one colour.
 */
#include "render/ShaderGLNoTransform.h"

std::string TShaderNoTransform::VertexSource() const {
  return "attribute vec3 position;\n"
         "void main()\n"
         "{\n"
         "  gl_Position = vec4(position, 1.0);\n"
         "}\n";
}

std::string TShaderNoTransform::FragmentSource() const {
  return "uniform vec4 glcolour;\n"
         "void main()\n"
         "{\n"
         "  gl_FragColor = glcolour;\n"
         "}\n";
}
