// The bounding sphere of a 3D view: what its camera frames, what its data
// span, or the view before the last zoom to extents. One object is shared by
// the view host, its cameras and its projections.
#pragma once

#include <cmath>
#include <limits>

#include "render/ISphere.h"

class TSphere : public ISphere {
 public:
  // Not valid: radius NaN, centroid at the origin.
  TSphere() = default;

  // Gives the other sphere this centroid and radius.
  void AssignTo(ISphere& ASphere) const override;
  // The 3D distance from the centroid, formed in double precision.
  float Distance(const TCoOrd& CoOrd) const override;
  TCoOrd GetCentroid() const override { return FCentroid; }
  float GetDiameter() const override { return 2 * FRadius; }
  // The cube around the sphere; every value NaN while the sphere is not valid.
  TLocationLimits GetLimits() const override;
  float GetRadius() const override { return FRadius; }
  // The radius becomes NaN; the centroid stays, so a camera keeps a finite target.
  void Invalidate() override { FRadius = std::numeric_limits<float>::quiet_NaN(); }
  void SetCentroid(const TCoOrd& Value) override { FCentroid = Value; }
  // The centre of the box and half its largest extent.
  void SetLimits(const TLocationLimits& Value) override;
  void SetRadius(float Value) override { FRadius = Value; }
  bool Valid() const override { return FCentroid.Valid() && !std::isnan(FRadius); }

  float Diameter() const { return GetDiameter(); }

 private:
  TCoOrd FCentroid;
  float FRadius = std::numeric_limits<float>::quiet_NaN();
};
