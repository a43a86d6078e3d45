/*
 * Feeds up to three candidates through one lambda that keeps the nearest so far, so the order of
 * the calls settles ties. A null source is skipped, and a result left uninitialised means that
 * none answered.
 */
#include "views/SnapDTM.h"

#include "surface/ArraySurface.h"
#include "surface/DTMStrings.h"

TSnapDTM::TSnapDTM() : SnapString(TSnapData::Create()), SnapSurface(TSnapData::Create()) {}

TClosestData TSnapDTM::Snap(const TCoOrd& CoOrd) {
  TClosestData result;
  result.Initialise();
  const auto take = [&](const TClosestData& Candidate) {
    // Strictly nearer only: on a tie the earlier candidate stays.
    if (!Candidate.Initialised) return;
    if (!result.Initialised || Candidate.SqrDistance(CoOrd) < result.SqrDistance(CoOrd)) result = Candidate;
  };
  take(TSnapGraph::Snap(CoOrd));
  if (DTMStrings) take(DTMStrings->Snap(CoOrd, SnapString.get()));
  if (Surfaces) take(Surfaces->Snap(CoOrd, SnapSurface.get()));
  return result;
}
