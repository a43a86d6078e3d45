/*
 * Implements edges as two-node line elements: lookups between neighbouring edges, nodes and
 * elements, and plan geometry computed from the current node coordinates. The plan methods build
 * on Vector: NormalVector turns it, NormalIntersectionCoOrd projects a point onto it, and
 * NormalIntersectionDistance measures to that projection. Both slots must be filled before the
 * geometry or the element searches are used.
 */
#include "geometry/Edge.h"

#include <cmath>

#include "core/Exceptions.h"

// --- TEdge ------------------------------------------------------------------------

void TEdge::SetNodeCount(int Value) {
  if (Value == FNodeCount) return;
  FNodes.resize(static_cast<size_t>(std::max(Value, 0)), nullptr);
  FNodeCount = Value;
}

bool TEdge::StreamValue(TModeRW, TStream&, void*, int) { return false; }

void TEdge::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  // Calls TDataVisual directly, so the element classes between add nothing to the stream either.
  TDataVisual::StreamData(Action, Version, Stream);
}

TLocationLimits TEdge::GetLimits() const { return TLocationLimits::Create(Node0(), Node1()); }

TEdge* TEdge::GetNext() const {
  TData* next = TData::Next();
  if (!next) return nullptr;
  auto* edge = dynamic_cast<TEdge*>(next);
  // The end of the chain has answered nullptr above; an item of another class is an error here,
  // while TTwoDEdge::GetNext answers nullptr for it.
  if (!edge) throw EVesk(QStringLiteral("Invalid class typecast: the next item of an edge is not an edge."));
  return edge;
}

void TEdge::SetNext(TEdge* Value) { SetNextData(Value); }

TNode3D* TEdge::Companion(const TNode3D* Node) const {
  if (Node == FNodes[0]) return FNodes[1];
  if (Node == FNodes[1]) return FNodes[0];
  return nullptr;
}

bool TEdge::Connected(const TEdge& Edge) const {
  return Edge.FNodes[0] == FNodes[0] || Edge.FNodes[0] == FNodes[1] || Edge.FNodes[1] == FNodes[0] ||
         Edge.FNodes[1] == FNodes[1];
}

bool TEdge::Mirror(const TEdge& Edge) const { return FNodes[0] == Edge.FNodes[1] && FNodes[1] == Edge.FNodes[0]; }

TNode3D* TEdge::PivotNode(const TEdge& Edge) const {
  if (Edge.FNodes[0] == FNodes[0] || Edge.FNodes[0] == FNodes[1]) return Edge.FNodes[0];
  if (Edge.FNodes[1] == FNodes[0] || Edge.FNodes[1] == FNodes[1]) return Edge.FNodes[1];
  return nullptr;
}

std::vector<TElement*> TEdge::ConnectedElements() const {
  std::vector<TElement*> elements;
  // Searching node 0's elements is enough, provided each element joining both nodes is listed
  // there; containers that are not elements are skipped.
  for (TNodeContainer* container : FNodes[0]->Elements) {
    TElement* element = TElement::AsElement(container);
    if (element && element->HasNode(FNodes[0]) && element->HasNode(FNodes[1])) elements.push_back(element);
  }
  return elements;
}

TNode3D* TEdge::ElementConnected(const TNode3D* Node) const {
  if (FNodes[0]->Connected(Node)) return FNodes[0];
  if (FNodes[1]->Connected(Node)) return FNodes[1];
  return nullptr;
}

bool TEdge::PointInRange(const TCoOrd& CoOrd) const { return GetLimits().InRange2D(CoOrd); }

// --- TTwoDEdge --------------------------------------------------------------------

void TTwoDEdge::AssignTo(IData* Data) {
  TEdge::AssignTo(Data);
  if (auto* edge = dynamic_cast<TTwoDEdge*>(Data)) edge->FNodes.assign(FNodes.begin(), FNodes.end());
}

TEdge* TTwoDEdge::GetNext() const { return dynamic_cast<TTwoDEdge*>(TData::Next()); }

void TTwoDEdge::GetCoOrdsYSort(TCoOrd& CoOrd1, TCoOrd& CoOrd2) const {
  if (Node1().y > Node0().y) {
    CoOrd1 = Node0();
    CoOrd2 = Node1();
  } else {
    CoOrd1 = Node1();
    CoOrd2 = Node0();
  }
}

TVector3 TTwoDEdge::NormalVector(TWhichSide VectorDirection) const {
  const TVector3 v = Vector();
  switch (VectorDirection) {
    // Turns the vector a quarter anticlockwise: (4, 0) gives (0, 4) on the left and (0, -4) on the
    // right.
    case wsLeft: return {-v.y, v.x, 0};
    case wsRight: return {v.y, -v.x, 0};
    default: return {0, 0, 0};
  }
}

TCoOrd TTwoDEdge::NormalIntersectionCoOrd(const TCoOrd& CoOrd) const {
  const TCoOrd& s = Node0();
  const TVector3 v = Vector();
  const TVector3 n = NormalVector(wsLeft);
  // t is the fraction of the way from node 0 to node 1: for (0, 0)-(4, 0) and the point (1, 3) it
  // is -4 / -16 = 0.25, so the foot is (1, 0). A zero length edge gives 0 / 0, hence NaN.
  const double t = (n.x * (CoOrd.y - s.y) + n.y * (s.x - CoOrd.x)) / (v.y * n.x - v.x * n.y);
  return {s.x + t * v.x, s.y + t * v.y, 0};
}

double TTwoDEdge::NormalIntersectionDistance(const TCoOrd& CoOrd) const {
  const TCoOrd foot = NormalIntersectionCoOrd(CoOrd);
  if (!foot.Valid()) return std::numeric_limits<double>::quiet_NaN();
  return CoOrd.Dist2D(foot);
}

TClosest TTwoDEdge::Point_Distance(const TCoOrd& CoOrd) const {
  const TCoOrd& s = Node0();
  const TCoOrd& e = Node1();
  const TVector3 v = Vector();
  const double length = v.x * v.x + v.y * v.y;
  TCoOrd foot = s;
  // length is the squared length; at zero the foot stays on node 0 and nothing is divided.
  if (length != 0) {
    const double t = ((CoOrd.x - s.x) * v.x + (CoOrd.y - s.y) * v.y) / length;
    foot = TCoOrd(s.x + t * v.x, s.y + t * v.y, s.z);
  }
  // The foot lies on the edge's line, so the box test tells whether it is between the ends. For
  // (0, 0)-(4, 0) and (6, 3), t is 1.5, the foot (6, 0) is outside, and node 1 wins at about 3.61.
  if (GetLimits().InRange2D(foot)) return {CoOrd.Dist2D(foot), foot};
  const double dS = CoOrd.Dist2D(s), dE = CoOrd.Dist2D(e);
  if (dS <= dE) return {dS, s};
  return {dE, e};
}

bool TTwoDEdge::SameNodes(const TEdge* Edge) const {
  if (!Edge) return true;
  return Edge->HasNode(FNodes[0]) && Edge->HasNode(FNodes[1]);
}
