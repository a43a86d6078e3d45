// Where a deposition line's vector starts its beach: the source node inside
// the boundary through the vectors' nodes, wherever the vector's node falls
// on the surface (inside a triangle, on a side, on a surface node on a
// straight stretch or at a bend), and the beach run from it over the barrier
// triangles measured against the quarter or half cone of a flat plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "deposition/geometry/VectorFill.h"
#include "surface/ElementSurface.h"
#include "surface/FillData.h"
#include "surface/ListElementSurface.h"
#include "surface/ListSurfaceElement.h"
#include "tests/deposition/geometry/NodeRunTestSupport.h"
#include "tests/deposition/geometry/SlopeVectorTestSupport.h"

namespace SourceNodeTest {

using NodeRunTest::TBeach;
using NodeRunTest::TNodeRunFixture;
using SlopeVectorTest::TLine;

// A closed square line from (0, 0) to (100, 100), anticlockwise, depositing
// inwards on flat ground at 100 in 2 m cells. A vector's node at height H
// lies 2H inside the line (side slope 1:2), so the boundary is the square
// inset by 2H.
struct TCase {
  const char* Name;
  double StartX, StartY;  // the vector's start on the line
  double H;               // the raise height
  double NodeX, NodeY;    // where the vector's node lands
  double Share;           // of the full cone the boundary leaves the beach
};

const TCase Cases[] = {
    // Near the bend at (100, 0): the triangle (94,4) (96,6) (94,6) holds
    // (94.8, 5.2) and its corner (94, 6) lies inside.
    {"inside a triangle", 100, 0, 2.6, 94.8, 5.2, 0.25},
    // (95.2, 4.8) in the triangle (94,4) (96,4) (96,6): every corner on the
    // boundary's lines or beyond them.
    {"inside a triangle, no corner inside", 100, 0, 2.4, 95.2, 4.8, 0.25},
    // On the diagonal side of the cell [4, 6]^2.
    {"on a side at a bend", 0, 0, 2.5, 5, 5, 0.25},
    // On the surface node (50, 10) of the straight stretch y = 10.
    {"on a shared surface node", 50, 0, 5, 50, 10, 0.5},
    // On the surface nodes (10, 10) and (90, 10) where the boundary bends.
    {"on a surface node at a bend", 0, 0, 5, 10, 10, 0.25},
    {"on a surface node at the other bend", 100, 0, 5, 90, 10, 0.25},
};

TEST(SlopeListSourceNode, StartsInsideTheBoundaryAndDeposits) {
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TLine line(-10, -10, 110, 110, 2);
    line.Build({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true);
    line.Vectors.SetOrientation(eoAntiClockwise);
    ASSERT_TRUE(line.Vectors.Bounded());
    for (int i = 0; i < line.Vectors.Count(); ++i) {
      line.Vectors.Vector(i)->SetRaiseElevation(line.Ground + c.H);
      line.Vectors.Vector(i)->SetNodeCoOrd();
    }
    line.Vectors.SetBoundaries(line.Terrain.Surface.get());
    ASSERT_NE(line.Vectors.IntersectionElements(), nullptr);
    TDepositionVectorSlope* vector = line.At(c.StartX, c.StartY);
    ASSERT_NEAR(vector->NodeCoOrd.x, c.NodeX, 1e-9);
    ASSERT_NEAR(vector->NodeCoOrd.y, c.NodeY, 1e-9);

    // A surface node strictly inside the inset square, within a cell and a
    // half of the vector's node.
    TNode3D* source = line.Vectors.SourceNode(vector);
    if (!source) {
      ADD_FAILURE() << "no source node: the vector would deposit nothing";
      continue;
    }
    const double inset = 2 * c.H;
    EXPECT_GT(std::min(source->CoOrd.x, source->CoOrd.y), inset + 1e-6);
    EXPECT_LT(std::max(source->CoOrd.x, source->CoOrd.y), 100 - inset - 1e-6);
    EXPECT_LE(source->CoOrd.Dist2D(vector->NodeCoOrd), 1.5 * 2 * std::numbers::sqrt2);
    EXPECT_EQ(line.Vectors.SourceNode(vector), source) << "the same node every time";

    // The beach from the vector's node at the raise height with a fall
    // s = H / 40 reaches 40 m; on the plane it would be the cone
    // pi H^3 / (3 s^2). The boundary triangles are barriers, so a bend
    // leaves a quarter of it and a straight stretch a half; the barrier
    // triangles' sides within the boundary add up to a cell's width along
    // the boundary.
    const double s = c.H / 40;
    TBeach beach(s);
    TNodeRunFixture f(line.Terrain, beach.Material, TCoOrd(c.NodeX, c.NodeY, line.Ground + c.H));
    line.Terrain.Elements().InitialiseElementStatus();
    line.Vectors.SetBarrierElements();
    f.Run.FlowSourceNode = source;
    TVectorFill fill;
    std::vector<TFillResult> bands = f.Run.Run(0, &fill);
    fill.AssignFill(bands);
    FillDataArray::FreeFillResultData(bands);
    const double cone = std::numbers::pi * std::pow(c.H, 3) / (3 * s * s);
    EXPECT_GT(fill.Volume(), 0);
    EXPECT_NEAR(fill.Volume(), c.Share * cone, 0.12 * c.Share * cone);
  }
}


// A deposition barrier between the vector's node and a corner of its
// boundary triangle: the beach must not start beyond it. The vector of the
// first case above: node (94.8, 5.2) at H = 2.6, boundary the square inset
// by 5.2, holding triangle (94,4) (96,6) (94,6) whose corner (94, 6) is the
// source without a barrier.
TEST(SlopeListSourceNode, NeverBeyondADepositionBarrier) {
  struct TBarrierCase {
    const char* Name;
    std::vector<TCoOrd> Barrier;  // closed
    bool Found;
    double SourceX, SourceY;
  };
  const TBarrierCase cases[] = {
      // Far from the vector: nothing between it and (94, 6).
      {"far away", {{20, 20, 0}, {80, 20, 0}, {80, 80, 0}, {20, 80, 0}}, true, 94, 6},
      // The corner (94.5, 5.5) lies on the way to (94, 6) (on x + y = 100);
      // every other grid node inside the boundary (x <= 94, y >= 6) lies
      // inside this square, so the way to it crosses a side: no source, the
      // vector lays nothing rather than filling the shut-off area.
      {"between, off the grid", {{10, 5.5, 0}, {94.5, 5.5, 0}, {94.5, 90, 0}, {10, 90, 0}}, false, 0, 0},
      // Sides along grid lines, a corner on the surface node (94, 6): that
      // node lies on the barrier, every other one inside the boundary inside
      // or on it.
      {"on the grid's nodes", {{10, 6, 0}, {94, 6, 0}, {94, 90, 0}, {10, 90, 0}}, false, 0, 0},
  };
  for (const TBarrierCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLine line(-10, -10, 110, 110, 2);
    line.Build({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true);
    line.Vectors.SetOrientation(eoAntiClockwise);
    for (int i = 0; i < line.Vectors.Count(); ++i) {
      line.Vectors.Vector(i)->SetRaiseElevation(line.Ground + 2.6);
      line.Vectors.Vector(i)->SetNodeCoOrd();
    }
    line.Vectors.SetBoundaries(line.Terrain.Surface.get());
    TDepositionVectorSlope* vector = line.At(100, 0);
    ASSERT_NEAR(vector->NodeCoOrd.x, 94.8, 1e-9);
    ASSERT_NEAR(vector->NodeCoOrd.y, 5.2, 1e-9);
    line.Vectors.BarrierSegments.clear();
    for (size_t i = 0; i < c.Barrier.size(); ++i)
      line.Vectors.BarrierSegments.emplace_back(c.Barrier[i], c.Barrier[(i + 1) % c.Barrier.size()]);
    TNode3D* source = line.Vectors.SourceNode(vector);
    if (!c.Found) {
      EXPECT_EQ(source, nullptr) << source->CoOrd.x << " " << source->CoOrd.y;
      continue;
    }
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->CoOrd.x, c.SourceX);
    EXPECT_EQ(source->CoOrd.y, c.SourceY);
  }
}

}  // namespace SourceNodeTest
