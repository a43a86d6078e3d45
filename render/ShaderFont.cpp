/*
 * Draws textured glyphs at positions transformed like those of the other map programs, tinted with
 * one text colour.
 */
#include "render/ShaderFont.h"

// Spells out the same steps as EyePosition instead of using the shared declarations, so a change
// to that transform must be repeated here.
std::string TShaderFont::VertexSource() const {
  return "attribute vec3 position;\n"
         "attribute vec2 texcoord;\n"
         "varying vec2 TexCoords;\n"
         "uniform mat4 projection;\n"
         "uniform mat4 view;\n"
         "uniform mat4 model;\n"
         "uniform vec3 vieworigin;\n"
         "void main()\n"
         "{\n"
         "  vec4 world = model * vec4(position, 1.0);\n"
         "  gl_Position = projection * (view * vec4(world.xyz - vieworigin * world.w, world.w));\n"
         "  TexCoords = texcoord;\n"
         "}\n";
}

// The alpha of textColor is ignored: a coverage of 0.5 gives alpha 0.5 for any text colour.
std::string TShaderFont::FragmentSource() const {
  // The glyph's coverage (red channel of the texture) becomes the alpha.
  return "varying vec2 TexCoords;\n"
         "uniform sampler2D text;\n"
         "uniform vec4 textColor;\n"
         "void main()\n"
         "{\n"
         "  vec4 sampled = vec4(1.0, 1.0, 1.0, texture2D(text, TexCoords).r);\n"
         "  gl_FragColor = vec4(textColor.r, textColor.g, textColor.b, 1.0) * sampled;\n"
         "}\n";
}
