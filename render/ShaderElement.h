// The lit program of shaded triangles: per-vertex normals and colours, an
// ambient and a diffuse intensity and a light direction.
#pragma once

#include "render/Shader.h"

class TShaderElement : public TShader {
  friend class TShader;

 protected:
  TShaderElement() = default;
  std::string FragmentSource() const override;
  std::string VertexSource() const override;
  QString ProgramName() const override { return QStringLiteral("shaded triangle"); }
};
