// The triangle list and lines: the triangles a segment crosses against a
// scan of every triangle, cutting, plan intersections, rays and the
// splitting of triangles at an elevation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "geometry/Lines.h"
#include "geometry/ListNode3DLine.h"
#include "tests/surface/TinFixture.h"

using TinFixture::TTinLists;

namespace {

using TIndexSet = std::set<int>;

TIndexSet Indices(const TListElementSurface& List, const TListSurfaceElement& Set) {
  TIndexSet indices;
  for (const TElementSurface* e : Set.Items) indices.insert(List.IndexOf(e));
  return indices;
}

// What a plain scan gives: every triangle whose edges the segment crosses or
// touches, and the one holding its start.
TIndexSet ScanSegment(const TListElementSurface& List, const TCoOrd& A, const TCoOrd& B) {
  TIndexSet indices;
  const TCoOrd line[2] = {A, B};
  for (int t = 0; t < List.Count(); ++t)
    if (List.GetElement(t)->IntersectLine(line)) indices.insert(t);
  if (const TElementSurface* start = List.GetElementCoOrd(A)) indices.insert(List.IndexOf(start));
  return indices;
}

// An open string over the given points (the caller's).
std::unique_ptr<TListNode3DLine> String(std::initializer_list<TCoOrd> Points) {
  auto line = std::make_unique<TListNode3DLine>();
  for (const TCoOrd& p : Points) line->AddData(p);
  return line;
}

}  // namespace

TEST(LineIntersect, SegmentTrianglesMatchAScanOnRandomTins) {
  // At map coordinates, one TIN whole and one with a hole and a bay cut out,
  // so that segments leave the TIN and come back.
  for (const bool holes : {false, true}) {
    TTinLists tin;
    tin.Random(600, 100, holes ? 7 : 3, 500000, 7000000);
    if (holes) {
      TArrayBoolean cut(static_cast<std::size_t>(tin.Elements->Count()), 0);
      for (int t = 0; t < tin.Elements->Count(); ++t) {
        const TCoOrd c = tin.Elements->GetElement(t)->Centroid();
        const double dx = c.x - 500000, dy = c.y - 7000000;
        cut[static_cast<std::size_t>(t)] = dx * dx + dy * dy < 25 * 25 || (dx > 60 && std::fabs(dy) < 12);
      }
      tin.Elements->DisposeChecked(cut);
    }
    std::mt19937_64 engine(11);
    std::uniform_real_distribution<double> unit(-130, 130);
    std::uniform_int_distribution<int> pick(0, tin.Nodes.Count() - 1);
    for (int s = 0; s < 300; ++s) {
      TCoOrd a{500000 + unit(engine), 7000000 + unit(engine), 0};
      TCoOrd b{500000 + unit(engine), 7000000 + unit(engine), 0};
      // Every third segment runs node to node, as break lines do.
      if (s % 3 == 0) a = tin.At(pick(engine))->CoOrd, b = tin.At(pick(engine))->CoOrd;
      const TCoOrd line[2] = {a, b};
      EXPECT_EQ(Indices(*tin.Elements, *tin.Elements->GetSegmentElements(line)), ScanSegment(*tin.Elements, a, b))
          << "holes " << holes << " segment " << s;
    }
  }
}

// Segments grazing nodes: passing a node inside the 1e-5 band of the side
// test on either side, or ending just short of or past one, so that the
// triangles touched only there count as the scan counts them.
TEST(LineIntersect, SegmentTrianglesGrazingNodesMatchAScan) {
  TTinLists tin;
  tin.Random(400, 100, 13, 500000, 7000000);
  std::mt19937_64 engine(29);
  std::uniform_int_distribution<int> pick(0, tin.Nodes.Count() - 1);
  std::uniform_real_distribution<double> offset(-2e-7, 2e-7);
  for (int s = 0; s < 400; ++s) {
    const TCoOrd a = tin.At(pick(engine))->CoOrd;
    const TCoOrd via = tin.At(pick(engine))->CoOrd;
    // Through a point a hair beside the node, on past it or stopping short.
    const TCoOrd near{via.x + offset(engine), via.y + offset(engine), 0};
    const double beyond = s % 3 == 0 ? 1.0 : (s % 3 == 1 ? 1.7 : 1 - 1e-9);
    const TCoOrd b{a.x + beyond * (near.x - a.x), a.y + beyond * (near.y - a.y), 0};
    const TCoOrd line[2] = {a, b};
    EXPECT_EQ(Indices(*tin.Elements, *tin.Elements->GetSegmentElements(line)), ScanSegment(*tin.Elements, a, b))
        << "segment " << s;
  }
}

TEST(LineIntersect, SegmentTrianglesOnAGrid) {
  TTinLists tin;
  tin.Grid(4, 4);  // triangles 2k and 2k + 1 in square k
  struct TCase {
    const char* Name;
    TCoOrd A, B;
    TIndexSet Expected;
  };
  const TCase cases[] = {
      {"inside one triangle", {0.6, 0.2, 0}, {0.8, 0.3, 0}, {0}},
      {"never touches the TIN", {-3, -1, 0}, {-1, 5, 0}, {}},
      // In across the left edge of the first square, ending in its lower
      // triangle.
      {"starts outside, crosses a square", {-1, 0.5, 0}, {0.9, 0.5, 0}, {0, 1}},
      // Node to node along two diagonals: both triangles of each square hold
      // it, and the triangles meeting it at the middle node or at its end
      // touch it.
      {"along diagonals", {0, 0, 0}, {2, 2, 0}, {0, 1, 3, 8, 10, 11, 13, 18, 20, 21}},
  };
  for (const TCase& c : cases) {
    const TCoOrd line[2] = {c.A, c.B};
    EXPECT_EQ(Indices(*tin.Elements, *tin.Elements->GetSegmentElements(line)), c.Expected) << c.Name;
    EXPECT_EQ(ScanSegment(*tin.Elements, c.A, c.B), c.Expected) << c.Name;
  }
}

// Without the index mesh (a terrain just read or made, before any line
// walk), a line's cut is found breadth first from its start over the node
// links: the same triangles as the scan, the mesh and the point index left
// unbuilt for a line inside the TIN; one that leaves the TIN and comes back
// (a hole, a bay) is answered by the mesh walk.
TEST(LineIntersect, CutByLineWithoutTheMeshMatchesAScan) {
  for (const bool holes : {false, true}) {
    TTinLists tin;
    tin.Random(600, 100, holes ? 7 : 3, 500000, 7000000);
    if (holes) {
      TArrayBoolean cut(static_cast<std::size_t>(tin.Elements->Count()), 0);
      for (int t = 0; t < tin.Elements->Count(); ++t) {
        const TCoOrd c = tin.Elements->GetElement(t)->Centroid();
        const double dx = c.x - 500000, dy = c.y - 7000000;
        cut[static_cast<std::size_t>(t)] = dx * dx + dy * dy < 25 * 25 || (dx > 60 && std::fabs(dy) < 12);
      }
      tin.Elements->DisposeChecked(cut);
    }
    std::mt19937_64 engine(17);
    std::uniform_real_distribution<double> unit(-80, 80), shortStep(-3, 3);
    std::uniform_int_distribution<int> pick(0, tin.Nodes.Count() - 1);
    int walked = 0;
    for (int s = 0; s < 300; ++s) {
      TCoOrd a{500000 + unit(engine), 7000000 + unit(engine), 0};
      TCoOrd b{500000 + unit(engine), 7000000 + unit(engine), 0};
      // Short paths as discharge points have, node to node, and from a
      // node through a point a hair beside another.
      if (s % 4 == 1) b = {a.x + shortStep(engine), a.y + shortStep(engine), 0};
      if (s % 4 == 2) a = tin.At(pick(engine))->CoOrd, b = tin.At(pick(engine))->CoOrd;
      if (s % 4 == 3) {
        a = tin.At(pick(engine))->CoOrd;
        const TCoOrd via = tin.At(pick(engine))->CoOrd;
        b = {via.x + 1e-7, via.y - 1e-7, 0};
      }
      const auto line = String({a, b});
      tin.Elements->LocatorReset();
      const auto cut = tin.Elements->CutByLine(*line);
      const bool built = tin.Elements->IndexMeshBuilt() || tin.Elements->PointIndexBuilt();
      walked += built ? 0 : 1;
      std::vector<int> got;
      for (const TElementSurface* e : cut->Items) got.push_back(tin.Elements->IndexOf(e));
      const TIndexSet scan = ScanSegment(*tin.Elements, a, b);
      EXPECT_EQ(got, std::vector<int>(scan.begin(), scan.end())) << "holes " << holes << " segment " << s;
      const TArrayBoolean flags = tin.Elements->CutByLineBoolArray(*line);
      for (int t = 0; t < tin.Elements->Count(); ++t)
        EXPECT_EQ(flags[static_cast<std::size_t>(t)] != 0, scan.contains(t)) << "holes " << holes << " segment " << s;
    }
    // Most segments stay inside the TIN, and their cut took no index.
    EXPECT_GT(walked, holes ? 100 : 200) << "holes " << holes;
  }
}

TEST(LineIntersect, CuttingAlongALine) {
  TTinLists tin;
  tin.Grid(3, 1);
  const auto line = String({{0.5, -1, 0}, {0.5, 2, 0}, {2.5, 2, 0}});
  const TArrayBoolean flags = tin.Elements->CutByLineBoolArray(*line);
  EXPECT_EQ(flags, (TArrayBoolean{1, 1, 0, 0, 0, 0}));
  const auto cut = tin.Elements->CutByLine(*line);
  ASSERT_EQ(cut->Count(), 2);
  EXPECT_EQ((*cut)[0], tin.Elements->GetElement(0));
  EXPECT_EQ((*cut)[1], tin.Elements->GetElement(1));

  // Deleting them: the triangles go, the boundary follows, and the statuses
  // made for the deletion are gone again.
  tin.Elements->DeleteElementsCutByLine(*line);
  EXPECT_EQ(tin.Elements->Count(), 4);
  EXPECT_TRUE(TinFixture::CheckLinks(tin).empty());
  EXPECT_EQ(tin.Elements->BoundaryEdgeList->Count(), 6);
  for (int t = 0; t < tin.Elements->Count(); ++t) EXPECT_EQ(tin.Elements->GetElement(t)->ElementStatus, nullptr);
}

TEST(LineIntersect, EdgeWalksAndSeeds) {
  TTinLists tin;
  tin.Grid(2, 2);
  TTwoDEdge inside(tin.At(0), tin.At(8));
  const auto walked = tin.Elements->GetIntersectionElements(inside);
  ASSERT_NE(walked, nullptr);
  EXPECT_EQ(Indices(*tin.Elements, *walked), ScanSegment(*tin.Elements, tin.At(0)->CoOrd, tin.At(8)->CoOrd));
  TNodeSurface* outside = tin.Node({-1, -1, 0});
  TTwoDEdge fromOutside(outside, tin.At(8));
  EXPECT_EQ(tin.Elements->GetIntersectionElements(fromOutside), nullptr);

  // A segment from outside is seeded from the boundary edges it crosses.
  const TCoOrd line[2] = {{-1, 0.5, 0}, {0.5, 0.5, 0}};
  const auto seeds = tin.Elements->GetSeedElements(line);
  ASSERT_EQ(seeds.size(), 1u);
  EXPECT_TRUE(seeds[0]->HasNode(tin.At(0)) && seeds[0]->HasNode(tin.At(3)));
}

// The plan intersections are what a scan of every triangle gives: each
// triangle's section in list order, stable-sorted by distance from the start.
// Compared exactly, z included (ties in distance are many where lines run
// through nodes and along edges, and each crossing is met from both its
// triangles with a different rounding).
namespace {
void ExpectScanIntersections(const TTinLists& Tin, const TLine2D& Line, const std::string& Name) {
  std::vector<TCoOrd> expected;
  for (int t = 0; t < Tin.Elements->Count(); ++t) {
    const auto section = Tin.Elements->GetElement(t)->xy_Intersection(Line);
    expected.insert(expected.end(), section.begin(), section.end());
  }
  const TCoOrd start = Line.StartPoint();
  std::stable_sort(expected.begin(), expected.end(),
                   [&](const TCoOrd& a, const TCoOrd& b) { return a.Dist2DSqr(start) < b.Dist2DSqr(start); });
  const std::vector<TCoOrd> got = Tin.Elements->GetIntersections2D(Line);
  ASSERT_EQ(got.size(), expected.size()) << Name;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].x, expected[i].x) << Name << " point " << i;
    EXPECT_EQ(got[i].y, expected[i].y) << Name << " point " << i;
    EXPECT_EQ(got[i].z, expected[i].z) << Name << " point " << i;
  }
}
}  // namespace

TEST(LineIntersect, PlanIntersectionsMatchAScan) {
  TTinLists tin;
  tin.Random(300, 50, 5);
  std::mt19937_64 engine(2);
  std::uniform_real_distribution<double> unit(-60, 60);
  for (int s = 0; s < 40; ++s)
    ExpectScanIntersections(tin, TLine2D::Create({unit(engine), unit(engine), 0}, {unit(engine), unit(engine), 0}),
                            "random line " + std::to_string(s));
}

TEST(LineIntersect, PlanIntersectionsThroughNodesAndAlongEdges) {
  // A 4 x 4 grid of unit squares at map coordinates.
  constexpr double X0 = 500000, Y0 = 7000000;
  TTinLists tin;
  tin.Grid(4, 4, 1, X0, Y0);
  struct TCase {
    const char* Name;
    TCoOrd Start, End;
  };
  const TCase cases[] = {
      {"along a diagonal, node to node", {X0, Y0, 0}, {X0 + 4, Y0 + 4, 0}},
      {"along a grid line", {X0 - 1, Y0 + 2, 0}, {X0 + 5, Y0 + 2, 0}},
      {"along a grid line, backwards", {X0 + 5, Y0 + 1, 0}, {X0 - 1, Y0 + 1, 0}},
      {"through nodes across the diagonals", {X0 - 0.5, Y0 + 4.5, 0}, {X0 + 4.5, Y0 - 0.5, 0}},
      {"across, ends inside", {X0 + 0.25, Y0 + 0.75, 0}, {X0 + 3.6, Y0 + 2.3, 0}},
      {"from a node", {X0 + 2, Y0 + 2, 0}, {X0 + 3.7, Y0 + 0.2, 0}},
      {"outside", {X0 - 3, Y0, 0}, {X0 - 1, Y0 + 4, 0}},
      {"no length", {X0 + 1.5, Y0 + 1.5, 0}, {X0 + 1.5, Y0 + 1.5, 0}},
  };
  for (const TCase& c : cases) ExpectScanIntersections(tin, TLine2D::Create(c.Start, c.End), c.Name);

  // An elevation changed in place, after the walk's mesh was built, shows in
  // the crossings' z.
  tin.At(12)->CoOrd.z += 5;
  ExpectScanIntersections(tin, TLine2D::Create({X0 - 1, Y0 + 2, 0}, {X0 + 5, Y0 + 2.5, 0}), "after an edit");
}

TEST(LineIntersect, RaysAndExtendingStrings) {
  // A level surface at z = 10 over (0..4, 0..4).
  TTinLists tin;
  tin.Grid(4, 4);
  for (int i = 0; i < tin.Nodes.Count(); ++i) tin.At(i)->CoOrd.z = 10;
  tin.Elements->CoOrdsChanged();
  const TCoOrd hit = tin.Elements->IntersectSurface(TRay3D(rdPos, {1, 1, 12}, {1, 0, -1}));
  EXPECT_NEAR(hit.x, 3, 1e-9);
  EXPECT_NEAR(hit.z, 10, 1e-6);
  EXPECT_FALSE(tin.Elements->IntersectSurface(TRay3D(rdPos, {1, 1, 12}, {1, 0, 1})).Valid());

  struct TCase {
    const char* Name;
    std::initializer_list<TCoOrd> Points;
    bool First;  // extend the first node, else the last
    bool Moved;
    TCoOrd At;  // where the end node ends up
  };
  const TCase cases[] = {
      // Descending towards the surface: the end runs on down to it.
      {"last node", {{0.5, 2, 14}, {1.5, 2, 12}}, false, true, {2.5, 2, 10}},
      {"first node", {{1.5, 2, 12}, {0.5, 2, 14}}, true, true, {2.5, 2, 10}},
      // The first segment passes through the surface between its nodes: the
      // first node is not pulled back inside the string.
      {"first node, segment through the surface", {{1, 2, 12}, {2, 2, 8}, {3, 2, 8}}, true, false, {1, 2, 12}},
      {"already on the surface", {{1, 2, 10}, {2, 2, 12}}, true, false, {1, 2, 10}},
      {"rising away from the surface", {{1, 2, 11}, {2, 2, 12}}, false, false, {2, 2, 12}},
  };
  for (const TCase& c : cases) {
    auto line = String(c.Points);
    TNode3D* node = static_cast<TNode3D*>(c.First ? line->BaseData() : line->FinalData());
    EXPECT_EQ(tin.Elements->ExtendLine(node, *line), c.Moved) << c.Name;
    EXPECT_NEAR(node->CoOrd.x, c.At.x, 1e-9) << c.Name;
    EXPECT_NEAR(node->CoOrd.z, c.At.z, 1e-6) << c.Name;
  }
  auto closed = String({{0.5, 2, 14}, {1.5, 2, 12}, {1.5, 3, 12}});
  closed->SetClosed(true);
  EXPECT_FALSE(tin.Elements->ExtendLine(static_cast<TNode3D*>(closed->FinalData()), *closed));
}

TEST(LineIntersect, NodesInsertedAtAnElevation) {
  struct TCase {
    const char* Name;
    TCoOrd A, B, C;
    double Elevation;
    int Triangles, NewNodes;
  };
  const TCase cases[] = {
      {"two edges span", {0, 0, 0}, {4, 0, 10}, {0, 4, 10}, 5, 3, 2},
      {"one edge spans, the third node on the level", {0, 0, 0}, {4, 0, 10}, {0, 4, 5}, 5, 2, 1},
      {"a node at the level, no edge spans", {0, 0, 0}, {4, 0, 5}, {0, 4, 5}, 5, 1, 0},
      {"nothing spans", {0, 0, 0}, {4, 0, 1}, {0, 4, 2}, 5, 1, 0},
  };
  for (const TCase& c : cases) {
    TTinLists tin;
    tin.Node(c.A), tin.Node(c.B), tin.Node(c.C);
    tin.Triangle(0, 1, 2);
    tin.Elements->InsertNodes(c.Elevation);
    EXPECT_EQ(tin.Elements->Count(), c.Triangles) << c.Name;
    EXPECT_EQ(tin.Nodes.Count(), 3 + c.NewNodes) << c.Name;
    EXPECT_EQ(tin.Elements->BoundaryEdgeList, nullptr);
    EXPECT_TRUE(TinFixture::CheckLinks(tin).empty()) << c.Name;
  }

  // Over a random TIN, whose interpolated elevations would miss the level by
  // a rounding: every new node lies exactly on it, and afterwards no
  // triangle spans it (so none was split into slivers twice).
  TTinLists tin;
  tin.Random(400, 100, 9, 500000, 7000000);
  const int before = tin.Nodes.Count();
  const double level = 0.3;
  tin.Elements->InsertNodes(level);
  ASSERT_GT(tin.Nodes.Count(), before);
  for (int i = before; i < tin.Nodes.Count(); ++i) EXPECT_EQ(tin.At(i)->CoOrd.z, level);
  for (int t = 0; t < tin.Elements->Count(); ++t) EXPECT_NE(tin.Elements->GetElement(t)->ElevStatus(level), elsSpan);
  EXPECT_TRUE(TinFixture::CheckLinks(tin).empty());
}

TEST(LineIntersect, SplittingOneEdgeKeepsAKeptBoundary) {
  TTinLists tin;
  tin.Grid(1, 1);
  TNodeSurface* mid = tin.Node({0.5, 0, 0});
  TNode3D* edge[2] = {tin.At(0), tin.At(1)};
  tin.Elements->InsertEdgeNode(0, edge, mid, tin.Elements->GetElement(0));
  EXPECT_EQ(tin.Elements->Count(), 3);
  auto fresh = tin.Elements->GenerateBoundaryEdges();
  EXPECT_EQ(tin.Elements->BoundaryEdgeList->Count(), fresh->Count());
  EXPECT_EQ(fresh->Count(), 5);
  EXPECT_THROW(tin.Elements->InsertElementEdgeNode(3, mid, tin.Elements->GetElement(0)), std::out_of_range);
}

TEST(LineIntersect, CoincidentNodes) {
  TTinLists empty;
  EXPECT_FALSE(empty.Elements->HasCoincident({}));
  TTinLists tin;
  tin.Grid(1, 1);
  EXPECT_TRUE(tin.Elements->HasCoincident({}));
  TNode3D* triangle[3] = {tin.At(3), tin.At(0), tin.At(1)};
  EXPECT_TRUE(tin.Elements->HasCoincident(triangle));
  TNode3D* diagonalOpposites[2] = {tin.At(1), tin.At(2)};
  EXPECT_FALSE(tin.Elements->HasCoincident(diagonalOpposites));
}
