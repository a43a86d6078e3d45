#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "geometry/Edge.h"
#include "surface/Element2D.h"
#include "core/Stream.h"
#include "geometry/ListNode3D.h"
#include "render/DataContour.h"
#include "surface/FillData.h"
#include "tests/surface/ElementTestSupport.h"
#include "tests/surface/SurfaceTestSupport.h"

using ElementTest::TTinPiece;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();

int ExactInCircleOf(const TCoOrd& a, const TCoOrd& b, const TCoOrd& c, const TCoOrd& d) {
  using SurfaceTest::ToCgal;
  return static_cast<int>(CGAL::side_of_oriented_circle(ToCgal(a), ToCgal(b), ToCgal(c), ToCgal(d)));
}
}  // namespace

TEST(Element2D, PlainGeometryOfTheUnitTriangle) {
  TTinPiece tin;
  TElementSurface* t = tin.Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(t->Orientation(), eoAntiClockwise);
  EXPECT_GT(t->GetPlane().c, 0);
  EXPECT_DOUBLE_EQ(t->Area2D(), 0.5);
  EXPECT_NEAR(t->Centroid().x, 1.0 / 3, 1e-15);
  struct TCase {
    TCoOrd P;
    TInElement Expected;
  };
  const TCase cases[] = {{{0.2, 0.2, 0}, ieIn}, {{0.5, 0, 0}, ieBoundary}, {{2, 0, 0}, ieOut}, {{0.6, 0.6, 0}, ieOut}};
  for (const TCase& c : cases) EXPECT_EQ(t->PointInArea(c.P), c.Expected) << c.P.x << "," << c.P.y;

  // On the line of edge 0 -> 1 beyond node 1, inside the box.
  TElementSurface* thin = tin.Triangle({0, 0, 0}, {1, 0.9, 0}, {2, 2, 0});
  EXPECT_EQ(thin->PointInArea({2, 1.8, 0}), ieOut);
  EXPECT_FALSE(thin->Contains({2, 1.8, 0}));

  TElementSurface* cw = tin.Triangle({0, 0, 0}, {0, 1, 0}, {1, 0, 0});
  EXPECT_EQ(cw->Orientation(), eoClockwise);
  EXPECT_EQ(cw->PointInArea({0.2, 0.2, 0}), ieOut);
  cw->EnsureOrientation(eoAntiClockwise);
  EXPECT_EQ(cw->PointInArea({0.2, 0.2, 0}), ieIn);

  TElementSurface* line = tin.Triangle({0, 0, 0}, {1, 1, 1}, {2, 2, 5});
  EXPECT_EQ(line->Orientation(), eoAntiClockwise);
  EXPECT_EQ(line->CircumCircle.R(), kInf);
  EXPECT_TRUE(std::isnan(line->CircumCircle.P().x));
  EXPECT_FALSE(line->IsPointInCircle({1, 1, 0}));
  EXPECT_EQ(line->Slope(), kInf);

  // A vertical plane falls back to interpolation along node 0 -> node 2.
  TElementSurface* wall = tin.Triangle({0, 0, 0}, {1, 0, 1}, {1, 0, 2});
  EXPECT_DOUBLE_EQ(wall->Elevation(0.5, 0), 1.0);

  TElementSurface* z = tin.Triangle({0, 0, 100.1}, {1, 0, 200}, {0, 1, 300.3});
  EXPECT_EQ(z->MinElevation(), 100.1f);
  EXPECT_EQ(z->MaxElevation(), 300.3);
  EXPECT_EQ(z->GetDataValue(10), 100.1f);
  TElementSurface* tilted = tin.Triangle({0, 0, 1234.56789}, {1, 0, 1234.56789}, {0, 1, 1234.56789});
  // In Double: the plane's value, not the nearest Single.
  EXPECT_EQ(tilted->Elevation(0.3, 0.3), 1234.56789);
}

// The circle is formed from the corners when read: a node moved without a
// refresh moves it, a swap's new corner gives the new circle, and a triangle
// emptied of its nodes answers the invalid circle instead of an old one.
TEST(Element2D, CircumCircleFollowsTheCorners) {
  TTinPiece tin;
  TNodeSurface* far = tin.Node({2, 0, 0});
  TElementSurface* t = tin.Triangle(tin.Node({0, 0, 0}), far, tin.Node({0, 2, 0}));
  EXPECT_DOUBLE_EQ(t->CircumCircle.R(), std::sqrt(2.0));
  EXPECT_EQ(t->CircumCircle.P(), TCoOrd(1, 1, 0));
  EXPECT_FALSE(t->IsPointInCircle({3.5, 0.5, 0}));

  far->CoOrd = {4, 0, 0};
  EXPECT_DOUBLE_EQ(t->CircumCircle.R(), std::sqrt(5.0));
  EXPECT_EQ(t->CircumCircle.P(), TCoOrd(2, 1, 0));
  EXPECT_TRUE(t->IsPointInCircle({3.5, 0.5, 0}));
  const TCircle copy = t->CircumCircle;
  EXPECT_EQ(copy.P(), TCoOrd(2, 1, 0));

  t->Invalidate();
  EXPECT_TRUE(std::isnan(t->CircumCircle.R()));
  EXPECT_TRUE(std::isnan(t->CircumCircle.P().x));
  EXPECT_FALSE(t->IsPointInCircle({0, 0, 0}));
}

TEST(Element2D, EdgesAndNeighbours) {
  TTinPiece tin;
  TNode3D* a = tin.Node({0, 0, 0});
  TNode3D* b = tin.Node({2, 0, 0});
  TNode3D* c = tin.Node({0, 2, 0});
  TNode3D* d = tin.Node({2, 2, 0});
  TElementSurface* t = tin.Triangle(a, b, c);
  TElementSurface* u = tin.Triangle(b, d, c);
  TNode3D* const edge10[2] = {b, a};
  TNode3D* const notEdge[2] = {a, d};
  EXPECT_EQ(t->EdgeIndex(edge10), 0);
  EXPECT_EQ(t->EdgeIndex(notEdge), -1);
  EXPECT_EQ(t->ConnectedEdgeElement(b, c), u);
  EXPECT_TRUE(t->IsBoundaryEdge(a, b));
  EXPECT_FALSE(t->IsBoundaryEdge(c, b));
  TNode3D* const shared[2] = {b, c};
  EXPECT_EQ(t->EdgeOffsetNode(shared), a);
  std::vector<TTwoDEdge*> open = t->BoundaryEdges();
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0]->GetNode(0), a);
  EXPECT_EQ(open[1]->GetNode(0), c);
  for (TTwoDEdge* e : open) delete e;

  // Right isosceles: legs 0 -> 1 and 2 -> 0, hypotenuse 1 -> 2.
  std::unique_ptr<TTwoDEdge> longest(t->LongestEdge());
  EXPECT_EQ(longest->GetNode(0), b);
  // A point on the extension of edge 1 -> 2 picks that edge.
  std::unique_ptr<TTwoDEdge> closest(t->ClosestEdge({-1, 3, 0}));
  EXPECT_EQ(closest->GetNode(0), b);
  EXPECT_TRUE(t->CommonNode(*u));
  EXPECT_TRUE(t->NodesHaveElement());

  TNode3D lift({0.5, 0.5, 7});
  EXPECT_TRUE(t->SetNodeElevation(mtGreater, &lift));
  EXPECT_EQ(lift.CoOrd.z, 7);
  EXPECT_TRUE(t->SetNodeElevation(mtAll, &lift));
  EXPECT_EQ(lift.CoOrd.z, 0);
  TNode3D away({5, 5, 7});
  EXPECT_FALSE(t->SetNodeElevation(mtAll, &away));
}

// The elevation against barycentric interpolation in Double, the side test
// against CGAL's exact orientation and the circle test against its exact
// in-circle, at map coordinates where cancellation would show.
TEST(Element2D, AgreesWithExactReferencesAtMapCoordinates) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> offset(0, 50), height(800, 1200), unit(0, 1);
  TTinPiece tin;
  for (int k = 0; k < 2000; ++k) {
    const double x0 = 500000, y0 = 7000000;
    TCoOrd p[3];
    for (TCoOrd& c : p) c = {x0 + offset(random), y0 + offset(random), height(random)};
    if (SurfaceTest::CgalOrientation(p[0], p[1], p[2]) < 0) std::swap(p[1], p[2]);
    if (SurfaceTest::CgalOrientation(p[0], p[1], p[2]) == 0) continue;
    TElementSurface* t = tin.Triangle(p[0], p[1], p[2]);
    double w1 = unit(random), w2 = unit(random);
    if (w1 + w2 > 1) w1 = 1 - w1, w2 = 1 - w2;
    const double w0 = 1 - w1 - w2;
    const double x = w0 * p[0].x + w1 * p[1].x + w2 * p[2].x, y = w0 * p[0].y + w1 * p[1].y + w2 * p[2].y;
    // The plane's value at (x, y) as rounded, in extended precision from
    // differences to node 0 (the point's own rounding moves it along a
    // steep plane by more than the precision asked).
    using TWide = long double;
    const TWide ax = TWide(p[1].x) - p[0].x, ay = TWide(p[1].y) - p[0].y, bx = TWide(p[2].x) - p[0].x,
                by = TWide(p[2].y) - p[0].y, qx = TWide(x) - p[0].x, qy = TWide(y) - p[0].y;
    const TWide d = ax * by - ay * bx;
    const TWide v1 = (qx * by - qy * bx) / d, v2 = (ax * qy - ay * qx) / d;
    const double plane = static_cast<double>(p[0].z + v1 * (TWide(p[1].z) - p[0].z) + v2 * (TWide(p[2].z) - p[0].z));
    const double e = t->Elevation(x, y);
    EXPECT_LE(std::fabs(e - plane), 1e-9) << k;  // Double, not a Single step (1.2e-4 at z ~ 1000)

    const TCoOrd q{x0 + offset(random), y0 + offset(random), 0};
    const double sx = q.x - t->CircumCircle.P().x, sy = q.y - t->CircumCircle.P().y;
    const double r = t->CircumCircle.R();
    const int exact = ExactInCircleOf(p[0], p[1], p[2], q);
    if (std::fabs(sx * sx + sy * sy - r * r) > 1e-5 * r * r) {
      EXPECT_EQ(t->IsPointInCircle(q), exact > 0) << k;
    }
    bool left = true, clear = true;
    for (int i = 0; i < 3; ++i) {
      const TCoOrd& a = p[i];
      const TCoOrd& b = p[(i + 1) % 3];
      const double s = (q.y - a.y) * (b.x - a.x) - (q.x - a.x) * (b.y - a.y);
      if (std::fabs(s) < 1e-3) clear = false;
      left = left && SurfaceTest::CgalOrientation(a, b, q) > 0;
    }
    if (clear) {
      EXPECT_EQ(t->Contains(q), left) << k;
    }
  }
}

TEST(Element2D, SegmentsRaysAndSpans) {
  TTinPiece tin;
  TElementSurface* t = tin.Triangle({0, 0, 0}, {10, 0, 0}, {0, 10, 10});
  TCoOrd hit;
  const TCoOrd down[2] = {{2, 2, -100}, {2, 2, 100}};
  ASSERT_TRUE(t->IntersectRay(down, hit));
  EXPECT_EQ(hit.z, static_cast<double>(static_cast<float>(t->Elevation(2, 2))));
  EXPECT_NEAR(hit.z, 2, 1e-6);
  const TCoOrd above[2] = {{2, 2, 50}, {2, 2, 100}};
  EXPECT_FALSE(t->IntersectRay(above, hit));
  const TCoOrd outside[2] = {{20, 20, 0}, {20, 20, 10}};
  EXPECT_FALSE(t->IntersectRay(outside, hit));
  const TCoOrd slanted[2] = {{1, 1, 10}, {3, 3, -10}};
  ASSERT_TRUE(t->IntersectRay(slanted, hit));
  EXPECT_NEAR(hit.z, hit.y, 1e-12);

  TElementSurface* level = tin.Triangle({0, 0, 0}, {10, 0, 0}, {0, 10, 0});
  const TCoOrd parallel[2] = {{0, 0, 5}, {10, 0, 5}};
  EXPECT_FALSE(level->IntersectRay(parallel, hit));
  const TRay3D behind(rdPos, {2, 2, 5}, {0, 0, 1});
  EXPECT_TRUE(level->IntersectTwoDElement(behind).IsNan());
  const TRay3D both(rdBoth, {2, 2, 5}, {0, 0, 1});
  EXPECT_EQ(level->IntersectTwoDElement(both).z, 0);

  EXPECT_TRUE(level->SpanRay({-5, 15, 0}, {15, -5, 0}));  // through vertices 1 and 2
  EXPECT_TRUE(level->SpanRay({-1, 1, 0}, {1, -1, 0}));    // through vertex 0 only
  EXPECT_FALSE(level->SpanRay({20, 0, 0}, {20, 10, 0}));
  EXPECT_TRUE(level->LineIntersectElement({-1, 2, 0}, {20, 2, 0}));
  EXPECT_TRUE(level->LineIntersectElement({1, 1, 0}, {20, 20, 0}));
  EXPECT_FALSE(level->LineIntersectElement({20, 0, 0}, {20, 10, 0}));

  TElementSurface* high = tin.Triangle({0, 0, 0}, {1, 0, 10}, {0, 1, 10});
  EXPECT_TRUE(high->SpanElevation(10.000005));
  EXPECT_FALSE(high->SpanElevation(10.001));
  std::vector<TElementEdgeInsert> inserts = high->AddElevationNode(5);
  ASSERT_EQ(inserts.size(), 2u);
  EXPECT_EQ(inserts[0].EdgeIndex, 0);
  EXPECT_EQ(inserts[1].EdgeIndex, 2);
  EXPECT_DOUBLE_EQ(inserts[1].CoOrd.z, 5);
  TElementSurface* atNode = tin.Triangle({0, 0, 5}, {1, 0, 0}, {0, 1, 10});
  EXPECT_EQ(atNode->AddElevationNode(5).size(), 1u);

  TCoOrd turn[2] = {{1, 0, 3}, {5, 5, 5}};
  TElement2D::RotateAxes(turn, 0, 2);
  EXPECT_EQ(turn[0].x, 1);
  TElement2D::RotateAxes(turn, M_PI / 2, 1);
  EXPECT_NEAR(turn[0].x, 0, 1e-15);
  EXPECT_NEAR(turn[0].y, -1, 1e-15);
  EXPECT_EQ(turn[1].x, 5);
  EXPECT_TRUE(t->ClipCoOrds(nullptr).empty());
  EXPECT_TRUE(t->GetClipTriangles(nullptr).empty());
}

// An edge that shares an x step with the section line (vectors (1, 2) and
// (1, -3)) still gives its crossing point: only parallel edges are skipped.
TEST(Element2D, SectionKeepsEdgesSharingAComponentWithTheLine) {
  TTinPiece tin;
  TElementSurface* t = tin.Triangle({0, 1.5, 0}, {1, -1.5, 0}, {2, 2, 0});
  const std::vector<TCoOrd> points = t->xy_Intersection(TLine2D::Create({0, 0, 0}, {1, 2, 0}));
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(points[0].x, 0.3, 1e-12);
  EXPECT_NEAR(points[0].y, 0.6, 1e-12);
  EXPECT_NEAR(points[1].x, 6.0 / 7, 1e-12);
  EXPECT_NEAR(points[1].y, 12.0 / 7, 1e-12);
  // Along edge 0 -> 1 itself: its ends come from the neighbouring edges.
  const std::vector<TCoOrd> along = t->xy_Intersection(TLine2D::Create({-0.5, 3, 0}, {1.5, -3, 0}));
  ASSERT_EQ(along.size(), 2u);
  EXPECT_EQ(along[0], TCoOrd(0, 1.5, 0));
  EXPECT_EQ(along[1], TCoOrd(1, -1.5, 0));
  // A line ending on an edge (a section snapped to it): the crossing formed
  // in Double lands a hair beyond the line's end, and is still its point.
  TElementSurface* u = tin.Triangle({0.16, 1.21, 0}, {2.05, 7.96, 0}, {0.16, 7.96, 0});
  const std::vector<TCoOrd> end = u->xy_Intersection(TLine2D::Create({0.86, -1.29, 0}, {0.86, 3.71, 0}));
  ASSERT_EQ(end.size(), 1u);
  EXPECT_NEAR(end[0].y, 3.71, 1e-12);
}

TEST(Element2D, ContourSegments) {
  struct TCase {
    double Z[3], Level;
    int Segments;
  };
  const TCase cases[] = {{{0, 10, 10}, 5, 1}, {{0, 10, 10}, 10, 2}, {{0, 5, 10}, 5, 2}, {{0, 1, 2}, 7, 0}};
  for (const TCase& c : cases) {
    TTinPiece tin;
    TElementSurface* t = tin.Triangle({0, 0, c.Z[0]}, {4, 0, c.Z[1]}, {0, 4, c.Z[2]});
    const std::vector<TContourLine> lines = t->GetContourElevation(-1, c.Level);
    ASSERT_EQ(static_cast<int>(lines.size()), c.Segments) << c.Level;
    for (const TContourLine& l : lines) EXPECT_FLOAT_EQ(l.StartCoOrd.Z, c.Level);
  }
  // A flat edge at the level is its own segment only without a level
  // neighbour.
  TTinPiece tin;
  TNode3D* a = tin.Node({0, 0, 0});
  TNode3D* b = tin.Node({4, 0, 10});
  TNode3D* c = tin.Node({0, 4, 10});
  TElementSurface* t = tin.Triangle(a, b, c);
  tin.Triangle(b, tin.Node({4, 4, 10}), c);
  EXPECT_EQ(t->GetContourElevation(-1, 10).size(), 1u);
}

// Both triangles of an edge give its crossing bit for bit, in Double, at
// map coordinates; the drawing record rounds only when it is made.
TEST(Element2D, ContourPointsAgreeAcrossAnEdgeAtMapCoordinates) {
  TTinPiece tin;
  TNode3D* a = tin.Node({7000000.37, 500000.11, 100});
  TNode3D* b = tin.Node({7000013.91, 500009.73, 117.3});
  TNode3D* c = tin.Node({7000001.05, 500014.29, 103.1});
  TNode3D* d = tin.Node({7000011.52, 499998.64, 98.7});
  TElementSurface* left = tin.Triangle(a, b, c);
  TElementSurface* right = tin.Triangle(a, d, b);
  for (double level : {100.0, 101.37, 109.9, 117.3}) {
    TContourSegments one, two;
    left->ContourSegments(-1, level, one);
    right->ContourSegments(-1, level, two);
    std::vector<TCoOrd> onEdge;
    for (const TSegmentCoOrds& s : one)
      for (const TCoOrd& p : s)
        if (p.WhichSide(a->CoOrd, b->CoOrd, 1e-6) == wsOn) onEdge.push_back(p);
    ASSERT_FALSE(onEdge.empty()) << level;
    for (const TCoOrd& p : onEdge) {
      bool found = false;
      for (const TSegmentCoOrds& s : two) found = found || s[0] == p || s[1] == p;
      EXPECT_TRUE(found) << level;
    }
  }
  TContourSegments atNode;
  left->ContourSegments(-1, 100, atNode);
  EXPECT_EQ(atNode[0][0].x, 7000000.37);
}

TEST(Element2D, CutFillAgainstHandPrismsAndWedges) {
  TTinPiece tin;
  TNode3D* a = tin.Node({0, 0, 0});
  TNode3D* b = tin.Node({10, 0, 0});
  TNode3D* c = tin.Node({0, 10, 0});
  TElementSurface* base = tin.Triangle(a, b, c);
  TElementSurface* prism = tin.Triangle({0, 0, 2}, {10, 0, 2}, {0, 10, 2});
  const double levels[] = {kInf, -1};
  std::vector<TCutFill> result = prism->CutFill(levels, *base);
  ASSERT_EQ(result.size(), 2u);
  EXPECT_NEAR(result[0].Fill.Volume, 100, 1e-9);
  EXPECT_NEAR(result[0].Fill.AreaPlan, 50, 1e-9);
  EXPECT_NEAR(result[0].Cut.Volume, 0, 1e-9);
  EXPECT_NEAR(result[1].Fill.Volume, 0, 1e-9);

  // Model z = 0.2 x over a base at 1: the surfaces cross at x = 5.
  TElementSurface* level1 = tin.Triangle({0, 0, 1}, {10, 0, 1}, {0, 10, 1});
  TElementSurface* wedge = tin.Triangle({0, 0, 0}, {10, 0, 2}, {0, 10, 0});
  result = wedge->CutFill(std::span(levels, 1), *level1);
  EXPECT_NEAR(result[0].Fill.Volume, 12.5 / 3, 1e-5);
  EXPECT_NEAR(result[0].Cut.Volume, -50.0 / 3 - 12.5 / 3, 1e-5);
  EXPECT_NEAR(result[0].Fill.AreaPlan, 12.5, 1e-5);

  // Only the overlap counts: a base shifted half out.
  TElementSurface* shifted = tin.Triangle({5, 0, 0}, {15, 0, 0}, {5, 10, 0});
  result = prism->CutFill(std::span(levels, 1), *shifted);
  EXPECT_NEAR(result[0].Fill.AreaPlan, 12.5, 1e-9);
  TElementSurface* apart = tin.Triangle({50, 0, 0}, {60, 0, 0}, {50, 10, 0});
  EXPECT_TRUE(prism->CutFill(levels, *apart).empty());
}

TEST(Element2D, PlaneFillAndValueVolumes) {
  TTinPiece tin;
  TElementSurface* flat = tin.Triangle({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
  std::unique_ptr<TFillData> fill(flat->PlaneFillVolume(1));
  EXPECT_DOUBLE_EQ(fill->Fill.Volume, 2);
  fill.reset(flat->PlaneFillVolume(-1));
  EXPECT_EQ(fill->Fill.Volume, 0);
  EXPECT_EQ(fill->Fill.AreaPlan, 0);
  TElementSurface* part = tin.Triangle({0, 0, 0}, {2, 0, 2}, {0, 2, 2});
  fill.reset(part->PlaneFillVolume(1));
  // Depths 1, 0, 0 over the triangle (0,0), (1,0), (0,1).
  EXPECT_NEAR(fill->Fill.AreaPlan, 0.5, 1e-12);
  EXPECT_NEAR(fill->Fill.Volume, 0.5 / 3, 1e-12);

  // Differences -1, -1, +4 (mean +2/3): the part above zero difference and
  // the part below, not the whole triangle by the sign of the mean.
  TTinPiece values;
  TNodeSurface* n[3] = {values.Node({0, 0, 0}), values.Node({1, 0, 0}), values.Node({0, 1, 0})};
  const float deltas[3] = {-1, -1, 4};
  TValueTypeArray types;
  types.Add(QStringLiteral("Before"), ValueArray::vtElevation);
  for (int i = 0; i < 3; ++i) {
    n[i]->InitialiseValueTypes(&types);
    n[i]->InitialiseValueArray();
    n[i]->SetValue(0, -deltas[i]);
  }
  TElementSurface* t = values.Triangle(n[0], n[1], n[2]);
  EXPECT_NEAR(t->ValueVolume(0), 0.5 * 2 / 3, 1e-6);
  EXPECT_NEAR(t->ValueFillVolume(0), 0.32 * 4 / 3, 1e-6);
  EXPECT_NEAR(t->ValueCutVolume(0), 0.5 * 2 / 3 - 0.32 * 4 / 3, 1e-6);

  // A node's values come from the value planes at its position.
  TNodeSurface inside({0.25, 0.25, 0});
  inside.InitialiseValueTypes(&types);
  inside.InitialiseValueArray();
  t->SetNodeValues(&inside);
  EXPECT_FLOAT_EQ(inside.GetValue(0), 1 - 0.25 * 5);
  EXPECT_TRUE(t->ValueChanged(0));
  EXPECT_TRUE(t->Raised(0));
}

// A minor interval of 0 in the setting steps by 0.01: levels 0.00 to 0.04
// over a triangle rising from 0 to 0.045.
TEST(Element2D, ContoursOfASettingWithoutAnInterval) {
  TTinPiece tin;
  TElementSurface* t = tin.Triangle({0, 0, 0}, {1, 0, 0.045}, {0, 1, 0.045});
  TDataContour setting;
  setting.SetMinorInterval(0);
  const std::vector<TContourLine> lines = t->GetContours(-1, setting);
  // Level 0 meets node 0 from both its edges: a segment of no length, which
  // the contour joining accepts; 0.01 to 0.04 cross the triangle.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].StartCoOrd.X, lines[0].EndCoOrd.X);
  EXPECT_NEAR(lines[1].Elevation(), 0.01, 1e-6);
  EXPECT_NEAR(lines[4].Elevation(), 0.04, 1e-6);
}

// The node-reference record of a triangle: Int32 node count, then each
// node's number in the node list; reading links the nodes and sets the
// circle.
TEST(SurfaceTriangleStore, StoredLayout) {
  TListNode3D nodes;
  for (const TCoOrd& p : {TCoOrd{0, 0, 0}, TCoOrd{1, 0, 0}, TCoOrd{0, 1, 0}}) nodes.Add(p);
  TElementSurface t;
  t.SetNodes(nodes.GetNode(2), nodes.GetNode(0), nodes.GetNode(1));
  TMemoryStream stream;
  t.StreamData(rwWrite, TFileVersion::Create(), stream, &nodes);
  const std::vector<uint8_t> expected{3, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
  EXPECT_EQ(stream.Bytes(), expected);
  stream.SetPosition(0);
  TElementSurface read;
  read.StreamData(rwRead, TFileVersion::Create(), stream, &nodes);
  EXPECT_EQ(read.Node(0), nodes.GetNode(2));
  EXPECT_TRUE(read.NodesHaveElement());
  EXPECT_TRUE(nodes.GetNode(1)->HasElement(&read));
  EXPECT_NEAR(read.CircumCircle.R(), std::sqrt(0.5), 1e-12);
}
