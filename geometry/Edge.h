// Edges: line elements joining two nodes of a node list. TEdge makes the
// line element concrete (its node-count write) and answers neighbourhood
// questions (the other node, a shared node, the elements holding both
// nodes); TTwoDEdge adds the plan tools of boundary and front work (vector,
// normal, perpendicular foot, closest point, the line records).
//
// Edges compare their nodes as objects, not by coordinate, and store
// nothing: a plain edge adds no bytes to a stream.
#pragma once

#include <array>
#include <vector>

#include "geometry/Element1D.h"
#include "geometry/Lines.h"

class TEdge : public TElement1D {
 public:
  using TElement1D::TElement1D;

  // A different count resizes the slots (new ones empty; dropped slots do
  // not tell their nodes).
  void SetNodeCount(int Value) override;
  // Transfers nothing: False.
  bool StreamValue(TModeRW Action, TStream& Stream, void* Buffer, int Count) override;
  // Stores nothing.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  using TElement1D::StreamData;
  // The box of the two nodes.
  TLocationLimits GetLimits() const override;

  // The next item of the chain; raises EVesk when it is no edge.
  virtual TEdge* GetNext() const;
  // Held weakly (nullptr allowed).
  virtual void SetNext(TEdge* Value);
  TEdge* Next() const { return GetNext(); }

  // The other node; nullptr when Node is not on the edge.
  TNode3D* Companion(const TNode3D* Node) const;
  // The edges share a node.
  bool Connected(const TEdge& Edge) const;
  // The same two nodes the other way round.
  bool Mirror(const TEdge& Edge) const;
  // Edge's node 0 when it is one of this edge's nodes, else its node 1 when
  // it is, else nullptr.
  TNode3D* PivotNode(const TEdge& Edge) const;
  // Node 0's elements (in order) that hold both nodes.
  std::vector<TElement*> ConnectedElements() const;
  // Node 0 when one of its elements holds Node, else node 1 when one of its
  // elements does, else nullptr.
  TNode3D* ElementConnected(const TNode3D* Node) const;
  std::array<TCoOrd, 2> EdgeCoOrds() const { return {Node0(), Node1()}; }
  // CoOrd lies in the plan box of the nodes, edges included.
  bool PointInRange(const TCoOrd& CoOrd) const;
  // The two nodes coincide in plan within 1e-4.
  bool Singular() const { return FNodes[0]->CoIncident(Node1(), 1e-4); }
};

class TTwoDEdge : public TEdge {
 public:
  using TEdge::TEdge;

  // The marked flag, then Data shares this edge's node slots (the array is
  // copied by value here; the node objects are the same) without changing
  // Data's node count.
  void AssignTo(IData* Data) override;
  // Node 1 minus node 0, not normalised.
  virtual TVector3 GetVector() const { return TVector3::Create(Node0(), Node1()); }
  TVector3 Vector() const { return GetVector(); }
  // The next item when it is a TTwoDEdge, else nullptr.
  TEdge* GetNext() const override;
  TTwoDEdge* Next() const { return dynamic_cast<TTwoDEdge*>(TData::Next()); }
  TTwoDEdge* Previous() const { return dynamic_cast<TTwoDEdge*>(TData::Previous()); }
  void SetPrevious(TTwoDEdge* Value) { SetPreviousData(Value); }

  TLine2D Line2D() const { return TLine2D::Create(Node0(), Node1()); }
  TLine3D Line3D() const { return TLine3D::Create(Node0(), Node1()); }
  // The plan crossing point with Line; NaN when they do not cross.
  TCoOrd Intersect(const TLine2D& Line) const { return Line.Intersect(Line2D()); }
  // The edge crosses the segment CoOrds[0]-CoOrds[1], touching included.
  bool Intersection(const TCoOrd (&CoOrds)[2]) const { return Node0().Intersection(Node1(), CoOrds); }
  bool Horizontal() const { return SameValue(Node0().y, Node1().y); }
  bool Vertical() const { return SameValue(Node0().x, Node1().x); }
  // Each coordinate in [smaller end, larger end).
  bool InRange(const TCoOrd& CoOrd) const { return InXRange(CoOrd.x) && InYRange(CoOrd.y); }
  using TElement1D::InRange;
  double MinX() const { return std::min(Node0().x, Node1().x); }
  double MaxX() const { return std::max(Node0().x, Node1().x); }
  double MinY() const { return std::min(Node0().y, Node1().y); }
  double MaxY() const { return std::max(Node0().y, Node1().y); }
  // The node with the smaller y first (equal y: node 1 first).
  void GetCoOrdsYSort(TCoOrd& CoOrd1, TCoOrd& CoOrd2) const;
  // The plan normal of Vector on a side, not normalised; zero for other sides.
  TVector3 NormalVector(TWhichSide VectorDirection) const;
  // The foot of the perpendicular from CoOrd on the edge's infinite plan
  // line, z 0.
  TCoOrd NormalIntersectionCoOrd(const TCoOrd& CoOrd) const;
  // The plan distance to that foot; NaN when the foot is not valid (a zero
  // length edge).
  double NormalIntersectionDistance(const TCoOrd& CoOrd) const;
  // The closest point of the edge in plan and its distance: the foot (with
  // the start's z) when it lies in the edge's box, else the nearer end.
  TClosest Point_Distance(const TCoOrd& CoOrd) const;
  // True for nullptr; else both nodes are among Edge's nodes.
  bool SameNodes(const TEdge* Edge) const;
};
