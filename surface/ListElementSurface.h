// The triangle list and the node list of one TIN.
//
// TListElementSurface owns the surface triangles over a node list it never
// owns. It keeps each node's list of triangles, the TIN's boundary edges
// (toggled on every single edit, regenerated after bulk ones), the
// triangles' boxes, and a plan index for point location that is built on the
// first question after an edit and dropped by every edit that goes through
// the list. A caller that moves nodes directly calls CoOrdsChanged.
//
// TListNodeSurface is the surface's node list: surface nodes, deletion of a
// node's triangles under undo, merging of coincident nodes and the run state
// kept on the nodes. Every path that frees nodes announces them through the
// list's delete handler first.
#pragma once

#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "core/UndoDataList.h"
#include "core/UndoListData.h"
#include "geometry/DataNavigate.h"
#include "geometry/IBoundary.h"
#include "geometry/ListNode3D.h"
#include "render/GLBOShape.h"
#include "surface/ElementSurface.h"
#include "surface/FillData.h"
#include "surface/ListEdge2D.h"
#include "surface/ListElement.h"
#include "surface/ListSurfaceElement.h"
#include "surface/TinConstrain.h"
#include "surface/TinInsert.h"
#include "surface/TriangleLocator.h"

class TDXF;
class TGLSurfaceChanges;
class TKMLContourStyle;
class TKMLContoursStyle;
class TKMLDocument;
class TKMLPolygonStyle;
class TListNode3DLine;
class TListPolyLine;
class TTwoDEdge;
class ILineSegment;
class TLine2D;
struct TRay3D;
class TTinMeshCache;

// The result of the shape check: one message and one navigation record per
// bad triangle, in the same order.
struct TErrorElementShape {
  void Add(const QString& AError, const TDataNavigate& ANavigate) {
    Error.push_back(AError);
    Navigate.push_back(ANavigate);
  }
  int Count() const { return static_cast<int>(Error.size()); }

  std::vector<QString> Error;
  std::vector<TDataNavigate> Navigate;
};

// A set of a small enumeration.
template <class E>
class TListElementSurfaceSet {
 public:
  constexpr TListElementSurfaceSet() = default;
  constexpr TListElementSurfaceSet(std::initializer_list<E> Values) {
    for (E v : Values) FBits |= 1u << static_cast<unsigned>(v);
  }
  constexpr bool Contains(E Value) const { return (FBits >> static_cast<unsigned>(Value)) & 1u; }

 private:
  uint32_t FBits = 0;
};
using TSetSurfaceVerifyScope = TListElementSurfaceSet<TSetSurfaceVerify>;

class TListElementSurface : public TListElement {
 public:
  // Over ANodes (not owned): the node list shows the triangle list's shading,
  // the KML styles take their defaults, the boundary list is empty.
  explicit TListElementSurface(TListNode3D* ANodes);
  ~TListElementSurface() override;

  std::unique_ptr<TListData> NewList() const override;
  std::unique_ptr<TData> NewData() override;
  QString Descriptor() const override { return QStringLiteral("Elements"); }

  // --- Drawing (buffer 0 the shown value set, buffer 1 the elevations)

  void glBuffersCreate() override;
  void glBuffersDestroy() override;
  void SetShader() override;
  // Each buffer refilled for its value index, when the graphics exist.
  void glSetData() override;
  // While changes are attached (a run going), the elevations' refresh
  // sends only what they queued, unless the buffers do not hold the
  // surface yet; detached, it sends everything again.
  void glSetDataValIndex(int ValIndex);
  // The shown value set's buffer filled whole, with NodeIndices (as
  // GLNodeIndices gives them) for its triangles; without them, with
  // GLNodeIndices made once the normals are sent and let go once the
  // indices are (at survey scale the temporary arrays of the fill, not the
  // buffers, set the memory's peak).
  void glSetDataShown(const std::vector<uint32_t>* NodeIndices = nullptr);
  // The contour lines of the value triangles of Buffer's value set (a set
  // not shown), into Buffer.
  void GenerateValueContours(TGLBOSurface& Buffer);
  // The same for the listed triangles (ascending list positions), the
  // value triangles as the caller knows them.
  void GenerateValueContours(TGLBOSurface& Buffer, std::span<const int32_t> Triangles);
  void SetGLChanges(TGLSurfaceChanges* Value) { FGLChanges = Value; }
  TGLSurfaceChanges* GLChanges() const { return FGLChanges; }
  // Three node data indices per triangle, in list order; the nodes are
  // left with their list positions as their data positions.
  std::vector<uint32_t> GLNodeIndices() const;
  // The contour buffers of the shown value set refilled.
  void GenerateContours();
  void Render(const TGLUniforms& Uniforms) override;
  void RenderBuffer(TGLBOSurface& Buffer);
  void RenderFill(TGLBOSurface& Buffer);
  void RenderBorder(TGLBOSurface& Buffer);
  void RenderContours(TGLBOSurface& Buffer);
  virtual void SetPolygonOffset();
  // The node list's elevation range with the default shading colours.
  virtual void AutoShade();
  virtual TColor GetNodeColour(const TNode3D& Node, const std::vector<const TIntervalShading*>& Shadings);
  // 1 - Transparency / 100 for the elevations; value surfaces are opaque.
  float GetOpacity(int ValueIndex);
  int ValueIndex() { return ElementOptions()->ValueIndex(); }
  // Back to the elevations (-1), buffer 0 is marked -100 so that its next
  // fill empties it.
  void SetValueIndex(int Value);
  float Transparency() { return ElementOptions()->Transparency; }
  void SetTransparency(float Value) { ElementOptions()->Transparency = Value; }
  bool AutoGenerateGLData() { return ElementOptions()->AutoGenerateGLData; }
  void SetAutoGenerateGLData(bool Value) { ElementOptions()->AutoGenerateGLData = Value; }
  TGLBOSurface* GetBuffer(int ValIndex) const;

  std::vector<std::unique_ptr<TGLBOSurface>> Buffers;
  IShader* ShaderCoOrd = nullptr;

  TElementSurface* GetElement(int Index) const {
    if (Index < 0 || Index >= Count()) ElementIndexOutOfRange();
    return static_cast<TElementSurface*>(Items(Index));
  }
  TElementSurface* GetActive() const;
  void SetActive(TElementSurface* Value);
  TElementSurface* GetBaseData() const { return static_cast<TElementSurface*>(TListData::BaseData()); }
  TElementSurface* GetFinalData() const { return static_cast<TElementSurface*>(TListData::FinalData()); }
  TRenderOptionsElement* ElementOptions() { return static_cast<TRenderOptionsElement*>(PaintOptions()); }
  // The paint options' interval shading to its initial state.
  void Initialise();

  // --- Adding, deleting

  // A new triangle of the three nodes, in the order given, linked to them,
  // its edges toggled into the boundary.
  TElementSurface* Add(TNode3D* Node1, TNode3D* Node2, TNode3D* Node3);
  using TListElement::Add;
  // Into the list at Index, linked to its nodes, its edges toggled (whatever
  // UpdateBoundaryEdgeList says).
  void Insert(int Index, IData* Data) override;
  using TListElement::Insert;
  // Out of the list and off its nodes, not freed (for an undo item).
  void Delete(int64_t Index) override;
  // Taking out and putting back also update the nodes and the boundary.
  bool TakesOutInBulk() const override { return false; }
  void DeleteIndexAndFree(int Index) override;
  void DeleteElements(const TListSurfaceElement& Elements);
  // Frees the flagged triangles, then rebuilds the node links and the
  // boundary.
  void DisposeChecked(const TArrayBoolean& DataChecked) override;
  void DisposeMarkedElements(const TArrayBoolean& Marked);
  // With an undo list the flagged triangles leave in one pass into one item
  // pushed there (undo puts them back at their indices, redo takes them
  // again); without one they are freed at once and the boundary is rebuilt.
  void DisposeMarkedData(TUndoList* UndoList, TUndoRedo* UndoRedo, const TArrayBoolean& MarkedData) override;
  // The boundary after Elements left the list in one pass (Out) or came back
  // (In), their node links already mended: toggled triangle by triangle when
  // they are few, else made again. Nothing without a boundary list.
  void BoundaryAfterBulk(const TTakenItems& Elements, bool Out);
  // New order, new indices: the point index goes.
  void Sort(const TDataComparer& AComparer) override;
  void DisposeElevStatus(TElevStatus ElevStatus, double Elevation);
  // Frees the triangles Valid picks (every one without Valid); the boundary
  // is regenerated from what is left.
  void RemoveAll(const TIndexValid& Valid) override;
  // Frees ElementList's triangles; BaseElement first moves along Next past
  // every member, so a walk from it stays valid.
  void RemoveList(TElementSurface*& BaseElement, const std::vector<TElementSurface*>& ElementList);

  void AddBoundaryEdges(const TElementSurface* Element);
  void ToggleBoundaryEdges(const TElementSurface* Element);

  // --- Node links and geometry upkeep

  void SetNodeConnections();
  void ClearNodeConnections();
  void ResetNodeConnections();
  void SetCircumCircles();
  // After node coordinates changed: limits, circles, contours, GL data.
  void CoOrdsChanged();
  bool SwapDiagonal(TTwoDEdge* Edge);

  // --- Undo

  std::shared_ptr<TUndoDataList> GetUndoDelete(int Index, const TOnUndo& OnUndo) override;
  // Without Valid: every triangle out at once into one item (the node links
  // and the boundary list go with them and come back whole on undo), in
  // time linear in the triangles; with Valid the triangles it picks, in one
  // pass too.
  TUndoPtr GetUndoDeleteAll(bool GetRedo, const TOnUndo& OnUndo, const TIndexValid& Valid) override;
  // Adds the triangle (turned counter-clockwise) and answers its insert item.
  TUndoPtr GetUndoAddTriNodes(const std::array<TNode3D*, 3>& Nodes, const TOnUndo& OnUndo);

  // --- Stream and check

  // KML styles (1.19), visible byte (1.2), boundary edges (1.4), count,
  // triangles, render options.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, TListNode3D* NodeList,
                  const IUpdateUIPtr& UpdateUI) override;
  using TListElement::StreamData;
  void StreamKMLStyles(TModeRW Action, TFileVersion Version, TStream& Stream);
  // Count, then triangle records; "Corrupt Data File" when the stream ends
  // first (the triangles read so far stay). Damaged records are dropped and
  // counted in LastReadDropped. While a TSurfaceRecordsScope is open the
  // records go to its sink (SurfaceRecordSink.h) and none is made.
  int ReadData(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;
  // What the last read left out: records naming a node that is not in the
  // node list (or none), naming one node twice, repeating the corners of a
  // triangle before them, or on an edge two triangles before them share.
  struct TReadDropped {
    int NoNode = 0, RepeatedNode = 0, Duplicate = 0, Folded = 0;
    int Count() const { return NoNode + RepeatedNode + Duplicate + Folded; }
    // "n damaged triangle(s) were left out: ...", empty when none was.
    QString Text() const;
  };
  const TReadDropped& LastReadDropped() const { return FLastReadDropped; }
  int Verify(TSetSurfaceVerifyScope Options, int ListIndex, TVerifyNode& TreeNode);
  // Triangles whose smallest angle is below 3 degrees, in list order.
  TErrorElementShape GetErrorsShape(int ListIndex) const;

  // --- Flags and processing status

  void InitialiseFlags(int FlagCount, bool FlagValue);
  void FinaliseFlags();
  void SetFlag(int FlagIndex) { SetFlagValue(FlagIndex, true); }
  void ClearFlag(int FlagIndex) { SetFlagValue(FlagIndex, false); }
  void SetFlagValue(int FlagIndex, bool Value);
  std::unique_ptr<TListSurfaceElement> GetElementsFlagSet(int Index) const;
  void InitialiseElementStatus();
  void FinaliseElementStatus();
  void ClearElementStatus();
  void ClearElementStatusData();
  void ClearProcessedData();

  // --- Boundary and culling

  // A new closed anticlockwise list of the triangles' free edges.
  std::unique_ptr<TTwoDEdgeList> GenerateBoundaryEdges() const;
  void GenerateBoundary();
  // Regenerated on every call; still the triangle list's.
  TTwoDEdgeList* GetBoundaryEdgeList();
  // The triangles' free edges as GenerateBoundaryEdges makes them, made once
  // and kept until the change stamp moves on (the list's, read-only;
  // nullptr without triangles). Callers that read the outline again and
  // again (every generation of deposition vectors) pay for it once.
  const TTwoDEdgeList* Outline() const;
  // A copy of the boundary (or a fresh one without it); the caller's.
  std::unique_ptr<TTwoDEdgeList> GetEdgeList();
  // One node per boundary edge, loop by loop, each loop walked head to tail.
  std::vector<TNode3D*> BoundaryNodes();
  std::vector<TElementSurface*> GetBoundaryElements() const;
  std::unique_ptr<TListPolyLine> GetBoundaryPolyLines(int ValueIndex) const;
  std::unique_ptr<TListSurfaceElement> GetValueElements() const;
  std::unique_ptr<TTwoDEdgeList> GetValueBoundary(int ValueIndex) const;
  std::unique_ptr<TListPolyLine> GetValuePolyLines(int ValueIndex) const;
  TArrayBoolean GetElementsBoundary(TInElementSet Status, const IBoundary& Boundary) const;
  TArrayBoolean GetElementsIDNode() const;
  // Asked of the other surface: no node of Element above this surface.
  bool ElementBelowSurface(const TElementSurface& Element) const;
  void CullElementsBelowSurface(const TListElementSurface& Elements);
  void CullElementsOutsideBoundary(const std::vector<TListNode3DLine*>& Boundary);
  void CullInvalidEmbankmentElements(const std::vector<TListNode3DLine*>& Boundary,
                                     const TListElementSurface& BaseElements);
  void CullToeElements();

  // --- Point location, elevation, extent, areas

  // The triangle holding (x, y): inside one, that one; on a shared edge or
  // node, the one of lowest index; nullptr outside.
  TElementSurface* GetElementCoOrd(const TCoOrd& CoOrd) const;
  // Many positions at once (Result as long as CoOrds).
  void GetElementCoOrds(std::span<const TCoOrd> CoOrds, std::span<TElementSurface*> Result) const;
  bool CoOrdInArea(const TCoOrd& CoOrd) const { return GetElementCoOrd(CoOrd) != nullptr; }
  // Builds the point index now, when it is not built: a parallel loop whose
  // iterations locate points calls it first, so they share one build.
  void PreparePointIndex() const;
  // Whether the point index is built now (else points are walked to over
  // the node links, until the walks since the last change cost about what a
  // build does), and whether the index mesh is (else a line's triangles are
  // found breadth first from its start over the node links).
  bool PointIndexBuilt() const { return FLocatorBuilt.load(std::memory_order_acquire); }
  bool IndexMeshBuilt() const;
  TInElement InArea(const TCoOrd& CoOrd) const;
  std::unique_ptr<TListSurfaceElement> GetCircumElements(const TCoOrd& CoOrd) const;
  // NaN outside the TIN.
  double Elevation(const TCoOrd& CoOrd) const;
  // Each node of Nodes inside the TIN takes the surface elevation there.
  void SetNodeElevations(TListNode3D& Nodes) const;
  // Whether the triangle has a node whose shown value differs from its
  // elevation by more than 0.01.
  static bool IsValueElement(const TElementSurface& Element);
  double MinElevation() const { return MinElevation(GetBaseData()); }
  double MinElevation(const TElement2D* StartElement) const;
  double MaxElevation() const;
  std::array<float, 2> ElevationBoundary(const IBoundary& Boundary) const;
  TLocationLimits Limits() const;
  // The triangles whose box meets Limits in plan (bounds included), in list
  // order; the caller's list, not the triangles.
  std::vector<TElementSurface*> ElementsLimits(const TLocationLimits& Limits) const;
  // The same selection as a working set (the node merge's form).
  std::unique_ptr<TListSurfaceElement> GetElementsLimits(const TLocationLimits& Limits) const;
  double MaxCircumRadius() const;
  double MaxEdgeLength() const;
  double Area2D() const;
  double Area3D() const;
  double AreaFromNodeList() const;
  // The point index is dropped; the next question builds it again. Also
  // moves the change stamp on.
  void LocatorReset() const;
  // Moves on with every change the point index is dropped for (triangles
  // added, taken out or made again, nodes moved or taken out): what a
  // caller derives from the triangles and keeps (the outline) is good while
  // the stamp it was made at stands. No two lists, nor two states of one
  // list, share a stamp.
  uint64_t ChangeStamp() const { return FChangeStamp.load(std::memory_order_acquire); }
  // The stamp moved on where the triangles change with the point index
  // kept (it follows them).
  void MoveChangeStamp() const;

  // --- Contours, values, volumes

  // The joined contours at every multiple of Interval between the lowest and
  // highest node (of the value triangles only, unless ValueIndex is -1);
  // empty without triangles or for an interval that is not positive.
  std::unique_ptr<TListPolyLine> GetContourLines(int ValueIndexElev, int ValueIndex, double Interval) const;
  // Every triangle's segments at the paint options' contour settings, in
  // list order (value triangles left out for a value index of 0 and up).
  std::vector<TContourLine> GetContours(int ValIndex);
  // Index 0 the minor, index 1 the major segments' vertex coordinates.
  std::vector<std::vector<float>> glGetContourVBO(int ValIndex);
  // The same vertices in the blocks of triangles they were cut in (block
  // order, then the segments' order): joined, they are glGetContourVBO's.
  struct TContourBlock {
    std::vector<float> Minor, Major;
  };
  std::vector<TContourBlock> glGetContourBlocks(int ValIndex);
  std::vector<TSegmentCoOrds> GetElevationEdges(int ValIndex, double Elevation) const;
  std::vector<TSegmentCoOrds> GetElevationOpenEdges(double Elevation, const TElevationValid& ElevationValid) const;
  // NaN outside the TIN.
  double Value(int ValueIndex, const TCoOrd& CoOrd) const;
  void SetNodeValues(TNode3D* Node) const;
  // Each node inside the TIN takes the plane elevation where it lies: always
  // (mtAll), only higher (mtGreater) or only lower (mtLess).
  void SetNodeElevations(TMergeType MergeType, std::span<TNode3D* const> Nodes) const;
  std::vector<TPlane> GetPlaneArray() const;
  // Cut and fill of this TIN (the model) over BaseElements, one record per
  // elevation; empty after a cancel.
  std::vector<std::unique_ptr<TFillData>> TINVolume(std::span<const double> Elevations,
                                                    const TListElementSurface& BaseElements,
                                                    const IUpdateUIPtr& UpdateUI) const;
  std::unique_ptr<TFillData> GetPlaneFillVolume(double Elevation) const;
  double ValueVolume(int Index) const;
  double ValueCutVolume(int Index) const;
  double ValueFillVolume(int Index) const;

  // --- Lines: the triangles a line crosses, cutting, plan intersections,
  // the surface along a ray, node insertion at an elevation. A segment's
  // triangles come from a walk over the index mesh (what the segment
  // crosses, not the size of the TIN) and are those whose edges it crosses
  // or touches (IntersectLine), with the triangle holding its start.

  // Every segment's triangles, each once, segment after segment along the
  // line; a new set (the caller's).
  std::unique_ptr<TListSurfaceElement> GetIntersectionElements(const ILineSegment& Line) const;
  std::unique_ptr<TListSurfaceElement> GetSegmentElements(std::span<const TCoOrd> LineCoOrds) const;
  // The triangle holding the start, else the triangles of the boundary
  // edges the segment crosses.
  std::vector<TElementSurface*> GetSeedElements(std::span<const TCoOrd> LineCoOrds);
  // For each boundary edge crossed, the first triangle of its first node
  // that holds its second.
  std::vector<TElementSurface*> GetIntersectionEdgeElements(std::span<const TCoOrd> LineCoOrds);
  // The boundary edges the segment crosses (the boundary made when missing).
  std::vector<TTwoDEdge*> IntersectionEdges(std::span<const TCoOrd> LineCoOrds);
  // The segment's triangles reached from the seeds; empty without seeds.
  std::unique_ptr<TListSurfaceElement> GetLineElements(std::vector<TElementSurface*>& Seeds,
                                                       std::span<const TCoOrd> LineCoOrds) const;
  // From the triangle holding the edge's first node towards its second,
  // ending where the edge leaves the TIN; nullptr when the first node lies
  // outside.
  std::unique_ptr<TListSurfaceElement> GetIntersectionElements(const TTwoDEdge& Edge) const;
  // Every edge's triangles appended in edge order (a triangle met from two
  // edges is held twice).
  std::unique_ptr<TListSurfaceElement> GetIntersectionElements(const TTwoDEdgeList& Edges) const;
  // One flag per triangle: the line crosses it.
  TArrayBoolean CutByLineBoolArray(const ILineSegment& Line) const;
  // Those triangles in list order.
  std::unique_ptr<TListSurfaceElement> CutByLine(const ILineSegment& Line) const;
  void DeleteElementsCutByLine(TListNode3DLine& Line);
  // Where the segment crosses triangle edges in plan, from its start (an
  // edge of two triangles gives its point twice).
  std::vector<TCoOrd> GetIntersections2D(const TLine2D& Line) const;
  // The hit nearest the ray's point in plan; NaN when the ray meets no
  // triangle.
  TCoOrd IntersectSurface(const TRay3D& Ray) const;
  // Moves an end node of an open string out along its end segment to where
  // the string, continued beyond that node, meets the surface.
  bool ExtendLine(TNode3D* Node, TListNode3DLine& Line) const;
  // Splits every triangle edge spanning Elevation at a new node of exactly
  // that elevation. The boundary list is dropped (nullptr).
  void InsertNodes(double Elevation);
  void InsertElevationNodes(double Elevation, TElementSurface* Element);
  void InsertEdgeNode(int EdgeIndex, std::span<TNode3D* const> EdgeNodes, TNode3D* Node, TElementSurface* Element);
  // Element becomes two triangles sharing Node on edge EdgeIndex (0 to 2),
  // both turning as Element did.
  void InsertElementEdgeNode(int EdgeIndex, TNode3D* Node, TElementSurface* Element);
  // Some triangle holds every node (any triangle for an empty array).
  bool HasCoincident(std::span<TNode3D* const> Nodes) const;

  // --- KML and DXF export (SurfaceExport.cpp)

  // Nothing for an empty list; else the model boundary (the value outline
  // for a value index), the minor and major contours and the triangles,
  // each group written only when its style renders.
  virtual void ExportKML(int ValueIndex, TKMLDocument& KMLDoc, const IUpdateUIPtr& UpdateUI);
  void ExportKMLContours(int ValueIndex, const IUpdateUIPtr& UpdateUI, TKMLDocument& KMLDoc);
  void ExportKMLContourLines(int ValueIndex, const IUpdateUIPtr& UpdateUI, const QString& Name,
                             TKMLContourStyle& Style, TKMLDocument& KMLDoc);
  // The "Elements" placemark: every triangle for -1, else the triangles
  // with a value node.
  void ExportKMLElements(int ValueIndex, const IUpdateUIPtr& UpdateUI, TKMLDocument& KMLDoc);
  // The triangles active for ValueIndex, in list order, then the contours.
  void DXFExportActiveValue(int ValueIndex, TDXF& DXF);
  // The joined minor contours on "MINOR_CONTOURS", the major ones once more
  // on "MAJOR_CONTOURS"; only when the options draw those contours.
  void DXFExportContours(int ValueIndex, TDXF& DXF);

  // --- The index mesh kept beside the triangles

  // Built on the first question after an edit through the list; kept by the
  // operations below, which edit it and the triangles together.
  TTinMeshCache& MeshCache() const;
  // The list's triangles of these mesh indices take the mesh's nodes; mesh
  // triangles beyond the list are appended. The point index goes, the mesh
  // stays.
  void ApplyMesh(std::span<const int32_t> Triangles);
  // Constrains each segment (two nodes of the node list) in order by
  // diagonal swaps; the triangles follow the mesh. With Fresh the marks of
  // earlier constraints are dropped first (a segment may then swap away
  // their edges); without it a segment that crosses an edge constrained
  // before is not honoured. Answers the segments not honoured.
  std::vector<TSegmentReport> ConstrainSegments(std::span<const std::array<TNode3D*, 2>> Segments, bool Fresh);
  // Inserts Node (of the node list) by the cavity step, starting from
  // StartElement (the triangle holding it, or nullptr to locate it); the
  // triangles follow the mesh.
  TInsertResult InsertNodeMesh(TNode3D* Node, TElementSurface* StartElement);
  // What InsertNodeMesh would do with a node at CoOrd (from StartElement, or
  // located), the mesh left as it is: a position is tested before its node
  // is made.
  TInsertResult ProbeInsertion(const TCoOrd& CoOrd, TElementSurface* StartElement) const;
  // Marks each segment's edges constrained where the triangles follow it
  // already (nothing swapped): the break lines' marks on a mesh built again
  // from the triangles. Answers the segments the triangles do not follow.
  std::vector<TSegmentReport> MarkSegments(std::span<const std::array<TNode3D*, 2>> Segments);
  // Node leaves the node list while triangles still use it (they lose that
  // corner when it is freed): the boundary edges naming it go, and the
  // point index and mesh, which would still find those triangles whole.
  void NodeLeaving(const TNode3D* Node);
  // Every boundary edge naming Node goes (a scan of the boundary list).
  void NodeLeavingBoundary(const TNode3D* Node);
  // Replaces the triangles by those of Mesh (over the node list as it
  // stands): objects made in parallel, node links in one pass, boundary from
  // the mesh's open edges. The mesh is kept as the index mesh unless
  // KeepMesh is False (then freed before the links are made; the first walk
  // or insertion builds it again). CoOrds, when given, are the nodes'
  // positions in list order (saves reading them).
  void AssignMesh(TTinMesh&& Mesh, std::vector<TCoOrd>&& CoOrds = {}, bool KeepMesh = true);
  // The same from a mesh whose nodes are numbered by insertion position
  // (TriangulateInOrder): mesh node s is node Order[s] of the list, each
  // list node at most once. The triangles and links are made in the mesh's
  // numbering, where neighbouring triangles' corners lie close together;
  // the mesh kept is renumbered to the list's order. A list node Order does
  // not name has no triangles.
  void AssignMesh(TTinMesh&& Mesh, std::span<const int32_t> Order, std::vector<TCoOrd>&& CoOrds, bool KeepMesh);

  bool UpdateBoundaryEdgeList = true;
  std::unique_ptr<TTwoDEdgeList> BoundaryEdgeList;
  std::unique_ptr<TKMLPolygonStyle> KMLBoundaryStyle;
  std::unique_ptr<TKMLContoursStyle> KMLContourStyle;
  std::unique_ptr<TKMLPolygonStyle> KMLElementStyle;

 protected:
  virtual void CreateKMLStyles();

 private:
  // The section walk reads the point index the list keeps.
  friend class TSectionWalk;
  const TTriangleLocator& Locator() const;
  [[noreturn]] static void ElementIndexOutOfRange();
  // The locator a walk over the index mesh may use: the list's, unless the
  // mesh left some triangles out.
  const TTriangleLocator& WalkLocator() const;
  void DropLocator() const;
  // The triangle holding CoOrd as the point index answers, found without
  // building it when it is not built: a walk over the node links from the
  // last triangle a walk found (or the first), then the lowest of the
  // triangles round the one reached that hold the point (inside before on
  // an edge). False when the walk cannot tell: it would cross a free edge
  // (the point may lie beyond a bay of the outline), meets a triangle that
  // is not counter-clockwise or an edge of more than two, or the walks
  // since the last change have cost about what a build of the index does.
  // The caller asks the index then.
  bool WalkLocate(const TCoOrd& CoOrd, int32_t& Answer) const;
  // GetElementCoOrd's answer as a list index (-1 outside).
  int32_t LocateIndex(const TCoOrd& CoOrd) const;
  // The triangles CutByLine answers (each once, ascending), found without
  // the index mesh while it is not built: each segment's breadth first
  // over the node links from the triangle holding its start, through the
  // triangles the segment meets (IntersectLine); so many a short line (a
  // discharge point's path) costs what it meets. False when a segment's
  // walk cannot tell (its start not located by a walk, a triangle met not
  // counter-clockwise, or the segment reaching a free edge of a triangle
  // met, where it may leave the TIN and come back): the mesh walk answers
  // then.
  bool WalkLineTriangles(const ILineSegment& Line, std::vector<int32_t>& Result) const;
  int IndexOfElement(const TElementSurface* Element) const;
  // The mesh triangle a walk to CoOrd starts from: StartElement's, or the
  // located one; -1 outside.
  int32_t MeshStart(const TCoOrd& CoOrd, TElementSurface* StartElement) const;
  // The point index's answer for CoOrd found on the index mesh, without
  // the index: a walk from a triangle near the point, then the few
  // triangles round the one reached. -2 when the mesh cannot tell (it does
  // not cover one convex region once, or a fan of slivers lies about the
  // point).
  int32_t MeshLocate(const TCoOrd& CoOrd) const;
  // MeshLocate's answer, the point index's where it cannot tell.
  int32_t MeshIndexLocate(const TCoOrd& CoOrd) const;
  // The list indices of the triangles the segment crosses or touches, the
  // start triangle first (StartTriangle, or located when -1).
  std::vector<int32_t> SegmentTriangles(const TCoOrd& Start, const TCoOrd& End, int32_t StartTriangle,
                                        bool ReEnter) const;

  // The triangles of each mesh node, filed by node in one flat array: node
  // n's are Triangles[Offsets[n] .. Offsets[n + 1]), in ascending order
  // when Sorted, else in no order yet.
  struct TMeshNodeLinks {
    TTinArray<uint32_t> Offsets;
    TTinArray<int32_t> Triangles;
    bool Sorted = false;
  };
  static TMeshNodeLinks FileMeshNodeLinks(const TTinMesh& Mesh, std::size_t NodeCount);
  // The list's triangles made from Mesh (mesh node i is Nodes[i]),
  // replacing an empty list, and the boundary from the mesh's open edges.
  // With ReleaseMesh the mesh's triangles are read once and their memory
  // handed back as the work passes (they read as zeros after: the mesh is to
  // be freed).
  void MakeMeshTriangles(TTinMesh& Mesh, std::span<TNode3D* const> Nodes, bool ReleaseMesh);
  // Every node of Nodes (mesh node i is Nodes[i]) takes its filed triangles
  // (mesh triangle t is list triangle t), in ascending index, in place of
  // what it held. The filed triangles are used up (their memory goes as the
  // work passes); so is Nodes' with ReleaseNodes (it reads as nulls after).
  void AssignNodeLinks(TMeshNodeLinks& Links, std::span<TNode3D* const> Nodes, bool ReleaseNodes);
  // A stored triangle record's corners as node positions (-1: none).
  using TReadCorners = std::array<int32_t, 3>;
  // Appends the triangles of the records read (see ReadData) and links them
  // to their nodes, leaving out the damaged ones (counted in
  // FLastReadDropped).
  void MakeReadTriangles(std::span<const TReadCorners> Records, int First);
  // Whether the boundary list holds the triangles' free edges, each once.
  bool BoundaryFollowsTriangles() const;
  TReadDropped FLastReadDropped;
  // The free edges of the triangles just read (keys of node positions,
  // ascending), when the read found them; for the stored boundary's check.
  std::optional<std::vector<uint64_t>> FReadFreeEdges;

  mutable TTriangleLocator FLocator;
  mutable std::atomic<bool> FLocatorBuilt{false};
  mutable std::mutex FLocatorLock;
  mutable std::unique_ptr<TTinMeshCache> FMeshCache;
  // Where the last walk ended (only a start: any triangle serves), and the
  // steps walked since the last change (WalkLocate).
  mutable std::atomic<int32_t> FWalkHint{-1};
  mutable std::atomic<int64_t> FWalkSteps{0};
  TGLSurfaceChanges* FGLChanges = nullptr;  // not owned
  mutable std::atomic<uint64_t> FChangeStamp;
  // Freed with the point index: its edges name nodes, which may go next.
  mutable std::unique_ptr<TTwoDEdgeList> FOutline;
  mutable uint64_t FOutlineStamp = 0;
};

class TListNodeSurface : public TListNode3D {
 public:
  std::unique_ptr<TListData> NewList() const override;
  std::unique_ptr<TData> NewData() override;
  QString Descriptor() const override { return QStringLiteral("Nodes / Surface"); }
  TNodeSurface* GetNodeSurface(int Index) const;
  TNodeSurface* GetBaseData() const { return static_cast<TNodeSurface*>(TListData::BaseData()); }

  void GetProperties(TValueListStrings& Editor) override;
  void SetProperties(TValueListStrings& Editor) override;
  bool DoMouseUpdate(TMouseUpdate /*Action*/) override { return false; }
  std::unique_ptr<TDataGenerate> GetDataGenerate() override { return std::make_unique<TDataGenerate>(); }
  // The node list's stream, then a reserved byte up to 1.22. While a
  // TSurfaceRecordsScope is open the records go to its sink
  // (SurfaceRecordSink.h) and the list stays empty.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;
  int ReadData(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;

  // Announces the flagged nodes, frees them; the triangle list's index is
  // dropped.
  void DisposeChecked(const TArrayBoolean& DataChecked) override;
  // Announces every node it frees.
  void RemoveAll(const TIndexValid& Valid) override;
  void DisposeMarkedData(TUndoList* UndoList, TUndoRedo* UndoRedo, const TArrayBoolean& MarkedData) override;

  void ClearRunState();
  void ResetPreRunElevations();
  void CullNoElement();
  // Deletes Node's triangles; one compound undo item for them, nullptr when
  // it has none.
  std::shared_ptr<TUndoListData> GetUndoDeleteNodeElements(TNode3D* Node);
  // Nodes of one plan position merged into the first in sorted order.
  void ValidateCoincident(const IUpdateUIPtr& UpdateUI);
  static void MergeNodeElements(TNode3D* Node, TNode3D* KeepNode);

  TListElementSurface* Elements = nullptr;  // not owned
  // Called with every node NewData makes (a node added, pasted, imported or
  // read), before it enters the list: the surface holding the list marks
  // what the node does not hold yet.
  std::function<void(TNode3D*)> OnNodeMade;
};
