// Single insertions into an existing mesh: inserted one by one into the
// Delaunay mesh of part of a set, the rest of the set ends as CGAL's
// triangulation of the whole; hand rows for nodes on edges, outside,
// coincident and invalid; constrained edges kept or split.
#include "surface/TinInsert.h"

#include <gtest/gtest.h>

#include <limits>

#include "surface/DelaunayKernel.h"
#include "surface/TinConstrain.h"
#include "tests/surface/SurfaceTestSupport.h"

using namespace SurfaceTest;

TEST(TinInsert, OneByOneEndsAsTheDelaunayTriangulationOfAll) {
  for (const TNodeSetKind& at : {AtOrigin, AtMap}) {
    SCOPED_TRACE(at.Name);
    const std::vector<TCoOrd> nodes = RandomNodes(1200, at, 300, 71);
    // The first 200 nodes make the mesh (their hull is nearly the whole
    // box); the others are inserted, those outside the hull refused.
    const std::span<const TCoOrd> first(nodes.data(), 200);
    TTinMesh mesh = Triangulate(first).Mesh;
    std::vector<int32_t> outside;
    int32_t last = 0;
    for (int32_t n = 200; n < static_cast<int32_t>(nodes.size()); ++n) {
      const TInsertResult r = InsertNode(mesh, nodes, n, last);
      if (r.Status == isOutside) {
        outside.push_back(n);
        continue;
      }
      ASSERT_EQ(r.Status, isInserted) << "node " << n;
      last = r.Triangles.front();
    }
    EXPECT_EQ(mesh.Audit(nodes), "");
    EXPECT_EQ(EmptyCircleViolations(nodes, mesh), 0u);
    // CGAL over the nodes that went in: the same triangles.
    std::vector<TCoOrd> used;
    std::vector<int32_t> index;
    for (int32_t n = 0; n < static_cast<int32_t>(nodes.size()); ++n)
      if (mesh.NodeTriangles[n] >= 0) used.push_back(nodes[n]), index.push_back(n);
    EXPECT_EQ(used.size() + outside.size(), nodes.size());
    std::set<TTriple> cgal;
    for (const TTriple& t : CgalTriangulate(used).Triangles) cgal.insert(Canonical({index[t[0]], index[t[1]], index[t[2]]}));
    EXPECT_TRUE(MeshTriangles(mesh) == cgal);
    // Every refused node lies outside the mesh's hull.
    for (int32_t n : outside) {
      bool beyond = false;
      for (const TTinTriangle& t : mesh.Triangles)
        for (int i = 0; i < 3; ++i)
          if (t.Twins[i] < 0 && CgalOrientation(nodes[t.Nodes[i]], nodes[t.Nodes[TinNext(i)]], nodes[n]) < 0) beyond = true;
      EXPECT_TRUE(beyond) << "node " << n;
    }
  }
}

TEST(TinInsert, HandRows) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  // 3---2
  // | / |    two triangles over the diagonal 0 - 2, and nodes to insert after
  // 0---1    index 3
  const std::vector<TCoOrd> base = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  const std::vector<std::array<int32_t, 3>> square = {{0, 1, 2}, {0, 2, 3}};
  struct Case {
    const char* Name;
    TCoOrd P;
    bool ConstrainDiagonal;
    TInsertStatus Status;
    int32_t Coincident;
    std::size_t Fan;        // triangles of the fan
    std::size_t Triangles;  // in the mesh afterwards
    std::size_t Constrained;  // constrained edges afterwards
  } cases[] = {
      // The four corners lie on one circle, which holds every inner point.
      {"inside", {1.5, 0.5, 0}, false, isInserted, -1, 4, 4, 0},
      {"on the diagonal", {1, 1, 0}, false, isInserted, -1, 4, 4, 0},
      {"on the diagonal, constrained: split in two", {1, 1, 0}, true, isInserted, -1, 4, 4, 2},
      {"near the diagonal, constrained: the cavity stops at it", {1.2, 1, 0}, true, isInserted, -1, 3, 4, 1},
      {"on the boundary: the edge split", {1, 0, 0}, false, isInserted, -1, 3, 3, 0},
      {"outside", {3, 1, 0}, false, isOutside, -1, 0, 2, 0},
      {"just outside the boundary", {1, -1e-9, 0}, false, isOutside, -1, 0, 2, 0},
      {"on a node", {2, 2, 0}, false, isCoincident, 2, 0, 2, 0},
      {"within the tolerance of a node", {2 - 1e-4, 2 - 0.5e-4, 0}, false, isCoincident, 2, 0, 2, 0},
      {"just beyond the tolerance", {2 - 1.1e-4, 2 - 0.5e-4, 0}, false, isInserted, -1, 4, 4, 0},
      {"not a number", {nan, 1, 0}, false, isInvalid, -1, 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<TCoOrd> nodes = base;
    nodes.push_back(c.P);
    TTinMesh mesh = TTinMesh::Create(4, square);
    if (c.ConstrainDiagonal) {
      ASSERT_EQ(ConstrainSegment(mesh, nodes, 0, 2), csHonoured);
    }
    const TInsertResult r = InsertNode(mesh, nodes, 4, 0);
    EXPECT_EQ(r.Status, c.Status);
    EXPECT_EQ(r.Coincident, c.Coincident);
    EXPECT_EQ(r.Triangles.size(), c.Fan);
    EXPECT_EQ(mesh.Triangles.size(), c.Triangles);
    EXPECT_EQ(mesh.Audit(nodes), "");
    std::size_t constrained = 0;
    for (int32_t t = 0; t < mesh.TriangleCount(); ++t)
      for (int i = 0; i < 3; ++i) constrained += mesh.IsConstrained(t, i) && mesh.Triangles[t].Nodes[i] < mesh.Triangles[t].Nodes[TinNext(i)];
    EXPECT_EQ(constrained, c.Constrained);
    EXPECT_EQ(mesh.NodeTriangles[4] >= 0, c.Status == isInserted);
  }
  // A node the mesh uses already, and one out of range.
  TTinMesh mesh = TTinMesh::Create(4, square);
  EXPECT_EQ(InsertNode(mesh, base, 2, 0).Status, isInvalid);
  EXPECT_EQ(InsertNode(mesh, base, 9, 0).Status, isInvalid);
}

// Insertions into a constrained grid mesh, some exactly on constrained edges
// (their midpoints): constrained edges are split, never swapped away, so
// they still cover the segments exactly, piece by piece.
TEST(TinInsert, KeepsConstrainedSegments) {
  std::vector<TCoOrd> nodes = GridNodes(12, 12, AtMap, 2);
  TTinMesh mesh = Triangulate(nodes).Mesh;
  const std::vector<std::array<int32_t, 2>> segments = {{0, 143}, {11, 5 * 12 + 11}, {12 * 11, 12 * 11 + 7}, {30, 33}};
  ASSERT_TRUE(ConstrainSegments(mesh, nodes, segments).empty());
  const auto constrainedLength = [&] {
    double length = 0;
    for (int32_t t = 0; t < mesh.TriangleCount(); ++t)
      for (int i = 0; i < 3; ++i)
        if (mesh.IsConstrained(t, i)) length += nodes[mesh.Triangles[t].Nodes[i]].Dist2D(nodes[mesh.Triangles[t].Nodes[TinNext(i)]]);
    return length / 2;  // each edge seen from both sides, or once on the boundary
  };
  double expected = 0;
  for (const auto& s : segments) expected += nodes[s[0]].Dist2D(nodes[s[1]]);
  std::mt19937_64 engine(72);
  std::uniform_real_distribution<double> u(0, 22);
  for (int i = 0; i < 200; ++i) {
    TCoOrd p{500000 + u(engine), 7000000 + u(engine), 0};
    if (i % 4 == 0) {
      // The midpoint of some constrained edge.
      for (int32_t t = (i * 7) % mesh.TriangleCount(), n = 0; n < mesh.TriangleCount(); ++n, t = (t + 1) % mesh.TriangleCount())
        if (mesh.IsConstrained(t, 0)) {
          p = 0.5 * (nodes[mesh.Triangles[t].Nodes[0]] + nodes[mesh.Triangles[t].Nodes[1]]);
          break;
        }
    }
    nodes.push_back(p);
    const TInsertResult r = InsertNode(mesh, nodes, static_cast<int32_t>(nodes.size()) - 1, 0);
    ASSERT_NE(r.Status, isInvalid);
  }
  EXPECT_EQ(mesh.Audit(nodes), "");
  // Boundary edges count once: add them again to halve evenly.
  double boundaryLength = 0;
  for (int32_t t = 0; t < mesh.TriangleCount(); ++t)
    for (int i = 0; i < 3; ++i)
      if (mesh.IsConstrained(t, i) && mesh.Triangles[t].Twins[i] < 0)
        boundaryLength += nodes[mesh.Triangles[t].Nodes[i]].Dist2D(nodes[mesh.Triangles[t].Nodes[TinNext(i)]]);
  EXPECT_NEAR(constrainedLength() + boundaryLength / 2, expected, 1e-6);
  for (int32_t t = 0; t < mesh.TriangleCount(); ++t)
    for (int i = 0; i < 3; ++i) {
      if (!mesh.IsConstrained(t, i)) continue;
      const TCoOrd& a = nodes[mesh.Triangles[t].Nodes[i]];
      const TCoOrd& b = nodes[mesh.Triangles[t].Nodes[TinNext(i)]];
      bool along = false;
      for (const auto& s : segments)
        along = along || (CgalOrientation(nodes[s[0]], nodes[s[1]], a) == 0 && CgalOrientation(nodes[s[0]], nodes[s[1]], b) == 0);
      EXPECT_TRUE(along) << "a constrained edge off every segment";
    }
}
