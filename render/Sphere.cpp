/*
 * Converts a sphere, held as a centroid and a radius, to and from an axis-aligned box.
 */
#include "render/Sphere.h"

#include <algorithm>

void TSphere::AssignTo(ISphere& ASphere) const {
  ASphere.SetCentroid(FCentroid);
  ASphere.SetRadius(FRadius);
}

float TSphere::Distance(const TCoOrd& CoOrd) const { return static_cast<float>(FCentroid.Dist3D(CoOrd)); }

TLocationLimits TSphere::GetLimits() const {
  TLocationLimits limits;
  if (!Valid()) {
    limits.Invalidate(std::numeric_limits<double>::quiet_NaN());
    return limits;
  }
  const TCoOrd r{FRadius, FRadius, FRadius};
  limits.Minimum = FCentroid - r;
  limits.Maximum = FCentroid + r;
  return limits;
}

void TSphere::SetLimits(const TLocationLimits& Value) {
  // A 4 x 2 x 1 box gives radius 2: its corners lie outside the sphere, and GetLimits then returns
  // a 4 x 4 x 4 cube.
  FRadius = static_cast<float>(0.5 * std::max({Value.DeltaX(), Value.DeltaY(), Value.DeltaZ()}));
  FCentroid = Value.Centroid();
}
