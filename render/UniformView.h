// The "view" uniforms: the cameras of the views. A camera holds its eye
// (ViewFrom) and target (ViewTo), builds the view matrix from them, says
// whether its view draws with a depth test and what size of world region it
// frames.
//
// Angles are radians. The horizontal angle is the plan direction from the
// eye to the target, counter-clockwise from +x; the vertical angle is the
// elevation of the target seen from the eye, negative when the eye is above
// the target. Moving the eye does not rebuild the matrix: SetRotation and
// the perspective SetView do, otherwise call GenerateMatrix.
#pragma once

#include <memory>

#include "render/IGLUniformView.h"
#include "render/ISphere.h"
#include "render/UniformMatrix.h"

class TGLUniformView : public TUniformMatrix, public IGLUniformView {
 public:
  // No depth test.
  TGLUniformView();

  // GetWidth / GetHeight.
  float AspectRatio() const override { return GetWidth() / GetHeight(); }
  void SetRotation(float, float) override {}
  // The camera stores itself only where it has its own StreamData.
  void Stream(TModeRW, TFileVersion, TStream&) override {}
  double GetAngleHorizontal() const override { return 0; }
  void SetAngleHorizontal(double) override {}
  double GetAngleVertical() const override;
  void SetAngleVerical(double Value) final { SetAngleVertical(Value); }
  virtual void SetAngleVertical(double) {}
  bool GetDepthTest() const override { return FDepthTest; }
  void SetDepthTest(bool Value) override { FDepthTest = Value; }
  // The 3D distance from the eye to the target.
  double GetDistance() const override { return FViewFrom.Dist3D(GetViewTo()); }
  TPointF GetSize() const override { return {GetWidth(), GetHeight()}; }
  TCoOrd GetViewFrom() const override { return FViewFrom; }
  void SetViewFrom(const TCoOrd& Value) override { FViewFrom = Value; }

 protected:
  virtual void InitialiseDefaults() { FDepthTest = false; }

  bool FDepthTest = false;
  TCoOrd FViewFrom;
};

// The base of the terrain cameras: the target is the view sphere's centre,
// and the camera frames the sphere's diameter.
class TGLUniformView3D : public TGLUniformView, public IFoV {
 public:
  // Field of view 30 degrees.
  explicit TGLUniformView3D(std::shared_ptr<ISphere> ASphereView);

  float GetHeight() const override { return FSphereView->GetDiameter(); }
  float GetWidth() const override { return FSphereView->GetDiameter(); }
  TCoOrd GetViewTo() const override { return FSphereView->GetCentroid(); }
  // Moves the view sphere's centre.
  void SetViewTo(const TCoOrd& Value) override { FSphereView->SetCentroid(Value); }
  // The field of view becomes the angle under which the view sphere is seen
  // from that distance.
  void SetDistance(double Value) override;
  // Looks from the eye at the target with +z up.
  void GenerateMatrix() override;
  // A matrix set from outside is handed to the shaders as it is.
  void SetMatrix(const TMatrix3D& Value) override;

  float GetFoV() const override { return FFoV; }
  void SetFoV(float Value) override { FFoV = Value; }

  const std::shared_ptr<ISphere>& SphereView() const { return FSphereView; }

 protected:
  // The target rounded to whole units, each a single-precision number:
  // near every vertex drawn, so that a vertex less the origin is exact and
  // small.
  TPoint3D OriginNearTarget() const;
  // Sets the shaders' matrix, made about Origin in double precision, and
  // the whole matrix (Origin's translation first) that the picking and
  // screen mapping read through GetMatrix.
  void SetMatrixAbout(const TPoint3D& Origin, const TMatrix3D& AboutOrigin);
  const TMatrix3D& GLMatrix() const override { return FGLMatrix; }
  TPoint3D GLOrigin() const override { return FGLOrigin; }

  float FFoV;
  std::shared_ptr<ISphere> FSphereView;

 private:
  TMatrix3D FGLMatrix;
  TPoint3D FGLOrigin;
};

// The orbiting camera, placed by distance and angles around the target;
// depth-tested.
class TGLUniformViewPerspective : public TGLUniformView3D {
 public:
  // The furthest the vertical angle goes either way: just short of straight
  // down or up, where the up vector would lie along the line of sight.
  static const double MaxVerticalAngle;

  // Distance 100, vertical angle -10 degrees, horizontal angle 45 degrees.
  TGLUniformViewPerspective(std::shared_ptr<ISphere> ASphereView, std::shared_ptr<ISphere> ASphereData);

  // In [0, 2 pi); 0 when the eye is on the target.
  double GetAngleHorizontal() const override;
  void SetAngleHorizontal(double Value) override;
  // 0 when the eye is on the target.
  double GetAngleVertical() const override;
  // Clamped to +-MaxVerticalAngle. The current angle again moves nothing.
  void SetAngleVertical(double Value) override;
  // Keeps the angles.
  void SetDistance(double Value) override;
  // Also resizes the view sphere so that the camera keeps its place and
  // frames more or less of the world.
  void SetFoV(float Value) override;
  // Pitch is the vertical angle, yaw the horizontal one; rebuilds the matrix.
  void SetRotation(float Yaw, float Pitch) override;
  // Moves the eye along its line of sight until the view sphere just fills
  // the field of view; rebuilds the matrix.
  void SetView() override;
  // The eye at Distance from the target under the two angles; the vertical
  // angle is clamped to +-MaxVerticalAngle.
  void SetViewDistAngle(double Distance, double VerticalAngle, double HorizontalAngle) override;

  // Ten Doubles (80 bytes) for files of version 1.4 or later: three
  // reserved zeros around the constant 10, the distance, the target and the
  // vertical and horizontal angles. Reading ignores the first four, places
  // the eye, then sets the field of view so that the camera frames the whole
  // data sphere. Older files store nothing.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);

  const std::shared_ptr<ISphere>& SphereData() const { return FSphereData; }

 protected:
  void InitialiseDefaults() override { FDepthTest = true; }

 private:
  std::shared_ptr<ISphere> FSphereData;
};

// The plan camera, looking straight down on the target; x to the right and
// y up on the screen.
class TGLUniformViewPlan : public TGLUniformView3D {
 public:
  using TGLUniformView3D::TGLUniformView3D;

  // The eye straight above the target at that height.
  void SetDistance(double Value) override;
  // The distance alone; the angles mean nothing to a plan camera.
  void SetViewDistAngle(double Distance, double, double) override { SetDistance(Distance); }
  // The eye above the target at its current height.
  void SetView() override;
  // The translation by minus the eye.
  void GenerateMatrix() override;
};

// The camera of the 2D graphs: the target and the framed size come from the
// graph's limits; the matrix is the identity, the 2D projection alone maps
// the world to the screen.
class TGLUniformView2D : public TGLUniformView {
 public:
  // The limits belong to the graph and are shared with its 2D projection;
  // they must outlive the camera. The distance has no lasting effect.
  TGLUniformView2D(double Distance, TLocationLimits* ALimits);

  float GetHeight() const override { return static_cast<float>(Limits->DeltaY()); }
  float GetWidth() const override { return static_cast<float>(Limits->DeltaX()); }
  TCoOrd GetViewTo() const override { return Limits->Centroid(); }
  // Moves the limits so that the point is their centre; the extents stay.
  void SetViewTo(const TCoOrd& Value) override;
  void SetDistance(double Value) override;
  void SetViewDistAngle(double Distance, double, double) override { SetDistance(Distance); }
  void SetView() override;
  void GenerateMatrix() override { FMatrix = TMatrix3D::Identity(); }

  TLocationLimits* Limits;
};
