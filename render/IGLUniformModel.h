// The model matrix of a view: offset, vertical scale and rotation.
#pragma once

#include "core/StreamData.h"
#include "render/IShader.h"

class TStream;

// The map projection's rotation (exchange/MapProjectionData.h) has the same
// name; the inline namespace gives this record a linkage name of its own, so
// that the program holds two types rather than one with two layouts (an ODR
// violation that link-time optimisation may act on). Code names it TRotation.
inline namespace RenderModel {
// Yaw, pitch and roll of the model in radians.
struct TRotation {
  float Yaw = 0, Pitch = 0, Roll = 0;

  static TRotation Create(float AYaw, float APitch, float ARoll) { return {AYaw, APitch, ARoll}; }
};
}  // namespace RenderModel

class IGLUniformModel : public virtual IGLUniformMatrix {
 public:
  virtual TPoint3D GetOffset() const = 0;
  virtual float GetScaleZ() const = 0;
  virtual void SetOffset(const TPoint3D& Value) = 0;
  virtual void SetRotation(const TRotation& Value) = 0;
  virtual void SetScaleZ(float Value) = 0;
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) = 0;
};
