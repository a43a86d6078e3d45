// The view (camera) matrix of a view and its field of view.
#pragma once

#include "core/StreamData.h"
#include "core/Vars.h"
#include "render/IShader.h"

// Only a reference to it appears in the Stream method below, so the forward declaration is enough
// here.
class TStream;

// Unrelated to the view contract by inheritance, so getting from one to the other takes a
// dynamic_cast on an object that implements both.
class IFoV {
 public:
  virtual ~IFoV() = default;
  virtual float GetFoV() const = 0;
  virtual void SetFoV(float Value) = 0;
};

// The virtual base lets a class that also offers another matrix contract derived in this way hold
// one IGLUniformMatrix.
class IGLUniformView : public virtual IGLUniformMatrix {
 public:
  virtual float AspectRatio() const = 0;
  virtual void SetRotation(float Yaw, float Pitch) = 0;
  virtual void SetView() = 0;
  virtual void SetViewDistAngle(double Distance, double VerticalAngle, double HorizontalAngle) = 0;
  virtual void Stream(TModeRW Action, TFileVersion Version, TStream& Stream) = 0;
  virtual double GetAngleHorizontal() const = 0;
  virtual void SetAngleHorizontal(double Value) = 0;
  virtual double GetAngleVertical() const = 0;
  // An override must repeat this name letter for letter, or the implementing class stays abstract.
  virtual void SetAngleVerical(double Value) = 0;
  // The view's choice of depth test, applied by the host when it draws.
  virtual bool GetDepthTest() const = 0;
  virtual void SetDepthTest(bool Value) = 0;
  virtual double GetDistance() const = 0;
  virtual void SetDistance(double Value) = 0;
  virtual float GetHeight() const = 0;
  virtual TPointF GetSize() const = 0;
  virtual TCoOrd GetViewFrom() const = 0;
  virtual void SetViewFrom(const TCoOrd& Value) = 0;
  virtual TCoOrd GetViewTo() const = 0;
  virtual void SetViewTo(const TCoOrd& Value) = 0;
  virtual float GetWidth() const = 0;
};
