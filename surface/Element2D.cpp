/*
 * Works out what one triangle can tell from its three node pointers, recomputing each answer from
 * the nodes' current coordinates. SetNode both stores a node and enters the triangle in that
 * node's element list; the neighbour and boundary queries search those lists, so they are right
 * only once the links stand. Edge i runs from node i to the next, and edge answers follow that
 * numbering. Elevation solves the plane in place and hands near-vertical planes to PlaneValue,
 * while SetNodeElevation first asks PointInArea. Many methods read the corners without a check, so
 * a triangle with empty slots must be ruled out through Valid before they are called.
 */
#include "surface/Element2D.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "core/SysUtils.h"
#include "geometry/Edge.h"
#include "geometry/ListNode3D.h"
#include "surface/TriangleLocator.h"

namespace Element2DGeometry {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();
// Compared with cross values, not distances: the cross value is the distance from the line times
// the edge length, so on an edge 10 long this allows 1e-6 of offset.
constexpr double SideTolerance = 1e-5;

// The terrain's cross value of P against the directed line A -> B.
inline double Cross(const TCoOrd& P, const TCoOrd& A, const TCoOrd& B) {
  // Positive when P lies left of A -> B, and twice the signed area of the three points: A (0,0), B
  // (1,0), P (0,1) gives 1.
  return (P.y - A.y) * (B.x - A.x) - (P.x - A.x) * (B.y - A.y);
}
}  // namespace Element2DGeometry


TElement2D::TElement2D(TListNode3D* NodeList) { SetNodeList(NodeList); }

// The base stores the node first, then the node learns of the triangle. Without the second step
// ConnectedEdgeElement and IsBoundaryEdge, called on a neighbour, would not find this triangle.
void TElement2D::SetNode(int Index, TNode3D* Node) {
  TElement::SetNode(Index, Node);
  if (Node) Node->AddElement(this);
}

// The nodes are shared, not copied: the target gets the same pointers, and its own SetNode enters
// it in their element lists. The node count goes first so that the slots exist before they are
// filled. Data of another kind is left untouched.
void TElement2D::AssignTo(IData* Data) {
  auto* target = dynamic_cast<TElement2D*>(Data);
  if (!target) return;
  target->SetNodeCount(FNodeCount);
  target->SetNodeList(NodeList());
  for (int i = 0; i < FNodeCount; ++i) target->SetNode(i, FNodes[static_cast<std::size_t>(i)]);
}

bool TElement2D::Valid() const {
  return FNodes.size() == 3 && FNodes[0] && FNodes[1] && FNodes[2];
}

TCircle TCircumCircle::Circle() const {
  const TElement2D& element = Owner();
  TCircle circle;
  if (element.Valid())
    circle.SetCircumCoOrds(element.NodeCoOrd(0), element.NodeCoOrd(1), element.NodeCoOrd(2));
  else
    circle.Invalidate();
  return circle;
}

const TElement2D& TCircumCircle::Owner() const {
  // The member sits at a fixed place in its triangle (a direct member, no
  // virtual base on the way), so the triangle is found from its address.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  constexpr std::size_t offset = offsetof(TElement2D, CircumCircle);
#pragma GCC diagnostic pop
  // Holds only for the member inside a triangle; a TCircumCircle standing alone would step back to
  // memory that is no triangle, which is why copying is deleted.
  return *reinterpret_cast<const TElement2D*>(reinterpret_cast<const char*>(this) - offset);
}

TElement2D* TElement2D::Next() const {
  TData* next = TData::Next();
  if (!next) return nullptr;
  TElement2D* element = AsTriangle(next);
  if (!element) throw EVesk(QStringLiteral("Invalid class typecast: the next item of a triangle is not a triangle."));
  return element;
}

// --- Nodes and orientation

std::array<uint32_t, 3> TElement2D::NodeIndeces() const {
  std::array<uint32_t, 3> result{};
  for (int i = 0; i < 3; ++i) result[static_cast<std::size_t>(i)] = static_cast<uint32_t>(Node(i)->DataIndex());
  return result;
}

bool TElement2D::CommonNode(const TElement2D& Element) const {
  for (const TNode3D* node : FNodes)
    if (node && Element.HasNode(node)) return true;
  return false;
}

// Filters by pointer alone, so a node foreign to the triangle gives back every slot, and an empty
// slot comes through as nullptr unless ANode is nullptr.
std::vector<TNode3D*> TElement2D::DisjointNodes(const TNode3D* ANode) const {
  std::vector<TNode3D*> result;
  for (TNode3D* node : FNodes)
    if (node != ANode) result.push_back(node);
  return result;
}

// Empty slots are passed over, so a true answer does not mean the triangle has three nodes.
bool TElement2D::NodesHaveElement() const {
  for (const TNode3D* node : FNodes)
    if (node && !node->HasElement(this)) return false;
  return true;
}

// Compares plan positions, not pointers: another node object at the same x and y counts, whatever
// its z.
bool TElement2D::NodeCoincideWithElementNode(const TNode3D* ANode) const {
  for (const TNode3D* node : FNodes)
    if (node && SameValue(node->CoOrd.x, ANode->CoOrd.x) && SameValue(node->CoOrd.y, ANode->CoOrd.y)) return true;
  return false;
}

TNodeOrientation TElement2D::Orientation() const {
  if (FNodeCount < 3) return eoAntiClockwise;
  int p = 0;
  for (int i = 1; i < 3; ++i) {
    const TCoOrd& c = NodeCoOrd(i);
    const TCoOrd& best = NodeCoOrd(p);
    // Picks the highest node, the leftmost of equals, as the corner where the turn is measured.
    if (c.y > best.y || (c.y == best.y && c.x < best.x)) p = i;
  }
  const TCoOrd& pc = NodeCoOrd(p);
  const TCoOrd& q = NodeCoOrd(NextNodeIndex(p));
  const TCoOrd& r = NodeCoOrd(p == 0 ? 2 : p - 1);
  // The side of the previous node against the line from the corner to the next one. For (0,0),
  // (4,0), (0,3) the corner is node 2, q is node 0 and r is node 1, giving (0-3)*0 - 4*(0-3) = 12,
  // so anticlockwise.
  const double s = (r.y - pc.y) * (q.x - pc.x) - (r.x - pc.x) * (q.y - pc.y);
  if (std::fabs(s) <= Element2DGeometry::SideTolerance || s > 0) return eoAntiClockwise;
  return eoClockwise;
}

void TElement2D::EnsureOrientation(TNodeOrientation AOrientation) {
  // Node 0 keeps its slot, but edges 0 and 2 trade places, so edge indices taken before the call
  // no longer hold. The element lists need no change, as the nodes are the same.
  if (AOrientation != Orientation()) std::swap(FNodes[1], FNodes[2]);
}

// --- Node elevations

bool TElement2D::NodeHasElevation(double Elevation) const {
  // Exact comparison without a tolerance; an elevation that went through Single may miss the node
  // it came from.
  for (const TNode3D* node : FNodes)
    if (node && node->CoOrd.z == Elevation) return true;
  return false;
}

bool TElement2D::SetNodeElevation(TMergeType MergeType, TNode3D* ANode) const {
  // Also turns away an invalid triangle, so the elevation below is only formed with three nodes
  // present.
  if (PointInArea(ANode->CoOrd) == ieOut) return false;
  const double e = Elevation(ANode->CoOrd.x, ANode->CoOrd.y);
  // A reference into the node itself: the write moves the corner of every triangle sharing that
  // node. With z 10 and a plane elevation of 12, mtAll and mtGreater give 12 and mtLess leaves 10.
  double& z = ANode->CoOrd.z;
  switch (MergeType) {
    case mtAll:
      z = e;
      break;
    case mtGreater:
      z = std::max(z, e);
      break;
    case mtLess:
      z = std::min(z, e);
      break;
  }
  return true;
}

// --- Edges and neighbours

std::vector<TNode3D*> TElement2D::GetEdgeNodes(int EdgeIndex) const {
  if (EdgeIndex < 0 || EdgeIndex > 2 || FNodes.size() < 3) return {};
  return {Node(EdgeIndex), Node(NextNodeIndex(EdgeIndex))};
}

TTwoDEdge* TElement2D::GetElementEdge(int Index) const {
  if (Index < 0 || Index >= FNodeCount) return nullptr;
  // Wraps at the node count, not at three, so a shape with fewer nodes still closes on node 0.
  const int next = Index == FNodeCount - 1 ? 0 : Index + 1;
  return new TTwoDEdge(Node(Index), Node(next));
}

std::vector<TTwoDEdge*> TElement2D::GetEdges() const {
  std::vector<TTwoDEdge*> result;
  for (int i = 0; i < FNodeCount; ++i) result.push_back(GetElementEdge(i));
  return result;
}

std::vector<TTwoDEdge*> TElement2D::BoundaryEdges() const {
  std::vector<TTwoDEdge*> result;
  // The boundary test reads through the node pointers, so a triangle with an empty slot has to
  // leave here with no edges.
  if (!Valid()) return result;
  for (int i = 0; i < 3; ++i)
    if (IsBoundaryEdge(Node(i), Node(NextNodeIndex(i)))) result.push_back(new TTwoDEdge(Node(i), Node(NextNodeIndex(i))));
  return result;
}

std::array<TLine3D, 3> TElement2D::EdgeLines() const {
  return {TLine3D::Create(NodeCoOrd(0), NodeCoOrd(1)), TLine3D::Create(NodeCoOrd(1), NodeCoOrd(2)),
          TLine3D::Create(NodeCoOrd(2), NodeCoOrd(0))};
}

int TElement2D::EdgeIndex(std::span<TNode3D* const> Edge) const {
  if (Edge.size() < 2) return -1;
  for (int i = 0; i < 3; ++i) {
    const TNode3D* a = Node(i);
    const TNode3D* b = Node(NextNodeIndex(i));
    // Both directions must match because two anticlockwise neighbours run along their shared edge
    // in opposite directions.
    if ((a == Edge[0] && b == Edge[1]) || (a == Edge[1] && b == Edge[0])) return i;
  }
  return -1;
}

bool TElement2D::HasEdge(std::span<TNode3D* const> EdgeNodes) const {
  // Any two distinct corners of a triangle form an edge, so holding both is enough. The same
  // corner given twice passes here too, while EdgeIndex answers -1 for it when the corners differ.
  return EdgeNodes.size() >= 2 && HasNode(EdgeNodes[0]) && HasNode(EdgeNodes[1]);
}

// Searches only the elements around Node0, so the cost grows with that node's fan and not with the
// terrain. After PutNode the caller must have moved the links, or a stale neighbour is found.
TElement2D* TElement2D::ConnectedEdgeElement(const TNode3D* Node0, const TNode3D* Node1) const {
  for (TNodeContainer* element : Node0->Elements)
    if (element != this && element->HasNode(Node1)) return AsTriangle(element);
  return nullptr;
}

bool TElement2D::IsBoundaryEdge(const TNode3D* Node0, const TNode3D* Node1) const {
  // Any other element holding both nodes makes the edge an inner one; its kind is not looked at.
  for (const TNodeContainer* element : Node0->Elements)
    if (element != this && element->HasNode(Node1)) return false;
  return true;
}

bool TElement2D::IsBoundaryElement() const {
  for (int i = 0; i < 3; ++i)
    if (IsBoundaryEdge(Node(i), Node(NextNodeIndex(i)))) return true;
  return false;
}

TNode3D* TElement2D::EdgeOffsetNode(std::span<TNode3D* const> Edge) const {
  // For an edge of this triangle the answer is the corner facing it.
  for (TNode3D* node : FNodes)
    if (std::find(Edge.begin(), Edge.end(), node) == Edge.end()) return node;
  return nullptr;
}

TTwoDEdge* TElement2D::ClosestEdge(const TCoOrd& CoOrd) const {
  if (FNodes.size() < 2) return nullptr;
  // With two nodes there is a single edge; GetEdges would make it twice, once in each direction.
  if (FNodes.size() == 2) return new TTwoDEdge(FNodes[0], FNodes[1]);
  TTwoDEdge* best = nullptr;
  double least = Element2DGeometry::Infinity;
  for (TTwoDEdge* edge : GetEdges()) {
    const double d = edge->NormalIntersectionDistance(CoOrd);
    // The strict test keeps the first of equal distances and rejects NaN, so nullptr comes back
    // when no distance is finite. Each edge from GetEdges is either kept or deleted here:
    // distances 5, 2, 2 free the first when the second replaces it, then the third.
    if (d < least) {
      least = d;
      delete best;
      best = edge;
    } else {
      delete edge;
    }
  }
  return best;
}

TTwoDEdge* TElement2D::LongestEdge() const {
  const float l01 = NodeCoOrd(0).Dist2DSqr(NodeCoOrd(1));
  const float l12 = NodeCoOrd(1).Dist2DSqr(NodeCoOrd(2));
  const float l20 = NodeCoOrd(2).Dist2DSqr(NodeCoOrd(0));
  int edge = 0;
  float longest = l01;
  // Squared lengths order the edges as the lengths would, without roots. For (0,0), (3,0), (0,4)
  // they are 9, 25 and 16, so edge 1 is taken.
  if (l12 > longest) edge = 1, longest = l12;
  if (longest < l20) edge = 2;
  return new TTwoDEdge(Node(edge), Node(NextNodeIndex(edge)));
}

// --- Measures

double TElement2D::Area2D() const { return Area2D(NodeCoOrd(0), NodeCoOrd(1), NodeCoOrd(2)); }

double TElement2D::Area2D(const TCoOrd& P0, const TCoOrd& P1, const TCoOrd& P2) {
  // In Double from the Double coordinates: plan areas are summed and shown.
  const double ux = P1.x - P0.x, uy = P1.y - P0.y;
  const double vx = P1.x - P2.x, vy = P1.y - P2.y;
  // The absolute value makes the winding irrelevant: (0,0), (4,0), (0,3) gives u (4,0) and v
  // (4,-3), so |-12| / 2 = 6.
  return std::fabs(ux * vy - uy * vx) / 2;
}

double TElement2D::Area3D() const { return Area3D(NodeCoOrd(0), NodeCoOrd(1), NodeCoOrd(2)); }

double TElement2D::Area3D(const TCoOrd& P0, const TCoOrd& P1, const TCoOrd& P2) {
  const TVector3 u = TVector3::Create(P1, P0);
  const TVector3 v = TVector3::Create(P1, P2);
  const TVector3 n = u.CrossProd(v);
  // The product's length is the area of the parallelogram on the two edges; its sign is lost in
  // the square, so the node order does not matter.
  return std::sqrt(n.DotProduct(n)) / 2;
}

TCoOrd TElement2D::Centroid() const {
  const TCoOrd sum = NodeCoOrd(0) + NodeCoOrd(1) + NodeCoOrd(2);
  return 0.3333333333333333 * sum;
}

std::vector<TCoOrd> TElement2D::CoOrds() const { return {NodeCoOrd(0), NodeCoOrd(1), NodeCoOrd(2)}; }

double TElement2D::AverageEdgeLength() const {
  double sum = 0;
  for (int i = 0; i < FNodeCount; ++i) sum += NodeCoOrd(i).Dist2D(NodeCoOrd(i == FNodeCount - 1 ? 0 : i + 1));
  return sum / FNodeCount;
}

// Edges with an empty end are skipped; when none is left the result is 0, where MinEdgeLength
// gives infinity.
double TElement2D::MaxEdgeLength() const {
  double result = 0;
  for (int i = 0; i < FNodeCount; ++i) {
    const TNode3D *a = Node(i), *b = Node(i == FNodeCount - 1 ? 0 : i + 1);
    if (a && b) result = std::max(result, a->CoOrd.Dist2D(b->CoOrd));
  }
  return result;
}

double TElement2D::MinEdgeLength() const {
  double result = Element2DGeometry::Infinity;
  for (int i = 0; i < FNodeCount; ++i) {
    const TNode3D *a = Node(i), *b = Node(i == FNodeCount - 1 ? 0 : i + 1);
    if (a && b) result = std::min(result, a->CoOrd.Dist2D(b->CoOrd));
  }
  return result;
}

float TElement2D::MinAngle() const {
  float result = std::numeric_limits<float>::infinity();
  for (int i = 0; i < 3; ++i) {
    const TCoOrd& p = NodeCoOrd(i);
    const TVector2 a = TVector2::Create(p, NodeCoOrd(NextNodeIndex(i)));
    const TVector2 b = TVector2::Create(p, NodeCoOrd(NextNodeIndex(NextNodeIndex(i))));
    // The angle at corner i, between the directions to the other two. A right triangle with equal
    // legs gives pi/2, pi/4 and pi/4, so about 0.785.
    result = std::min(result, TVector2::Angle(a, b));
  }
  return result;
}

double TElement2D::MaxElevation() const {
  return std::max({NodeCoOrd(0).z, NodeCoOrd(1).z, NodeCoOrd(2).z});
}

float TElement2D::MinElevation() const {
  float result = static_cast<float>(NodeCoOrd(0).z);
  // The rounding can leave the result slightly above the true lowest z: 0.1 becomes about
  // 0.1000000015. MaxElevation stays in Double, so a flat triangle can report a minimum above its
  // maximum.
  for (int i = 1; i < 3; ++i) result = static_cast<float>(std::min(static_cast<double>(result), NodeCoOrd(i).z));
  return result;
}

TLimitsArray TElement2D::ElevationLimits() const {
  // Starts inverted so that the first node replaces both ends; without any slots the inverted pair
  // is what the caller gets.
  TLimitsArray result{Element2DGeometry::Infinity, -Element2DGeometry::Infinity};
  for (const TNode3D* node : FNodes) {
    result[0] = std::min(result[0], node->CoOrd.z);
    result[1] = std::max(result[1], node->CoOrd.z);
  }
  return result;
}

TLimits TElement2D::XRange() const {
  TLimits limits;
  limits.Initialise(static_cast<float>(NodeCoOrd(0).x));
  limits.AssignValue(NodeCoOrd(1).x);
  limits.AssignValue(NodeCoOrd(2).x);
  return limits;
}

TLimits TElement2D::YRange() const {
  TLimits limits;
  limits.Initialise(static_cast<float>(NodeCoOrd(0).y));
  limits.AssignValue(NodeCoOrd(1).y);
  limits.AssignValue(NodeCoOrd(2).y);
  return limits;
}

double TElement2D::GetDataValue(int ValueType) const {
  if (ValueType == 10) return MinElevation();
  if (ValueType == 11) return MaxElevation();
  return TElement::GetDataValue(ValueType);
}

namespace Element2DGeometry {
TPlane PlaneOf(const TCoOrd& P0, const TCoOrd& P1, const TCoOrd& P2) {
  const TVector3 u{P0.x - P1.x, P0.y - P1.y, P0.z - P1.z};
  const TVector3 v{P1.x - P2.x, P1.y - P2.y, P1.z - P2.z};
  const TVector3 n = u.CrossProd(v);
  // d makes the plane pass through P0. For (0,0,0), (1,0,0), (0,1,1) the result is (0, -1, 1, 0),
  // which is z = y.
  return {n.x, n.y, n.z, -(n.x * P0.x + n.y * P0.y + n.z * P0.z)};
}
}  // namespace Element2DGeometry

TPlane TElement2D::GetPlane() const { return Element2DGeometry::PlaneOf(NodeCoOrd(0), NodeCoOrd(1), NodeCoOrd(2)); }

TPlane TElement2D::GetPlane(int ValueIndex) const {
  return Element2DGeometry::PlaneOf(Node(0)->ValueCoOrd(ValueIndex), Node(1)->ValueCoOrd(ValueIndex), Node(2)->ValueCoOrd(ValueIndex));
}

// Both edges start at node 0 and are crossed in node order, so exchanging nodes 1 and 2 turns the
// normal round.
TVector3 TElement2D::Normal(int ValueIndex) const {
  const TCoOrd p0 = Node(0)->ValueCoOrd(ValueIndex);
  const TVector3 u = TVector3::Create(p0, Node(1)->ValueCoOrd(ValueIndex));
  const TVector3 v = TVector3::Create(p0, Node(2)->ValueCoOrd(ValueIndex));
  return u.CrossProd(v).Normalise();
}

double TElement2D::Slope() const {
  const TPlane plane = GetPlane();
  if (std::fabs(plane.c) <= 1e-12) return Element2DGeometry::Infinity;
  // Rise over run, not an angle: a/c = 0.3 and b/c = 0.4 give 0.5. The division cancels the
  // winding's sign, and a vertical plane has left above with infinity.
  return std::sqrt((plane.a / plane.c) * (plane.a / plane.c) + (plane.b / plane.c) * (plane.b / plane.c));
}

// The plane is evaluated from node 0 rather than through d: at map
// coordinates a x + b y + d cancels millions against millions. Kept out of
// line: Elevation reaches it only for a vertical plane, and stays small
// enough to be inlined into the walks over every triangle.
__attribute__((noinline, cold)) double TElement2D::PlaneValue(const TPlane& Plane, int ValueIndex, double x, double y) const {
  const TNode3D* n0 = Node(0);
  // Index -1 stands for the node's own z, other indices for a stored value. Plane must have been
  // formed from the same quantity, or slope and start value do not belong together.
  const double z0 = ValueIndex == -1 ? n0->CoOrd.z : n0->GetValue(ValueIndex);
  if (std::fabs(Plane.c) > 1e-12)
    return z0 - (Plane.a * (x - n0->CoOrd.x) + Plane.b * (y - n0->CoOrd.y)) / Plane.c;
  // A vertical plane: along an edge from node 0.
  const TNode3D* n1 = Node(1);
  // Node 1 is passed over when it shares x or y with node 0, which covers a node 1 coinciding with
  // node 0 and so giving no direction.
  if (SameValue(n1->CoOrd.x, n0->CoOrd.x) || SameValue(n1->CoOrd.y, n0->CoOrd.y)) n1 = Node(2);
  const double z1 = ValueIndex == -1 ? n1->CoOrd.z : n1->GetValue(ValueIndex);
  // Interpolates by x alone when the ends differ in x, and by y otherwise, so the divisor is not
  // zero. From (0,0) at 10 to (4,2) at 18, x = 1 gives 10 + 1 * 8 / 4 = 12.
  if (!SameValue(n0->CoOrd.x, n1->CoOrd.x))
    return z0 + (x - n0->CoOrd.x) * (z1 - z0) / (n1->CoOrd.x - n0->CoOrd.x);
  if (!SameValue(n0->CoOrd.y, n1->CoOrd.y))
    return z0 + (y - n0->CoOrd.y) * (z1 - z0) / (n1->CoOrd.y - n0->CoOrd.y);
  return z0;
}

// Does not test whether the point is inside: beyond the edges the plane is simply extended.
// Callers that need the triangle's own surface ask PointInArea first.
double TElement2D::Elevation(double x, double y) const {
  if (FNodes.size() < 3) return Element2DGeometry::NaN;
  const TCoOrd &p0 = NodeCoOrd(0), &p1 = NodeCoOrd(1), &p2 = NodeCoOrd(2);
  // Inline plane: the elevation is the hottest call of the terrain.
  const double ux = p0.x - p1.x, uy = p0.y - p1.y, uz = p0.z - p1.z;
  const double vx = p1.x - p2.x, vy = p1.y - p2.y, vz = p1.z - p2.z;
  // Twice the signed plan area. Reversed nodes flip a, b and c together, so the quotient is the
  // same for either winding.
  const double c = ux * vy - uy * vx;
  if (std::fabs(c) > 1e-12) {
    const double a = uy * vz - uz * vy, b = uz * vx - ux * vz;
    // For (0,0,10), (4,0,18), (0,3,10), c is 12, a is -24 and b is 0, so at (1,1) the elevation is
    // 10 + 24 / 12 = 12.
    return p0.z - (a * (x - p0.x) + b * (y - p0.y)) / c;
  }
  return PlaneValue(GetPlane(), -1, x, y);
}

// --- Point tests

TInElement TElement2D::PointInArea(const TCoOrd& CoOrd) const {
  // No triangle kind has a test of its own: this one's, without the call
  // through the object's table (a cache line the test needs nothing else from).
  // The plan test starts with the corners' box, as the box step would.
  if (!TElement2D::Valid()) return ieOut;
  const TCoOrd &a = NodeCoOrd(0), &b = NodeCoOrd(1), &c = NodeCoOrd(2);
  return PlanPointInTriangle(CoOrd, TPlanTriangle{{a.x, b.x, c.x}, {a.y, b.y, c.y}});
}

// Needs anticlockwise nodes: with clockwise ones the inside lies right of every edge and inner
// points fail.
bool TElement2D::Contains(const TCoOrd& CoOrd) const {
  for (int i = 0; i < 3; ++i) {
    const double s = Element2DGeometry::Cross(CoOrd, NodeCoOrd(i), NodeCoOrd(NextNodeIndex(i)));
    // Written as a negated acceptance so that a NaN cross value fails. On an edge 10 long, a point
    // 1e-7 outside gives -1e-6 and passes, one 1e-5 outside gives -1e-4 and fails.
    if (!(std::fabs(s) <= Element2DGeometry::SideTolerance || s > 0)) return false;
  }
  return true;
}

bool TElement2D::ContainsCoOrds(std::span<const TCoOrd> CoOrds) const {
  // An empty span answers true. As a triangle is convex, holding the ends of a segment means
  // holding all of it, within the tolerance.
  return std::all_of(CoOrds.begin(), CoOrds.end(), [this](const TCoOrd& c) { return Contains(c); });
}

bool TElement2D::PointInRange(const TCoOrd& CoOrd) const {
  // A box test in Single only: near 7,000,000 neighbouring Singles are 0.5 apart, so 7000000.2 is
  // tested as 7000000 and a point just outside can pass.
  return XRange().InRange(static_cast<float>(CoOrd.x)) && YRange().InRange(static_cast<float>(CoOrd.y));
}

namespace Element2DArray {
bool ElementInArray(std::span<TElement2D* const> Elements, const TElement2D* Element) {
  return std::find(Elements.begin(), Elements.end(), Element) != Elements.end();
}
void AddElementUnique(std::vector<TElement2D*>& Elements, TElement2D* Element) {
  // Searches the whole array by pointer before adding, so elements keep the order in which they
  // were first met; the cost of building a list grows with its square.
  if (!ElementInArray(Elements, Element)) Elements.push_back(Element);
}
}  // namespace Element2DArray
