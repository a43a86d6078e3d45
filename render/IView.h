// A view as its forms see it.
#pragma once

#include "core/Vars.h"

class IView {
 public:
  virtual ~IView() = default;
  virtual TColor GetColour() const = 0;
  virtual void Render() = 0;
  virtual void SetColour(TColor Value) = 0;
  virtual void SetView() = 0;
  // The world coordinate under a window pixel.
  virtual TCoOrd WorldCoOrd(int x, int y) = 0;
  virtual void ZoomExtents() = 0;
};
