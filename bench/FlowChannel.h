// The channel reach the flow benchmarks run on: 1000 x 500 squares of 2 m
// (10^6 triangles), a gently falling rippled bed and water 0.5-2.5 m deep.
#pragma once

#include <cmath>

#include "surface/ListElementSurface.h"

namespace FlowChannel {

constexpr int Columns = 1000;
constexpr int Rows = 500;
constexpr double Size = 2;

inline double Bed(double x, double y) { return 100 - 0.002 * x + 0.3 * std::sin(0.05 * x) * std::cos(0.07 * y); }
inline double Depth(double x, double y) { return 1.5 + std::sin(0.011 * x + 0.4) * std::cos(0.013 * y); }

// The grid's nodes (row by row) and triangles, two per square; the node
// elevations are the bed's, or the water surface's when AtWaterSurface. The
// boundary is made once at the end, not toggled triangle by triangle.
inline void MakeGrid(TListNodeSurface& Nodes, TListElementSurface& Elements, bool AtWaterSurface) {
  for (int j = 0; j <= Rows; ++j)
    for (int i = 0; i <= Columns; ++i) {
      const double x = i * Size, y = j * Size;
      Nodes.AddData({x, y, AtWaterSurface ? Bed(x, y) + Depth(x, y) : Bed(x, y)});
    }
  const auto at = [&](int i, int j) { return Nodes.GetNode(j * (Columns + 1) + i); };
  Elements.UpdateBoundaryEdgeList = false;
  for (int j = 0; j < Rows; ++j)
    for (int i = 0; i < Columns; ++i) {
      Elements.Add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      Elements.Add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  Elements.UpdateBoundaryEdgeList = true;
  Elements.GenerateBoundary();
}

}  // namespace FlowChannel
