// The section walk against the triangle list's own plan intersections: the
// same points in the same order, bit for bit, z included (each crossing is
// met from both its triangles with a different rounding, and which of the
// two comes first decides the bits a section keeps).
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geometry/Lines.h"
#include "surface/SectionPoints.h"
#include "surface/SectionWalk.h"
#include "tests/surface/TinFixture.h"

using TinFixture::TTinLists;

namespace {

constexpr double WalkX0 = 500000, WalkY0 = 7000000;

void ExpectSameCrossings(const TTinLists& Tin, TSectionWalk& Walk, const TCoOrd& Start, const TCoOrd& End,
                         const std::string& Name) {
  const std::vector<TCoOrd> expected = Tin.Elements->GetIntersections2D(TLine2D(Start, End));
  const std::vector<TCoOrd> got = Walk.Crossings(Start, End);
  ASSERT_EQ(got.size(), expected.size()) << Name;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].x, expected[i].x) << Name << " point " << i;
    EXPECT_EQ(got[i].y, expected[i].y) << Name << " point " << i;
    EXPECT_EQ(got[i].z, expected[i].z) << Name << " point " << i;
  }
}

struct TWalkCase {
  const char* Name;
  TCoOrd Start, End;
};

// Columns x Rows unit squares at map coordinates, each cut by its rising
// diagonal, leaving out the squares Skip answers True for.
void WalkGridWithout(TTinLists& Tin, int Columns, int Rows, bool (*Skip)(int, int)) {
  for (int j = 0; j <= Rows; ++j)
    for (int i = 0; i <= Columns; ++i) Tin.Node({WalkX0 + i, WalkY0 + j, 3.0 * i - j + 0.125 * i * j});
  const auto at = [Columns](int i, int j) { return j * (Columns + 1) + i; };
  for (int j = 0; j < Rows; ++j)
    for (int i = 0; i < Columns; ++i)
      if (!Skip(i, j)) {
        Tin.Triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
        Tin.Triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
      }
}

}  // namespace

// Random segments over a random TIN, one walk object serving them all (its
// buffers carry over from segment to segment, through segments it hands
// back to the list as well).
TEST(SectionWalk, RandomSegmentsGiveTheListsCrossings) {
  TTinLists tin;
  tin.Random(400, 50, 11, WalkX0, WalkY0);
  TSectionWalk walk(*tin.Elements);
  std::mt19937_64 engine(4);
  std::uniform_real_distribution<double> inside(-45, 45), anywhere(-70, 70);
  for (int s = 0; s < 60; ++s) {
    const bool within = s % 3 != 0;
    const auto u = [&] { return within ? inside(engine) : anywhere(engine); };
    const TCoOrd a{WalkX0 + u(), WalkY0 + u(), 0}, b{WalkX0 + u(), WalkY0 + u(), 0};
    ExpectSameCrossings(tin, walk, a, b, "segment " + std::to_string(s));
  }
}

// Where the walk must hand over or ask round a node: through nodes, along
// edges, a hair off a node, ends on an edge or a node, outside, across a
// hole, and leaving the surface and coming back.
TEST(SectionWalk, NodesEdgesHolesAndTheBoundary) {
  TTinLists tin;
  // 5 x 4 squares; the square (2, 1) is a hole, the squares (1..3, 3) a bay
  // in the top side.
  WalkGridWithout(tin, 5, 4, [](int i, int j) { return (i == 2 && j == 1) || (j == 3 && i >= 1 && i <= 3); });
  const double hair = 1e-7;
  const TWalkCase cases[] = {
      {"inside, crossing edges only", {WalkX0 + 0.3, WalkY0 + 0.2, 0}, {WalkX0 + 4.7, WalkY0 + 0.9, 0}},
      {"through a node on the way", {WalkX0 + 0.5, WalkY0 + 0.5, 0}, {WalkX0 + 1.5, WalkY0 + 1.5, 0}},
      {"along a grid line", {WalkX0 + 0.2, WalkY0 + 1, 0}, {WalkX0 + 1.8, WalkY0 + 1, 0}},
      {"along a diagonal", {WalkX0 + 3.1, WalkY0 + 0.1, 0}, {WalkX0 + 3.9, WalkY0 + 0.9, 0}},
      {"a hair left of a node", {WalkX0 + 0.5, WalkY0 + 1 + hair, 0}, {WalkX0 + 1.5, WalkY0 + 1 + hair, 0}},
      {"a hair right of a node", {WalkX0 + 0.5, WalkY0 + 1 - hair, 0}, {WalkX0 + 1.5, WalkY0 + 1 - hair, 0}},
      {"a hair past a node, steep", {WalkX0 + 1 + hair, WalkY0 + 0.1, 0}, {WalkX0 + 1 - hair, WalkY0 + 1.9, 0}},
      {"starting on an edge", {WalkX0 + 1, WalkY0 + 0.5, 0}, {WalkX0 + 1.7, WalkY0 + 0.6, 0}},
      {"starting a hair inside an edge", {WalkX0 + 1 + 1e-9, WalkY0 + 0.5, 0}, {WalkX0 + 1.7, WalkY0 + 0.6, 0}},
      {"ending on an edge", {WalkX0 + 0.2, WalkY0 + 0.3, 0}, {WalkX0 + 2, WalkY0 + 0.7, 0}},
      {"ending on a node", {WalkX0 + 0.2, WalkY0 + 0.3, 0}, {WalkX0 + 2, WalkY0 + 1, 0}},
      {"from a node", {WalkX0 + 4, WalkY0 + 1, 0}, {WalkX0 + 4.6, WalkY0 + 2.3, 0}},
      {"start and end in one triangle", {WalkX0 + 0.6, WalkY0 + 0.1, 0}, {WalkX0 + 0.9, WalkY0 + 0.3, 0}},
      {"across the hole", {WalkX0 + 0.5, WalkY0 + 1.4, 0}, {WalkX0 + 4.5, WalkY0 + 1.7, 0}},
      {"from outside", {WalkX0 - 2, WalkY0 + 2.2, 0}, {WalkX0 + 2.5, WalkY0 + 2.6, 0}},
      {"out of the surface", {WalkX0 + 4.5, WalkY0 + 2.5, 0}, {WalkX0 + 7, WalkY0 + 2.9, 0}},
      {"across the bay, out and back", {WalkX0 + 0.5, WalkY0 + 3.5, 0}, {WalkX0 + 4.5, WalkY0 + 3.6, 0}},
      {"wholly outside", {WalkX0 - 3, WalkY0, 0}, {WalkX0 - 1, WalkY0 + 4, 0}},
      {"no length", {WalkX0 + 1.5, WalkY0 + 0.5, 0}, {WalkX0 + 1.5, WalkY0 + 0.5, 0}},
  };
  TSectionWalk walk(*tin.Elements);
  for (const TWalkCase& c : cases) ExpectSameCrossings(tin, walk, c.Start, c.End, c.Name);
  // Backwards too: the other triangle of each edge is met first.
  for (const TWalkCase& c : cases) ExpectSameCrossings(tin, walk, c.End, c.Start, std::string(c.Name) + ", backwards");
}

// An elevation changed in place after the walk's mesh was built (nothing
// told the list) shows in the crossings' z, as it does in the list's.
TEST(SectionWalk, ElevationsAreReadFromTheNodes) {
  TTinLists tin;
  WalkGridWithout(tin, 4, 4, [](int, int) { return false; });
  TSectionWalk walk(*tin.Elements);
  const TCoOrd a{WalkX0 + 0.3, WalkY0 + 2.2, 0}, b{WalkX0 + 3.8, WalkY0 + 2.6, 0};
  ExpectSameCrossings(tin, walk, a, b, "before");
  for (int i = 10; i < 15; ++i) tin.At(i)->CoOrd.z += 5;
  ExpectSameCrossings(tin, walk, a, b, "after an edit");
}

// The points taken into a section refuse a point within 1e-4 in x and y of
// any taken before, as a scan of them would: points crowded round cell
// sides (the table looks into a neighbouring cell only near a side), at map
// coordinates and about the origin, then the same after a clear.
TEST(SectionPoints, RefusesWhatAScanRefusesRoundCellSides) {
  std::mt19937_64 engine(8);
  std::uniform_int_distribution<int> cell(-3, 3);
  std::uniform_real_distribution<double> off(-1.6e-4, 1.6e-4);
  TSectionPoints taken;
  for (const double x0 : {WalkX0, 0.0, -WalkX0})
    for (int round = 0; round < 2; ++round) {
      taken.Clear();
      std::vector<TCoOrd> scan;
      for (int i = 0; i < 3000; ++i) {
        const TCoOrd p{x0 + cell(engine) * 1e-3 + off(engine), 7 * x0 + cell(engine) * 1e-3 + off(engine), 0};
        bool near = false;
        for (const TCoOrd& q : scan) near = near || q.Coincident2D(p, TSectionPoints::Tolerance);
        ASSERT_EQ(taken.Take(p), !near) << "x0 " << x0 << " point " << i;
        if (!near) scan.push_back(p);
      }
    }
}

// Points that move on along a line, as a section's do, then come back near
// points taken long before, sit exactly a tolerance beyond the others, or
// are not numbers: each taken or refused as a scan of the points taken
// would, both ways along the line and at map coordinates.
TEST(SectionPoints, PointsMovingOnAndComingBackAsAScanDecides) {
  const double tol = TSectionPoints::Tolerance;
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct TSequence {
    const char* Name;
    std::vector<TCoOrd> Points;
  };
  std::vector<TSequence> sequences;
  for (const double x0 : {0.0, WalkX0})
    for (const double direction : {1.0, -1.0}) {
      TSequence along{"along a line and back", {}};
      for (int i = 0; i < 200; ++i) {
        const TCoOrd p{x0 + direction * 0.01 * i, 7 * x0 - direction * 0.003 * i, 0};
        along.Points.push_back(p);
        along.Points.push_back({p.x + 0.5 * tol, p.y - 0.5 * tol, 1});  // met again from the other triangle
      }
      // Back over the first points: on them, a hair off, just clear of them.
      for (int i = 0; i < 20; ++i) {
        const double x = x0 + direction * 0.01 * i, y = 7 * x0 - direction * 0.003 * i;
        along.Points.push_back({x, y + 0.9 * tol, 0});
        along.Points.push_back({x + 1.5 * tol, y, 0});
        along.Points.push_back({x - direction * 0.005, y, 0});
      }
      sequences.push_back(along);
      // Exactly a tolerance beyond the box on each side, the last point
      // taken being elsewhere.
      TSequence edge{"a tolerance beyond the box", {{x0, 7 * x0, 0}, {x0 + 5, 7 * x0 + 5, 0}}};
      for (const TCoOrd& d : {TCoOrd{tol, 0, 0}, TCoOrd{-tol, 0, 0}, TCoOrd{0, tol, 0}, TCoOrd{0, -tol, 0},
                              TCoOrd{5 + tol, 5, 0}, TCoOrd{5, 5 + tol, 0}, TCoOrd{2 * tol, 0, 0}})
        edge.Points.push_back({x0 + d.x, 7 * x0 + d.y, 0});
      sequences.push_back(edge);
    }
  sequences.push_back({"not numbers",
                       {{nan, 0, 0}, {nan, 0, 0}, {0, 0, 0}, {0, nan, 0}, {1, 1, 0}, {nan, nan, 0}, {inf, 0, 0},
                        {inf, 0, 0}, {-inf, 1, 0}, {1, 1 + 0.5 * tol, 0}, {0, 0, 0}}});
  TSectionPoints taken;
  for (const TSequence& sequence : sequences) {
    taken.Clear();
    std::vector<TCoOrd> scan;
    for (std::size_t i = 0; i < sequence.Points.size(); ++i) {
      const TCoOrd& p = sequence.Points[i];
      bool near = false;
      for (const TCoOrd& q : scan) near = near || q.Coincident2D(p, tol);
      ASSERT_EQ(taken.Coincident(p), near) << sequence.Name << " point " << i;
      ASSERT_EQ(taken.Take(p), !near) << sequence.Name << " point " << i;
      if (!near) scan.push_back(p);
    }
    ASSERT_EQ(taken.Taken().size(), scan.size()) << sequence.Name;
    for (std::size_t i = 0; i < scan.size(); ++i)
      EXPECT_EQ(std::memcmp(&taken.Taken()[i], &scan[i], sizeof(TCoOrd)), 0) << sequence.Name << " point " << i;
  }
}
