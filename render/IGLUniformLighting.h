// The lighting of a 3-D view as a uniform source.
#pragma once

#include "core/StreamData.h"
#include "render/IShader.h"

class TStream;

class IGLUniformLighting : public IGLUniform {
 public:
  virtual float GetAmbientIntensity() const = 0;
  virtual float GetDiffuseIntensity() const = 0;
  virtual bool GetEnabled() const = 0;
  virtual double GetHorizontalAngle() const = 0;
  virtual double GetVerticalAngle() const = 0;
  // Applies the program-wide default intensities and angles.
  virtual void Initialise() = 0;
  // Sets the program-wide defaults back to the factory values; the object is
  // not changed.
  virtual void Reset() = 0;
  virtual void SetAmbientIntensity(float Value) = 0;
  virtual void SetDiffuseIntensity(float Value) = 0;
  virtual void SetEnabled(bool Value) = 0;
  virtual void SetHorizontalAngle(double Value) = 0;
  virtual void SetVerticalAngle(double Value) = 0;
  // Reads or writes the stored form; nothing when Stream is nullptr.
  virtual void Stream(TModeRW Action, TStream* Stream) = 0;
};
