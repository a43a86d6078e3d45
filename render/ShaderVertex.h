// The standard transformed program of points and lines.
#pragma once

#include "render/Shader.h"

class TShaderVertex : public TShader {
  friend class TShader;

 protected:
  TShaderVertex() = default;
  std::string VertexSource() const override;
  std::string VertexDeclarations() const override;
  QString ProgramName() const override { return QStringLiteral("line"); }
};
