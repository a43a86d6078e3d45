/*
 * Collects one answer from the terrain and one from each attached deposition list, then reduces
 * them to a single result; Attach decides which lists take part.
 */
#include "app/SnapVeskTD.h"

#include <vector>

#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/run/ModelDataVeskTD.h"

TClosestData TSnapVeskTD::Snap(const TCoOrd& CoOrd) {
  std::vector<TClosestData> candidates;
  candidates.push_back(TSnapDTM::Snap(CoOrd));
  if (DepositionPaths) candidates.push_back(DepositionPaths->Snap(CoOrd, Snap3DLine.get()));
  if (DepositionLines) candidates.push_back(DepositionLines->Snap(CoOrd, Snap3DLine.get()));
  TClosestData result;
  result.GetClosest(CoOrd, candidates);
  return result;
}

// The pointers are borrowed, so Attach has to run again before the lists of a destroyed document
// could be reached through Snap.
void TSnapVeskTD::Attach(TModelDataVeskTD* Model) {
  DepositionLines = Model ? Model->DepositionLines.get() : nullptr;
  DepositionNodes = Model ? Model->DepositionNodes.get() : nullptr;
  DepositionPaths = Model ? Model->DepositionPaths.get() : nullptr;
}
