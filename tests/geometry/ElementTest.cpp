// Elements over node slots, line elements and edges: measures, side and
// crossing tests, meeting points, neighbourhood and the stored node
// positions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "geometry/Edge.h"
#include "geometry/ListNode3D.h"

namespace {

constexpr double ElementInf = std::numeric_limits<double>::infinity();

// Nodes owned by the fixture, so edges can be made over plain coordinates.
class TElementNodes {
 public:
  // Each node is allocated on its own, so the pointers held by edges stay valid when the vector
  // grows. The fixture has to outlive the edges made from it.
  TNode3D* Node(const TCoOrd& CoOrd) { return FNodes.emplace_back(std::make_unique<TNode3D>(CoOrd)).get(); }
  TTwoDEdge Edge(const TCoOrd& a, const TCoOrd& b) { return TTwoDEdge(Node(a), Node(b)); }

 private:
  std::vector<std::unique_ptr<TNode3D>> FNodes;
};

bool ElementIsNaNCoOrd(const TCoOrd& c) { return std::isnan(c.x) && std::isnan(c.y) && std::isnan(c.z); }

// Copies the bytes instead of casting the pointer, which avoids alignment and aliasing problems. A
// remainder of fewer than four bytes is dropped.
std::vector<int32_t> ElementInt32s(const std::vector<uint8_t>& Bytes) {
  std::vector<int32_t> values(Bytes.size() / 4);
  std::memcpy(values.data(), Bytes.data(), values.size() * 4);
  return values;
}

}  // namespace

// --- Element base ----------------------------------------------------------------

TEST(Element, EmptyElement) {
  TEdge edge(nullptr, nullptr);
  edge.SetNodeCount(0);
  EXPECT_FALSE(edge.Valid());
  // The qualified name selects the base class version of Centroid whatever the edge class defines
  // itself.
  EXPECT_TRUE(std::isnan(edge.TElement::Centroid().x));
  // Without nodes the lowest elevation is 0 while the average is NaN. MinX and MaxY are the
  // infinities that any real coordinate would replace in a running minimum or maximum.
  EXPECT_EQ(edge.MinElevation(), 0);
  EXPECT_TRUE(std::isnan(edge.AveElevation()));
  EXPECT_EQ(edge.MinX(), ElementInf);
  EXPECT_EQ(edge.MaxY(), -ElementInf);
}

TEST(Element, BoxesAndMembership) {
  TElementNodes nodes;
  TTwoDEdge a = nodes.Edge({0, 0, 1}, {10, 5, 3});
  TTwoDEdge b = nodes.Edge({2, 1, 0}, {4, 2, 9});
  a.SetLimits();
  EXPECT_EQ(a.Limits.Minimum, TCoOrd(0, 0, 1));
  EXPECT_EQ(a.Limits.Maximum, TCoOrd(10, 5, 3));
  EXPECT_TRUE(a.BoxContained(a));
  // Containment is judged in plan: b reaches from 0 to 9 in z, beyond the 1 to 3 of a, and still
  // counts as contained.
  EXPECT_TRUE(a.BoxContained(b));
  EXPECT_FALSE(b.BoxContained(a));
  EXPECT_TRUE(a.ElementsInSameArea(&b, 0));
  EXPECT_TRUE(a.ElementsInSameArea(&b, 2));
  EXPECT_TRUE(a.ElementsInSameArea(&b, 3));
  // Above a's elevations: apart only when z is compared.
  TTwoDEdge high = nodes.Edge({2, 1, 5}, {4, 2, 6});
  // The last argument decides whether z takes part. The z ranges 1 to 3 and 5 to 6 are apart,
  // which matters for 3 but not for 2.
  EXPECT_TRUE(a.ElementsInSameArea(&high, 2));
  EXPECT_FALSE(a.ElementsInSameArea(&high, 3));
  EXPECT_FALSE(a.ElementsInSameArea(nullptr, 0));
  EXPECT_DOUBLE_EQ(a.AveElevation(), 2);
  // The whole element has to lie within the range, with the limits included: raising the lower
  // limit to 1.5 shuts out the node at 1.
  EXPECT_TRUE(a.InElevationRange(1, 3));
  EXPECT_FALSE(a.InElevationRange(1.5, 3));
  // The point is 0.00005 away in plan, within the tolerance of 0.0001, and the difference in z of
  // 3 is ignored.
  EXPECT_EQ(a.CoincidentNode({10.00005, 5, 0}, 1e-4), a.GetNode(1));
  EXPECT_TRUE(a.NodeCoincident({0, 0.00009, 0}));
}

TEST(Element, ReplaceNodeInEverySlot) {
  TElementNodes nodes;
  TNode3D* shared = nodes.Node({1, 1, 1});
  TNode3D* other = nodes.Node({2, 2, 2});
  // Both slots hold the same node, so a replacement that stopped at the first match would leave
  // the old node in the second.
  TTwoDEdge edge(shared, shared);
  edge.ReplaceNode(shared, other);
  EXPECT_EQ(edge.GetNode(0), other);
  EXPECT_EQ(edge.GetNode(1), other);
  EXPECT_TRUE(edge.Dependent(other));
  EXPECT_FALSE(edge.Dependent(shared));
}

// The stored form is the count and each node's 1-based position in the
// list; positions outside the list read back as empty slots.
TEST(Element, StoredNodePositions) {
  TListNode3D list;
  TNode3D* a = list.Add(TCoOrd(0, 0, 0));
  TNode3D* b = list.Add(TCoOrd(1, 0, 0));
  list.Add(TCoOrd(2, 0, 0));
  list.SetDataIndex(0);
  // The nodes are given in reverse of the list order, so that the stored 2, 1 after the count
  // shows that slot order is kept.
  TEdge edge(b, a);
  TMemoryStream stream;
  edge.StreamData(rwWrite, CurrentFileVersion(), stream, &list);
  EXPECT_EQ(ElementInt32s(stream.Bytes()), (std::vector<int32_t>{2, 2, 1}));

  struct TCase {
    std::vector<int32_t> Stored;
    bool FirstEmpty, SecondEmpty;
  };
  // The list has three nodes, so 0, 4 and -1 are all outside it. They empty their slot without an
  // exception and leave the other slot alone, and one empty slot is enough to make the element
  // invalid.
  for (const TCase& c : {TCase{{2, 3, 1}, false, false}, TCase{{2, 0, 4}, true, true}, TCase{{2, -1, 3}, true, false}}) {
    std::vector<uint8_t> bytes(c.Stored.size() * 4);
    std::memcpy(bytes.data(), c.Stored.data(), bytes.size());
    TEdge read(nullptr, nullptr);
    TMemoryStream in(bytes);
    read.StreamData(rwRead, CurrentFileVersion(), in, &list);
    EXPECT_EQ(read.GetNode(0) == nullptr, c.FirstEmpty);
    EXPECT_EQ(read.GetNode(1) == nullptr, c.SecondEmpty);
    EXPECT_EQ(read.Valid(), !c.FirstEmpty && !c.SecondEmpty);
  }
}

// A node that is in no list cannot be written as a position: writing 0
// would make an element that is invalid when read back.
TEST(Element, NodeOutsideTheListIsRefused) {
  // Storing through the list object and through a plain vector of pointers must both refuse the
  // stray node with the same message. The node number in it counts the slots of the element from
  // 1.
  TListNode3D list;
  TNode3D* a = list.Add(TCoOrd(0, 0, 0));
  TNode3D stray(TCoOrd(5, 5, 5));
  TEdge edge(a, &stray);
  TMemoryStream stream;
  const QString message = QStringLiteral(
      "An element refers to a node that is not in its node list (node 2 of the element); the element could not be "
      "stored.");
  try {
    edge.StreamData(rwWrite, CurrentFileVersion(), stream, &list);
    ADD_FAILURE() << "a node outside the list was written";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), message);
  }
  std::vector<TNode3D*> plain = {a};
  try {
    edge.StreamData(rwWrite, CurrentFileVersion(), stream, plain);
    ADD_FAILURE() << "a node outside the plain list was written";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), message);
  }
  // An empty slot is stored as 0.
  TEdge half(a, nullptr);
  TMemoryStream ok;
  half.StreamData(rwWrite, CurrentFileVersion(), ok, &list);
  EXPECT_EQ(ElementInt32s(ok.Bytes()), (std::vector<int32_t>{2, 1, 0}));
}

TEST(Element, AssignToAnotherList) {
  TListNode3D source, target;
  TNode3D* a = source.Add(TCoOrd(0, 0, 0));
  TNode3D* b = source.Add(TCoOrd(1, 0, 0));
  target.Add(TCoOrd(10, 0, 0));
  target.Add(TCoOrd(11, 0, 0));
  source.SetDataIndex(0);
  TEdge edge(b, a), copy(nullptr, nullptr);
  // Nodes are matched by their position in the two lists, not by coordinates: b is second in
  // source, so the copy gets the second node of target. The copy is also registered with its new
  // nodes and has its limits set.
  edge.AssignTo(target, copy);
  EXPECT_EQ(copy.GetNode(0), target.GetNode(1));
  EXPECT_EQ(copy.GetNode(1), target.GetNode(0));
  EXPECT_TRUE(target.GetNode(0)->HasElement(&copy));
  EXPECT_EQ(copy.Limits.Maximum.x, 11);
}

// --- Line element ----------------------------------------------------------------

TEST(Element1D, LineIntersectionCases) {
  struct TCase {
    TCoOrd S, E, P1, P2;
    TCoOrd Expected;  // NaN for none
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const TCoOrd none(nan, nan, nan);
  // A crossing takes its elevation from the edge, and touching with an end counts. When the lines
  // coincide, the result is the given point nearest the start of the edge, with its own z, so
  // reversing the edge turns (2, 0, 7) into (4, 0, 9). A line covering the whole edge, or parallel
  // to it, gives NaN.
  const std::vector<TCase> cases = {
      {{0, 0, 0}, {10, 0, 10}, {5, -5, 0}, {5, 5, 0}, {5, 0, 5}},
      {{0, 0, 0}, {10, 0, 10}, {5, -5, 0}, {5, -1, 0}, none},
      {{0, 0, 0}, {10, 0, 10}, {5, -5, 0}, {5, 0, 0}, {5, 0, 5}},
      {{0, 0, 0}, {10, 0, 0}, {2, 0, 7}, {4, 0, 9}, {2, 0, 7}},
      {{10, 0, 0}, {0, 0, 0}, {2, 0, 7}, {4, 0, 9}, {4, 0, 9}},
      {{0, 0, 0}, {10, 0, 0}, {-5, 0, 0}, {15, 0, 0}, none},
      {{0, 0, 0}, {10, 0, 0}, {0, 1, 0}, {10, 1, 0}, none},
  };
  for (const TCase& c : cases) {
    TElementNodes nodes;
    const TTwoDEdge edge = nodes.Edge(c.S, c.E);
    const TCoOrd result = edge.LineIntersection(c.P1, c.P2);
    if (std::isnan(c.Expected.x))
      EXPECT_TRUE(ElementIsNaNCoOrd(result)) << c.P1.x << " " << c.P2.x;
    else
      EXPECT_EQ(result, c.Expected) << c.P1.x << " " << c.P2.x;
  }
}

TEST(Element1D, MeasuresAndRanges) {
  TElementNodes nodes;
  const TTwoDEdge edge = nodes.Edge({0, 0, 0}, {10, 0, 0});
  // LinesCross accepts a line that merely ends on the edge, whereas TrueIntersection requires it
  // to pass through to the other side.
  EXPECT_TRUE(edge.LinesCross({5, 0, 0}, {5, 5, 0}));
  EXPECT_FALSE(edge.TrueIntersection({5, 0, 0}, {5, 5, 0}));
  EXPECT_TRUE(edge.TrueIntersection({5, -1, 0}, {5, 5, 0}));
  // The range is half open, with the start at 0 inside and the end at 10 outside, so edges that
  // follow one another do not both claim the x they share.
  EXPECT_TRUE(edge.InXRange(0));
  EXPECT_FALSE(edge.InXRange(10));
  EXPECT_FALSE(edge.InXRange(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(edge.y({3, 99, 0}), 0);
  // Directions below the x axis are given as positive angles: (-1, -1) yields 5 pi / 4, where
  // std::atan2 would return -3 pi / 4.
  EXPECT_EQ(edge.Angle({-1, -1, 0}), 5 * std::numbers::pi / 4);
  EXPECT_EQ(edge.Angle({0, -3, 0}), 3 * std::numbers::pi / 2);
  EXPECT_FALSE(TElement1D::PointsCoincident({1, 1, 1}, {1, 1, 1}, 3));
  EXPECT_TRUE(TElement1D::PointsCoincident({1, 1, 1}, {1, 1, 2}, 1));

  const TTwoDEdge shortEdge = nodes.Edge({0, 0, 0}, {0.1, 0, 0});
  // The squared length passes through single precision, so the exact comparison has to round the
  // same way.
  EXPECT_EQ(shortEdge.SqrLength(), static_cast<double>(static_cast<float>(0.1 * 0.1)));
  const TTwoDEdge upright = nodes.Edge({2, 0, 0}, {2, 10, 0});
  // An upright edge has no single y for an x. Off its own x the result is infinite, and on it the
  // y of the given point is returned.
  EXPECT_EQ(upright.y({3, 5, 0}), ElementInf);
  EXPECT_EQ(upright.m(), ElementInf);
  EXPECT_EQ(upright.y({2, 5, 0}), 5);
}

TEST(Element1D, ExtendLineMovesTheNearerEnd) {
  TElementNodes nodes;
  const TTwoDEdge edge = nodes.Edge({0, 0, 1}, {10, 10, 2});
  // The nearer end takes the plan position of the point but keeps its own elevation. The edge
  // itself is unchanged, so the second call starts again from the original ends.
  TLineArray line = edge.ExtendLine({-5, -5, 0});
  EXPECT_EQ(line[0], TCoOrd(-5, -5, 1));
  EXPECT_EQ(line[1], TCoOrd(10, 10, 2));
  line = edge.ExtendLine({20, 20, 0});
  EXPECT_EQ(line[1], TCoOrd(20, 20, 2));
}

// --- Edges -------------------------------------------------------------------------

TEST(Edge, NeighbourhoodOfEdges) {
  TElementNodes nodes;
  TNode3D* a = nodes.Node({0, 0, 0});
  TNode3D* b = nodes.Node({1, 0, 0});
  TNode3D* c = nodes.Node({2, 0, 0});
  TNode3D* d = nodes.Node({3, 0, 0});
  TTwoDEdge ab(a, b), ba(b, a), bc(b, c), cd(c, d);
  EXPECT_EQ(ab.Companion(a), b);
  EXPECT_EQ(ab.Companion(c), nullptr);
  EXPECT_EQ(ab.PivotNode(cd), nullptr);
  EXPECT_EQ(ab.PivotNode(bc), b);
  // Mirror requires the same nodes in opposite order, so an edge is not its own mirror. SameNodes
  // accepts either order, and also a null pointer.
  EXPECT_FALSE(ab.Mirror(ab));
  EXPECT_TRUE(ab.Mirror(ba));
  EXPECT_TRUE(ab.SameNodes(&ab));
  EXPECT_TRUE(ab.SameNodes(&ba));
  EXPECT_TRUE(ab.SameNodes(nullptr));
  EXPECT_FALSE(ab.SameNodes(&bc));
  EXPECT_TRUE(ab.Connected(bc));
  EXPECT_FALSE(ab.Connected(cd));

  // Elements that hold both nodes of the edge.
  TTwoDEdge element(a, b), ac(a, c);
  // Constructing an edge does not register it with its nodes, so this is done by hand. ac is
  // registered with a alone and therefore is not among the elements connected to ab.
  a->AddElement(&ac);
  a->AddElement(&element);
  b->AddElement(&element);
  EXPECT_EQ(ab.ConnectedElements(), (std::vector<TElement*>{&element}));
  EXPECT_EQ(cd.ElementConnected(a), nullptr);
  EXPECT_EQ(ab.ElementConnected(b), a);
}

TEST(Edge, ClosestPointsAndNormals) {
  TElementNodes nodes;
  const TTwoDEdge edge = nodes.Edge({0, 0, 3}, {10, 0, 7});
  EXPECT_EQ(edge.NormalIntersectionCoOrd({5, 5, 9}), TCoOrd(5, 0, 0));
  EXPECT_EQ(edge.NormalIntersectionDistance({5, 5, 9}), 5);
  // The foot of the perpendicular is taken on the unbounded line, so it may lie past the end at
  // 10. Its z is 0 rather than an elevation of the edge.
  EXPECT_EQ(edge.NormalIntersectionCoOrd({15, 5, 0}), TCoOrd(15, 0, 0));
  TClosest closest = edge.Point_Distance({5, 5, 0});
  EXPECT_EQ(closest.Distance, 5);
  // The closest point between the ends carries the z of the first node, 3, and not the
  // interpolated 5.
  EXPECT_EQ(closest.CoOrd, TCoOrd(5, 0, 3));
  closest = edge.Point_Distance({15, 5, 0});
  // Unlike the foot above, the closest point stops at the end node: the distance from (15, 5) to
  // (10, 0) is sqrt(25 + 25).
  EXPECT_DOUBLE_EQ(closest.Distance, std::sqrt(50.0));
  EXPECT_EQ(closest.CoOrd, TCoOrd(10, 0, 7));
  const TTwoDEdge upright = nodes.Edge({0, 0, 1}, {0, 10, 2});
  closest = upright.Point_Distance({0, 20, 0});
  EXPECT_EQ(closest.Distance, 10);
  EXPECT_EQ(closest.CoOrd, TCoOrd(0, 10, 2));
  // An edge of zero length has no direction, so the normal distance is NaN, but the closest point
  // is still its node.
  const TTwoDEdge zero = nodes.Edge({1, 1, 1}, {1, 1, 1});
  EXPECT_TRUE(std::isnan(zero.NormalIntersectionDistance({3, 3, 0})));
  EXPECT_EQ(zero.Point_Distance({1, 4, 0}).CoOrd, TCoOrd(1, 1, 1));

  const TTwoDEdge flat = nodes.Edge({0, 0, 0}, {2, 0, 0});
  // The normal is the edge vector turned by a quarter turn at full length, (2, 0) to (0, 2), not a
  // unit vector.
  EXPECT_EQ(flat.NormalVector(wsLeft).ToCoOrd(), TCoOrd(0, 2, 0));
  EXPECT_EQ(flat.NormalVector(wsRight).ToCoOrd(), TCoOrd(0, -2, 0));
  EXPECT_EQ(flat.NormalVector(wsOn).ToCoOrd(), TCoOrd(0, 0, 0));
  TCoOrd first, second;
  flat.GetCoOrdsYSort(first, second);
  // Both ends have the same y, and in that case the end node comes first.
  EXPECT_EQ(first, TCoOrd(2, 0, 0));
  EXPECT_TRUE(flat.PointInRange({2, 0, 50}));
  // The length is about 0.00007 in the first case and 0.0002 in the second, which brackets the
  // limit for a singular edge.
  EXPECT_TRUE(nodes.Edge({0, 0, 0}, {0.00005, 0.00005, 0}).Singular());
  EXPECT_FALSE(nodes.Edge({0, 0, 0}, {0.0002, 0, 0}).Singular());
}

TEST(Edge, StoresNothingAndSharesNodesOnAssign) {
  TElementNodes nodes;
  TTwoDEdge edge = nodes.Edge({0, 0, 0}, {1, 1, 1});
  TMemoryStream stream;
  // Without a node list, writing leaves the stream empty and reading consumes nothing, so the
  // nodes of the edge stay as they are.
  edge.StreamData(rwWrite, CurrentFileVersion(), stream);
  EXPECT_EQ(stream.Size(), 0);
  edge.StreamData(rwRead, CurrentFileVersion(), stream);
  EXPECT_EQ(stream.Position(), 0);
  TTwoDEdge target(nullptr, nullptr);
  // The target receives the same node pointers, not copies, so it depends on the nodes living as
  // long as it is used.
  edge.AssignTo(&target);
  EXPECT_EQ(target.GetNode(0), edge.GetNode(0));
  EXPECT_EQ(target.GetNode(1), edge.GetNode(1));
}
