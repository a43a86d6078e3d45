// The shader manager: builds the five programs once and owns them.
#pragma once

#include <array>
#include <memory>

#include "render/IShaderManager.h"

class TShader;

class TShaderManager : public IShaderManager {
 public:
  // Builds the font, no-transform, vertex, vertex-offset and element programs
  // in that order (their IDs 0 to 4). A GL context must be current; raises
  // EShaderError when a program cannot be built.
  TShaderManager();
  ~TShaderManager() override;

  // The shader of that ID; nullptr outside 0 to 4.
  IShader* GetShader(int ShaderID) override;

 private:
  std::array<std::unique_ptr<TShader>, 5> FShader;
};
