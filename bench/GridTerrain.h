// A square grid of nodes over a ground function, two triangles to a cell: the
// terrain the deposition benchmarks walk over.
#pragma once

#include <memory>

#include "surface/ListElementSurface.h"
#include "surface/Surface.h"

namespace VeskBench {

template <class TGround>
void FillGridTerrain(TSurface& Surface, int Side, double Spacing, TGround Ground) {
  TListNodeSurface& nodes = *Surface.Nodes();
  TListElementSurface& elements = *Surface.Elements();
  for (int j = 0; j < Side; ++j)
    for (int i = 0; i < Side; ++i) nodes.AddData({i * Spacing, j * Spacing, Ground(i * Spacing, j * Spacing)});
  const auto at = [&nodes, Side](int i, int j) { return nodes.GetNode(j * Side + i); };
  elements.UpdateBoundaryEdgeList = false;
  for (int j = 0; j + 1 < Side; ++j)
    for (int i = 0; i + 1 < Side; ++i) {
      elements.Add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      elements.Add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  elements.UpdateBoundaryEdgeList = true;
}

}  // namespace VeskBench
