// The view matrices at work: a disc drawn through the cameras and
// projections, read back as pixels, in windows of several shapes.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "core/HelperVCL.h"
#include "render/GLBOShape.h"
#include "render/GLFontManager.h"
#include "render/GLInit.h"
#include "render/IShaderManager.h"
#include "render/Matrix3D.h"
#include "render/Sphere.h"
#include "render/UniformModel.h"
#include "render/UniformProjection.h"
#include "render/UniformView.h"
#include "tests/render/GLTestFixture.h"

namespace {
constexpr double ViewRenderPi = std::numbers::pi;

// A 3D view as the surface editor sets one up: view and data spheres of
// radius 100 at the origin, a camera, its projection and a model uniform,
// in a window of the given size.
class ViewRenderTest : public TGLTest {
 protected:
  enum TCamera { cPlan, cPerspective };

  void Resize(int AWidth, int AHeight) {
    FinaliseFonts();
    ShaderManager.reset();
    FContext.reset();
    FContext = std::make_unique<TEglContext>(AWidth, AHeight);
    GLInit(0);
    Clear();
    WindowWidth = AWidth;
    WindowAspect = static_cast<float>(AWidth) / static_cast<float>(AHeight);
  }

  // Sets camera and projection up as the host does when the window or the
  // camera changes.
  void SetView(TCamera Camera, const TGLMargins& Margins, double Vertical = -ViewRenderPi / 2, double Horizontal = ViewRenderPi / 4) {
    if (Camera == cPlan) {
      auto plan = std::make_shared<TGLUniformViewPlan>(SphereView);
      plan->SetDistance(500);
      View = plan;
      Projection = std::make_shared<TGLUniformProjectionOrthographic>(SphereView, SphereData);
    } else {
      auto perspective = std::make_shared<TGLUniformViewPerspective>(SphereView, SphereData);
      perspective->SetViewDistAngle(100, Vertical, Horizontal);
      perspective->SetView();
      View = perspective;
      Projection = std::make_shared<TGLUniformProjectionPerspective>(SphereView, SphereData);
    }
    View->GenerateMatrix();
    Projection->SetWidthWin(&WindowWidth);
    Projection->SetAspectRatioWin(&WindowAspect);
    Projection->SetGLMargins(Margins);
    Projection->SetView(Model->GetScaleZ(), static_cast<float>(View->GetDistance()));
    Projection->GenerateMatrix();
  }

  TGLUniforms Uniforms() const { return {Model, View, Projection, nullptr}; }

  // Model . View . Projection: world to clip coordinates.
  TMatrix3D Matrix() const {
    using namespace TMatrix3DHelper;
    return Multiply(Multiply(Model->GetMatrix(), View->GetMatrix()), Projection->GetMatrix());
  }

  // A filled red disc of the radius at the centre.
  void DrawDisc(double Radius, const TCoOrd& Centre = {}) {
    TGLBOShape disc;
    disc.SetBO(TDisc(static_cast<float>(Radius), Centre).GetBO(TMatrix3D::Identity(), eoAntiClockwise, 0));
    IShader& shader = *ShaderManager->GetShader(shVertex);
    disc.SetShader(&shader);
    shader.SetUniforms(Uniforms());
    shader.SetColour(clRed);
    disc.RenderFill();
    disc.SetShader(nullptr);
  }

  // Window pixel (origin bottom left) of a world point, fractional.
  TPointF PixelOf(const TCoOrd& P) const {
    const TPoint3D ndc = TMatrix3DHelper::TransformPoint(P.GLCoOrd(), Matrix());
    return {(ndc.X + 1) * 0.5f * static_cast<float>(FContext->Width()),
            (ndc.Y + 1) * 0.5f * static_cast<float>(FContext->Height())};
  }

  // The world point under a pixel's centre at the depth drawn there: the GL
  // coordinate the view passes on a mouse event, through the inverse matrix.
  TPoint3D WorldUnder(int X, int Y) {
    float depth = 0;
    glReadPixels(X, Y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    const TPoint3D gl{2 * (static_cast<float>(X) + 0.5f) / static_cast<float>(FContext->Width()) - 1,
                      2 * (static_cast<float>(Y) + 0.5f) / static_cast<float>(FContext->Height()) - 1,
                      2 * depth - 1};
    return TMatrix3DHelper::TransformPoint(gl, TMatrix3DHelper::Inverse(Matrix()));
  }

  int WindowWidth = Width;
  float WindowAspect = static_cast<float>(Width) / static_cast<float>(Height);
  std::shared_ptr<TSphere> SphereView = MakeSphere();
  std::shared_ptr<TSphere> SphereData = MakeSphere();
  std::shared_ptr<TGLUniformModel> Model = std::make_shared<TGLUniformModel>(1.0f, [] { return TCoOrd(); });
  std::shared_ptr<IGLUniformView> View;
  std::shared_ptr<IGLUniformProjection> Projection;

 private:
  static std::shared_ptr<TSphere> MakeSphere() {
    auto sphere = std::make_shared<TSphere>();
    sphere->SetRadius(100);
    return sphere;
  }
};
}  // namespace

TEST_F(ViewRenderTest, CircleStaysRoundInEveryProjectionAndWindowShape) {
  struct Window {
    int Width, Height;
  } windows[] = {{256, 128}, {128, 256}, {200, 200}};
  struct Case {
    const char* Name;
    TCamera Camera;
    TGLMargins Margins;
  } cases[] = {
      {"plan", cPlan, TGLMargins()},
      {"plan, axis margins", cPlan, TGLMargins::Create(0.4f, 0.1f, 0.05f, 0.3f)},
      {"perspective from above", cPerspective, TGLMargins()},
      {"perspective from above, axis margins", cPerspective, TGLMargins::Create(0.4f, 0.1f, 0.05f, 0.3f)},
  };
  for (const Window& w : windows)
    for (const Case& c : cases) {
      Resize(w.Width, w.Height);
      SetView(c.Camera, c.Margins);
      DrawDisc(50);
      const TPixelBox ink = InkBox();
      const std::string where = std::string(c.Name) + " in " + std::to_string(w.Width) + "x" + std::to_string(w.Height);
      ASSERT_FALSE(ink.Empty()) << where;
      EXPECT_NEAR(ink.Width(), ink.Height(), 1) << where;
      // The view sphere (radius 100) fills the render width: the disc half of it.
      const float renderPixels = Projection->GLRenderWidth() / 2 * static_cast<float>(w.Width);
      EXPECT_NEAR(ink.Width(), renderPixels / 2, 2) << where;
      EXPECT_NEAR(ink.CentreX(), w.Width / 2.0, 1) << where;
      EXPECT_NEAR(ink.CentreY(), w.Height / 2.0, 1) << where;
      if (w.Width == 256 && c.Margins.Left() > 0)
        SaveImage(c.Camera == cPlan ? QStringLiteral("circle-plan-margins") : QStringLiteral("circle-perspective-margins"));
    }
}

TEST_F(ViewRenderTest, WorldPointUnderAPixelRoundTrips) {
  struct Case {
    const char* Name;
    TCamera Camera;
    double Vertical, Horizontal, ScaleZ;
    double Tolerance;  // about a pixel's footprint on the ground
  } cases[] = {{"plan", cPlan, 0, 0, 1, 1},
               {"perspective, oblique", cPerspective, -0.6, 2.2, 1, 1.5},
               {"perspective, low and exaggerated", cPerspective, -0.3, 4.0, 5, 3}};
  const TCoOrd points[] = {{20, -10, 0}, {-35, 5, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    Clear();
    Model->SetScaleZ(static_cast<float>(c.ScaleZ));
    Model->GenerateMatrix();
    SetView(c.Camera, TGLMargins(), c.Vertical, c.Horizontal);
    DrawDisc(60);
    for (const TCoOrd& p : points) {
      const TPointF pixel = PixelOf(p);
      const int x = static_cast<int>(std::floor(pixel.X)), y = static_cast<int>(std::floor(pixel.Y));
      ASSERT_EQ(RGB(x, y), 0xFF0000u) << c.Name << ": the disc covers the point's pixel";
      const TPoint3D world = WorldUnder(x, y);
      // Within the ground size of a pixel, on the disc's plane.
      EXPECT_NEAR(world.X, p.x, c.Tolerance) << c.Name;
      EXPECT_NEAR(world.Y, p.y, c.Tolerance) << c.Name;
      EXPECT_NEAR(world.Z, 0, 0.05) << c.Name;
      // And that world point lies under the same pixel.
      const TPointF back = PixelOf(TCoOrd(world.X, world.Y, world.Z));
      EXPECT_NEAR(back.X, x + 0.5, 0.05) << c.Name;
      EXPECT_NEAR(back.Y, y + 0.5, 0.05) << c.Name;
    }
  }
  Model->SetScaleZ(1);
  SaveImage(QStringLiteral("pick-perspective"));
}
