// The projection matrix of a view and the GL rectangles derived from it.
#pragma once

#include "core/StreamData.h"
#include "render/GLMargins.h"
#include "render/IShader.h"

class TStream;

class IGLUniformProjection : public virtual IGLUniformMatrix {
 public:
  virtual float AspectRatio() const = 0;
  virtual int Dimensions() const = 0;
  virtual float FontAspectRatio() const = 0;
  virtual float GetFarPlane() const = 0;
  virtual TRectF GetGLLimits() const = 0;
  virtual float GetNearPlane() const = 0;
  // The window width shared with the view host, so that a resize of the host
  // is seen without a call.
  virtual int* GetWidthWin() const = 0;
  virtual int GetWindowHeight() const = 0;
  virtual int GetWindowWidth() const = 0;
  virtual float GLAspectRatio() const = 0;
  virtual float GLHeight() const = 0;
  virtual TRectF GLRectData() const = 0;
  virtual TRectF GLRectWindow() const = 0;
  virtual float GLRenderHeight() const = 0;
  virtual float GLRenderWidth() const = 0;
  virtual float GLWidth() const = 0;
  virtual bool InGLRange(const TPoint3D& GLCoOrd) const = 0;
  virtual float PlaneDepth() const = 0;
  // The window aspect ratio shared with the view host.
  virtual void SetAspectRatioWin(float* Value) = 0;
  virtual void SetFarPlane(float Value) = 0;
  virtual void SetGLMargins(const TGLMargins& Value) = 0;
  virtual void SetNearPlane(float Value) = 0;
  virtual void SetView(float VerticalExaggeration, float ViewDistance) = 0;
  virtual void SetWidthWin(int* Value) = 0;
  virtual void Stream(TModeRW Action, TFileVersion Version, TStream& Stream) = 0;
};
