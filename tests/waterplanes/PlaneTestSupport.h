// Terrains for the water plane tests: a surface made by hand from nodes and
// counter-clockwise triangles, grids whose cells are cut along a chosen
// diagonal (so that a surface made of planes is exact on every triangle),
// and a few shapes with known volumes.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "surface/Surface.h"

namespace PlaneTest {

// The depth shading of the test planes: aqua to navy.
inline const std::vector<TColor> Colours{0xFFFF00, 0x800000};

struct TTerrain {
  TTerrain() : Surface(std::make_shared<TSurface>()) {}

  TListNodeSurface& Nodes() const { return *Surface->Nodes(); }
  TListElementSurface& Elements() const { return *Surface->Elements(); }
  TNode3D* Node(double x, double y, double z) { return static_cast<TNode3D*>(Nodes().AddData({x, y, z})); }
  TNode3D* At(int Index) const { return Nodes().GetNode(Index); }
  TElementSurface* Triangle(TNode3D* a, TNode3D* b, TNode3D* c) {
    const double cross = (b->CoOrd.x - a->CoOrd.x) * (c->CoOrd.y - a->CoOrd.y) -
                         (b->CoOrd.y - a->CoOrd.y) * (c->CoOrd.x - a->CoOrd.x);
    return cross > 0 ? Elements().Add(a, b, c) : Elements().Add(a, c, b);
  }
  TElementSurface* Triangle(int a, int b, int c) { return Triangle(At(a), At(b), At(c)); }
  // Columns x Rows cells of side Size from (X0, Y0), node (i, j) at
  // j * (Columns + 1) + i with z = Z(x, y). A cell is cut along its rising
  // diagonal when Rising(cell centre) holds, else along the falling one.
  void Grid(int Columns, int Rows, double Size, double X0, double Y0, const std::function<double(double, double)>& Z,
            const std::function<bool(double, double)>& Rising = nullptr) {
    const int first = Nodes().Count();
    for (int j = 0; j <= Rows; ++j)
      for (int i = 0; i <= Columns; ++i) Node(X0 + i * Size, Y0 + j * Size, Z(X0 + i * Size, Y0 + j * Size));
    const auto at = [&](int i, int j) { return At(first + j * (Columns + 1) + i); };
    for (int j = 0; j < Rows; ++j)
      for (int i = 0; i < Columns; ++i) {
        const double cx = X0 + (i + 0.5) * Size, cy = Y0 + (j + 0.5) * Size;
        if (!Rising || Rising(cx, cy)) {
          Triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
          Triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        } else {
          Triangle(at(i, j), at(i + 1, j), at(i, j + 1));
          Triangle(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
        }
      }
  }
  // Every triangle with nine run marks (mark 8 the flooded seed).
  void Marks() { Elements().InitialiseFlags(9, false); }
  // The triangle holding a plan point.
  TElementSurface* At(double x, double y) const { return Elements().GetElementCoOrd({x, y, 0}); }

  std::shared_ptr<TSurface> Surface;
};

// An inverted square pyramid pit 200 m wide and 50 m deep, apex at the
// origin: z = max(|x|, |y|) / 2 on 10 m cells cut along the pyramid's edges,
// so every triangle lies in one face. At depth h the water is a square of
// side 4h: area 16 h^2, volume 16 h^3 / 3.
inline void PyramidPit(TTerrain& Terrain) {
  Terrain.Grid(
      20, 20, 10, -100, -100, [](double x, double y) { return std::max(std::fabs(x), std::fabs(y)) / 2; },
      [](double x, double y) { return x * y > 0; });
}

}  // namespace PlaneTest
