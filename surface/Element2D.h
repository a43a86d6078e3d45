// The triangle of every TIN: three nodes counter-clockwise in plan (edge i
// runs from node i to node (i + 1) mod 3, the inside on its left), its
// circumcircle and box, and what one triangle answers on its own: plane and
// elevation, point and circle tests, edges and neighbours through the
// nodes' element lists, measures, meetings with segments, rays, lines and
// other triangles, contour segments, cut and fill against a base triangle,
// volumes and node values. The surface triangle and the water-plane
// triangle build on it; it is never made itself (the node-count write is
// theirs).
//
// The hot operations (Elevation, PointInArea, Contains, IsPointInCircle,
// ContourSegments, CutFillElevation) read the nodes in place and allocate
// nothing; the operations that answer arrays or new edges allocate for
// their answer. Results are formed in Double from the Double coordinates
// (elevations, areas and volumes are shown, exported and summed); Single
// only where the terrain rounds for a test or a drawing record: the lowest
// node elevation, the circle test's distance, contour records. Work is relative to
// node 0 wherever a difference can be formed first, so that map coordinates
// (y near 7,000,000) keep their digits.
//
// A triangle answers the area contract's questions (Area2D, GetLimits, Open,
// PointInArea) itself, without carrying the interface: code that takes any
// region (IBoundary) is handed AsBoundary(), which answers through the
// triangle.
//
// A triangle owns neither its nodes nor its neighbours. SetNode tells the
// node. Its box (Limits) and its circumcircle are formed from the corners
// whenever they are read, so they always follow them: a terrain holds
// millions of triangles, and a box kept in each took 48 bytes of it.
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "geometry/Circle.h"
#include "geometry/Element.h"
#include "geometry/FixedArray.h"
#include "geometry/IBoundary.h"
#include "geometry/Lines.h"
#include "geometry/Triangle.h"
#include "render/DataContour.h"

class TDXF;
class TElement2D;
class TElement2DBoundary;
class TFillData;
class TKMLDocument;
class TKMLStyle;
class TTwoDEdge;
class TListTwoDEdge;

// Minimum then maximum.
using TLimitsArray = std::array<double, 2>;
// A segment as two Double points, start then end.
using TSegmentCoOrds = std::array<TCoOrd, 2>;

// A triangle's circumcircle as a member that holds nothing: it is formed
// from the triangle's corners each time it is read (a triangle lacking a
// corner answers the invalid circle, radius and centre NaN). A TIN of 10^7
// nodes has 2 x 10^7 triangles, and a stored circle each would cost 760 MB
// for a test that takes a few multiplications. It lives only inside its
// triangle: it cannot be copied, only read as a TCircle.
class TCircumCircle {
 public:
  TCircumCircle() = default;
  TCircumCircle(const TCircumCircle&) = delete;
  TCircumCircle& operator=(const TCircumCircle&) = delete;

  TCircle Circle() const;
  operator TCircle() const { return Circle(); }
  double R() const { return Circle().R(); }
  TCoOrd P() const { return Circle().P(); }
  // Strictly inside (the terrain's tolerance of TCircle::PointInCircle).
  bool PointInCircle(const TCoOrd& Point) const { return Circle().PointInCircle(Point); }

 private:
  const TElement2D& Owner() const;
};

// Where an elevation crosses an edge of a triangle.
struct TElementEdgeInsert {
  int32_t EdgeIndex = 0;
  TCoOrd CoOrd;
  std::array<TNode3D*, 2> Edge{};

  static TElementEdgeInsert Create(int32_t AEdgeIndex, const TCoOrd& ACoOrd, TNode3D* A, TNode3D* B) {
    return {AEdgeIndex, ACoOrd, {A, B}};
  }
};

// The contour segments of one triangle at one level: at most three flat
// edges and two joins of the three crossing points.
using TContourSegments = TFixedArray<TSegmentCoOrds, 5>;
// The part of one triangle inside another: a convex polygon of up to six
// corners (nine leaves room for the clip's intermediate rings).
using TClipPolygon = TFixedArray<TCoOrd, 9>;
// That polygon as a fan of triangles.
using TClipTriangles = TFixedArray<TTriangle, 7>;

class TElement2D : public TElement {
 public:
  // An empty circle, the node list, and three empty node slots through the
  // node-count write of the concrete triangle.
  explicit TElement2D(TListNode3D* NodeList);
  ~TElement2D() override = default;

  // --- Construction and copy

  // The slot's store, then the triangle joins Node's elements (no duplicate
  // check) when Node is given.
  void SetNode(int Index, TNode3D* Node) override;
  // Only into another TElement2D: node count, node list and nodes (through
  // its SetNode), then its limits.
  void AssignTo(IData* Data) override;
  using TElement::AssignTo;
  // Exactly three slots, none empty.
  bool Valid() const override;
  // The box of the nodes (GetLimits: the empty box for an invalid
  // triangle), formed from them now.
  TLocationLimits Limits() const {
    if (!TElement2D::Valid()) return TElement::GetLimits();
    TLocationLimits box;
    box.SetInfinity();
    for (const TNode3D* node : FNodes) box.SetLimits(node->CoOrd);
    return box;
  }
  // Nothing to do: the circle follows the corners (kept for the callers
  // that refresh a triangle whose nodes they moved).
  void SetCircumCircle() {}
  // The next triangle of the owning list; raises EVesk when the next item
  // is another kind of item.
  TElement2D* Next() const;
  uint32_t DataKinds() const override { return TElement::DataKinds() | dkTriangle; }
  // Data as a triangle; nullptr when it is none (or nullptr).
  static TElement2D* AsTriangle(TData* Data) {
    return Data && Data->IsKind(dkTriangle) ? static_cast<TElement2D*>(Data) : nullptr;
  }

  // --- Nodes and orientation

  TNode3D* Node(int Index) const { return FNodes[static_cast<std::size_t>(Index)]; }
  // Into the slot, telling neither node: for the diagonal swap, which moves
  // the links itself.
  void PutNode(int Index, TNode3D* ANode) { FNodes[static_cast<std::size_t>(Index)] = ANode; }
  const TCoOrd& NodeCoOrd(int Index) const { return FNodes[static_cast<std::size_t>(Index)]->CoOrd; }
  static int NextNodeIndex(int NodeIndex) { return NodeIndex > 1 ? 0 : NodeIndex + 1; }
  TNode3D* GetNextNode(int Index) const { return Node(NextNodeIndex(Index)); }
  // Each node's zero-based index in its list, for index buffers.
  std::array<uint32_t, 3> NodeIndeces() const;
  // Some node of this triangle is a node of Element.
  bool CommonNode(const TElement2D& Element) const;
  // The nodes other than ANode, in node order.
  std::vector<TNode3D*> DisjointNodes(const TNode3D* ANode) const;
  // Every node lists this triangle among its elements.
  bool NodesHaveElement() const;
  bool NodeCoincideWithElementNode(const TNode3D* ANode) const override;
  // Anticlockwise unless the nodes run clockwise (collinear nodes count as
  // anticlockwise); never eoNone.
  TNodeOrientation Orientation() const;
  // Nodes 1 and 2 exchange when the orientation differs from AOrientation.
  void EnsureOrientation(TNodeOrientation AOrientation);

  // --- Node elevations

  bool NodeHasElevation(double Elevation) const;
  // False when the node lies outside; else its z becomes the elevation here
  // (mtAll), or the larger (mtGreater) or smaller (mtLess) of the two.
  bool SetNodeElevation(TMergeType MergeType, TNode3D* ANode) const;

  // --- Edges and neighbours (new edges belong to the caller)

  std::vector<TNode3D*> GetEdgeNodes(int EdgeIndex) const;
  TSegmentCoOrds GetEdgeCoOrds(int Index) const { return {NodeCoOrd(Index), NodeCoOrd(NextNodeIndex(Index))}; }
  TTwoDEdge* GetElementEdge(int Index) const;
  std::vector<TTwoDEdge*> GetEdges() const;
  std::vector<TTwoDEdge*> BoundaryEdges() const;
  std::array<TLine3D, 3> EdgeLines() const;
  // The first edge holding both nodes, either order; -1 when none.
  int EdgeIndex(std::span<TNode3D* const> Edge) const;
  // Both nodes are nodes of the triangle (adjacency not required).
  bool HasEdge(std::span<TNode3D* const> EdgeNodes) const;
  bool ContainsEdge(std::span<TNode3D* const> Edge) const { return HasEdge(Edge); }
  // No other triangle of Nodes[0]'s elements holds Nodes[1].
  bool IsBoundaryEdge(const TNode3D* Node0, const TNode3D* Node1) const;
  bool IsBoundaryEdge(std::span<TNode3D* const> Nodes) const { return IsBoundaryEdge(Nodes[0], Nodes[1]); }
  bool IsBoundaryElement() const;
  // The neighbour across the edge: the first other triangle of Node0's
  // elements that holds Node1; nullptr when none.
  TElement2D* ConnectedEdgeElement(const TNode3D* Node0, const TNode3D* Node1) const;
  TElement2D* ConnectedEdgeElement(std::span<TNode3D* const> EdgeNodes) const {
    return ConnectedEdgeElement(EdgeNodes[0], EdgeNodes[1]);
  }
  // The first node not in Edge; nullptr when all are.
  TNode3D* EdgeOffsetNode(std::span<TNode3D* const> Edge) const;
  // The edge whose infinite line lies nearest CoOrd (first of equals).
  TTwoDEdge* ClosestEdge(const TCoOrd& CoOrd) const;
  // The longest edge by squared plan length in Single (earlier on ties).
  TTwoDEdge* LongestEdge() const;

  // --- Measures

  // |u x v| / 2 of the plan differences, in Double.
  double Area2D() const override;
  double Area3D() const;
  double RatioAreaSlope() const { return Area3D() / Area2D(); }
  // The same measures of a triangle with corners P0, P1, P2 (a flat copy of
  // a triangle gives its own answers to the bit).
  static double Area2D(const TCoOrd& P0, const TCoOrd& P1, const TCoOrd& P2);
  static double Area3D(const TCoOrd& P0, const TCoOrd& P1, const TCoOrd& P2);
  static double RatioAreaSlope(const TCoOrd& P0, const TCoOrd& P1, const TCoOrd& P2) {
    return Area3D(P0, P1, P2) / Area2D(P0, P1, P2);
  }
  TCoOrd Centroid() const override;
  std::vector<TCoOrd> CoOrds() const override;
  int Dimensions() const override { return 2; }
  double AverageEdgeLength() const;
  double MaxEdgeLength() const;
  double MinEdgeLength() const;
  // Radians, Single arithmetic.
  float MinAngle() const;
  double MaxElevation() const;
  // Rounded to Single at each comparison.
  float MinElevation() const;
  TLimitsArray ElevationLimits() const;
  TLimits XRange() const;
  TLimits YRange() const;
  // 10: MinElevation, 11: MaxElevation, else the base answer.
  double GetDataValue(int ValueType) const override;
  // (a, b, c) = (n0 - n1) x (n1 - n2), d at node 0; c > 0 anticlockwise.
  TPlane GetPlane() const;
  TPlane GetPlane(int ValueIndex) const;
  TVector3 Normal(int ValueIndex) const override;
  double Slope() const;
  // The plane's z at (x, y), in Double; NaN without nodes; a vertical plane
  // falls back to interpolation along an edge.
  double Elevation(double x, double y) const;
  float GetElevation(const TCoOrd& CoOrd) const override { return static_cast<float>(Elevation(CoOrd.x, CoOrd.y)); }

  // --- Point tests (plan)

  // ieOut for an invalid triangle or outside Limits; then the terrain's plan
  // test (the triangle locator's, so both agree bit for bit).
  TInElement PointInArea(const TCoOrd& CoOrd) const;
  TInElement PointInElement(double x, double y) const { return PointInArea({x, y, 0}); }
  // Left of or within 1e-5 of every edge line; no box or validity test.
  bool Contains(const TCoOrd& CoOrd) const;
  bool ContainsCoOrds(std::span<const TCoOrd> CoOrds) const;
  // XRange and YRange in Single hold the point rounded to Single.
  bool PointInRange(const TCoOrd& CoOrd) const;
  bool IsPointInCircle(const TCoOrd& Point) const { return CircumCircle.PointInCircle(Point); }
  bool Open() const { return false; }
  TLocationLimits GetLimits() const override { return TElement::GetLimits(); }
  // The triangle as an area for code that takes any region; it answers
  // through the triangle and must not outlive it.
  TElement2DBoundary AsBoundary() const;

  // --- Segments, rays and lines

  // Whether the segment CoOrds[0] -> CoOrds[1] meets the triangle, and where.
  bool IntersectRay(std::span<const TCoOrd> CoOrds, TCoOrd& CoOrd) const;
  // Where the ray meets the triangle's plane inside it; NaN when it does not.
  virtual TCoOrd IntersectTwoDElement(const TRay3D& Ray) const;
  TCoOrd IntersectTwoDElement(const TLine3D& Line) const;
  // False only when all three nodes lie strictly on one side of the line.
  bool SpanRay(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd) const;
  // The other triangles of the nodes' elements spanned by the line, each once.
  std::vector<TElement2D*> ConnectedElementsSpanRay(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd) const;
  // An end inside or on the triangle, or the segment crosses an edge.
  bool LineIntersectElement(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd) const;
  // The segment crosses an edge (touching counts).
  bool IntersectLine(std::span<const TCoOrd> LineCoOrds) const {
    return CornersIntersectLine(NodeCoOrd(0), NodeCoOrd(1), NodeCoOrd(2), LineCoOrds[0], LineCoOrds[1]);
  }
  // The same test for a triangle of corners A, B, C held apart (the index
  // mesh's copy of the positions): an edge and the segment cross when the
  // ends of each lie in different side classes of the other's line (left,
  // right, on within 1e-5).
  static bool CornersIntersectLine(const TCoOrd& A, const TCoOrd& B, const TCoOrd& C, const TCoOrd& Start,
                                   const TCoOrd& End) {
    const auto cross = [&Start, &End](const TCoOrd& P, const TCoOrd& Q) {
      return P.WhichSide(Start, End, 1e-5) != Q.WhichSide(Start, End, 1e-5) &&
             Start.WhichSide(P, Q, 1e-5) != End.WhichSide(P, Q, 1e-5);
    };
    return cross(A, B) || cross(B, C) || cross(C, A);
  }
  // Each edge Edge crosses joins the list (owned by it) unless an edge of
  // the same two nodes is there.
  void AddIntesrectionEdges(const TTwoDEdge& Edge, TListTwoDEdge& InteserctionEdges) const;
  // The plan section of the triangle by Line, ordered from Line's start.
  std::vector<TCoOrd> xy_Intersection(const TLine2D& Line) const;
  // The same for corners A, B, C held apart, appended to Points.
  static void CornersXYIntersection(const TCoOrd& A, const TCoOrd& B, const TCoOrd& C, const TLine2D& Line,
                                    std::vector<TCoOrd>& Points);

  // --- Elevation span

  bool SpanElevation(double Elevation) const;
  std::vector<TElementEdgeInsert> AddElevationNode(double Elevation) const;

  // --- Triangles against triangles

  TLine3D Intersect(const TElement2D& Element) const;
  // The part of Element inside this triangle (corners with Element's z);
  // empty for nullptr or no overlap.
  TClipPolygon ClipCoOrds(const TElement2D* Element) const;
  // That part as a fan of triangles.
  TClipTriangles GetClipTriangles(const TElement2D* Element) const;
  bool RefineElement(double MaxDistance) const;
  // Rotates the first NumberOfNodes points about the origin by Angle.
  static void RotateAxes(std::span<TCoOrd> CoOrds, double Angle, int NumberOfNodes);
  TTriangle AsTriangle() const { return {NodeCoOrd(0), NodeCoOrd(1), NodeCoOrd(2)}; }

  // --- Contours

  virtual TLimitsArray ValueLimits(int ValueIndex) const;
  // The segments at ContourValue, in Double (value as z): crossings are
  // formed along each edge from its lower-ordered end, so the two triangles
  // of an edge produce the same point.
  void ContourSegments(int ElevValIndex, double ContourValue, TContourSegments& Segments) const;
  // The same as drawing records (Singles).
  std::vector<TContourLine> GetContourElevation(int ElevValIndex, double ContourValue) const;
  std::vector<TContourLine> GetContours(int ElevValIndex, const TDataContour& ContourData) const;
  // The segments GetContours gives, in its order, handed to Visit(Start,
  // End) as drawn (Singles) without a record or an array for each.
  template <class TVisit>
  void ForEachContour(int ElevValIndex, const TDataContour& ContourData, TContourSegments& Segments,
                      TVisit&& Visit) const {
    const TLimitsArray range = ValueLimits(ElevValIndex);
    double first = range[0], last = range[1];
    ContourData.GetLimits(first, last);
    const double step = std::max(ContourData.MinorInterval(), 0.01);
    for (double level = first; level <= last; level += step) {
      ContourSegments(ElevValIndex, level, Segments);
      for (const TSegmentCoOrds& s : Segments) Visit(s[0].GLCoOrd(), s[1].GLCoOrd());
    }
  }
  std::vector<TSegmentCoOrds> GetElevationOpenEdges(double Elevation, const TElevationValid& ElevationValid) const;

  // --- Cut, fill and volumes

  // One record per elevation: this triangle the model, BaseElement the base.
  std::vector<TCutFill> CutFill(std::span<const double> Elevations, const TElement2D& BaseElement) const;
  // One elevation, over the clip of the two triangles (Clip from
  // GetClipTriangles); allocates nothing.
  TCutFill CutFillElevation(double Elevation, const TElement2D& BaseElement, const TClipTriangles& Clip) const;
  // A new record (the caller's) of the fill below the plane.
  TFillData* PlaneFillVolume(double Elevation) const;
  bool BelowPlane(double Elevation) const;
  bool NodeBelowPlane(double Elevation) const;
  bool InZPlane() const;
  double Volume() const { return AsTriangle().Volume(); }
  double ValueVolume(int Index) const;
  // The parts of the difference triangle below and above zero difference
  // (a triangle crossing zero counts in both).
  double ValueCutVolume(int Index) const;
  double ValueFillVolume(int Index) const;

  // --- Values

  double Value(int Index, double x, double y) const;
  void SetNodeValues(TNode3D* ANode) const;
  bool ValueActive(int ValueIndex) const;
  bool ValueChanged(int ValueIndex) const;
  bool IsValueElement(int ValueIndex) const;
  bool Raised(int ValIndex) const;
  bool LiftElevationChanged() const;

  // --- Export (SurfaceExport.cpp)

  // One KML polygon in the style's altitude mode: nodes 0, 1, 2 and node 0
  // again closing the ring.
  void ExportKML(const TKMLStyle& Style, TKMLDocument& KMLDoc) const;
  // The triangle's outline only: contours are written once for the whole
  // list, joined into lines.
  void ExportDXF(TDXF& DXF) override;
  // One 3DFACE on layer "ELEMENTS" when the paint options draw element
  // borders.
  void ExportDXFElementBoundary(TDXF& DXF) const;
  // ExportDXF when every node is active for ValueIndex.
  void ExportDXFActiveValue(int ValueIndex, TDXF& DXF);

  [[no_unique_address]] TCircumCircle CircumCircle;

 protected:
  // The difference triangle of ValueIndex: node x, y and z - value.
  TTriangle ValueDeltaTriangle(int Index) const;

 private:
  double PlaneValue(const TPlane& Plane, int ValueIndex, double x, double y) const;
};

// A triangle seen as an area (IBoundary): each answer is the triangle's own.
class TElement2DBoundary final : public IBoundary {
 public:
  explicit TElement2DBoundary(const TElement2D& Element) : FElement(Element) {}

  double Area2D() const override { return FElement.Area2D(); }
  TLocationLimits GetLimits() const override { return FElement.GetLimits(); }
  bool Open() const override { return FElement.Open(); }
  TInElement PointInArea(const TCoOrd& CoOrd) const override { return FElement.PointInArea(CoOrd); }
  const TElement2D& Element() const { return FElement; }

 private:
  const TElement2D& FElement;
};

inline TElement2DBoundary TElement2D::AsBoundary() const { return TElement2DBoundary(*this); }

// Element arrays of the intersection operations.
namespace Element2DArray {
bool ElementInArray(std::span<TElement2D* const> Elements, const TElement2D* Element);
void AddElementUnique(std::vector<TElement2D*>& Elements, TElement2D* Element);
}  // namespace Element2DArray
