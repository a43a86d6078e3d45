// The area contract of any closed region, whatever its class: node strings,
// polylines with holes, the edge loops of the terrain. The terrain model, the
// water planes and the deposition code ask it whether points lie inside and
// how large the region is. Holding an IBoundary never keeps the region
// alive: its owner frees it.
#pragma once

#include "core/Vars.h"

class IBoundary {
 public:
  virtual ~IBoundary() = default;

  // The plan area enclosed; 0 for a boundary that does not close.
  virtual double Area2D() const = 0;
  // The box of the boundary's points.
  virtual TLocationLimits GetLimits() const = 0;
  // True when the boundary is not a closed area.
  virtual bool Open() const = 0;
  // Whether CoOrd lies inside, on or outside the boundary in plan.
  virtual TInElement PointInArea(const TCoOrd& CoOrd) const = 0;
};
