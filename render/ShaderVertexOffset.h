// The line program whose vertices are pulled slightly towards the eye, so that
// lines lying on a surface are drawn in front of it.
#pragma once

#include "render/ShaderVertex.h"

class TShaderVertexOffset : public TShaderVertex {
  friend class TShader;

 protected:
  TShaderVertexOffset() = default;
  std::string VertexSource() const override;
  QString ProgramName() const override { return QStringLiteral("offset line"); }
};
