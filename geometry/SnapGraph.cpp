/*
 * Builds the view flags and the three requests up front; Snap ignores the position it gets.
 */
#include "geometry/SnapGraph.h"

TSnapGraph::TSnapGraph()
    : View(std::make_unique<TViewSnap>()),
      SnapNode(TSnapData::Create<TNodeSnapData>()),
      Snap2DLine(TSnapData::Create()),
      Snap3DLine(TSnapData::Create()) {}

TClosestData TSnapGraph::Snap(const TCoOrd&) { return TClosestData{}; }
