// A TIN drawn in a headless GL context: shading by elevation, borders,
// contour lines and the value-set buffers.
#include <gtest/gtest.h>

#include "core/HelperVCL.h"
#include "core/IntervalShading.h"
#include "render/GLUniformLighting.h"
#include "surface/Surface3D.h"
#include "tests/render/GLTestFixture.h"

namespace {

class TinRenderTest : public TGLTest {
 protected:
  // The whole frame in 8 x 4 squares of 32 pixels, z rising from -5 on the
  // left to 5 on the right; blue at the bottom of the shading, red at the top.
  void MakeSurface() {
    for (int j = 0; j <= 4; ++j)
      for (int i = 0; i <= 8; ++i) Surface.Nodes()->AddData({32.0 * i, 32.0 * j, -5 + 10.0 * i / 8});
    const auto at = [this](int i, int j) { return Surface.Nodes()->GetNode(j * 9 + i); };
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 8; ++i) {
        Surface.Elements()->Add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
        Surface.Elements()->Add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
      }
    TRenderOptionsElement* options = Surface.Elements()->ElementOptions();
    options->SetShading({-5, 5}, {clBlue, clRed});
    options->Options = {epFill};
    Surface.InitialiseGraphics();
  }
  // The pixel view lit by ambient light alone, so colours come out as shaded.
  void Draw() {
    Clear();
    TGLUniforms uniforms = PixelUniforms();
    auto light = std::make_shared<TGLUniformLighting>();
    light->SetAmbientIntensity(1);
    light->SetDiffuseIntensity(0);
    uniforms.push_back(light);
    Surface.Elements()->Render(uniforms);
  }
  static int Channel(uint32_t RGB, int Index) { return static_cast<int>((RGB >> (16 - 8 * Index)) & 0xFF); }

  TSurface3DTin Surface;
};

}  // namespace

TEST_F(TinRenderTest, ElevationShadingBordersAndContours) {
  MakeSurface();
  TListElementSurface& list = *Surface.Elements();
  ASSERT_EQ(list.Buffers.size(), 2u);
  EXPECT_EQ(list.Buffers[0]->ValueIndex, -2);
  EXPECT_EQ(list.Buffers[0]->EBOCount, 0);
  EXPECT_EQ(list.Buffers[1]->EBOCount, 3 * 64);
  EXPECT_EQ(list.Buffers[1]->VBO, Surface.Nodes()->GetBufferNode(-1)->VBO);
  EXPECT_EQ(Surface.Nodes()->GetBufferNode(-1)->VBOCount, 45);
  Draw();
  SaveImage(QStringLiteral("tin-elevation"));
  const uint32_t low = RGB(8, 60), high = RGB(248, 60);
  EXPECT_GT(Channel(low, 2), 2 * Channel(low, 0) + 20) << std::hex << low;
  EXPECT_GT(Channel(high, 0), 2 * Channel(high, 2) + 20) << std::hex << high;

  // Green borders over the fill: the squares' vertical edges.
  list.ElementOptions()->Options = {epFill, epElement};
  list.ElementOptions()->Pen.Color = clLime;
  Draw();
  EXPECT_EQ((RGB(63, 50) | RGB(64, 50)) & 0x00FF00u, 0x00FF00u);
  EXPECT_NE(RGB(80, 50) & 0x00FF00u, 0x00FF00u);

  // Contours only, each unit of z: x = 25.6 k.
  list.ElementOptions()->Options = {epContour};
  list.ElementOptions()->ContourData->SetMinorInterval(1);
  list.ElementOptions()->ContourData->SetMajorInterval(5);
  list.ElementOptions()->PenContourMinor().Color = clWhite;
  list.ElementOptions()->PenContourMajor().Color = clWhite;
  list.glSetData();
  Draw();
  SaveImage(QStringLiteral("tin-contours"));
  int lit = 0;
  for (int x = 0; x < Width; ++x) lit += RGB(x, 70) != 0;
  EXPECT_GE(lit, 9);
  EXPECT_LE(lit, 22);
  EXPECT_NE(RGB(128, 70) | RGB(127, 70) | RGB(129, 70), 0u);  // z = 0
  EXPECT_EQ(RGB(140, 70), 0u);

  list.SetVisible(false);
  Draw();
  EXPECT_EQ(RGB(128, 70), 0u);
  EXPECT_EQ(GLErrors(), QString());
}

TEST_F(TinRenderTest, OpacityValueBuffersAndNodeColours) {
  MakeSurface();
  TListElementSurface& list = *Surface.Elements();
  // Shading over the nodes' elevation range, the nodes' shading with it.
  list.ElementOptions()->SetShading({0, 1}, {clBlue, clRed});
  Surface.AutoShade();
  const std::vector<float> range = Surface.Nodes()->ShadingElevations();
  EXPECT_EQ(list.ElementOptions()->IntervalData->MinValue(), range.front());
  EXPECT_EQ(list.ElementOptions()->IntervalData->MaxValue(), range.back());
  EXPECT_LE(range.front(), -5);
  EXPECT_EQ(Surface.Nodes()->GetIntervalData(-1), list.ElementOptions()->IntervalData.get());
  list.SetTransparency(25);
  EXPECT_FLOAT_EQ(list.GetOpacity(-1), 0.75f);
  EXPECT_FLOAT_EQ(list.GetOpacity(2), 1);

  Surface.Nodes()->SetValueIndex(0);
  list.SetValueIndex(0);
  EXPECT_EQ(list.Buffers[0]->ValueIndex, 0);
  list.SetValueIndex(-1);
  EXPECT_EQ(list.Buffers[0]->ValueIndex, -100);
  EXPECT_EQ(list.Buffers[0]->EBOCount, 0);
  EXPECT_EQ(list.Buffers[1]->EBOCount, 3 * 64);

  const TNode3D& node = *Surface.Nodes()->GetNode(0);
  EXPECT_EQ(list.GetNodeColour(node, {}), 0x808080u);
  TIntervalShading elevation(ioElevation), difference(ioElevationDifferenceNotZero);
  elevation.SetShading({-5, 5}, {clBlue, clRed});
  difference.SetShading({-1, 1}, {clLime, clYellow});
  // A node showing its elevation has no difference: the first shading.
  EXPECT_EQ(list.GetNodeColour(node, {&elevation, &difference}), elevation.InterpolateColour(-5));
  EXPECT_EQ(GLErrors(), QString());
}

TEST_F(TinRenderTest, ValueShading) {
  MakeSurface();
  TListNode3D& nodes = *Surface.Nodes();
  nodes.ValueArray->Add(QStringLiteral("Depth"), ValueArray::vtNone);
  // The value runs against the elevation: high on the left.
  for (int i = 0; i < nodes.Count(); ++i) {
    TNode3D* node = nodes.GetNode(i);
    nodes.SetValueArray(node);
    node->SetValue(0, static_cast<float>(-node->CoOrd.z));
  }
  Surface.Elements()->ElementOptions()->Options = {epFill, epFillValue};
  Surface.SetValueIndex(0);
  TListElementSurface& list = *Surface.Elements();
  ASSERT_EQ(list.Buffers[0]->ValueIndex, 0);
  EXPECT_EQ(list.Buffers[0]->EBOCount, 3 * 64);
  Draw();
  SaveImage(QStringLiteral("tin-value"));
  const uint32_t left = RGB(8, 60);
  EXPECT_GT(Channel(left, 0), 2 * Channel(left, 2) + 20) << std::hex << left;
  EXPECT_EQ(GLErrors(), QString());
}
