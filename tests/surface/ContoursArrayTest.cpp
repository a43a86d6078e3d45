#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "core/Exceptions.h"
#include "core/Parallel.h"
#include "surface/ContoursArray.h"
#include "surface/ElementSurface.h"
#include "tests/surface/ElementTestSupport.h"

namespace {

TContourEdge Edge(double x0, double y0, double x1, double y1, double z = 0) {
  return {TCoOrd{x0, y0, z}, TCoOrd{x1, y1, z}};
}

std::vector<double> Levels(const TContoursArray& Array) {
  std::vector<double> levels;
  for (int k = 0; k < Array.Count(); ++k) levels.push_back(Array.Items(k).Elevation);
  return levels;
}

std::vector<std::pair<double, double>> Plan(const TPolyLine& Line) {
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < Line.Count(); ++i) points.emplace_back(Line.Items(i).x, Line.Items(i).y);
  return points;
}

double PlanLength(const TPolyLine& Line) {
  double length = 0;
  for (int i = 1; i < Line.Count(); ++i) length += Line.Items(i - 1).Dist2D(Line.Items(i));
  return length;
}

// A square grid of surface triangles over z = Height(x, y), each cell cut by
// its rising diagonal, and the contour pipeline the triangle list runs over
// it: every level cut from every triangle as Single drawing records, filed by
// their z, joined, exported.
class TGridTin {
 public:
  TGridTin(int Cells, double Spacing, double X0, double Y0, const std::function<double(double, double)>& Height) {
    std::vector<TNodeSurface*> nodes;
    for (int j = 0; j <= Cells; ++j)
      for (int i = 0; i <= Cells; ++i) {
        const double x = X0 + i * Spacing, y = Y0 + j * Spacing;
        nodes.push_back(FPiece.Node({x, y, Height(i * Spacing, j * Spacing)}));
      }
    const auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (Cells + 1) + i)]; };
    for (int j = 0; j < Cells; ++j)
      for (int i = 0; i < Cells; ++i) {
        FTriangles.push_back(FPiece.Triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
        FTriangles.push_back(FPiece.Triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
      }
    for (TNodeSurface* node : nodes) {
      FLo = std::min(FLo, static_cast<double>(static_cast<float>(node->CoOrd.z)));
      FHi = std::max(FHi, static_cast<double>(static_cast<float>(node->CoOrd.z)));
    }
  }

  // The lines of each level, level by level.
  std::vector<std::unique_ptr<TListPolyLine>> ContourLevels(double Interval) {
    TContoursArray contours(Interval, FLo, FHi);
    std::atomic<int> lost{0};
    // One task per level, each adding only to its own level.
    ParallelFor(0, contours.Count(), [&](int64_t k) {
      const double level = contours.MinElevation() + static_cast<double>(k) * Interval;
      for (TElementSurface* triangle : FTriangles)
        for (const TContourLine& line : triangle->GetContourElevation(-1, level))
          if (!contours.AddEdge(line.ToEdgeCoOrds())) ++lost;
    });
    EXPECT_EQ(lost, 0) << "segments were lost";
    contours.GenerateContours();
    std::vector<std::unique_ptr<TListPolyLine>> levels;
    for (int k = 0; k < contours.Count(); ++k) levels.push_back(std::move(contours.Items(k).Contours));
    return levels;
  }

 private:
  ElementTest::TTinPiece FPiece;
  std::vector<TElementSurface*> FTriangles;
  double FLo = std::numeric_limits<double>::infinity(), FHi = -std::numeric_limits<double>::infinity();
};

}  // namespace

// --- Levels

TEST(ContoursArray, LevelsAreTheMultiplesOfTheIntervalBetweenTheBounds) {
  struct TCase {
    double Interval, Lo, Hi;
    std::vector<double> Levels;
    double Min, Max;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const TCase cases[] = {
      {5, 12, 38, {15, 20, 25, 30, 35}, 15, 35},
      {5, 11, 14, {}, 15, 10},  // no multiple between the bounds
      {2, -3, 3, {-2, 0, 2}, -2, 2},
      {1, 100, 103, {100, 101, 102, 103}, 100, 103},  // bounds on multiples are levels
      {1, 100.2, 103.7, {101, 102, 103}, 101, 103},
      {0, 1, 10, {}, 0, 0},  // no interval: no levels, and no division by zero
      {-1, 1, 10, {}, 0, 0},
      {nan, 1, 10, {}, 0, 0},
      {1, nan, 10, {}, 0, 0},
      {1e-6, 0, 1e4, {}, 0, 0},  // the upper bound's quotient leaves the 32-bit integers
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Interval << " " << c.Lo << " " << c.Hi);
    const TContoursArray contours(c.Interval, c.Lo, c.Hi);
    EXPECT_EQ(Levels(contours), c.Levels);
    EXPECT_EQ(contours.MinElevation(), c.Min);
    EXPECT_EQ(contours.MaxElevation(), c.Max);
  }
}

TEST(ContoursArray, SetElevationsReplacesTheLevels) {
  TContoursArray contours(5, 12, 38);
  contours.AddEdge(2, Edge(0, 0, 1, 0, 25));
  contours.SetElevations(2, -3, 3);
  EXPECT_EQ(Levels(contours), (std::vector<double>{-2, 0, 2}));
  EXPECT_EQ(contours.Items(1).Edges.Count(), 0);
  EXPECT_THROW(contours.Items(3), EArgumentOutOfRange);
}

// --- Filing

TEST(ContoursArray, AddEdgeFilesASegmentUnderTheLevelItsEndsLieOn) {
  struct TCase {
    double z0, z1;
    int Level;  // -1: ignored
  };
  const TCase cases[] = {
      {20, 20, 1},
      {15, 15, 0},
      {35, 35, 4},
      // A level edge of the cut may lie up to 1e-5 off the level; its
      // segment belongs to the line and must not leave a gap.
      {20, 20.0000001, 1},
      {20, 20 + 9e-6, 1},
      {14.999, 14.999, -1},  // below the lowest level
      {35.001, 35.001, -1},  // above the highest
      {40, 40, -1},
      {20, 20.5, -1},  // not level
      {20, 25, -1},    // two levels
      {22.5, 22.5, -1},
      {std::numeric_limits<double>::quiet_NaN(), 20, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.z0 << " " << c.z1);
    TContoursArray contours(5, 12, 38);
    const TContourEdge edge{TCoOrd{0, 0, c.z0}, TCoOrd{1, 0, c.z1}};
    EXPECT_EQ(contours.AddEdge(edge), c.Level >= 0);
    for (int k = 0; k < contours.Count(); ++k) EXPECT_EQ(contours.Items(k).Edges.Count(), k == c.Level ? 1 : 0);
  }
}

TEST(ContoursArray, SinglePointsOfALevelJustAboveTheirSingleAreFiled) {
  // 7 x 0.1 rounds to a Single below it: contour points carry that Single
  // as z, below the lowest level itself.
  TContoursArray contours(0.1, 0.65, 1.0);
  ASSERT_EQ(contours.Count(), 4);
  const double level = contours.MinElevation();
  const double z = static_cast<float>(level);
  ASSERT_LT(z, level);
  EXPECT_TRUE(contours.AddEdge({TCoOrd{0, 0, z}, TCoOrd{1, 1, z}}));
  EXPECT_EQ(contours.Items(0).Edges.Count(), 1);
  // Single arithmetic along an edge may land a point one Single step off
  // its level.
  TContoursArray high(0.5, 1200, 1300);
  const double zHigh = std::nextafter(1234.5f, 2000.0f);
  EXPECT_TRUE(high.AddEdge({TCoOrd{0, 0, zHigh}, TCoOrd{1, 1, 1234.5}}));
  EXPECT_EQ(high.Items(69).Edges.Count(), 1);
}

TEST(ContoursArray, AddEdgeToALevelTakesTheSegmentAsCut) {
  TContoursArray contours(5, 12, 38);
  contours.AddEdge(3, Edge(0, 0, 1, 0, 17.3));
  EXPECT_EQ(contours.Items(3).Edges.Count(), 1);
  EXPECT_THROW(contours.AddEdge(5, Edge(0, 0, 1, 0)), EArgumentOutOfRange);
  EXPECT_THROW(contours.AddEdge(-1, Edge(0, 0, 1, 0)), EArgumentOutOfRange);
  TContoursArray none(5, 11, 14);
  EXPECT_FALSE(none.AddEdge(Edge(0, 0, 1, 0, 15)));
}

// --- Joining

TEST(ListEdgeCoOrds, SegmentsJoinThroughTheirSharedEnds) {
  using TPlan = std::vector<std::pair<double, double>>;
  struct TCase {
    const char* Name;
    std::vector<TContourEdge> Edges;
    std::vector<TPlan> Lines;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const TCase cases[] = {
      {"chain with a point segment",
       {Edge(0, 0, 1, 0), Edge(1, 0, 2, 1), Edge(5, 5, 5, 5)},
       {{{0, 0}, {1, 0}, {2, 1}}}},
      {"apart", {Edge(0, 0, 1, 0), Edge(3, 3, 4, 4)}, {{{3, 3}, {4, 4}}, {{0, 0}, {1, 0}}}},
      // Grown at both ends from the last segment, whatever the directions.
      {"mixed directions",
       {Edge(1, 0, 0, 0), Edge(2, 0, 3, 0), Edge(1, 0, 2, 0)},
       {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}},
      {"ring",
       {Edge(0, 0, 1, 0), Edge(1, 1, 0, 1), Edge(1, 0, 1, 1), Edge(0, 1, 0, 0)},
       {{{0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
      // A node at the level and a level edge give the same piece again,
      // either way round; it is drawn once, never doubled back.
      {"repeats",
       {Edge(0, 0, 1, 0), Edge(1, 0, 0, 0), Edge(1, 0, 2, 0), Edge(0, 0, 1, 0)},
       {{{0, 0}, {1, 0}, {2, 0}}}},
      {"near points within 1e-5", {Edge(0, 0, 1, 0), Edge(2, 2, 2 + 5e-6, 2 - 5e-6)}, {{{0, 0}, {1, 0}}}},
      // Pieces from two sources that miss by rounding still join.
      {"near miss",
       {Edge(0, 0, 1, 0), Edge(1 + 5e-6, -5e-6, 2, 0)},
       {{{0, 0}, {1 + 5e-6, -5e-6}, {2, 0}}}},
      {"near miss closing a ring",
       {Edge(0, 0, 1, 0), Edge(1, 0, 1, 1), Edge(1, 1, 0, 1e-6)},
       {{{0, 0}, {1, 0}, {1, 1}, {0, 1e-6}}}},
      // A crossing a hair from a node gives a piece too short to keep; the
      // line goes on across the gap it leaves.
      {"gap of a dropped piece",
       {Edge(0, 0, 1, 0), Edge(1, 0, 1 + 5e-6, 0), Edge(1 + 5e-6, 0, 2, 0)},
       {{{0, 0}, {1 + 5e-6, 0}, {2, 0}}}},
      {"not finite", {Edge(0, 0, nan, 0), Edge(0, 0, 1, 0)}, {{{0, 0}, {1, 0}}}},
      {"negative zero", {Edge(0, 0, 1, 0), Edge(-0.0, -0.0, 0, 1)}, {{{1, 0}, {0, 0}, {0, 1}}}},
      {"nothing", {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TListEdgeCoOrds list;
    list.AddEdgeCoOrds(c.Edges);
    const std::unique_ptr<TListPolyLine> lines = list.GetPolyLines();
    EXPECT_EQ(list.Count(), 0);
    std::vector<TPlan> got;
    for (const TPolyLine* line : *lines) got.push_back(Plan(*line));
    EXPECT_EQ(got, c.Lines);
  }
}

TEST(ListEdgeCoOrds, EveryBranchOfAJunctionIsKeptOnce) {
  // Four arms meet at the origin (a saddle cut at its own level).
  TListEdgeCoOrds list;
  const std::vector<TContourEdge> arms{Edge(0, 0, 2, 0), Edge(-2, 0, 0, 0), Edge(0, 0, 0, 2), Edge(0, -2, 0, 0),
                                       Edge(2, 0, 3, 0)};
  list.AddEdgeCoOrds(arms);
  const std::unique_ptr<TListPolyLine> lines = list.GetPolyLines();
  std::set<std::pair<std::pair<double, double>, std::pair<double, double>>> pieces;
  double length = 0;
  for (const TPolyLine* line : *lines) {
    length += PlanLength(*line);
    for (int i = 1; i < line->Count(); ++i) {
      auto a = std::make_pair(line->Items(i - 1).x, line->Items(i - 1).y);
      auto b = std::make_pair(line->Items(i).x, line->Items(i).y);
      pieces.insert(std::minmax(a, b));
    }
  }
  EXPECT_EQ(lines->Count(), 2);
  EXPECT_EQ(pieces.size(), arms.size());
  EXPECT_DOUBLE_EQ(length, 9);
}

// --- Generating and exporting

TEST(ContoursArray, ExportHandsOverTheLinesLevelByLevel) {
  TContoursArray contours(1, 0, 1);
  contours.AddEdge(Edge(0, 0, 1, 0, 1));
  contours.AddEdge(Edge(5, 0, 6, 0, 0));
  contours.AddEdge(Edge(0, 5, 1, 5, 1));
  // Before the lines are made there is nothing to hand over.
  EXPECT_EQ(contours.ExportContours()->Count(), 0);
  contours.GenerateContours();
  EXPECT_EQ(contours.Items(0).Edges.Count(), 0);
  const std::unique_ptr<TListPolyLine> lines = contours.ExportContours();
  ASSERT_EQ(lines->Count(), 3);
  EXPECT_EQ(lines->Items(0)->First().z, 0);
  EXPECT_EQ(lines->Items(1)->First().z, 1);
  EXPECT_EQ(lines->Items(2)->First().z, 1);
  EXPECT_EQ(contours.Items(0).Contours->Count(), 0);
  EXPECT_EQ(contours.Items(1).Contours->Count(), 0);
  EXPECT_EQ(contours.ExportContours()->Count(), 0);
}

// --- Terrains

TEST(ContoursArray, APlaneContoursToOneStraightLinePerLevel) {
  // Whole-number nodes of z = x + 2y: every level passes through nodes, and
  // the cut gives zero-length and repeated pieces there.
  TGridTin tin(6, 1, 0, 0, [](double x, double y) { return x + 2 * y; });
  const auto levels = tin.ContourLevels(1);
  ASSERT_EQ(levels.size(), 19u);
  for (std::size_t k = 1; k + 1 < levels.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(levels[k]->Count(), 1);
    const TPolyLine& line = *levels[k]->Items(0);
    EXPECT_FALSE(line.Closed());
    for (int i = 0; i < line.Count(); ++i) {
      const TCoOrd& p = line.Items(i);
      // Crossings inside an edge are Singles.
      EXPECT_NEAR(p.x + 2 * p.y, static_cast<double>(k), 1e-5);
      EXPECT_EQ(p.z, static_cast<double>(k));
    }
    // Straight: the line's length is the distance between its ends.
    EXPECT_NEAR(PlanLength(line), line.First().Dist2D(line.Last()), 1e-5);
  }
  // The corners are single nodes: no line.
  EXPECT_EQ(levels.front()->Count(), 0);
  EXPECT_EQ(levels.back()->Count(), 0);
}

TEST(ContoursArray, AConeContoursToClosedCircles) {
  const double spacing = 0.5;
  TGridTin tin(40, spacing, 0, 0, [](double x, double y) { return 100 - std::hypot(x - 10, y - 10); });
  const auto levels = tin.ContourLevels(1);
  ASSERT_EQ(levels.size(), 15u);  // 86 .. 100
  for (std::size_t k = 0; k < levels.size(); ++k) {
    const double radius = 14.0 - static_cast<double>(k);
    if (radius < 1 || radius > 9) continue;  // the cone's corners, and its tip
    SCOPED_TRACE(radius);
    ASSERT_EQ(levels[k]->Count(), 1);
    const TPolyLine& ring = *levels[k]->Items(0);
    EXPECT_TRUE(ring.Closed());
    for (int i = 0; i < ring.Count(); ++i) {
      const double r = std::hypot(ring.Items(i).x - 10, ring.Items(i).y - 10);
      // A chord of the cone lies inside it by at most spacing^2 / r.
      EXPECT_LE(r, radius + 1e-5);
      EXPECT_GE(r, radius - spacing * spacing / radius);
    }
    // The ring is a polygon in the circle; a few cells across it is close.
    if (radius >= 3) {
      EXPECT_NEAR(ring.Area2D(), std::numbers::pi * radius * radius, 0.02 * std::numbers::pi * radius * radius);
    }
  }
}

TEST(ContoursArray, ASaddleCutAtItsLevelKeepsBothCrossingLines) {
  TGridTin tin(6, 1, 0, 0, [](double x, double y) { return (x - 3) * (y - 3); });
  const auto levels = tin.ContourLevels(1);
  ASSERT_EQ(levels.size(), 19u);  // -9 .. 9
  // The level of the saddle runs along both axes through it; the two
  // triangles at the saddle that lie flat at the level add their diagonals.
  const TListPolyLine& cross = *levels[9];
  double length = 0;
  for (const TPolyLine* line : cross) {
    length += PlanLength(*line);
    for (int i = 0; i < line->Count(); ++i)
      EXPECT_TRUE(line->Items(i).x == 3 || line->Items(i).y == 3) << line->Items(i).x << " " << line->Items(i).y;
  }
  EXPECT_DOUBLE_EQ(length, 12 + 2 * std::numbers::sqrt2);
  EXPECT_LE(cross.Count(), 4);
  // Either side of it, the two branches of a hyperbola.
  for (const int k : {8, 10}) {
    EXPECT_EQ(levels[static_cast<std::size_t>(k)]->Count(), 2);
    for (const TPolyLine* line : *levels[static_cast<std::size_t>(k)]) EXPECT_FALSE(line->Closed());
  }
}

TEST(ContoursArray, APlateauAtALevelContoursToItsRim) {
  // The middle 3 x 3 nodes stand at 10, the ground falls 2 per ring outside.
  TGridTin tin(6, 1, 0, 0, [](double x, double y) {
    const double ring = std::max(std::fabs(x - 3), std::fabs(y - 3));
    return ring <= 1 ? 10 : 10 - 2 * (ring - 1);
  });
  const auto levels = tin.ContourLevels(2);
  ASSERT_EQ(levels.size(), 3u);  // 6, 8, 10
  ASSERT_EQ(levels[2]->Count(), 1);
  const TPolyLine& rim = *levels[2]->Items(0);
  EXPECT_TRUE(rim.Closed());
  EXPECT_EQ(rim.Count(), 9);
  EXPECT_DOUBLE_EQ(std::fabs(rim.Area2D()), 4);
  EXPECT_DOUBLE_EQ(PlanLength(rim), 8);
}

TEST(ContoursArray, MapCoordinatesJoinOnTheirSinglePoints) {
  // Contour points are Singles: 0.5 apart at y = 7,000,000. The crossings
  // below are Singles already, so each point is known exactly.
  TGridTin tin(8, 4, 500000, 7000000, [](double x, double) { return x / 4; });
  const auto levels = tin.ContourLevels(0.5);
  ASSERT_EQ(levels.size(), 17u);
  const TListPolyLine& lines = *levels[5];  // 2.5: x = 500010
  ASSERT_EQ(lines.Count(), 1);
  std::set<double> ys;
  for (int i = 0; i < lines.Items(0)->Count(); ++i) {
    const TCoOrd& p = lines.Items(0)->Items(i);
    EXPECT_EQ(p.x, 500010.0);
    EXPECT_EQ(p.z, 2.5);
    ys.insert(p.y);
  }
  std::set<double> expected;
  for (int m = 0; m <= 16; ++m) expected.insert(7000000.0 + 2 * m);
  EXPECT_EQ(ys, expected);
  // Through a column of nodes, whose edges lie on the level.
  const TListPolyLine& nodes = *levels[4];  // 2: x = 500008
  ASSERT_EQ(nodes.Count(), 1);
  ASSERT_EQ(nodes.Items(0)->Count(), 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(nodes.Items(0)->Items(i).x, 500008.0);
}
