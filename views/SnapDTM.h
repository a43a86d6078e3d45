// Snapping in the terrain view: the graph snapper's own answer, the nearest
// point of the terrain strings (their nodes and the feet of perpendiculars
// on their segments, as the string request allows) and the nearest surface
// node. The nearest of the three in plan wins, however far; on equal
// distances the earlier one stays (graph, strings, surfaces). The strings
// and surfaces belong to the model document and are only looked at; the
// snapper does not test Active (the mouse actions do).
#pragma once

#include <memory>

#include "geometry/SnapGraph.h"

class TArrayDTMString;
class TArraySurface;

class TSnapDTM : public TSnapGraph {
 public:
  // The graph snapper's requests, then the string and surface requests
  // (each accepting nodes and segment feet until the user says otherwise).
  TSnapDTM();

  TClosestData Snap(const TCoOrd& CoOrd) override;

  TArrayDTMString* DTMStrings = nullptr;
  TArraySurface* Surfaces = nullptr;
  std::unique_ptr<TSnapData> SnapString;
  std::unique_ptr<TSnapData> SnapSurface;
};
