// Side-slope templates: the repeating template's evaluations, the gradient
// setter, the walk across the terrain (against the line-plane intersection
// worked by hand, a bench template climbing period by period, and walks from
// a triangle's side against the search of every triangle round them), the
// checks and the stored form.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "deposition/inputs/VectorSlope.h"
#include "geometry/DataNavigate.h"
#include "surface/ElementSurface.h"
#include "tests/deposition/inputs/InputsTestSupport.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/waterplanes/PlaneTestSupport.h"

namespace VectorSlopeTest {

using PlaneTest::TTerrain;
constexpr double Inf = std::numeric_limits<double>::infinity();

void SetNodes(TVectorSlope& Slope, std::initializer_list<std::pair<double, double>> Nodes) {
  Slope.RemoveAll(nullptr);
  for (const auto& [x, y] : Nodes) Slope.Add(TCoOrd(x, y, 0));
}

std::vector<std::pair<double, double>> Nodes(const TVectorSlope& Slope) {
  std::vector<std::pair<double, double>> nodes;
  for (int i = 0; i < Slope.Count(); ++i) nodes.emplace_back(Slope.GetNode(i)->CoOrd.x, Slope.GetNode(i)->CoOrd.y);
  return nodes;
}

using TPairs = std::vector<std::pair<double, double>>;

TEST(VectorSlope, RepeatingTemplate) {
  TVectorSlope batter;
  SetNodes(batter, {{0, 0}, {2, 1}});
  TVectorSlope bench;
  SetNodes(bench, {{0, 0}, {2, 1}, {5, 1}});
  struct TCase {
    const char* Name;
    const TVectorSlope& Slope;
    double (TVectorSlope::*Operation)(double) const;
    double Argument, Expected;
  };
  const TCase cases[] = {
      {"elevation in the next period", batter, &TVectorSlope::Elevation, 3, 1.5},
      {"elevation in the period below", batter, &TVectorSlope::Elevation, -1, -0.5},
      {"elevation at a period start", batter, &TVectorSlope::Elevation, 4, 2},
      {"chainage two periods up", batter, &TVectorSlope::Chainage, 2.5, 5},
      {"base elevation inside a period", batter, &TVectorSlope::BaseElevation, 2.5, 2},
      {"base elevation at a period start", batter, &TVectorSlope::BaseElevation, 2, 2},
      {"base elevation below the template", batter, &TVectorSlope::BaseElevation, -0.5, -1},
      {"bench: batter of the second period", bench, &TVectorSlope::Elevation, 6, 1.5},
      {"bench: berm", bench, &TVectorSlope::Elevation, 8.5, 2},
      {"bench: chainage on the batter", bench, &TVectorSlope::Chainage, 1.5, 6},
      // A berm's level is reached where the berm ends.
      {"bench: chainage of a berm level", bench, &TVectorSlope::Chainage, 1, 5},
  };
  for (const TCase& c : cases) EXPECT_DOUBLE_EQ((c.Slope.*c.Operation)(c.Argument), c.Expected) << c.Name;

  const TProfileIntersect p = bench.Intersection(1.5);
  EXPECT_EQ(p.Nodes[0], bench.GetNode(0));
  EXPECT_EQ(p.Nodes[1], bench.GetNode(1));
  EXPECT_EQ(p.NodeChainages, (std::array<double, 2>{5, 7}));
  EXPECT_EQ(p.NodeElevations, (std::array<double, 2>{1, 2}));
  EXPECT_EQ(p.Chainage, 6);
  EXPECT_EQ(p.Elevation, 1.5);
  // Never past the last segment: the top of a period is still the berm's.
  const TProfileIntersect top = bench.Intersection(0.999);
  EXPECT_EQ(top.Nodes[1], bench.GetNode(1));

  TVectorSlope one;
  SetNodes(one, {{3, 1}});
  const TProfileIntersect single = one.Intersection(7);
  EXPECT_EQ(single.Nodes[0], one.GetNode(0));
  EXPECT_EQ(single.Nodes[1], nullptr);
  EXPECT_EQ(single.Chainage, 3);
  EXPECT_EQ(single.NodeElevations, (std::array<double, 2>{7, 7}));
  EXPECT_TRUE(std::isnan(one.Elevation(1)));
  EXPECT_TRUE(std::isnan(one.BaseElevation(1)));
}

TEST(VectorSlope, GradientAndItsSetter) {
  struct TCase {
    const char* Name;
    TPairs Nodes;
    double Slope;
  };
  const TCase cases[] = {
      {"one node", {{0, 0}}, 0},
      {"batter", {{0, 0}, {2, 1}}, 0.5},
      {"bench", {{0, 0}, {2, 1}, {5, 1}}, 0.2},
      {"vertical", {{1, 0}, {1, 3}}, Inf},
      {"falling", {{0, 1}, {2, 0}}, -0.5},
      {"flat", {{0, 1}, {2, 1}}, 0},
  };
  for (const TCase& c : cases) {
    TVectorSlope slope;
    for (const auto& [x, y] : c.Nodes) slope.Add(TCoOrd(x, y, 0));
    EXPECT_EQ(slope.Slope(), c.Slope) << c.Name;
  }
  EXPECT_EQ(Nodes(TVectorSlope(0.5)), (TPairs{{0, 0}, {2, 1}}));
  EXPECT_EQ(Nodes(TVectorSlope(-4)), (TPairs{{0, 0}, {0.25, 1}}));
  EXPECT_EQ(Nodes(TVectorSlope(0)), (TPairs{{0, 0}, {0.00001, 1}}));

  Scripted().Reset();
  TVectorSlope slope;
  slope.SetSlope(0.5);
  EXPECT_EQ(Nodes(slope), (TPairs{{0, 0}, {2, 1}}));
  slope.SetSlope(-0.25);  // scaled in height about the first node
  EXPECT_EQ(Nodes(slope), (TPairs{{0, 0}, {2, 0.5}}));
  Scripted().Answer(mrNo);
  slope.SetSlope(0);
  EXPECT_EQ(Nodes(slope), (TPairs{{0, 0}, {2, 0.5}}));
  Scripted().Answer(mrYes);
  slope.SetSlope(0);
  EXPECT_EQ(Nodes(slope), (TPairs{{0, 0}, {0, 0}}));
  const std::vector<TAskedDialog> asked = Scripted().Asked();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].Text, QStringLiteral("You have specified a slope of zero; do you want to proceed?"));
  // A flat template is made anew.
  slope.SetSlope(1);
  EXPECT_EQ(Nodes(slope), (TPairs{{0, 0}, {1, 1}}));

  // The bench keeps its chainages; a node at the first chainage stays level
  // with the first node.
  SetNodes(slope, {{0, 0}, {2, 1}, {5, 1}});
  slope.SetSlope(0.4);
  EXPECT_EQ(Nodes(slope), (TPairs{{0, 0}, {2, 2}, {5, 2}}));
  SetNodes(slope, {{0, 3}, {0, 4}, {2, 5}});
  slope.SetSlope(2);
  EXPECT_EQ(Nodes(slope), (TPairs{{0, 3}, {0, 3}, {2, 7}}));
  EXPECT_TRUE(Scripted().AllAnswered());
}

// The template's walk over a plane z = a x + b y + c (a 40 x 40 grid of 5 m
// cells, exact on every triangle) meets it where the template's line meets
// the plane. With the template rising at s along the unit plan direction u
// from A (below the plane), z(t) = A.z + s t and the plane along the walk is
// P(A) + (a ux + b uy) t: t = (P(A) - A.z) / (s - a ux - b uy). From above
// the walk goes along -u and falls at s.
TEST(VectorSlope, WalkMeetsAPlaneWhereTheLineDoes) {
  const double a = 0.1, b = 0.05, c = 2;
  const auto plane = [=](double x, double y) { return a * x + b * y + c; };
  TTerrain terrain;
  terrain.Grid(40, 40, 5, 0, 0, plane);
  const TVectorSlope template_(0.5);
  struct TCase {
    const char* Name;
    TCoOrd Start;
    TVector3 Direction;
    TCoOrd Expected;  // worked by hand
  };
  // Below: P(50, 60) = 10, s - a ux - b uy = 0.5 - 0.06 - 0.04 = 0.4, t = 25.
  // Above: P(100, 100) = 17; going along -x the plane falls 0.1 a metre and
  // the template 0.5: 30 - 0.5 t = 17 - 0.1 t, t = 32.5.
  // Below on a template node's elevation: P(50, 60) = 10, along (-0.8, 0.6)
  // the plane falls 0.05 a metre: 4 + 0.5 t = 10 - 0.05 t, t = 120 / 11.
  const double t3 = 120.0 / 11;
  const TCase cases[] = {
      {"from below", {50, 60, 0}, {0.6, 0.8, 0}, {65, 80, 12.5}},
      {"from above", {100, 100, 30}, {1, 0, 0}, {67.5, 100, 13.75}},
      {"from a node elevation", {50, 60, 4}, {-0.8, 0.6, 0}, {50 - 0.8 * t3, 60 + 0.6 * t3, 4 + 0.5 * t3}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSideSlopeSurfaceIntersection hit =
        template_.GetSurfaceIntersection(c.Start, c.Direction, terrain.At(c.Start.x, c.Start.y));
    ASSERT_TRUE(hit.IntersectSurface());
    EXPECT_NEAR(hit.CoOrd.x, c.Expected.x, 1e-9);
    EXPECT_NEAR(hit.CoOrd.y, c.Expected.y, 1e-9);
    EXPECT_NEAR(hit.CoOrd.z, c.Expected.z, 1e-9);
    EXPECT_NEAR(hit.Chainage, 2 * c.Expected.z, 1e-9);
    EXPECT_NE(hit.Element->PointInArea(hit.CoOrd), ieOut);
  }

  // One template step 300 m long: its segment crosses some eighty
  // triangles before the plane is met. From (52, 10, 0) along +y at 0.1:
  // P(52, 10) = 7.7, s - b = 0.05, t = 154.
  TVectorSlope longStep;
  SetNodes(longStep, {{0, 0}, {300, 30}});
  const TSideSlopeSurfaceIntersection hit =
      longStep.GetSurfaceIntersection({52, 10, 0}, {0, 1, 0}, terrain.At(52, 10));
  ASSERT_TRUE(hit.IntersectSurface());
  EXPECT_NEAR(hit.CoOrd.x, 52, 1e-9);
  EXPECT_NEAR(hit.CoOrd.y, 164, 1e-9);
  EXPECT_NEAR(hit.CoOrd.z, 15.4, 1e-9);
  EXPECT_NEAR(hit.Chainage, 154, 1e-9);
  EXPECT_NE(hit.Element->PointInArea(hit.CoOrd), ieOut);
}

// A side starting a centimetre off the plane meets it within a few
// centimetres, in the triangle it starts in or, where it starts on a side or
// a corner (or a hair from one), in whichever triangle holds the meeting:
// always where the line meets the plane, at small and at map coordinates.
// A side starting on the plane (at the elevation its triangle gives there)
// meets it where it starts, though it falls below the plane from there on.
TEST(VectorSlope, ShortMeetingsInsideOnSidesAndAtCorners) {
  const double a = 0.1, b = 0.05, c = 2;
  const TVectorSlope template_(0.5);
  struct TStart {
    const char* Name;
    double X, Y;
  };
  // Cells of 5 m cut along their rising diagonals.
  const TStart starts[] = {
      {"inside a triangle", 51.3, 62.1},     {"on a diagonal", 52, 52},
      {"on a cell side", 52.5, 55},          {"at a grid node", 55, 60},
      {"a hair off a diagonal", 52 + 1e-7, 52}, {"a hair inside a corner", 55 + 1e-6, 60 + 2e-6},
  };
  struct TOrigin {
    double X0, Y0, Tolerance;
  };
  for (const TOrigin& origin : {TOrigin{0, 0, 1e-9}, TOrigin{500000, 7000000, 1e-6}}) {
    const auto plane = [&](double x, double y) { return a * (x - origin.X0) + b * (y - origin.Y0) + c; };
    TTerrain terrain;
    terrain.Grid(30, 30, 5, origin.X0, origin.Y0, plane);
    for (const TStart& start : starts)
      for (const double off : {-0.01, 0.0, 0.01}) {
        SCOPED_TRACE(std::string(start.Name) + (off < 0 ? ", below" : off > 0 ? ", above" : ", on") + " at x0 " +
                     std::to_string(origin.X0));
        const TVector3 u(0.6, 0.8, 0);
        const double x = origin.X0 + start.X, y = origin.Y0 + start.Y;
        const double z = off == 0 ? terrain.Elements().GetElementCoOrd({x, y, 0})->Elevation(x, y) : plane(x, y) + off;
        // Below the walk climbs along u, above it falls along -u; either way
        // it meets the plane after |off| / (0.5 - a ux - b uy).
        const double t = std::fabs(off) / (0.5 - a * u.x - b * u.y) * (off < 0 ? 1 : -1);
        const TCoOrd expected(x + t * u.x, y + t * u.y, plane(x + t * u.x, y + t * u.y));
        const TSideSlopeSurfaceIntersection hit =
            template_.GetSurfaceIntersection({x, y, z}, u, terrain.Elements().GetElementCoOrd({x, y, z}));
        ASSERT_TRUE(hit.IntersectSurface());
        EXPECT_NEAR(hit.CoOrd.x, expected.x, origin.Tolerance);
        EXPECT_NEAR(hit.CoOrd.y, expected.y, origin.Tolerance);
        EXPECT_NEAR(hit.CoOrd.z, expected.z, 1e-9);
        EXPECT_NE(hit.Element->PointInArea(hit.CoOrd), ieOut);
      }
  }
}

TEST(VectorSlope, BenchClimbsPeriodByPeriodAndLeavesTheSurface) {
  TVectorSlope bench;
  SetNodes(bench, {{0, 0}, {2, 1}, {5, 1}});
  // Flat ground at H; the walk starts at (10, 50) at 0.5 (chainage 1 of the
  // first batter) and goes along +x: one unit up every five, two of them on
  // the batter, three level on the berm. The ground is met where the
  // template first reaches H: on a batter, or at a berm's start.
  struct TCase {
    double Ground;
    double X;
  };
  const TCase cases[] = {{1.5, 15}, {2.75, 20.5}, {4, 26}, {9.25, 54.5}};
  for (const TCase& c : cases) {
    TTerrain terrain;
    terrain.Grid(40, 20, 5, 0, 0, [&](double, double) { return c.Ground; });
    const TCoOrd start(10, 50, 0.5);
    const TSideSlopeSurfaceIntersection hit = bench.GetSurfaceIntersection(start, {1, 0, 0}, terrain.At(10, 50));
    ASSERT_TRUE(hit.IntersectSurface()) << c.Ground;
    EXPECT_NEAR(hit.CoOrd.x, c.X, 1e-9) << c.Ground;
    EXPECT_EQ(hit.CoOrd.y, 50);
    EXPECT_NEAR(hit.CoOrd.z, c.Ground, 1e-9);
    EXPECT_EQ(hit.Chainage, bench.Chainage(hit.CoOrd.z));
  }

  // From above, falling: 7.5 at x = 100 down to ground at 0 walks back
  // along -x over seven berms and batters, reaching 0 at the end of the
  // seventh batter.
  TTerrain flat;
  flat.Grid(40, 20, 5, 0, 0, [](double, double) { return 0.0; });
  const TSideSlopeSurfaceIntersection down = bench.GetSurfaceIntersection({100, 50, 7.5}, {1, 0, 0}, flat.At(100, 50));
  ASSERT_TRUE(down.IntersectSurface());
  EXPECT_NEAR(down.CoOrd.x, 64, 1e-9);
  EXPECT_EQ(down.Chainage, 0);

  // Ground far above: the walk leaves the surface; the answer is the start.
  TTerrain high;
  high.Grid(40, 20, 5, 0, 0, [](double, double) { return 100.0; });
  const TCoOrd start(150, 40, 0.5);
  const TSideSlopeSurfaceIntersection none = bench.GetSurfaceIntersection(start, {0.6, 0.8, 0}, high.At(150, 40));
  EXPECT_FALSE(none.IntersectSurface());
  EXPECT_EQ(none.CoOrd, start);
  EXPECT_EQ(none.Chainage, bench.Chainage(0.5));

  // A level template or a direction without plan length never walks.
  TVectorSlope level;
  SetNodes(level, {{0, 1}, {2, 1}});
  EXPECT_FALSE(level.GetSurfaceIntersection(start, {1, 0, 0}, high.At(150, 40)).IntersectSurface());
  EXPECT_FALSE(bench.GetSurfaceIntersection(start, {0, 0, 1}, high.At(150, 40)).IntersectSurface());
}

// Under a held terrain range a walk may end early, once no node near the
// segments still to come can meet them; it must end where the full walk
// does. Sides start above a rolling terrain, high enough to pass over it,
// and fall back along -x towards a trench 8 m deep: they come down in the
// trench, well beyond the nodes around their first steps. A bound that
// overlooked the trench would end those walks with no meeting.
TEST(VectorSlope, HeldRangeEndsWalksWhereTheFullWalkDoes) {
  const auto ground = [](double x, double y) {
    return 5 + 0.4 * std::sin(x / 7.3) * std::cos(y / 5.1) - (x < 20 ? 8 : 0);
  };
  TTerrain terrain;
  terrain.Grid(40, 20, 2.5, 0, 0, ground);
  const TVectorSlope template_(0.5);
  int starts = 0, inTheTrench = 0;
  for (double y = 3.1; y < 47; y += 1.37)
    for (double x = 26.3; x < 80; x += 2.11) {
      TElementSurface* element = terrain.Elements().GetElementCoOrd({x, y, 0});
      ASSERT_NE(element, nullptr);
      const TCoOrd start(x, y, element->Elevation(x, y) + 1 + 0.5 * (x - 20));
      const TVector3 u(1, 0, 0);
      const TSideSlopeSurfaceIntersection full = template_.GetSurfaceIntersection(start, u, element);
      TSideSlopeSurfaceIntersection held;
      {
        const TScopedTerrainRange range(&terrain.Elements());
        held = template_.GetSurfaceIntersection(start, u, element);
      }
      SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
      EXPECT_EQ(held.Element, full.Element);
      EXPECT_EQ(held.CoOrd.x, full.CoOrd.x);
      EXPECT_EQ(held.CoOrd.y, full.CoOrd.y);
      EXPECT_EQ(held.CoOrd.z, full.CoOrd.z);
      EXPECT_EQ(held.Chainage, full.Chainage);
      ++starts;
      if (full.IntersectSurface() && full.CoOrd.z < 0) ++inTheTrench;
    }
  // The fixture brings sides down in the trench.
  EXPECT_GT(inTheTrench, 0) << "of " << starts;
}

// The terrain's heights may change between two holds of its range with its
// plan unchanged (a trench dug, a node's height lost): the second hold's
// bound follows the heights as they now stand.
TEST(VectorSlope, HeldRangeFollowsHeightsChangedSinceTheLastHold) {
  TTerrain terrain;
  terrain.Grid(40, 20, 2.5, 0, 0, [](double x, double y) { return 5 + 0.4 * std::sin(x / 7.3) * std::cos(y / 5.1); });
  const TVectorSlope template_(0.5);
  // Each start held on its own and walked in full: the same answers; the
  // count of sides that come down in the trench.
  const auto compare = [&] {
    int inTheTrench = 0;
    for (double y = 3.1; y < 47; y += 2.37)
      for (double x = 26.3; x < 80; x += 3.11) {
        TElementSurface* element = terrain.Elements().GetElementCoOrd({x, y, 0});
        const TCoOrd start(x, y, element->Elevation(x, y) + 1 + 0.5 * (x - 20));
        const TSideSlopeSurfaceIntersection full = template_.GetSurfaceIntersection(start, {1, 0, 0}, element);
        TSideSlopeSurfaceIntersection held;
        {
          const TScopedTerrainRange range(&terrain.Elements());
          held = template_.GetSurfaceIntersection(start, {1, 0, 0}, element);
        }
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_EQ(held.Element, full.Element);
        EXPECT_EQ(held.CoOrd.x, full.CoOrd.x);
        EXPECT_EQ(held.CoOrd.z, full.CoOrd.z);
        if (full.IntersectSurface() && full.CoOrd.z < 0) ++inTheTrench;
      }
    return inTheTrench;
  };
  EXPECT_EQ(compare(), 0) << "no trench yet";
  for (int i = 0; i < terrain.Nodes().Count(); ++i)
    if (terrain.At(i)->CoOrd.x < 20) terrain.At(i)->CoOrd.z -= 8;
  EXPECT_GT(compare(), 0) << "the trench dug since";
  // A corner node without a height leaves the box as it was but one node
  // fewer to lay out.
  terrain.At(0)->CoOrd.z = std::numeric_limits<double>::quiet_NaN();
  EXPECT_GT(compare(), 0);
  // The trench deeper along the far rows alone: the first height to differ
  // from the last hold's comes late among the nodes.
  for (int i = 0; i < terrain.Nodes().Count(); ++i)
    if (terrain.At(i)->CoOrd.x < 20 && terrain.At(i)->CoOrd.y >= 40) terrain.At(i)->CoOrd.z -= 8;
  EXPECT_GT(compare(), 0);
}

// What a hold keeps of the terrain from one hold to the next follows it:
// nodes moved in plan without the list told, and triangles taken out or
// made again since the last hold (a hole cut where sides run under the
// ground, a strip's diagonals turned), are walked as they now stand.
TEST(VectorSlope, HeldWalksFollowTrianglesMadeAgainSinceTheLastHold) {
  TTerrain terrain;
  terrain.Grid(40, 20, 2.5, 0, 0, [](double x, double y) { return 5 + 0.4 * std::sin(x / 7.3) * std::cos(y / 5.1); });
  const TVectorSlope template_(0.5);
  // Every start walked held and in full, along -x and along a slant: the
  // same answers. Answers how many of the full walks met the terrain.
  const auto compare = [&](const char* Stage) {
    SCOPED_TRACE(Stage);
    int met = 0;
    const TScopedTerrainRange range(&terrain.Elements());
    for (double y = 3.1; y < 47; y += 2.37)
      for (double x = 26.3; x < 98; x += 3.11)
        for (const TVector3& u : {TVector3(1, 0, 0), TVector3(0.6, -0.8, 0)}) {
          TElementSurface* element = terrain.Elements().GetElementCoOrd({x, y, 0});
          if (!element) continue;
          const TCoOrd start(x, y, element->Elevation(x, y));
          const TSideSlopeSurfaceIntersection held = template_.GetSurfaceIntersection(start, u, element);
          TSideSlopeSurfaceIntersection full;
          {
            // Another list held: the walk reads the triangles themselves.
            const TScopedTerrainRange none(nullptr);
            full = template_.GetSurfaceIntersection(start, u, element);
          }
          SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y) + " along " + std::to_string(u.y));
          EXPECT_EQ(held.Element, full.Element);
          EXPECT_EQ(held.CoOrd.x, full.CoOrd.x);
          EXPECT_EQ(held.CoOrd.y, full.CoOrd.y);
          EXPECT_EQ(held.CoOrd.z, full.CoOrd.z);
          if (full.IntersectSurface()) ++met;
        }
    return met;
  };
  EXPECT_GT(compare("as made"), 0);
  // Nodes moved in plan without the list told (its stamp stands): the
  // walk follows where they now lie.
  for (int i = 0; i < terrain.Nodes().Count(); ++i)
    if (std::fabs(terrain.At(i)->CoOrd.y - 25) < 1) terrain.At(i)->CoOrd.x += 0.9;
  compare("nodes moved");
  for (int i = 0; i < terrain.Nodes().Count(); ++i)
    if (std::fabs(terrain.At(i)->CoOrd.y - 25) < 1) terrain.At(i)->CoOrd.x -= 0.9;
  // A trench of deep triangles made again along x = 17.5..20 (node heights
  // moved first: the plan stands until the triangles are made again).
  for (int i = 0; i < terrain.Nodes().Count(); ++i)
    if (terrain.At(i)->CoOrd.x > 16 && terrain.At(i)->CoOrd.x < 21) terrain.At(i)->CoOrd.z -= 6;
  for (int t = terrain.Elements().Count() - 1; t >= 0; --t) {
    const TElementSurface* e = terrain.Elements().GetElement(t);
    const double cx = (e->NodeCoOrd(0).x + e->NodeCoOrd(1).x + e->NodeCoOrd(2).x) / 3;
    if (cx > 17.5 && cx < 20) terrain.Elements().DeleteIndexAndFree(t);
  }
  compare("a strip taken out");
  // The strip made again with its cells cut along the other diagonal.
  const auto node = [&](int i, int j) { return terrain.At(j * 41 + i); };
  for (int j = 0; j < 20; ++j) {
    terrain.Triangle(node(7, j), node(8, j), node(7, j + 1));
    terrain.Triangle(node(8, j), node(8, j + 1), node(7, j + 1));
  }
  compare("the strip made again");
}

// A walk whose start lies on a triangle's side (or a hair from one), or
// whose segment leaves its triangle, asks only the triangle across that
// side where that settles the meeting: it must give the triangle, point and
// chainage of the search of every triangle round the segment, bit for bit.
// Rolling ground on 2 m cells cut both ways; starts on the grid lines, the
// diagonals, the nodes and the outline, in each triangle holding them;
// directions along the side, against it, across it both ways and slanting;
// sides starting a hair, a centimetre and some decimetres off the ground
// either way (meetings at the start, in the triangle across, or beyond it);
// a plain batter and a bench with a berm; at small and at map coordinates.
TEST(VectorSlope, WalksFromATriangleSideMeetWhereTheFullSearchDoes) {
  TVectorSlope batter(0.5), bench;
  SetNodes(bench, {{0, 0}, {2, 1}, {5, 1}});
  struct TStart {
    const char* Name;
    double X, Y;
  };
  // Cells from (0, 0) to (24, 24); the cell at (10, 10) is cut along its
  // rising diagonal, the one at (12, 10) along its falling one.
  const TStart starts[] = {
      {"on a grid line along x", 10.7, 12},
      {"on a grid line along y", 12, 11.3},
      {"on a rising diagonal", 10.6, 10.6},
      {"on a falling diagonal", 12.5, 11.5},
      {"at a grid node", 12, 12},
      {"a hair inside a side", 10.7, 12 - 1e-9},
      {"a hair off a diagonal", 10.6 + 1e-8, 10.6},
      {"on the outline", 11.3, 0},
      {"on the outline, a hair outside", 11.3, -1e-10},
      {"at a corner of the outline", 0, 0},
  };
  const double r = std::sqrt(0.5);
  const TVector3 directions[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {r, r, 0}, {-r, -r, 0}, {r, -r, 0},
                                 {-r, r, 0}, {0.6, 0.8, 0}, {-0.8, 0.6, 0}};
  const double offsets[] = {-0.4, -0.01, -1e-7, 1e-7, 0.01, 0.4, 1.5};
  struct TOrigin {
    double X0, Y0;
  };
  for (const TOrigin& origin : {TOrigin{0, 0}, TOrigin{500000, 7000000}}) {
    const auto ground = [&](double x, double y) {
      return 10 + 0.8 * std::sin((x - origin.X0) / 3.1) * std::cos((y - origin.Y0) / 4.3) + 0.05 * (x - origin.X0);
    };
    TTerrain terrain;
    terrain.Grid(12, 12, 2, origin.X0, origin.Y0, ground, [&](double x, double y) {
      return (static_cast<int>((x - origin.X0) / 2) + static_cast<int>((y - origin.Y0) / 2)) % 2 == 0;
    });
    int walks = 0, met = 0;
    for (const TStart& start : starts) {
      const double x = origin.X0 + start.X, y = origin.Y0 + start.Y;
      for (int t = 0; t < terrain.Elements().Count(); ++t) {
        TElementSurface* element = terrain.Elements().GetElement(t);
        if (element->PointInArea({x, y, 0}) == ieOut) continue;
        for (const TVectorSlope* template_ : {&batter, &bench})
          for (const TVector3& u : directions)
            for (const double off : offsets) {
              const TCoOrd from(x, y, element->Elevation(x, y) + off);
              TSideSlopeSurfaceIntersection full;
              {
                const TScopedFullNeighbourSearch search;
                full = template_->GetSurfaceIntersection(from, u, element);
              }
              const TSideSlopeSurfaceIntersection hit = template_->GetSurfaceIntersection(from, u, element);
              SCOPED_TRACE(std::string(start.Name) + " in triangle " + std::to_string(t) + " along " +
                           std::to_string(u.x) + ", " + std::to_string(u.y) + " off " + std::to_string(off) +
                           (template_ == &bench ? " (bench)" : "") + " at x0 " + std::to_string(origin.X0));
              EXPECT_EQ(hit.Element, full.Element);
              EXPECT_EQ(std::bit_cast<uint64_t>(hit.CoOrd.x), std::bit_cast<uint64_t>(full.CoOrd.x));
              EXPECT_EQ(std::bit_cast<uint64_t>(hit.CoOrd.y), std::bit_cast<uint64_t>(full.CoOrd.y));
              EXPECT_EQ(std::bit_cast<uint64_t>(hit.CoOrd.z), std::bit_cast<uint64_t>(full.CoOrd.z));
              EXPECT_EQ(std::bit_cast<uint64_t>(hit.Chainage), std::bit_cast<uint64_t>(full.Chainage));
              ++walks;
              met += full.IntersectSurface();
            }
      }
    }
    // Starts on the outline leave the terrain along some directions.
    EXPECT_GT(met, walks / 2) << "of " << walks;
    EXPECT_LT(met, walks) << "of " << walks;
  }
}

TEST(VectorSlope, ClipboardAndHeadings) {
  Scripted().Reset();
  TVectorSlope slope;
  SetNodes(slope, {{0, 0}, {2.5, 1}});
  slope.ClipboardCopy();
  EXPECT_EQ(Scripted().ClipboardText(), QStringLiteral("Chainage\tElevation\r\n0\t0\r\n2.5\t1\r\n"));
  EXPECT_EQ(slope.Descriptor(), QStringLiteral("Vector Slope"));
  EXPECT_EQ(slope.FieldHeadings(), (QStringList{QStringLiteral("Chainage"), QStringLiteral("Height")}));
  EXPECT_EQ(slope.GetColHeading(1), QStringLiteral("Height"));
  EXPECT_EQ(slope.GetColHeading(2), QString());
  EXPECT_FALSE(slope.Closed());
}

TEST(VectorSlope, Checks) {
  const QString increase = QStringLiteral("X-coordinate must increase");
  const QString twoPoints = QStringLiteral("At least two points are required");
  const QString endAbove = QStringLiteral("The end elevation must be greater than the start elevation");
  struct TCase {
    const char* Name;
    TPairs Nodes;
    bool Valid;
    std::vector<QString> Messages;
  };
  const TCase cases[] = {
      {"a bench", {{0, 0}, {2, 1}, {5, 1}}, true, {}},
      {"one node", {{0, 0}}, false, {twoPoints}},
      {"chainage going back", {{0, 0}, {2, 1}, {1, 2}}, false, {increase}},
      // A level template cannot climb; turning it over would not help.
      {"level", {{0, 1}, {3, 1}}, true, {endAbove}},
  };
  Scripted().Reset();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TVectorSlope slope;
    for (const auto& [x, y] : c.Nodes) slope.Add(TCoOrd(x, y, 0));
    EXPECT_EQ(slope.Verify(), c.Valid);
    TVerifyNode root;
    EXPECT_EQ(slope.Verify(3, root), c.Messages.empty() ? 0 : 2);
    ASSERT_EQ(root.Children.size(), c.Messages.size());
    for (size_t i = 0; i < c.Messages.size(); ++i) {
      EXPECT_EQ(root.Children[i]->Text, c.Messages[i]);
      EXPECT_EQ(root.Children[i]->ImageIndex, 2);
      ASSERT_TRUE(root.Children[i]->Data);
      EXPECT_EQ(root.Children[i]->Data->DataType(), 501);
      EXPECT_EQ(root.Children[i]->Data->ListData.ListIndex, 3);
      EXPECT_EQ(root.Children[i]->Data->ListData.DataIndex, -1);
    }
  }
  EXPECT_TRUE(Scripted().AllAnswered());

  // A falling template asks to be turned over: No reports it, Yes turns it
  // along the same chainages so that it climbs and stays valid.
  TVectorSlope falling;
  SetNodes(falling, {{0, 1}, {2, 0}, {5, 0}});
  Scripted().Answer(mrNo);
  TVerifyNode refused;
  EXPECT_EQ(falling.Verify(0, refused), 2);
  ASSERT_EQ(refused.Children.size(), 1u);
  EXPECT_EQ(refused.Children[0]->Text, endAbove);
  const std::vector<TAskedDialog> asked = Scripted().Asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Text, QStringLiteral("The final elevation must be greater than the first elevation. \n"
                                          "Do you want to swap the node order?"));
  EXPECT_EQ(asked[0].Type, mtWarning);
  Scripted().Answer(mrYes);
  TVerifyNode swapped;
  EXPECT_EQ(falling.Verify(0, swapped), 0);
  EXPECT_TRUE(swapped.Children.empty());
  EXPECT_EQ(Nodes(falling), (TPairs{{0, 0}, {3, 0}, {5, 1}}));
  EXPECT_TRUE(falling.Verify());
  EXPECT_TRUE(Scripted().AllAnswered());
}

TEST(VectorSlope, ArrayChecksAndStoredForm) {
  TVectorSlopeArray slopes;
  SetNodes(*dynamic_cast<TVectorSlope*>(slopes.AddNew(0)), {{0, 0}, {2, 1}});
  dynamic_cast<TVectorSlope*>(slopes.AddNew(0))->Add(TCoOrd(0, 0, 0));
  TVerifyNode tree;
  EXPECT_EQ(slopes.Verify(nullptr, tree), 2);
  ASSERT_EQ(tree.Children.size(), 1u);
  const TVerifyNode& root = *tree.Children[0];
  EXPECT_EQ(root.Text, QStringLiteral("Vector Slopes"));
  EXPECT_EQ(root.ImageIndex, 2);
  ASSERT_EQ(root.Children.size(), 2u);
  EXPECT_EQ(root.Children[0]->Text, QStringLiteral("Vector Slope 1"));
  EXPECT_EQ(root.Children[0]->ImageIndex, 0);
  EXPECT_EQ(root.Children[1]->Text, QStringLiteral("Vector Slope 2"));
  EXPECT_EQ(root.Children[1]->ImageIndex, 2);
  ASSERT_EQ(root.Children[1]->Children.size(), 1u);
  EXPECT_EQ(root.Children[1]->Children[0]->Text, QStringLiteral("At least two points are required"));
  EXPECT_EQ(root.Children[1]->Children[0]->Data->ListData.ListIndex, 1);
  TVerifyNode filtered;
  EXPECT_EQ(slopes.Verify([&](TVectorSlope* S) { return S == slopes.GetDataArray(0); }, filtered), 0);
  EXPECT_EQ(filtered.Children[0]->Children.size(), 1u);

  // A template stores exactly the node string's record; the array stores the
  // count, from 1.16 its changed flag, then per template the type byte 0 and
  // the template.
  const TFileVersion version = TFileVersion::Create(1, 27);
  T2DLineNodeList line;
  line.Add(TCoOrd(0, 0, 0));
  line.Add(TCoOrd(2, 1, 0));
  const auto lineBytes = StoredBytes([&](TStream& S) { line.StreamData(rwWrite, version, S, nullptr); });
  TVectorSlope* first = slopes.GetDataArray(0);
  EXPECT_EQ(StoredBytes([&](TStream& S) { first->StreamData(rwWrite, version, S, nullptr); }), lineBytes);
  slopes.DeleteList(1);
  slopes.SetDataChanged(false);
  const auto stored = StoredBytes([&](TStream& S) { slopes.StreamData(rwWrite, version, S, nullptr); });
  EXPECT_EQ(stored, TBytes().Add(int32_t{1}).Add(uint8_t{0}).Add(uint8_t{0}).Append(lineBytes).Bytes);

  TVectorSlopeArray back;
  TMemoryStream stream(stored);
  back.StreamData(rwRead, version, stream, nullptr);
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(Nodes(*back.GetDataArray(0)), (TPairs{{0, 0}, {2, 1}}));
}

}  // namespace VectorSlopeTest
