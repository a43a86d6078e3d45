// The "model" uniform: the transform of world coordinates before the camera.
// It stretches elevations about a base elevation (the view's vertical
// exaggeration), then turns the model and moves it by an offset.
#pragma once

#include <functional>

#include "render/IGLUniformModel.h"
#include "render/UniformMatrix.h"

class TGLUniformModel : public TUniformMatrix, public IGLUniformModel {
 public:
  // Supplies the coordinate whose elevation stays in place under the z scale.
  using TGetBaseCoOrd = std::function<TCoOrd()>;

  // The identity matrix until GenerateMatrix. Without a base function the z
  // scale is kept but not applied.
  TGLUniformModel(float AScaleZ, TGetBaseCoOrd AGetBaseCoOrd);

  TPoint3D GetOffset() const override { return FOffset; }
  float GetScaleZ() const override { return FScaleZ; }
  // Stored only; the matrix waits for GenerateMatrix.
  void SetOffset(const TPoint3D& Value) override { FOffset = Value; }
  void SetRotation(const TRotation& Value) override { Rotation = Value; }
  // A new scale rebuilds the matrix; the current one changes nothing.
  void SetScaleZ(float Value) override;
  // The z scale as one Single for files of version 1.24 or later; older
  // files store nothing and keep the scale. Reading does not rebuild the
  // matrix: the view host rebuilds its matrices afterwards.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  // Down by the base elevation, scaled in z, back up, turned, then offset.
  void GenerateMatrix() override;

  TRotation Rotation;

 private:
  TPoint3D FOffset;
  float FScaleZ;
  TGetBaseCoOrd FGetBaseCoOrd;
};
