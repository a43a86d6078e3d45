// Point location through the grid index against a scan of every triangle
// with the same plan test, on random TINs with holes and on slivers, with
// hand rows on shared edges and nodes and at the test's tolerance.
#include "surface/TriangleLocator.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "surface/DelaunayKernel.h"
#include "surface/TinInsert.h"
#include "tests/surface/SurfaceTestSupport.h"

using namespace SurfaceTest;

namespace {

// The answer by definition: the first triangle (in index order) that holds
// the point inside it, else the first that holds it on its boundary.
int32_t ScanLocate(const std::vector<TPlanTriangle>& Triangles, const TCoOrd& P) {
  int32_t boundary = -1;
  for (int32_t t = 0; t < static_cast<int32_t>(Triangles.size()); ++t) {
    const TInElement answer = PlanPointInTriangle(P, Triangles[t]);
    if (answer == ieIn) return t;
    if (answer == ieBoundary && boundary < 0) boundary = t;
  }
  return boundary;
}

TPlanTriangle Plan(const TCoOrd& A, const TCoOrd& B, const TCoOrd& C) { return {{A.x, B.x, C.x}, {A.y, B.y, C.y}}; }

std::vector<TPlanTriangle> PlanTriangles(std::span<const TCoOrd> Nodes, const TTinMesh& Mesh) {
  std::vector<TPlanTriangle> triangles;
  for (const TTinTriangle& t : Mesh.Triangles)
    triangles.push_back(Plan(Nodes[t.Nodes[0]], Nodes[t.Nodes[1]], Nodes[t.Nodes[2]]));
  return triangles;
}

// A TIN with holes and bays: the Delaunay mesh of random nodes with every
// seventh triangle and a disc in the middle taken out.
std::vector<TPlanTriangle> EditedTin(const std::vector<TCoOrd>& Nodes) {
  const TDelaunayResult d = Triangulate(Nodes);
  std::vector<TPlanTriangle> all = PlanTriangles(Nodes, d.Mesh), kept;
  const double cx = (Nodes[0].x + Nodes[1].x) / 2, cy = (Nodes[0].y + Nodes[1].y) / 2;
  for (std::size_t t = 0; t < all.size(); ++t) {
    const double mx = (all[t].X[0] + all[t].X[1] + all[t].X[2]) / 3, my = (all[t].Y[0] + all[t].Y[1] + all[t].Y[2]) / 3;
    if (t % 7 == 3 || std::hypot(mx - cx, my - cy) < 40) continue;
    kept.push_back(all[t]);
  }
  return kept;
}

// Query points: random ones over the box and beyond it, and for every
// third triangle its corners, its edge midpoints and points just off each
// edge at the tolerance.
std::vector<TCoOrd> QueryPoints(const std::vector<TPlanTriangle>& Triangles, unsigned Seed) {
  std::vector<TCoOrd> points;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (std::size_t k = 0; k < Triangles.size(); ++k)
    for (int i = 0; i < 3; ++i) {
      const TPlanTriangle& t = Triangles[k];
      x0 = std::min(x0, t.X[i]), x1 = std::max(x1, t.X[i]), y0 = std::min(y0, t.Y[i]), y1 = std::max(y1, t.Y[i]);
      if (k % 3 != 0) continue;
      points.push_back({t.X[i], t.Y[i], 0});
      const int j = (i + 1) % 3;
      const double mx = (t.X[i] + t.X[j]) / 2, my = (t.Y[i] + t.Y[j]) / 2;
      points.push_back({mx, my, 0});
      // Off the edge's line by a cross value of about 1e-5 either side.
      const double len2 = (t.X[j] - t.X[i]) * (t.X[j] - t.X[i]) + (t.Y[j] - t.Y[i]) * (t.Y[j] - t.Y[i]);
      const double nx = -(t.Y[j] - t.Y[i]) / len2, ny = (t.X[j] - t.X[i]) / len2;
      for (double k : {-1.5e-5, -0.9e-5, 0.9e-5, 1.5e-5}) points.push_back({mx + k * nx, my + k * ny, 0});
    }
  std::mt19937_64 engine(Seed);
  std::uniform_real_distribution<double> ux(x0 - 10, x1 + 10), uy(y0 - 10, y1 + 10);
  for (int i = 0; i < 2000; ++i) points.push_back({ux(engine), uy(engine), 0});
  return points;
}

void ExpectSameAsScan(const std::vector<TPlanTriangle>& Triangles, unsigned Seed) {
  TTriangleLocator locator;
  locator.Build(Triangles);
  const std::vector<TCoOrd> points = QueryPoints(Triangles, Seed);
  std::vector<int32_t> batch(points.size());
  locator.Locate(points, batch);
  int mismatches = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const int32_t expected = ScanLocate(Triangles, points[i]);
    if (locator.Locate(points[i]) != expected || batch[i] != expected) {
      if (++mismatches <= 5)
        ADD_FAILURE() << "point " << i << " (" << points[i].x << ", " << points[i].y << "): index "
                      << locator.Locate(points[i]) << ", scan " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace

TEST(TriangleLocator, PlanTestHandRows) {
  const TPlanTriangle unit = Plan({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  const TPlanTriangle bent = Plan({0, 0, 0}, {1, 0.9, 0}, {2, 2, 0});
  const TPlanTriangle clockwise = Plan({0, 0, 0}, {0, 1, 0}, {1, 0, 0});
  const TPlanTriangle map = Plan({500000, 7000000, 0}, {500010, 7000000, 0}, {500000, 7000010, 0});
  struct Case {
    const char* Name;
    const TPlanTriangle& Triangle;
    TCoOrd P;
    TInElement Expected;
  } cases[] = {
      {"inside", unit, {0.2, 0.2, 0}, ieIn},
      {"on an edge", unit, {0.5, 0, 0}, ieBoundary},
      {"at a corner", unit, {1, 0, 0}, ieBoundary},
      {"outside the box", unit, {2, 0, 0}, ieOut},
      {"in the box, right of the long edge", unit, {0.6, 0.6, 0}, ieOut},
      {"within the tolerance outside an edge", unit, {0.5, -0.9e-5, 0}, ieOut},  // outside the box
      // A box spanned by the ends of an edge along an axis is flat: with it
      // this point, a hair inside, would be outside both triangles of the edge.
      {"within the tolerance inside an edge along an axis", unit, {0.5, 0.9e-5, 0}, ieBoundary},
      {"within the tolerance inside the sloping edge", unit, {0.5 - 0.45e-5, 0.5 - 0.45e-5, 0}, ieBoundary},
      {"just beyond the tolerance inside", unit, {0.5, 1.1e-5, 0}, ieIn},
      {"on an edge's line beyond its end, in the box", bent, {2, 1.8, 0}, ieOut},
      {"clockwise corners hold nothing", clockwise, {0.2, 0.2, 0}, ieOut},
      {"at map coordinates, on the hypotenuse", map, {500005, 7000005, 0}, ieBoundary},
      {"at map coordinates, inside", map, {500002, 7000002, 0}, ieIn},
      {"NaN point", unit, {std::numeric_limits<double>::quiet_NaN(), 0.2, 0}, ieOut},
  };
  for (const Case& c : cases) EXPECT_EQ(PlanPointInTriangle(c.P, c.Triangle), c.Expected) << c.Name;
}

// A square of four triangles round its centre, a second square beside it
// sharing the edge x = 2, and a triangle overlapping the first square.
TEST(TriangleLocator, SharedEdgesAndNodesGiveTheLowestIndex) {
  const TCoOrd a{0, 0, 0}, b{2, 0, 0}, c{2, 2, 0}, d{0, 2, 0}, m{1, 1, 0}, e{4, 0, 0}, f{4, 2, 0};
  const std::vector<TPlanTriangle> triangles = {
      Plan(m, c, d),                      // 0
      Plan(m, a, b),                      // 1
      Plan(m, d, a),                      // 2
      Plan(m, b, c),                      // 3
      Plan(b, e, f),                      // 4
      Plan(b, f, c),                      // 5
      Plan({0.5, 0.5, 0}, {1.5, 0.5, 0}, {1, 1.5, 0}),  // 6: overlaps 0, 1, 2 and 3
  };
  TTriangleLocator locator;
  locator.Build(triangles);
  struct Case {
    const char* Name;
    TCoOrd P;
    int32_t Expected;
  } cases[] = {
      {"inside one triangle only", {1.8, 1.0, 0}, 3},
      {"on the edge shared by 1 and 3", {1.5, 0.5, 0}, 1},
      {"on the edge shared by 3 and 5", {2, 1.5, 0}, 3},
      {"at the centre node of 0 to 3 (inside 6)", {1, 1, 0}, 6},
      {"at the node shared by 1, 3, 4 and 5", {2, 0, 0}, 1},
      {"inside 6 and 1: the lowest holding it inside", {1, 0.6, 0}, 1},
      {"inside 6, on the edge of 1 and 2", {0.6, 0.6, 0}, 6},
      {"on the outer boundary", {3, 0, 0}, 4},
      {"outside beside the mesh", {5, 1, 0}, -1},
      {"outside below", {1, -1e-3, 0}, -1},
  };
  for (const Case& cs : cases) {
    EXPECT_EQ(locator.Locate(cs.P), cs.Expected) << cs.Name;
    EXPECT_EQ(ScanLocate(triangles, cs.P), cs.Expected) << cs.Name << " (scan)";
  }
}

TEST(TriangleLocator, MatchesAScanOnRandomTinsWithHoles) {
  for (const TNodeSetKind& at : {AtOrigin, AtMap}) {
    SCOPED_TRACE(at.Name);
    ExpectSameAsScan(EditedTin(RandomNodes(400, at, 200, 21)), 22);
    ExpectSameAsScan(EditedTin(ClusteredNodes(400, at, 23)), 24);
  }
  // A grid: many points lie exactly on shared edges and nodes.
  const std::vector<TCoOrd> grid = GridNodes(20, 20, AtMap, 1);
  ExpectSameAsScan(PlanTriangles(grid, Triangulate(grid).Mesh), 25);
}

// Long thin triangles across the grid: a fan of slivers from one node to a
// far line, and triangles only a few micrometres wide, where the tolerance
// band is far wider than the triangle.
TEST(TriangleLocator, MatchesAScanOnSlivers) {
  std::vector<TPlanTriangle> triangles;
  const TCoOrd apex{500000, 7000000, 0};
  for (int i = 0; i < 200; ++i)
    triangles.push_back(Plan(apex, {500300.0 + i * 0.01, 7000400.0 - i * 0.01, 0}, {500300.0 + (i + 1) * 0.01, 7000400.0 - (i + 1) * 0.01, 0}));
  for (int i = 0; i < 50; ++i)
    triangles.push_back(Plan({500100.0 + i, 7000100.0, 0}, {500101.0 + i, 7000100.0 + 2e-6, 0}, {500100.0 + i, 7000100.0 + 3e-6, 0}));
  ExpectSameAsScan(triangles, 26);
}

TEST(TriangleLocator, EmptyAndInvalidTriangles) {
  TTriangleLocator locator;
  EXPECT_EQ(locator.Locate({0, 0, 0}), -1);
  locator.Build(std::vector<TPlanTriangle>{});
  EXPECT_TRUE(locator.Empty());
  EXPECT_EQ(locator.Locate({0, 0, 0}), -1);
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  locator.Build(std::vector<TPlanTriangle>{{{nan, 1, 0}, {0, 0, 1}}, Plan({0, 0, 0}, {1, 0, 0}, {0, 1, 0})});
  EXPECT_EQ(locator.Locate({0.2, 0.2, 0}), 1);
  EXPECT_EQ(locator.Locate({nan, 0.2, 0}), -1);
  // A triangle beyond the coordinate range holds no point (its box's width
  // overflowed, and the sizing of the cells went on for ever).
  locator.Build(std::vector<TPlanTriangle>{Plan({-1.7e308, 0, 0}, {1.7e308, 0, 0}, {0, 1e308, 0}),
                                           Plan({0, 0, 0}, {1, 0, 0}, {0, 1, 0})});
  EXPECT_EQ(locator.Locate({0.2, 0.2, 0}), 1);
  EXPECT_EQ(locator.Locate({0, 1e307, 0}), -1);
}

// The first triangle along a segment, against the smallest entry over all
// triangles, for segments that start outside, cross holes and end outside.
TEST(TriangleLocator, FirstAlongMatchesAScan) {
  const std::vector<TPlanTriangle> triangles = EditedTin(RandomNodes(600, AtMap, 200, 31));
  TTriangleLocator locator;
  locator.Build(triangles);
  std::mt19937_64 engine(32);
  std::uniform_real_distribution<double> ux(500000 - 250, 500000 + 250), uy(7000000 - 250, 7000000 + 250),
      from(0, 1);
  for (int i = 0; i < 300; ++i) {
    const TCoOrd s{ux(engine), uy(engine), 0}, e{ux(engine), uy(engine), 0};
    const double f = i % 2 ? 0 : from(engine);
    const TLocatorHit hit = locator.FirstAlong(s, e, f);
    // The scan: the least parameter >= f where the segment is in a triangle
    // for a piece of positive length, sampled finely.
    double best = 2;
    for (const TPlanTriangle& t : triangles) {
      double u0 = 0, u1 = 1;
      for (int k = 0; k < 3; ++k) {
        const int j = (k + 1) % 3;
        const double ex = t.X[j] - t.X[k], ey = t.Y[j] - t.Y[k];
        const double f0 = ex * (s.y - t.Y[k]) - ey * (s.x - t.X[k]), df = ex * (e.y - s.y) - ey * (e.x - s.x);
        if (df > 0) u0 = std::max(u0, -f0 / df);
        else if (df < 0) u1 = std::min(u1, -f0 / df);
        else if (f0 < 0) u1 = -1;
      }
      if (u0 <= u1 && u1 > f + 1e-12) best = std::min(best, std::max(u0, f));
    }
    if (best > 1) {
      EXPECT_EQ(hit.Triangle, -1) << "segment " << i;
    } else {
      ASSERT_GE(hit.Triangle, 0) << "segment " << i;
      EXPECT_NEAR(hit.At, best, 1e-9) << "segment " << i;
    }
  }
}

// An index kept through a series of insertions (each the triangles of its
// fan handed over) answers as a scan of the triangles as they are, and as
// an index built afresh, until it has grown enough to be built again.
TEST(TriangleLocator, UpdatedThroughInsertionsAnswersAsAScan) {
  std::vector<TCoOrd> nodes = RandomNodes(300, AtMap, 100, 41);
  TTinMesh mesh = Triangulate(nodes).Mesh;
  TTriangleLocator locator;
  locator.Build(nodes, mesh);
  const std::vector<TCoOrd> more = RandomNodes(900, AtMap, 95, 42);
  for (std::size_t i = 0; i < more.size(); ++i) {
    const int32_t start = locator.Locate(more[i]);
    if (start < 0) {  // beyond the hull
      EXPECT_EQ(ScanLocate(PlanTriangles(nodes, mesh), more[i]), -1);
      continue;
    }
    nodes.push_back(more[i]);
    const TInsertResult result = InsertNode(mesh, nodes, static_cast<int32_t>(nodes.size() - 1), start);
    ASSERT_EQ(result.Status, isInserted);
    std::vector<TPlanTriangle> corners;
    for (const int32_t t : result.Triangles) {
      const TTinTriangle& tri = mesh.Triangles[static_cast<std::size_t>(t)];
      corners.push_back(Plan(nodes[tri.Nodes[0]], nodes[tri.Nodes[1]], nodes[tri.Nodes[2]]));
    }
    locator.Update(result.Triangles, corners);
    EXPECT_EQ(locator.TriangleCount(), mesh.TriangleCount());
    const std::vector<TPlanTriangle> now = PlanTriangles(nodes, mesh);
    if (i % 300 == 150) {
      // One point at a time and in a batch (which reads the cells ahead).
      const std::vector<TCoOrd> points = QueryPoints(now, 43);
      std::vector<int32_t> batch(points.size());
      locator.Locate(points, batch);
      int mismatches = 0;
      for (std::size_t k = 0; k < points.size(); ++k) {
        const int32_t expected = ScanLocate(now, points[k]);
        mismatches += locator.Locate(points[k]) != expected || batch[k] != expected;
      }
      EXPECT_EQ(mismatches, 0) << "after " << i + 1 << " insertions";
    }
    // At this node and its fan's centroids.
    EXPECT_EQ(locator.Locate(more[i]), ScanLocate(now, more[i]));
    for (const TPlanTriangle& t : corners) {
      const TCoOrd c{(t.X[0] + t.X[1] + t.X[2]) / 3, (t.Y[0] + t.Y[1] + t.Y[2]) / 3, 0};
      EXPECT_EQ(locator.Locate(c), ScanLocate(now, c));
    }
  }
  // The same answers along segments as a fresh index gives.
  TTriangleLocator fresh;
  fresh.Build(nodes, mesh);
  std::mt19937_64 engine(44);
  std::uniform_real_distribution<double> ux(500000 - 120, 500000 + 120), uy(7000000 - 120, 7000000 + 120);
  for (int i = 0; i < 100; ++i) {
    const TCoOrd s{ux(engine), uy(engine), 0}, e{ux(engine), uy(engine), 0};
    EXPECT_EQ(locator.FirstAlong(s, e, 0).Triangle, fresh.FirstAlong(s, e, 0).Triangle) << i;
  }
}
