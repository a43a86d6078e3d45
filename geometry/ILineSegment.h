// The segments of a chain of points, whatever its class: the terrain model,
// the water planes and the deposition code walk open lines and closed
// polygons through it. Holding one never keeps the chain alive.
#pragma once

#include "core/Vars.h"

class ILineSegment {
 public:
  virtual ~ILineSegment() = default;

  virtual bool GetClosed() const = 0;
  // A closed chain counts its closing segment.
  virtual int SegmentCount() const = 0;
  // The two coordinates of segment SegmentIndex, start then end.
  virtual TCoOrdArray GetSegment(int SegmentIndex) const = 0;
  // The plan and 3D length of the whole chain, summed in single precision.
  virtual float Length2D() const = 0;
  virtual float Length3D() const = 0;
};
