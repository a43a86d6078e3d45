// The lighting uniform: what it sends to the lit program, its stored form and
// the program-wide defaults.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <limits>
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
// Covers the lighting uniform from its program-wide defaults through the object to the lit shader,
// the stored record and the settings file. New objects copy the static defaults; Reset restores
// those statics and Initialise copies them into an object again. The defaults are shared by all
// tests in the process, so a test that changes them has to put the factory values back before it
// ends. Records travel through Stored, which hands back a rewound stream that a test can read,
// patch or cut short.
constexpr double Pi = std::numbers::pi;

// Supplies the GL fixture for the shader test. The tests that need no GL use the suite name
// UniformLighting, since GoogleTest does not allow TEST and TEST_F to share one suite.
class UniformLightingTest : public TGLTest {};

// Writes the lighting and rewinds, so the result can be read back at once. The parameter is not
// const because the same Stream method also reads into the object.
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
  // glUniform calls act on the program in use, so the lit program is made current before the
  // values are sent; the queries below name their program explicitly.
  shader->Use();
  lighting.SetUniforms(*shader);
  float lightdir[3] = {}, ambient = 0, diffuse = 0;
  glGetUniformfv(shader->glProgram, shader->GetUniformLocation("lightdir"), lightdir);
  glGetUniformfv(shader->glProgram, shader->GetUniformLocation("intensityambient"), &ambient);
  glGetUniformfv(shader->glProgram, shader->GetUniformLocation("intensitydiffuse"), &diffuse);
  // The factory angles are 5 degrees horizontal and 10 vertical: x = cos 5, y = sin 5, z = sin 10.
  // The vertical cosine does not shorten x and y, so the vector is slightly longer than 1.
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
  // A marker that any rewrite of the array would erase. The step from 0.6 to 0.60001 counts as no
  // change, so both the intensity and the marker survive.
  lighting.AmbientLight[0] = 0.25f;
  lighting.SetAmbientIntensity(0.60001f);
  EXPECT_EQ(lighting.GetAmbientIntensity(), 0.6f);
  EXPECT_EQ(lighting.AmbientLight[0], 0.25f);
  lighting.SetAmbientIntensity(0.7f);
  EXPECT_EQ(lighting.AmbientLight, (TGLUniformLighting::glArray4{0.7f, 0.7f, 0.7f, 1}));
  lighting.SetDiffuseIntensity(0.5f);
  EXPECT_EQ(lighting.DiffuseLight, (TGLUniformLighting::glArray4{0.5f, 0.5f, 0.5f, 1}));
}

// The order matters: Reset changes only the statics, and Initialise then loads them. Initialise
// called first would load the altered 0.1 again. Reset also leaves factory defaults for the tests
// that follow.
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
  // 3 + 8 + 64 + 24 = 99 bytes come before the vertical angle, and the two angles add 16, making
  // 115.
  EXPECT_EQ(stream.Size(), VerticalAngleOffset + 16);

  TGLUniformLighting read;
  // The record holds true here, so false after reading shows that the stored flag was not taken.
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

  // Angles are clamped, not wrapped: the vertical one to 0..Pi / 2 and the horizontal one to 0..2
  // Pi. A horizontal 7 therefore becomes 2 Pi, not 7 - 2 Pi, while 1 and 6 are in range and pass
  // unchanged.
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

// The stored record byte for byte, in its order: a round trip alone would not
// notice two fields of one width stored the other way round.
TEST(UniformLighting, StoredBytes) {
  TGLUniformLighting lighting;
  lighting.SetEnabled(false);
  lighting.SetShadows(true);
  lighting.SetAmbientIntensity(0.25f);
  lighting.SetDiffuseIntensity(0.75f);
  lighting.SpecRef = {1, 2, 3, 4};
  lighting.Specular = {5, 6, 7, 8};
  lighting.SetLightPos({10, 20, 30});
  lighting.SetViewAngles(0.5, 1.5);
  QByteArray expected;
  // Appends the raw bytes of the value, so the argument's type sets the field width: uint8_t gives
  // 1 byte, float 4 and double 8. Dropping an f suffix would shift every later field by 4 bytes.
  const auto add = [&](auto value) { expected.append(reinterpret_cast<const char*>(&value), sizeof value); };
  add(uint8_t(0));  // enabled
  add(uint8_t(1));  // shadows
  add(uint8_t(1));  // diffuse lighting
  add(0.25f);       // ambient intensity
  add(0.75f);       // diffuse intensity
  // The arrays come diffuse first, although the intensities above come ambient first. The
  // different values 0.75 and 0.25 make a swap visible.
  for (float value : {0.75f, 0.75f, 0.75f, 1.0f}) add(value);  // diffuse light
  for (float value : {0.25f, 0.25f, 0.25f, 1.0f}) add(value);  // ambient light
  for (float value : {1.0f, 2.0f, 3.0f, 4.0f}) add(value);     // specular reflection
  for (float value : {5.0f, 6.0f, 7.0f, 8.0f}) add(value);     // specular
  for (double value : {10.0, 20.0, 30.0}) add(value);         // light position
  add(0.5);                                                    // vertical angle
  add(1.5);                                                    // horizontal angle
  const TMemoryStream stream = Stored(lighting);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(stream.Bytes().data()), static_cast<qsizetype>(stream.Bytes().size())),
            expected);
}

// A NaN angle would pass the clamp and reach the shaders, and no light is
// negative: such a record is refused and the lighting stays as it was.
TEST(UniformLighting, NonFiniteOrNegativeStoredValuesAreRefused) {
  // The intensities follow the 3 flag bytes, at 3 and 7. Specular lies after both of them and
  // three 16-byte arrays: 3 + 8 + 48 = 59.
  constexpr int64_t AmbientOffset = 3, DiffuseOffset = 7, SpecularOffset = 3 + 8 + 48;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    const char* What;
    int64_t Offset;
    // Selects the width of the patch. A float written over a Double would replace only half of it,
    // and a double written over a Single would spill into the next field.
    bool IsDouble;
    double Value;
  } cases[] = {
      {"NaN vertical angle", VerticalAngleOffset, true, nan},
      {"infinite horizontal angle", VerticalAngleOffset + 8, true, -infinity},
      {"NaN ambient intensity", AmbientOffset, false, nan},
      {"negative ambient intensity", AmbientOffset, false, -0.5},
      {"negative diffuse intensity", DiffuseOffset, false, -1},
      {"infinite diffuse intensity", DiffuseOffset, false, infinity},
      {"NaN specular", SpecularOffset, false, nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TGLUniformLighting written;
    // Each case starts from a valid record and spoils one field, so the refusal can only come from
    // that field.
    TMemoryStream stream = Stored(written);
    stream.SetPosition(c.Offset);
    if (c.IsDouble)
      stream.WriteValue(c.Value);
    else
      stream.WriteValue(static_cast<float>(c.Value));
    stream.SetPosition(0);
    TGLUniformLighting read;
    // The record holds the factory value false, so a reader that assigned fields before checking
    // the whole record would switch shadows off here.
    read.SetShadows(true);
    EXPECT_THROW(read.Stream(rwRead, &stream), EReadError);
    EXPECT_TRUE(read.GetShadows()) << "nothing is taken from a damaged record";
    EXPECT_FLOAT_EQ(read.GetAmbientIntensity(), 0.6f);
  }
  // Zero light is a light.
  TGLUniformLighting dark;
  // Zero is the lower limit that is still accepted; the reader starts at 0.6, so getting 0 back
  // proves the record was taken.
  dark.SetAmbientIntensity(0);
  dark.SetDiffuseIntensity(0);
  TMemoryStream stream = Stored(dark);
  TGLUniformLighting read;
  read.Stream(rwRead, &stream);
  EXPECT_EQ(read.GetAmbientIntensity(), 0.0f);
}

TEST(UniformLighting, StoredLightArraysGiveWayToTheStoredIntensities) {
  TGLUniformLighting written;
  written.SetAmbientIntensity(0.4f);
  // Set directly after the intensity, so the arrays and intensities in the record disagree and the
  // test can tell which one wins.
  written.AmbientLight = {0.9f, 0.9f, 0.9f, 0.5f};
  written.DiffuseLight = {0.9f, 0.9f, 0.9f, 0.5f};
  TMemoryStream stream = Stored(written);

  TGLUniformLighting read;  // ambient 0.6: the stored 0.4 differs, so it overwrites
  read.Stream(rwRead, &stream);
  // The ambient setter fills red, green and blue from the intensity; the fourth component keeps
  // the 0.5 that was read.
  EXPECT_EQ(read.AmbientLight, (TGLUniformLighting::glArray4{0.4f, 0.4f, 0.4f, 0.5f}));
  // The stored diffuse intensity is 1 and the reader is already at 1, yet the array is
  // overwritten. Diffuse has no such shortcut for an equal value as ambient has.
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
  // Cuts the record in the middle of the vertical angle. The flags and intensities are still
  // complete, so an ambient of 0.6 instead of 0.2 shows that nothing is applied until the whole
  // record has been read.
  stream.SetSize(VerticalAngleOffset + 4);
  stream.SetPosition(0);
  TGLUniformLighting read;
  EXPECT_THROW(read.Stream(rwRead, &stream), EReadError);
  EXPECT_FLOAT_EQ(read.GetAmbientIntensity(), 0.6f);
  EXPECT_TRUE(read.GetEnabled());

  TMemoryStream empty;
  // An empty stream means nothing was stored, which is not an error, unlike a record cut short. A
  // null stream is likewise ignored in both directions.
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
    // Moved off the factory value first, so 0.6 afterwards shows that a missing key resets the
    // default and does not keep the current one.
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
    // The section is stored under exactly this spelling. Changing it would leave values in
    // existing settings files unread.
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Ligting"), QStringLiteral("intensityambient")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Ligting"), QStringLiteral("AngleVertical")));
  }
  TGLUniformLighting existing;
  // Puts the statics back to factory values, so the numbers checked after the next read must come
  // from the file and not from the assignments above. Initialise then gives this object the
  // factory 0.6.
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
  // Called for its effect on the shared defaults: without it, lightings built by later tests would
  // start from 0.35 and 0.75.
  existing.Reset();
}
