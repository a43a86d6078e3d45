// A bounding sphere shared by a view host, its cameras and projections.
#pragma once

#include <memory>

#include "core/Vars.h"

class ISphere {
 public:
  virtual ~ISphere() = default;
  // This sphere is const and the argument is not, so the values go from here into ASphere.
  virtual void AssignTo(ISphere& ASphere) const = 0;
  virtual float Distance(const TCoOrd& CoOrd) const = 0;
  virtual TCoOrd GetCentroid() const = 0;
  virtual float GetDiameter() const = 0;
  virtual TLocationLimits GetLimits() const = 0;
  virtual float GetRadius() const = 0;
  virtual void Invalidate() = 0;
  virtual void SetCentroid(const TCoOrd& Value) = 0;
  virtual void SetLimits(const TLocationLimits& Value) = 0;
  virtual void SetRadius(float Value) = 0;
  // Const, so asking cannot be relied on to recompute a sphere after Invalidate.
  virtual bool Valid() const = 0;
};
