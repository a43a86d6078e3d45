/*
 * Builds the shader programs on the UI thread and lends them out by ID. The manager keeps
 * ownership, so a pointer from GetShader is valid only while the manager lives.
 */
#include "render/ShaderManager.h"

#include "core/Platform.h"
#include "render/ShaderElement.h"
#include "render/ShaderFont.h"
#include "render/ShaderGLNoTransform.h"
#include "render/ShaderVertexOffset.h"

std::shared_ptr<IShaderManager> ShaderManager;

TShaderManager::TShaderManager() {
  RequireUIThread("The shader manager");
  // Each slot is the ID that GetShader takes. If a later program fails, those already built are
  // freed with the array.
  FShader[shFont] = TShader::Create<TShaderFont>();
  FShader[shNoTransform] = TShader::Create<TShaderNoTransform>();
  FShader[shVertex] = TShader::Create<TShaderVertex>();
  FShader[shVertexOffset] = TShader::Create<TShaderVertexOffset>();
  FShader[shElement] = TShader::Create<TShaderElement>();
}

TShaderManager::~TShaderManager() {
  for (auto& shader : FShader) shader.reset();
}

IShader* TShaderManager::GetShader(int ShaderID) {
  if (ShaderID < 0 || ShaderID >= static_cast<int>(FShader.size())) return nullptr;
  return FShader[static_cast<size_t>(ShaderID)].get();
}
