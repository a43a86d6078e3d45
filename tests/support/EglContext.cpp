/*
 * Opens a desktop OpenGL context with no window behind it and gives it a framebuffer object to
 * draw into. The constructor's order matters: display, config, API, context, MakeCurrent, and only
 * then the GL objects, since GL calls need a current context. Pixel and Image read whichever
 * context and framebuffer are bound at that moment, so a test that switched either one calls
 * MakeCurrent before reading.
 */
#include "tests/support/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <stdexcept>
#include <string>

TEglContext::TEglContext(int Width, int Height) : FWidth(Width), FHeight(Height) {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) throw std::runtime_error("eglGetPlatformDisplayEXT is missing");
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
    throw std::runtime_error("no surfaceless EGL display");
  FDisplay = display;
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                     EGL_NONE};
  EGLConfig config;
  EGLint count = 0;
  if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
    throw std::runtime_error("no EGL config for desktop OpenGL");
  // EGL starts out bound to OpenGL ES; without this call eglCreateContext would not be asked for a
  // desktop context, which the profile mask below belongs to.
  eglBindAPI(EGL_OPENGL_API);
  const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                      EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) throw std::runtime_error("cannot create an OpenGL context");
  FContext = context;
  // FFramebuffer is still 0 here, so this binds the context alone and the framebuffer is made and
  // bound below.
  MakeCurrent();

  glGenFramebuffers(1, &FFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, FFramebuffer);
  glGenRenderbuffers(1, &FColour);
  glBindRenderbuffer(GL_RENDERBUFFER, FColour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, Width, Height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, FColour);
  glGenRenderbuffers(1, &FDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, FDepth);
  // Depth and stencil share one renderbuffer, attached to both points at once, in the same size as
  // the colour buffer.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, Width, Height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, FDepth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw std::runtime_error("framebuffer incomplete");
  // A context first made current without a surface starts with an empty viewport, so nothing would
  // be drawn until this is set.
  glViewport(0, 0, Width, Height);
}

TEglContext::~TEglContext() {
  auto display = static_cast<EGLDisplay>(FDisplay);
  if (FContext) {
    // The deletes act on the current context, and another one may be current by now.
    MakeCurrent();
    glDeleteRenderbuffers(1, &FDepth);
    glDeleteRenderbuffers(1, &FColour);
    glDeleteFramebuffers(1, &FFramebuffer);
    // EGL puts off destroying a context while it is current, so it is released first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, static_cast<EGLContext>(FContext));
  }
  // The display stays initialised: terminating it unloads the driver, and
  // later contexts of the same test program would load it again.
}

void TEglContext::MakeCurrent() {
  if (!eglMakeCurrent(static_cast<EGLDisplay>(FDisplay), EGL_NO_SURFACE, EGL_NO_SURFACE,
                      static_cast<EGLContext>(FContext)))
    throw std::runtime_error("eglMakeCurrent failed");
  // Undoes a framebuffer binding that a test left behind.
  if (FFramebuffer) glBindFramebuffer(GL_FRAMEBUFFER, FFramebuffer);
}

uint32_t TEglContext::Pixel(int X, int Y) {
  glFinish();
  uint8_t rgba[4] = {};
  glReadPixels(X, Y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // Red lands in the highest byte and alpha in the lowest: 255, 128, 0, 255 gives 0xFF8000FF.
  return (uint32_t(rgba[0]) << 24) | (uint32_t(rgba[1]) << 16) | (uint32_t(rgba[2]) << 8) | rgba[3];
}

QImage TEglContext::Image() {
  glFinish();
  QImage image(FWidth, FHeight, QImage::Format_RGBA8888);
  // Four bytes a pixel leave no row padding on either side, so GL's rows fit the image's memory
  // exactly.
  glReadPixels(0, 0, FWidth, FHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
  // GL delivers the bottom row first; mirrored flips the image vertically by default.
  return image.mirrored();
}

QString TEglContext::Renderer() const {
  return QString::fromLatin1(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}
