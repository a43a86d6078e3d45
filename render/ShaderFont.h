// The textured program of text: glyph coverage from the red channel of the
// glyph texture becomes the alpha of the text colour.
#pragma once

#include "render/Shader.h"

class TShaderFont : public TShader {
  friend class TShader;

 protected:
  TShaderFont() = default;
  std::string FragmentSource() const override;
  std::string VertexSource() const override;
  QString ProgramName() const override { return QStringLiteral("text"); }
};
