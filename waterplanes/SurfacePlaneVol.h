// A pond water plane with its own volume-elevation (stage-capacity) curve.
// The plane is a TSurfacePlane; the curve is sampled over the plane's
// triangles at regular elevation steps from just below the lowest flooded
// point up to the water level. Every pond plane of the program is one of
// these or a descendant.
//
// Sampling at interval I: the first elevation is floor(lowest node / I) x I
// (the quotient through a 32-bit integer), each next one I higher, until the
// water level, which is always the last point. An interval that is not a
// positive finite number, a quotient beyond 32 bits, a step too small to
// move the elevation, or one that would make more than
// MaxVolumeElevationPoints points is refused with EVesk (the message names
// the count) before any point is made. The progress callback may raise to
// stop the sampling; the curve is then left as it was.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "waterplanes/SurfacePlane.h"
#include "waterplanes/VolElevCurve.h"

// Called during sampling with the percentage reached.
using TVolElevProgress = std::function<void(int Percent)>;

class ISurfacePlaneVol : public virtual ISurfacePlane {
 public:
  // A new curve of the sampled points (the caller's); the plane's own curve
  // is left alone.
  virtual std::unique_ptr<TVolElevCurvePlane> GenerateVolElev(double Interval, const TVolElevProgress& Progress) = 0;
  virtual TVolElevCurvePlane* GetVolumeElevation() const = 0;
  // The sampled points in rising elevation (the caller's).
  virtual std::vector<std::unique_ptr<TVolElevData>> GetVolumeElevationArray(double Interval,
                                                                             const TVolElevProgress& Progress) = 0;
  // The pond's full volume at its plane elevation.
  virtual double MaxVolume() = 0;
  // The plane's own curve becomes the sampled points.
  virtual void PopulateVolumeElevation(double Interval, const TVolElevProgress& Progress) = 0;
};

using ISurfacePlaneVolPtr = std::shared_ptr<ISurfacePlaneVol>;

class TSurfacePlaneVol : public TSurfacePlane, public virtual ISurfacePlaneVol {
 public:
  static constexpr int MaxVolumeElevationPoints = 10000;
  // Fewer bytes than any stored plane takes (its elevation, its node and
  // triangle lists and its curve, each with its formats and paint options:
  // an empty plane takes 377 to 413 bytes, by version): what a stored plane
  // count is bounded by.
  static constexpr int64_t MinStoredSize = 256;

  explicit TSurfacePlaneVol(std::vector<TColor> AColoursPlane);
  ~TSurfacePlaneVol() override;

  std::unique_ptr<TVolElevCurvePlane> GenerateVolElev(double Interval, const TVolElevProgress& Progress) override;
  TVolElevCurvePlane* GetVolumeElevation() const override { return FVolumeElevation.get(); }
  std::vector<std::unique_ptr<TVolElevData>> GetVolumeElevationArray(double Interval,
                                                                     const TVolElevProgress& Progress) override;
  // The curve's last volume while that point stands at the plane elevation
  // (default tolerance); otherwise the fill volume at the plane elevation,
  // so a moved water level is never answered from a stale curve.
  double MaxVolume() override;
  // Empties the curve first: a second call gives one series, not two.
  void PopulateVolumeElevation(double Interval, const TVolElevProgress& Progress) override;

  // The plane's count plus the curve's points.
  int64_t GetStreamDataCount() const override;
  // The plane's buffers and the curve's, once.
  void InitialiseGraphics() override;
  // The plane's record, then the curve's list record, same version and
  // reporter; no version gate of its own.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;

 private:
  std::unique_ptr<TVolElevCurvePlane> FVolumeElevation;
};
