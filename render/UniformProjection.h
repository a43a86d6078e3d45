// The "projection" uniforms of the views: the 2D projection of the graphs,
// which maps a world rectangle onto the data area inside the margins, and
// the orthographic and perspective projections of the 3D views, which work
// from the view sphere (what the camera frames) and the data sphere (the
// extent of all data). Besides the matrix they answer what the host, the
// axes and the texts ask about the GL drawing area.
//
// The host passes references to its window width and window aspect ratio
// (width / height) when it adopts a projection; whenever the camera or the
// window changes it calls SetView with the model's z scale and the camera's
// distance, then GenerateMatrix.
#pragma once

#include <memory>

#include "render/IGLUniformProjection.h"
#include "render/ISphere.h"
#include "render/UniformMatrix.h"

class TUniformProjection : public TUniformMatrix, public IGLUniformProjection {
 public:
  // Zero margins, zero planes, no references; the identity matrix.
  TUniformProjection();

  // The pixel aspect ratio of the data area: the window's aspect ratio times
  // the ratio of the GL render width to the GL render height. A window
  // without an aspect-ratio reference counts as square.
  float AspectRatio() const override;
  float FontAspectRatio() const override { return 1; }
  float GetFarPlane() const override { return FFarPlane; }
  float GetNearPlane() const override { return FNearPlane; }
  // Left glMinX, Top glMinY, Right glMaxX, Bottom glMaxY.
  TRectF GetGLLimits() const override;
  int* GetWidthWin() const override { return FPWindowWidth; }
  // GetWindowWidth / aspect ratio, rounded (ties to even); 0 without an
  // aspect ratio or for a ratio of 0.
  int GetWindowHeight() const override;
  // 0 without a width reference.
  int GetWindowWidth() const override { return FPWindowWidth ? *FPWindowWidth : 0; }
  float GLAspectRatio() const override { return GLWidth() / GLHeight(); }
  float GLHeight() const override;
  // The window rectangle shrunk by the margins.
  TRectF GLRectData() const override;
  // Left and Right the smaller and larger GL x, Top the larger GL y.
  TRectF GLRectWindow() const override;
  float GLRenderHeight() const override { return GLHeight() - FGLMargins.GLHeight(); }
  float GLRenderWidth() const override { return GLWidth() - FGLMargins.GLWidth(); }
  float GLWidth() const override;
  // Inside the window rectangle, edges included; z is not looked at.
  bool InGLRange(const TPoint3D& GLCoOrd) const override;
  float PlaneDepth() const override { return FFarPlane - FNearPlane; }
  void SetAspectRatioWin(float* Value) override { FAspectRatioWin = Value; }
  // The values are stored; the matrix waits for GenerateMatrix.
  void SetFarPlane(float Value) override { FFarPlane = Value; }
  void SetGLMargins(const TGLMargins& Value) override { FGLMargins = Value; }
  void SetNearPlane(float Value) override { FNearPlane = Value; }
  void SetWidthWin(int* Value) override { FPWindowWidth = Value; }
  // A projection stores nothing.
  void Stream(TModeRW, TFileVersion, TStream&) override {}

  TGLMargins GetGLMargins() const { return FGLMargins; }
  // The GL range of the window: [-1, 1] in x and y.
  virtual float GetglMaxX() const { return 1; }
  virtual float GetglMaxY() const { return 1; }
  virtual float GetglMinX() const { return -1; }
  virtual float GetglMinY() const { return -1; }

 protected:
  // The referenced window aspect ratio, 1 without a reference.
  float WindowAspectRatio() const;
  // (GLWidth - margins' width) / (GLHeight - margins' height).
  double GLRenderRatio() const;

  TGLMargins FGLMargins;
  int* FPWindowWidth = nullptr;
  float* FAspectRatioWin = nullptr;
  float FFarPlane = 0;
  float FNearPlane = 0;
};

// The projection of the 2D graphs: the limits rectangle fills the data area,
// x and y scaled independently.
class TUniformProjection2D : public TUniformProjection {
 public:
  // Near -1, far 1. The limits belong to the host and are shared with its
  // 2D camera; they must outlive the projection.
  explicit TUniformProjection2D(TLocationLimits* ALimits);

  int Dimensions() const override { return 2; }
  float FontAspectRatio() const override { return AspectRatio(); }
  // Near 1, far 100000, whatever the arguments.
  void SetView(float VerticalExaggeration, float ViewDistance) override;
  void GenerateMatrix() override;

  TLocationLimits* Limits;
};

// The base of the 3D projections.
class TGLUniformProjection3D : public TUniformProjection {
 public:
  TGLUniformProjection3D(std::shared_ptr<ISphere> ASphereView, std::shared_ptr<ISphere> ASphereData);

  int Dimensions() const override { return 3; }
  // Near 10; far the camera distance, plus the distance from the data centre
  // to the view centre, plus the exaggerated data diameter.
  void SetView(float VerticalExaggeration, float ViewDistance) override;

  const std::shared_ptr<ISphere>& SphereData() const { return FSphereData; }
  const std::shared_ptr<ISphere>& SphereView() const { return FSphereView; }

 protected:
  std::shared_ptr<ISphere> FSphereData;
  std::shared_ptr<ISphere> FSphereView;
};

// The projection of the plan camera: the view sphere's diameter fills the
// render width, and a world unit is as many pixels high as wide.
class TGLUniformProjectionOrthographic : public TGLUniformProjection3D {
 public:
  using TGLUniformProjection3D::TGLUniformProjection3D;

  // The planes, then the view-space rectangle: x from -R to R and y over
  // R / aspect ratio either side (MinY is the larger value).
  void SetView(float VerticalExaggeration, float ViewDistance) override;
  void GenerateMatrix() override;

  float MaxX() const { return FMaxX; }
  float MaxY() const { return FMaxY; }
  float MinX() const { return FMinX; }
  float MinY() const { return FMinY; }
  void SetMaxX(float Value) { FMaxX = Value; }
  void SetMaxY(float Value) { FMaxY = Value; }
  void SetMinX(float Value) { FMinX = Value; }
  void SetMinY(float Value) { FMinY = Value; }

 private:
  float FMaxX = 0, FMaxY = 0, FMinX = 0, FMinY = 0;
};

// The projection of the perspective camera: right-handed, depth 0 at the
// near plane and 1 at the far plane; the view sphere seen from the camera
// distance fills the render width.
class TGLUniformProjectionPerspective : public TGLUniformProjection3D {
 public:
  using TGLUniformProjection3D::TGLUniformProjection3D;

  // The planes, then the half-angle under which the view sphere is seen from
  // the camera distance.
  void SetView(float VerticalExaggeration, float ViewDistance) override;
  void GenerateMatrix() override;

  float FieldOfView() const { return FFieldOfView; }
  // Stores the half-angle (radians) and rebuilds the matrix.
  void SetFieldOfView(float Value);

 private:
  float FFieldOfView = 60;
};
