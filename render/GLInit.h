// The one-time GL set-up of a view when its context is first made current.
#pragma once

#include "core/Vars.h"

// Sets the view's initial GL state (back buffer when drawing to a window,
// depth test with GL_LEQUAL, smooth shading, clear depth 1, 2-D texturing off,
// clear colour from the view's colour) and creates the program's shader
// manager when there is none yet; later views reuse it. Raises EShaderError
// when a shader program cannot be built, and EVesk off the UI thread.
void GLInit(TColor Colour);
