// Arrays kept from one run to the next and refreshed: after any change to
// the terrain they hold what a fresh load gives, and only elevations written
// on the nodes keep them.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "core/Parallel.h"
#include "deposition/geometry/DepositionArrays.h"
#include "surface/ElementSurface.h"
#include "tests/waterplanes/PlaneTestSupport.h"

namespace DepositionArraysTest {

using PlaneTest::TTerrain;

// 8 x 8 cells of 5 m over a tilted plane, cut along the rising diagonals.
void Build(TTerrain& Terrain) {
  Terrain.Grid(8, 8, 5, 0, 0, [](double x, double y) { return 0.1 * x + 0.03 * y + 0.1; });
}

void ExpectAsLoaded(const TDepositionArrays& Kept, TTerrain& Terrain, const char* Name) {
  TDepositionArrays fresh;
  fresh.Load(Terrain.Nodes(), Terrain.Elements());
  EXPECT_EQ(Kept.NodeObjects, fresh.NodeObjects) << Name;
  EXPECT_EQ(Kept.X, fresh.X) << Name;
  EXPECT_EQ(Kept.Y, fresh.Y) << Name;
  EXPECT_EQ(Kept.Z, fresh.Z) << Name;
  EXPECT_EQ(Kept.TriangleObjects, fresh.TriangleObjects) << Name;
  EXPECT_EQ(Kept.Corners, fresh.Corners) << Name;
  EXPECT_EQ(Kept.First, fresh.First) << Name;
  EXPECT_EQ(Kept.Triangles, fresh.Triangles) << Name;
  EXPECT_EQ(Kept.ListTriangleCount(), fresh.ListTriangleCount()) << Name;
}

TEST(DepositionArrays, RefreshedAsAFreshLoadAfterEveryChange) {
  struct TCase {
    const char* Name;
    std::function<void(TTerrain&)> Change;
    // Whether the arrays may stay as they were, with the elevations read
    // again.
    bool Kept;
  };
  const std::vector<TCase> cases = {
      {"nothing", [](TTerrain&) {}, true},
      {"elevations written on the nodes (levels that are not single-precision numbers)",
       [](TTerrain& T) {
         for (int n = 0; n < T.Nodes().Count(); n += 3) T.At(n)->CoOrd.z += 0.1 + n * 1e-7;
       },
       true},
      {"a triangle deleted through the list", [](TTerrain& T) { T.Elements().DeleteIndexAndFree(17); }, false},
      {"a triangle added through the list",
       [](TTerrain& T) { T.Triangle(T.Node(-5, 0, 0), T.At(0), T.At(9)); }, false},
      {"a diagonal swapped by a constraint",
       [](TTerrain& T) {
         // Cell (2, 2) is cut from (2, 2) to (3, 3): the segment across it
         // from (3, 2) to (2, 3) swaps that diagonal.
         const std::array<TNode3D*, 2> segment{T.At(2 * 9 + 3), T.At(3 * 9 + 2)};
         T.Elements().ConstrainSegments(std::span(&segment, 1), true);
       },
       false},
      {"a node moved in plan", [](TTerrain& T) { T.At(40)->CoOrd.x += 0.25; }, false},
      {"a node appended to the list", [](TTerrain& T) { T.Node(100, 100, 1); }, false},
  };
  for (const TCase& c : cases) {
    TTerrain terrain;
    Build(terrain);
    TDepositionArrays arrays;
    EXPECT_FALSE(arrays.Refresh(terrain.Nodes(), terrain.Elements())) << "the first refresh loads";
    // What a run leaves in the arrays' elevations is not the objects'; the
    // plan areas are worked out before the change.
    for (double& z : arrays.Z) z = -1;
    arrays.PlanAreas();
    c.Change(terrain);
    EXPECT_EQ(arrays.Refresh(terrain.Nodes(), terrain.Elements()), c.Kept) << c.Name;
    ExpectAsLoaded(arrays, terrain, c.Name);
    // The plan areas are the triangles' as they stand, bit for bit.
    const std::vector<double>& areas = arrays.PlanAreas();
    ASSERT_EQ(areas.size(), static_cast<std::size_t>(terrain.Elements().Count())) << c.Name;
    for (int t = 0; t < terrain.Elements().Count(); ++t)
      EXPECT_EQ(areas[static_cast<std::size_t>(t)], terrain.Elements().GetElement(t)->Area2D()) << c.Name << ": triangle " << t;
  }
}

// Arrays kept for one surface are not taken for another's.
TEST(DepositionArrays, RefreshedForAnotherSurfaceLoadsIt) {
  TTerrain one, other;
  Build(one);
  Build(other);
  TDepositionArrays arrays;
  arrays.Refresh(one.Nodes(), one.Elements());
  EXPECT_FALSE(arrays.Refresh(other.Nodes(), other.Elements()));
  ExpectAsLoaded(arrays, other, "another surface");
}

// Each node's triangles are its surface triangles in the order of its
// links, and each triangle's corners its nodes, whether the links follow
// the list's order or not and whatever became of the objects' numbers.
void ExpectNodesLinks(const TDepositionArrays& Arrays, TTerrain& Terrain, const char* Name) {
  ASSERT_EQ(Arrays.NodeCount(), Terrain.Nodes().Count()) << Name;
  ASSERT_EQ(Arrays.TriangleCount(), Terrain.Elements().Count()) << Name;
  for (int32_t n = 0; n < Arrays.NodeCount(); ++n) {
    EXPECT_EQ(Arrays.NodeObjects[static_cast<std::size_t>(n)], Terrain.At(n)) << Name;
    std::vector<const TElementSurface*> linked, filed;
    for (TNodeContainer* link : Terrain.At(n)->Elements)
      if (const TElementSurface* element = TElementSurface::AsSurfaceTriangle(link)) linked.push_back(element);
    for (const int32_t t : Arrays.NodeTriangles(n)) filed.push_back(Arrays.TriangleObjects[static_cast<std::size_t>(t)]);
    ASSERT_EQ(filed, linked) << Name << ": node " << n;
  }
  for (int32_t t = 0; t < Arrays.TriangleCount(); ++t) {
    const TElementSurface* element = Terrain.Elements().GetElement(t);
    EXPECT_EQ(Arrays.TriangleObjects[static_cast<std::size_t>(t)], element) << Name;
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(Arrays.NodeObjects[static_cast<std::size_t>(Arrays.Corners[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)])],
                element->Node(k))
          << Name << ": triangle " << t;
  }
}

TEST(DepositionArrays, NodeTrianglesAreTheNodesLinks) {
  struct TCase {
    const char* Name;
    std::function<void(TTerrain&)> Change;
    // Whether every node's links follow the list's order of its triangles.
    bool InListOrder;
  };
  const std::vector<TCase> cases = {
      {"a triangulation's links (in list order)", [](TTerrain&) {}, true},
      {"links out of list order (a diagonal swapped by a constraint)",
       [](TTerrain& T) {
         const std::array<TNode3D*, 2> segment{T.At(2 * 9 + 3), T.At(3 * 9 + 2)};
         T.Elements().ConstrainSegments(std::span(&segment, 1), true);
       },
       false},
      {"links out of list order, the nodes' numbers gone",
       [](TTerrain& T) {
         const std::array<TNode3D*, 2> segment{T.At(4 * 9 + 5), T.At(5 * 9 + 4)};
         T.Elements().ConstrainSegments(std::span(&segment, 1), true);
         T.Nodes().SetDataIndex(3);
       },
       false},
      {"the triangles' numbers not their places", [](TTerrain& T) { T.Elements().SetDataIndex(7); }, true},
      {"a triangle deleted and one added",
       [](TTerrain& T) {
         T.Elements().DeleteIndexAndFree(17);
         T.Triangle(T.Node(-5, 0, 0), T.At(0), T.At(9));
       },
       true},
  };
  for (const TCase& c : cases) {
    TTerrain terrain;
    Build(terrain);
    c.Change(terrain);
    bool inListOrder = true;
    for (int n = 0; n < terrain.Nodes().Count(); ++n) {
      int last = -1;
      for (TNodeContainer* link : terrain.At(n)->Elements) {
        const int t = terrain.Elements().IndexOf(TElementSurface::AsSurfaceTriangle(link));
        inListOrder = inListOrder && t > last;
        last = t;
      }
    }
    EXPECT_EQ(inListOrder, c.InListOrder) << c.Name;
    TDepositionArrays arrays;
    arrays.Load(terrain.Nodes(), terrain.Elements());
    ExpectNodesLinks(arrays, terrain, c.Name);
  }
}

// A terrain large enough to be filed in pieces on several threads: each
// node's triangles are its surface triangles in the order of its links, as
// on one thread.
TEST(DepositionArrays, NodeTrianglesFiledInPiecesAreTheNodesLinks) {
  TTerrain terrain;
  terrain.Grid(110, 110, 1, 0, 0, [](double x, double y) { return 0.01 * x - 0.02 * y; });
  const int before = CPUCount();
  std::vector<TDepositionArrays> loads(2);
  for (int k = 0; k < 2; ++k) {
    SetCPUCount(k == 0 ? 1 : 4);
    loads[static_cast<std::size_t>(k)].Load(terrain.Nodes(), terrain.Elements());
  }
  SetCPUCount(before);
  EXPECT_EQ(loads[1].First, loads[0].First);
  EXPECT_EQ(loads[1].Triangles, loads[0].Triangles);
  const TDepositionArrays& arrays = loads[1];
  ASSERT_EQ(arrays.NodeCount(), terrain.Nodes().Count());
  for (int32_t n = 0; n < arrays.NodeCount(); ++n) {
    std::vector<const TElementSurface*> linked, filed;
    for (TNodeContainer* link : arrays.NodeObjects[static_cast<std::size_t>(n)]->Elements)
      if (const TElementSurface* element = TElementSurface::AsSurfaceTriangle(link)) linked.push_back(element);
    for (const int32_t t : arrays.NodeTriangles(n)) filed.push_back(arrays.TriangleObjects[static_cast<std::size_t>(t)]);
    ASSERT_EQ(filed, linked) << "node " << n;
  }
}

}  // namespace DepositionArraysTest
