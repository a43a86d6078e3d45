// The terrain surface: a TIN of a node list, its triangle list and its break
// lines, reached through ISurface. It triangulates its nodes (Delaunay over
// the hull of the distinct nodes, then every break line forced in, in list
// order), inserts single nodes into the triangles, answers elevations, and
// reads and writes itself in the surface stream and the surface file.
//
// The surface owns its three lists and frees them break lines first, then
// triangles, then nodes. Every node the node list lets go (any path: a
// delete, a dispose, a remove-all, a merge) is first taken out of every
// break line, so no line ever holds a freed node.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "exchange/IDXFImport.h"
#include "surface/BreakLineList.h"
#include "surface/DelaunayKernel.h"
#include "surface/Surface3D.h"
#include "surface/SurfaceWork.h"

class TDXF;
class TListDXFEntities;
class TLine2D;
class TVerifyNode;
class TBoundData;
class TBoundaryAuditData;

// Called with the surface elevation at a node (NaN outside the TIN, rounded
// to single precision) and the node.
using TElevationOperation = std::function<void(double Elevation, TNode3D* Node)>;

// What the last triangulation left out.
struct TTriangulationReport {
  struct TNode {
    int Node;        // in the node list as the triangulation left it
    TNotInsertedReason Reason;
    int Coincident;  // the node used in its place (nrCoincident), else -1
  };
  std::vector<TNode> NotInserted;
  std::vector<TBreakLineReport> Segments;

  bool Empty() const { return NotInserted.empty() && Segments.empty(); }
  // One sentence per kind of problem; empty when there was none.
  QString Text() const;
};

class ISurface : public virtual ISurface3D {
 public:
  virtual TListNodeSurface* GetNodesSurface() const = 0;
  virtual TBreakLines* GetBreakLines() const = 0;
  virtual bool GetDataChanged() const = 0;
  virtual void SetDataChanged(bool Value) = 0;
  virtual bool HasBreakLines() const = 0;
  virtual bool HasNodesElements() const = 0;
  virtual TLocationLimits CoOrdLimits() const = 0;
  virtual std::vector<double> ElevationLimits() const = 0;
  virtual double ElevationMax() const = 0;
  virtual double ElevationMin() const = 0;
  // NaN outside the TIN.
  virtual double Elevation(const TCoOrd& CoOrd) const = 0;
  virtual double ElevationFromElement(const TCoOrd& CoOrd, TElementSurface* StartElement) const = 0;
  virtual bool ElementBelowSurface(const TElement& Element) const = 0;
  virtual void NodeListElevationOperation(const TElevationOperation& ElevationOperation, TListNode3D& NodeList) const = 0;
  virtual void SelectNodesElevationBetween(double MinElevation, double MaxElevation) = 0;
  virtual void SelectNodesElevationGreater(double Elevation) = 0;
  virtual void SelectNodesElevationLess(double Elevation) = 0;
  virtual void InitialiseNodesElements() = 0;
  virtual void ResetDepositionRunData() = 0;
  virtual void ClearMarkedFront() = 0;
  virtual void CoOrdsChanged() = 0;
  virtual void ValidateNodeElements(const IUpdateUIPtr& UpdateUI) = 0;
  virtual TBreakLine* AddBreakLine(TBreakLineType BreakLineType, bool Closed) = 0;
  virtual void AddCoOrdsLine(bool GenerateBreakLine, std::span<const TCoOrd> CoOrds) = 0;
  virtual int Verify(TSetSurfaceVerifyScope Scope, int ListIndex, TVerifyNode& RootNode) = 0;
  virtual void Triangulate(const IUpdateUIPtr& UpdateUI) = 0;
  virtual const TTriangulationReport& LastTriangulation() const = 0;

  // --- Editing an existing TIN: insertion, merging, refinement, audits,
  // node deletion and undo items; volumes and slope areas; work on a task.

  // The node at CoOrd appended and inserted into the triangles: the node
  // when it was, else nullptr (the node stays in the node list, loose).
  virtual TNode3D* AddNodeToSurface(const TCoOrd& CoOrd) = 0;
  // The same for a node (moved into the node list when it is of another).
  virtual TNode3D* AddNodeToSurface(TNode3D* Node) = 0;
  // The nodes and break lines of SurfaceModel into this surface.
  virtual void Merge(TMergeType MergeType, ISurface* SurfaceModel, const IUpdateUIPtr& UpdateUI) = 0;
  // Centroids inserted into the triangles larger than the spacing (those
  // with a node inside or on Boundary; all without one); nothing for an
  // open boundary. Stops at the program-wide cancel record.
  virtual void RefineElements(double NodeSpacing, const IBoundary* Boundary, const IUpdateUIPtr& Progress) = 0;
  virtual std::shared_ptr<TUndoListData> AuditBoundary(const TBoundaryAuditData& AuditData, const TOnUndo& OnUndo) = 0;
  virtual void AuditNodes(std::atomic<bool>* Cancel, const TNodeValid& NodeValid, const IUpdateUIPtr& UpdateStatus) = 0;
  virtual bool DisposeNodesCoincident(TSelectNode ASelectNode, const IUpdateUIPtr& UpdateUI) = 0;
  virtual void DeleteIDNodes() = 0;
  // 1100 delete node Index with its triangles, 1101 insert a node at
  // Index, 1102 delete triangle Index, 1103 insert a triangle at Index,
  // 1190 delete every triangle (the break lines go too, and return on
  // undo); nullptr for any other action.
  virtual IUndoPtr GetUndo(const TOnUndo& OnUndo, int Action, int Index) = 0;
  virtual std::shared_ptr<TUndoListData> GetUndoDeleteAllNodes(bool GetRedo, const TOnUndo& OnUndo) = 0;
  // Cut and fill of this surface over Surface sampled on a grid (nullptr
  // after a cancel), and over the triangles at each elevation.
  virtual std::unique_ptr<TFillData> GridVolume(double GridSpacing, ISurface* Surface, const IUpdateUIPtr& UpdateUI,
                                                const std::function<bool(const TCoOrd&)>& BoundaryTest) = 0;
  virtual std::vector<std::unique_ptr<TFillData>> TINVolume(std::span<const double> Elevations, ISurface* BaseSurface,
                                                            const IUpdateUIPtr& UpdateUI) = 0;
  virtual void TINVolume(TFillData* FillData, std::span<const double> Elevations, ISurface* BaseSurface,
                         const IUpdateUIPtr& UpdateUI) = 0;
  virtual double ValueVolume(int Index) = 0;
  virtual double ValueCutVolume(int Index) = 0;
  virtual double ValueFillVolume(int Index) = 0;
  // The plan area of the triangles whose slope the bounds accept.
  virtual double SlopeArea(const TBoundData& BoundData) = 0;
  virtual TSurfaceWorkState& WorkState() = 0;

  virtual void StreamSurfaceFile(TModeRW Action, const IUpdateUIPtr& UpdateUI, TStream& Stream) = 0;
  virtual std::shared_ptr<ISurface> Clone() = 0;
  virtual void Initialise() = 0;
  // The embankment TIN from the nodes and break lines already in the
  // surface: coincident nodes removed (the lowest kept), triangulated,
  // triangles outside the boundary strings, toe triangles and those not
  // above the base model removed, then nodes and break-line entries left
  // without triangles.
  virtual void GenerateEmbankment(const std::vector<TListNode3DLine*>& Boundary, const ISurface3D* BaseModel) = 0;
};

using ISurfacePtr = std::shared_ptr<ISurface>;

class TSurface : public TSurface3D<TListNodeSurface, TListElementSurface>, public virtual ISurface, public IDXFImport {
 public:
  // Empty lists, an empty break-line list, visible; the node list's deletes
  // reach NodeDeleted, the triangle list's DataDeleted.
  TSurface();
  // Break lines, then triangles, then nodes.
  ~TSurface() override;
  TSurface(const TSurface&) = delete;
  TSurface& operator=(const TSurface&) = delete;

  // --- Virtual operations of the surface

  bool GetVisible() const override { return FVisible; }
  // The surface's own flag only; the lists keep theirs.
  void SetVisible(bool Value) override { FVisible = Value; }
  std::vector<const void*> GetObjects() const override;
  void glSetData() override;
  bool HasRenderData(const IRender* Data) const override;
  void InitialiseGraphics() override;
  void Render(const TGLUniforms& Uniforms) override;
  // The base stream, then the break lines from 1.10. Reading replaces the
  // nodes and triangles; the break lines read join those held.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;

  virtual bool ValueIndexValid(int Index) const { return Index >= 0; }
  // Frees the break lines (the list emptied also when that fails), then the
  // triangles and the nodes.
  virtual void DisposeData();
  // The break-line list over the node and triangle lists (when missing).
  virtual void CreateData();
  virtual void DataDeleted(IData* Data);
  // Every break line lets go of every entry of the node; lines split off
  // join the list.
  virtual void NodeDeleted(IData* Data);
  // A node the node list made, before it enters the list (nothing here).
  virtual void NodeMade(TNode3D* /*Node*/) {}
  virtual bool DeleteValue(int Index);

  // --- ISurface

  TListNodeSurface* GetNodesSurface() const override { return FNodes; }
  TBreakLines* GetBreakLines() const override { return FBreakLines.get(); }
  bool GetDataChanged() const override;
  void SetDataChanged(bool Value) override;
  bool HasBreakLines() const override;
  bool HasNodesElements() const override;
  TLocationLimits CoOrdLimits() const override;
  std::vector<double> ElevationLimits() const override;
  double ElevationMax() const override;
  double ElevationMin() const override;
  double Elevation(const TCoOrd& CoOrd) const override;
  // From StartElement along the list: the first triangle holding the point
  // gives the plane's elevation; without one, the elevation where the point
  // lies (NaN outside the TIN).
  double ElevationFromElement(const TCoOrd& CoOrd, TElementSurface* StartElement) const override;
  bool ElementBelowSurface(const TElement& Element) const override;
  void NodeListElevationOperation(const TElevationOperation& ElevationOperation, TListNode3D& NodeList) const override;
  void SelectNodesElevationBetween(double MinElevation, double MaxElevation) override;
  void SelectNodesElevationGreater(double Elevation) override;
  void SelectNodesElevationLess(double Elevation) override;
  void InitialiseNodesElements() override;
  void ResetDepositionRunData() override;
  void ClearMarkedFront() override;
  void CoOrdsChanged() override;
  void ValidateNodeElements(const IUpdateUIPtr& UpdateUI) override;
  TBreakLine* AddBreakLine(TBreakLineType BreakLineType, bool Closed) override;
  void AddCoOrdsLine(bool GenerateBreakLine, std::span<const TCoOrd> CoOrds) override;
  int Verify(TSetSurfaceVerifyScope Scope, int ListIndex, TVerifyNode& RootNode) override;
  std::shared_ptr<ISurface> Clone() override;
  void Initialise() override;

  // --- The triangulation

  // Frees the triangles, sorts the nodes by distance from the first node
  // (the stored order), triangulates them, constrains every break line in
  // list order and shades the triangles when no shading is set. A surface
  // of three nodes or fewer is left as it is.
  void Triangulate(const IUpdateUIPtr& UpdateUI) override;
  // Every node into the triangles (the node list as it stands); what could
  // not be inserted is kept in LastTriangulation. CoOrds, when given, are
  // the nodes' positions in list order.
  void TriangulateNodes(const IUpdateUIPtr& UpdateUI, std::vector<TCoOrd>&& CoOrds = {});
  const TTriangulationReport& LastTriangulation() const override { return FLastTriangulation; }
  // Node (already in the node list) into the triangles by the cavity step.
  // Cavity (the caller's set) ends holding the triangles round the node;
  // the answer holds the triangles made new. Nothing happens for a node
  // outside the TIN or coinciding with a node of it.
  std::vector<TElementSurface*> TriangulateCavity(TNodeSurface* Node, TListSurfaceElement& Cavity);
  // Strictly left of every edge.
  static bool CoOrdLeftOfBoundary(const TCoOrd& CoOrd, const TListTwoDEdge& Boundary);
  // The diagonal of every triangle of the set with no finite circle is
  // swapped at its longest edge.
  void SwapInfiniteElements(TListSurfaceElement& Elements);

  // --- Insertion, merging and refinement (the cavity step on the index
  // mesh: locate, then the triangles round the node; break lines held)

  TNode3D* AddNodeToSurface(const TCoOrd& CoOrd) override;
  TNode3D* AddNodeToSurface(TNode3D* Node) override;
  // Every triangle whose circle holds the point, in list order (a new set).
  std::unique_ptr<TListSurfaceElement> GetCircumElements(const TCoOrd& CoOrd) const;
  // Node (of the node list) into the triangles; True when it went in.
  bool InsertSurfaceNode(TNode3D* Node);
  void Merge(TMergeType MergeType, ISurface* SurfaceModel, const IUpdateUIPtr& UpdateUI) override;
  void MergeNodeElevations(TMergeType MergeType, ISurface& SurfaceModel);
  // NodeList sorted ascending by x, as this node list.
  void MergeInsertNodes(TMergeType MergeType, const TLocationLimits& Limits, TListNode3D& NodeList,
                        const IUpdateUIPtr& UpdateUI);
  static TNode3D* GetElementMergeStartNode(double MinX, TNode3D* StartNode);
  // The triangle's centroid inserted when it needs refining to MaxDist;
  // True when a node went in (Element is left as it is).
  bool RefineElement(double MaxDist, TElementSurface* Element);
  void RefineElements(double NodeSpacing, const IBoundary* Boundary, const IUpdateUIPtr& Progress) override;
  // Refinement inside RefineSurfaceModel's boundary.
  void RefineElementsModelArea(double NodeSpacing, TSurface* RefineSurfaceModel, const IUpdateUIPtr& Progress);
  void RefineElementsInBoundary(double NodeSpacing, const IBoundary* Boundary, const IUpdateUIPtr& Progress);
  static QString RefineStatusText(float NodeSpacing, const IBoundary* Boundary);

  // --- Audits, node deletion and undo items

  std::shared_ptr<TUndoListData> AuditBoundary(const TBoundaryAuditData& AuditData, const TOnUndo& OnUndo) override;
  // The first triangle of the edge's first node that holds both its nodes.
  static TElementSurface* FindEdgeElement(const TTwoDEdge& Edge);
  void AuditNodes(std::atomic<bool>* Cancel, const TNodeValid& NodeValid, const IUpdateUIPtr& UpdateStatus) override;
  bool DisposeNodesCoincident(TSelectNode ASelectNode, const IUpdateUIPtr& UpdateUI) override;
  void DeleteIDNodes() override;
  // Frees the node's triangles, then the node (Node moves on to the next
  // node); False, the node kept, when a triangle stays.
  bool DeleteNodeAndElements(TNode3D*& Node);
  IUndoPtr GetUndo(const TOnUndo& OnUndo, int Action, int Index) override;
  std::shared_ptr<TUndoListData> GetUndoDeleteAllNodes(bool GetRedo, const TOnUndo& OnUndo) override;
  // Takes triangle Index out of the list; its undo puts it back.
  TUndoPtr GetUndoDeleteElement(int Index, const TOnUndo& OnUndo);
  std::shared_ptr<TUndoListData> GetUndoDeleteNode(int Index, const TOnUndo& OnUndo);
  IUndoPtr GetUndoInsertNode(int Index, const TOnUndo& OnUndo);
  // The node list, the triangle list and the break-line list.
  TObjectArray UndoRedoItems() const override;
  // The base's removal, and the break lines that lose nodes come back whole
  // on undo.
  void DisposeMarkedNodesUndo(const TOnUndo& OnUndo, TUndoList& UndoList, TUndoRedo* UndoRedo,
                              const TArrayBoolean& MarkedNodes, const IUpdateUIPtr& UpdateUI) override;

  // --- Volumes and slope area (this surface the model, the other the base)

  std::unique_ptr<TFillData> GridVolume(double GridSpacing, ISurface* Surface, const IUpdateUIPtr& UpdateUI,
                                        const std::function<bool(const TCoOrd&)>& BoundaryTest) override;
  std::vector<std::unique_ptr<TFillData>> TINVolume(std::span<const double> Elevations, ISurface* BaseSurface,
                                                    const IUpdateUIPtr& UpdateUI) override;
  void TINVolume(TFillData* FillData, std::span<const double> Elevations, ISurface* BaseSurface,
                 const IUpdateUIPtr& UpdateUI) override;
  double ValueVolume(int Index) override;
  double ValueCutVolume(int Index) override;
  double ValueFillVolume(int Index) override;
  double SlopeArea(const TBoundData& BoundData) override;

  TSurfaceWorkState& WorkState() override { return FWork; }
  // Raises EVesk while a task works on the surface from another thread.
  void CheckEdit() const { FWork.CheckEdit(); }

  // --- Stream and file

  // A whole surface file: header "Vesk DTM Surface 1.27" and the stream.
  // Reading checks the header, reads into a new surface and takes its lists
  // over only when all of it was read: a bad or damaged file leaves this
  // surface as it was. The lists read are new objects: a set of surfaces
  // holding the old node list is told (TArraySurface::NodesReplaced); other
  // holders of the old lists (undo items, grids) must let go of them first.
  void StreamSurfaceFile(TModeRW Action, const IUpdateUIPtr& UpdateUI, TStream& Stream) override;
  // Nodes (count and records) and triangles (count and records) only.
  void StreamNodesElements(TFileVersion Version, const IUpdateUIPtr& UpdateUI, TStream& Stream);

  static const QString VerifyText;

  // --- Exchange (SurfaceExport.cpp, SurfaceDXFImport.cpp)

  // The shown nodes active for the node list's value index, then every
  // triangle and the elevation contours.
  void ExportDXFActiveValue(TDXF& DXF);
  // The node list's: append for an empty surface, else the user's choice.
  int DXFImportAction() override;
  // Nodes and triangles from the entities through the import dialog; the
  // action says what becomes of the data held. Cancelling the dialog changes
  // nothing and answers nullptr.
  TUndoPtr DXFImport(int ImportAction, TListDXFEntities* Entities, const TOnUndo& OnUndo,
                     const IUpdateUIPtr& UpdateUI) override;
  // --- Embankments, toe nodes and sections (SurfaceEmbankment.cpp)

  void GenerateEmbankment(const std::vector<TListNode3DLine*>& Boundary, const ISurface3D* BaseModel) override;
  // The base generation, with the surface's nodes looked up by position for
  // the joins of ToePointAddNode.
  void AddToeNodes(TToePointData& ToeData, const ISurface3D& BaseSurface) override;
  // A toe node cast from LineNode is first joined by a two-node break line
  // to the surface node nearest LineNode when that lies within 0.05 in x and
  // y of it; then the base step.
  void ToePointAddNode(std::unique_ptr<TNodeToe> ToeNode, TNode3D* LineNode, TToePointData& ToeData) override;
  // A new line (the caller's) of the points where the string's segments
  // cross the triangles from StartElement on, each point once; the string
  // is not changed.
  std::unique_ptr<TListNode3DLine> ExtractSection(const TListNode3DLine* NodeList, TElementSurface* StartElement) const;
  // The same along the edges, each edge's end points with their own
  // elevations included; closed when the edges close.
  std::unique_ptr<TListNode3DLine> ExtractSection(const TTwoDEdgeList* EdgeList, TElementSurface* StartElement) const;
  // Where the plan segment crosses the triangles from StartElement on along
  // the list, by ascending plan distance from its start.
  std::vector<TCoOrd> GetLineIntersections(const TLine2D& Line, TElementSurface* StartElement) const;

 protected:
  std::unique_ptr<TBreakLines> FBreakLines;

 private:
  // The lists' delete handlers and references to each other.
  void BindLists();
  // Takes over Other's three lists, handing it these.
  void SwapLists(TSurface& Other);

  bool FVisible = true;
  TTriangulationReport FLastTriangulation;
  // During AddToeNodes: the nodes by plan position.
  struct TToeNodeJoin;
  std::shared_ptr<TToeNodeJoin> FToeNodeJoin;
  TSurfaceWorkState FWork;
  // Marks the break lines' edges on the index mesh (once per mesh), so that
  // insertions hold them.
  void MarkBreakLines();
};

using TSurfacePtr = std::shared_ptr<TSurface>;
