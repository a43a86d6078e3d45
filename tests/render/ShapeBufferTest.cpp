// Triangulated shapes and the indexed buffers that fill them.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/HelperVCL.h"
#include "render/GLBOShape.h"
#include "render/IShaderManager.h"
#include "render/RenderOptionsLine.h"
#include "render/Shader.h"
#include "tests/render/GLTestFixture.h"

namespace {
class ShapeBufferTest : public TGLTest {
 protected:
  // Two triangles covering the pixel square from (L, B) to (R, T).
  static TBO Square(float L, float B, float R, float T) {
    return {{L, B, 0, R, B, 0, R, T, 0, L, T, 0}, {0, 1, 2, 0, 2, 3}};
  }
};

GLint ShapeBufferBoundElements() {
  GLint buffer = -1;
  glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &buffer);
  return buffer;
}

GLint ShapeBufferStoredBytes(unsigned Buffer) {
  GLint size = -1;
  glBindBuffer(GL_ARRAY_BUFFER, Buffer);
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return size;
}
}  // namespace

TEST(ShapeBO, OffsetsAndWindings) {
  struct Case {
    const char* Name;
    std::vector<uint32_t> Indices;
    uint32_t Offset;
    bool Reverse;
    std::vector<uint32_t> Expected;
  } cases[] = {
      {"offset after a disc", {0, 1, 2}, 73, false, {73, 74, 75}},
      // Indices are 32-bit: a shape appended after 70000 vertices keeps its place.
      {"offset past 65535", {0, 1, 2}, 70000, false, {70000, 70001, 70002}},
      {"reversed", {0, 1, 2, 0, 2, 3}, 0, true, {0, 2, 1, 0, 3, 2}},
      {"offset then reversed", {0, 1, 2}, 5, true, {5, 7, 6}},
  };
  for (const Case& c : cases) {
    TBO bo;
    bo.EBO = c.Indices;
    if (c.Offset) bo.AddOffset(c.Offset);
    if (c.Reverse) bo.Reverse();
    EXPECT_EQ(bo.EBO, c.Expected) << c.Name;
  }
}

TEST(RenderOptionsLine, NodeStringPaintDefaults) {
  const auto line = TRenderOptionsNode::Create<TRenderOptionsLine>(psCircle, 6);
  const TRenderOptionsLine& options = *line;
  EXPECT_EQ(options.PaintType, ptNormal);
  EXPECT_EQ(options.Pen.Color, clBlue);  // colour values are 0x00BBGGRR
  EXPECT_EQ(options.Shape, psCircle);
  EXPECT_EQ(options.Size, 6);
  EXPECT_EQ(options.ValueIndex(), -1);
  EXPECT_TRUE(options.FillArea);
}

TEST_F(ShapeBufferTest, FillAndBorderOfAnIndexedShape) {
  IShader& shader = *ShaderManager->GetShader(shVertex);
  TGLBOShape shape;
  EXPECT_NE(shape.EBO, 0u);
  shape.SetBO(Square(40, 20, 120, 100));
  EXPECT_EQ(shape.VBOCount, 4);
  EXPECT_EQ(shape.EBOCount, 6);
  EXPECT_EQ(ShapeBufferBoundElements(), 0);

  shape.SetShader(&shader);
  shader.SetUniforms(PixelUniforms());
  shader.SetColour(clRed);
  shape.RenderFill();
  EXPECT_EQ(ShapeBufferBoundElements(), 0);
  shader.SetColour(clLime);
  // Through pixel centres, so that the outlines fall on whole pixels.
  shape.SetBO(Square(150.5f, 20.5f, 230.5f, 100.5f));
  shape.RenderBorder();
  shape.SetShader(nullptr);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  SaveImage(QStringLiteral("shape-fill-border"));

  EXPECT_EQ(RGB(80, 60), 0xFF0000u);   // filled
  EXPECT_EQ(RGB(200, 40), 0x000000u);  // an outline leaves the inside
  EXPECT_EQ(RGB(190, 20), 0x00FF00u);  // bottom edge
  EXPECT_EQ(RGB(150, 60), 0x00FF00u);  // left edge
  EXPECT_EQ(RGB(190, 60), 0x00FF00u);  // the diagonal between the two triangles

  // No indices: nothing drawn.
  Clear();
  shape.SetEBO({});
  EXPECT_EQ(shape.EBOCount, 0);
  shape.SetShader(&shader);
  shape.RenderFill();
  shape.SetShader(nullptr);
  EXPECT_TRUE(InkBox(1, 0).Empty());
}

TEST_F(ShapeBufferTest, NormalsAndColoursReachTheLitProgram) {
  auto& lit = *static_cast<TShader*>(ShaderManager->GetShader(shElement));
  TGLBOShapeNC shape;
  EXPECT_EQ(shape.NBOIndex, -1);
  EXPECT_EQ(shape.CBOIndex, -1);
  shape.SetBO(Square(20, 20, 236, 108));
  const TPoint3D up{0, 0, 1}, red{1, 0, 0}, blue{0, 0, 1};
  // Red on the left corners, blue on the right ones.
  shape.SetNBO({TNormalColour::Create(up, red), TNormalColour::Create(up, blue), TNormalColour::Create(up, blue),
                TNormalColour::Create(up, red)});
  EXPECT_EQ(ShapeBufferStoredBytes(shape.NBO), 4 * static_cast<int>(sizeof(TGLNormalColour)));

  shape.SetShader(&lit);
  EXPECT_EQ(shape.NBOIndex, lit.GetNormalAttribute());
  EXPECT_EQ(shape.CBOIndex, lit.GetColourAttribute());
  EXPECT_GE(shape.NBOIndex, 0);
  EXPECT_GE(shape.CBOIndex, 0);
  lit.SetUniforms(PixelUniforms());
  lit.SetUniformFloat("intensityambient", 1);
  lit.SetUniformFloat("intensitydiffuse", 0);
  lit.SetOpacity(1);
  shape.RenderFill();
  shape.SetShader(nullptr);
  EXPECT_EQ(shape.NBOIndex, -1);
  EXPECT_EQ(shape.CBOIndex, -1);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  SaveImage(QStringLiteral("shape-normal-colour"));

  // Colours from the records, interpolated from the red left to the blue right.
  EXPECT_GT(RGB(22, 64) >> 16, 0xF0u);
  EXPECT_LT(RGB(22, 64) & 0xFFu, 0x10u);
  EXPECT_GT(RGB(234, 64) & 0xFFu, 0xF0u);
  EXPECT_LT(RGB(234, 64) >> 16, 0x10u);

  // A program without normal and colour attributes binds positions alone.
  IShader& plain = *ShaderManager->GetShader(shVertex);
  shape.SetShader(&plain);
  EXPECT_EQ(shape.NBOIndex, -1);
  EXPECT_EQ(shape.CBOIndex, -1);
  EXPECT_EQ(shape.VBOIndex, plain.GetPositionAttribute());
  shape.SetShader(nullptr);
}

// The buffer holds each normal folded onto the octahedron in 16-bit steps
// and the colour in bytes; the lit program unfolds the normal. A square lit
// by a light in several directions, white, with one normal at all corners,
// takes the shade the normal itself gives: the ambient part plus the
// diffuse part times the normal's dot product with the light direction
// (not below 0), to a step of the colour. The normals cover each quadrant
// of the folded lower half (z < 0), where a wrong fold lights what faces
// away, and the axes and edges of the fold, where a sign of 0 would lose a
// component; the colour bytes are the shading's own.
TEST_F(ShapeBufferTest, FoldedNormalsLightTheSquareAsTheNormalsThemselves) {
  auto& lit = *static_cast<TShader*>(ShaderManager->GetShader(shElement));
  const auto unit = [](float X, float Y, float Z) {
    const float length = std::sqrt(X * X + Y * Y + Z * Z);
    return TPoint3D{X / length, Y / length, Z / length};
  };
  const TPoint3D normals[] = {unit(0, 0, 1),   unit(0, 0, -1),    unit(1, 0, 0),    unit(-1, 0, 0),   unit(0, 1, 0),
                              unit(0, -1, 0),  unit(0.3f, 0.4f, 0.866f), unit(-0.5f, 0.2f, 0.84f), unit(0.6f, -0.3f, -0.74f),
                              unit(-0.2f, -0.7f, -0.68f), unit(0.7f, 0.7f, -0.14f), unit(-0.05f, 0.01f, -1)};
  const TPoint3D lights[] = {unit(0, 0, 1), unit(0.5f, 0.5f, -0.7f), unit(-0.8f, 0.1f, -0.6f), unit(0.1f, -0.9f, 0.4f)};
  constexpr float ambient = 0.2f, diffuse = 0.8f;
  TGLBOShapeNC shape;
  shape.SetBO(Square(20, 20, 236, 108));
  for (const TPoint3D& n : normals) {
    const TNormalColour record = TNormalColour::Create(n, TPoint3D{1, 1, 1});
    shape.SetNBO(std::vector<TNormalColour>(4, record));
    for (const TPoint3D& l : lights) {
      Clear();
      shape.SetShader(&lit);
      lit.SetUniforms(PixelUniforms());
      lit.SetUniformFloat("intensityambient", ambient);
      lit.SetUniformFloat("intensitydiffuse", diffuse);
      glUniform3f(lit.GetUniformLocation("lightdir"), l.X, l.Y, l.Z);
      lit.SetOpacity(1);
      shape.RenderFill();
      shape.SetShader(nullptr);
      const float dot = n.X * l.X + n.Y * l.Y + n.Z * l.Z;
      const double shade = std::min(1.0f, ambient + diffuse * std::max(dot, 0.0f)) * 255;
      EXPECT_NEAR(double(RGB(128, 64) >> 16), shade, 1.01)
          << "normal " << n.X << ", " << n.Y << ", " << n.Z << ", light " << l.X << ", " << l.Y << ", " << l.Z;
    }
  }
  // Colour bytes: the shading's colours (bytes over 255) come back whole.
  for (const int byte : {0, 1, 127, 128, 254, 255}) {
    const TGLNormalColour stored =
        TGLNormalColour::Create(TNormalColour::Create(TPoint3D{0, 0, 1}, TPoint3D{byte / 255.0f, 0, 1}));
    EXPECT_EQ(stored.Colour[0], byte);
    EXPECT_EQ(stored.Colour[2], 255);
  }
  EXPECT_EQ(GLErrors(), QString());
}

TEST_F(ShapeBufferTest, SurfaceDrawsFromTheNodeBufferAndLeavesIt) {
  TGLBONodes nodes(-1);
  const TBO square = Square(20.5f, 20.5f, 100.5f, 100.5f);
  nodes.SetVBO(square.VBO);
  {
    TGLBOSurface surface(2, nodes);
    EXPECT_EQ(surface.ValueIndex, 2);
    EXPECT_EQ(surface.VBO, nodes.VBO);
    EXPECT_EQ(surface.VBOCount, 4);
    surface.SetEBO(square.EBO);
    surface.SetContours({std::vector<float>{0, 0, 0, 1, 1, 0, 2, 2, 0, 3, 3, 0}, std::vector<float>{0, 0, 0, 1, 1, 0}});
    EXPECT_EQ(surface.MajorContours->VBOCount, 4);
    EXPECT_EQ(surface.MinorContours->VBOCount, 2);

    IShader& shader = *ShaderManager->GetShader(shVertex);
    surface.SetShader(&shader);
    shader.SetUniforms(PixelUniforms());
    // The surface fill blends: an opaque colour.
    shader.SetColour(static_cast<TColor>(0xFF0000FFu));
    surface.RenderFill();
    surface.SetShader(nullptr);
    EXPECT_EQ(RGB(60, 60), 0xFF0000u);
  }
  // The node buffer still holds its vertices and draws them.
  EXPECT_TRUE(glIsBuffer(nodes.VBO));
  EXPECT_EQ(ShapeBufferStoredBytes(nodes.VBO), 12 * 4);
  Clear();
  IShader& shader = *ShaderManager->GetShader(shVertex);
  nodes.SetShader(&shader);
  shader.SetUniforms(PixelUniforms());
  shader.SetColour(clLime);
  nodes.RenderLineLoop();
  nodes.SetShader(nullptr);
  EXPECT_EQ(RGB(60, 20), 0x00FF00u);
}
