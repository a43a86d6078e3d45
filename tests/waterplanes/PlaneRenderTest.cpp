// A pond drawn in a headless GL context: the display surface shows the water
// only where it stands, laid on its level and shaded by depth.
#include <gtest/gtest.h>

#include "render/GLUniformLighting.h"
#include "tests/render/GLTestFixture.h"
#include "tests/waterplanes/PlaneTestSupport.h"
#include "waterplanes/SurfacePlane.h"

using namespace PlaneTest;

namespace {

class PlaneRenderTest : public TGLTest {};

TEST_F(PlaneRenderTest, WaterOnlyWhereItStandsShadedByDepth) {
  // A V across the frame, z = |x - 128| / 16 on 16-pixel cells: at 3 the
  // water covers x 80 to 176, deepest in the middle.
  TTerrain valley;
  valley.Grid(16, 8, 16, 0, 0, [](double x, double) { return std::fabs(x - 128) / 16; });
  valley.Marks();
  TSurfacePlane plane(Colours);
  ASSERT_TRUE(plane.Generate(3, valley.At(128, 64), valley.Surface.get()));
  plane.SetDepth(0, 3);
  plane.InitialiseGraphics();
  plane.glSetData();
  ASSERT_TRUE(plane.GraphicsInitialised());
  EXPECT_FALSE(plane.GetPlaneNodes()->GetVisible()) << "the display's nodes are not drawn";

  Clear();
  TGLUniforms uniforms = PixelUniforms();
  auto light = std::make_shared<TGLUniformLighting>();
  light->SetAmbientIntensity(1);
  light->SetDiffuseIntensity(0);
  uniforms.push_back(light);
  plane.Render(uniforms);
  SaveImage(QStringLiteral("pond-valley"));

  for (int x : {20, 70, 186, 240}) EXPECT_EQ(RGB(x, 64), 0u) << "dry at x " << x;
  const uint32_t deep = RGB(128, 64), shallow = RGB(84, 64);
  EXPECT_NE(deep, 0u);
  EXPECT_NE(shallow, 0u);
  const auto green = [](uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); };
  EXPECT_GT(green(shallow), green(deep) + 40) << std::hex << shallow << " " << deep << ": aqua at the shore, navy deep";

  plane.SetVisible(false);
  Clear();
  plane.Render(uniforms);
  EXPECT_EQ(RGB(128, 64), 0u) << "a hidden plane draws nothing";
}

}  // namespace
