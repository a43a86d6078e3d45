// The plan-geometry queries of node strings. Everything is in plan: z is
// carried along but never compared.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Snap.h"
#include "core/SysUtils.h"
#include "geometry/EdgeRayTest.h"
#include "geometry/ListNode3DLine.h"

namespace ListNode3DLineGeometry {
// The side tests below all go through Side() with this one tolerance, so they agree on what counts
// as on the line.
constexpr double SideEpsilon = 1e-5;
// ClosestEdge and InsertIndex pass over segments whose ends agree within this, since they have no
// direction to drop a normal on. A foot this near an end still counts as on the segment.
constexpr double CoincidentEpsilon = 1e-4;

TWhichSide Side(const TCoOrd& P, const TCoOrd& Start, const TCoOrd& End) { return P.WhichSide(Start, End, SideEpsilon); }

// The two segments cross: the ends of each lie in different side classes of
// the other (on the line counting as a class of its own).
bool Cross(const TCoOrd& A, const TCoOrd& B, const TCoOrd& C, const TCoOrd& D) {
  // Touching counts as crossing: with A (0,0), B (10,0), C (5,0) and D (5,5), C is on AB and D is
  // not, while A and B lie on either side of CD. Segments on one common line give equal classes
  // throughout and do not cross.
  return Side(A, C, D) != Side(B, C, D) && Side(C, A, B) != Side(D, A, B);
}

// The segments of a string as coordinate pairs, its closing segment
// included when it is closed.
std::vector<std::pair<TCoOrd, TCoOrd>> Segments(const TListNode3DLine& Line) {
  std::vector<std::pair<TCoOrd, TCoOrd>> segments;
  for (const TNode3D* node = Line.BaseData(); node && node->Next(); node = node->Next())
    segments.emplace_back(node->CoOrd, node->Next()->CoOrd);
  if (Line.Closed() && Line.Count() > 2) segments.emplace_back(Line.FinalData()->CoOrd, Line.BaseData()->CoOrd);
  return segments;
}
}  // namespace ListNode3DLineGeometry

double TListNode3DLine::Area2D() const {
  if (!Closed() || Count() == 0) return 0;
  // Summed relative to the first node, so map coordinates (y near
  // 7,000,000) keep their precision; the sum is the same shoelace.
  const TCoOrd origin = BaseData()->CoOrd;
  double sum = 0;
  for (const TNode3D* n = BaseData(); n; n = n->Next()) {
    const TNode3D* m = n->Next() ? n->Next() : BaseData();
    const double nx = n->CoOrd.x - origin.x, ny = n->CoOrd.y - origin.y;
    const double mx = m->CoOrd.x - origin.x, my = m->CoOrd.y - origin.y;
    // For (0,0), (4,0), (0,3) the terms are 0, 12 and 0, and half their sum is the area 6. The
    // reverse order gives -12, hence the absolute value below.
    sum += nx * my - mx * ny;
  }
  return std::abs(sum) * 0.5;
}

// The ring is taken as closed whatever Closed() says. An edge through P settles the answer at
// once; otherwise an odd number of edges hit by the ray means inside.
TInElement TListNode3DLine::PointInArea(const TCoOrd& P) const {
  if (Count() <= 2) return ieOut;
  int crossings = 0;
  for (const TNode3D* a = BaseData(); a; a = a->Next()) {
    const TNode3D* b = a->Next() ? a->Next() : BaseData();
    const TCoOrd& A = a->CoOrd;
    const TCoOrd& B = b->CoOrd;
    const TInElement edge = EdgeRayTest(A, B, P);
    if (edge == ieBoundary) return ieBoundary;
    if (edge == ieIn) ++crossings;
  }
  return (crossings & 1) != 0 ? ieIn : ieOut;
}

// The highest node, the rightmost among equals, cannot be a dent in a ring that does not cross
// itself, so the turn there is the turn of the ring. For (0,0), (1,0), (1,1), (0,1) it is (1,1):
// going there from (1,0), the next node (0,1) lies left, so the ring is anticlockwise.
TNodeOrientation TListNode3DLine::Orientation() const {
  if (Count() < 3) return eoNone;
  TNode3D* top = BaseData();
  for (TNode3D* node = top->Next(); node; node = node->Next()) {
    if (SameValue(node->CoOrd.y, top->CoOrd.y)) {
      if (node->CoOrd.x > top->CoOrd.x) top = node;
    } else if (node->CoOrd.y > top->CoOrd.y) {
      top = node;
    }
  }
  const TNode3D* before = PreviousNonCoincident(top);
  const TNode3D* after = NextNonCoincident(top);
  if (!before || !after) return eoNone;
  switch (ListNode3DLineGeometry::Side(after->CoOrd, before->CoOrd, top->CoOrd)) {
    case wsLeft:
      return eoAntiClockwise;
    case wsRight:
      return eoClockwise;
    default:
      return eoNone;
  }
}

TWhichSide TListNode3DLine::GetSide(const TCoOrd& CoOrd) {
  const TClosestEdge edge = ClosestEdge(CoOrd);
  if (edge.ClosestEdgeType == cetNone) return wsNone;
  return ListNode3DLineGeometry::Side(CoOrd, edge.Nodes[0]->CoOrd, edge.Nodes[1]->CoOrd);
}

TWhichSide TListNode3DLine::WhichSide(const TListNode3DLine* Line) {
  if (!Line || Count() == 0 || Line->Count() == 0) return wsNone;
  const TWhichSide side = GetSide(Line->BaseData()->CoOrd);
  if (side == wsNone) return wsNone;
  // One node on another side leaves Line without a side. Only nodes are tested here;
  // SegmentsCross() looks at the segments between them.
  for (const TNode3D* node = Line->BaseData()->Next(); node; node = node->Next())
    if (GetSide(node->CoOrd) != side) return wsNone;
  return side;
}

TWhichSide TListNode3DLine::WhichSide(const TNode3D* Node, const TCoOrd& CoOrd) const {
  if (!Node || Count() < 2) return wsNone;
  const TNode3D* end = Node->Next();
  if (!end) end = Closed() ? BaseData() : Node->Previous();
  if (!end) return wsNone;
  return ListNode3DLineGeometry::Side(CoOrd, Node->CoOrd, end->CoOrd);
}

bool TListNode3DLine::SameOrientation(TListNode3DLine* Line) {
  if (!Line) return true;
  // The test adds the numeric values of the two answers, so renumbering TWhichSide would change
  // its result.
  return WhichSide(Line) + Line->WhichSide(this) == 1;
}

bool TListNode3DLine::SegmentsCross(const TListNode3DLine* Line) const {
  if (!Line || Count() < 2 || Line->Count() < 2) return false;
  const auto others = ListNode3DLineGeometry::Segments(*Line);
  for (const auto& [a, b] : ListNode3DLineGeometry::Segments(*this))
    for (const auto& [c, d] : others)
      if (ListNode3DLineGeometry::Cross(a, b, c, d)) return true;
  return false;
}

// For a point on the line through both nodes, such as the foot of a normal, the bounding box is
// enough. It does not serve for other points: (2,8) passes for the segment (0,0) to (10,10).
bool TListNode3DLine::PointInSegment(const TCoOrd& CoOrd, const TNode3D* Node1, const TNode3D* Node2) {
  const TCoOrd& a = Node1->CoOrd;
  const TCoOrd& b = Node2->CoOrd;
  if (std::min(a.x, b.x) <= CoOrd.x && CoOrd.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= CoOrd.y &&
      CoOrd.y <= std::max(a.y, b.y))
    return true;
  return Node1->CoIncident(CoOrd, ListNode3DLineGeometry::CoincidentEpsilon) ||
         Node2->CoIncident(CoOrd, ListNode3DLineGeometry::CoincidentEpsilon);
}

TClosestEdge TListNode3DLine::ClosestEdge(const TCoOrd& CoOrd) const {
  TClosestEdge result = TClosestEdge::Create();
  if (Count() < 2) return result;
  for (TNode3D* a = BaseData(); a; a = a->Next()) {
    TNode3D* b = NextNode(a);
    if (!b) break;
    if (a->CoIncident(b->CoOrd, ListNode3DLineGeometry::CoincidentEpsilon)) continue;
    TNode3D* const pair[2] = {a, b};
    const TCoOrd foot = TNode3DArrayHelper::ClosestPlanPoint(pair, CoOrd, 0);
    const bool found = result.ClosestEdgeType != cetNone;
    if (PointInSegment(foot, a, b)) {
      const double d = CoOrd.Dist2D(foot);
      // The small allowance lets a later edge replace an earlier one at practically the same
      // distance, as where two edges share a corner.
      if (!found || d <= result.NormalDistance + 1e-5) {
        result.ClosestEdgeType = cetNormal;
        result.Nodes = {a, b};
        result.NormalDistance = d;
        result.NormalCoOrd = foot;
      }
    } else {
      // The foot is off the segment, so the start node competes instead. For (0,0), (10,0),
      // (10,10) and the point (12,-1), the first edge gives 12.04 from (0,0) and the second 2.24
      // from (10,0), which wins.
      const double d = CoOrd.Dist2D(a->CoOrd);
      if (!found || d < result.NormalDistance) {
        result.ClosestEdgeType = cetNode;
        result.Nodes = {a, b};
        result.NormalDistance = d;
        result.NormalCoOrd = a->CoOrd;
      }
    }
  }
  return result;
}

TNormalIntersection TListNode3DLine::IntersectNormal(const TCoOrd& CoOrd) const {
  TNormalIntersection best;
  best.Initialise();
  double bestDistance = std::numeric_limits<double>::infinity();
  for (int i = 0; i < SegmentCount(); ++i) {
    const TNormalIntersection normal = TNormalIntersection::Create(CoOrd, GetSegment(i));
    // Only feet within their segment compete, and on equal distances the first stays. When none
    // qualifies, the initialised value goes back, which ClosestDistance() filters with Valid().
    if (normal.InRange() && normal.Dist2DSqr() < bestDistance) {
      best = normal;
      bestDistance = normal.Dist2DSqr();
    }
  }
  return best;
}

float TListNode3DLine::ClosestDistance(const TCoOrd& CoOrd) {
  if (Count() == 0) return std::numeric_limits<float>::infinity();
  // The nearest node counts as well: near an outer corner no foot falls on
  // the corner's segments, and a foot on a farther segment must not win.
  double distance = std::numeric_limits<double>::infinity();
  for (const TNode3D* node = BaseData(); node; node = node->Next())
    distance = std::min(distance, node->PlanDistance(CoOrd));
  const TNormalIntersection normal = IntersectNormal(CoOrd);
  if (normal.Valid()) distance = std::min(distance, normal.Dist2D());
  return static_cast<float>(distance);
}

// Gives the index at which a new node would split the nearest segment, or -1 when no foot falls on
// a segment. For (0,0), (10,0), (10,10) and the point (9,6), the feet are 6 and 1 away; the second
// segment wins and the result is 2.
int TListNode3DLine::InsertIndex(const TCoOrd& CoOrd) {
  double best = std::numeric_limits<double>::infinity();
  int result = -1;
  for (int i = 0; i < SegmentCount(); ++i) {
    const std::vector<TNode3D*> nodes = SegmentNodes(i);
    if (nodes.size() < 2 || nodes[0]->CoIncident(nodes[1]->CoOrd, ListNode3DLineGeometry::CoincidentEpsilon)) continue;
    const TCoOrd foot = TNormalIntersection::Create(CoOrd, nodes[0]->CoOrd, nodes[1]->CoOrd).CoOrdIntersection;
    if (!PointInSegment(foot, nodes[0], nodes[1])) continue;
    const double d = CoOrd.Dist2D(foot);
    if (d < best) {
      best = d;
      result = i + 1;
    }
  }
  return result;
}

TClosestData TListNode3DLine::GetClosestSnap(const TCoOrd& CoOrd, TSnapData* Snap) {
  TClosestData result = TListNode3D::GetClosestSnap(CoOrd, Snap);
  if (!Snap || !Snap->SearchNormal()) return result;
  const TClosestEdge edge = ClosestEdge(CoOrd);
  if (edge.ClosestEdgeType == cetNone) return result;
  const TCoOrd foot = TNormalIntersection::Create(CoOrd, edge.CoOrds()).CoOrdIntersection;
  TNode3D* node = CoOrd.Dist2DSqr(edge.Nodes[1]->CoOrd) > CoOrd.Dist2DSqr(edge.Nodes[0]->CoOrd) ? edge.Nodes[0]
                                                                                                : edge.Nodes[1];
  // The foot replaces a snapped node only when strictly nearer, or when the node search found
  // nothing.
  if (!result.Data || CoOrd.Dist2DSqr(result.CoOrd) > CoOrd.Dist2DSqr(foot)) result = TClosestData::Create(foot, node);
  return result;
}
