// The lighting uniform: what it sends to the lit program, its stored form and
// the program-wide defaults.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <numbers>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/VeskIniFile.h"
#include "render/GLUniformLighting.h"
#include "render/IShaderManager.h"
#include "render/Shader.h"
#include "tests/render/GLTestFixture.h"
#include "tests/support/TempDir.h"

namespace {
constexpr double Pi = std::numbers::pi;

class UniformLightingTest : public TGLTest {};

TMemoryStream Stored(TGLUniformLighting& Lighting) {
  TMemoryStream stream;
  Lighting.Stream(rwWrite, &stream);
  stream.SetPosition(0);
  return stream;
}

// The byte offset of the stored vertical angle: 3 flags, 2 intensities,
// 4 arrays of 4 Singles, 3 Doubles of the light position.
constexpr int64_t VerticalAngleOffset = 3 + 2 * 4 + 4 * 16 + 3 * 8;
}  // namespace

TEST_F(UniformLightingTest, FactoryLightingReachesTheLitProgram) {
  TGLUniformLighting lighting;
  auto* shader = static_cast<TShader*>(ShaderManager->GetShader(shElement));
  shader->Use();
  lighting.SetUniforms(*shader);
  float lightdir[3] = {}, ambient = 0, diffuse = 0;
  glGetUniformfv(shader->glProgram, shader->GetUniformLocation("lightdir"), lightdir);
  glGetUniformfv(shader->glProgram, shader->GetUniformLocation("intensityambient"), &ambient);
  glGetUniformfv(shader->glProgram, shader->GetUniformLocation("intensitydiffuse"), &diffuse);
  EXPECT_NEAR(lightdir[0], 0.99619, 1e-5);
  EXPECT_NEAR(lightdir[1], 0.08716, 1e-5);
  EXPECT_NEAR(lightdir[2], 0.17365, 1e-5);
  EXPECT_FLOAT_EQ(ambient, 0.6f);
  EXPECT_FLOAT_EQ(diffuse, 1.0f);
  EXPECT_TRUE(lighting.GetEnabled());
  EXPECT_TRUE(lighting.GetUseDiffuseLighting());
  EXPECT_FALSE(lighting.GetShadows());
  // The line program has none of these uniforms: nothing is sent, no error.
  lighting.SetUniforms(*ShaderManager->GetShader(shVertex));
}

TEST(UniformLighting, AmbientIntensityWithinTolerancePassesUnnoticed) {
  TGLUniformLighting lighting;
  lighting.AmbientLight[0] = 0.25f;
  lighting.SetAmbientIntensity(0.60001f);
  EXPECT_EQ(lighting.GetAmbientIntensity(), 0.6f);
  EXPECT_EQ(lighting.AmbientLight[0], 0.25f);
  lighting.SetAmbientIntensity(0.7f);
  EXPECT_EQ(lighting.AmbientLight, (TGLUniformLighting::glArray4{0.7f, 0.7f, 0.7f, 1}));
  lighting.SetDiffuseIntensity(0.5f);
  EXPECT_EQ(lighting.DiffuseLight, (TGLUniformLighting::glArray4{0.5f, 0.5f, 0.5f, 1}));
}

TEST(UniformLighting, ResetThenInitialiseRestoresTheFactoryLighting) {
  TGLUniformLighting::DefaultAmbientIntensity = 0.1f;
  TGLUniformLighting::DefaultVerticalAngle = 1.0f;
  TGLUniformLighting lighting;
  EXPECT_FLOAT_EQ(lighting.GetAmbientIntensity(), 0.1f);
  lighting.Reset();
  EXPECT_FLOAT_EQ(lighting.GetAmbientIntensity(), 0.1f);  // the object itself is untouched
  lighting.Initialise();
  EXPECT_FLOAT_EQ(lighting.GetAmbientIntensity(), 0.6f);
  EXPECT_FLOAT_EQ(lighting.GetDiffuseIntensity(), 1.0f);
  EXPECT_NEAR(lighting.GetVerticalAngle(), Pi / 18, 1e-6);
  EXPECT_NEAR(lighting.GetHorizontalAngle(), Pi / 36, 1e-6);
}

TEST(UniformLighting, StoredFormRoundTripsAndClampsAngles) {
  TGLUniformLighting written;
  written.SetEnabled(false);
  written.SetShadows(true);
  written.SetAmbientIntensity(0.3f);
  written.SetDiffuseIntensity(0.8f);
  written.SpecRef = {1, 2, 3, 4};
  written.Specular = {5, 6, 7, 8};
  written.SetLightPos({10, 20, 30});
  written.SetViewAngles(0.5, 1.5);
  TMemoryStream stream = Stored(written);
  EXPECT_EQ(stream.Size(), VerticalAngleOffset + 16);

  TGLUniformLighting read;
  read.SetUseDiffuseLighting(false);
  read.Stream(rwRead, &stream);
  EXPECT_FALSE(read.GetEnabled());
  EXPECT_TRUE(read.GetShadows());
  EXPECT_FALSE(read.GetUseDiffuseLighting());  // stored, but the object keeps its own
  EXPECT_FLOAT_EQ(read.GetAmbientIntensity(), 0.3f);
  EXPECT_FLOAT_EQ(read.GetDiffuseIntensity(), 0.8f);
  EXPECT_EQ(read.AmbientLight, written.AmbientLight);
  EXPECT_EQ(read.DiffuseLight, written.DiffuseLight);
  EXPECT_EQ(read.SpecRef, written.SpecRef);
  EXPECT_EQ(read.Specular, written.Specular);
  EXPECT_EQ(read.GetLightPos(), TCoOrd(10, 20, 30));
  EXPECT_DOUBLE_EQ(read.GetVerticalAngle(), 0.5);
  EXPECT_DOUBLE_EQ(read.GetHorizontalAngle(), 1.5);

  struct Case {
    double Vertical, Horizontal, ReadVertical, ReadHorizontal;
  } cases[] = {{-0.2, 7, 0, 2 * Pi}, {3, -1, Pi / 2, 0}, {1, 6, 1, 6}};
  for (const Case& c : cases) {
    written.SetViewAngles(c.Vertical, c.Horizontal);
    TMemoryStream angles = Stored(written);
    read.Stream(rwRead, &angles);
    EXPECT_DOUBLE_EQ(read.GetVerticalAngle(), c.ReadVertical) << c.Vertical;
    EXPECT_DOUBLE_EQ(read.GetHorizontalAngle(), c.ReadHorizontal) << c.Horizontal;
  }
}

TEST(UniformLighting, StoredLightArraysGiveWayToTheStoredIntensities) {
  TGLUniformLighting written;
  written.SetAmbientIntensity(0.4f);
  written.AmbientLight = {0.9f, 0.9f, 0.9f, 0.5f};
  written.DiffuseLight = {0.9f, 0.9f, 0.9f, 0.5f};
  TMemoryStream stream = Stored(written);

  TGLUniformLighting read;  // ambient 0.6: the stored 0.4 differs, so it overwrites
  read.Stream(rwRead, &stream);
  EXPECT_EQ(read.AmbientLight, (TGLUniformLighting::glArray4{0.4f, 0.4f, 0.4f, 0.5f}));
  EXPECT_EQ(read.DiffuseLight, (TGLUniformLighting::glArray4{1, 1, 1, 0.5f}));

  TGLUniformLighting same;  // already at 0.4: the stored array stays as read
  same.SetAmbientIntensity(0.4f);
  stream.SetPosition(0);
  same.Stream(rwRead, &stream);
  EXPECT_EQ(same.AmbientLight, (TGLUniformLighting::glArray4{0.9f, 0.9f, 0.9f, 0.5f}));
}

TEST(UniformLighting, ShortOrEmptyStreamLeavesTheLightingAsItWas) {
  TGLUniformLighting written;
  written.SetAmbientIntensity(0.2f);
  TMemoryStream stream = Stored(written);
  stream.SetSize(VerticalAngleOffset + 4);
  stream.SetPosition(0);
  TGLUniformLighting read;
  EXPECT_THROW(read.Stream(rwRead, &stream), EReadError);
  EXPECT_FLOAT_EQ(read.GetAmbientIntensity(), 0.6f);
  EXPECT_TRUE(read.GetEnabled());

  TMemoryStream empty;
  read.Stream(rwRead, &empty);
  EXPECT_FLOAT_EQ(read.GetAmbientIntensity(), 0.6f);
  read.Stream(rwRead, nullptr);
  read.Stream(rwWrite, nullptr);
}

TEST(UniformLighting, DefaultsRoundTripThroughTheSettingsFile) {
  TTempDir dir;
  const QString fileName = dir.File(QStringLiteral("lighting.ini"));
  {
    // A file without the section gives the factory defaults.
    TVeskIniFile ini(fileName);
    TGLUniformLighting::DefaultAmbientIntensity = 0.1f;
    TGLUniformLighting::ReadIniData(ini);
    EXPECT_FLOAT_EQ(TGLUniformLighting::DefaultAmbientIntensity, 0.6f);
    EXPECT_FLOAT_EQ(TGLUniformLighting::DefaultDiffuseIntensity, 1.0f);
    EXPECT_NEAR(TGLUniformLighting::DefaultHorizontalAngle, Pi / 36, 1e-7);
    EXPECT_NEAR(TGLUniformLighting::DefaultVerticalAngle, Pi / 18, 1e-7);
  }
  TGLUniformLighting::DefaultAmbientIntensity = 0.35f;
  TGLUniformLighting::DefaultDiffuseIntensity = 0.75f;
  TGLUniformLighting::DefaultHorizontalAngle = 1.25f;
  TGLUniformLighting::DefaultVerticalAngle = 0.5f;
  {
    TVeskIniFile ini(fileName);
    TGLUniformLighting::WriteIniData(ini);
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Ligting"), QStringLiteral("intensityambient")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Ligting"), QStringLiteral("AngleVertical")));
  }
  TGLUniformLighting existing;
  existing.Reset();
  existing.Initialise();
  {
    TVeskIniFile ini(fileName);
    TGLUniformLighting::ReadIniData(ini);
  }
  EXPECT_FLOAT_EQ(TGLUniformLighting::DefaultAmbientIntensity, 0.35f);
  EXPECT_FLOAT_EQ(TGLUniformLighting::DefaultDiffuseIntensity, 0.75f);
  EXPECT_FLOAT_EQ(TGLUniformLighting::DefaultHorizontalAngle, 1.25f);
  EXPECT_FLOAT_EQ(TGLUniformLighting::DefaultVerticalAngle, 0.5f);
  // Reading the settings leaves existing lighting objects alone; new ones take them.
  EXPECT_FLOAT_EQ(existing.GetAmbientIntensity(), 0.6f);
  EXPECT_FLOAT_EQ(TGLUniformLighting().GetDiffuseIntensity(), 0.75f);
  existing.Reset();
}
