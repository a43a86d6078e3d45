// Slope vectors and the vectors laid along a deposition line: where the
// vectors go on open and closed strings, the corner vector of a bend, the
// point under a point on an edge's surface line, the climb and the drawn
// line of one vector, the upstream limit against a hand calculation and the
// crossing test against shapely, and the stored layouts of vectors, slope
// lists and edge lists at their version gates.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <string>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "tests/deposition/geometry/SlopeVectorTestSupport.h"
#include "tests/deposition/inputs/InputsTestSupport.h"
#include "tests/support/ExternalProgram.h"

namespace SlopeVectorTest {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

int CornerCount(const TListDepositionVectorSlope& List) {
  int corners = 0;
  for (int i = 0; i < List.Count(); ++i) corners += dynamic_cast<TVectorDepositionSlopeCorner*>(List.SlopeVector(i)) ? 1 : 0;
  return corners;
}

TEST(VectorsAlongString, WhereTheVectorsGo) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<double, double>> Points;
    bool Closed;
    TVectorGenType GenType;
    int Vectors, Corners;
  };
  const TCase cases[] = {
      // 200 m edges at a spacing of 50: 4 intervals, 3 interior vectors each.
      {"open, three nodes", {{0, 0}, {200, 0}, {200, 200}}, false, vgtInterval, 9, 1},
      // The closing diagonal (283 m) has 6 intervals.
      {"closed triangle: a corner at every edge start, no end", {{0, 0}, {200, 0}, {200, 200}}, true, vgtInterval, 14, 3},
      {"five points per edge whatever its length", {{0, 0}, {120, 0}, {120, 300}}, false, vgtNoPoints, 13, 1},
      // The last node lies off the terrain: the edge to it has no surface
      // point there and makes only its corner (no vectors towards the
      // origin).
      {"a node off the terrain", {{0, 0}, {200, 0}, {200, 900}}, false, vgtInterval, 5, 1},
  };
  for (const TCase& c : cases) {
    TLine line(-100, -100, 300, 300, 25);
    line.Gen.GenType = c.GenType;
    line.Gen.Count = 5;
    line.Side = line.Direction = wsLeft;
    line.Build(c.Points, c.Closed);
    EXPECT_EQ(line.Vectors.Count(), c.Vectors) << c.Name;
    EXPECT_EQ(CornerCount(line.Vectors), c.Corners) << c.Name;
    for (int i = 0; i < line.Vectors.Count(); ++i) {
      const TDepositionVectorSlope* v = line.Vectors.SlopeVector(i);
      EXPECT_EQ(v->VectorList, &line.Vectors) << c.Name;
      EXPECT_NEAR(v->SurfaceCoOrd.z, 100, 1e-9) << c.Name << " " << i;
    }
  }
  // The first open case in order: plain start, interior, corner, interior,
  // plain end, each pointing to the left of its edge.
  TLine line(-100, -100, 300, 300, 25);
  line.Build({{0, 0}, {200, 0}, {200, 200}}, false);
  const double xs[] = {0, 50, 100, 150, 200, 200, 200, 200, 200};
  const double ys[] = {0, 0, 0, 0, 0, 50, 100, 150, 200};
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(line.Vectors.SlopeVector(i)->SurfaceCoOrd.x, xs[i], 1e-9) << i;
    EXPECT_NEAR(line.Vectors.SlopeVector(i)->SurfaceCoOrd.y, ys[i], 1e-9) << i;
  }
  EXPECT_TRUE(dynamic_cast<TVectorDepositionSlopeCorner*>(line.Vectors.SlopeVector(4)));
  EXPECT_EQ(line.Vectors.SlopeVector(1)->Vector, TVector3(0, 1, 0));
  EXPECT_EQ(line.Vectors.SlopeVector(6)->Vector, TVector3(-1, 0, 0));
}

// A corner's start vector walks from the corner's surface point in the
// triangle the corner's walk met there; once the terrain has been made
// again that triangle is gone, and the point is located on the new terrain.
TEST(VectorsAlongString, StartVectorsAfterTheTerrainWasMadeAgain) {
  TLine line(-100, -100, 300, 300, 25);
  line.Build({{0, 0}, {200, 0}, {200, 200}}, false);
  // The corners set again, so that they hold their walks over the old
  // terrain when the vectors are made (making them lets the walks go).
  line.Edges->SetCorners(&line.Terrain.Elements());
  line.Terrain.Elements().RemoveAll(nullptr);
  line.Terrain.Grid(16, 16, 25, -100, -100, [](double, double) { return 110; });
  const auto vectors = line.Edges->GenerateVectors(&line.Raises, &line.Terrain.Elements());
  int corners = 0;
  for (const auto& v : vectors) {
    if (!dynamic_cast<const TVectorDepositionSlopeCorner*>(v.get())) continue;
    ++corners;
    // From (200, 0) at 100 the side climbs 1 in 2 along the bend's vector
    // (-1, 1) to the new ground 10 higher, 20 along each edge's normal.
    EXPECT_TRUE(v->SurfaceIntersect);
    EXPECT_NEAR(v->SurfaceCoOrd.x, 180, 1e-6);
    EXPECT_NEAR(v->SurfaceCoOrd.y, 20, 1e-6);
    EXPECT_NEAR(v->SurfaceCoOrd.z, 110, 1e-9);
  }
  EXPECT_EQ(corners, 1);
}

// The same bits, NaN included.
bool SameBits(double A, double B) { return std::memcmp(&A, &B, sizeof A) == 0; }
bool SameBits(const TCoOrd& A, const TCoOrd& B) { return SameBits(A.x, B.x) && SameBits(A.y, B.y) && SameBits(A.z, B.z); }

// A corner's start vector made right after the corners takes what the
// corner's walk kept (the triangle it met, or that it met nothing from
// where it started); making the vectors lets that go, and vectors made
// again walk from the start. Both stand alike to the bit: walks that meet
// the terrain, walks that leave it first (nodes high above the ground near
// its edge, whose side slope falls behind them, off the terrain), and nodes
// whose template is no template (no walk).
TEST(VectorsAlongString, StartVectorsMadeWithTheCornersWalksStandAsWithout) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<double, double>> Points;
    double Above;
    bool NoTemplate;
    int Unmet;  // corners whose walk meets nothing
  };
  const TCase cases[] = {
      {"walks meet the terrain", {{10, 5}, {120, 8}, {200, 90}, {205, 200}}, 0, false, 0},
      {"walks leave the terrain first", {{280, -60}, {287, 40}, {284, 130}, {290, 210}}, 60, false, 2},
      {"no template", {{10, 5}, {120, 8}, {200, 90}}, 0, true, 0},
  };
  TVectorSlope broken;
  broken.AddData(TCoOrd(0, 0, 0));
  for (const TCase& c : cases) {
    TLine line(-100, -100, 300, 300, 25);
    line.Build(c.Points, false);
    for (int i = 0; i < line.Nodes.Count(); ++i) {
      auto* node = static_cast<TDepositionNodeLine*>(line.Nodes.GetNode(i));
      node->CoOrd.z = line.Ground + c.Above;
      if (c.NoTemplate) node->FSideSlope = &broken;
    }
    line.Edges->SetNormalVectors();
    line.Edges->SetCorners(&line.Terrain.Elements());
    int unmet = 0;
    for (int i = 1; i < line.Edges->Count(); ++i)
      unmet += line.Edges->EdgeAt(i)->Corner[0]->DepositionVector.SurfaceIntersect ? 0 : 1;
    ASSERT_EQ(unmet, c.Unmet) << c.Name;
    const auto kept = line.Edges->GenerateVectors(&line.Raises, &line.Terrain.Elements());
    const auto walked = line.Edges->GenerateVectors(&line.Raises, &line.Terrain.Elements());
    ASSERT_EQ(kept.size(), walked.size()) << c.Name;
    int corners = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
      const TDepositionVectorSlope &v = *kept[i], &w = *walked[i];
      const std::string at = std::string(c.Name) + ": vector " + std::to_string(i);
      corners += v.IsCorner() ? 1 : 0;
      EXPECT_EQ(v.IsCorner(), w.IsCorner()) << at;
      EXPECT_TRUE(SameBits(v.GetCoOrd(), w.GetCoOrd())) << at;
      EXPECT_TRUE(SameBits(v.SurfaceCoOrd, w.SurfaceCoOrd)) << at;
      EXPECT_TRUE(SameBits(v.NodeCoOrd, w.NodeCoOrd)) << at;
      EXPECT_TRUE(SameBits(v.EndCoOrd, w.EndCoOrd)) << at;
      EXPECT_TRUE(SameBits(v.StartChainage, w.StartChainage)) << at;
      EXPECT_TRUE(SameBits(v.StartElevation(), w.StartElevation())) << at;
      EXPECT_EQ(v.SurfaceIntersect, w.SurfaceIntersect) << at;
      EXPECT_EQ(v.MinElevation(), w.MinElevation()) << at;
      EXPECT_EQ(v.MaxElevation(), w.MaxElevation()) << at;
      EXPECT_EQ(v.RaiseElevation(), w.RaiseElevation()) << at;
    }
    EXPECT_EQ(corners, static_cast<int>(c.Points.size()) - 2) << c.Name;
  }
}

// A corner made again in place, after nothing changed, after the terrain
// was made again or after its node moved, stands where a fresh corner
// stands (nothing it held of the old terrain's triangles, which are freed,
// is read). The nodes lie inside triangles, off their sides.
TEST(EdgeCorner, MadeAgainInPlaceStandsAsAFreshCorner) {
  struct TCase {
    const char* Name;
    bool TerrainAgain;
    double MoveX, MoveY;
  };
  const TCase cases[] = {
      {"nothing changed", false, 0, 0},
      {"the terrain made again 10 higher", true, 0, 0},
      {"the bend's node moved into another triangle", false, 31, 17},
      {"the bend's node moved within its triangle", false, 2, 1},
  };
  const auto remake = [](TLine& Line) {
    Line.Terrain.Elements().RemoveAll(nullptr);
    Line.Terrain.Grid(16, 16, 25, -100, -100, [](double, double) { return 110; });
  };
  const auto same = [](double A, double B) { return A == B || (std::isnan(A) && std::isnan(B)); };
  for (const TCase& c : cases) {
    const std::vector<std::pair<double, double>> before{{10, 5}, {205, 3}, {210, 190}};
    std::vector<std::pair<double, double>> after = before;
    after[1].first += c.MoveX;
    after[1].second += c.MoveY;
    TLine line(-100, -100, 300, 300, 25);
    line.Build(before, false);
    if (c.TerrainAgain) remake(line);
    for (int i = 0; i < line.Nodes.Count(); ++i)
      line.Nodes.GetNode(i)->CoOrd = TCoOrd(after[static_cast<size_t>(i)].first, after[static_cast<size_t>(i)].second, 100);
    line.Edges->SetNormalVectors();
    line.Edges->SetCorners(&line.Terrain.Elements());
    TLine fresh(-100, -100, 300, 300, 25);
    if (c.TerrainAgain) remake(fresh);
    fresh.Build(after, false);
    ASSERT_EQ(line.Edges->Count(), fresh.Edges->Count()) << c.Name;
    for (int i = 0; i < line.Edges->Count(); ++i)
      for (int k = 0; k < 2; ++k) {
        const TCornerVector& v = line.Edges->EdgeAt(i)->Corner[k]->DepositionVector;
        const TCornerVector& w = fresh.Edges->EdgeAt(i)->Corner[k]->DepositionVector;
        EXPECT_EQ(v.SurfaceIntersect, w.SurfaceIntersect) << c.Name << " edge " << i << " corner " << k;
        EXPECT_TRUE(same(v.SurfaceCoOrd.x, w.SurfaceCoOrd.x) && same(v.SurfaceCoOrd.y, w.SurfaceCoOrd.y) &&
                    same(v.SurfaceCoOrd.z, w.SurfaceCoOrd.z))
            << c.Name << " edge " << i << " corner " << k;
        if (c.TerrainAgain) { EXPECT_NEAR(v.SurfaceCoOrd.z, 110, 1e-9) << c.Name << " edge " << i << " corner " << k; }
      }
  }
}

// The corners of a line set in one pass stand as corners set one by one:
// nodes with different templates (and one that is no template) and
// different raise records side by side, so that an answer of one template
// or record kept for the next corner shows. The two corners at a node take
// one walk where their templates agree; the line is set again after its
// templates change (corners that took one walk then walk apart, and the
// others together), and every corner still stands as one set alone.
TEST(EdgeCorner, CornersSetTogetherStandAsEachAlone) {
  TLine line(-100, -100, 300, 300, 25);
  TVectorSlope steep{1.0};
  // A single point: not a valid template, so no walk.
  TVectorSlope broken;
  broken.AddData(TCoOrd(0, 0, 0));
  const std::vector<std::pair<double, double>> points{{10, 5}, {80, 7}, {150, 3}, {205, 40}, {210, 120}, {215, 190}};
  line.Build(points, false);
  TRaiseElev* tops[] = {line.Target, line.Record, line.Record, line.Target, line.Target, line.Record};
  struct TPass {
    const char* Name;
    std::array<TVectorSlope*, 6> Slopes;
  };
  const TPass passes[] = {
      {"mixed", {&line.Slope, &line.Slope, &steep, &steep, &broken, &line.Slope}},
      {"one template", {&line.Slope, &line.Slope, &line.Slope, &line.Slope, &line.Slope, &line.Slope}},
      {"mixed again", {&steep, &line.Slope, &steep, &broken, &broken, &line.Slope}},
  };
  TListElementSurface& elements = line.Terrain.Elements();
  const TTwoDEdgeList* boundary = TListEdgeDeposition::CornerBoundary(&elements);
  ASSERT_NE(boundary, nullptr);
  for (const TPass& pass : passes) {
    for (int i = 0; i < line.Nodes.Count(); ++i) {
      auto* node = static_cast<TDepositionNodeLine*>(line.Nodes.GetNode(i));
      node->FSideSlope = pass.Slopes[static_cast<size_t>(i)];
      node->FRaiseElev = tops[i];
    }
    line.Edges->SetCorners(&elements);
    for (int i = 0; i < line.Edges->Count(); ++i) {
      TEdgeDeposition* e = line.Edges->EdgeAt(i);
      TVectorSlope* slope = e->GetDepositionNode(0)->FSideSlope;
      for (int k = 0; k < 2; ++k) {
        TEdgeCorner alone(k == 0 ? e->PreviousEdge() : e, k == 0 ? e : e->NextEdge(), nullptr);
        alone.SetDepositionNode(e->GetDepositionNode(k), slope, boundary, &elements);
        const TCornerVector& v = e->Corner[static_cast<size_t>(k)]->DepositionVector;
        const TCornerVector& w = alone.DepositionVector;
        const std::string at = std::string(pass.Name) + ": edge " + std::to_string(i) + " corner " + std::to_string(k);
        EXPECT_TRUE(SameBits(v.SurfaceCoOrd, w.SurfaceCoOrd)) << at;
        EXPECT_EQ(v.SurfaceIntersect, w.SurfaceIntersect) << at;
        EXPECT_EQ(v.SideSlope, w.SideSlope) << at;
        EXPECT_EQ(v.RaiseElev, w.RaiseElev) << at;
      }
    }
  }
}

// Vectors whose end points are left to the limits that follow stand, once
// the limits are set, as vectors made with their end points, each ending
// at the point of its maximum; every third vector has no raise record and
// keeps the maximum it was made with.
TEST(VectorsAlongString, EndPointsLeftToTheLimits) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<double, double>> Points;
    bool Closed;
  };
  const TCase cases[] = {
      {"open, a bend", {{0, 0}, {200, 0}, {200, 200}}, false},
      {"closed triangle", {{0, 0}, {200, 0}, {200, 200}}, true},
      {"a node off the terrain", {{0, 0}, {200, 0}, {200, 900}}, false},
      {"facing sides that limit each other", {{0, 0}, {200, 0}, {200, 60}, {0, 60}}, false},
  };
  for (const TCase& c : cases) {
    TLine line(-100, -100, 300, 300, 25);
    line.Build(c.Points, c.Closed);
    TListElementSurface& elements = line.Terrain.Elements();
    const auto limited = [&](bool LimitsFollow) {
      auto list = std::make_unique<TListDepositionVectorSlope>(vtVectorBoundary, &line.Raises);
      list->EdgeList = line.Edges.get();
      list->AssignVectors(line.Edges->GenerateVectors(&line.Raises, &elements, LimitsFollow));
      for (int i = 0; i < list->Count(); ++i) list->Vector(i)->RaiseElev = i % 3 == 2 ? nullptr : line.Record;
      list->Closed = c.Closed;
      list->SetVectorLimits(line.Edges.get(), &elements);
      return list;
    };
    const auto found = limited(false), left = limited(true);
    ASSERT_EQ(found->Count(), left->Count()) << c.Name;
    ASSERT_GT(found->Count(), 0) << c.Name;
    for (int i = 0; i < found->Count(); ++i) {
      const TDepositionVectorSlope& v = *found->SlopeVector(i);
      const TDepositionVectorSlope& w = *left->SlopeVector(i);
      EXPECT_EQ(v.MaxElevation(), w.MaxElevation()) << c.Name << " " << i;
      EXPECT_TRUE(SameBits(v.EndCoOrd, w.EndCoOrd)) << c.Name << " " << i;
      EXPECT_TRUE(SameBits(v.CoOrd(), w.CoOrd())) << c.Name << " " << i;
      EXPECT_TRUE(SameBits(v.SurfaceCoOrd, w.SurfaceCoOrd)) << c.Name << " " << i;
      EXPECT_TRUE(SameBits(v.NodeCoOrd, w.NodeCoOrd)) << c.Name << " " << i;
      EXPECT_TRUE(SameBits(v.StartChainage, w.StartChainage)) << c.Name << " " << i;
      EXPECT_TRUE(SameBits(w.EndCoOrd, w.CoOrdElevation(w.MaxElevation()))) << c.Name << " end of " << i;
    }
  }
}

TEST(EdgeCorner, BisectsTheBend) {
  TListNode3D nodes;
  TDepositionVectorData gen;
  TListEdgeDeposition edges(false, eoNone, dtNone, &gen, &nodes, nullptr, nullptr);
  auto edge = [&](TVector3 Normal) {
    auto* e = static_cast<TEdgeDeposition*>(edges.Add());
    e->NormalVector = Normal;
    return e;
  };
  const double r = std::sqrt(0.5);
  struct TCase {
    const char* Name;
    TVector3 Start, End;
    bool HasStart, HasEnd;
    TVector3 Expected;
  };
  const TCase cases[] = {
      {"straight on", {0, 1, 0}, {0, 1, 0}, true, true, {0, 1, 0}},
      {"right angle: sqrt 2 along the bisector", {0, 1, 0}, {-1, 0, 0}, true, true, {-1, 1, 0}},
      {"45 degrees", {0, 1, 0}, {-r, r, 0}, true, true, {-r / (1 + r), 1, 0}},
      {"hairpin: the start edge's normal", {0, 1, 0}, {0, -1, 0}, true, true, {0, 1, 0}},
      {"start of an open string", {0, 1, 0}, {1, 0, 0}, false, true, {1, 0, 0}},
      {"end of an open string", {0, 1, 0}, {1, 0, 0}, true, false, {0, 1, 0}},
  };
  for (const TCase& c : cases) {
    TEdgeDeposition* s = edge(c.Start);
    TEdgeDeposition* e = edge(c.End);
    TEdgeCorner corner(c.HasStart ? s : nullptr, c.HasEnd ? e : nullptr, nullptr);
    EXPECT_NEAR(corner.Vector.x, c.Expected.x, 1e-12) << c.Name;
    EXPECT_NEAR(corner.Vector.y, c.Expected.y, 1e-12) << c.Name;
    if (c.HasStart && c.HasEnd && c.Start.DotProduct(c.End) > -0.5) {
      // A step of t along the corner vector moves t away from both edges.
      EXPECT_NEAR(corner.Vector.DotProduct(c.Start), 1, 1e-12) << c.Name;
      EXPECT_NEAR(corner.Vector.DotProduct(c.End), 1, 1e-12) << c.Name;
    }
  }
}

TEST(EdgeDeposition, PointUnderAPointAndRange) {
  TListNode3D nodes;
  TDepositionVectorData gen;
  TListEdgeDeposition edges(false, eoNone, dtNone, &gen, &nodes, nullptr, nullptr);
  auto* e = static_cast<TEdgeDeposition*>(edges.Add());
  auto* a = static_cast<TNode3D*>(nodes.AddData({0, 0, 100}));
  auto* b = static_cast<TNode3D*>(nodes.AddData({100, 0, 110}));
  e->SetNode(0, a);
  e->SetNode(1, b);
  e->Vector = TVector3(1, 0, 0);
  e->NormalVector = TVector3(0, 1, 0);
  struct TCase {
    const char* Name;
    TCoOrd P;
    TCoOrd Expected;
    bool InRange;
  };
  const TCase cases[] = {
      {"over the edge", {25, 40, 0}, {25, 0, 102.5}, true},
      {"on a surface point's perpendicular", {100, -7, 0}, {100, 0, 110}, true},
      // Before the first surface point the rising line goes on falling.
      {"before the start", {-20, 5, 0}, {-20, 0, 98}, false},
      {"past the end", {150, 5, 0}, {150, 0, 115}, false},
  };
  for (const TCase& c : cases) {
    const TCoOrd r = e->VecNormalVecIntersect(c.P);
    EXPECT_NEAR(r.x, c.Expected.x, 1e-12) << c.Name;
    EXPECT_NEAR(r.y, c.Expected.y, 1e-12) << c.Name;
    EXPECT_NEAR(r.z, c.Expected.z, 1e-12) << c.Name;
    EXPECT_EQ(e->InSurfaceRange(c.P), c.InRange) << c.Name;
  }
  // A normal along the edge: the point itself.
  e->NormalVector = TVector3(1, 0, 0);
  EXPECT_EQ(e->VecNormalVecIntersect(TCoOrd(3, 4, 5)), TCoOrd(3, 4, 5));
  // Surface points one above the other: the first one's elevation.
  e->NormalVector = TVector3(0, 1, 0);
  b->CoOrd = TCoOrd(0, 0, 130);
  EXPECT_EQ(e->VecNormalVecIntersect(TCoOrd(0, 9, 0)).z, 100);
}

TEST(SlopeVector, ClimbNodeAndDrawnLine) {
  TLine line(-100, -100, 100, 100, 25);
  TVectorSlope slope(0.5);
  TDepositionVectorSlope v(wsLeft, wsLeft, vtVectorPoint, dtUpstream, TCoOrd(0, 0, 100), TVector3(0, 1, 0), &slope,
                           nullptr, nullptr, true, line.Terrain.Elements().GetElementCoOrd(TCoOrd(0, 0, 0)), nullptr,
                           120);
  EXPECT_EQ(v.SurfaceCoOrd, TCoOrd(0, 0, 100));
  EXPECT_EQ(v.MinElevation(), 100);
  EXPECT_EQ(v.EndCoOrd, TCoOrd(0, 40, 120));
  EXPECT_EQ(v.CoOrdElevation(105), TCoOrd(0, 10, 105));
  // At the surface point: no node run, node unshifted.
  v.SetNodeCoOrd();
  EXPECT_EQ(v.NodeCoOrd, TCoOrd(0, 0, 100));
  EXPECT_EQ(v.GenerateNode(nullptr, nullptr, nullptr, nullptr), nullptr);
  struct TCase {
    TDepositionType Type;
    double Shift;
  };
  for (const TCase& c : {TCase{dtUpstream, 0}, TCase{dtDownStreamEmbankment, -5}, TCase{dtCentreLineEmbankment, 5}}) {
    v.DepositionType = c.Type;
    v.SetRaiseElevation(110);
    v.SetNodeCoOrd();
    EXPECT_EQ(v.NodeCoOrd, TCoOrd(0, 20 + c.Shift, 110)) << c.Type;
  }
  // Drawn: from the surface point along the template to the maximum.
  std::vector<float> drawn = v.glGetCoOrds();
  ASSERT_GE(drawn.size(), 6u);
  EXPECT_EQ(std::vector<float>(drawn.end() - 3, drawn.end()), (std::vector<float>{0, 40, 120}));

  // A berm first (flat for 4, then 1 up over 2): finite, ends at the maximum.
  TVectorSlope berm;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {4.0, 0.0}, {6.0, 1.0}}) berm.Add(TCoOrd(x, y, 0));
  v.SetVectorSlope(&berm);
  drawn = v.glGetCoOrds();
  EXPECT_EQ(drawn.back(), 120.f);
  EXPECT_LT(drawn.size(), 3u * 100);
  // A template falling over its period would never reach the maximum:
  // straight up instead.
  TVectorSlope falling;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {2.0, 1.0}, {4.0, -1.0}}) falling.Add(TCoOrd(x, y, 0));
  v.SetVectorSlope(&falling);
  EXPECT_EQ(v.glGetCoOrds(), (std::vector<float>{0, 0, 100, 0, 0, 120}));
}

// A long rectangle D = 40 across: the facing sides (gradient 0.5) meet over
// the midline at 100 + 0.5 x 20 = 110, so the middle vectors stop at 105.
// Narrower (D = 16: 104) the clearance would put them below their start:
// they stay at 100. The same site 1000 below (an in-pit deposition, every
// elevation negative) gives the same limits 1000 lower.
TEST(VectorLimits, FacingSidesAgainstTheHandCalculation) {
  struct TCase {
    double Width, Ground, Expected;
  };
  for (const TCase& c : {TCase{40, 100, 105}, TCase{16, 100, 100}, TCase{40, -900, -895}, TCase{16, -900, -900}}) {
    TLine line(-50, -50, 450, 100, 10, c.Ground);
    line.Build({{0, 0}, {400, 0}, {400, c.Width}, {0, c.Width}}, true);
    for (double y : {0.0, c.Width}) {
      const TDepositionVectorSlope* v = line.At(200, y);
      EXPECT_NEAR(v->MaxElevation(), c.Expected, 0.01) << c.Width << " " << c.Ground << " " << y;
      EXPECT_EQ(v->TargetMaxElevation, c.Ground + 100);
    }
  }
  // Discharging away from the line: the last raise elevation, capped by
  // the target.
  TLine away(-50, -50, 450, 100, 10);
  away.Direction = wsRight;
  away.Build({{0, 0}, {400, 0}, {400, 40}, {0, 40}}, true);
  EXPECT_EQ(away.At(200, 0)->MaxElevation(), 150);
  away.Record->Elevations = {100, 250};
  away.At(200, 0)->SetVectorLimit(away.Edges.get(), &away.Terrain.Elements());
  EXPECT_EQ(away.At(200, 0)->MaxElevation(), 200);
}

// The upstream limit with the line's edges in runs must find the same edges
// as the walk over every edge: on a circle (the far side limits each
// vector), a wavy closed strip, a star with sharp points and an open
// zigzag, every vector's limit is the same to the bit either way.
TEST(VectorLimits, EdgeRunsFindWhatEveryEdgeFinds) {
  struct TShape {
    const char* Name;
    std::vector<std::pair<double, double>> Points;
    bool Closed;
  };
  std::vector<TShape> shapes;
  TShape circle{"circle", {}, true}, strip{"wavy strip", {}, true}, star{"star", {}, true}, zigzag{"zigzag", {}, false};
  for (int k = 0; k < 96; ++k) {
    const double a = 2 * std::numbers::pi * k / 96;
    circle.Points.emplace_back(200 + 60.3 * std::cos(a), 200 + 60.3 * std::sin(a));
    const double r = k % 2 == 0 ? 80.7 : 35.1;
    star.Points.emplace_back(200 + r * std::cos(a), 200 + r * std::sin(a));
  }
  for (int k = 0; k <= 60; ++k) strip.Points.emplace_back(20 + 6.1 * k, 180 + 4 * std::sin(k / 3.0));
  for (int k = 60; k >= 0; --k) strip.Points.emplace_back(20 + 6.1 * k, 230 + 4 * std::sin(k / 2.0));
  for (int k = 0; k <= 40; ++k) zigzag.Points.emplace_back(20 + 9.3 * k, 200 + (k % 2 == 0 ? 0 : 13.7));
  for (const TShape& shape : {circle, strip, star, zigzag}) {
    TLine line(-20, -20, 420, 420, 10);
    line.Build(shape.Points, shape.Closed);
    int limited = 0;
    for (int i = 0; i < line.Vectors.Count(); ++i) {
      TDepositionVectorSlope* v = line.Vectors.SlopeVector(i);
      float runs = 0;
      {
        const TScopedLimitIndex index(line.Edges.get());
        v->SetVectorLimit(line.Edges.get(), &line.Terrain.Elements());
        runs = v->MaxElevation();
      }
      ASSERT_EQ(line.Edges->LimitIndex, nullptr);
      v->SetVectorLimit(line.Edges.get(), &line.Terrain.Elements());
      EXPECT_EQ(runs, v->MaxElevation()) << shape.Name << " vector " << i;
      limited += v->MaxElevation() < 150 ? 1 : 0;
    }
    // The far side stops every vector of the circle below the last raise.
    if (shape.Name == circle.Name) {
      EXPECT_EQ(limited, line.Vectors.Count());
    }
  }
}

// Two vectors' plan segments against shapely's crosses, on random segments
// (where touching has no weight) and on hand rows at exact equality.
TEST(VectorLimits, CrossingsAgreeWithShapely) {
  auto vector = [](TCoOrd A, TCoOrd B) {
    auto v = std::make_unique<TDepositionVectorSlope>();
    v->SurfaceCoOrd = A;
    v->EndCoOrd = B;
    return v;
  };
  // Touching counts here: an end on the other line is a side of its own.
  struct TRow {
    TCoOrd A0, A1, B0, B1;
    bool Crosses;
  };
  const TRow rows[] = {
      {{0, 0, 0}, {10, 0, 0}, {5, -5, 0}, {5, 5, 0}, true},
      {{0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {5, 5, 0}, true},
      {{0, 0, 0}, {10, 0, 0}, {11, -5, 0}, {11, 5, 0}, false},
      {{0, 0, 0}, {10, 0, 0}, {2, 0, 0}, {8, 0, 0}, false},
  };
  for (const TRow& r : rows) EXPECT_EQ(vector(r.A0, r.A1)->Crosses(*vector(r.B0, r.B1)), r.Crosses);

  const QString python = PythonWith("shapely");
  if (python.isEmpty()) GTEST_SKIP() << "python3-shapely is not installed; scripts/install-deps.sh --test installs it";
  std::mt19937_64 random(45);
  std::uniform_real_distribution<double> u(-100, 100);
  std::vector<std::array<TCoOrd, 4>> pairs;
  QString input;
  for (int k = 0; k < 400; ++k) {
    std::array<TCoOrd, 4> p;
    for (TCoOrd& c : p) c = TCoOrd(500000 + u(random), 7000000 + u(random), 0);
    pairs.push_back(p);
    for (const TCoOrd& c : p) input += QStringLiteral("%1 %2 ").arg(c.x, 0, 'r', 17).arg(c.y, 0, 'r', 17);
    input += QLatin1Char('\n');
  }
  const char* script = R"(
import sys
from shapely.geometry import LineString
for line in sys.stdin.read().split("\n"):
    v = [float(t) for t in line.split()]
    if v:
        print("1" if LineString([v[0:2], v[2:4]]).crosses(LineString([v[4:6], v[6:8]])) else "0", end="")
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script)}, input.toUtf8());
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  ASSERT_EQ(result.Output.trimmed().size(), 400);
  int crossing = 0;
  for (int k = 0; k < 400; ++k) {
    const auto& p = pairs[static_cast<size_t>(k)];
    const bool expected = result.Output[k] == QLatin1Char('1');
    crossing += expected ? 1 : 0;
    EXPECT_EQ(vector(p[0], p[1])->Crosses(*vector(p[2], p[3])), expected) << k;
  }
  EXPECT_GT(crossing, 20);
}

// A plain or corner vector from Start along Direction on the given slope,
// reaching 200 at most, for the crossing-cap cases below.
std::unique_ptr<TDepositionVectorSlope> CappedVector(TVectorSlope& Slope, bool Corner, TCoOrd Start,
                                                     TVector3 Direction) {
  std::unique_ptr<TDepositionVectorSlope> v =
      Corner ? std::make_unique<TVectorDepositionSlopeCorner>() : std::make_unique<TDepositionVectorSlope>();
  v->SetCoOrd(Start);
  v->SurfaceCoOrd = Start;
  v->Vector = Direction;
  v->SetVectorSlope(&Slope);
  v->TargetMaxElevation = 200;
  v->SetMaxElevation(200);
  return v;
}

// The crossing caps: a corner crossing a plain vector caps only the plain
// one; two plain vectors are both capped at the lower of their side slopes
// over the crossing.
TEST(VectorLimits, CrossingCaps) {
  TVectorSlope slope(0.5);
  auto make = [&slope](bool Corner, TCoOrd Start, TVector3 Direction) {
    return CappedVector(slope, Corner, Start, Direction);
  };
  for (bool corner : {false, true}) {
    TListDepositionVectorSlope list(vtVectorBoundary, nullptr);
    std::vector<std::unique_ptr<TDepositionVectorSlope>> vectors;
    // A from (0, 0, 100) east, B from (40, -20, 104) north: they cross at
    // (40, 0), where A stands at 120 and B at 104 + 10 = 114.
    vectors.push_back(make(corner, TCoOrd(0, 0, 100), TVector3(1, 0, 0)));
    vectors.push_back(make(false, TCoOrd(40, -20, 104), TVector3(0, 1, 0)));
    list.AssignVectors(std::move(vectors));
    list.SetVectorLimits(nullptr, nullptr);
    EXPECT_NEAR(list.SlopeVector(0)->MaxElevation(), corner ? 200 : 114, 1e-4) << corner;
    EXPECT_NEAR(list.SlopeVector(1)->MaxElevation(), 114, 1e-4) << corner;
  }
}

// A crossing pair among many vectors that cross nothing: a fan of plain
// vectors north from (7 k, 0, 100) reaching y = 200 at their maximum, one
// of them (x = 140) starting lower and reaching y = 240, and a last vector
// that meets only that one, far from it in the list and on the plan. Every
// other vector keeps its maximum; the pair is capped as CrossingCaps has it.
TEST(VectorLimits, OneCrossingAmongManyVectors) {
  TVectorSlope slope(0.5);
  auto make = [&slope](bool Corner, TCoOrd Start, TVector3 Direction) {
    return CappedVector(slope, Corner, Start, Direction);
  };
  struct TRow {
    const char* Name;
    bool Corner;  // the last vector
    TCoOrd Start;
    TVector3 Direction;
    bool First;  // the last vector put first in the list instead
    double Capped, TallCapped;
  };
  // East from (-10, 220, 100): at x = 140 it stands at 175, the tall one at
  // 190. Starting on the tall one's line at (140, 230, 150) touches it (an
  // end on the other's line counts), at 150 against 195.
  const TRow rows[] = {
      {"east across", false, {-10, 220, 100}, {1, 0, 0}, false, 175, 175},
      {"east across, listed first", false, {-10, 220, 100}, {1, 0, 0}, true, 175, 175},
      {"west across", false, {290, 220, 100}, {-1, 0, 0}, false, 175, 175},
      {"a corner across", true, {-10, 220, 100}, {1, 0, 0}, false, 200, 175},
      {"touching from its line", false, {140, 230, 150}, {1, 0, 0}, false, 150, 150},
      {"above every end", false, {-10, 250, 100}, {1, 0, 0}, false, 200, 200},
  };
  constexpr int kFan = 41, kTall = 20;
  for (const TRow& r : rows) {
    TListDepositionVectorSlope list(vtVectorBoundary, nullptr);
    std::vector<std::unique_ptr<TDepositionVectorSlope>> vectors;
    for (int k = 0; k < kFan; ++k)
      vectors.push_back(make(false, TCoOrd(7.0 * k, 0, k == kTall ? 80 : 100), TVector3(0, 1, 0)));
    vectors.insert(r.First ? vectors.begin() : vectors.end(), make(r.Corner, r.Start, r.Direction));
    const int across = r.First ? 0 : kFan, tall = kTall + (r.First ? 1 : 0);
    list.AssignVectors(std::move(vectors));
    list.SetVectorLimits(nullptr, nullptr);
    EXPECT_NEAR(list.SlopeVector(across)->MaxElevation(), r.Capped, 1e-4) << r.Name;
    EXPECT_NEAR(list.SlopeVector(tall)->MaxElevation(), r.TallCapped, 1e-4) << r.Name;
    for (int i = 0; i < list.Count(); ++i)
      if (i != across && i != tall) { EXPECT_EQ(list.SlopeVector(i)->MaxElevation(), 200) << r.Name << " vector " << i; }
  }
}

// --- Stored layouts -----------------------------------------------------------------

// One vector's bytes as the stored order has them: start, edge, from 1.2
// the type, MaxError, distance, start chainage, order, direction, status,
// surface and node points, raise elevation, minimum, intersect flag, start
// elevation, maximum (Doubles to 1.26, Singles after), target, rise, vector
// type, from 1.10 the two sides, the edge again, raise record, side slope,
// material.
std::vector<uint8_t> VectorBytes(TFileVersion Version, int32_t Edge) {
  TBytes b;
  b.Add(1.0).Add(2.0).Add(3.0).Add(Edge);
  if (Version >= TFileVersion::Create(1, 2)) b.Add(uint8_t{dtCentreLine});
  b.Add(0.01).Add(0.5).Add(7.0).Add(4.0f).Add(0.0).Add(1.0).Add(0.0).Add(uint8_t{vsMaxElev});
  b.Add(1.0).Add(2.0).Add(100.0).Add(1.0).Add(12.0).Add(105.0).Add(105.0);
  if (Version > TFileVersion::Create(1, 26))
    b.Add(100.0f);
  else
    b.Add(100.0);
  b.Add(uint8_t{1}).Add(100.0);
  if (Version > TFileVersion::Create(1, 26))
    b.Add(130.0f);
  else
    b.Add(130.0);
  b.Add(140.0).Add(2.5).Add(uint8_t{vtVectorBoundary});
  if (Version >= TFileVersion::Create(1, 10)) b.Add(uint8_t{wsRight}).Add(uint8_t{wsLeft});
  b.Add(Edge).Add(int32_t{1}).Add(int32_t{-1}).Add(int32_t{-1});
  return b.Bytes;
}

void FillVector(TDepositionVectorSlope& v, TRaiseElev* Record) {
  v.SetMaxElevation(130);
  v.SetCoOrd(TCoOrd(1, 2, 3));
  v.DepositionType = dtCentreLine;
  v.MaxError = 0.01;
  v.DepositionDistance = 0.5;
  v.StartChainage = 7;
  v.SetOrder(4);
  v.Vector = TVector3(0, 1, 0);
  v.SurfaceCoOrd = TCoOrd(1, 2, 100);
  v.SetMinElevation(100.0f);
  v.SurfaceIntersect = true;
  v.SetStartElevation(100);
  v.SetRaiseElevation(105);
  v.NodeCoOrd = TCoOrd(1, 12, 105);
  v.Status = vsMaxElev;
  v.TargetMaxElevation = 140;
  v.ElevRaise = 2.5;
  v.VectorType = vtVectorBoundary;
  v.DepositionDirection = wsRight;
  v.VectorDirection = wsLeft;
  v.RaiseElev = Record;
}

TEST(SlopeVector, StoredLayoutsAtTheirGates) {
  TLine line(-100, -100, 300, 300, 50);
  line.Build({{0, 0}, {200, 0}, {200, 200}}, false);
  TEdgeDeposition* second = line.Edges->EdgeAt(1);
  for (auto [major, minor] : {std::pair{1, 1}, {1, 2}, {1, 9}, {1, 10}, {1, 26}, {1, 27}}) {
    const TFileVersion version = TFileVersion::Create(major, minor);
    TVectorDepositionSlopeCorner v;
    v.Edge = {second, line.Edges->EdgeAt(0)};
    FillVector(v, line.Record);
    TMemoryStream stream;
    v.StreamData(rwWrite, version, stream, &line.Raises, nullptr, nullptr, line.Edges.get());
    EXPECT_EQ(stream.Bytes(), VectorBytes(version, 2)) << minor;
    stream.SetPosition(0);
    TVectorDepositionSlopeCorner back;
    back.StreamData(rwRead, version, stream, &line.Raises, nullptr, nullptr, line.Edges.get());
    TMemoryStream again;
    back.StreamData(rwWrite, version, again, &line.Raises, nullptr, nullptr, line.Edges.get());
    EXPECT_EQ(again.Bytes(), stream.Bytes()) << minor;
    // The corner's second edge is the edge before its own, as generated.
    EXPECT_TRUE(back.HasEdge(second) && back.HasEdge(line.Edges->EdgeAt(0))) << minor;
    EXPECT_EQ(back.RaiseElev, line.Record);
  }
  // Without an edge list: -1 twice; an unknown kind is refused.
  TDepositionVectorSlope loose;
  FillVector(loose, line.Record);
  TMemoryStream stream;
  loose.StreamData(rwWrite, TFileVersion::Create(1, 27), stream, &line.Raises, nullptr, nullptr, nullptr);
  EXPECT_EQ(stream.Bytes(), VectorBytes(TFileVersion::Create(1, 27), -1));
  std::vector<uint8_t> bad = stream.Bytes();
  bad[28] = 9;  // the deposition type
  TMemoryStream badStream(bad);
  EXPECT_THROW(loose.StreamData(rwRead, TFileVersion::Create(1, 27), badStream, nullptr, nullptr, nullptr, nullptr),
               EReadError);
  // A raise record that is gone marks the table changed.
  line.Raises.SetDataChanged(false);
  stream.SetPosition(0);
  TListRaiseElev empty;
  empty.SetDataChanged(false);
  loose.StreamData(rwRead, TFileVersion::Create(1, 27), stream, &empty, nullptr, nullptr, nullptr);
  EXPECT_EQ(loose.RaiseElev, nullptr);
  EXPECT_TRUE(empty.GetDataChanged());
}

TEST(SlopeList, StoredLayoutsAndWalks) {
  TLine line(-100, -100, 300, 300, 50);
  line.Build({{0, 0}, {200, 0}, {200, 200}}, false);
  TListDepositionVectorSlope& list = line.Vectors;
  list.Corners.resize(1);
  list.Corners[0].Initialise(TCoOrd(1, 2, 3), TCoOrd(4, 5, 6), line.Edges->EdgeAt(1));
  list.CornerPoints = {TCoOrd(7, 8, 9)};
  list.SetOrientation(eoAntiClockwise);
  for (int minor : {16, 17}) {
    const TFileVersion version = TFileVersion::Create(1, minor);
    TMemoryStream stream;
    list.StreamData(false, rwWrite, version, stream, &line.Raises, nullptr, nullptr);
    // Count; per vector its kind (from 1.17) and its record; the corner
    // (point, edge number); the corner points; Closed; orientation; the
    // generation settings; the surface flag.
    TBytes expected;
    expected.Add(int32_t{9});
    for (int i = 0; i < 9; ++i) {
      if (minor >= 17) expected.Add(uint8_t{i == 4 ? uint8_t{1} : uint8_t{0}});
      TMemoryStream one;
      list.SlopeVector(i)->StreamData(rwWrite, version, one, &line.Raises, nullptr, nullptr, line.Edges.get());
      expected.Append(one.Bytes());
    }
    expected.Add(int32_t{1}).Add(1.0).Add(2.0).Add(3.0).Add(int32_t{2});
    expected.Add(int32_t{1}).Add(7.0).Add(8.0).Add(9.0);
    expected.Add(uint8_t{0}).Add(uint8_t{eoAntiClockwise});
    // The list's own generation settings (their defaults), then no surface.
    expected.Add(uint8_t{vgtInterval}).Add(100.0).Add(int32_t{5}).Add(int32_t{3}).Add(uint8_t{0});
    EXPECT_EQ(stream.Bytes(), expected.Bytes) << minor;
    stream.SetPosition(0);
    TListDepositionVectorSlope back(vtVectorBoundary, &line.Raises);
    back.EdgeList = line.Edges.get();
    back.StreamData(false, rwRead, version, stream, &line.Raises, nullptr, nullptr);
    EXPECT_EQ(back.Count(), 9);
    // Without kind bytes every vector comes back plain.
    EXPECT_EQ(CornerCount(back), minor >= 17 ? 1 : 0) << minor;
    EXPECT_EQ(back.Corners[0].Edge, line.Edges->EdgeAt(1));
    EXPECT_EQ(back.Orientation(), eoAntiClockwise);
    EXPECT_EQ(back.SlopeVector(3)->VectorList, &back);
  }
  // Next vector: the open list ends, a closed one wraps, one vector has none.
  EXPECT_EQ(list.NextVector(list.FinalData()), nullptr);
  list.Closed = true;
  EXPECT_EQ(list.NextVector(list.FinalData()), list.BaseData());
  list.FinalData()->Status = vsBuried;
  EXPECT_EQ(list.GetNextActive(list.SlopeVector(7)), list.BaseData());
  TListDepositionVectorSlope single(vtVectorPoint, nullptr);
  single.AddVectorOfKind(0);
  EXPECT_EQ(single.NextVector(single.BaseData()), nullptr);
}

TEST(EdgeList, StoredLayoutAtItsGates) {
  TLine line(-100, -100, 300, 300, 50);
  line.Build({{0, 0}, {200, 0}}, false);
  for (int minor : {13, 14}) {
    const TFileVersion version = TFileVersion::Create(1, minor);
    TMemoryStream stream;
    line.Edges->StreamData(rwWrite, version, stream, &line.Nodes, nullptr);
    // Visible, count, the edge (node count, node numbers, type, normal,
    // direction, the two surface points), the list's type, before 1.14 two
    // bytes 1.
    TBytes expected;
    expected.Add(uint8_t{1}).Add(int32_t{1}).Add(int32_t{2}).Add(int32_t{1}).Add(int32_t{2});
    // The left normal of (200, 0) is (-0, 1, 0).
    expected.Add(uint8_t{dtUpstream}).Add(-0.0).Add(1.0).Add(0.0).Add(1.0).Add(0.0).Add(0.0);
    expected.Add(0.0).Add(0.0).Add(100.0).Add(200.0).Add(0.0).Add(100.0).Add(uint8_t{dtUpstream});
    if (minor < 14) expected.Add(uint8_t{1}).Add(uint8_t{1});
    EXPECT_EQ(stream.Bytes(), expected.Bytes) << minor;
    stream.SetPosition(0);
    TListEdgeDeposition back(false, eoNone, dtNone, &line.Gen, &line.Nodes, nullptr, nullptr);
    back.StreamData(rwRead, version, stream, &line.Nodes, nullptr);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.DepositionType(), dtUpstream);
    EXPECT_EQ(back.BaseData()->EdgeLimits[1], TCoOrd(200, 0, 100));
    EXPECT_EQ(stream.Position(), stream.Size());
  }
}

}  // namespace SlopeVectorTest
