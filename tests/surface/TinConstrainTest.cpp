// Constraining by swaps against CGAL's constrained Delaunay triangulation
// of the same nodes and segments (every constrained edge of CGAL's must be
// a constrained edge of ours), and hand rows for the segments that cannot
// be honoured.
#include "surface/TinConstrain.h"

#include <gtest/gtest.h>

#include <random>

#include "surface/DelaunayKernel.h"
#include "tests/surface/SurfaceTestSupport.h"

using namespace SurfaceTest;

namespace {

using TSegment = std::array<int32_t, 2>;

// Random segments between nodes, none crossing or overlapping another
// (they may share ends), kept to a few tens of metres.
std::vector<TSegment> NonCrossingSegments(std::span<const TCoOrd> Nodes, std::size_t Count, double MaxLength,
                                          unsigned Seed) {
  std::mt19937_64 engine(Seed);
  std::uniform_int_distribution<int32_t> pick(0, static_cast<int32_t>(Nodes.size()) - 1);
  std::vector<TSegment> segments;
  for (int tries = 0; segments.size() < Count && tries < 200000; ++tries) {
    const int32_t a = pick(engine), b = pick(engine);
    if (a == b || std::hypot(Nodes[a].x - Nodes[b].x, Nodes[a].y - Nodes[b].y) > MaxLength) continue;
    const CgalKernel::Segment_2 s(ToCgal(Nodes[a]), ToCgal(Nodes[b]));
    bool free = true;
    for (const TSegment& other : segments) {
      const CgalKernel::Segment_2 o(ToCgal(Nodes[other[0]]), ToCgal(Nodes[other[1]]));
      if (!CGAL::do_intersect(s, o)) continue;
      // Touching at a shared end only is allowed.
      const bool sharesEnd = a == other[0] || a == other[1] || b == other[0] || b == other[1];
      const auto cut = CGAL::intersection(s, o);
      const bool pointOnly = cut && boost::get<CgalPoint>(&*cut) != nullptr;
      if (!(sharesEnd && pointOnly)) free = false;
      if (!free) break;
    }
    if (free) segments.push_back({a, b});
  }
  return segments;
}

std::set<std::pair<int32_t, int32_t>> ConstrainedEdges(const TTinMesh& Mesh) {
  std::set<std::pair<int32_t, int32_t>> edges;
  for (int32_t t = 0; t < Mesh.TriangleCount(); ++t)
    for (int i = 0; i < 3; ++i)
      if (Mesh.IsConstrained(t, i)) {
        const int32_t a = Mesh.Triangles[t].Nodes[i], b = Mesh.Triangles[t].Nodes[TinNext(i)];
        edges.insert({std::min(a, b), std::max(a, b)});
      }
  return edges;
}

std::set<std::pair<int32_t, int32_t>> CgalConstrainedEdges(std::span<const TCoOrd> Nodes,
                                                          std::span<const TSegment> Segments) {
  CgalConstrained cdt;
  std::vector<CgalConstrained::Vertex_handle> handles;
  for (std::size_t i = 0; i < Nodes.size(); ++i) {
    handles.push_back(cdt.insert(ToCgal(Nodes[i])));
    handles.back()->info() = static_cast<int32_t>(i);
  }
  for (const TSegment& s : Segments) cdt.insert_constraint(handles[s[0]], handles[s[1]]);
  std::set<std::pair<int32_t, int32_t>> edges;
  for (const auto& e : cdt.constrained_edges()) {
    const int32_t a = e.first->vertex(cdt.cw(e.second))->info(), b = e.first->vertex(cdt.ccw(e.second))->info();
    edges.insert({std::min(a, b), std::max(a, b)});
  }
  return edges;
}

std::vector<TTriple> TrianglesOf(const TTinMesh& Mesh) {
  std::vector<TTriple> t;
  for (const TTinTriangle& tri : Mesh.Triangles) t.push_back({tri.Nodes[0], tri.Nodes[1], tri.Nodes[2]});
  return t;
}

}  // namespace

TEST(TinConstrain, ConstrainedEdgesOfCgalAreOurs) {
  struct Case {
    const char* Name;
    std::vector<TCoOrd> Nodes;
    double MaxLength;
  } cases[] = {
      {"random at the origin", RandomNodes(1500, AtOrigin, 300, 51), 150},
      {"random at map coordinates", RandomNodes(1500, AtMap, 300, 52), 150},
      // Segments along grid lines and diagonals pass through nodes.
      {"grid at map coordinates", GridNodes(30, 30, AtMap, 1), 12},
      {"clustered", ClusteredNodes(1500, AtOrigin, 53), 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<TSegment> segments = NonCrossingSegments(c.Nodes, 60, c.MaxLength, 54);
    TTinMesh mesh = Triangulate(c.Nodes).Mesh;
    const std::size_t triangles = mesh.Triangles.size();
    const std::vector<TSegmentReport> reports = ConstrainSegments(mesh, c.Nodes, segments);
    EXPECT_TRUE(reports.empty()) << reports.size() << " segments not honoured, the first "
                                 << (reports.empty() ? -1 : reports[0].Segment);
    EXPECT_EQ(CheckHullTriangulation(c.Nodes, mesh), "");
    EXPECT_EQ(mesh.Triangles.size(), triangles);
    const auto ours = ConstrainedEdges(mesh);
    const auto cgal = CgalConstrainedEdges(c.Nodes, segments);
    for (const auto& e : cgal) EXPECT_EQ(ours.count(e), 1u) << "edge " << e.first << " - " << e.second;
    EXPECT_EQ(ours.size(), cgal.size());
  }
}

TEST(TinConstrain, HandRows) {
  // A square with its centre and a node beyond, and a square split by one
  // diagonal.
  const std::vector<TCoOrd> square = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  const std::vector<TCoOrd> row = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, -1, 0}, {0.5, 0.7, 0}};
  struct Case {
    const char* Name;
    std::vector<TCoOrd> Nodes;
    std::vector<TSegment> Segments;
    std::vector<TConstrainStatus> Status;
    std::vector<std::pair<int32_t, int32_t>> Constrained;
  } cases[] = {
      {"a segment of no length", square, {{1, 1}}, {csHonoured}, {}},
      {"both diagonals: the second crosses the first", square, {{0, 2}, {1, 3}}, {csHonoured, csCrossesConstraint}, {{0, 2}}},
      {"the other diagonal first", square, {{1, 3}, {0, 2}}, {csHonoured, csCrossesConstraint}, {{1, 3}}},
      {"an edge of the mesh, twice", square, {{0, 1}, {1, 0}}, {csHonoured, csHonoured}, {{0, 1}}},
      {"through a node on it", row, {{0, 2}}, {csHonoured}, {{0, 1}, {1, 2}}},
      {"from the node on it", row, {{1, 2}, {2, 0}}, {csHonoured, csHonoured}, {{0, 1}, {1, 2}}},
      {"a node out of range", square, {{0, 7}, {-1, 2}}, {csNodeNotInMesh, csNodeNotInMesh}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTinMesh mesh = Triangulate(c.Nodes).Mesh;
    std::vector<TConstrainStatus> status;
    for (const TSegment& s : c.Segments) status.push_back(ConstrainSegment(mesh, c.Nodes, s[0], s[1]));
    EXPECT_EQ(status, c.Status);
    EXPECT_EQ(mesh.Audit(c.Nodes), "");
    const auto edges = ConstrainedEdges(mesh);
    EXPECT_EQ(edges, (std::set<std::pair<int32_t, int32_t>>(c.Constrained.begin(), c.Constrained.end())));
  }
}

// Segments that cannot be honoured leave the mesh as it was and are
// reported: one across the notch of an L-shaped mesh, one to a node that
// was not inserted (it coincides with another).
TEST(TinConstrain, SegmentsNotHonouredChangeNothing) {
  //  3---4
  //  |   |
  //  0---1---2      an L of three squares, each split into two triangles;
  //  |   |   |      the segment 3 - 2 passes over the notch above 1 - 2.
  //  5---6---7
  const std::vector<TCoOrd> nodes = {{0, 0, 0},  {1, 0, 0},  {2, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                     {0, -1, 0}, {1, -1, 0}, {2, -1, 0}, {2, -1, 0}};
  TTinMesh mesh = TTinMesh::Create(static_cast<int32_t>(nodes.size()), std::vector<std::array<int32_t, 3>>{
                                                                          {0, 1, 4}, {0, 4, 3}, {5, 6, 1}, {5, 1, 0}, {6, 7, 2}, {6, 2, 1}});
  ASSERT_EQ(mesh.Audit(nodes), "");
  const std::vector<TTriple> before = TrianglesOf(mesh);
  const std::vector<TSegment> segments = {{3, 2}, {5, 8}, {0, 7}};
  const std::vector<TSegmentReport> reports = ConstrainSegments(mesh, nodes, segments);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].Segment, 0);
  EXPECT_EQ(reports[0].Status, csLeavesMesh);
  EXPECT_EQ(reports[1].Segment, 1);
  EXPECT_EQ(reports[1].Status, csNodeNotInMesh);
  // The third crosses 5 - 1, 6 - 1 and 6 - 2 inside the mesh: honoured by swaps.
  EXPECT_EQ(ConstrainedEdges(mesh), (std::set<std::pair<int32_t, int32_t>>{{0, 7}}));
  EXPECT_EQ(mesh.Audit(nodes), "");
  // Leaving the mesh at the start: 2 - 3 goes out of the mesh from node 2.
  TTinMesh again = TTinMesh::Create(static_cast<int32_t>(nodes.size()), std::vector<std::array<int32_t, 3>>{
                                                                           {0, 1, 4}, {0, 4, 3}, {5, 6, 1}, {5, 1, 0}, {6, 7, 2}, {6, 2, 1}});
  EXPECT_EQ(ConstrainSegment(again, nodes, 2, 3), csLeavesMesh);
  EXPECT_EQ(TrianglesOf(again), before);
}

// Marking only: the marks of segments the mesh follows come back on a mesh
// made again from the triangles; a segment it does not follow moves nothing.
TEST(TinConstrain, MarkingSegmentsTheMeshFollows) {
  const std::vector<TCoOrd> nodes = RandomNodes(300, AtMap, 100, 51);
  TTinMesh mesh = Triangulate(nodes).Mesh;
  // Long segments (some swapped in); those a later one crossed are left out.
  std::vector<TSegment> segments = {{0, 1}, {2, 3}, {4, 5}, {10, 11}, {12, 13}};
  std::set<int32_t> crossed;
  for (const TSegmentReport& r : ConstrainSegments(mesh, nodes, segments)) crossed.insert(r.Segment);
  for (int32_t i = static_cast<int32_t>(segments.size()) - 1; i >= 0; --i)
    if (crossed.contains(i)) segments.erase(segments.begin() + i);
  ASSERT_GE(segments.size(), 2u);
  const auto marked = ConstrainedEdges(mesh);
  std::vector<std::array<int32_t, 3>> triangles;
  for (const TTinTriangle& t : mesh.Triangles) triangles.push_back({t.Nodes[0], t.Nodes[1], t.Nodes[2]});
  TTinMesh rebuilt = TTinMesh::Create(static_cast<int32_t>(nodes.size()), triangles);
  EXPECT_TRUE(ConstrainedEdges(rebuilt).empty());
  for (const TSegment& s : segments) EXPECT_EQ(MarkSegment(rebuilt, nodes, s[0], s[1]), csHonoured);
  EXPECT_EQ(ConstrainedEdges(rebuilt), marked);
  // Not followed: reported, nothing swapped, nothing marked.
  const std::vector<TTriple> before = TrianglesOf(rebuilt);
  TSegment across = {6, 7};
  for (int32_t n = 8; rebuilt.FindHalfEdge(across[0], across[1]) >= 0 || rebuilt.FindHalfEdge(across[1], across[0]) >= 0; ++n)
    across[1] = n;
  EXPECT_EQ(MarkSegment(rebuilt, nodes, across[0], across[1]), csNotSwappable);
  EXPECT_EQ(TrianglesOf(rebuilt), before);
  EXPECT_EQ(ConstrainedEdges(rebuilt), marked);
  EXPECT_EQ(MarkSegment(rebuilt, nodes, 0, 999), csNodeNotInMesh);
}
