#include "render/GLUniformLighting.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Stream.h"
#include "core/SysUtils.h"

namespace {
constexpr float FactoryAmbientIntensity = 0.6f;
constexpr float FactoryDiffuseIntensity = 1.0f;
constexpr float FactoryHorizontalAngle = static_cast<float>(std::numbers::pi / 36);  // 5 degrees
constexpr float FactoryVerticalAngle = static_cast<float>(std::numbers::pi / 18);    // 10 degrees

void StreamArray(TModeRW Action, TStream& Stream, TGLUniformLighting::glArray4& Values) {
  for (float& value : Values) StreamValue(Action, Stream, value);
}
}  // namespace

float TGLUniformLighting::DefaultAmbientIntensity = FactoryAmbientIntensity;
float TGLUniformLighting::DefaultDiffuseIntensity = FactoryDiffuseIntensity;
float TGLUniformLighting::DefaultHorizontalAngle = FactoryHorizontalAngle;
float TGLUniformLighting::DefaultVerticalAngle = FactoryVerticalAngle;

TGLUniformLighting::TGLUniformLighting() {
  Light = GL_LIGHT0;
  FUseDiffuseLighting = true;
  FShadows = false;
  Initialise();
  FEnabled = true;
}

void TGLUniformLighting::Initialise() {
  FAmbientIntensity = DefaultAmbientIntensity;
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

void TGLUniformLighting::SetViewAngles(double VerticalAngle, double HorizontalAngle) {
  FVerticalAngle = VerticalAngle;
  FHorizontalAngle = HorizontalAngle;
}

TVector TGLUniformLighting::LightingVector() const {
  return {static_cast<float>(std::cos(FHorizontalAngle)), static_cast<float>(std::sin(FHorizontalAngle)),
          static_cast<float>(std::sin(FVerticalAngle))};
}

void TGLUniformLighting::SetUniforms(IShader& Shader) {
  const TVector direction = LightingVector();
  const GLfloat lightdir[3] = {direction.X, direction.Y, direction.W};
  glUniform3fv(Shader.GetUniformLocation("lightdir"), 1, lightdir);
  glUniform1f(Shader.GetUniformLocation("intensityambient"), FAmbientIntensity);
  glUniform1f(Shader.GetUniformLocation("intensitydiffuse"), FDiffuseIntensity);
}

void TGLUniformLighting::Stream(TModeRW Action, TStream* Stream) {
  if (!Stream) return;
  if (Action == rwWrite) {
    StreamValue(rwWrite, *Stream, FEnabled);
    StreamValue(rwWrite, *Stream, FShadows);
    StreamValue(rwWrite, *Stream, FUseDiffuseLighting);
    StreamValue(rwWrite, *Stream, FAmbientIntensity);
    StreamValue(rwWrite, *Stream, FDiffuseIntensity);
    StreamArray(rwWrite, *Stream, DiffuseLight);
    StreamArray(rwWrite, *Stream, AmbientLight);
    StreamArray(rwWrite, *Stream, SpecRef);
    StreamArray(rwWrite, *Stream, Specular);
    FLightPos.StreamData(rwWrite, *Stream);
    StreamValue(rwWrite, *Stream, FVerticalAngle);
    StreamValue(rwWrite, *Stream, FHorizontalAngle);
    return;
  }
  if (Stream->BytesLeft() <= 0) return;
  // The whole record is read before anything is applied, so a short record
  // raises EReadError and leaves the lighting as it was.
  bool enabled = false, shadows = false, useDiffuse = false;
  float ambient = 0, diffuse = 0;
  glArray4 diffuseLight{}, ambientLight{}, specRef{}, specular{};
  TCoOrd lightPos;
  double vertical = 0, horizontal = 0;
  StreamValue(rwRead, *Stream, enabled);
  StreamValue(rwRead, *Stream, shadows);
  StreamValue(rwRead, *Stream, useDiffuse);  // the object keeps its own choice
  StreamValue(rwRead, *Stream, ambient);
  StreamValue(rwRead, *Stream, diffuse);
  StreamArray(rwRead, *Stream, diffuseLight);
  StreamArray(rwRead, *Stream, ambientLight);
  StreamArray(rwRead, *Stream, specRef);
  StreamArray(rwRead, *Stream, specular);
  lightPos.StreamData(rwRead, *Stream);
  StreamValue(rwRead, *Stream, vertical);
  StreamValue(rwRead, *Stream, horizontal);

  DiffuseLight = diffuseLight;
  AmbientLight = ambientLight;
  SpecRef = specRef;
  Specular = specular;
  FLightPos = lightPos;
  FShadows = shadows;
  SetDiffuseIntensity(diffuse);
  SetAmbientIntensity(ambient);
  FEnabled = enabled;
  FVerticalAngle = std::clamp(vertical, 0.0, std::numbers::pi / 2);
  FHorizontalAngle = std::clamp(horizontal, 0.0, 2 * std::numbers::pi);
}
