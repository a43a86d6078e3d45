// The orientation arrows of the 3D views: where they land on the screen for
// a camera, their size whatever the window, and their part of the GL state.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "core/HelperVCL.h"
#include "render/AxesArrow.h"
#include "render/GLFontManager.h"
#include "render/GLInit.h"
#include "render/IShaderManager.h"
#include "tests/render/GLTestFixture.h"

namespace {
class AxesArrowTest : public TGLTest {
 protected:
  void TearDown() override {
    TAxesArrowParams::Reset();
    TGLTest::TearDown();
  }

  void Resize(int AWidth, int AHeight) {
    FinaliseFonts();
    ShaderManager.reset();
    FContext.reset();
    FContext = std::make_unique<TEglContext>(AWidth, AHeight);
    GLInit(0);
    Clear();
  }

  // The host's parameters for a camera at Eye looking at the origin.
  TAxesArrowParams Params(const TCoOrd& Eye) {
    TAxesArrowParams params;
    params.AspectRatio = [this] { return static_cast<float>(FContext->Width()) / static_cast<float>(FContext->Height()); };
    params.Width = [this] { return FContext->Width(); };
    params.ViewFrom = [Eye] { return Eye; };
    params.ViewTo = [] { return TCoOrd(0, 0, 0); };
    return params;
  }

  // Where the arrows start: 0.85 of the way from the centre to the lower
  // left corner; and how long an arrow is in pixels.
  float OriginX() const { return 0.075f * static_cast<float>(FContext->Width()); }
  float OriginY() const { return 0.075f * static_cast<float>(FContext->Height()); }
  static float LengthPixels() { return 0.08f * static_cast<float>(TAxesArrowParams::ScreenWidth()) / 2; }

  int InkIn(int Left, int Bottom, int Right, int Top) {
    int count = 0;
    for (int x = Left; x <= Right; ++x)
      for (int y = Bottom; y <= Top; ++y)
        if ((RGB(x, y) >> 16) > 128) ++count;
    return count;
  }
};

GLint AxesArrowDepthFunction() {
  GLint function = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &function);
  return function;
}
}  // namespace

TEST(AxesArrowParams, ScaleAndDirection) {
  TAxesArrowParams params;
  EXPECT_EQ(params.Colour, clSilver);
  EXPECT_TRUE(params.Visible);
  EXPECT_EQ(params.Scale, 1);
  int width = 400;
  params.Width = [&] { return width; };
  params.AspectRatio = [] { return 2.0f; };
  const float scale = params.WindowScale();
  EXPECT_FLOAT_EQ(scale, static_cast<float>(TAxesArrowParams::ScreenWidth()) / 400);
  width = 800;
  EXPECT_FLOAT_EQ(params.WindowScale(), scale / 2);  // twice the window, half the scale: same pixels
  EXPECT_FLOAT_EQ(params.ProjectionScale().Y, scale);
  EXPECT_EQ(params.ProjectionScale().Z, 0);
  width = 0;
  EXPECT_EQ(params.WindowScale(), 0);

  params.ViewFrom = [] { return TCoOrd(103, 204, 5); };
  params.ViewTo = [] { return TCoOrd(100, 200, 5); };
  EXPECT_EQ(params.ViewVector(), TCoOrd(0.6, 0.8, 0));

  TAxesArrowParams::DefaultColour = clRed;
  TAxesArrowParams::DefaultVisible = false;
  TAxesArrowParams later;
  EXPECT_EQ(later.Colour, clRed);
  EXPECT_FALSE(later.Visible);
  TAxesArrowParams::Reset();
  EXPECT_EQ(TAxesArrowParams::DefaultColour, clSilver);
  EXPECT_TRUE(TAxesArrowParams::DefaultVisible);
}

TEST_F(AxesArrowTest, LookingStraightDownXPointsRightAndYUp) {
  TAxesArrow arrows(Params({0, 0, 500}), ShaderManager->GetShader(shVertex));
  glDepthFunc(GL_GREATER);
  arrows.Render();
  EXPECT_EQ(AxesArrowDepthFunction(), GL_LEQUAL);
  SaveImage(QStringLiteral("axes-arrow-plan"));

  const TPixelBox ink = InkBox();
  ASSERT_FALSE(ink.Empty());
  const float length = LengthPixels();
  EXPECT_NEAR(ink.Right + 1, OriginX() + length, 2);
  EXPECT_NEAR(ink.Top + 1, OriginY() + length, 2);  // as long up as across
  EXPECT_GT(InkIn(static_cast<int>(OriginX() + 10), static_cast<int>(OriginY()) - 1,
                  static_cast<int>(OriginX() + 30), static_cast<int>(OriginY())), 0);  // x shaft
  EXPECT_GT(InkIn(static_cast<int>(OriginX()) - 1, static_cast<int>(OriginY() + 10), static_cast<int>(OriginX()),
                  static_cast<int>(OriginY() + 30)), 0);  // y shaft
  // The "x" label stands above the tip of the x arrow.
  EXPECT_GT(InkIn(static_cast<int>(OriginX() + length - 12), static_cast<int>(OriginY() + 8),
                  static_cast<int>(OriginX() + length), static_cast<int>(OriginY() + 20)), 3);
  EXPECT_EQ(InkIn(Width / 2, Height / 2, Width - 1, Height - 1), 0);
}

TEST_F(AxesArrowTest, TurnsWithTheCameraDirection) {
  // From the south and above: x still right, z up the screen, y up but
  // foreshortened.
  TAxesArrow arrows(Params({0, -100, 50}), ShaderManager->GetShader(shVertex));
  arrows.Render();
  SaveImage(QStringLiteral("axes-arrow-south"));
  const TPixelBox ink = InkBox();
  const float length = LengthPixels();
  EXPECT_NEAR(ink.Right + 1, OriginX() + length, 2);
  EXPECT_NEAR(ink.Top + 1, OriginY() + length * 2 / std::sqrt(5.0f), 3);
  // The y arrow's tip, half as high as the z arrow's, shows as its head.
  EXPECT_GT(InkIn(static_cast<int>(OriginX()) - 4, static_cast<int>(OriginY() + length / std::sqrt(5.0f)) - 4,
                  static_cast<int>(OriginX()) + 4, static_cast<int>(OriginY() + length / std::sqrt(5.0f))),
            0);
}

TEST_F(AxesArrowTest, KeepsItsPixelSizeInAWiderWindow) {
  for (int width : {256, 512}) {
    Resize(width, 128);
    TAxesArrow arrows(Params({0, 0, 500}), ShaderManager->GetShader(shVertex));
    arrows.Render();
    const TPixelBox ink = InkBox();
    EXPECT_NEAR(ink.Right + 1 - OriginX(), LengthPixels(), 2) << width;
    EXPECT_NEAR(ink.Top + 1 - OriginY(), LengthPixels(), 2) << width;
  }
}

TEST_F(AxesArrowTest, HiddenArrowsLeaveTheFrameAndTheDepthTest) {
  TAxesArrow arrows(Params({0, 0, 500}), ShaderManager->GetShader(shVertex));
  arrows.SetVisible(false);
  glDepthFunc(GL_GREATER);
  arrows.Render();
  EXPECT_EQ(AxesArrowDepthFunction(), GL_GREATER);
  EXPECT_TRUE(InkBox(0, 0).Empty());
  glDepthFunc(GL_LEQUAL);

  // Recoloured, then reset to silver and visible.
  arrows.SetVisible(true);
  arrows.SetColour(clRed);
  arrows.Render();
  EXPECT_FALSE(InkBox(0).Empty());
  EXPECT_TRUE(InkBox(1).Empty());
  Clear();
  arrows.SetVisible(false);
  arrows.Reset();
  EXPECT_TRUE(arrows.Visible());
  EXPECT_EQ(arrows.Colour(), clSilver);
  arrows.Render();
  EXPECT_FALSE(InkBox(1).Empty());
}
