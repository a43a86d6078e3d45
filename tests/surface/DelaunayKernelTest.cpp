// The Delaunay kernel against CGAL's Delaunay triangulation on the node sets
// surveys give, and hand rows at the degeneracies a terrain meets: boxes,
// collinear and coincident nodes, invalid values.
#include "surface/DelaunayKernel.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/surface/SurfaceTestSupport.h"

using namespace SurfaceTest;

namespace {

// Every node is used by a triangle or reported, never both, and a node
// reported as coincident lies within the tolerance of a used node.
void ExpectEveryNodeAccountedFor(std::span<const TCoOrd> Nodes, const TDelaunayResult& Result) {
  std::vector<int> reported(Nodes.size(), 0);
  for (const TNotInserted& n : Result.NotInserted) {
    ++reported[n.Node];
    EXPECT_LT(Result.Mesh.NodeTriangles[n.Node], 0) << "node " << n.Node << " is reported and used";
    if (n.Reason == nrCoincident) {
      ASSERT_GE(n.Coincident, 0);
      EXPECT_GE(Result.Mesh.NodeTriangles[n.Coincident], 0) << "node " << n.Node << " coincides with an unused node";
      EXPECT_TRUE(NodesCoincide(Nodes[n.Node], Nodes[n.Coincident])) << n.Node << " and " << n.Coincident;
    }
  }
  for (std::size_t i = 0; i < Nodes.size(); ++i)
    EXPECT_EQ(reported[i] + (Result.Mesh.NodeTriangles[i] >= 0 ? 1 : 0), 1) << "node " << i;
}

struct TOracleCase {
  const char* Name;
  std::vector<TCoOrd> Nodes;
  bool GeneralPosition;  // the Delaunay triangulation is unique: CGAL's must be ours
};

std::vector<TOracleCase> OracleCases() {
  return {
      {"random at the origin", RandomNodes(2000, AtOrigin, 500, 1), true},
      {"random at map coordinates", RandomNodes(2000, AtMap, 500, 2), true},
      {"random, a metre wide at map coordinates", RandomNodes(1000, AtMap, 1, 3), true},
      {"grid of whole metres at the origin", GridNodes(40, 30, AtOrigin, 1), false},
      {"grid of whole metres at map coordinates", GridNodes(40, 30, AtMap, 1), false},
      // 0.3 is not a binary fraction: differences across zero are inexact,
      // so the exact in-circle test works with two-part differences.
      {"grid of 0.3 m across the origin", GridNodes(35, 35, {"", -5, -5}, 0.3), false},
      {"grid of 0.1 m at map coordinates", GridNodes(30, 30, AtMap, 0.1), false},
      {"clustered at the origin", ClusteredNodes(2000, AtOrigin, 4), true},
      {"clustered at map coordinates", ClusteredNodes(2000, AtMap, 5), true},
  };
}

}  // namespace

TEST(DelaunayKernel, MatchesCgalOnRandomGriddedClusteredAndMapSets) {
  for (const TOracleCase& c : OracleCases()) {
    SCOPED_TRACE(c.Name);
    const TDelaunayResult result = Triangulate(c.Nodes);
    EXPECT_TRUE(result.NotInserted.empty());
    ExpectEveryNodeAccountedFor(c.Nodes, result);
    EXPECT_EQ(CheckHullTriangulation(c.Nodes, result.Mesh), "");
    EXPECT_EQ(EmptyCircleViolations(c.Nodes, result.Mesh), 0u);
    const TCgalDelaunay cgal = CgalTriangulate(c.Nodes);
    EXPECT_EQ(result.Mesh.Triangles.size(), cgal.Triangles.size());
    EXPECT_EQ(result.Mesh.Triangles.size(), 2 * c.Nodes.size() - cgal.HullNodes - 2);
    if (c.GeneralPosition) {
      EXPECT_TRUE(MeshTriangles(result.Mesh) == cgal.Triangles);
    }
  }
}

TEST(DelaunayKernel, BoxesAndCollinearHullsUseEveryNode) {
  struct Case {
    const char* Name;
    std::vector<TCoOrd> Nodes;
    std::size_t Triangles;
  } cases[] = {
      {"corners of a square", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 2},
      {"corners of a square at map coordinates",
       {{500000, 7000000, 0}, {500010, 7000000, 0}, {500010, 7000010, 0}, {500000, 7000010, 0}},
       2},
      {"square box with its centre", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, 0}}, 4},
      {"corners of a 2 by 1 rectangle", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, 2},
      // Nodes along a straight hull edge are hull nodes of their own.
      {"three nodes on the bottom edge", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1.5, 2, 0}}, 3},
      {"triangle with one node on each edge",
       {{0, 0, 0}, {4, 0, 0}, {2, 4, 0}, {2, 0, 0}, {3, 2, 0}, {1, 2, 0}},
       4},
      {"a node exactly on an interior edge", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}, {0.5, 0.5, 0}}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDelaunayResult result = Triangulate(c.Nodes);
    EXPECT_TRUE(result.NotInserted.empty());
    EXPECT_EQ(result.Mesh.Triangles.size(), c.Triangles);
    EXPECT_EQ(CheckHullTriangulation(c.Nodes, result.Mesh), "");
    EXPECT_EQ(EmptyCircleViolations(c.Nodes, result.Mesh), 0u);
  }
}

TEST(DelaunayKernel, ReportsNodesNotInserted) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Row {
    int32_t Node;
    TNotInsertedReason Reason;
    int32_t Coincident;
  };
  struct Case {
    const char* Name;
    std::vector<TCoOrd> Nodes;
    std::vector<Row> Expected;
    std::size_t Triangles;
  } cases[] = {
      {"no nodes", {}, {}, 0},
      {"two nodes", {{0, 0, 0}, {1, 0, 0}}, {{0, nrCollinear, -1}, {1, nrCollinear, -1}}, 0},
      {"all on one line",
       {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}},
       {{0, nrCollinear, -1}, {1, nrCollinear, -1}, {2, nrCollinear, -1}, {3, nrCollinear, -1}},
       0},
      {"three coincident and one apart",
       {{0, 0, 0}, {0, 0, 0}, {5e-5, 0, 0}, {1, 0, 0}},
       {{0, nrCollinear, -1}, {1, nrCollinear, -1}, {2, nrCollinear, -1}, {3, nrCollinear, -1}},
       0},
      // Exact duplicates keep the lowest index, whatever the order; of near
      // ones, the one inserted first is kept.
      {"exact duplicate", {{1, 1, 5}, {0, 0, 0}, {2, 0, 0}, {1, 1, 7}, {1, 2, 0}}, {{3, nrCoincident, 0}}, 3},
      {"near duplicates within 1e-4 in x and y",
       {{0, 0, 0}, {2, 0, 0}, {1, 2, 0}, {1, 0.5, 0}, {1 + 1e-4, 0.5 - 1e-4, 0}, {2 - 9e-5, 1e-5, 0}},
       {{4, nrCoincident, 3}, {5, nrCoincident, 1}},
       3},
      {"near duplicate at map coordinates",
       {{500000, 7000000, 0}, {500002, 7000000, 0}, {500001, 7000002, 0}, {500001.00005, 7000001.99995, 0}},
       {{3, nrCoincident, 2}},
       1},
      {"apart by more than the tolerance in one axis",
       {{0, 0, 0}, {2, 0, 0}, {1, 2, 0}, {1, 0.5, 0}, {1.0002, 0.5, 0}},
       {},
       5},
      {"invalid values", {{nan, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, inf, 0}, {0, 1, 0}}, {{0, nrInvalid, -1}, {3, nrInvalid, -1}}, 1},
      // Beyond the coordinate range the predicates' products overflow; these
      // five made the walk go round for ever.
      {"beyond the coordinate range",
       {{-1.6871543827324597e+300, 6.3590928050683544e-101, 0},
        {-9.2506034836515259e+299, -8.4107367058924304e+199, 0},
        {2.7438588487501745, 1.2172348091020708, 0},
        {-1.1826967258268916e+300, 1.6850198515428346e+160, 0},
        {-9.3109620179101589e-311, 1.587077882259414e-310, 0}},
       {{0, nrInvalid, -1}, {1, nrInvalid, -1}, {3, nrInvalid, -1}, {2, nrCollinear, -1}, {4, nrCollinear, -1}},
       0},
      {"a box that overflows",
       {{-1e308, 0, 0}, {1e308, 0, 0}, {0, 1.7e308, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {{0, nrInvalid, -1}, {1, nrInvalid, -1}, {2, nrInvalid, -1}},
       1},
      {"at the ends of the coordinate range",
       {{-1e12, -1e12, 0}, {1e12, -1e12, 0}, {0, 1e12, 0}, {0, 0, 0}, {0, 1.0000000000000002e12, 0}},
       {{4, nrInvalid, -1}},
       3},
      {"a subnormal extent",
       {{0, 0, 0}, {1e-310, 0, 0}, {0, 2e-310, 0}, {3e-310, 3e-310, 0}},
       {{0, nrCollinear, -1}, {1, nrCollinear, -1}, {2, nrCollinear, -1}, {3, nrCollinear, -1}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDelaunayResult result = Triangulate(c.Nodes);
    ExpectEveryNodeAccountedFor(c.Nodes, result);
    // A coincident pair as the two nodes in either order.
    const auto rows = [](auto& list) {
      std::set<std::array<int32_t, 3>> set;
      for (const auto& r : list)
        set.insert({r.Reason, r.Coincident < 0 ? r.Node : std::min(r.Node, r.Coincident), std::max(r.Node, r.Coincident)});
      return set;
    };
    EXPECT_TRUE(rows(result.NotInserted) == rows(c.Expected));
    EXPECT_EQ(result.Mesh.Triangles.size(), c.Triangles);
    EXPECT_EQ(result.Mesh.NodeCount(), static_cast<int32_t>(c.Nodes.size()));
  }
}

// Coincident nodes scattered through a random set, some exact copies, some
// within the tolerance: one node of each group is used (the first inserted;
// of exact copies the lowest index), the others are reported, and the used
// nodes triangulate as CGAL triangulates them alone.
TEST(DelaunayKernel, CoincidentNodesInALargerSet) {
  std::vector<TCoOrd> nodes = RandomNodes(1500, AtMap, 200, 11);
  std::mt19937_64 engine(12);
  std::uniform_real_distribution<double> offset(-0.9e-4, 0.9e-4);
  const std::size_t originals = nodes.size();
  for (int i = 0; i < 300; ++i) {
    const TCoOrd p = nodes[static_cast<std::size_t>(i) * 5];
    nodes.push_back({p.x + offset(engine), p.y + offset(engine), 0});
    if (i % 3 == 0) nodes.push_back(p);
  }
  const TDelaunayResult result = Triangulate(nodes);
  ExpectEveryNodeAccountedFor(nodes, result);
  EXPECT_EQ(result.NotInserted.size(), nodes.size() - originals);
  EXPECT_EQ(CheckHullTriangulation(nodes, result.Mesh), "");
  std::vector<TCoOrd> used;
  std::vector<int32_t> usedIndex;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (result.Mesh.NodeTriangles[i] >= 0) used.push_back(nodes[i]), usedIndex.push_back(static_cast<int32_t>(i));
  std::set<TTriple> cgal;
  for (const TTriple& t : CgalTriangulate(used).Triangles)
    cgal.insert(Canonical({usedIndex[t[0]], usedIndex[t[1]], usedIndex[t[2]]}));
  EXPECT_TRUE(MeshTriangles(result.Mesh) == cgal);
}
