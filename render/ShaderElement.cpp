/*
 * Supplies the two stages of the lit triangle program. The vertex stage restores a full normal
 * from its two folded components and hands it on with the colour; the fragment stage scales the
 * interpolated colour by ambient plus diffuse light.
 */
#include "render/ShaderElement.h"

// For example, folded (32767, 32767) gives e = (1, 1) and z = -1, which unfolds to the normal (0,
// 0, -1).
std::string TShaderElement::VertexSource() const {
  // The normal comes folded onto the octahedron in two steps of 1/32767
  // (TGLNormalColour): unfolded here, its lower half across the edges.
  return TShader::VertexDeclarations() +
         "attribute vec2 normal;\n"
         "attribute vec3 colour;\n"
         "varying vec3 Normal;\n"
         "varying vec3 Colour;\n"
         "vec3 Unfold(vec2 folded)\n"
         "{\n"
         "  vec2 e = folded / 32767.0;\n"
         "  vec3 n = vec3(e, 1.0 - abs(e.x) - abs(e.y));\n"
         "  if (n.z < 0.0)\n"
         "    n.xy = (1.0 - abs(n.yx)) * vec2(n.x >= 0.0 ? 1.0 : -1.0, n.y >= 0.0 ? 1.0 : -1.0);\n"
         "  return normalize(n);\n"
         "}\n"
         "void main()\n"
         "{\n"
         "  gl_Position = projection * EyePosition();\n"
         "  Normal = Unfold(normal);\n"
         "  Colour = colour;\n"
         "}\n";
}

// Normals are not turned by the model matrix, so lightdir must be given in their space. Faces
// turned away from the light keep the ambient part alone.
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
