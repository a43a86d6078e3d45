/*
 * Samples how a pond fills, giving volume and areas at rising water levels up to the plane
 * elevation. GetVolumeElevationArray does the sampling; PopulateVolumeElevation moves its points
 * into the plane's own curve, GenerateVolElev into a new one. The constructor creates the own
 * curve and it lives as long as the plane, so the methods use it without a null test. Counting and
 * streaming take the base plane first, then the curve.
 */
#include "waterplanes/SurfacePlaneVol.h"

#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "core/SysUtils.h"
#include "surface/FillData.h"

TSurfacePlaneVol::TSurfacePlaneVol(std::vector<TColor> AColoursPlane)
    : TSurfacePlane(std::move(AColoursPlane)), FVolumeElevation(std::make_unique<TVolElevCurvePlane>()) {}

TSurfacePlaneVol::~TSurfacePlaneVol() { FVolumeElevation.reset(); }

std::vector<std::unique_ptr<TVolElevData>> TSurfacePlaneVol::GetVolumeElevationArray(double Interval,
                                                                                     const TVolElevProgress& Progress) {
  std::vector<std::unique_ptr<TVolElevData>> points;
  MakeLists();
  // A pond without triangles gives no points whatever the interval, since the interval is tested
  // only after this.
  if (FElements->Count() == 0) return points;
  // The negated comparison also refuses NaN, for which Interval > 0 is false.
  if (!(Interval > 0) || !std::isfinite(Interval))
    throw EVesk(QStringLiteral("The volume-elevation interval must be a positive number."));
  const double lowest = FElements->MinElevation();
  // Rounds down, below zero too: at interval 0.5 a lowest elevation of 10.3 gives 20 and a start
  // of 10.0, while -0.3 gives -1 and a start of -0.5.
  const double quotient = std::floor(lowest / Interval);
  // Must come before the cast, because converting a double outside the int32_t range is undefined
  // behaviour.
  if (!(quotient >= std::numeric_limits<int32_t>::min() && quotient <= std::numeric_limits<int32_t>::max()))
    throw EVesk(QStringLiteral("The volume-elevation interval is too small for the elevations of the pond."));
  const double start = static_cast<int32_t>(quotient) * Interval;
  const double plane = GetElevationPlane();
  const double span = plane - start;
  // Each point costs a fill over every triangle of the pond: a curve of
  // more points than anyone reads would keep the program busy for hours.
  if (const double steps = span / Interval; std::isfinite(steps) && steps > 0) {
    // The 1e-9 keeps rounding noise from adding a point: 4.0000000001 steps make 5 points, 4.4
    // steps make 6.
    const double count = std::ceil(steps - 1e-9) + 1;
    if (count > MaxVolumeElevationPoints)
      throw EVesk(QStringLiteral("The elevation interval %1 would make %2 volume-elevation points for this pond; at "
                                 "most %3 are allowed. Please choose a larger interval.")
                      .arg(Interval)
                      .arg(count, 0, 'f', 0)
                      .arg(MaxVolumeElevationPoints));
  }
  // The triangles' lowest corners once; then each level visits the
  // triangles under it.
  const std::vector<double> lowestCorners = FElements->GetLowestCorners();
  std::vector<int32_t> wet;
  for (double e = start; plane >= e;) {
    auto point = std::make_unique<TVolElevData>();
    point->AssignFill(e, *FElements->GetPlaneFill(lowestCorners, e, wet));
    points.push_back(std::move(point));
    const double next = GetNextElevation(Interval, e);
    // A level that did not rise would keep the loop running forever.
    if (!(next > e))
      throw EVesk(QStringLiteral("The volume-elevation interval is too small for the elevations of the pond."));
    e = next;
    // The span is 0 when the water level equals the start, so the division is skipped then.
    if (Progress) Progress(span > 0 ? static_cast<int>(Round((e - start) / span * 100)) : 100);
  }
  return points;
}

void TSurfacePlaneVol::PopulateVolumeElevation(double Interval, const TVolElevProgress& Progress) {
  // Sampling ends before the old curve is emptied, so an exception leaves that curve whole.
  std::vector<std::unique_ptr<TVolElevData>> points = GetVolumeElevationArray(Interval, Progress);
  FVolumeElevation->RemoveAll(nullptr);
  for (auto& point : points) FVolumeElevation->AddPoint(std::move(point));
}

std::unique_ptr<TVolElevCurvePlane> TSurfacePlaneVol::GenerateVolElev(double Interval, const TVolElevProgress& Progress) {
  auto curve = std::make_unique<TVolElevCurvePlane>();
  for (auto& point : GetVolumeElevationArray(Interval, Progress)) curve->AddPoint(std::move(point));
  return curve;
}

double TSurfacePlaneVol::MaxVolume() {
  if (const TVolElevData* last = FVolumeElevation->GetFinalData(); last && SameValue(last->Elevation(), GetElevationPlane()))
    return last->Volume();
  return GetPlaneFill(GetElevationPlane())->Fill.Volume;
}

int64_t TSurfacePlaneVol::GetStreamDataCount() const {
  return TSurfacePlane::GetStreamDataCount() + FVolumeElevation->Count();
}

void TSurfacePlaneVol::InitialiseGraphics() {
  MakeLists();
  if (FNodes->GraphicsInitialised() && FElements->GraphicsInitialised()) return;
  TSurfacePlane::InitialiseGraphics();
  FVolumeElevation->InitialiseGraphics();
}

void TSurfacePlaneVol::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  if (Action != rwRead && Action != rwWrite) return;
  TSurfacePlane::StreamData(Action, Version, Stream, UpdateUI);
  // A read replaces the old points instead of adding to them.
  if (Action == rwRead) FVolumeElevation->RemoveAll(nullptr);
  FVolumeElevation->StreamData(Action, Version, Stream, UpdateUI);
}
