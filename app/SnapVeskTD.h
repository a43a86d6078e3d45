// Snapping in the main window's terrain view: the terrain answers (strings
// and surface nodes) and the deposition paths and lines, with the 3-D line
// request of the graph snapper. The nearest answer in plan wins; on equal
// distances the earlier stays (terrain, paths, lines). The deposition node
// list is held for the window but gives no answer of its own. The lists
// belong to the project document and are only looked at: the window points
// the snapper at the open document (Attach) whenever it changes.
#pragma once

#include "views/SnapDTM.h"

class TDepositionLineArray;
class TDepositionPathArray;
class TListDepositionNodePoint;
class TModelDataVeskTD;

class TSnapVeskTD : public TSnapDTM {
 public:
  TClosestData Snap(const TCoOrd& CoOrd) override;

  // The document's deposition lists, or none for nullptr.
  void Attach(TModelDataVeskTD* Model);

  TDepositionLineArray* DepositionLines = nullptr;
  TListDepositionNodePoint* DepositionNodes = nullptr;
  TDepositionPathArray* DepositionPaths = nullptr;
};
