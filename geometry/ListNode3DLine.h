// The node string: an ordered, editable, drawable list of 3D nodes that is
// an open line or a closed polygon. Boundaries, strings drawn on the terrain,
// alignments, deposition lines, friction areas and (through the profile
// line, whose x is a chainage and y an elevation) beach profiles and curves
// all build on it.
//
// A closed string never repeats its first node: the Closed flag implies the
// segment from the last node back to the first. Segment i runs from node i
// to node i + 1.
//
// The operations live in several files:
// - ListNode3DLine.cpp: state, navigation, segments, measures, editing,
//   drawing hooks, the stored form, DXF and LandXML output;
// - ListNode3DLineGeometry.cpp: areas, point-in-polygon, orientation, side
//   and crossing tests, closest edges, insertion index and snapping;
// - ListNode3DLineShape.cpp: thinning, self-intersection, verification,
//   ear-clipping triangulation and volume;
// - StringOffset.cpp: the parallel string at a distance.
//
// Strings take no locks: one thread uses a string at a time.
#pragma once

#include <QString>
#include <limits>
#include <memory>
#include <vector>

#include "core/IList.h"
#include "core/XMLVesk.h"
#include "geometry/IBoundary.h"
#include "geometry/ILineSegment.h"
#include "geometry/Lines.h"
#include "geometry/ListNode3D.h"
#include "geometry/Triangle.h"
#include "geometry/Vectors.h"

class TListNode3DLine;
class TListVerticesIntersection;
class TPolyLine;
class TRenderOptionsLine;
class TTextFile;
class TTwoDEdge;

enum TClosestEdgeType : uint8_t { cetNone, cetNormal, cetNode };

// The segment of a string closest to a point.
struct TClosestEdge {
  TClosestEdgeType ClosestEdgeType = cetNone;
  // The two nodes of the segment in string order; empty when none was found.
  std::vector<TNode3D*> Nodes;
  // The foot of the perpendicular (cetNormal, z 0) or the start node's
  // coordinate (cetNode).
  TCoOrd NormalCoOrd = TCoOrd::Invalid();
  double NormalDistance = std::numeric_limits<double>::infinity();

  static TClosestEdge Create() { return {}; }
  TCoOrdArray CoOrds() const;
  // Every node of NodeArray is one of Nodes (by identity); True for none.
  bool NodesInArray(const std::vector<TNode3D*>& NodeArray) const;
};

class TListNode3DLine : public TListNode3D,
                        public virtual IListInsert,
                        public ILineSegment,
                        public IBoundary {
 public:
  // Empty and open; the paint options draw the line.
  TListNode3DLine();
  ~TListNode3DLine() override;

  std::unique_ptr<TListData> NewList() const override;
  // An empty string of the kind Offset answers. Strings that must get their
  // own kind back override it.
  virtual std::unique_ptr<TListNode3DLine> CloneEmpty() const;

  // --- State

  bool Closed() const { return FClosed; }
  void SetClosed(bool Value) { FClosed = Value; }
  bool GetClosed() const override { return FClosed; }
  bool Open() const override { return !FClosed; }
  // Closed with more than two nodes.
  bool IsArea() const { return FClosed && Count() > 2; }
  // Open with more than two nodes.
  bool IsLine() const { return !FClosed && Count() > 2; }
  // At most one node, or every node coincides in plan with the next within
  // Spacing: a string that has collapsed to a point.
  bool Singular(float Spacing) const;
  // Some node's x is not less than the next node's.
  bool CheckXNotIncreasing() const;
  // The same node count and node i of each within 0.1 in plan of the other's.
  bool Coincident(const TListNode3DLine* Line) const;

  virtual bool CanAudit() const { return true; }
  virtual bool CanOpenClose() const { return true; }
  virtual bool CanReverseNodeOrder() const { return true; }
  virtual bool CanSetSlope() const { return true; }

  TRenderOptionsLine* LinePaintOptions();

  // --- Navigation (nullptr: no such node)

  // Node's successor; the first node after the last when closed (with more
  // than one node).
  TNode3D* NextNode(const TNode3D* Node) const;
  TNode3D* PreviousNode(const TNode3D* Node) const;
  // The first node after Node (wrapping when closed) that differs from it in
  // plan by more than 1e-4; nullptr at an open end, back at Node, or with
  // fewer than two nodes.
  TNode3D* NextNonCoincident(const TNode3D* Node) const;
  TNode3D* PreviousNonCoincident(const TNode3D* Node) const;

  // --- Segments and measures

  int SegmentCount() const override;
  // [node i, node i + 1]; [last, first] for i = count - 1 (closed or not);
  // empty otherwise.
  std::vector<TNode3D*> SegmentNodes(int SegmentIndex) const;
  TCoOrdArray GetSegment(int SegmentIndex) const override;
  // Plan length, the closing segment included when closed with more than
  // two nodes.
  virtual double PlanLength() const;
  double SlopingLength() const;
  float Length2D() const override;
  float Length3D() const override;
  // The box of the nodes; the inverted box (+inf .. -inf) when empty.
  TLocationLimits GetLimits() const override;

  // --- Editing

  // Extends the string by a segment that meets one of its ends in plan
  // within Epsilon (the front first); an empty string takes any segment.
  bool AddLine(const TLine3D& Line, float Epsilon);
  bool AddEdge(const TTwoDEdge& Edge);
  void CopyPolyLine(const TPolyLine& PolyLine);
  // With at least three nodes: the last node becomes an exact copy of the
  // first when the two agree in x and y within Epsilon.
  void CloseCoincident(float Epsilon);
  // Frees nodes that coincide in plan with their successor within Spacing;
  // never below two nodes.
  void RemoveCoincidentNodes(double Spacing);
  void ReverseOrder();
  // Grades elevations away from BaseNode by Slope per plan unit.
  virtual void SetSlope(double Slope, TNode3D* BaseNode);

  // --- Overrides of the node list

  bool Supports(TDataListFunction Value) const override;
  float ClosestDistance(const TCoOrd& CoOrd) override;
  TClosestData GetClosestSnap(const TCoOrd& CoOrd, TSnapData* Snap) override;
  TWhichSide GetSide(const TCoOrd& CoOrd) override;
  std::vector<TData*> glAddData() override;
  std::vector<TData*> glDragData(TDataVisual* Data) override;
  std::vector<TData*> glInsertData(TDataVisual* Data) override;
  void SetProperties(TValueListStrings& Editor) override;
  // A string follows the pointer with a rubber band while points are added:
  // it is redrawn at presses and at moves alike.
  bool DoMouseUpdate(TMouseUpdate /*Action*/) override { return true; }
  // The nodes as one line (a loop when closed), then as points.
  void RenderVertices(TGLBONodes& Buffer) override;
  // The node list's form, then Closed as one byte (every file version).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;

  // --- Exchange

  // The read-only rows "Horizontal Length", "Sloping Length" and, for an
  // area, "Plan Area".
  virtual void SetPropertiesReadOnly(TValueListStrings* Editor);
  // One 3D polyline on layer "STRINGS" (Layer is not used); nothing with
  // fewer than two nodes.
  virtual void WriteDXF(const QString& Layer, TTextFile& File);
  void ExportDXF(TDXF& DXF) override;
  // The nodes' "y x z" texts separated by blanks; a closed string ends with
  // its first node again.
  QString XMLCoOrds() const;
  std::vector<TXMLAttribute> XMLLandAttributesBoundary() const;
  // A LandXML "Boundary" holding one "PntList3D".
  void XMLWriteBoundary(TXMLVesk& XML);

  // --- Plan geometry (ListNode3DLineGeometry.cpp)

  // The plan area of a closed string whatever its orientation; 0 when open.
  double Area2D() const override;
  // Inside, on the boundary (edges and vertices, level edges included) or
  // outside; the string is read as closed; two nodes or fewer: outside.
  TInElement PointInArea(const TCoOrd& CoOrd) const override;
  TNodeOrientation Orientation() const;
  TWhichSide WhichSide(const TListNode3DLine* Line);
  TWhichSide WhichSide(const TNode3D* Node, const TCoOrd& CoOrd) const;
  bool SameOrientation(TListNode3DLine* Line);
  bool SegmentsCross(const TListNode3DLine* Line) const;
  TClosestEdge ClosestEdge(const TCoOrd& CoOrd) const;
  TNormalIntersection IntersectNormal(const TCoOrd& CoOrd) const;
  int InsertIndex(const TCoOrd& CoOrd) override;
  static bool PointInSegment(const TCoOrd& CoOrd, const TNode3D* Node1, const TNode3D* Node2);

  // --- Shape (ListNode3DLineShape.cpp)

  // Frees middle nodes in line with their neighbours or closer than Spacing
  // in plan to their predecessor; the first node always stays.
  void Simplify(double Spacing);
  // Two segments that share no node cross.
  bool SelfIntersection() const;
  // "Line intersects itself" under RootNode when the string crosses itself;
  // the severity (2 error, 0 valid).
  int Verify(int DataType, int ListIndex, TVerifyNode* RootNode);
  // "X-coordinate must increase" when some x does not increase.
  int VerifyXIncreasing(int DataType, int ListIndex, TVerifyNode* RootNode);
  // Cuts the closed string into triangles by clipping ears; consumes the
  // nodes it clips (three or more remain). A clockwise string is first
  // turned counter-clockwise.
  std::vector<TTriangle> GenerateTriangles();
  // The prism volume of a copy's triangles; the string itself is kept.
  double Volume() const;

  // --- Offset (StringOffset.cpp)

  // A new string (the caller's) at Distance on Side, the source's
  // elevations and Closed flag; nullptr for fewer than two nodes.
  std::unique_ptr<TListNode3DLine> Offset(TWhichSide Side, double Distance) const;
  std::unique_ptr<TListVerticesIntersection> GenerateVertices(TWhichSide Side, double Distance) const;
  void DivideAtCircles(double Distance, TListVerticesIntersection& Vertices) const;
  void OffsetRemoveNear(double Distance, TListVerticesIntersection& Vertices) const;
  static double SqrDistanceToSegment(const TCoOrd& P, const TCoOrd& A, const TCoOrd& B);
  // The next segment (A, B) of the walk; both nullptr after the last.
  void ProgressSegment(TNode3D*& A, TNode3D*& B) const;

 protected:
  std::unique_ptr<TRenderOptions> CreatePaintOptions() override;

 private:
  bool FClosed = false;
};

// An open string of the drawn lines; its edits never mark the whole model
// changed.
class TNodeListLine : public TListNode3DLine {
 public:
  std::unique_ptr<TListData> NewList() const override;
  bool GetGlobalData() const override { return false; }
};

// An area string: always closed.
class TNodeListArea : public TNodeListLine {
 public:
  TNodeListArea();
  std::unique_ptr<TListData> NewList() const override;
  bool CanOpenClose() const override { return false; }
};

// The profile line: x is a chainage and y an elevation.
class T2DLineNodeList : public TListNode3DLine {
 public:
  std::unique_ptr<TListData> NewList() const override;
  std::unique_ptr<TData> NewData() override;
  void InitialiseDataFormats() override;
  QStringList FieldHeadings() const override;
  // Last x - first x; 0 with fewer than two nodes.
  double PlanLength() const override;
  void SetSlope(double Slope, TNode3D* BaseNode) override;
  void SetPropertiesReadOnly(TValueListStrings* Editor) override;

  // Data.x - first x; 0 for an empty profile or nullptr.
  double Chainage(const TNode3D* Data) const;
  // The chainage where a rising segment reaches Elevation; NaN when none does.
  double Chainage(double Elevation) const;
  // y at a chainage, interpolated; before the first and beyond the last
  // node extrapolated along the end segment. NaN for an empty profile.
  double Elevation(double Chainage) const;
  double Elevation(double Chainage, const TNode3D& StartNode, const TNode3D& EndNode) const;

 protected:
  // The elevation (y) of a profile point off the terrain is NaN: only the
  // chainage must be a number.
  bool StoredCoOrdMayBeNaN(int Axis) const override { return Axis != 0; }
};

// Operations on an array of strings.
namespace TListNode3DLineArrayHelper {
void FreeAndClear(std::vector<TListNode3DLine*>& Lines);
// Inside when an odd number of the strings hold the point (rings of a
// region: outer ring, holes, islands in holes); a point on a ring counts in
// no string.
bool PointInArea(const std::vector<TListNode3DLine*>& Lines, const TCoOrd& CoOrd);
}  // namespace TListNode3DLineArrayHelper
