// The advancing front and its edges: counts kept on the nodes, the radial
// rule, outer edges, and floods over small terrains, including a first ring
// of one node and a second flood over the same ground.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/waterplanes/PlaneTestSupport.h"
#include "waterplanes/Front.h"

using namespace PlaneTest;

namespace {

// A flood whose generations and outer edges a test may look at.
class TFloodProbe : public TFrontNodesProcess {
 public:
  using TFrontNodesProcess::TFrontNodesProcess;
  TListEdgeFront& Current() { return *FrontEdges; }
  TFrontBoundaries& Collected() { return BoundaryEdges; }
};

// A radial front about a fixed centre.
class TRadialProbe : public TFrontRadial {
 public:
  TRadialProbe(ISurface3D* Surface, TCoOrd ACentre) : TFrontRadial(Surface), Centre(ACentre) {}
  // Answers with the centre given at construction, so a test can set it apart from the root node,
  // as the last test does with (0, 0, 0) against a root at (1, 1).
  TCoOrd GetCentre() override { return Centre; }
  TListEdgeFront& Current() { return *FrontEdges; }
  TCoOrd Centre;
};

TEST(FrontEdges, NodeCountsFollowTheEdgesThatLive) {
  TNode3D a({0, 0, 0}), b({1, 0, 0}), c({2, 0, 0});
  {
    // The list sits in an inner scope so that it is gone when the final counts are read, while the
    // nodes, declared outside, outlive the edges that point at them.
    TListEdgeFront list;
    TEdgeFront* ab = list.Add(&a, &b);
    list.Add(&b, &c);
    EXPECT_EQ(b.EdgeConnections, 2);
    EXPECT_FALSE(b.OpenEdge()) << "a node shared by two edges of a chain does not end it";
    EXPECT_TRUE(a.OpenEdge());
    list.AddBoundaryNodes();
    ASSERT_EQ(list.BoundaryNodes.Count(), 2);
    EXPECT_EQ(list.BoundaryNodes[0]->Node(), &a);
    EXPECT_EQ(list.BoundaryNodes[1]->Node(), &c);

    list.AddEdgeNodes(*ab);
    // The edge now belongs to the caller and keeps its counts until it is freed itself, which is
    // why a still shows 1 although the list has dropped it.
    std::unique_ptr<TEdgeFront> taken = list.Remove(ab);
    ASSERT_EQ(taken.get(), ab) << "Remove hands the edge over";
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FALSE(list.FrontNodes.Contains(&a));
    EXPECT_EQ(a.EdgeConnections, 1) << "the edge taken over still counts";
  }
  EXPECT_EQ(a.EdgeConnections, 0);
  EXPECT_EQ(b.EdgeConnections, 0);
  EXPECT_EQ(c.EdgeConnections, 0);
}

TEST(FrontEdges, FreeingAGenerationReleasesItsFrontNodes) {
  TNode3D a, b;
  {
    TListEdgeFront list;
    list.FrontNodes.Add(&a);
    EXPECT_FALSE(list.FrontNodes.Add(&a)) << "each node once";
    list.FrontNodes.Add(&b);
    // Validate puts the listed nodes in rsFront. Checking that here gives the rsNone checks after
    // the scope something to prove: freeing the list is what resets the states.
    list.FrontNodes.Validate();
    EXPECT_EQ(a.RunState, rsFront);
    EXPECT_TRUE(list.HasNodes());
  }
  EXPECT_EQ(a.RunState, rsNone);
  EXPECT_EQ(b.RunState, rsNone);
}

TEST(FrontEdges, RadialRuleOnSquaredOffsets) {
  // Squared offsets 100, 110 and 111 from the origin: 110 is 1.1 x 100
  // exactly and stays active, 111 waits.
  TNode3D n100({10, 0, 0}), n110({std::sqrt(110.0), 0, 0}), n111({std::sqrt(111.0), 0, 0}), far({20, 0, 0});
  TListEdgeFront list;
  for (TNode3D* n : {&n100, &n110, &n111}) list.FrontNodes.Add(n);
  list.Add(&n100, &n110);
  list.Add(&n110, &n111);
  list.Add(&n111, &far);
  // Set by hand so that n100 and n111 start in different states; if both stay as they are, the
  // call has written neither of them.
  n111.RunState = rsFront;
  EXPECT_FALSE(list.SetNodeStatus({0, 0, 0})) << "three edges: no state changes";
  EXPECT_EQ(n100.RunState, rsNone);
  EXPECT_EQ(n111.RunState, rsFront);
  EXPECT_FLOAT_EQ(static_cast<float>(n111.RunData().SqrOffset), 111.0f) << "the offsets are made all the same";

  // The fourth edge is what lets the rule act. The smallest squared offset is 100, so the limit is
  // 110: n100 and n110 become active, and n111 loses the rsFront it was given by hand.
  list.Add(&far, &n100);
  EXPECT_TRUE(list.SetNodeStatus({0, 0, 0}));
  EXPECT_EQ(n100.RunState, rsFront);
  EXPECT_EQ(n110.RunState, rsFront);
  EXPECT_EQ(n111.RunState, rsSuspended);
  // The value is the squared offset of the nearest front node, not a distance: n100 lies 10 away.
  EXPECT_EQ(list.FrontNodes.OffsetRadius(), 100);
}

TEST(FrontEdges, OuterEdgeCrossings) {
  // The outer edge from (0, 0) to (0, 10); segments from a start node S to
  // an end node E.
  TNode3D n1({0, 0, 0}), n2({0, 10, 0});
  const TEdgeConnection edge(ctBoundary, &n1, &n2);
  EXPECT_EQ(n1.BoundaryConnections(), 1);
  const struct {
    TCoOrd S, E;
    bool Crosses;
    const char* Why;
  } rows[] = {
      {{-5, 5, 0}, {5, 5, 0}, true, "straight across"},
      {{-5, 20, 0}, {5, 20, 0}, false, "past the edge's end"},
      {{-5, 0, 0}, {0, 10, 0}, true, "ending on the edge's node, start off its line, other node off the segment"},
      {{5, 0, 0}, {5, 10, 0}, false, "parallel and off the line"},
      {{0, 2, 0}, {0, 8, 0}, false, "along the edge's own line"},
  };
  // Row two meets the line x = 0 at y = 20, beyond the edge's end at 10. Row three touches the
  // edge only at n2 and still counts as crossing, because S lies at x = -5 and n1 is not on the
  // segment.
  for (const auto& row : rows) {
    TNode3D s(row.S), e(row.E);
    EXPECT_EQ(edge.Intersection(&s, &e), row.Crosses) << row.Why;
  }
  TNode3D s({-5, 5, 0}), e({5, 5, 0});
  // This is the segment of the first row, which crosses. Only the entry of the edge's end n2 among
  // the start node's secondary nodes turns the answer to false.
  s.RunData().SecondaryNodes.push_back(&n2);
  EXPECT_FALSE(edge.Intersection(&s, &e)) << "an edge of a secondary source never blocks";
}

TEST(FrontEdges, CullHangingEdgesKeepsBoundaries) {
  TNode3D a, b, c, d;
  TFrontBoundaries edges;
  edges.Add(std::make_unique<TEdgeConnection>(ctBoundary, &a, &b));
  edges.Add(std::make_unique<TEdgeConnection>(ctConnection, &c, &d));
  // All four nodes have one connection, so the number alone would condemn both edges; the type
  // decides. Culling also gives back the counts of the edge it drops, which takes c to 0.
  edges.CullHangingEdges();
  ASSERT_EQ(edges.Count(), 1) << "the connection with a node of one connection goes";
  EXPECT_EQ(edges[0]->ConnectionType, ctBoundary) << "a boundary with the same property stays";
  EXPECT_EQ(c.BoundaryConnections(), 0);
  EXPECT_EQ(a.BoundaryConnections(), 1);
}

// A 4 x 4 grid of unit cells.
struct TGridFront : ::testing::Test {
  void SetUp() override {
    Terrain.Grid(4, 4, 1, 0, 0, [](double, double) { return 0.0; });
    Terrain.Elements().InitialiseElementStatus();
  }
  TTerrain Terrain;
};

TEST_F(TGridFront, SeedRefusedCallsNothing) {
  TElementSurface* seed = Terrain.Elements().GetElement(0);
  int calls = 0;
  for (bool processed : {true, false}) {
    TFloodProbe front(Terrain.Surface.get());
    if (processed) seed->SetProcessed(nullptr);
    else front.OnIsElementValid = [](TElementSurface*) { return false; };
    front.SetEvents([&](TNode3D*) { ++calls; }, [&](TElementSurface*) { ++calls; }, [&](TElementSurface*) { ++calls; });
    front.SetSeedElement(seed);
    EXPECT_EQ(front.Current().Count(), 0);
    // Takes the mark off again, so that in the second round the refusal can come from
    // OnIsElementValid alone.
    seed->ElementStatus->Clear();
  }
  EXPECT_EQ(calls, 0);
}

TEST_F(TGridFront, FloodEntersEveryTriangleOnceAndTheSeedTwice) {
  std::map<TElementSurface*, int> seen;
  TElementSurface* seed = Terrain.Elements().GetElement(12);
  {
    TFrontNodesProcess flood(Terrain.Surface.get());
    flood.ProcessFront(
        seed, [](TNode3D*) { return true; }, nullptr, [&](TElementSurface* t) { ++seen[t]; });
  }
  EXPECT_EQ(static_cast<int>(seen.size()), Terrain.Elements().Count());
  for (const auto& [t, n] : seen) EXPECT_EQ(n, t == seed ? 2 : 1);
  for (int i = 0; i < Terrain.Nodes().Count(); ++i)
    EXPECT_EQ(Terrain.At(i)->RunState, rsNone) << "node " << i << ": a later flood may pass every node, the root too";
}

TEST_F(TGridFront, NoValidNodeReportsTheSeedOnly) {
  int reported = 0;
  TFrontNodesProcess flood(Terrain.Surface.get());
  flood.ProcessFront(
      Terrain.Elements().GetElement(0), [](TNode3D*) { return false; }, nullptr,
      [&](TElementSurface*) { ++reported; });
  EXPECT_EQ(reported, 1);
  EXPECT_FALSE(Terrain.Elements().GetElement(0)->IsProcessed(nullptr)) << "the seed is not marked";
}

TEST_F(TGridFront, SidesOfRefusedNodesBecomeOuterEdges) {
  // Only node 0 of the seed is valid: its two sides to the others are
  // connections, the side between the two refused nodes a boundary.
  TElementSurface* seed = Terrain.Elements().GetElement(0);
  TNode3D* valid = seed->Node(0);
  TFloodProbe flood(Terrain.Surface.get());
  flood.OnIsNodeValid = [valid](TNode3D* n) { return n == valid; };
  flood.SetSeedElement(seed);
  TFrontBoundaries& outer = flood.Current().OuterBoundaryEdges;
  // The order follows the sides round the seed, 0-1, 1-2, 2-0, so the boundary between the two
  // refused nodes comes second.
  ASSERT_EQ(outer.Count(), 3);
  EXPECT_EQ(outer[0]->ConnectionType, ctConnection);
  EXPECT_EQ(outer[1]->ConnectionType, ctBoundary);
  EXPECT_EQ(outer[2]->ConnectionType, ctConnection);
  EXPECT_EQ(flood.Current().FrontNodes.Count(), 1);
}

TEST_F(TGridFront, RootGoesBackToItsOwnState) {
  TElementSurface* seed = Terrain.Elements().GetElement(0);
  TNode3D* root = seed->Node(0);
  const auto floodCount = [&] {
    std::set<TElementSurface*> seen;
    TFrontNodesProcess flood(Terrain.Surface.get());
    flood.ProcessFront(
        seed, [](TNode3D*) { return true; }, nullptr, [&](TElementSurface* t) { seen.insert(t); });
    // Without this the triangles would keep their marks, and a second flood from the same seed
    // would be refused as in SeedRefusedCallsNothing.
    Terrain.Elements().ClearElementStatus();
    return static_cast<int>(seen.size());
  };
  EXPECT_EQ(floodCount(), 32);
  EXPECT_EQ(root->RunState, rsNone);
  root->RunState = rsFront;
  floodCount();
  EXPECT_EQ(root->RunState, rsFront) << "a state the caller set is the caller's";
}

TEST(Front, RadialFrontWithFewEdgesActivatesAll) {
  TTerrain terrain;
  terrain.Grid(2, 2, 1, 0, 0, [](double, double) { return 0.0; });
  terrain.Elements().InitialiseElementStatus();
  TRadialProbe front(terrain.Surface.get(), {0, 0, 0});
  // Node 4 is the middle of the 3 x 3 nodes, at (1, 1). Its neighbours lie at squared offsets 0,
  // 1, 1, 5, 5 and 8 from the centre (0, 0, 0), so under the 1.1 rule all but the first would
  // wait.
  front.SetRootNodeValue(terrain.At(4));
  // The centre node's six triangles give no front edges (every side touches
  // an active node), so every listed node is active whatever its offset.
  for (int i = 0; i < front.Current().FrontNodes.Count(); ++i) EXPECT_EQ(front.Current().FrontNodes[i]->RunState, rsFront);
  // The count also shows that the loop above had nodes to check. Corners 2 and 6 share no triangle
  // with node 4, since the cells are cut along the rising diagonal.
  EXPECT_EQ(front.Current().FrontNodes.Count(), 6) << "the centre node's six neighbours";
}

}  // namespace
