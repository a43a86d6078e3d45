/*
 * Checks polygon clipping in plan: Clip cuts the subject polygon down to its overlap with the
 * clipping polygon, and the outcome is compared with fixed figures or with Boost.Geometry. Inputs
 * are kept as plain point lists, because Clip alters both polygons, and the lists are what the
 * Boost helpers measure afterwards. Crafted cases pin exact areas, corner order and links between
 * crossings, while random triangles and convex hulls are tried at every entry of Sites. Two
 * further tests exercise the vertex operations and the merging of pending crossings without
 * calling Clip.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/PolygonVesk.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace PolygonClipTest {

using TPoints = std::vector<TCoOrd>;

// Next ends in null after the last vertex even on a closed polygon, so this loop terminates;
// NextVertex wraps round and would not. Heights are set to 0, so comparisons are in plan only.
TPoints Vertices(const TPolygonVesk& Polygon) {
  TPoints points;
  for (const TVertexVesk* v = Polygon.BaseData(); v; v = v->Next()) points.push_back({v->CoOrd.x, v->CoOrd.y, 0});
  return points;
}

// The ring as the independent library's polygon, closed and corrected.
BPolygon Boost(TPoints Ring, const TSite& Site = Sites[0]) {
  // Ring is a by-value copy, so closing it leaves the caller's points alone. The guard is needed
  // because front() on an empty vector is undefined.
  if (!Ring.empty()) Ring.push_back(Ring.front());
  return ToBoost(Ring, Site);
}

double Perimeter(const TPoints& Ring) {
  double length = 0;
  // The modulo adds the closing side from the last point back to the first. An empty ring never
  // enters the loop and gives 0.
  for (size_t i = 0; i < Ring.size(); ++i) length += Ring[i].Dist2D(Ring[(i + 1) % Ring.size()]);
  return length;
}

// Boost returns the overlap as a list of pieces, so their areas are summed; an empty list gives 0.
// Both rings must be converted with the same site to share one origin.
double BoostIntersectionArea(const TPoints& P, const TPoints& Q, const TSite& Site) {
  std::vector<BPolygon> out;
  bg::intersection(Boost(P, Site), Boost(Q, Site), out);
  double area = 0;
  for (const BPolygon& polygon : out) area += bg::area(polygon);
  return area;
}

TEST(PolygonClip, CraftedCases) {
  struct Row {
    const char* name;
    TPoints clip, subject;
    // A negative value means the expected area is taken from Boost. For the shared corner row, the
    // line x + y = 4 cuts the subject at (3.2, 0.8) and (0.8, 3.2), giving (3.2 * 3.2 - 0.8 * 0.8)
    // / 2 = 4.8.
    double area;
    int vertices;  // -1: not checked
  } rows[] = {
      {"overlapping squares", {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}}, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 1, 4},
      {"subject inside", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{1, 1, 0}, {2, 1, 0}, {1, 2, 0}}, 0.5, 3},
      {"clip inside", {{1, 1, 0}, {2, 1, 0}, {1, 2, 0}}, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, 0.5, 3},
      {"disjoint", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{5, 5, 0}, {6, 5, 0}, {5, 6, 0}}, 0, 0},
      {"touching along an edge", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0, -1},
      {"degenerate clip", {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, 0, 0},
      {"star of David", {{0, 0, 0}, {6, 0, 0}, {3, 5.196152422706632, 0}},
       {{0, 3.464101615137755, 0}, {3, -1.7320508075688772, 0}, {6, 3.464101615137755, 0}}, -1, 6},
      {"shared corner, crossing edges", {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {{0, 0, 0}, {4, 1, 0}, {1, 4, 0}}, 4.8, 3},
  };
  for (const Row& row : rows) {
    TPolygonVesk clip(row.clip);
    TPolygonVesk subject(row.subject);
    clip.Clip(subject);
    const TPoints result = Vertices(subject);
    const double expected = row.area >= 0 ? row.area : BoostIntersectionArea(row.clip, row.subject, Sites[0]);
    // Crossings snap onto segment ends within 1e-5 and onto vertices within
    // 1e-4, so areas agree to that order, not to rounding.
    EXPECT_NEAR(subject.Area2D(), expected, 1e-6) << row.name;
    if (row.vertices >= 0) {
      EXPECT_EQ(static_cast<int>(result.size()), row.vertices) << row.name;
    }
  }
  // The corners of the overlap of the two squares, in the subject's order.
  TPolygonVesk clip(TPoints{{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}});
  TPolygonVesk subject(TPoints{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
  clip.Clip(subject);
  // The order and the starting corner are both compared. The subject's first corner (0, 0) lies
  // outside the clip, so the ring begins at the crossing (2, 1).
  EXPECT_EQ(Vertices(subject), TPoints({{2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {1, 1, 0}}));
  EXPECT_TRUE(subject.Closed());
  // The clipping polygon keeps the crossings, linked to the subject's.
  EXPECT_EQ(clip.Count(), 6);
  // Plain corners may have no partner and are skipped; where a link exists, following it twice
  // must lead back to the same vertex.
  for (const TVertexVesk* v = subject.BaseData(); v; v = v->Next())
    if (v->Link) {
      EXPECT_EQ(v->Link->Link, v);
    }
}

TEST(PolygonClip, VertexTypesAndSmallOperations) {
  TPolygonVesk square(TPoints{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
  TPolygonVesk other(TPoints{{1, 0, 0}, {3, 1, 0}, {1, 1, 0}});
  // Against the square from 0 to 2, (1, 0) lies on the bottom edge, (3, 1) is outside and (1, 1)
  // is inside. With no polygon to test against, the answer is vtNone.
  EXPECT_EQ(other.Vertex(0)->GetVertexType(&square), vtOn);
  EXPECT_EQ(other.Vertex(1)->GetVertexType(&square), vtOut);
  EXPECT_EQ(other.Vertex(2)->GetVertexType(&square), vtIn);
  EXPECT_EQ(other.Vertex(2)->GetVertexType(nullptr), vtNone);
  EXPECT_EQ(square.Vertex(3)->NextVertex(), square.Vertex(0));
  EXPECT_EQ(square.Vertex(0)->PreviousVertex(), square.Vertex(3));
  EXPECT_EQ(square.Vertex(1)->Polygon, &square);
  // The first point is 0.00005 from the corner (2, 2), within the snapping distance. The second is
  // inside the square but near no corner, so being inside is not enough.
  EXPECT_TRUE(square.CoIncident(TCoOrd(2.00005, 2, 0)));
  EXPECT_FALSE(square.CoIncident(TCoOrd(1, 1, 0)));
  EXPECT_TRUE(square.ContainsPolygon(TPolygonVesk()));
  EXPECT_EQ(square.intersections(), 0);
  const TLocationLimits limits = other.Limits();
  EXPECT_EQ(limits.Minimum, TCoOrd(1, 0, 0));
  EXPECT_EQ(limits.Maximum, TCoOrd(3, 1, 0));

  const std::unique_ptr<TPolygonVesk> copy = other.CopyPolygon();
  EXPECT_EQ(Vertices(*copy), Vertices(other));
  EXPECT_EQ(copy->Vertex(0)->Polygon, copy.get());
  EXPECT_TRUE(copy->Closed());
  // The new points replace the three copied vertices rather than being appended, and the height 5
  // drops out in Vertices.
  copy->CreateFromElement(TPoints{{5, 5, 5}});
  EXPECT_EQ(Vertices(*copy), TPoints({{5, 5, 0}}));
  EXPECT_NE(dynamic_cast<TPolygonVesk*>(square.NewList().get()), nullptr);
}

TEST(PolygonClip, PendingIntersectionsMergeIntoThePolygon) {
  TPolygonVesk p(TPoints{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}});
  TPolygonVesk q(TPoints{{9, 9, 0}});
  TVertexVesk* twin = q.Vertex(0);
  TVertexVesk* first = p.Vertex(0);
  first->IntersectionList = std::make_unique<TIntersectionDataList>();
  first->IntersectionList->OwnerVertex = first;
  // Merged onto the vertex itself, inserted after it, merged onto the next.
  auto* onNext = new TVertexVesk(TCoOrd(4, 0.00005, 0), nullptr);
  // This vertex is 0.00005 from p's corner (4, 0), so the merge must carry its link and its mark
  // over to that corner.
  onNext->Link = twin;
  onNext->Intersection = TIntersectionType::itExiting;
  auto* between = new TVertexVesk(TCoOrd(2, 0, 0), nullptr);
  auto* onSelf = new TVertexVesk(TCoOrd(0.00005, 0, 0), nullptr);
  onSelf->Intersection = TIntersectionType::itEntering;
  // Merged from the last item to the first.
  first->IntersectionList->Add(between);
  first->IntersectionList->Add(onSelf);
  first->IntersectionList->Add(onNext);
  // Afterwards only "between" is used through its old pointer, since p takes in that very object;
  // the two merged vertices are checked through the corners that absorbed them.
  p.AddVertices();
  EXPECT_EQ(first->IntersectionList, nullptr);
  EXPECT_EQ(Vertices(p), TPoints({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4, 4, 0}}));
  EXPECT_EQ(p.Vertex(1), between);
  EXPECT_EQ(between->Polygon, &p);
  EXPECT_EQ(first->Intersection, TIntersectionType::itEntering);
  EXPECT_EQ(p.Vertex(2)->Intersection, TIntersectionType::itExiting);
  EXPECT_EQ(p.Vertex(2)->Link, twin);
  // The twin had no link before, so the merge itself must point it at the surviving corner.
  EXPECT_EQ(twin->Link, p.Vertex(2));
  EXPECT_EQ(p.intersections(), 2);
  // A list left unmerged frees what it holds.
  auto pending = std::make_unique<TIntersectionDataList>();
  // Nothing is asserted here; a leak would show only under a memory checker.
  pending->Add(new TVertexVesk(TCoOrd(1, 1, 0), nullptr));
  pending.reset();
}

TEST(PolygonClip, RandomTrianglesAgreeWithBoostGeometry) {
  for (const TSite& site : Sites) {
    TRandomPoints random(site, 10, 99);
    int overlapping = 0;
    for (int i = 0; i < 400; ++i) {
      // Random corners can wind either way. The loop below takes twice the signed area and swaps
      // two corners if it is negative: (0, 0), (0, 1), (1, 0) gives -1 and is reversed.
      TPoints p = {random.Next(), random.Next(), random.Next()};
      TPoints q = {random.Next(), random.Next(), random.Next()};
      // Both counter-clockwise, as the terrain hands its triangles over.
      for (TPoints* t : {&p, &q})
        if (((*t)[1].x - (*t)[0].x) * ((*t)[2].y - (*t)[0].y) - ((*t)[2].x - (*t)[0].x) * ((*t)[1].y - (*t)[0].y) < 0)
          std::swap((*t)[1], (*t)[2]);
      TPolygonVesk clip(p);
      TPolygonVesk subject(q);
      clip.Clip(subject);
      const double expected = BoostIntersectionArea(p, q, site);
      // A vertex snapped by up to 1e-4 moves the area by that times an edge.
      const double areaTolerance = 1e-4 * (Perimeter(p) + Perimeter(q));
      EXPECT_NEAR(subject.Area2D(), expected, areaTolerance) << site.Name << " " << i;
      // Counts real overlaps, so that the check after the loop fails if nearly all pairs were
      // disjoint and the comparisons proved little.
      if (expected > 1e-6) ++overlapping;
      // The result's corners lie in both triangles (or on their edges).
      for (const TCoOrd& v : Vertices(subject)) {
        const BPoint b = ToBoost(v, site);
        const double tolerance = 2e-4;
        // The distance from a point to a polygon is 0 inside it, so only corners lying outside use
        // up the tolerance.
        EXPECT_LE(bg::distance(b, Boost(p, site)), tolerance) << site.Name << " " << i;
        EXPECT_LE(bg::distance(b, Boost(q, site)), tolerance) << site.Name << " " << i;
      }
      // The clipped polygon cuts into triangles of the same plan area.
      double triangles = 0;
      TPolygonVesk result(Vertices(subject));
      for (const TTriangle& t : result.GenerateTriangles()) triangles += t.PlanArea();
      EXPECT_NEAR(triangles, expected, areaTolerance) << site.Name << " " << i;
    }
    EXPECT_GT(overlapping, 100) << site.Name;
  }
}

// A random convex polygon, anticlockwise: the hull of a few random points.
TPoints ConvexPolygon(TRandomPoints& Random, const TSite& Site) {
  bg::model::multi_point<BPoint> cloud;
  for (int i = 0; i < 8; ++i) bg::append(cloud, ToBoost(Random.Next(), Site));
  BPolygon hull;
  // The hull drops cloud points that fall inside it, so the number of corners varies from one
  // polygon to the next.
  bg::convex_hull(cloud, hull);
  TPoints ring;
  // Boost's coordinates are relative to the site's origin, which is added back here; every corner
  // gets the site's base height.
  for (const BPoint& p : hull.outer()) ring.push_back({Site.X0 + p.x(), Site.Y0 + p.y(), Site.Z0});
  return ring;
}

// Convex polygons of up to eight corners, beyond the triangles of the
// terrain: the intersection is the independent library's.
TEST(PolygonClip, RandomConvexPolygonsAgreeWithBoostGeometry) {
  for (const TSite& site : Sites) {
    TRandomPoints random(site, 10, 7);
    int overlapping = 0, corners = 0;
    for (int i = 0; i < 300; ++i) {
      const TPoints p = ConvexPolygon(random, site), q = ConvexPolygon(random, site);
      corners += static_cast<int>(p.size() + q.size());
      TPolygonVesk clip(p);
      TPolygonVesk subject(q);
      clip.Clip(subject);
      const double expected = BoostIntersectionArea(p, q, site);
      // Two perimeters of 30 allow an area error of 1e-4 * 60 = 0.006.
      const double areaTolerance = 1e-4 * (Perimeter(p) + Perimeter(q));
      EXPECT_NEAR(subject.Area2D(), expected, areaTolerance) << site.Name << " " << i;
      if (expected > 1e-6) ++overlapping;
      for (const TCoOrd& v : Vertices(subject)) {
        const BPoint b = ToBoost(v, site);
        EXPECT_LE(bg::distance(b, Boost(p, site)), 2e-4) << site.Name << " " << i;
        EXPECT_LE(bg::distance(b, Boost(q, site)), 2e-4) << site.Name << " " << i;
      }
    }
    EXPECT_GT(overlapping, 150) << site.Name;
    // 300 rounds of two rings make 600 per site, so the rings must average more than four points,
    // which keeps the test from shrinking to triangles.
    EXPECT_GT(corners, 600 * 4) << site.Name;
  }
}

}  // namespace PolygonClipTest
