// A headless OpenGL context (EGL surfaceless, compatibility profile) drawing
// into a framebuffer object, for tests that render and read pixels back.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>

class TEglContext {
 public:
  // Creates the context and a Width x Height colour + depth/stencil target,
  // and makes it current. Raises std::runtime_error when GL is unavailable.
  TEglContext(int Width, int Height);
  ~TEglContext();
  TEglContext(const TEglContext&) = delete;
  TEglContext& operator=(const TEglContext&) = delete;

  void MakeCurrent();
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // RGBA of one pixel, origin at the bottom left as GL counts.
  uint32_t Pixel(int X, int Y);
  // The whole target, top row first.
  QImage Image();
  QString Renderer() const;

 private:
  void* FDisplay = nullptr;
  void* FContext = nullptr;
  unsigned FFramebuffer = 0, FColour = 0, FDepth = 0;
  int FWidth, FHeight;
};
