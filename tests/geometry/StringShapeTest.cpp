/*
 * Checks how a TListNode3DLine is thinned, tested for crossing itself, split into triangles and
 * measured for volume. The table tests build a string from each row's points with String(), call
 * one operation and compare the result with the row, streaming the row's name so that a failure
 * can be placed. Node order is read back through CoOrds(). Triangulation is checked a second time
 * on random concave rings, with Boost.Geometry supplying the reference area and the inside test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/ListNode3DLine.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tests/geometry/StringTestSupport.h"

namespace StringShapeTest {

using namespace StringTestSupport;

// PlanArea() of a triangle is positive for either turn of its corners, so overlapping triangles
// push this sum above the polygon's area instead of cancelling out.
double PlanArea(const std::vector<TTriangle>& Triangles) {
  double area = 0;
  for (const TTriangle& t : Triangles) area += t.PlanArea();
  return area;
}

TEST(StringShape, SimplifyDropsStraightAndCloseMiddleNodes) {
  struct Row {
    const char* name;
    TPoints points;
    bool closed;
    // With 0 only the straight-line rule can drop a node. In the "close node" row 1.5 drops (1, 0,
    // 0), which is 1 away from the start, and keeps (1, 5, 0).
    double spacing;
    TPoints after;
  } rows[] = {
      {"straight run", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}, false, 0, {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}}},
      {"close node", {{0, 0, 0}, {1, 0, 0}, {1, 5, 0}, {3, 5, 0}}, false, 1.5, {{0, 0, 0}, {1, 5, 0}, {3, 5, 0}}},
      // The spacing is a distance, not compared with a squared one: 0.8
      // keeps a node 0.85 away (0.85 squared is below 0.8) and 2 drops one
      // 1.8 away (1.8 squared is above 2).
      {"node beyond the spacing", {{0, 0, 0}, {0, 0.85, 0}, {5, 1, 0}, {5, 6, 0}}, false, 0.8,
       {{0, 0, 0}, {0, 0.85, 0}, {5, 1, 0}, {5, 6, 0}}},
      {"node within the spacing", {{0, 0, 0}, {0, 1.8, 0}, {5, 1, 0}, {5, 6, 0}}, false, 2,
       {{0, 0, 0}, {5, 1, 0}, {5, 6, 0}}},
      // A sloping straight run is straight in 3D only when its grade holds.
      {"grade changes", {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}}, false, 0, {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}}},
      // The last node of a closed string is a middle node before the first.
      {"closed, last in line", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 1, 0}}, true, 0,
       {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}},
      {"two nodes", {{0, 0, 0}, {0.1, 0, 0}}, false, 5, {{0, 0, 0}, {0.1, 0, 0}}},
  };
  for (const Row& row : rows) {
    auto line = String(row.points, row.closed);
    line->Simplify(row.spacing);
    // The vectors must match in length and order, so a wrongly dropped end node fails as well. The
    // "two nodes" row keeps both ends although they are 0.1 apart and the spacing is 5.
    EXPECT_EQ(CoOrds(*line), row.after) << row.name;
  }
  // A closed string is never thinned to fewer than two nodes.
  auto tiny = String({{0, 0, 0}, {0.1, 0, 0}, {0.1, 0.1, 0}, {0, 0.1, 0}}, true);
  // The spacing of 10 exceeds even the diagonal of this square, about 0.14, so distance alone
  // would let all the nodes go. The first node has to be among those left.
  tiny->Simplify(10);
  EXPECT_GE(tiny->Count(), 2);
  EXPECT_EQ(tiny->BaseData()->CoOrd, TCoOrd(0, 0, 0));
}

TEST(StringShape, SelfIntersectionAndVerification) {
  struct Row {
    const char* name;
    TPoints points;
    bool closed, crosses;
  } rows[] = {
      {"open bow", {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}, false, true},
      {"second and fourth segments", {{-1, 0, 0}, {0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}, false, true},
      {"zig-zag", {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}}, false, false},
      {"closed square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true, false},
      {"three nodes", {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}}, true, false},
      // The closing segment crosses the second one.
      {"closed bow", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}}, true, true},
      {"open, would cross when closed", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}}, false, false},
  };
  for (const Row& row : rows) {
    auto line = String(row.points, row.closed);
    EXPECT_EQ(line->SelfIntersection(), row.crosses) << row.name;
    TVerifyNode root;
    // Verify returns 2 for a crossing and 0 otherwise, and hangs its message under the root it is
    // given. A fresh root per row keeps the child count below independent of earlier rows.
    EXPECT_EQ(line->Verify(7, 3, &root), row.crosses ? 2 : 0) << row.name;
    // ASSERT rather than EXPECT, because Children[0] is read next and must exist.
    ASSERT_EQ(root.Children.size(), row.crosses ? 1u : 0u) << row.name;
    if (row.crosses) {
      const TVerifyNode& message = *root.Children[0];
      EXPECT_EQ(message.Text, QStringLiteral("Line intersects itself"));
      EXPECT_EQ(message.ImageIndex, 2);
      ASSERT_NE(message.Data, nullptr);
      // The 7 and 3 handed to Verify come back as the data type and the list index of the message.
      EXPECT_EQ(message.Data->DataType(), 7);
      EXPECT_EQ(message.Data->ListData.ListIndex, 3);
      EXPECT_EQ(message.Data->ListData.DataIndex, -1);
    }
  }
  // Without a tree the fault is still reported; without a data type there
  // is nowhere to navigate to.
  auto bow = String({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}, false);
  EXPECT_EQ(bow->Verify(0, 0, nullptr), 2);
  TVerifyNode root;
  bow->Verify(-1, 0, &root);
  EXPECT_EQ(root.Children.at(0)->Data, nullptr);

  TVerifyNode xRoot;
  // The third node repeats x = 1, so an equal x already counts as a fault: the coordinate must
  // strictly increase.
  EXPECT_EQ(String({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false)->VerifyXIncreasing(4, 1, &xRoot), 2);
  ASSERT_EQ(xRoot.Children.size(), 1u);
  EXPECT_EQ(xRoot.Children[0]->Text, QStringLiteral("X-coordinate must increase"));
  EXPECT_EQ(String({{0, 0, 0}, {1, 0, 0}}, false)->VerifyXIncreasing(4, 1, &xRoot), 0);
}

TEST(StringShape, TrianglesOfSmallPolygons) {
  struct Row {
    const char* name;
    TPoints points;
    // A polygon of n corners gives n - 2 triangles, but a node on a straight side or on top of its
    // neighbour adds none: those two rows have five nodes and still expect 2.
    int triangles;
    // For the notched row this is the 4 by 4 square less the notch of base 4 and height 3: 16 - 6
    // = 10.
    double area;
  } rows[] = {
      {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 2, 1},
      // Clockwise strings are turned, not left without triangles.
      {"square clockwise", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, 2, 1},
      {"node in the middle of a side", {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 2, 1},
      {"triangle", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, 1, 2},
      {"triangle clockwise", {{0, 0, 0}, {0, 2, 0}, {2, 0, 0}}, 1, 2},
      {"coincident nodes", {{0, 0, 0}, {0.00001, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 2, 1},
      // A reflex corner whose clipping would cover the notch.
      {"notched", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}}, 3, 10},
      {"two nodes", {{0, 0, 0}, {1, 0, 0}}, 0, 0},
  };
  for (const Row& row : rows) {
    auto line = String(row.points, true);
    const std::vector<TTriangle> triangles = line->GenerateTriangles();
    EXPECT_EQ(static_cast<int>(triangles.size()), row.triangles) << row.name;
    // The count alone would miss triangles that overlap or leave a gap; the summed area shows
    // both.
    EXPECT_NEAR(PlanArea(triangles), row.area, 1e-12) << row.name;
  }
}

TEST(StringShape, TrianglesOfRandomConcaveRingsAgreeWithBoostGeometry) {
  for (const TSite& site : Sites) {
    TRandomPoints random(site, 100, 3);
    for (int shape = 0; shape < 40; ++shape) {
      const int n = 5 + shape;
      TPoints ring;
      for (int i = 0; i < n; ++i) {
        // The angle rises evenly and each step is below pi, so the ring goes once round the centre
        // and cannot cross itself. The changing radius is what produces the reflex corners.
        const double angle = 2 * std::numbers::pi * i / n;
        const double r = 20 + 80 * (random.Unit() + 1) / 2;
        ring.push_back({site.X0 + r * std::cos(angle), site.Y0 + r * std::sin(angle), site.Z0});
      }
      // Odd shapes run clockwise, so both directions are covered.
      if (shape % 2 == 1) std::reverse(ring.begin(), ring.end());
      // The Boost polygon gets its first point repeated at the end. The string gets the plain
      // ring, since its closed flag already supplies the last side.
      TPoints closed = ring;
      closed.push_back(ring.front());
      const BPolygon polygon = ToBoost(closed, site);
      auto line = String(ring, true);
      const std::vector<TTriangle> triangles = line->GenerateTriangles();
      EXPECT_EQ(static_cast<int>(triangles.size()), n - 2) << site.Name << shape;
      EXPECT_NEAR(PlanArea(triangles), bg::area(polygon), 1e-9 * bg::area(polygon)) << site.Name << shape;
      // Every triangle lies inside the ring: none covers a notch.
      for (const TTriangle& t : triangles) {
        const std::span<const TCoOrd> c = t.CoOrds();
        // The centroid is strictly inside its triangle, which matters because bg::within rejects
        // points on the boundary. The z is 0 as the test is made in plan.
        const TCoOrd centroid((c[0].x + c[1].x + c[2].x) / 3, (c[0].y + c[1].y + c[2].y) / 3, 0);
        EXPECT_TRUE(bg::within(ToBoost(centroid, site), polygon)) << site.Name << shape;
      }
    }
  }
}

TEST(StringShape, VolumeOfThePrismsKeepsTheString) {
  auto square = String({{0, 0, 2}, {3, 0, 2}, {3, 3, 2}, {0, 3, 2}}, true);
  // Plan area 9 times height 2. The same value is expected after ReverseOrder, so the sign does
  // not depend on the direction of the string.
  EXPECT_DOUBLE_EQ(square->Volume(), 18);
  // Computing the volume must leave the nodes as they were.
  EXPECT_EQ(square->Count(), 4);
  square->ReverseOrder();
  EXPECT_DOUBLE_EQ(square->Volume(), 18);
  auto sloping = String({{0, 0, 0}, {2, 0, 0}, {2, 2, 6}, {0, 2, 6}}, true);
  // Either diagonal gives triangles of plan area 2 with mean heights 2 and 4, so 4 + 8 = 12.
  EXPECT_DOUBLE_EQ(sloping->Volume(), 12);
  // Two nodes enclose no triangle, hence no volume.
  EXPECT_EQ(String({{0, 0, 1}, {1, 1, 1}}, true)->Volume(), 0);
}

}  // namespace StringShapeTest
