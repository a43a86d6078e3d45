// Break lines forced into a TIN by diagonal swaps: against CGAL's
// constrained Delaunay triangulation of the same nodes and segments (its
// constrained edges must be triangle edges of ours), the triangles and node
// links kept whole, and hand rows for lines that cannot be honoured.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "surface/BreakLineList.h"
#include "surface/ListEdge2D.h"
#include "surface/TinMeshCache.h"
#include "tests/support/RecordingUpdateUI.h"
#include "tests/surface/SurfaceTestSupport.h"
#include "tests/surface/TinFixture.h"

using TinFixture::TTinLists;

namespace {

using TNodePath = std::vector<int>;

// Polylines of two to five nodes between random nodes, no segment crossing
// or overlapping another (they may share ends), each segment a few tens of
// metres.
std::vector<TNodePath> NonCrossingPaths(const TTinLists& Tin, std::size_t Count, unsigned Seed) {
  std::mt19937_64 engine(Seed);
  std::uniform_int_distribution<int> pick(0, Tin.Nodes.Count() - 1), length(2, 5);
  std::vector<std::pair<int, int>> segments;
  const auto free = [&](int a, int b) {
    const SurfaceTest::CgalKernel::Segment_2 s(SurfaceTest::ToCgal(Tin.At(a)->CoOrd), SurfaceTest::ToCgal(Tin.At(b)->CoOrd));
    for (const auto& [c, d] : segments) {
      const SurfaceTest::CgalKernel::Segment_2 o(SurfaceTest::ToCgal(Tin.At(c)->CoOrd), SurfaceTest::ToCgal(Tin.At(d)->CoOrd));
      if (!CGAL::do_intersect(s, o)) continue;
      const bool sharesEnd = a == c || a == d || b == c || b == d;
      const auto cut = CGAL::intersection(s, o);
      if (!(sharesEnd && cut && boost::get<SurfaceTest::CgalPoint>(&*cut))) return false;
    }
    return true;
  };
  std::vector<TNodePath> paths;
  for (int tries = 0; paths.size() < Count && tries < 20000; ++tries) {
    TNodePath path{pick(engine)};
    const int want = length(engine);
    for (int step = 0; step < 50 && static_cast<int>(path.size()) < want; ++step) {
      const int b = pick(engine);
      const int a = path.back();
      if (a == b || std::find(path.begin(), path.end(), b) != path.end() || Tin.At(a)->CoOrd.Dist2D(Tin.At(b)->CoOrd) > 30 ||
          !free(a, b))
        continue;
      segments.push_back({a, b});
      path.push_back(b);
    }
    if (path.size() >= 2) paths.push_back(path);
  }
  return paths;
}

// CGAL's constrained edges for the same nodes and paths, split at the nodes
// that lie on them.
std::vector<std::pair<int, int>> CgalConstrainedEdges(const TTinLists& Tin, const std::vector<TNodePath>& Paths) {
  SurfaceTest::CgalConstrained cdt;
  std::vector<SurfaceTest::CgalConstrained::Vertex_handle> handles;
  for (int i = 0; i < Tin.Nodes.Count(); ++i) {
    handles.push_back(cdt.insert(SurfaceTest::ToCgal(Tin.At(i)->CoOrd)));
    handles.back()->info() = i;
  }
  for (const TNodePath& path : Paths)
    for (std::size_t k = 0; k + 1 < path.size(); ++k) cdt.insert_constraint(handles[path[k]], handles[path[k + 1]]);
  std::vector<std::pair<int, int>> edges;
  for (const auto& e : cdt.constrained_edges())
    edges.push_back({e.first->vertex(cdt.cw(e.second))->info(), e.first->vertex(cdt.ccw(e.second))->info()});
  return edges;
}

// The list's triangles and the index mesh beside it name the same nodes.
std::string CheckMeshInStep(const TTinLists& Tin) {
  const TTinMeshCache& cache = Tin.Elements->MeshCache();
  if (cache.Mesh.TriangleCount() != Tin.Elements->Count()) return "triangle counts differ";
  for (int t = 0; t < Tin.Elements->Count(); ++t)
    for (int k = 0; k < 3; ++k)
      if (cache.Nodes[static_cast<std::size_t>(cache.Mesh.Triangles[static_cast<std::size_t>(t)].Nodes[k])] !=
          Tin.Elements->GetElement(t)->Node(k))
        return "triangle " + std::to_string(t) + " differs from the mesh";
  return {};
}

std::set<std::pair<const TNode3D*, const TNode3D*>> BoundarySet(TListElementSurface& List) {
  std::set<std::pair<const TNode3D*, const TNode3D*>> edges;
  for (int i = 0; i < List.BoundaryEdgeList->Count(); ++i)
    edges.insert({List.BoundaryEdgeList->Edge(i)->GetNode(0), List.BoundaryEdgeList->Edge(i)->GetNode(1)});
  return edges;
}

}  // namespace

TEST(BreakLineConstrain, CgalConstrainedEdgesAreOurEdges) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    TTinLists tin;
    // Random nodes at map coordinates, and a grid (co-circular fours, nodes
    // exactly on many segments) for the last seed.
    if (seed < 3) {
      tin.Random(1500, 150, seed, 500000, 7000000);
    } else {
      tin.Grid(30, 30, 5, 500000, 7000000);
      tin.Triangulate();
    }
    const auto boundary = BoundarySet(*tin.Elements);
    const int triangles = tin.Elements->Count();
    const std::vector<TNodePath> paths = NonCrossingPaths(tin, 120, seed);
    TBreakLines lines(&tin.Nodes, tin.Elements.get());
    for (const TNodePath& path : paths) {
      auto line = std::make_unique<TBreakLine>(bltGeneral, false, &tin.Nodes, tin.Elements.get());
      for (int n : path) line->Add(tin.At(n));
      lines.Add(std::move(line));
    }
    const auto reports = lines.Constrain(nullptr);
    EXPECT_TRUE(reports.empty()) << "seed " << seed << ": " << reports.size() << " segments not honoured";
    for (const auto& [a, b] : CgalConstrainedEdges(tin, paths))
      EXPECT_TRUE(tin.HasEdge(tin.At(a), tin.At(b))) << "seed " << seed << " edge " << a << "-" << b;
    EXPECT_EQ(TinFixture::CheckLinks(tin), "");
    EXPECT_EQ(CheckMeshInStep(tin), "");
    EXPECT_EQ(tin.Elements->Count(), triangles);
    EXPECT_EQ(BoundarySet(*tin.Elements), boundary);
    // Point location follows the swapped triangles.
    for (int t = 0; t < tin.Elements->Count(); t += 7) {
      TElementSurface* e = tin.Elements->GetElement(t);
      EXPECT_EQ(tin.Elements->GetElementCoOrd(e->Centroid()), e);
    }
    // A second pass finds nothing to do.
    const auto before = CheckMeshInStep(tin);
    EXPECT_TRUE(lines.Constrain(nullptr).empty());
    EXPECT_EQ(before, "");
  }
}

TEST(BreakLineConstrain, HandRows) {
  // A 4 x 4 grid of unit squares cut by their rising diagonals; node (i, j)
  // is 5 j + i.
  struct TCase {
    const char* Name;
    std::vector<int> Nodes;
    bool Closed;
    int Swaps;  // triangles rewritten
    std::vector<std::pair<int, TConstrainStatus>> Reports;
  };
  const TCase cases[] = {
      {"already edges", {0, 1, 6, 12}, false, 0, {}},
      {"the other diagonal of a square", {1, 5}, false, 2, {}},
      {"through a third node, swapped on both sides", {3, 11}, false, 4, {}},
      {"a long segment across the grid", {20, 4}, false, -1, {}},
      {"the closing segment of a closed line", {5, 1, 7}, true, -1, {}},
      {"a closed line of two nodes", {1, 5}, true, 2, {}},
      {"a node with no triangle", {0, 25}, false, 0, {{0, csNodeNotInMesh}}},
  };
  for (const TCase& c : cases) {
    TTinLists tin;
    tin.Grid(4, 4);
    tin.Node({9, 9, 0});  // node 25: no triangle uses it
    std::vector<std::array<const TNode3D*, 3>> before;
    for (int t = 0; t < tin.Elements->Count(); ++t) {
      const TElementSurface* e = tin.Elements->GetElement(t);
      before.push_back({e->Node(0), e->Node(1), e->Node(2)});
    }
    TBreakLine line(bltGeneral, c.Closed, &tin.Nodes, tin.Elements.get());
    for (int n : c.Nodes) line.Add(tin.At(n));
    const auto reports = line.Constrain();
    ASSERT_EQ(reports.size(), c.Reports.size()) << c.Name;
    for (std::size_t i = 0; i < reports.size(); ++i) {
      EXPECT_EQ(reports[i].Segment, c.Reports[i].first) << c.Name;
      EXPECT_EQ(reports[i].Status, c.Reports[i].second) << c.Name;
    }
    int changed = 0;
    for (int t = 0; t < tin.Elements->Count(); ++t) {
      const TElementSurface* e = tin.Elements->GetElement(t);
      changed += before[static_cast<std::size_t>(t)] != std::array<const TNode3D*, 3>{e->Node(0), e->Node(1), e->Node(2)};
    }
    if (c.Swaps >= 0) {
      EXPECT_EQ(changed, c.Swaps) << c.Name;
    }
    // Honoured: no triangle edge crosses the line any more.
    if (c.Reports.empty()) {
      EXPECT_EQ(line.GenerateIntersectionEdges(*tin.Elements)->Count(), 0) << c.Name;
    }
    EXPECT_EQ(TinFixture::CheckLinks(tin), "") << c.Name;
  }
  // The node on the segment splits it: two edges through it.
  TTinLists tin;
  tin.Grid(4, 4);
  TBreakLine line(bltGeneral, false, &tin.Nodes, tin.Elements.get());
  line.Add(tin.At(3)), line.Add(tin.At(11));
  EXPECT_TRUE(line.Constrain().empty());
  EXPECT_TRUE(tin.HasEdge(tin.At(3), tin.At(7)) && tin.HasEdge(tin.At(7), tin.At(11)));
}

TEST(BreakLineConstrain, SegmentsThatCannotBeHonouredAreReported) {
  TTinLists tin;
  tin.Grid(4, 4);
  // A bay: the triangles of the square at (1, 0) to (2, 1) and the one above
  // it go, so a segment from (1, 0) to (2, 2) leaves the TIN.
  TArrayBoolean cut(static_cast<std::size_t>(tin.Elements->Count()), 0);
  for (int t : {2, 3, 10, 11}) cut[static_cast<std::size_t>(t)] = 1;
  tin.Elements->DisposeChecked(cut);
  TBreakLines lines(&tin.Nodes, tin.Elements.get());
  const auto add = [&](std::initializer_list<int> nodes) {
    auto line = std::make_unique<TBreakLine>(bltGeneral, false, &tin.Nodes, tin.Elements.get());
    for (int n : nodes) line->Add(tin.At(n));
    return lines.Add(std::move(line));
  };
  add({1, 12});       // across the bay
  add({15, 23});      // crossed by the next line
  add({16, 22, 21});  // its first segment crosses the line before
  auto ui = std::make_shared<TRecordingUpdateUI>();
  const auto reports = lines.Constrain(ui);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].Line, 0);
  EXPECT_EQ(reports[0].Status, csLeavesMesh);
  EXPECT_EQ(reports[1].Line, 2);
  EXPECT_EQ(reports[1].Segment, 0);
  EXPECT_EQ(reports[1].Status, csCrossesConstraint);
  EXPECT_FALSE(ConstrainStatusText(csCrossesConstraint).isEmpty());
  EXPECT_EQ(ui->Initialised, QStringList{"Constraining triangulation..."});
  EXPECT_EQ(ui->Finalised, 1);
  EXPECT_EQ(ui->Progress.size(), 3u);
  EXPECT_TRUE(tin.HasEdge(tin.At(15), tin.At(23)));
  EXPECT_EQ(TinFixture::CheckLinks(tin), "");

  // One line on its own holds only its own edges: it swaps the other away.
  EXPECT_TRUE(lines.Items(2)->Constrain().empty());
  EXPECT_TRUE(tin.HasEdge(tin.At(16), tin.At(22)));
  EXPECT_FALSE(tin.HasEdge(tin.At(15), tin.At(23)));

  // An empty list shows nothing.
  TBreakLines none(&tin.Nodes, tin.Elements.get());
  auto quiet = std::make_shared<TRecordingUpdateUI>();
  EXPECT_TRUE(none.Constrain(quiet).empty());
  EXPECT_TRUE(quiet->Initialised.isEmpty());
}

TEST(BreakLineConstrain, CrossingEdgesListedOnce) {
  TTinLists tin;
  tin.Random(400, 50, 4);
  std::mt19937_64 engine(5);
  std::uniform_int_distribution<int> pick(0, tin.Nodes.Count() - 1);
  for (int s = 0; s < 20; ++s) {
    TBreakLine line(bltGeneral, s % 2 == 0, &tin.Nodes, tin.Elements.get());
    for (int k = 0; k < 3; ++k) line.Add(tin.At(pick(engine)));
    std::set<std::pair<const TNode3D*, const TNode3D*>> expected;
    for (int t = 0; t < tin.Elements->Count(); ++t) {
      const TElementSurface* e = tin.Elements->GetElement(t);
      for (int k = 0; k < 3; ++k) {
        TTwoDEdge edge(e->Node(k), e->Node(TElement2D::NextNodeIndex(k)));
        const TNode3D* a = edge.GetNode(0);
        const TNode3D* b = edge.GetNode(1);
        if (line.IntersectEdge(&edge)) expected.insert({std::min(a, b), std::max(a, b)});
      }
    }
    const auto edges = line.GenerateIntersectionEdges(*tin.Elements);
    std::set<std::pair<const TNode3D*, const TNode3D*>> got;
    for (int i = 0; i < edges->Count(); ++i) {
      const TNode3D* a = (*edges)[i]->GetNode(0);
      const TNode3D* b = (*edges)[i]->GetNode(1);
      EXPECT_TRUE(got.insert({std::min(a, b), std::max(a, b)}).second) << "an edge listed twice";
    }
    EXPECT_EQ(got, expected) << s;
  }
}
