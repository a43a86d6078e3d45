// The model matrix of a view: offset, vertical scale and rotation.
#pragma once

#include "core/StreamData.h"
#include "render/IShader.h"

class TStream;

// Yaw, pitch and roll of the model in radians.
struct TRotation {
  float Yaw = 0, Pitch = 0, Roll = 0;

  static TRotation Create(float AYaw, float APitch, float ARoll) { return {AYaw, APitch, ARoll}; }
};

class IGLUniformModel : public virtual IGLUniformMatrix {
 public:
  virtual TPoint3D GetOffset() const = 0;
  virtual float GetScaleZ() const = 0;
  virtual void SetOffset(const TPoint3D& Value) = 0;
  virtual void SetRotation(const TRotation& Value) = 0;
  virtual void SetScaleZ(float Value) = 0;
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) = 0;
};
