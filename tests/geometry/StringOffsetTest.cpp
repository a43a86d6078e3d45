#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/ListNode3DLine.h"
#include "geometry/StringOffset.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tests/geometry/StringTestSupport.h"

namespace StringOffsetTest {

using namespace StringTestSupport;

void ExpectPoints(const TPoints& Actual, const TPoints& Expected, const char* Name, double Tolerance = 1e-9) {
  ASSERT_EQ(Actual.size(), Expected.size()) << Name;
  for (size_t i = 0; i < Actual.size(); ++i)
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_NEAR(Actual[i][axis], Expected[i][axis], Tolerance) << Name << " point " << i << " axis " << axis;
}

TEST(StringOffset, CraftedStrings) {
  struct Row {
    const char* name;
    TPoints points;
    bool closed;
    TWhichSide side;
    double distance;
    TPoints expected;
  } rows[] = {
      {"straight, left", {{0, 0, 5}, {10, 0, 6}}, false, wsLeft, 1, {{0, 1, 5}, {10, 1, 6}}},
      {"straight, right", {{0, 0, 5}, {10, 0, 6}}, false, wsRight, 1, {{0, -1, 5}, {10, -1, 6}}},
      {"L, inside of the turn", {{0, 0, 0}, {10, 0, 1}, {10, 10, 2}}, false, wsLeft, 1,
       {{0, 1, 0}, {9, 1, 1}, {9, 10, 2}}},
      {"L, outside: the mitre", {{0, 0, 0}, {10, 0, 1}, {10, 10, 2}}, false, wsRight, 1,
       {{0, -1, 0}, {11, -1, 1}, {11, 10, 2}}},
      {"square outward", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true, wsRight, 1,
       {{-1, -1, 0}, {11, -1, 0}, {11, 11, 0}, {-1, 11, 0}}},
      {"square inward", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true, wsLeft, 1,
       {{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0}}},
      {"square, more than half its width", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true, wsLeft, 6, {}},
  };
  for (const Row& row : rows) {
    auto line = String(row.points, row.closed);
    const std::unique_ptr<TListNode3DLine> offset = line->Offset(row.side, row.distance);
    ASSERT_NE(offset, nullptr) << row.name;
    EXPECT_EQ(offset->Closed(), row.closed) << row.name;
    ExpectPoints(CoOrds(*offset), row.expected, row.name);
  }
  EXPECT_EQ(String({{1, 1, 1}}, false)->Offset(wsLeft, 1), nullptr);
  EXPECT_EQ(String({{1, 1, 1}}, false)->GenerateVertices(wsLeft, 1), nullptr);
}

TEST(StringOffset, ACornerTighterThanTheDistanceIsCutAtTheCircle) {
  // The inside of a narrow V: the raw offset of each arm runs past the other
  // arm's offset. What stays must lie at least the distance from the
  // string, also where a vertex line ends inside a node's circle.
  auto v = String({{0, 10, 0}, {1, 0, 0}, {2, 10, 0}}, false);
  const std::unique_ptr<TListNode3DLine> offset = v->Offset(wsLeft, 1.5);
  ASSERT_NE(offset, nullptr);
  for (const TCoOrd& p : CoOrds(*offset)) {
    double nearest = Inf;
    for (int i = 0; i < 2; ++i)
      nearest = std::min(nearest, std::sqrt(TListNode3DLine::SqrDistanceToSegment(p, v->GetNode(i)->CoOrd,
                                                                                   v->GetNode(i + 1)->CoOrd)));
    EXPECT_GE(nearest, 1.5 - 1e-4) << p.x << ", " << p.y;
  }
}

TEST(StringOffset, SegmentWithOneEndInsideACircleIsCut) {
  // The node (0, 0) and a vertex line from inside its circle of radius 1 to
  // outside: the one crossing is inserted between the two vertices.
  auto line = String({{0, 0, 0}, {10, 10, 0}}, false);
  TListVerticesIntersection vertices;
  vertices.Add({0.5, 0, 0});
  vertices.Add({3, 0, 0});
  line->DivideAtCircles(1, vertices);
  ExpectPoints(vertices.Items(), {{0.5, 0, 0}, {1, 0, 0}, {3, 0, 0}}, "one crossing", 1e-6);

  TListVerticesIntersection through;
  through.Add({-3, 0.5, 0});
  through.Add({3, 0.5, 0});
  line->DivideAtCircles(1, through);
  const double x = std::sqrt(0.75);
  ExpectPoints(through.Items(), {{-3, 0.5, 0}, {-x, 0.5, 0}, {x, 0.5, 0}, {3, 0.5, 0}}, "two crossings", 1e-6);
}

TEST(StringOffset, WalkerAndDistanceHelpers) {
  EXPECT_DOUBLE_EQ(TListNode3DLine::SqrDistanceToSegment({5, 3, 9}, {0, 0, 0}, {10, 0, 0}), 9);
  EXPECT_DOUBLE_EQ(TListNode3DLine::SqrDistanceToSegment({-3, 4, 0}, {0, 0, 0}, {10, 0, 0}), 25);
  EXPECT_DOUBLE_EQ(TListNode3DLine::SqrDistanceToSegment({13, 4, 0}, {0, 0, 0}, {10, 0, 0}), 25);
  EXPECT_DOUBLE_EQ(TListNode3DLine::SqrDistanceToSegment({3, 4, 0}, {0, 0, 0}, {0, 0, 0}), 25);

  auto square = String({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
  TNode3D* a = square->GetNode(0);
  TNode3D* b = square->GetNode(1);
  int segments = 1;
  for (square->ProgressSegment(a, b); a; square->ProgressSegment(a, b)) ++segments;
  EXPECT_EQ(segments, 4);
  square->SetClosed(false);
  a = square->GetNode(0);
  b = square->GetNode(1);
  segments = 1;
  for (square->ProgressSegment(a, b); a && b; square->ProgressSegment(a, b)) ++segments;
  EXPECT_EQ(segments, 3);

  TOffsetSegmentData walker(true, wsLeft, 2, square->BaseData(), square->FinalData());
  EXPECT_TRUE(walker.AllNodesAssigned());
  EXPECT_EQ(walker.Nodes[0], square->FinalData());
  const TOffsetCoOrdArray lines = walker.OffsetCoOrds();
  EXPECT_EQ(lines[0], TCoOrd(2, 10, 0));
  EXPECT_EQ(lines[1], TCoOrd(2, 0, 0));
  EXPECT_EQ(lines[2], TCoOrd(0, 2, 0));
  EXPECT_EQ(lines[3], TCoOrd(10, 2, 0));
}

// A random convex ring (the hull of a star), anticlockwise.
TPoints ConvexRing(TRandomPoints& Random, const TSite& Site, int Count) {
  std::vector<BPoint> points;
  for (int i = 0; i < Count; ++i) {
    const double angle = 2 * std::numbers::pi * (i + 0.3 * Random.Unit()) / Count;
    const double r = 80 + 20 * Random.Unit();
    points.push_back({r * std::cos(angle), r * std::sin(angle)});
  }
  bg::model::multi_point<BPoint> cloud(points.begin(), points.end());
  BPolygon hull;
  bg::convex_hull(cloud, hull);
  // The hull comes as an open anticlockwise ring, as the polygon type says.
  TPoints ring;
  for (const BPoint& p : hull.outer()) ring.push_back({Site.X0 + p.x(), Site.Y0 + p.y(), Site.Z0});
  return ring;
}

TEST(StringOffset, ConvexRingsAgreeWithBoostGeometryMitredBuffers) {
  namespace sb = bg::strategy::buffer;
  for (const TSite& site : Sites) {
    TRandomPoints random(site, 100, 11);
    for (int shape = 0; shape < 30; ++shape) {
      const TPoints ring = ConvexRing(random, site, 6 + shape % 10);
      TPoints closed = ring;
      closed.push_back(ring.front());
      const BPolygon polygon = ToBoost(closed, site);
      for (const double distance : {2.5, -2.5}) {
        auto line = String(ring, true);
        // Outward is the right of an anticlockwise ring.
        const std::unique_ptr<TListNode3DLine> offset = line->Offset(distance > 0 ? wsRight : wsLeft, std::abs(distance));
        ASSERT_NE(offset, nullptr);
        bg::model::multi_polygon<BPolygon> buffered;
        bg::buffer(polygon, buffered, sb::distance_symmetric<double>(distance), sb::side_straight(),
                   sb::join_miter(1000), sb::end_flat(), sb::point_square());
        ASSERT_EQ(buffered.size(), 1u);
        EXPECT_NEAR(offset->Area2D(), bg::area(buffered[0]), 1e-6 * bg::area(buffered[0]))
            << site.Name << " " << shape << " " << distance;
        // Every vertex lies on the buffer's outline.
        for (const TCoOrd& p : CoOrds(*offset))
          EXPECT_LT(bg::distance(ToBoost(p, site), buffered[0].outer()), 1e-6) << site.Name << " " << shape;
      }
    }
  }
}

// A random star-shaped ring about the site, anticlockwise: corners at even
// angles, every second one drawn in (radii 0.6 to 0.75 of R against 0.9 to
// 1), so that half of them are reflex.
TPoints StarRing(TRandomPoints& Random, const TSite& Site, int Count, double R) {
  TPoints ring;
  for (int i = 0; i < Count; ++i) {
    const double angle = 2 * std::numbers::pi * i / Count;
    const double r = R * (i % 2 == 0 ? 0.95 + 0.05 * Random.Unit() : 0.675 + 0.075 * Random.Unit());
    ring.push_back({Site.X0 + r * std::cos(angle), Site.Y0 + r * std::sin(angle), Site.Z0 + Random.Unit()});
  }
  return ring;
}

// Concave rings offset by less than their shortest edge and than the
// depth of their notches, so that no edge of the offset vanishes: the
// offset is the independent library's mitred buffer, outward and inward,
// reflex corners included.
TEST(StringOffset, StarRingsAgreeWithBoostGeometryMitredBuffers) {
  namespace sb = bg::strategy::buffer;
  for (const TSite& site : Sites) {
    TRandomPoints random(site, 100, 23);
    int reflex = 0;
    for (int shape = 0; shape < 30; ++shape) {
      const TPoints ring = StarRing(random, site, 8 + 2 * (shape % 5), 100);
      for (size_t i = 0; i < ring.size(); ++i)
        if (Orientation(ring[(i + ring.size() - 1) % ring.size()], ring[i], ring[(i + 1) % ring.size()]) < 0) ++reflex;
      TPoints closed = ring;
      closed.push_back(ring.front());
      const BPolygon polygon = ToBoost(closed, site);
      for (const double distance : {0.5, -0.5}) {
        auto line = String(ring, true);
        const std::unique_ptr<TListNode3DLine> offset = line->Offset(distance > 0 ? wsRight : wsLeft, std::abs(distance));
        ASSERT_NE(offset, nullptr);
        EXPECT_TRUE(offset->Closed());
        bg::model::multi_polygon<BPolygon> buffered;
        bg::buffer(polygon, buffered, sb::distance_symmetric<double>(distance), sb::side_straight(),
                   sb::join_miter(1000), sb::end_flat(), sb::point_square());
        ASSERT_EQ(buffered.size(), 1u);
        ASSERT_EQ(offset->Count(), static_cast<int>(ring.size())) << site.Name << " " << shape << " " << distance;
        EXPECT_NEAR(offset->Area2D(), bg::area(buffered[0]), 1e-6 * bg::area(buffered[0]))
            << site.Name << " " << shape << " " << distance;
        // Every vertex lies on the buffer's outline and keeps its node's z.
        const TPoints points = CoOrds(*offset);
        for (size_t i = 0; i < points.size(); ++i) {
          EXPECT_LT(bg::distance(ToBoost(points[i], site), buffered[0].outer()), 1e-6) << site.Name << " " << shape;
          EXPECT_EQ(points[i].z, ring[i].z) << site.Name << " " << shape;
        }
      }
    }
    EXPECT_GT(reflex, 100) << site.Name;
  }
}

}  // namespace StringOffsetTest
