// Discs, cones, cylinders and arrows: their triangles, and how they draw.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/HelperVCL.h"
#include "render/IShaderManager.h"
#include "render/Matrix3D.h"
#include "render/ShapeRender.h"
#include "render/SolidShapes.h"
#include "render/UniformMatrix.h"
#include "tests/render/GLTestFixture.h"

namespace {
TPoint3D ShapeVertex(const TBO& BO, int Index) {
  const size_t i = 3 * static_cast<size_t>(Index);
  return {BO.VBO[i], BO.VBO[i + 1], BO.VBO[i + 2]};
}

std::vector<uint32_t> ShapeTriangle(const TBO& BO, int Index) {
  const auto first = BO.EBO.begin() + 3 * Index;
  return {first, first + 3};
}

void ExpectShapePoint(const TPoint3D& Actual, const TPoint3D& Expected, float Tolerance = 1e-5f) {
  EXPECT_NEAR(Actual.X, Expected.X, Tolerance);
  EXPECT_NEAR(Actual.Y, Expected.Y, Tolerance);
  EXPECT_NEAR(Actual.Z, Expected.Z, Tolerance);
}

class SolidShapesTest : public TGLTest {
 protected:
  // Pixel units with room in depth for bodies a hundred pixels thick.
  TGLUniforms DeepUniforms() const {
    TGLUniforms uniforms = PixelUniforms();
    auto projection = std::make_shared<TUniformMatrix>("projection");
    projection->SetMatrix(Ortho(0, Width, 0, Height, -200, 200));
    uniforms[2] = projection;
    return uniforms;
  }
  // Those uniforms with a model that scales shape units to pixels and moves
  // the origin to (X, Y).
  TGLUniforms ScaledUniforms(float Scale, float X, float Y) const {
    TGLUniforms uniforms = DeepUniforms();
    auto model = std::make_shared<TUniformMatrix>("model");
    model->SetMatrix(TMatrix3DHelper::Multiply(TMatrix3DHelper::CreateScaling(Scale, Scale, Scale),
                                               TMatrix3DHelper::CreateTranslation(X, Y, 0)));
    uniforms[0] = model;
    return uniforms;
  }
};
}  // namespace

TEST(SolidShapes, DiscFan) {
  const TDisc disc(2, {1, 1, 3});
  EXPECT_EQ(disc.Segments(), 72);
  const TBO bo = disc.GetBO(TMatrix3D::Identity(), eoAntiClockwise, 0);
  EXPECT_EQ(bo.VertexCount(), 73);
  EXPECT_EQ(bo.EBO.size(), 3u * 72);
  ExpectShapePoint(ShapeVertex(bo, 0), {1, 1, 3});
  ExpectShapePoint(ShapeVertex(bo, 1), {3, 1, 3});
  ExpectShapePoint(ShapeVertex(bo, 19), {1, 3, 3});
  EXPECT_EQ(ShapeTriangle(bo, 0), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(ShapeTriangle(bo, 71), (std::vector<uint32_t>{0, 72, 1}));

  const TBO turned = disc.GetBO(TMatrix3DHelper::CreateTranslation(10, 0, 0), eoClockwise, 73);
  ExpectShapePoint(ShapeVertex(turned, 1), {13, 1, 3});
  EXPECT_EQ(ShapeTriangle(turned, 0), (std::vector<uint32_t>{73, 75, 74}));
  EXPECT_EQ(ShapeTriangle(turned, 71), (std::vector<uint32_t>{73, 74, 145}));
}

TEST(SolidShapes, ConeAndCylinderTriangles) {
  const TRadLen size = TRadLen::Create(5, 0.5f);
  EXPECT_EQ(size.R, 0.5f);
  EXPECT_EQ(size.L, 5);

  struct ConeCase {
    bool Closed;
    size_t Indices;
  } cones[] = {{true, 432}, {false, 216}};
  for (const ConeCase& c : cones) {
    const TBO bo = TCone(c.Closed, size, {1, 2, 3}).GetBO(TMatrix3D::Identity(), eoAntiClockwise, 40);
    EXPECT_EQ(bo.VertexCount(), 74) << c.Closed;
    EXPECT_EQ(bo.EBO.size(), c.Indices) << c.Closed;
    ExpectShapePoint(ShapeVertex(bo, 0), {1, 2, 8});  // the apex
    ExpectShapePoint(ShapeVertex(bo, 1), {1, 2, 3});  // the base centre
    EXPECT_EQ(ShapeTriangle(bo, static_cast<int>(c.Indices / 3) - 1), (std::vector<uint32_t>{0, 73, 2})) << c.Closed;
    if (c.Closed) {
      EXPECT_EQ(ShapeTriangle(bo, 0), (std::vector<uint32_t>{1, 2, 3}));
    }
  }

  const TBO cylinder = TCylinder(true, false, size, {1, 2, 3}).GetBO(TMatrix3D::Identity(), eoClockwise, 9);
  EXPECT_EQ(cylinder.VertexCount(), 146);
  EXPECT_EQ(cylinder.EBO.size(), 648u);
  EXPECT_EQ(ShapeTriangle(cylinder, 0), (std::vector<uint32_t>{0, 1, 2}));  // the bottom fan comes first
  EXPECT_EQ(ShapeTriangle(cylinder, 71), (std::vector<uint32_t>{0, 72, 1}));
  EXPECT_EQ(ShapeTriangle(cylinder, 214), (std::vector<uint32_t>{72, 145, 1}));
  EXPECT_EQ(ShapeTriangle(cylinder, 215), (std::vector<uint32_t>{145, 74, 1}));
  ExpectShapePoint(ShapeVertex(cylinder, 73), {1, 2, 8});  // the top centre
  ExpectShapePoint(ShapeVertex(cylinder, 74), {1.5f, 2, 8});

  const TBO both = TCylinder(true, true, size, {}).GetBO(TMatrix3D::Identity(), eoAntiClockwise, 0);
  EXPECT_EQ(both.EBO.size(), 3u * (72 + 72 + 144));
  EXPECT_EQ(ShapeTriangle(both, 72), (std::vector<uint32_t>{73, 75, 74}));  // the top fan faces up
}

TEST_F(SolidShapesTest, ArrowRunsAlongXAndDrawsWhereItPoints) {
  IShader* shader = ShaderManager->GetShader(shVertex);
  TCADArrow arrow(clRed, TRadLen::Create(0.06f, 0.001f), TRadLen::Create(0.02f, 0.006f), {}, shader);
  const TBO head = arrow.Head->Shape()->GetBO(arrow.Head->M, eoAntiClockwise, 0);
  ExpectShapePoint(ShapeVertex(head, 0), {0.08f, 0, 0}, 1e-6f);  // the tip
  const TBO shaft = arrow.Shaft->Shape()->GetBO(arrow.Shaft->M, eoAntiClockwise, 0);
  ExpectShapePoint(ShapeVertex(shaft, 0), {0, 0, 0}, 1e-6f);
  ExpectShapePoint(ShapeVertex(shaft, 73), {0.06f, 0, 0}, 1e-6f);

  // 1500 pixels a unit: the arrow 120 pixels long from (40, 64), the head
  // 18 pixels across.
  shader->SetUniforms(ScaledUniforms(1500, 40, 64));
  EXPECT_FALSE(arrow.Shaft->Visible());  // drawn all the same
  arrow.Render();
  SaveImage(QStringLiteral("cad-arrow"));
  const TPixelBox ink = InkBox();
  EXPECT_NEAR(ink.Left, 40, 1);
  EXPECT_NEAR(ink.Right + 1, 160, 3);  // the point is thinner than a pixel
  EXPECT_NEAR(ink.Bottom, 64 - 9, 1);
  EXPECT_NEAR(ink.Top + 1, 64 + 9, 1);
  EXPECT_EQ(RGB(80, 64), 0xFF0000u);   // shaft
  EXPECT_EQ(RGB(80, 68), 0x000000u);   // beside the thin shaft
  EXPECT_EQ(RGB(135, 70), 0xFF0000u);  // inside the head
  EXPECT_EQ(RGB(158, 70), 0x000000u);  // beside the point

  arrow.SetColour(clLime);
  EXPECT_EQ(arrow.Head->Colour(), clLime);
  Clear();
  arrow.Render();
  EXPECT_EQ(RGB(80, 64), 0x00FF00u);
  EXPECT_EQ(RGB(135, 70), 0x00FF00u);
}

TEST_F(SolidShapesTest, ConeAndCylinderSeenFromTheSide) {
  IShader* shader = ShaderManager->GetShader(shVertex);
  // Turned a quarter about x, z points up the screen; the cone's base
  // disc and the cylinder's ends then show edge-on.
  const TMatrix3D upright = TMatrix3DHelper::CreateRotation({1, 0, 0}, static_cast<float>(-std::numbers::pi / 2));
  TShapeRender cone(true, clRed, upright, new TCone(true, TRadLen::Create(60, 30), {70, 0, 34}), shader);
  TShapeRender cylinder(true, clAqua, upright, new TCylinder(true, true, TRadLen::Create(60, 25), {180, 0, 34}),
                        shader);
  shader->SetUniforms(DeepUniforms());
  cone.Render();
  cylinder.Render();
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  SaveImage(QStringLiteral("solid-shapes"));

  const TPixelBox red = InkBox(0);
  EXPECT_NEAR(red.Left, 40, 1);
  EXPECT_NEAR(red.Right + 1, 100, 1);
  EXPECT_NEAR(red.Bottom, 34, 1);
  EXPECT_NEAR(red.Top + 1, 94, 1);
  EXPECT_EQ(RGB(70, 40), 0xFF0000u);   // wide at the base
  EXPECT_EQ(RGB(45, 90), 0x000000u);   // narrow near the apex
  EXPECT_EQ(RGB(158, 90), 0x00FFFFu);  // the cylinder is as wide at the top
  EXPECT_EQ(RGB(158, 40), 0x00FFFFu);

  // Replacing an owned shape frees the old one and loads the new one.
  cone.SetShape(new TCone(true, TRadLen::Create(20, 10), {70, 0, 34}));
  Clear();
  cone.Render();
  EXPECT_NEAR(InkBox(0).Top + 1, 54, 1);
}
