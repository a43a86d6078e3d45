// The five shader programs through the shader manager, drawn for real.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/HelperVCL.h"
#include "render/GLBO.h"
#include "render/GLInit.h"
#include "render/GLUniformLighting.h"
#include "render/IShaderManager.h"
#include "render/Shader.h"
#include "render/UniformMatrix.h"
#include "tests/render/GLTestFixture.h"

namespace {
// Adds nothing to the shared GL fixture; it gives these tests a suite name of their own.
class ShaderTest : public TGLTest {};

// Reads the value back from the GL program itself, which need not be the current one. The cast is
// unchecked, so the shader passed in must really be a TShader.
std::array<float, 4> UniformVec4(IShader& Shader, const char* Name) {
  std::array<float, 4> value{};
  glGetUniformfv(static_cast<TShader&>(Shader).glProgram, Shader.GetUniformLocation(Name), value.data());
  return value;
}

GLint CurrentProgram() {
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  return program;
}

// Valid for the ids 0 to 4. For others GetShader returns null, which this would dereference, so
// the tests for bad ids call the manager directly.
unsigned ProgramOf(int ID) { return static_cast<TShader*>(ShaderManager->GetShader(ID))->glProgram; }

// Three vertices with their normals and colours, drawn through the lit program.
void DrawLitTriangle(IShader& Shader, const std::vector<float>& Normals, const std::vector<float>& Colours) {
  // Normals and Colours must hold nine floats each, three for each of the three vertices.
  TGLBO positions, normals, colours;
  // The corners are chosen so that the points sampled by the tests, such as (128, 50), (30, 13)
  // and (226, 13), lie inside the triangle.
  positions.SetVBO({20, 10, 0, 236, 10, 0, 128, 120, 0});
  normals.SetVBO(Normals);
  colours.SetVBO(Colours);
  positions.SetShader(&Shader);
  normals.BindVBO(Shader.GetNormalAttribute());
  colours.BindVBO(Shader.GetColourAttribute());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // The buffers end with this function, so the attributes are released first; a later draw must
  // not read through them.
  TGLBO::ClearVBO(Shader.GetNormalAttribute());
  TGLBO::ClearVBO(Shader.GetColourAttribute());
  positions.SetShader(nullptr);
}
}  // namespace

TEST_F(ShaderTest, ManagerBuildsFiveDistinctProgramsWithTheirNamedInputs) {
  // An assertion, not an expectation, because the checks below dereference these shaders.
  for (int id = 0; id < 5; ++id) ASSERT_NE(ProgramOf(id), 0u) << id;
  EXPECT_NE(ProgramOf(shVertex), ProgramOf(shVertexOffset));
  EXPECT_EQ(ShaderManager->GetShader(5), nullptr);
  EXPECT_EQ(ShaderManager->GetShader(-1), nullptr);

  // GL gives -1 for a name that the linked program does not use, even if the source declares it. A
  // location of 0 or more thus shows that the input takes part in the program.
  IShader& font = *ShaderManager->GetShader(shFont);
  EXPECT_GE(font.GetAttibuteLocation("texcoord"), 0);
  EXPECT_GE(font.GetUniformLocation("textColor"), 0);
  EXPECT_GE(font.GetUniformLocation("text"), 0);
  IShader& element = *ShaderManager->GetShader(shElement);
  for (const char* name : {"position", "normal", "colour"}) EXPECT_GE(element.GetAttibuteLocation(name), 0) << name;
  for (const char* name : {"Opacity", "intensityambient", "intensitydiffuse", "lightdir"})
    EXPECT_GE(element.GetUniformLocation(name), 0) << name;
  // Programs 2 and 3 declare Opacity without reading it.
  EXPECT_EQ(ShaderManager->GetShader(shVertex)->GetUniformLocation("Opacity"), -1);
}

TEST_F(ShaderTest, GLInitSetsTheViewStateAndMakesTheManagerOnce) {
  const auto manager = ShaderManager;
  // Switched off first, so that finding it enabled shows that GLInit did it.
  glDisable(GL_DEPTH_TEST);
  GLInit(clBlue);
  EXPECT_EQ(ShaderManager, manager);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  GLint depthFunc = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  EXPECT_EQ(depthFunc, GL_LEQUAL);
  glClear(GL_COLOR_BUFFER_BIT);
  // The two colour forms differ: clBlue keeps blue in its high byte, while the value read back has
  // red on top and blue at the bottom.
  EXPECT_EQ(RGB(3, 3), 0x0000FFu);
}

TEST_F(ShaderTest, LitTriangleShadesByAmbientAndDiffuseLight) {
  IShader& shader = *ShaderManager->GetShader(shElement);
  const float degree = static_cast<float>(std::numbers::pi / 180);
  // The first row worked out: sin(10 degrees) is 0.174, so the light is 0.6 + 0.174 = 0.774, and
  // 0.774 x 255 gives 197. In the third the sine is negative and counts as 0, which leaves 0.3 x
  // 255, about 77. In the last 0.2 + 1 = 1.2 is cut to 1.
  struct Case {
    float Ambient, Diffuse, VerticalDegrees;
    int Red;  // ambient + diffuse x max(sin(vertical), 0), for a normal straight up
  } cases[] = {
      {0.6f, 1.0f, 10, 197},  // the factory lighting
      {0.6f, 0.0f, 10, 153},  // ambient alone
      {0.3f, 1.0f, -30, 77},  // light from below the surface adds nothing
      {0.2f, 1.0f, 90, 255},  // more than full intensity saturates
  };
  for (const Case& c : cases) {
    Clear();
    auto lighting = std::make_shared<TGLUniformLighting>();
    lighting->SetAmbientIntensity(c.Ambient);
    lighting->SetDiffuseIntensity(c.Diffuse);
    lighting->SetVerticalAngle(c.VerticalDegrees * degree);
    TGLUniforms uniforms = PixelUniforms();
    // The last source in the list is the lighting, so replacing it leaves the matrices for pixel
    // coordinates in place.
    uniforms.back() = lighting;
    shader.SetUniforms(uniforms);
    shader.SetOpacity(1);
    DrawLitTriangle(shader, {0, 0, 1, 0, 0, 1, 0, 0, 1}, {1, 0, 0, 1, 0, 0, 1, 0, 0});
    const uint32_t pixel = RGB(128, 50);
    // The vertices are pure red, so the red channel alone carries the light. A difference of 2
    // allows for rounding in the shader and the frame buffer.
    EXPECT_NEAR(int(pixel >> 16), c.Red, 2) << c.Ambient << " " << c.Diffuse << " " << c.VerticalDegrees;
    EXPECT_EQ(pixel & 0xFFFF, 0u);
  }
  SaveImage(QStringLiteral("lit-triangle"));
}

TEST_F(ShaderTest, LitTriangleInterpolatesVertexColoursAndTakesOpacityAsAlpha) {
  IShader& shader = *ShaderManager->GetShader(shElement);
  auto lighting = std::make_shared<TGLUniformLighting>();
  // Full ambient and no diffuse light make the factor exactly 1, so the pixels show the
  // interpolated vertex colours unchanged.
  lighting->SetAmbientIntensity(1);
  lighting->SetDiffuseIntensity(0);
  TGLUniforms uniforms = PixelUniforms();
  uniforms.back() = lighting;
  shader.SetUniforms(uniforms);
  shader.SetOpacity(0.5f);
  DrawLitTriangle(shader, {0, 0, 1, 0, 0, 1, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  SaveImage(QStringLiteral("smooth-triangle"));
  // These values hold red in the highest byte and alpha in the lowest. The points lie slightly
  // inside two corners, where the other vertices already mix in a little, hence a bound of 200 and
  // not 255.
  const uint32_t nearLeft = FContext->Pixel(30, 13), nearRight = FContext->Pixel(226, 13);
  EXPECT_GT(nearLeft >> 24, 200u);                // red corner
  EXPECT_GT((nearRight >> 16) & 0xFF, 200u);      // green corner
  EXPECT_NEAR(int(nearLeft & 0xFF), 128, 1);      // alpha from Opacity (blending is off)
  // The same call on the line program finds no Opacity and changes nothing.
  ShaderManager->GetShader(shVertex)->SetOpacity(0.5f);
  EXPECT_EQ(GLErrors(), QString());
}

TEST_F(ShaderTest, ColourUniformTakesAllFourBytesOfTheColourValue) {
  IShader& shader = *ShaderManager->GetShader(shVertex);
  shader.Use();
  shader.SetColour(0x0000FF);  // an ordinary red has alpha 0
  EXPECT_EQ(UniformVec4(shader, "glcolour"), (std::array<float, 4>{1, 0, 0, 0}));
  // The bytes from the top are alpha 0x80, blue 0xFF, green 0 and red 0. The cast is there because
  // the literal does not fit a signed 32-bit value.
  shader.SetColour(static_cast<TColor>(0x80FF0000u));
  const auto blue = UniformVec4(shader, "glcolour");
  EXPECT_FLOAT_EQ(blue[2], 1);
  EXPECT_FLOAT_EQ(blue[3], 128.0f / 255.0f);
}

TEST_F(ShaderTest, PenSetsStippleWidthAndColour) {
  IShader& shader = *ShaderManager->GetShader(shVertex);
  shader.Use();
  // Pattern is a 16-bit mask of drawn and skipped pixels, and Factor says how often each bit is
  // repeated. The solid pen comes last on purpose: the stipple left on by the pen before it must
  // be switched off.
  struct Case {
    TPenStyle Style;
    bool Stippled;
    GLint Factor, Pattern;
  } cases[] = {
      {psDash, true, 1, 0xFF00},     {psDot, true, 2, 0xCCCC},  {psDashDot, true, 2, 0xFF3C},
      {psDashDotDot, true, 2, 0xFCCC}, {psSolid, false, 0, 0},
  };
  for (const Case& c : cases) {
    TPen pen;
    pen.Style = c.Style;
    pen.Width = 3;
    pen.Color = clLime;
    shader.SetPen(pen);
    EXPECT_EQ(bool(glIsEnabled(GL_LINE_STIPPLE)), c.Stippled) << int(c.Style);
    // Without stipple the factor and pattern have no effect, so the zeros in that row are not
    // compared.
    if (!c.Stippled) continue;
    GLint factor = 0, pattern = 0;
    glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &factor);
    glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
    EXPECT_EQ(factor, c.Factor) << int(c.Style);
    EXPECT_EQ(pattern, c.Pattern) << int(c.Style);
  }

  // A clear pen keeps the previous pen's stipple but still sets width and colour.
  TPen dash;
  // The loop ended with a solid pen and no stipple, so one is switched on again before the clear
  // pen is tried.
  dash.Style = psDash;
  shader.SetPen(dash);
  TPen clear;
  clear.Style = psClear;
  clear.Width = 5;
  clear.Color = clRed;
  shader.SetPen(clear);
  EXPECT_TRUE(glIsEnabled(GL_LINE_STIPPLE));
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, 5);
  EXPECT_EQ(UniformVec4(shader, "glcolour"), (std::array<float, 4>{1, 0, 0, 0}));
}

TEST_F(ShaderTest, SetUniformsSkipsEmptySourcesAndMakesTheProgramCurrent) {
  IShader& shader = *ShaderManager->GetShader(shVertexOffset);
  // No program is current now, so the check below shows that SetUniforms itself selects one.
  glUseProgram(0);
  auto projection = std::make_shared<TUniformMatrix>("projection");
  TMatrix3D scale;
  scale.m[0][0] = 2;
  scale.m[3][1] = 0.5f;  // a stored row is a column of the GL matrix: translation y
  projection->SetMatrix(scale);
  // Empty sources stand on both sides of the real one: the first must not end the loop, and the
  // last must not fail.
  shader.SetUniforms({nullptr, projection, nullptr});
  EXPECT_EQ(CurrentProgram(), GLint(ProgramOf(shVertexOffset)));
  float uploaded[16] = {};
  glGetUniformfv(ProgramOf(shVertexOffset), shader.GetUniformLocation("projection"), uploaded);
  EXPECT_EQ(uploaded[0], 2);
  // Element [3][1] lands at 3 x 4 + 1 = 13, because the rows are sent one after another.
  EXPECT_EQ(uploaded[13], 0.5f);
  // A matrix whose name the program lacks sends nothing (and raises no GL error).
  TUniformMatrix("nosuchmatrix").SetUniforms(shader);
}

TEST_F(ShaderTest, OffsetProgramDrawsLinesOnASurfaceInFrontOfIt) {
  // The view moves the scene 5 units away from the eye; a line lies exactly
  // on a square, and the square is drawn after it.
  auto uniforms = PixelUniforms();
  TMatrix3D away;
  // The scene at z = 0 moves to z = -5, which lies between the near and far distances of 1 and 20
  // used below.
  away.m[3][2] = -5;
  std::dynamic_pointer_cast<TUniformMatrix>(uniforms[1])->SetMatrix(away);
  std::dynamic_pointer_cast<TUniformMatrix>(uniforms[2])->SetMatrix(Ortho(0, Width, 0, Height, 1, 20));
  TGLBO line, square;
  // The height 64.5 is the middle of pixel row 64, the row sampled at the end.
  line.SetVBO({10, 64.5f, 0, 246, 64.5f, 0});
  square.SetVBO({0, 0, 0, 256, 0, 0, 256, 128, 0, 0, 128, 0});
  // The same scene is drawn twice, and just the line's program differs. With the plain program
  // line and square have equal depth, and the square drawn later passes the GL_LEQUAL test and
  // covers the line. With the offset program the line is nearer to the eye, so the square fails
  // the test there.
  for (int id : {shVertex, shVertexOffset}) {
    Clear();
    IShader& lineShader = *ShaderManager->GetShader(id);
    line.SetShader(&lineShader);
    lineShader.SetUniforms(uniforms);
    TPen pen;
    pen.Color = clLime;
    pen.Width = 1;
    lineShader.SetPen(pen);
    line.RenderLines();
    line.SetShader(nullptr);

    IShader& surface = *ShaderManager->GetShader(shVertex);
    square.SetShader(&surface);
    surface.SetUniforms(uniforms);
    surface.SetColour(clRed);
    glDrawArrays(GL_TRIANGLE_FAN, 0, square.VBOCount);
    square.SetShader(nullptr);
    SaveImage(QStringLiteral("line-on-surface-%1").arg(id));
    // Green means that the line is still visible, red that the square has covered it.
    EXPECT_EQ(RGB(128, 64), id == shVertexOffset ? 0x00FF00u : 0xFF0000u) << id;
  }
}

namespace {
// A program whose fragment stage does not compile.
class TShaderBroken : public TShader {
  friend class TShader;

 protected:
  // The vertex stage is inherited, so the error has to come from this stage and name it.
  std::string FragmentSource() const override { return "void main() { gl_FragColor = undeclared; }\n"; }
  QString ProgramName() const override { return QStringLiteral("broken"); }
};

// A program whose stages compile but cannot link (the varying is never written).
class TShaderUnlinked : public TShader {
  friend class TShader;

 protected:
  std::string VertexSource() const override {
    return "attribute vec3 position;\nvoid main() { gl_Position = vec4(position, 1.0); }\n";
  }
  std::string FragmentSource() const override {
    // The function helper is declared and called but has no body. That is allowed when a stage is
    // compiled, and it is the linker that fails for want of a definition.
    return "void helper();\nvoid main() { helper(); gl_FragColor = vec4(1.0); }\n";
  }
  QString ProgramName() const override { return QStringLiteral("unlinked"); }
};
}  // namespace

TEST_F(ShaderTest, ProgramThatFailsToBuildRaisesAClearError) {
  // The exception is caught by hand because its text is checked as well as its type.
  try {
    TShader::Create<TShaderBroken>();
    FAIL() << "a broken fragment stage was accepted";
  } catch (const EShaderError& e) {
    // The fixed opening is compared in full, naming the stage and the program. The rest is the GL
    // driver's own report, whose wording varies, so the test looks just for the name of the
    // undeclared variable in it.
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The fragment stage of the broken shader program could not be compiled:\n")))
        << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("undeclared"))) << e.Message().toStdString();
  }
  try {
    TShader::Create<TShaderUnlinked>();
    FAIL() << "a program that cannot link was accepted";
  } catch (const EShaderError& e) {
    // The driver's link report is not examined at all; the opening is enough to tell a link
    // failure from a compile failure.
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The unlinked shader program could not be linked:\n")))
        << e.Message().toStdString();
  }
}
