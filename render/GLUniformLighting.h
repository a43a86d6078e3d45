// The light of a 3-D view: ambient and diffuse intensities and a direction
// given by a plan angle and an elevation, sent to the lit shader as
// "lightdir", "intensityambient" and "intensitydiffuse".
#pragma once

#include <array>

#include "core/Vars.h"
#include "render/IGLUniformLighting.h"

class TVeskIniFile;

class TGLUniformLighting : public IGLUniformLighting {
 public:
  using glArray4 = std::array<float, 4>;

  // Diffuse lighting on, shadows off, the program-wide defaults applied, enabled.
  TGLUniformLighting();

  float GetAmbientIntensity() const override { return FAmbientIntensity; }
  float GetDiffuseIntensity() const override { return FDiffuseIntensity; }
  bool GetEnabled() const override { return FEnabled; }
  double GetHorizontalAngle() const override { return FHorizontalAngle; }
  double GetVerticalAngle() const override { return FVerticalAngle; }
  void Initialise() override;
  void Reset() override;
  // A value equal to the current intensity (within single-precision
  // tolerance) changes nothing.
  void SetAmbientIntensity(float Value) override;
  void SetDiffuseIntensity(float Value) override;
  // Stored only; drawing does not consult it.
  void SetEnabled(bool Value) override { FEnabled = Value; }
  void SetHorizontalAngle(double Value) override { FHorizontalAngle = Value; }
  void SetVerticalAngle(double Value) override { FVerticalAngle = Value; }
  void SetUniforms(IShader& Shader) override;
  // Stored form: enabled, shadows, diffuse-lighting flag (one byte each),
  // ambient and diffuse intensity (Singles), diffuse light, ambient light,
  // specular reflection and specular light (four Singles each), light
  // position (three Doubles), vertical and horizontal angle (Doubles). On
  // reading the angles are clamped to [0, pi/2] and [0, 2 pi] and the
  // diffuse-lighting flag is skipped. A stream already at its end is not read.
  void Stream(TModeRW Action, TStream* Stream) override;

  // (cos H, sin H, sin V) for the horizontal angle H and vertical angle V; not
  // normalised.
  TVector LightingVector() const;
  void SetViewAngles(double VerticalAngle, double HorizontalAngle);
  void SetLightPos(const TCoOrd& Value) { FLightPos = Value; }
  void SetShadows(bool Value) { FShadows = Value; }
  void SetUseDiffuseLighting(bool Value) { FUseDiffuseLighting = Value; }
  bool GetShadows() const { return FShadows; }
  bool GetUseDiffuseLighting() const { return FUseDiffuseLighting; }
  const TCoOrd& GetLightPos() const { return FLightPos; }

  // Section "Ligting" of a settings file into and out of the program-wide defaults.
  static void ReadIniData(TVeskIniFile& IniFile);
  static void WriteIniData(TVeskIniFile& IniFile);

  // Program-wide defaults, applied by Initialise.
  static float DefaultAmbientIntensity;
  static float DefaultDiffuseIntensity;
  static float DefaultHorizontalAngle;
  static float DefaultVerticalAngle;

  glArray4 AmbientLight{};
  glArray4 DiffuseLight{};
  unsigned Light = 0;
  glArray4 SpecRef{};
  glArray4 Specular{};

 private:
  float FAmbientIntensity = 0;
  float FDiffuseIntensity = 0;
  bool FEnabled = false;
  double FHorizontalAngle = 0;
  TCoOrd FLightPos;
  bool FShadows = false;
  bool FUseDiffuseLighting = false;
  double FVerticalAngle = 0;
};
