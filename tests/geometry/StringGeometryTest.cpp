#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/Snap.h"
#include "geometry/ListNode3DLine.h"
#include "geometry/SnapNode.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tests/geometry/StringTestSupport.h"

namespace StringGeometryTest {

using namespace StringTestSupport;

TPoints Offset(const TPoints& Points, const TSite& Site, double Scale = 1) {
  TPoints moved;
  for (const TCoOrd& p : Points) moved.push_back({Site.X0 + Scale * p.x, Site.Y0 + Scale * p.y, Site.Z0 + p.z});
  return moved;
}

// A random star-shaped ring about the site: concave, simple, anticlockwise.
TPoints Star(TRandomPoints& Random, const TSite& Site, double Inner, double Outer, int Count) {
  TPoints ring;
  for (int i = 0; i < Count; ++i) {
    const double angle = 2 * std::numbers::pi * i / Count;
    const double r = Inner + (Outer - Inner) * (Random.Unit() + 1) / 2;
    ring.push_back({Site.X0 + r * std::cos(angle), Site.Y0 + r * std::sin(angle), Site.Z0 + Random.Unit()});
  }
  return ring;
}

const TPoints UnitSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

TEST(StringGeometry, UnitSquareAreaOrientationAndPointInArea) {
  auto square = String(UnitSquare, true);
  EXPECT_DOUBLE_EQ(square->Area2D(), 1);
  EXPECT_EQ(square->Orientation(), eoAntiClockwise);
  struct Row {
    TCoOrd p;
    TInElement expected;
  } rows[] = {
      {{0.5, 0.5, 0}, ieIn},
      {{2, 0.5, 0}, ieOut},
      {{-1, 0.5, 0}, ieOut},
      {{1, 0.5, 0}, ieBoundary},
      {{0, 0.5, 0}, ieBoundary},
      // Level edges and every vertex lie on the boundary too.
      {{0.5, 0, 0}, ieBoundary},
      {{0.5, 1, 0}, ieBoundary},
      {{0, 0, 0}, ieBoundary},
      {{1, 0, 0}, ieBoundary},
      {{1, 1, 0}, ieBoundary},
      {{0, 1, 0}, ieBoundary},
      // On the lines of level edges but beyond them.
      {{1.5, 0, 0}, ieOut},
      {{-0.5, 1, 0}, ieOut},
  };
  for (const Row& row : rows) EXPECT_EQ(square->PointInArea(row.p), row.expected) << row.p.x << ", " << row.p.y;

  square->ReverseOrder();
  EXPECT_EQ(square->Orientation(), eoClockwise);
  EXPECT_DOUBLE_EQ(square->Area2D(), 1);
  EXPECT_EQ(square->PointInArea(TCoOrd(0.5, 0, 0)), ieBoundary);
  square->SetClosed(false);
  EXPECT_EQ(square->Area2D(), 0);

  EXPECT_EQ(String({{0, 0, 0}, {1, 0, 0}}, true)->PointInArea(TCoOrd(0.5, 0, 0)), ieOut);
  EXPECT_EQ(String({{0, 0, 0}, {1, 0, 0}}, true)->Orientation(), eoNone);
  EXPECT_EQ(String({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, true)->Orientation(), eoNone);
  // An open string whose top node is an end has no neighbour there.
  EXPECT_EQ(String({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false)->Orientation(), eoNone);
  // The top is the highest node, the rightmost of equally high ones.
  EXPECT_EQ(String({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 0.5, 0}, {0, 1, 0}}, true)->Orientation(), eoAntiClockwise);
}

TEST(StringGeometry, AreaAndPointInAreaAgreeWithBoostGeometry) {
  for (const TSite& site : Sites) {
    TRandomPoints random(site, 120, 7);
    for (int shape = 0; shape < 20; ++shape) {
      TPoints ring = Star(random, site, 30, 100, 5 + shape);
      const bool clockwise = shape % 2 == 1;
      if (clockwise) std::reverse(ring.begin(), ring.end());
      auto line = String(ring, true);
      TPoints closedRing = ring;
      closedRing.push_back(ring.front());
      const BPolygon polygon = ToBoost(closedRing, site);
      EXPECT_NEAR(line->Area2D(), bg::area(polygon), 1e-9 * bg::area(polygon)) << site.Name << shape;
      EXPECT_EQ(line->Orientation(), clockwise ? eoClockwise : eoAntiClockwise) << site.Name << shape;
      for (int i = 0; i < 300; ++i) {
        const TCoOrd p = random.Next();
        const TInElement expected = bg::within(ToBoost(p, site), polygon) ? ieIn : ieOut;
        EXPECT_EQ(line->PointInArea(p), expected) << site.Name << shape << " " << i;
      }
      // Every vertex lies on the boundary, the lowest ones included.
      for (size_t i = 0; i < ring.size(); ++i)
        EXPECT_EQ(line->PointInArea(ring[i]), ieBoundary) << site.Name << shape << " vertex " << i;
    }
  }
}

TEST(StringGeometry, LevelEdgesAtMapCoordinates) {
  // Exact equality: the level edges of a rectangle at y = 7,000,000.
  for (const TSite& site : Sites) {
    auto rect = String(Offset({{0, 0, 0}, {30, 0, 0}, {30, 20, 0}, {10, 20, 0}, {10, 10, 0}, {0, 10, 0}}, site), true);
    struct Row {
      double x, y;
      TInElement expected;
    } rows[] = {{15, 0, ieBoundary}, {20, 20, ieBoundary}, {5, 10, ieBoundary}, {5, 5, ieIn},
                {20, 15, ieIn},      {5, 15, ieOut},       {31, 0, ieOut},      {10, 15, ieBoundary}};
    for (const Row& row : rows)
      EXPECT_EQ(rect->PointInArea(TCoOrd(site.X0 + row.x, site.Y0 + row.y, 0)), row.expected)
          << site.Name << " " << row.x << ", " << row.y;
    EXPECT_DOUBLE_EQ(rect->Area2D(), 30 * 10 + 20 * 10);
  }
}

TEST(StringGeometry, ClosestEdgeNormalOrStartNode) {
  auto line = String({{0, 0, 5}, {10, 0, 5}}, false);
  TClosestEdge beside = line->ClosestEdge(TCoOrd(4, 3, 0));
  EXPECT_EQ(beside.ClosestEdgeType, cetNormal);
  EXPECT_EQ(beside.NormalCoOrd, TCoOrd(4, 0, 0));
  EXPECT_DOUBLE_EQ(beside.NormalDistance, 3);
  EXPECT_EQ(beside.Nodes, std::vector<TNode3D*>({line->GetNode(0), line->GetNode(1)}));
  EXPECT_EQ(beside.CoOrds(), TCoOrdArray({{0, 0, 5}, {10, 0, 5}}));
  EXPECT_TRUE(beside.NodesInArray({line->GetNode(1)}));
  EXPECT_TRUE(beside.NodesInArray({}));

  // Beyond the end of an open string: the start node, the only candidate.
  TClosestEdge beyond = line->ClosestEdge(TCoOrd(14, 3, 0));
  EXPECT_EQ(beyond.ClosestEdgeType, cetNode);
  EXPECT_EQ(beyond.NormalCoOrd, TCoOrd(0, 0, 5));
  EXPECT_DOUBLE_EQ(beyond.NormalDistance, std::hypot(14, 3));

  EXPECT_EQ(String({{0, 0, 0}}, false)->ClosestEdge(TCoOrd(1, 1, 0)).ClosestEdgeType, cetNone);
  EXPECT_TRUE(String({{0, 0, 0}}, false)->ClosestEdge(TCoOrd(1, 1, 0)).Nodes.empty());

  // The closing segment of a closed square is a candidate.
  auto square = String(UnitSquare, true);
  TClosestEdge closing = square->ClosestEdge(TCoOrd(-0.5, 0.5, 0));
  EXPECT_EQ(closing.Nodes, std::vector<TNode3D*>({square->GetNode(3), square->GetNode(0)}));
  EXPECT_EQ(square->GetSide(TCoOrd(-0.5, 0.5, 0)), wsRight);
  EXPECT_EQ(square->GetSide(TCoOrd(0.5, 0.2, 0)), wsLeft);
  EXPECT_EQ(TListNode3DLine().GetSide(TCoOrd(0, 0, 0)), wsNone);
}

TEST(StringGeometry, InsertIndexAndDistances) {
  auto square = String(UnitSquare, true);
  EXPECT_EQ(square->InsertIndex(TCoOrd(0.5, -0.1, 0)), 1);
  EXPECT_EQ(square->InsertIndex(TCoOrd(1.1, 0.5, 0)), 2);
  EXPECT_EQ(square->InsertIndex(TCoOrd(-0.1, 0.5, 0)), 4);
  auto open = String({{0, 0, 0}, {1, 0, 0}}, false);
  EXPECT_EQ(open->InsertIndex(TCoOrd(3, 1, 0)), -1);

  EXPECT_EQ(TListNode3DLine().ClosestDistance(TCoOrd(0, 0, 0)), std::numeric_limits<float>::infinity());
  EXPECT_FLOAT_EQ(square->ClosestDistance(TCoOrd(0.5, 3, 0)), 2);
  EXPECT_FLOAT_EQ(open->ClosestDistance(TCoOrd(4, 4, 0)), 5);
  // Off the outer corner of an L, the corner node is nearer than any foot
  // on a segment (the one far segment has a foot in range).
  auto l = String({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {30, 10, 0}}, false);
  EXPECT_FLOAT_EQ(l->ClosestDistance(TCoOrd(11, -1, 0)), static_cast<float>(std::sqrt(2.0)));

  const TNormalIntersection normal = square->IntersectNormal(TCoOrd(0.5, 0.25, 0));
  ASSERT_TRUE(normal.Valid());
  EXPECT_EQ(normal.CoOrdIntersection.x, 0.5);
  EXPECT_EQ(normal.CoOrdIntersection.y, 0);
  EXPECT_FALSE(open->IntersectNormal(TCoOrd(3, 1, 0)).Valid());
}

TEST(StringGeometry, SidesOrientationsAndCrossings) {
  auto a = String({{0, 0, 0}, {10, 0, 0}}, false);
  auto b = String({{0, 2, 0}, {10, 2, 0}}, false);
  EXPECT_EQ(a->WhichSide(b.get()), wsLeft);
  EXPECT_EQ(b->WhichSide(a.get()), wsRight);
  EXPECT_TRUE(a->SameOrientation(b.get()));
  b->ReverseOrder();
  EXPECT_FALSE(a->SameOrientation(b.get()));
  EXPECT_TRUE(a->SameOrientation(nullptr));
  auto across = String({{5, -1, 0}, {5, 1, 0}}, false);
  EXPECT_EQ(a->WhichSide(across.get()), wsNone);
  EXPECT_EQ(a->WhichSide(static_cast<TListNode3DLine*>(nullptr)), wsNone);

  auto square = String(UnitSquare, true);
  EXPECT_EQ(square->WhichSide(square->GetNode(3), TCoOrd(-1, 0.5, 0)), wsRight);
  square->SetClosed(false);
  // At the last node of an open string the segment runs back to the one before.
  EXPECT_EQ(square->WhichSide(square->GetNode(3), TCoOrd(0.5, 2, 0)), wsLeft);
  EXPECT_EQ(String({{0, 0, 0}}, false)->WhichSide(nullptr, TCoOrd(0, 0, 0)), wsNone);

  // The closing segment of a closed Line counts also when this string is
  // open; an open Line's closing segment never does.
  auto stub = String({{-1, 0.5, 0}, {0.5, 0.5, 0}}, false);
  auto u = String({{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false);
  auto probe = String({{-1, 0.5, 0}, {-0.5, 0.5, 0}}, false);
  auto top = String({{0.5, 0.5, 0}, {0.5, 2, 0}}, false);
  EXPECT_TRUE(stub->SegmentsCross(u.get()));
  EXPECT_FALSE(top->SegmentsCross(u.get()));
  u->SetClosed(true);
  EXPECT_TRUE(top->SegmentsCross(u.get()));
  EXPECT_FALSE(probe->SegmentsCross(u.get()));
  EXPECT_FALSE(probe->SegmentsCross(nullptr));
}

TEST(StringGeometry, SnapToTheFootOfTheNearestSegment) {
  auto line = String({{0, 0, 0}, {10, 0, 0}}, false);
  TSnapData snap;
  snap.Active = true;
  snap.SetSearchNormal(true);
  const TClosestData onSegment = line->GetClosestSnap(TCoOrd(7, 1, 0), &snap);
  EXPECT_EQ(onSegment.CoOrd, TCoOrd(7, 0, 0));
  EXPECT_EQ(onSegment.Data, static_cast<IDataCoOrd*>(line->GetNode(1)));
  // The node is nearer than the foot: the node's snap stays.
  const TClosestData atNode = line->GetClosestSnap(TCoOrd(0.1, 1, 0), &snap);
  EXPECT_EQ(atNode.Data, static_cast<IDataCoOrd*>(line->GetNode(0)));
  snap.SetSearchNormal(false);
  const TClosestData nodesOnly = line->GetClosestSnap(TCoOrd(7, 1, 0), &snap);
  EXPECT_EQ(nodesOnly.CoOrd, TCoOrd(10, 0, 0));

  // The mouse actions that snap to nodes ask with a node request: the
  // nearest node, never a foot.
  const std::unique_ptr<TNodeSnapData> nodeSnap = TSnapData::Create<TNodeSnapData>();
  EXPECT_TRUE(nodeSnap->SearchNodes());
  EXPECT_FALSE(nodeSnap->SearchNormal());
  EXPECT_EQ(line->GetClosestSnap(TCoOrd(7, 1, 0), nodeSnap.get()).CoOrd, TCoOrd(10, 0, 0));
}

}  // namespace StringGeometryTest
