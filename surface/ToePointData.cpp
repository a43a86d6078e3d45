/*
 * Answers the questions a toe-point generation asks of its settings: whether a string's elevation
 * qualifies, which way rays may run, and what slope vector leaves a segment. The data object
 * borrows its lists, options and interpolation by pointer, and most queries accept a null one.
 */
#include "surface/ToePointData.h"

#include <cmath>

#include "geometry/ListNode3DLine.h"
#include "surface/BreakLine.h"
#include "surface/LineInterpolate.h"
#include "surface/NodeSurface.h"

TNodeElevationType TOptionLineElevation::NodeElevationType() const {
  switch (ElevationOption) {
    case TElevationOption::eoLine:
      return netString;
    case TElevationOption::eoSurface:
      return netSurface;
    case TElevationOption::eoUser:
      return netUser;
    default:
      return netNone;
  }
}

bool TToePointOptions::ElevationValid(double Elevation, double SurfaceElevation) const {
  // A NaN on either side fails both comparisons, so the result is false.
  return (Elevation <= SurfaceElevation && BelowSurface.Consider) ||
         (Elevation >= SurfaceElevation && AboveSurface.Consider);
}

TRayDirection TToePointOptions::RayDirection() const {
  if (AboveSurface.Consider && BelowSurface.Consider) return rdBoth;
  if (AboveSurface.Consider) {
    if (Direction == sdUp) return rdNeg;
    if (Direction == sdDown) return rdPos;
    return rdBoth;
  }
  // Also reached when neither side is considered. The signs mirror the above-only case: sdUp gives
  // rdPos here, rdNeg there.
  if (Direction == sdUp) return rdPos;
  if (Direction == sdDown) return rdNeg;
  return rdBoth;
}

void TToePointData::AddToeNode(TNodeToe* ToeNode) {
  if (!ToeNode) return;
  if (ToeNodes) ToeNodes->AddData(ToeNode->CoOrd);
  if (ToeBreakLine) ToeBreakLine->Add(ToeNode);
}

void TToePointData::Finalise() {
  ToeBreakLine = nullptr;
  Elements = nullptr;
}

TCoOrd TToePointData::GetCoOrdElevation(const TCoOrd& CoOrd) const {
  // NaN marks an unset elevation, so 0 is a real height.
  if (std::isnan(Elevation)) return CoOrd;
  return {CoOrd.x, CoOrd.y, Elevation};
}

bool TToePointData::LineValid() const { return Line && Line->Count() > 1; }

bool TToePointData::Valid() const { return Line && LineValid() && (Side == wsLeft || Side == wsRight); }

TVector3 TToePointData::NormalVector(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd) const {
  // Flattened before normalising, so the length is 1 in plan however steep the segment.
  return TVector3::Create(StartCoOrd, EndCoOrd).NormalVector(Side).PlanVector().Normalise();
}

TVector3 TToePointData::NormalVectorSlope(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd) const {
  TVector3 vector = NormalVector(StartCoOrd, EndCoOrd);
  // With unit plan length, Slope -0.5 falls 5 over 10 units.
  vector.z = Slope;
  return vector;
}

TRayDirection TToePointData::RayDirection() const { return Options ? Options->RayDirection() : rdBoth; }

void TToePointData::SetSpacing(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd, double PlanLength) {
  // Spacing() keeps this segment's value until the next call.
  FSpacing = InterpolateData ? static_cast<float>(InterpolateData->NodeSpacing(StartCoOrd, EndCoOrd, PlanLength)) : 0;
}
