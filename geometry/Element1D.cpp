/*
 * Answers plan geometry questions about one straight segment from the coordinates of the nodes in
 * its slots. Results are computed afresh on each call, so a moved node shows at once; Limits is
 * the exception and holds what was last stored. StartPoint and EndPoint allow for an element
 * without slots, while Node0 and Node1 read slots 0 and 1 directly and need both filled. Side
 * tests share one tolerance through Element1DSides::Side, and LineIntersection relies on
 * LinesCross and InRange to confine the meeting of two unbounded lines to the segments.
 */
#include "geometry/Element1D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Element1DSides {

constexpr double Infinity = std::numeric_limits<double>::infinity();

// The side rule of the whole system: wsOn within 1e-5 of the unnormalised
// cross product.
TWhichSide Side(const TCoOrd& P, const TCoOrd& A, const TCoOrd& B) { return P.WhichSide(A, B, 1e-5); }

// A point on the line belongs to neither side, so a pair containing wsOn is not opposite;
// TrueIntersection uses this to leave out segments that merely touch.
bool StrictlyOpposite(TWhichSide a, TWhichSide b) { return a != b && a != wsOn && b != wsOn; }

}  // namespace Element1DSides

TElement1D::TElement1D(TNode3D* Node1, TNode3D* Node2) {
  FNodeCount = 2;
  TNode3D* const nodes[2] = {Node1, Node2};
  FNodes.assign(nodes, nodes + 2);
}

// Starts from an inverted range, so the first node sets both ends of it. Each slot is dereferenced
// and must hold a node; x and y of Limits stay as they were.
void TElement1D::SetElevationLimits() {
  double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
  for (int i = 0; i < FNodeCount; ++i) {
    const double z = FNodes[static_cast<size_t>(i)]->CoOrd.z;
    lowest = std::min(lowest, z);
    highest = std::max(highest, z);
  }
  // Without nodes the inverted infinite range would otherwise be stored.
  if (FNodeCount <= 0) lowest = highest = 0;
  Limits.Minimum.z = lowest;
  Limits.Maximum.z = highest;
}

TCoOrd TElement1D::StartPoint() const {
  if (FNodeCount <= 0) return TCoOrd(0, 0, 0);
  return FNodes[0]->CoOrd;
}

TCoOrd TElement1D::EndPoint() const {
  if (FNodeCount <= 0) return TCoOrd(0, 0, 0);
  // The last slot, not slot 1: an element with a single slot then has its end equal to its start.
  return FNodes[static_cast<size_t>(FNodeCount) - 1]->CoOrd;
}

TCoOrd TElement1D::Centroid() const { return 0.5 * (StartPoint() + EndPoint()); }

bool TElement1D::NodeCoincideWithElementNode(const TNode3D* ANode) const {
  for (int i = 0; i < FNodeCount; ++i) {
    const TNode3D* node = GetNode(i);
    // Slots are read in order, so an empty one ends the search unless an earlier slot has already
    // matched.
    if (!node) return false;
    if (SameValue(node->CoOrd.x, ANode->CoOrd.x) && SameValue(node->CoOrd.y, ANode->CoOrd.y)) return true;
  }
  return false;
}

double TElement1D::m() const {
  const TCoOrd s = StartPoint(), e = EndPoint();
  if (SameValue(s.x, e.x)) return Element1DSides::Infinity;
  return (e.y - s.y) / (e.x - s.x);
}

double TElement1D::c() const {
  const TCoOrd s = StartPoint(), e = EndPoint();
  // Tested here as well as in m(): an infinite slope times a start x of 0 would give NaN.
  if (SameValue(s.x, e.x)) return Element1DSides::Infinity;
  return s.y - m() * s.x;
}

double TElement1D::Length() const { return StartPoint().Dist2D(EndPoint()); }

double TElement1D::SqrLength() const { return StartPoint().Dist2DSqr(EndPoint()); }

double TElement1D::Angle(const TCoOrd& CoOrd) const {
  const TCoOrd s = StartPoint();
  const double dx = CoOrd.x - s.x, dy = CoOrd.y - s.y;
  // Straight up, straight down and CoOrd at the start itself (answered as 0) are settled here by
  // the sign of dy.
  if (IsZero(dx)) {
    if (dy > 0) return std::numbers::pi / 2;
    if (dy < 0) return 3 * std::numbers::pi / 2;
    return 0;
  }
  // atan2 answers -pi to pi, so negative angles gain a full turn: dx 1, dy -1 gives -pi/4,
  // returned as 7 pi/4.
  const double a = std::atan2(dy, dx);
  return a < 0 ? a + 2 * std::numbers::pi : a;
}

double TElement1D::x(const TCoOrd& CoOrd) const {
  const TCoOrd& a = Node0();
  const TCoOrd& b = Node1();
  // A level line would divide by zero below.
  if (SameValue(a.y, b.y)) return a.x;
  return a.x + (b.x - a.x) / (b.y - a.y) * (CoOrd.y - a.y);
}

double TElement1D::y(const TCoOrd& CoOrd) const {
  if (InPlane(0)) {
    // The x must match exactly, and InYRange leaves out the upper end: on a vertical line from (3,
    // 0) to (3, 5), y 2 is answered as 2 but y 5 as infinity.
    if (CoOrd.x == StartPoint().x && InYRange(CoOrd.y)) return CoOrd.y;
    return Element1DSides::Infinity;
  }
  return m() * CoOrd.x + c();
}

TLineArray TElement1D::ExtendLine(const TCoOrd& CoOrd) const {
  const TCoOrd s = StartPoint(), e = EndPoint();
  TLineArray result{s, e};
  if (!InRange(0, CoOrd.x)) {
    // The end nearer to CoOrd.x moves, whichever way the segment runs. For x = -1 and the line (0,
    // 0) to (2, 2) that is place 0, which becomes (-1, -1).
    int moving;
    if (CoOrd.x < std::min(s.x, e.x))
      moving = e.x > s.x ? 0 : 1;
    else
      moving = s.x > e.x ? 0 : 1;
    result[static_cast<size_t>(moving)].x = CoOrd.x;
    result[static_cast<size_t>(moving)].y = y(CoOrd);
  }
  if (!InRange(1, CoOrd.y)) {
    int moving;
    if (CoOrd.y < std::min(s.y, e.y))
      moving = e.y > s.y ? 0 : 1;
    else
      moving = s.y > e.y ? 0 : 1;
    result[static_cast<size_t>(moving)].y = CoOrd.y;
    result[static_cast<size_t>(moving)].x = x(CoOrd);
  }
  return result;
}

bool TElement1D::InPlane(int Plane) const {
  const TCoOrd s = StartPoint(), e = EndPoint();
  if (Plane == 1) return SameValue(s.y, e.y);
  return SameValue(s.x, e.x);
}

bool TElement1D::InRange(int Plane, double Value) const {
  if (Plane < 0 || Plane > 2) return 0 <= Value && Value <= 0;
  const double a = StartPoint()[Plane], b = EndPoint()[Plane];
  return std::min(a, b) <= Value && Value <= std::max(a, b);
}

bool TElement1D::InRange(const TCoOrd& CoOrd, double Epsilon) const {
  const TCoOrd& a = Node0();
  const TCoOrd& b = Node1();
  return std::min(a.x, b.x) - Epsilon <= CoOrd.x && CoOrd.x <= std::max(a.x, b.x) + Epsilon &&
         std::min(a.y, b.y) - Epsilon <= CoOrd.y && CoOrd.y <= std::max(a.y, b.y) + Epsilon;
}

// Exact equality, unlike InPlane(0), which accepts x values that agree within SameValue's
// tolerance.
bool TElement1D::InXPlane() const { return Node0().x == Node1().x; }

bool TElement1D::InYPlane() const { return Node0().y == Node1().y; }

// Half open, so a vertex shared by two segments running on in the same direction counts once: with
// x ranges 0 to 2 and 2 to 5, x = 2 belongs to the second. A vertical segment contains no x at
// all.
bool TElement1D::InXRange(double x) const {
  const double a = Node0().x, b = Node1().x;
  return std::min(a, b) <= x && x < std::max(a, b);
}

bool TElement1D::InYRange(double y) const {
  const double a = Node0().y, b = Node1().y;
  return std::min(a, b) <= y && y < std::max(a, b);
}

// Normalising both vectors frees the test from their lengths. Opposite directions count as
// parallel too, since their cross product is also zero.
bool TElement1D::Parallel(const TVector3& AVector) const {
  const TVector3 e = Vector().Normalise(), v = AVector.Normalise();
  return IsZero(e.x * v.y - e.y * v.x);
}

bool TElement1D::PointCoincident(const TCoOrd& Point) const {
  for (int i = 0; i < FNodeCount; ++i) {
    const TNode3D* node = GetNode(i);
    if (node && std::fabs(node->CoOrd.x - Point.x) <= 1e-5 && std::fabs(node->CoOrd.y - Point.y) <= 1e-5) return true;
  }
  return false;
}

bool TElement1D::PointCoincident(const TElement1D& Element) const {
  for (int i = 0; i < Element.NodeCount(); ++i)
    if (const TNode3D* node = Element.GetNode(i); node && PointCoincident(node->CoOrd)) return true;
  return false;
}

bool TElement1D::PointsCoincident(const TCoOrd& CoOrd1, const TCoOrd& CoOrd2, int Dimensions) {
  switch (Dimensions) {
    case 0: return SameValue(CoOrd1.x, CoOrd2.x);
    case 1: return SameValue(CoOrd1.x, CoOrd2.x) && SameValue(CoOrd1.y, CoOrd2.y);
    case 2: return SameValue(CoOrd1.x, CoOrd2.x) && SameValue(CoOrd1.y, CoOrd2.y) && SameValue(CoOrd1.z, CoOrd2.z);
    default: return false;
  }
}

// The elements need not overlap or touch. The unnormalised cross product is offset times length,
// so an element 100 long accepts ends within about 1e-7 of its line.
bool TElement1D::ElementsCoincident(const TElement1D& Element) const {
  const TCoOrd s = StartPoint(), e = EndPoint();
  return Element1DSides::Side(Element.StartPoint(), s, e) == wsOn &&
         Element1DSides::Side(Element.EndPoint(), s, e) == wsOn;
}

TWhichSide TElement1D::WhichSide(const TCoOrd& CoOrd) const { return Element1DSides::Side(CoOrd, Node0(), Node1()); }

bool TElement1D::LinesCross(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd) const {
  const TCoOrd s = StartPoint(), e = EndPoint();
  const TWhichSide sA = Element1DSides::Side(StartCoOrd, s, e), sB = Element1DSides::Side(EndCoOrd, s, e);
  // Equal sides include both ends on the line, so collinear segments answer False even where they
  // overlap; LineIntersection handles those before it calls here.
  if (sA == sB) return false;
  return Element1DSides::Side(s, StartCoOrd, EndCoOrd) != Element1DSides::Side(e, StartCoOrd, EndCoOrd);
}

bool TElement1D::TrueIntersection(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd) const {
  const TWhichSide s0 = Element1DSides::Side(Node0(), StartCoOrd, EndCoOrd);
  const TWhichSide s1 = Element1DSides::Side(Node1(), StartCoOrd, EndCoOrd);
  if (!Element1DSides::StrictlyOpposite(s0, s1)) return false;
  return Element1DSides::StrictlyOpposite(Element1DSides::Side(StartCoOrd, Node0(), Node1()),
                                          Element1DSides::Side(EndCoOrd, Node0(), Node1()));
}

TCoOrd TElement1D::LineIntersection(const TCoOrd& CoOrd1, const TCoOrd& CoOrd2) const {
  const TCoOrd s = StartPoint(), e = EndPoint();
  const TCoOrd d = CoOrd1 - s;
  const TVector3 u = TVector3::Create(CoOrd1, CoOrd2).Normalise();
  const TVector3 v = TVector3::Create(s, e).Normalise();
  // Plan cross product of the two directions; near zero they are parallel and the division for t
  // is not possible.
  const double cross = v.x * u.y - v.y * u.x;
  if (IsZero(cross)) {
    // Parallel, but CoOrd1 lies off the element's line, so the two lines are distinct.
    if (!IsZero(d.x * v.y - d.y * v.x)) return TCoOrd::Invalid();
    const auto within = [this](const TCoOrd& P) { return InRange(0, P.x) && InRange(1, P.y); };
    const bool in1 = within(CoOrd1), in2 = within(CoOrd2);
    // Squared distances are enough to rank the two ends; at equal distance CoOrd1 is returned.
    if (in1 && in2) return s.Dist2DSqr(CoOrd1) > s.Dist2DSqr(CoOrd2) ? CoOrd2 : CoOrd1;
    if (in1) return CoOrd1;
    if (in2) return CoOrd2;
    return TCoOrd::Invalid();
  }
  // The formula below meets unbounded lines, so the segments must be known to cross first.
  if (!LinesCross(CoOrd1, CoOrd2)) return TCoOrd::Invalid();
  // Solves s + t v = CoOrd1 + k u by crossing both sides with u, which removes k. For the element
  // (0, 0) to (4, 0) and the segment (1, -1) to (1, 1), cross is 1 and t is 1, giving (1, 0).
  const double t = (d.x * u.y - d.y * u.x) / cross;
  return s + t * v;
}
