#include "render/GLInit.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "core/Platform.h"
#include "render/ShaderManager.h"

void GLInit(TColor Colour) {
  RequireUIThread("The shader manager");
  // A view drawing into a framebuffer object (an offscreen target, or a
  // widget's own framebuffer) has no back buffer to select.
  GLint framebuffer = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  if (framebuffer == 0) glDrawBuffer(GL_BACK);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glShadeModel(GL_SMOOTH);
  glClearDepth(1.0);
  glDisable(GL_TEXTURE_2D);
  const TColorVesk colour{static_cast<uint32_t>(Colour)};
  glClearColor(colour.ValRed(), colour.ValGreen(), colour.ValBlue(), 1.0f);
  if (!ShaderManager) ShaderManager = std::make_shared<TShaderManager>();
}
