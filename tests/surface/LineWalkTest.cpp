// Line walks against a scan of every triangle on random TINs with holes,
// and hand rows on a grid TIN where segments run along edges and through
// nodes.
#include "surface/LineWalk.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "surface/DelaunayKernel.h"
#include "surface/TriangleLocator.h"
#include "tests/surface/SurfaceTestSupport.h"

using namespace SurfaceTest;

namespace {

// The piece of the segment in the closed triangle, by clipping against its
// three edges; empty (u0 > u1) when it misses.
std::pair<double, double> ClipPiece(std::span<const TCoOrd> Nodes, const TTinTriangle& T, const TCoOrd& S,
                                    const TCoOrd& E) {
  double u0 = 0, u1 = 1;
  for (int k = 0; k < 3; ++k) {
    const TCoOrd& a = Nodes[T.Nodes[k]];
    const TCoOrd& b = Nodes[T.Nodes[(k + 1) % 3]];
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double f0 = ex * (S.y - a.y) - ey * (S.x - a.x), df = ex * (E.y - S.y) - ey * (E.x - S.x);
    if (df > 0) {
      u0 = std::max(u0, -f0 / df);
    } else if (df < 0) {
      u1 = std::min(u1, -f0 / df);
    } else if (f0 < 0) {
      u1 = -1;
    }
  }
  return {u0, u1};
}

// Every triangle the segment crosses the inside of (a piece longer than
// Slack, away from its edges), and the pieces of the walk: in order, each
// a real piece of its triangle, and together covering the pieces the scan
// finds.
void ExpectWalkMatchesScan(std::span<const TCoOrd> Nodes, const TTinMesh& Mesh, const TTriangleLocator& Locator,
                           const TCoOrd& S, const TCoOrd& E, const std::string& Name) {
  SCOPED_TRACE(Name);
  std::vector<TLineStep> steps;
  const int32_t start = Locator.Locate(S);
  WalkLine(Mesh, Nodes, S, E, start, steps, &Locator);
  constexpr double slack = 1e-7;
  std::map<int32_t, std::pair<double, double>> walked;
  double last = 0;
  for (const TLineStep& step : steps) {
    EXPECT_TRUE(walked.emplace(step.Triangle, std::make_pair(step.Enter, step.Leave)).second)
        << "triangle " << step.Triangle << " walked twice";
    EXPECT_LE(step.Enter, step.Leave);
    EXPECT_GE(step.Enter, last - 1e-12) << "out of order at triangle " << step.Triangle;
    last = step.Leave;
    const auto [u0, u1] = ClipPiece(Nodes, Mesh.Triangles[step.Triangle], S, E);
    EXPECT_NEAR(step.Enter, u0, 1e-9) << "triangle " << step.Triangle;
    EXPECT_NEAR(step.Leave, u1, 1e-9) << "triangle " << step.Triangle;
  }
  // Coverage: every scanned piece of length lies within the walked pieces.
  for (int32_t t = 0; t < Mesh.TriangleCount(); ++t) {
    const auto [u0, u1] = ClipPiece(Nodes, Mesh.Triangles[t], S, E);
    if (u1 - u0 <= slack) continue;
    const double mid = (u0 + u1) / 2;
    bool covered = false;
    for (const TLineStep& step : steps) covered = covered || (step.Enter <= mid && mid <= step.Leave);
    EXPECT_TRUE(covered) << "piece " << u0 << " .. " << u1 << " of triangle " << t << " not walked";
    // A piece of length that does not run along one of the triangle's
    // edges goes through its inside, where no other triangle is: that
    // triangle must be walked.
    int onLine = 0;
    for (int32_t n : Mesh.Triangles[t].Nodes) onLine += CgalOrientation(S, E, Nodes[n]) == 0;
    if (onLine < 2) {
      EXPECT_EQ(walked.count(t), 1u) << "triangle " << t << " crossed but not walked";
    }
  }
}

TTinMesh WithHoles(std::span<const TCoOrd> Nodes, const TTinMesh& Mesh) {
  std::vector<std::array<int32_t, 3>> kept;
  for (std::size_t t = 0; t < Mesh.Triangles.size(); ++t) {
    const TTinTriangle& tri = Mesh.Triangles[t];
    const TCoOrd& a = Nodes[tri.Nodes[0]];
    if (t % 5 == 2 || std::hypot(a.x - Nodes[0].x, a.y - Nodes[0].y) < 30) continue;
    kept.push_back({tri.Nodes[0], tri.Nodes[1], tri.Nodes[2]});
  }
  return TTinMesh::Create(static_cast<int32_t>(Nodes.size()), kept);
}

}  // namespace

TEST(LineWalk, MatchesAScanOnRandomTinsWithHoles) {
  for (const TNodeSetKind& at : {AtOrigin, AtMap}) {
    SCOPED_TRACE(at.Name);
    const std::vector<TCoOrd> nodes = RandomNodes(600, at, 200, 41);
    const TTinMesh full = Triangulate(nodes).Mesh;
    for (const TTinMesh& mesh : {full, WithHoles(nodes, full)}) {
      TTriangleLocator locator;
      locator.Build(nodes, mesh);
      std::mt19937_64 engine(42);
      std::uniform_real_distribution<double> u(-260, 260);
      for (int i = 0; i < 150; ++i) {
        const TCoOrd s{at.X0 + u(engine), at.Y0 + u(engine), 0}, e{at.X0 + u(engine), at.Y0 + u(engine), 0};
        ExpectWalkMatchesScan(nodes, mesh, locator, s, e, "random segment " + std::to_string(i));
      }
      // Node to node: the segment starts and ends on nodes and may pass
      // through others.
      for (int i = 0; i < 100; ++i) {
        const TCoOrd& s = nodes[(i * 37) % nodes.size()];
        const TCoOrd& e = nodes[(i * 101 + 7) % nodes.size()];
        ExpectWalkMatchesScan(nodes, mesh, locator, s, e, "node to node " + std::to_string(i));
      }
    }
  }
}

// A 10 x 10 grid of whole metres: segments along grid lines run along
// edges, diagonals pass through nodes.
TEST(LineWalk, AlongEdgesAndThroughNodes) {
  const std::vector<TCoOrd> nodes = GridNodes(10, 10, AtMap, 1);
  const TTinMesh mesh = Triangulate(nodes).Mesh;
  TTriangleLocator locator;
  locator.Build(nodes, mesh);
  const auto at = [](double x, double y) { return TCoOrd{500000 + x, 7000000 + y, 0}; };
  struct Case {
    const char* Name;
    TCoOrd S, E;
    std::size_t Steps;  // 0: not checked
  } cases[] = {
      {"inside one triangle", at(2.2, 3.1), at(2.3, 3.15), 1},
      {"along a grid line, left triangles", at(0, 3), at(9, 3), 9},
      {"along a grid line backwards", at(9, 3), at(0, 3), 9},
      {"along the boundary, the inner side", at(0, 0), at(9, 0), 9},
      {"along the boundary the other way: the inner side still", at(9, 0), at(0, 0), 9},
      {"a diagonal through nodes", at(0, 0), at(9, 9), 0},
      {"the other diagonal", at(9, 0), at(0, 9), 0},
      {"from outside, across the whole mesh and out", at(-3, 4.5), at(12, 4.5), 18},
      {"from node to node", at(1, 1), at(4, 2), 0},
      {"ending on a node", at(2.5, 2.5), at(5, 5), 0},
      {"entirely outside", at(-5, -5), at(-1, -2), 0},
  };
  for (const Case& c : cases) {
    ExpectWalkMatchesScan(nodes, mesh, locator, c.S, c.E, c.Name);
    std::vector<TLineStep> steps;
    WalkLine(mesh, nodes, c.S, c.E, locator.Locate(c.S), steps, &locator);
    if (c.Steps) {
      EXPECT_EQ(steps.size(), c.Steps) << c.Name;
    }
    // Along inner edges the triangle walked lies left of the segment.
    if (std::string(c.Name).rfind("along a grid line", 0) == 0)
      for (const TLineStep& step : steps) {
        const TTinTriangle& t = mesh.Triangles[step.Triangle];
        int left = 0;
        for (int32_t n : t.Nodes) left += CgalOrientation(c.S, c.E, nodes[n]) > 0;
        EXPECT_EQ(left, 1) << c.Name << ", triangle " << step.Triangle;
      }
  }
}

TEST(LineWalk, WithoutLocatorStopsWhereTheSegmentLeaves) {
  const std::vector<TCoOrd> nodes = GridNodes(5, 5, AtOrigin, 1);
  const TTinMesh mesh = Triangulate(nodes).Mesh;
  TTriangleLocator locator;
  locator.Build(nodes, mesh);
  std::vector<TLineStep> steps;
  WalkLine(mesh, nodes, {0.5, 0.5, 0}, {8, 0.5, 0}, locator.Locate({0.5, 0.5, 0}), steps);
  ASSERT_FALSE(steps.empty());
  EXPECT_NEAR(steps.back().Leave, 3.5 / 7.5, 1e-12);
  WalkLine(mesh, nodes, {-1, 0.5, 0}, {2, 0.5, 0}, -1, steps);
  EXPECT_TRUE(steps.empty());
  // A segment of no length: the start triangle.
  const int32_t t = locator.Locate({1.2, 1.3, 0});
  WalkLine(mesh, nodes, {1.2, 1.3, 0}, {1.2, 1.3, 0}, t, steps);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].Triangle, t);
}
