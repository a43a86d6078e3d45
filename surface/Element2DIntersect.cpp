// Where a triangle meets segments, rays, plan lines and other triangles.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/SysUtils.h"
#include "geometry/Edge.h"
#include "surface/Element2D.h"
#include "surface/ListEdge2D.h"

namespace Element2DIntersect {
// Marks a missing hit. NaN is unequal even to itself, so a result has to be tested with IsNan, not
// with ==.
constexpr double IntersectNaN = std::numeric_limits<double>::quiet_NaN();

inline TVector3 Diff(const TCoOrd& a, const TCoOrd& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
}  // namespace Element2DIntersect


// Finds where the segment between the first two coordinates meets the triangle, so the span must
// hold at least two. CoOrd is written only when the result is true.
bool TElement2D::IntersectRay(std::span<const TCoOrd> CoOrds, TCoOrd& CoOrd) const {
  const TCoOrd &p0 = CoOrds[0], &p1 = CoOrds[1];
  // A segment with no plan extent is settled in plan: its x and y must not be outside the
  // triangle, and the plane's elevation there must lie between the two end elevations, whichever
  // is higher.
  if (std::fabs(p1.x - p0.x) <= 1e-5 && std::fabs(p1.y - p0.y) <= 1e-5) {
    if (PointInArea(p0) == ieOut) return false;
    const double z = Elevation(p0.x, p0.y);
    if (!(std::min(p0.z, p1.z) <= z && z <= std::max(p0.z, p1.z))) return false;
    CoOrd = {p0.x, p0.y, z};
    return true;
  }
  // The Möller-Trumbore test, with the two edge vectors in swapped roles: u is the share along the
  // edge to corner 2 and v the share along the edge to corner 1.
  const TVector3 d = Element2DIntersect::Diff(p1, p0), e1 = Element2DIntersect::Diff(NodeCoOrd(1), NodeCoOrd(0)), e2 = Element2DIntersect::Diff(NodeCoOrd(2), NodeCoOrd(0));
  const TVector3 p = d.CrossProd(e1);
  const double det = e2.DotProduct(p);
  // The determinant vanishes when the segment runs parallel to the plane or the triangle has no
  // area. Its sign is not tested, so hits from either face count.
  if (std::fabs(det) <= 1e-20) return false;
  const double f = 1 / det;
  const TVector3 w = Element2DIntersect::Diff(p0, NodeCoOrd(0));
  const double u = f * w.DotProduct(p);
  if (u < 0 || u > 1) return false;
  const TVector3 q = w.CrossProd(e2);
  const double v = f * d.DotProduct(q);
  if (v < 0 || u + v > 1) return false;
  const double t = f * e1.DotProduct(q);
  // t is 0 at the first coordinate and 1 at the second, so a hit beyond either end is refused.
  if (t < 0 || t > 1) return false;
  CoOrd = {p0.x + t * d.x, p0.y + t * d.y, p0.z + t * d.z};
  return true;
}

// Same calculation as IntersectRay, but the ray decides which t it accepts. For corners (0,0,0),
// (1,0,0), (0,1,0) and a ray from (0.25,0.5,1) along (0,0,-1), det is -1, u is 0.5, v is 0.25 and
// t is 1, which is the point at z = 0.
TCoOrd TElement2D::IntersectTwoDElement(const TRay3D& Ray) const {
  const TCoOrd none{Element2DIntersect::IntersectNaN, Element2DIntersect::IntersectNaN, Element2DIntersect::IntersectNaN};
  const TVector3& d = Ray.Vector;
  const TVector3 e1 = Element2DIntersect::Diff(NodeCoOrd(1), NodeCoOrd(0)), e2 = Element2DIntersect::Diff(NodeCoOrd(2), NodeCoOrd(0));
  const TVector3 p = d.CrossProd(e1);
  const double det = e2.DotProduct(p);
  if (std::fabs(det) <= 1e-20) return none;
  const double f = 1 / det;
  const TVector3 w = Element2DIntersect::Diff(Ray.Point, NodeCoOrd(0));
  const double u = f * w.DotProduct(p);
  if (u < 0 || u > 1) return none;
  const TVector3 q = w.CrossProd(e2);
  const double v = f * d.DotProduct(q);
  if (v < 0 || u + v > 1) return none;
  const double t = f * e1.DotProduct(q);
  if (!Ray.ValidRayDirection(t)) return none;
  return Ray.GetCoOrd(static_cast<float>(t));
}

// Treats the line as a ray running both ways and then drops a hit outside the range of its two
// ends. The NaN test comes first, so a miss never reaches the range check.
TCoOrd TElement2D::IntersectTwoDElement(const TLine3D& Line) const {
  const TCoOrd hit = IntersectTwoDElement(TRay3D(rdBoth, Line.StartPoint(), Line.Vector()));
  if (hit.IsNan() || !hit.InRange(Line.StartPoint(), Line.EndPoint())) return {Element2DIntersect::IntersectNaN, Element2DIntersect::IntersectNaN, Element2DIntersect::IntersectNaN};
  return hit;
}

// False only when all three corners lie on the same side of the line. A corner on the line counts
// as spanning, whether it is the first or a later one.
bool TElement2D::SpanRay(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd) const {
  const TWhichSide first = NodeCoOrd(0).WhichSide(StartCoOrd, EndCoOrd, 1e-5);
  if (first == wsOn) return true;
  for (int i = 1; i < 3; ++i)
    if (NodeCoOrd(i).WhichSide(StartCoOrd, EndCoOrd, 1e-5) != first) return true;
  return false;
}

// Collects the triangles that share at least one node with this one and span the line, in the
// order the nodes list them.
std::vector<TElement2D*> TElement2D::ConnectedElementsSpanRay(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd) const {
  std::vector<TElement2D*> result;
  for (const TNode3D* node : FNodes)
    for (TNodeContainer* container : node->Elements) {
      if (container == this) continue;
      TElement2D* element = AsTriangle(container);
      if (!element)
        throw EVesk(QStringLiteral("Invalid class typecast: an element of a surface node is not a triangle."));
      // A triangle sharing an edge with this one is met at both of its nodes, so the array is
      // searched before it is added.
      if (!Element2DArray::ElementInArray(result, element) && element->SpanRay(StartCoOrd, EndCoOrd))
        result.push_back(element);
    }
  return result;
}

bool TElement2D::LineIntersectElement(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd) const {
  // This catches a segment lying wholly inside, which crosses no edge and would be missed by the
  // edge test below.
  if (PointInArea(StartCoOrd) != ieOut || PointInArea(EndCoOrd) != ieOut) return true;
  const TCoOrd line[2] = {StartCoOrd, EndCoOrd};
  return IntersectLine(line);
}

void TElement2D::AddIntesrectionEdges(const TTwoDEdge& Edge, TListTwoDEdge& InteserctionEdges) const {
  for (int i = 0; i < 3; ++i) {
    TNode3D* a = Node(i);
    TNode3D* b = Node(NextNodeIndex(i));
    const TCoOrd side[2] = {a->CoOrd, b->CoOrd};
    // The list is asked before the edge is allocated, so nothing is created for an edge it already
    // contains.
    if (Edge.Intersection(side) && !InteserctionEdges.ContainsEdge(a, b)) InteserctionEdges.Add(new TTwoDEdge(a, b));
  }
}

std::vector<TCoOrd> TElement2D::xy_Intersection(const TLine2D& Line) const {
  std::vector<TCoOrd> result;
  CornersXYIntersection(NodeCoOrd(0), NodeCoOrd(1), NodeCoOrd(2), Line, result);
  return result;
}

// Appends to Points without clearing it, so sections of several triangles can be gathered in one
// vector. Each point takes its z from the triangle's edge, not from the line.
void TElement2D::CornersXYIntersection(const TCoOrd& A, const TCoOrd& B, const TCoOrd& C, const TLine2D& Line,
                                       std::vector<TCoOrd>& Points) {
  const std::size_t first = Points.size();
  const TCoOrd* const corners[3] = {&A, &B, &C};
  const TVector3 lineVector = Line.Vector();
  const double lineLength = std::hypot(lineVector.x, lineVector.y);
  for (int i = 0; i < 3; ++i) {
    const TLine2D edge = TLine2D::Create(*corners[i], *corners[NextNodeIndex(i)]);
    if (!Line.DoesIntersect(edge)) continue;
    // Only a parallel edge has no single crossing. Comparing the vectors'
    // components one by one would also drop an edge that merely shares an x
    // or a y step with the line, and its section point with it.
    const TVector3 edgeVector = edge.Vector();
    const double cross = lineVector.x * edgeVector.y - lineVector.y * edgeVector.x;
    // The cross product is the product of both lengths and the sine of the angle between them, so
    // scaling by the lengths makes this a test of the angle alone. A zero-length edge is dropped
    // too, since 0 <= 0 holds.
    if (std::fabs(cross) <= 1e-12 * lineLength * std::hypot(edgeVector.x, edgeVector.y)) continue;
    // The crossing in Double (the line records' ray crossing carries its
    // parameter in Single, centimetres off at map coordinates).
    const TCoOrd& a = edge.StartPoint();
    // For an edge from (0,0) along (4,0) and a line from (1,-1) along (0,2), cross is -8 and the
    // numerator is 2, so t is 0.25 and the crossing is at x = 1.
    const double t = ((Line.StartPoint().x - a.x) * lineVector.y - (Line.StartPoint().y - a.y) * lineVector.x) / -cross;
    TCoOrd point{a.x + t * edgeVector.x, a.y + t * edgeVector.y, a.z + t * edgeVector.z};
    // Snapping to the corner gives both edges that meet there identical coordinates, z included,
    // instead of two nearly equal points.
    if (point.Coincident2D(edge.StartPoint(), 1e-5))
      point = edge.StartPoint();
    else if (point.Coincident2D(edge.EndPoint(), 1e-5))
      point = edge.EndPoint();
    // The crossing test has passed, so the point lies on both segments up
    // to rounding: one box holding it is enough (a line ending on the edge
    // would otherwise lose its end to the last bit of the crossing).
    if (edge.PointInRange(point) || Line.PointInRange(point)) Points.push_back(point);
  }
  // Only the points added by this call are ordered; those already in the vector keep their places.
  Line.OrderPoints(std::span(Points).subspan(first));
}

// The range is widened by 1e-5 at both ends, so a level that just touches the highest or lowest
// corner still counts.
bool TElement2D::SpanElevation(double Elevation) const {
  return Elevation <= MaxElevation() + 1e-5 && Elevation >= MinElevation() - 1e-5;
}

// Describes where nodes would go without changing the triangle: each record holds the edge index,
// the point and the two end nodes.
std::vector<TElementEdgeInsert> TElement2D::AddElevationNode(double Elevation) const {
  std::vector<TElementEdgeInsert> result;
  for (int i = 0; i < 3; ++i) {
    TNode3D* a = Node(i);
    TNode3D* b = Node(NextNodeIndex(i));
    TNode3D* const edge[2] = {a, b};
    if (TNode3DArrayHelper::ElevStatus(edge, Elevation) != elsSpan) continue;
    // With elevations 10 and 20 and a level of 12.5, c is 0.25, and x, y and z are all taken a
    // quarter of the way from a to b.
    const double c = (Elevation - a->CoOrd.z) / (b->CoOrd.z - a->CoOrd.z);
    result.push_back(TElementEdgeInsert::Create(i, a->CoOrd + c * (b->CoOrd - a->CoOrd), a, b));
  }
  return result;
}

TLine3D TElement2D::Intersect(const TElement2D& Element) const { return AsTriangle().Intersect(Element.AsTriangle()); }

// Sutherland-Hodgman against the three edge lines of this (counter-
// clockwise) triangle: the part of a triangle inside a convex one is convex,
// and its corners take Element's z along the clipped edges.
TClipPolygon TElement2D::ClipCoOrds(const TElement2D* Element) const {
  TClipPolygon polygon;
  if (!Element) return polygon;
  for (int i = 0; i < 3; ++i) polygon.push_back(Element->NodeCoOrd(i));
  // The side test below is written for a counter-clockwise triangle, so for a clockwise one both
  // signs are turned round.
  const bool clockwise = Orientation() == eoClockwise;
  for (int e = 0; e < 3 && !polygon.empty(); ++e) {
    const TCoOrd& a = NodeCoOrd(e);
    const TCoOrd& b = NodeCoOrd(NextNodeIndex(e));
    TClipPolygon clipped;
    const std::size_t n = polygon.size();
    for (std::size_t k = 0; k < n; ++k) {
      const TCoOrd& p = polygon[k];
      const TCoOrd& q = polygon[(k + 1) % n];
      // Positive means left of the edge from a to b: with a = (0,0), b = (4,0) and p = (1,2) it is
      // 8.
      double sp = (p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y);
      double sq = (q.y - a.y) * (b.x - a.x) - (q.x - a.x) * (b.y - a.y);
      if (clockwise) sp = -sp, sq = -sq;
      if (sp >= 0) clipped.push_back(p);
      // Both comparisons are strict, because a corner exactly on the edge line has already been
      // kept above and would otherwise be added again as a crossing.
      if ((sp > 0 && sq < 0) || (sp < 0 && sq > 0)) {
        // Distances of 6 and -2 give t = 0.75. Interpolating the whole coordinate keeps z on
        // Element's own edge.
        const double t = sp / (sp - sq);
        clipped.push_back(p + t * (q - p));
      }
    }
    polygon = clipped;
  }
  // Triangles that only touch at a corner or along an edge leave one or two points, which enclose
  // no area and count as no overlap.
  if (polygon.size() < 3) polygon.clear();
  return polygon;
}

TClipTriangles TElement2D::GetClipTriangles(const TElement2D* Element) const {
  TClipTriangles triangles;
  const TClipPolygon polygon = ClipCoOrds(Element);
  // A fan from the first corner is enough because the clipped polygon is convex. Pieces without
  // plan area are left out, so the result can be empty even when the polygon is not.
  for (std::size_t k = 1; k + 1 < polygon.size(); ++k) {
    const TTriangle t(polygon[0], polygon[k], polygon[k + 1]);
    if (t.PlanArea() > 0) triangles.push_back(t);
  }
  return triangles;
}

// Both conditions must hold, so a long thin triangle is left alone: with MaxDistance 2, an average
// edge of 10 and an area of 3, it is not refined because 3 is not above 4.
bool TElement2D::RefineElement(double MaxDistance) const {
  return MaxDistance < AverageEdgeLength() && Area2D() > MaxDistance * MaxDistance;
}

// Turns the axes counter-clockwise, so the points move the other way: a quarter turn takes (1,0)
// to (0,-1). It works in place and leaves z alone; NumberOfNodes must not exceed the span's size.
void TElement2D::RotateAxes(std::span<TCoOrd> CoOrds, double Angle, int NumberOfNodes) {
  if (Angle == 0) return;
  const double c = std::cos(Angle), s = std::sin(Angle);
  for (int i = 0; i < NumberOfNodes; ++i) {
    TCoOrd& p = CoOrds[static_cast<std::size_t>(i)];
    // Both new values are computed before either is stored, since y still needs the old x.
    const double x = p.x * c + p.y * s;
    const double y = p.y * c - p.x * s;
    p.x = x;
    p.y = y;
  }
}
