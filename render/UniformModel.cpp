/*
 * Composes the model matrix in the order a point meets the steps, as Multiply applies its left
 * operand first.
 */
#include "render/UniformModel.h"

#include "core/Stream.h"
#include "render/Matrix3D.h"

TGLUniformModel::TGLUniformModel(float AScaleZ, TGetBaseCoOrd AGetBaseCoOrd)
    : TUniformMatrix("model"), FScaleZ(AScaleZ), FGetBaseCoOrd(std::move(AGetBaseCoOrd)) {}

// A rebuild also picks up an offset or rotation stored since the last one.
void TGLUniformModel::SetScaleZ(float Value) {
  if (Value == FScaleZ) return;
  FScaleZ = Value;
  GenerateMatrix();
}

void TGLUniformModel::GenerateMatrix() {
  using namespace TMatrix3DHelper;
  TMatrix3D m = TMatrix3D::Identity();
  if (FScaleZ != 1 && FGetBaseCoOrd) {
    const float base = static_cast<float>(FGetBaseCoOrd().z);
    // With base 100 and scale 5, elevation 110 becomes 10, then 50, then 150, while 100 stays 100.
    m = Multiply(Multiply(CreateTranslation(0, 0, -base), CreateScaling(1, 1, FScaleZ)),
                 CreateTranslation(0, 0, base));
  }
  m = Multiply(m, TMatrix3D::CreateRotationYawPitchRoll(Rotation.Yaw, Rotation.Pitch, Rotation.Roll));
  FMatrix = Multiply(m, CreateTranslation(FOffset.X, FOffset.Y, FOffset.Z));
}

void TGLUniformModel::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  // Read straight into the field: SetScaleZ with the same value afterwards returns early and
  // builds nothing.
  if (Version >= TFileVersion::Create(1, 24)) StreamValue(Action, Stream, FScaleZ);
}
