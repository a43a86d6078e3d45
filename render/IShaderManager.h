// The registry of the five shader programs shared by all views.
#pragma once

#include <memory>

class IShader;

// Shader IDs; they are fixed by the order in which the manager builds them.
enum TShaderID : int {
  shFont = 0,         // textured glyph quads
  shNoTransform = 1,  // untransformed screen-space overlays
  shVertex = 2,       // points and lines
  shVertexOffset = 3, // lines pulled slightly towards the eye
  shElement = 4       // lit, per-vertex coloured triangles
};

class IShaderManager {
 public:
  virtual ~IShaderManager() = default;
  // The shader of an ID from 0 to 4.
  virtual IShader* GetShader(int ShaderID) = 0;
};

// The program's one shader manager: empty until the first view initialises
// its GL context (GLInit), then shared by every view. It belongs to the UI
// thread, where all GL work runs, and is not locked; making it elsewhere
// raises EVesk.
extern std::shared_ptr<IShaderManager> ShaderManager;
