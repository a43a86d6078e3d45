// Vertex buffers bound to a shader's position attribute and drawn.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include "core/HelperVCL.h"
#include "render/GLBONodes.h"
#include "render/IShaderManager.h"
#include "tests/render/GLTestFixture.h"

namespace {
class GLBOTest : public TGLTest {};

GLint BufferSize(unsigned Buffer) {
  GLint size = -1;
  glBindBuffer(GL_ARRAY_BUFFER, Buffer);
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return size;
}
}  // namespace

TEST_F(GLBOTest, BufferDrawnWithAPenColour) {
  IShader& shader = *ShaderManager->GetShader(shVertex);
  TGLBONodes nodes(2);
  EXPECT_EQ(nodes.ValueIndex, 2);
  // A square outline in pixels, and a diagonal drawn as separate lines.
  nodes.SetVBO({40, 20, 0, 216, 20, 0, 216, 108, 0, 40, 108, 0});
  nodes.SetShader(&shader);
  EXPECT_EQ(nodes.VBOIndex, shader.GetPositionAttribute());
  shader.SetUniforms(PixelUniforms());
  TPen pen;
  pen.Color = clYellow;
  pen.Width = 3;
  shader.SetPen(pen);
  nodes.RenderLineLoop();
  nodes.SetShader(nullptr);
  EXPECT_EQ(nodes.VBOIndex, -1);
  nodes.SetShader(nullptr);  // a second release has nothing to disable

  TGLBO diagonal;
  diagonal.SetVBO({40.5f, 20.5f, 0, 215.5f, 107.5f, 0});
  diagonal.SetShader(&shader);
  shader.SetColour(clAqua);
  diagonal.RenderLines();
  diagonal.SetShader(nullptr);
  SaveImage(QStringLiteral("buffer-lines"));

  EXPECT_EQ(RGB(128, 20), 0xFFFF00u);   // bottom edge, yellow
  EXPECT_EQ(RGB(216, 64), 0xFFFF00u);   // right edge
  EXPECT_EQ(RGB(128, 64), 0x00FFFFu);   // diagonal through the centre, aqua
  EXPECT_EQ(RGB(128, 90), 0x000000u);   // inside, untouched
  EXPECT_EQ(RGB(10, 10), 0x000000u);    // outside
}

TEST_F(GLBOTest, StoreHoldsEveryFloatAndCountsWholeVertices) {
  struct Case {
    size_t Floats;
    int Count;
  } cases[] = {{0, 0}, {3, 1}, {7, 2}, {9, 3}};
  TGLBO buffer;
  for (const Case& c : cases) {
    buffer.SetVBO(std::vector<float>(c.Floats, 1.0f));
    EXPECT_EQ(buffer.VBOCount, c.Count) << c.Floats;
    EXPECT_EQ(BufferSize(buffer.VBO), GLint(c.Floats * sizeof(float))) << c.Floats;
  }
  // An empty store draws nothing.
  IShader& shader = *ShaderManager->GetShader(shVertex);
  buffer.SetVBO({});
  buffer.SetShader(&shader);
  shader.SetUniforms(PixelUniforms());
  buffer.RenderPoints();
  buffer.SetShader(nullptr);
  EXPECT_TRUE(InkBox(0, 0).Empty());
}
