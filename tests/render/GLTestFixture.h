// A headless GL context with the view's one-time set-up, the uniforms of a
// pixel-unit view, and helpers to look at what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <climits>
#include <memory>

#include "render/IShader.h"
#include "tests/support/EglContext.h"

// Pixels in GL order: x right, y up, both ends inclusive.
struct TPixelBox {
  int Left = INT_MAX, Bottom = INT_MAX, Right = INT_MIN, Top = INT_MIN;

  bool Empty() const { return Right < Left; }
  float CentreX() const { return 0.5f * static_cast<float>(Left + Right + 1); }
  float CentreY() const { return 0.5f * static_cast<float>(Bottom + Top + 1); }
  int Width() const { return Right - Left + 1; }
  int Height() const { return Top - Bottom + 1; }
};

class TGLTest : public ::testing::Test {
 protected:
  static constexpr int Width = 256;
  static constexpr int Height = 128;

  // A context of Width x Height cleared to black, GLInit run.
  void SetUp() override;
  // Frees fonts and shaders while the context is still current.
  void TearDown() override;

  // Model and view identity; an orthographic projection that maps GL x, y to
  // pixels (origin bottom left) and z from -10 (far) to 10 (near).
  TGLUniforms PixelUniforms() const;
  static TMatrix3D Ortho(float Left, float Right, float Bottom, float Top, float Near, float Far);
  void Clear(float Red = 0, float Green = 0, float Blue = 0);
  // Red, green, blue of a pixel (origin bottom left).
  uint32_t RGB(int X, int Y) { return FContext->Pixel(X, Y) >> 8; }
  // The box of pixels whose channel (0 red, 1 green, 2 blue) exceeds the
  // threshold.
  TPixelBox InkBox(int Channel = 0, int Threshold = 128);
  // Saves the frame as <name>.png into the folder named by VESK_TEST_IMAGES, if set.
  void SaveImage(const QString& Name);
  // Every GL error since the last call, as text; empty when there was none.
  static QString GLErrors();

  std::unique_ptr<TEglContext> FContext;
};
