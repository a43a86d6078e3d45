#include "render/ShaderElement.h"

std::string TShaderElement::VertexSource() const {
  return TShader::VertexDeclarations() +
         "attribute vec3 normal;\n"
         "attribute vec3 colour;\n"
         "varying vec3 Normal;\n"
         "varying vec3 Colour;\n"
         "void main()\n"
         "{\n"
         "  gl_Position = projection * EyePosition();\n"
         "  Normal = normal;\n"
         "  Colour = colour;\n"
         "}\n";
}

std::string TShaderElement::FragmentSource() const {
  return "varying vec3 Normal;\n"
         "varying vec3 Colour;\n"
         "uniform float Opacity;\n"
         "uniform float intensityambient;\n"
         "uniform float intensitydiffuse;\n"
         "uniform vec3 lightdir;\n"
         "void main()\n"
         "{\n"
         "  float diffuse = intensitydiffuse * max(dot(Normal, lightdir), 0.0);\n"
         "  gl_FragColor = vec4((intensityambient + diffuse) * Colour, Opacity);\n"
         "}\n";
}
