// A deposition line over a flat terrain for the slope-vector tests: its
// nodes, raise table, template, edge list and slope list, built the way the
// line builds them (edges, normals, corners, vectors, limits).
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "deposition/geometry/DepositionNodeLine.h"
#include "deposition/geometry/ListDepositionVectorSlope.h"
#include "deposition/geometry/ListEdgeDeposition.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "tests/waterplanes/PlaneTestSupport.h"

namespace SlopeVectorTest {

struct TLine {
  // A flat terrain at Ground over [X0, X1] x [Y0, Y1] in cells of Cell.
  TLine(double X0, double Y0, double X1, double Y1, double Cell, double AGround = 100) : Ground(AGround) {
    Terrain.Grid(static_cast<int>((X1 - X0) / Cell), static_cast<int>((Y1 - Y0) / Cell), Cell, X0, Y0,
                 [this](double, double) { return Ground; });
    Raises.Intervals->Items(0) = 10;
    Record = static_cast<TRaiseElev*>(Raises.Add());
    Record->Elevations = {Ground, Ground + 50};
    Target = static_cast<TRaiseElev*>(Raises.Add());
    Target->Elevations = {Ground, Ground + 100};
    Gen.GenType = vgtInterval;
    Gen.Spacing = 50;
  }

  // The string's nodes (on the ground; their record's top, Ground + 100, is
  // the vectors' target), its edges with normals and corners, its vectors
  // in the list (raised by Record) and their limits.
  void Build(const std::vector<std::pair<double, double>>& Points, bool Closed) {
    for (const auto& [x, y] : Points) {
      auto node = std::make_unique<TDepositionNodeLine>();
      node->CoOrd = TCoOrd(x, y, Ground);
      node->FSideSlope = &Slope;
      node->FRaiseElev = Target;
      Nodes.Add(std::move(node));
    }
    Edges = std::make_unique<TListEdgeDeposition>(Closed, eoNone, dtUpstream, &Gen, &Nodes,
                                                  [this] { return Direction; }, [this] { return Side; });
    const int n = Nodes.Count();
    for (int i = 0; i + 1 < n; ++i) Edges->AddEdge(Nodes.GetNode(i), Nodes.GetNode(i + 1));
    if (Closed) Edges->AddEdge(Nodes.GetNode(n - 1), Nodes.GetNode(0));
    Edges->SetNormalVectors();
    Edges->SetCorners(&Terrain.Elements());
    Vectors.EdgeList = Edges.get();
    Vectors.AssignVectors(Edges->GenerateVectors(&Raises, &Terrain.Elements()));
    for (int i = 0; i < Vectors.Count(); ++i) Vectors.Vector(i)->RaiseElev = Record;
    Vectors.Closed = Closed;
    Vectors.SetVectorLimits(Edges.get(), &Terrain.Elements());
  }

  // The vector starting nearest (x, y).
  TDepositionVectorSlope* At(double x, double y) const {
    TDepositionVectorSlope* best = nullptr;
    for (int i = 0; i < Vectors.Count(); ++i)
      if (!best || Vectors.SlopeVector(i)->CoOrd().Dist2D(TCoOrd(x, y, 0)) < best->CoOrd().Dist2D(TCoOrd(x, y, 0)))
        best = Vectors.SlopeVector(i);
    return best;
  }

  double Ground;
  PlaneTest::TTerrain Terrain;
  TListRaiseElev Raises;
  TRaiseElev* Record;
  TRaiseElev* Target;
  // Gradient 0.5: the side rises 1 for every 2 outward.
  TVectorSlope Slope{0.5};
  TListNode3D Nodes;
  TDepositionVectorData Gen;
  TWhichSide Side = wsLeft, Direction = wsLeft;
  std::unique_ptr<TListEdgeDeposition> Edges;
  TListDepositionVectorSlope Vectors{vtVectorBoundary, &Raises};
};

}  // namespace SlopeVectorTest
