// The GL side of the plane's triangle list: the fills of its buffers only.
#include "render/IShaderManager.h"
#include "waterplanes/ElementPlane.h"

void TListElementPlane::Render(const TGLUniforms& Uniforms) {
  if (!Shader) return;
  for (const auto& buffer : Buffers) {
    if (!buffer->GetVisible()) continue;
    Shader->Use();
    Shader->SetUniforms(Uniforms);
    RenderFill(*buffer);
  }
}
