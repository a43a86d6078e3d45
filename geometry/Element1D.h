// The straight element: two node slots read as the directed segment from
// the node in slot 0 (the start) to the node in the last slot (the end). It
// answers the plan questions edges, boundaries and fronts ask of a segment:
// lengths and slope, range tests, sides, crossings, where a line meets it.
//
// It leaves the node-count write to the edges (TEdge), which are what the
// system creates. Arithmetic is in double precision unless said; z is
// ignored by every plan test. The operations that read both slots need both
// to hold nodes.
#pragma once

#include <array>

#include "geometry/Element.h"
#include "geometry/Vectors.h"

// The two end points of ExtendLine.
using TLineArray = std::array<TCoOrd, 2>;

class TElement1D : public TElement {
 public:
  // Two slots holding the nodes; the nodes are not told (their element
  // arrays are the caller's).
  TElement1D(TNode3D* Node1, TNode3D* Node2);

  // Two nodes, both present (a stored record may give another count).
  bool Valid() const override { return NodeCount() == 2 && TElement::Valid(); }

  // The box of the nodes as SetLimits last took it.
  TLocationLimits Limits;
  // Limits := GetLimits.
  void SetLimits() override { Limits = GetLimits(); }
  // Only the z range of Limits: the least and greatest z of the nodes (both
  // 0 without nodes).
  void SetElevationLimits();

  // The start and end coordinates; (0, 0, 0) without slots.
  virtual TCoOrd StartPoint() const;
  virtual TCoOrd EndPoint() const;

  double Area2D() const override { return 0; }
  int Dimensions() const override { return 1; }
  // The midpoint of the start and the end.
  TCoOrd Centroid() const override;
  std::vector<TCoOrd> CoOrds() const override { return {StartPoint(), EndPoint()}; }
  // A node's x and y each the same value as ANode's (default tolerance);
  // False when a slot is empty.
  bool NodeCoincideWithElementNode(const TNode3D* ANode) const override;

  // --- Measures

  // The plan slope (y1 - y0) / (x1 - x0); +infinity for a vertical line.
  double m() const;
  // The intercept start.y - m start.x; +infinity for a vertical line.
  double c() const;
  TCoOrd MinCoOrd() const { return Limits.Minimum; }
  TCoOrd MaxCoOrd() const { return Limits.Maximum; }
  // End minus start, not normalised.
  TVector3 Vector() const { return TVector3::Create(StartPoint(), EndPoint()); }
  double Length() const;
  double ElementLength() const { return Length(); }
  // The squared plan length, rounded to single precision.
  double SqrLength() const;
  // The plan direction from the start to CoOrd, 0 to 2 pi.
  double Angle(const TCoOrd& CoOrd) const;
  double Angle() const { return Angle(EndPoint()); }
  // x of the plan line at CoOrd.y; the start's x for a level line.
  double x(const TCoOrd& CoOrd) const;
  // y of the plan line at CoOrd.x; for a vertical line CoOrd.y on the line
  // within its y range, else +infinity.
  double y(const TCoOrd& CoOrd) const;
  // The ends moved along the line so that the element's x and y ranges take
  // in CoOrd; each end keeps its z.
  TLineArray ExtendLine(const TCoOrd& CoOrd) const;

  // --- Range and membership

  using TNodeContainer::HasNode;
  // Plane 0: a vertical line (start and end x the same value); 1: a level
  // line; any other: as 0.
  virtual bool InPlane(int Plane) const;
  // Value within the x (0), y (1) or z (2) range of the ends, both included;
  // any other Plane: Value in [0, 0].
  bool InRange(int Plane, double Value) const;
  // CoOrd within the plan box of the two nodes widened by Epsilon.
  bool InRange(const TCoOrd& CoOrd, double Epsilon) const;
  bool InXPlane() const;
  bool InYPlane() const;
  // min(x0, x1) <= x < max(x0, x1).
  bool InXRange(double x) const;
  bool InYRange(double y) const;
  // The plan cross product of the two unit vectors is zero (1e-12).
  bool Parallel(const TVector3& AVector) const;
  // A node within 1e-5 of Point in x and in y.
  bool PointCoincident(const TCoOrd& Point) const;
  bool PointCoincident(const TElement1D& Element) const;
  // Dimensions 0: x; 1: x and y; 2: x, y and z the same values; else False.
  static bool PointsCoincident(const TCoOrd& CoOrd1, const TCoOrd& CoOrd2, int Dimensions);
  // Element's two ends lie on this element's line (collinear in plan).
  bool ElementsCoincident(const TElement1D& Element) const;

  // --- Sides and crossings

  // Side of CoOrd relative to node 0 -> node 1.
  TWhichSide WhichSide(const TCoOrd& CoOrd) const;
  using TData::WhichSide;
  // The segment StartCoOrd-EndCoOrd crosses the element, touching included.
  bool LinesCross(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd) const;
  // They cross properly, touching excluded.
  bool TrueIntersection(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd) const;
  // Where the segment CoOrd1-CoOrd2 meets the element, on the element's 3D
  // line (for a collinear overlap the meeting point nearer the start, with
  // its own z); NaN when they do not meet.
  virtual TCoOrd LineIntersection(const TCoOrd& CoOrd1, const TCoOrd& CoOrd2) const;

 protected:
  const TCoOrd& Node0() const { return FNodes[0]->CoOrd; }
  const TCoOrd& Node1() const { return FNodes[1]->CoOrd; }
};
