// A matrix uniform: a named 4 x 4 matrix ("model", "view" or "projection")
// that writes itself into a shader. The model, view and projection classes
// compute their matrix in GenerateMatrix. The matrix contract is a virtual
// base, so that a uniform that also implements a richer contract (projection,
// view, model) has one matrix: reach the class from a contract pointer with
// dynamic_cast.
#pragma once

#include <QByteArray>

#include "render/IShader.h"

class TUniformMatrix : public virtual IGLUniformMatrix {
 public:
  explicit TUniformMatrix(const QByteArray& AName) : Name(AName) {}

  TMatrix3D GetMatrix() const override { return FMatrix; }
  void SetMatrix(const TMatrix3D& Value) override { FMatrix = Value; }
  // The identity here.
  void GenerateMatrix() override;
  // Uploads GLMatrix when the shader has a uniform of this name; a "view"
  // uniform also uploads GLOrigin into "vieworigin", so that no program
  // keeps the origin of another camera.
  void SetUniforms(IShader& Shader) override;

  QByteArray Name;

 protected:
  // What the shaders get. The programs take GLOrigin off a point after the
  // model matrix and before the view matrix, so a camera over map
  // coordinates hands them its matrix about an origin near what it looks
  // at, and single precision keeps its centimetres there. Here the matrix
  // itself and no origin.
  virtual const TMatrix3D& GLMatrix() const { return FMatrix; }
  virtual TPoint3D GLOrigin() const { return {}; }

  TMatrix3D FMatrix;
};
