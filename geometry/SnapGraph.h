// The snapping state of a graph view: whether snapping is on, which zoom
// actions snap their points, and the requests for nodes, plan lines and 3-D
// lines. A plain graph has nothing to snap to; the terrain view's snapping
// derives from it and answers from its data.
#pragma once

#include <memory>

#include "core/IData.h"
#include "core/Snap.h"
#include "geometry/SnapNode.h"

// Whether the zoom-in, zoom-out and zoom-window actions snap their points to
// the data (while the graph's snapping is on).
struct TViewSnap {
  bool ZoomIn = false;
  bool ZoomOut = false;
  bool Zoom = false;
};

class TSnapGraph {
 public:
  // Off; the three requests inactive, each with its class's targets.
  TSnapGraph();
  virtual ~TSnapGraph() = default;
  TSnapGraph(const TSnapGraph&) = delete;
  TSnapGraph& operator=(const TSnapGraph&) = delete;

  // The closest point of the graph's data to CoOrd: the empty answer here.
  virtual TClosestData Snap(const TCoOrd& CoOrd);

  bool Active = false;
  std::unique_ptr<TViewSnap> View;
  std::unique_ptr<TNodeSnapData> SnapNode;
  std::unique_ptr<TSnapData> Snap2DLine;
  std::unique_ptr<TSnapData> Snap3DLine;
};
