// The untransformed program of screen-space overlays: positions are clip
// coordinates, the colour is "glcolour".
#pragma once

#include "render/Shader.h"

class TShaderNoTransform : public TShader {
  friend class TShader;

 protected:
  TShaderNoTransform() = default;
  std::string FragmentSource() const override;
  std::string VertexSource() const override;
  QString ProgramName() const override { return QStringLiteral("screen overlay"); }
};
