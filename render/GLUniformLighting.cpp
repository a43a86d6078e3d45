/*
 * Keeps the intensities and direction of a view's light and hands them to a shader as uniforms.
 * Four static defaults start at factory values, can be replaced from a settings file, and are
 * copied into an object by Initialise, which the constructor calls; an existing object takes up a
 * changed default only when Initialise runs again. An object holds each intensity twice, as the
 * number sent to the shader and as a four-entry light array. Stream saves or restores one object's
 * state without touching the defaults.
 */
#include "render/GLUniformLighting.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "core/VeskIniFile.h"

namespace {
constexpr float FactoryAmbientIntensity = 0.6f;
constexpr float FactoryDiffuseIntensity = 1.0f;
constexpr float FactoryHorizontalAngle = static_cast<float>(std::numbers::pi / 36);  // 5 degrees
constexpr float FactoryVerticalAngle = static_cast<float>(std::numbers::pi / 18);    // 10 degrees
}  // namespace

// Constant initialisation from constexpr values, so the defaults are set before any object with a
// dynamic initialiser is constructed.
float TGLUniformLighting::DefaultAmbientIntensity = FactoryAmbientIntensity;
float TGLUniformLighting::DefaultDiffuseIntensity = FactoryDiffuseIntensity;
float TGLUniformLighting::DefaultHorizontalAngle = FactoryHorizontalAngle;
float TGLUniformLighting::DefaultVerticalAngle = FactoryVerticalAngle;

TGLUniformLighting::TGLUniformLighting() {
  Light = GL_LIGHT0;
  FUseDiffuseLighting = true;
  FShadows = false;
  // Inside a constructor this virtual call runs this class's own version, even for a derived
  // object. It sets intensities, arrays and angles, but not the flags.
  Initialise();
  FEnabled = true;
}

namespace {
const QString LightingSection = QStringLiteral("Ligting");
const QString HorizontalKey = QStringLiteral("AngleHorizontal");
const QString VerticalKey = QStringLiteral("AngleVertical");
const QString DiffuseKey = QStringLiteral("intensitydiffuse");
const QString AmbientKey = QStringLiteral("intensityambient");
}  // namespace

void TGLUniformLighting::ReadIniData(TVeskIniFile& IniFile) {
  // What the environment options offer: angles in whole degrees up to 360
  // (horizontal) and 90 (vertical), intensities from 0 to 100 per cent.
  // Anything else reads as the default.
  auto angle = [&](const QString& Key, double Default, double MaxDegrees) {
    const double value = IniFile.ReadFloat(LightingSection, Key, Default);
    const double degrees = value * 180 / std::numbers::pi;
    // The half degree of slack admits end values that single precision rounds upwards: 2 pi as a
    // float is about 360.00001 degrees and passes. 7 radians is about 401 degrees and gives the
    // default, as does NaN, which fails both comparisons.
    return static_cast<float>(degrees > -0.5 && degrees < MaxDegrees + 0.5 ? value : Default);
  };
  auto intensity = [&](const QString& Key, double Default) {
    return static_cast<float>(IniFile.ReadFloat(LightingSection, Key, Default, 0, 1));
  };
  // The fallbacks repeat the factory values as literals and ignore the current defaults, so a
  // changed factory constant has to be changed here too.
  DefaultHorizontalAngle = angle(HorizontalKey, std::numbers::pi / 36, 360);
  DefaultVerticalAngle = angle(VerticalKey, std::numbers::pi / 18, 90);
  DefaultDiffuseIntensity = intensity(DiffuseKey, 1);
  DefaultAmbientIntensity = intensity(AmbientKey, 0.6);
}

void TGLUniformLighting::WriteIniData(TVeskIniFile& IniFile) {
  IniFile.WriteFloat(LightingSection, HorizontalKey, DefaultHorizontalAngle);
  IniFile.WriteFloat(LightingSection, VerticalKey, DefaultVerticalAngle);
  IniFile.WriteFloat(LightingSection, DiffuseKey, DefaultDiffuseIntensity);
  IniFile.WriteFloat(LightingSection, AmbientKey, DefaultAmbientIntensity);
}

void TGLUniformLighting::Initialise() {
  FAmbientIntensity = DefaultAmbientIntensity;
  // Assigned whole because the setters fill only the first three entries; the fourth gets its 1
  // here.
  AmbientLight = {FAmbientIntensity, FAmbientIntensity, FAmbientIntensity, 1};
  FDiffuseIntensity = DefaultDiffuseIntensity;
  DiffuseLight = {FDiffuseIntensity, FDiffuseIntensity, FDiffuseIntensity, 1};
  SetViewAngles(DefaultVerticalAngle, DefaultHorizontalAngle);
}

void TGLUniformLighting::Reset() {
  DefaultAmbientIntensity = FactoryAmbientIntensity;
  DefaultDiffuseIntensity = FactoryDiffuseIntensity;
  DefaultHorizontalAngle = FactoryHorizontalAngle;
  DefaultVerticalAngle = FactoryVerticalAngle;
}

void TGLUniformLighting::SetAmbientIntensity(float Value) {
  if (SameValue(Value, FAmbientIntensity)) return;
  FAmbientIntensity = Value;
  std::fill_n(AmbientLight.begin(), 3, Value);
}

void TGLUniformLighting::SetDiffuseIntensity(float Value) {
  FDiffuseIntensity = Value;
  std::fill_n(DiffuseLight.begin(), 3, Value);
}

// Vertical comes first, and as both parameters are doubles, swapped arguments would still compile.
// Values are stored unclamped.
void TGLUniformLighting::SetViewAngles(double VerticalAngle, double HorizontalAngle) {
  FVerticalAngle = VerticalAngle;
  FHorizontalAngle = HorizontalAngle;
}

TVector TGLUniformLighting::LightingVector() const {
  // The factory angles of 5 and 10 degrees give about (0.996, 0.087, 0.174), of length about
  // 1.015, since the plan part alone has length 1.
  return {static_cast<float>(std::cos(FHorizontalAngle)), static_cast<float>(std::sin(FHorizontalAngle)),
          static_cast<float>(std::sin(FVerticalAngle))};
}

void TGLUniformLighting::SetUniforms(IShader& Shader) {
  const TVector direction = LightingVector();
  const GLfloat lightdir[3] = {direction.X, direction.Y, direction.W};
  // glUniform calls act on the program in use, so the shader's program must be current before this
  // runs.
  glUniform3fv(Shader.GetUniformLocation("lightdir"), 1, lightdir);
  glUniform1f(Shader.GetUniformLocation("intensityambient"), FAmbientIntensity);
  glUniform1f(Shader.GetUniformLocation("intensitydiffuse"), FDiffuseIntensity);
}

namespace {
// The stored form, in its order; one routine reads and writes it.
struct TStoredLighting {
  // Stream fills this record by position, so the member order has to match its braced list; two
  // swapped floats would still compile.
  bool Enabled = false, Shadows = false, UseDiffuseLighting = false;
  float AmbientIntensity = 0, DiffuseIntensity = 0;
  TGLUniformLighting::glArray4 DiffuseLight{}, AmbientLight{}, SpecRef{}, Specular{};
  TCoOrd LightPos;
  double VerticalAngle = 0, HorizontalAngle = 0;

  void StreamData(TModeRW Action, TStream& Stream) {
    StreamValue(Action, Stream, Enabled);
    StreamValue(Action, Stream, Shadows);
    StreamValue(Action, Stream, UseDiffuseLighting);
    StreamValue(Action, Stream, AmbientIntensity);
    StreamValue(Action, Stream, DiffuseIntensity);
    // Sixteen floats in all, diffuse before ambient, although the intensities above go ambient
    // first.
    for (auto* values : {&DiffuseLight, &AmbientLight, &SpecRef, &Specular})
      for (float& value : *values) StreamValue(Action, Stream, value);
    LightPos.StreamData(Action, Stream);
    StreamValue(Action, Stream, VerticalAngle);
    StreamValue(Action, Stream, HorizontalAngle);
  }
};
}  // namespace

void TGLUniformLighting::Stream(TModeRW Action, TStream* Stream) {
  if (!Stream) return;
  TStoredLighting stored;
  if (Action == rwWrite) {
    stored = {FEnabled,     FShadows,     FUseDiffuseLighting, FAmbientIntensity, FDiffuseIntensity, DiffuseLight,
              AmbientLight, SpecRef,      Specular,            FLightPos,         FVerticalAngle,    FHorizontalAngle};
    stored.StreamData(rwWrite, *Stream);
    return;
  }
  if (Stream->BytesLeft() <= 0) return;
  // The whole record is read before anything is applied, so a short record
  // raises EReadError and leaves the lighting as it was. The diffuse-lighting
  // flag is read and skipped: the object keeps its own choice.
  stored.StreamData(rwRead, *Stream);
  // A NaN would pass the angle clamp and reach the shaders, and no light is
  // negative: such a record is damaged. The light position is left out: it
  // is kept and stored only, and NaN there means "none".
  bool finite = std::isfinite(stored.VerticalAngle) && std::isfinite(stored.HorizontalAngle);
  for (const auto* values : {&stored.DiffuseLight, &stored.AmbientLight, &stored.SpecRef, &stored.Specular})
    for (float value : *values) finite = finite && std::isfinite(value);
  // The form !(x >= 0) rejects NaN as well as negatives; plus infinity passes it and needs the
  // isfinite test.
  if (!finite || !(stored.AmbientIntensity >= 0) || !(stored.DiffuseIntensity >= 0) ||
      !std::isfinite(stored.AmbientIntensity) || !std::isfinite(stored.DiffuseIntensity))
    throw EReadError(QStringLiteral("The stored lighting is damaged: it holds an intensity or angle that is not a "
                                    "finite, non-negative number."));
  // The arrays go in before the intensities: SetDiffuseIntensity below refills the first three
  // diffuse entries from the intensity and leaves the stored fourth.
  DiffuseLight = stored.DiffuseLight;
  AmbientLight = stored.AmbientLight;
  SpecRef = stored.SpecRef;
  Specular = stored.Specular;
  FLightPos = stored.LightPos;
  FShadows = stored.Shadows;
  SetDiffuseIntensity(stored.DiffuseIntensity);
  SetAmbientIntensity(stored.AmbientIntensity);
  FEnabled = stored.Enabled;
  // Angles out of range are moved to the nearest bound, not refused: a vertical angle of 2 becomes
  // pi/2, about 1.571, and -0.1 becomes 0.
  FVerticalAngle = std::clamp(stored.VerticalAngle, 0.0, std::numbers::pi / 2);
  FHorizontalAngle = std::clamp(stored.HorizontalAngle, 0.0, 2 * std::numbers::pi);
}
