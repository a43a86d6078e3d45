// The contracts of drawable objects, called by the view hosts. Derived
// contracts inherit IRender virtually, so an object offering several of them
// holds one IRender.
#pragma once

#include "render/IShader.h"

class IDataCoOrd;
class TSnapData;
struct TClosestData;

class IRender {
 public:
  virtual ~IRender() = default;
  // True when the object behind Data is this object (hosts find and remove
  // drawables with it).
  virtual bool HasRenderData(const IRender* Data) const = 0;
  // Draws with the host's uniforms. A layer calls it on every object it
  // holds, so each object tests its own visibility where it has to.
  virtual void Render(const TGLUniforms& Uniforms) = 0;
  virtual bool GetVisible() const = 0;
  virtual void SetVisible(bool Value) = 0;
};

// True when Data points into the very same object as Self, whichever contract
// each pointer was taken through.
template <class T>
bool SameRenderObject(const IRender* Data, const T* Self) {
  return Data && Self && dynamic_cast<const void*>(Data) == dynamic_cast<const void*>(Self);
}

class IRenderInit : public virtual IRender {
 public:
  // Refills the GL buffers only when the graphics are initialised.
  virtual void glResetData() = 0;
  // Refills the GL buffers from the current data.
  virtual void glSetData() = 0;
  virtual bool GraphicsInitialised() const = 0;
  // Fetches the shader, creates and fills the GL buffers (a context must be current).
  virtual void InitialiseGraphics() = 0;
};

class IRenderLimits : public IRenderInit {
 public:
  // The box of what is drawn for a data index, and of the whole object.
  virtual TLocationLimits RenderLimits(int Index) = 0;
  virtual TLocationLimits GetCoOrdLimits() = 0;
};

class IRenderList : public IRenderLimits {
 public:
  // The item nearest to a point; nullptr when there is none.
  virtual IDataCoOrd* GetClosest(const TCoOrd& CoOrd) = 0;
  virtual TClosestData GetClosestSnap(const TCoOrd& CoOrd, TSnapData* Snap) = 0;
  virtual int GetCount() const = 0;
  virtual void SetCount(int Value) = 0;
};

// Selects which of several stored data sets an object draws.
class IRenderIndex {
 public:
  virtual ~IRenderIndex() = default;
  virtual void SetRenderIndex(int Value) = 0;
};

class IRenderColour : public virtual IRender {
 public:
  virtual TColor GetColour() const = 0;
  virtual void SetColour(TColor Value) = 0;
};
