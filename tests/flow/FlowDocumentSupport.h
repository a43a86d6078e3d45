// Flow models as the document holds them: terrain surfaces in a surface
// array, and the water put onto a model's nodes.
#pragma once

#include <functional>

#include "flow/FVSW.h"
#include "surface/ArraySurface.h"
#include "tests/flow/FlowModelSupport.h"

namespace FlowTest {

// A new surface of the array: Columns x Rows squares of side Size from
// (X0, Y0), each cut by its rising diagonal into two anticlockwise
// triangles, the bed elevation Bed(x, y).
inline ISurfacePtr AddGridSurface(TArraySurface& Surfaces, int Columns, int Rows, double Size, const TBed& Bed,
                                  double X0 = 0, double Y0 = 0) {
  ISurfacePtr surface = Surfaces.Add();
  TListNodeSurface* nodes = surface->GetNodesSurface();
  for (int j = 0; j <= Rows; ++j)
    for (int i = 0; i <= Columns; ++i) {
      const double x = X0 + i * Size, y = Y0 + j * Size;
      nodes->AddData({x, y, Bed(x, y)});
    }
  const auto at = [&](int i, int j) { return nodes->GetNode(j * (Columns + 1) + i); };
  for (int j = 0; j < Rows; ++j)
    for (int i = 0; i < Columns; ++i) {
      surface->GetElements()->Add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      surface->GetElements()->Add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  surface->SetDataIndex();
  return surface;
}

// Water on the model's nodes from their plan positions: the node's state,
// and the surface node raised to the water surface (the bed stays).
inline void SetWater(TFVSW& Model, const std::function<TU2D(double x, double y)>& State) {
  TListNodeSurface* nodes = Model.Nodes();
  TListUSWNodeFV& flow = Model.ModelData->UNode;
  for (int k = 0; k < flow.Count(); ++k) {
    TCoOrd& p = nodes->GetNode(k)->CoOrd;
    const TU2D U = State(p.x, p.y);
    const float before = std::max(0.0f, flow.Items(k)->h());
    flow.Items(k)->SetU(U);
    p.z += std::max(0.0f, U.h) - before;
  }
}

inline void SetDepths(TFVSW& Model, const std::function<double(double x, double y)>& Depth) {
  SetWater(Model, [&](double x, double y) { return TU2D{static_cast<float>(std::max(0.0, Depth(x, y))), 0, 0}; });
}

}  // namespace FlowTest
