// A break line: a string of nodes of a surface's node list, open or closed,
// that the triangulation must follow. The line references its nodes and
// never owns them; the surface's break-line list owns the line.
//
// Every entry counts itself into its node (BreakNodeCount): whatever adds,
// removes or replaces an entry (appending, deleting, a grid or paste edit,
// an undo, a swap of nodes) keeps every node's count equal to the number of
// entries that hold it, so the node audit can trust it to spare the node.
// An empty record (InsertRecord, until the grid names its node) holds no
// node and counts nothing; drawing, segments, lengths and the constraint
// pass over it.
//
// It is the editable list behind the break-line grid (four columns: node
// number, x, y, z; records from 1), with clipboard text in the user's number
// settings, import, export, printing and undo items of its own, and draws
// itself as a line strip. Constrain forces the line into the triangles by
// diagonal swaps and reports the segments it could not honour.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/ListEdit.h"
#include "geometry/ILineSegment.h"
#include "render/IRender.h"
#include "render/RenderOptionsLine.h"
#include "surface/ListElementSurface.h"
#include "surface/TinConstrain.h"

class TGLBO;
class TListTwoDEdge;

enum TBreakLineType : uint8_t { bltGeneral, bltCrest, bltToe };

class TBreakLine : public TListEdit<TNodeSurface*>,
                   public virtual IListCoOrd,
                   public virtual IRenderInit,
                   public ILineSegment {
 public:
  // Empty and not set up: Initialise follows (the break-line list's way).
  TBreakLine();
  TBreakLine(TBreakLineType ALineType, bool AClosed, TListNodeSurface* ANodes, TListElementSurface* AElements);
  // Lets go of every entry (the counts drop) and frees the buffers.
  ~TBreakLine() override;
  TBreakLine(const TBreakLine&) = delete;
  TBreakLine& operator=(const TBreakLine&) = delete;

  // Not changed, focused or visible; yellow pen, point size 20; active.
  void Initialise(TBreakLineType ALineType, bool AClosed, TListNodeSurface* ANodes, TListElementSurface* AElements);
  // An empty line of the same class (split lines and copies are made so).
  virtual std::unique_ptr<TBreakLine> NewBreakLine() const;

  // --- Editing the node sequence

  TNodeSurface* Node(int Index) const { return Items(Index); }
  // Appends Node (its count up) and answers its index; -1 for nullptr.
  int Add(TNodeSurface* Node);
  // Takes out the entry (its node's count down) and refreshes the drawing;
  // raises EArgumentOutOfRange outside the line. Also the list contract's
  // plain delete.
  void Delete(int64_t Index) override;
  // Delete: the node itself is not freed.
  void DeleteIndexAndFree(int Index) override;
  // Puts Node at Index (Index = Count appends); its count up.
  void InsertNode(int Index, TNodeSurface* Node);
  // Replaces entry Index by Node (nullptr: an empty record), moving the
  // count from the old node to the new.
  void SetNode(int Index, TNodeSurface* Node);
  // Index < Count and the node list not empty: node 0 of the node list is
  // put in at Index for the caller to replace.
  bool Insert(int Index) override;
  using TListEdit<TNodeSurface*>::Insert;
  // An empty record before record RecordNumber (from 1); False past the end.
  bool InsertRecord(int RecordNumber) override;
  // Appends the node list's first node until record RecordNumber exists.
  void EnsureRange(int RecordNumber);
  // Lets go of every entry.
  void ClearNodes();
  void RemoveAllNoUndo();
  // The entries Valid accepts (every one without Valid) are let go.
  void RemoveAll(const TIndexValid& Valid) override;
  // Takes out the first entry of Node: a closed line opens there, an open
  // one splits there. Answers the line split off (the caller's), or nullptr.
  std::unique_ptr<TBreakLine> RemoveNode(TNodeSurface* Node);
  // Closed line: the line is turned to start at Index, that entry taken out
  // and the line opened.
  void OpenAtNode(int Index);
  // Open line: at an inner index the tail beyond it moves (reversed) into a
  // new line, which is answered; at an end the entry only goes.
  std::unique_ptr<TBreakLine> SplitAtNode(int Index);
  // Takes out, one by one, the entries whose node has no triangle; answers
  // the lines split off.
  std::vector<std::unique_ptr<TBreakLine>> CullNoElements();
  // Every entry of Node becomes NewNode.
  void SwapNode(TNodeSurface* Node, TNodeSurface* NewNode);
  // A general line over Nodes with this line's closed state: for every entry
  // the plan-nearest node of Nodes. nullptr for an empty line.
  std::unique_ptr<TBreakLine> Copy(TListNodeSurface* Nodes) const;
  IDataCoOrd* AddCoOrd(const TCoOrd& CoOrd) override;

  // --- Queries

  bool HasNode(const TNodeSurface* Node) const;
  int IndexOfNode(const TNodeSurface* Node) const;
  // Every entry that is not empty is a node of NodeList.
  bool AllNodesInList(TListNode* NodeList) const;
  int GetIndex(const IData* Data) override;
  IData* GetData(int Index) override;
  IData* GetActiveData() override;
  int GetActiveIndex() const override { return ActiveIndex(); }
  void SetActiveIndex(int Value) override;
  bool GetFocused() const override { return Focused; }
  void SetFocused(bool Value) override { Focused = Value; }
  TObject* GetParent() const override { return Parent; }
  void SetParent(TObject* Value) override { Parent = Value; }
  bool GetVisible() const override { return FVisible; }
  void SetVisible(bool Value) override { FVisible = Value; }
  IDataCoOrd* GetClosest(const TCoOrd& CoOrd) override;
  int GetClosestIndex(const TCoOrd& CoOrd);
  float ClosestDistance(const TCoOrd& CoOrd) override;
  int InsertIndex(const TCoOrd& CoOrd);
  // The entry after Index: entry 0 after the last on a closed line.
  TNodeSurface* NextNode(int Index) const;
  int64_t GetStreamDataCount() override { return Count(); }
  bool DoMouseUpdate(TMouseUpdate /*Action*/) override { return true; }
  bool Supports(TDataListFunction /*Value*/) const override { return true; }

  // --- Line geometry

  bool Closed() const { return FClosed; }
  void SetClosed(bool Value) { FClosed = Value; }
  bool GetClosed() const override { return FClosed; }
  int SegmentCount() const override;
  // Segment SegmentIndex's two coordinates (NaN for an empty record).
  TCoOrdArray GetSegment(int SegmentIndex) const override;
  float Length2D() const override;
  float Length3D() const override;
  // Every entry's coordinate, entry 0 again at the end of a closed line.
  TCoOrdArray GetCoOrds() const;
  std::array<TNodeSurface*, 2> GetSegmentNodes(int Index) const;
  // The two lines properly cross (touching and running along do not count).
  bool Intersection(const TBreakLine& BreakLine) const;
  // Where they first cross, NaN when they do not.
  TCoOrd IntersectionCoOrd(const TBreakLine* BreakLine) const;
  static TCoOrd SegmentIntersectionCoOrd(const std::array<TNodeSurface*, 2>& Segment1,
                                         const std::array<TNodeSurface*, 2>& Segment2);
  static bool WhichSideCross(TWhichSide Side1, TWhichSide Side2);

  // --- The constraint

  // Forces the line's segments into the triangles of Elements by diagonal
  // swaps (no node added). Answers the segments left crossed, with why; an
  // empty answer means every segment is a chain of triangle edges. Only
  // this line's edges are held: a segment may swap away another line's.
  std::vector<TSegmentReport> Constrain();
  // The segment pairs of the constraint: entries i and NextNode(i), empty
  // records left out, with each pair's segment index.
  std::vector<std::array<TNodeSurface*, 2>> ConstraintSegments(std::vector<int>* SegmentIndices = nullptr) const;
  // The triangle edges the line properly crosses, each once (the caller's).
  std::unique_ptr<TListTwoDEdge> GenerateIntersectionEdges(TListElementSurface& Elements) const;
  bool IntersectEdge(const TTwoDEdge* Edge) const;
  int LastSegmentIndex() const;
  bool SegmentIntersectsEdge(int Index, const TTwoDEdge& Edge) const;
  // All the coordinates lie on one segment (collinear within 1e-5 and in
  // its box).
  bool CoOrdsOnSegment(std::span<const TCoOrd> EdgeCoOrds) const;

  // --- Grid, clipboard and import

  QString Descriptor() const override { return QStringLiteral("Break Lines"); }
  int FieldCount() const override { return 4; }
  QString GetDataHeading(int Col) const override;
  QString EdtToString(int RecordNumber, int FieldIndex) override;
  // Field 0 names a node (the line is constrained again); fields 1 to 3 move
  // the node of the record.
  void EdtToValue(int RecordNumber, int FieldIndex, const QString& DataString) override;
  void EditDataFormats() override;
  QString ClipboardLineText(QChar Separator, int Index) override;
  TUndoPtr ClipboardPasteLineText(int Index, const QString& Text) override;
  TUndoPtr ImportData(int ImportAction, IImportData& Import, const TOnUndo& OnUndo, const IUpdateUIPtr& UpdateUI,
                      TUndoRedo* UndoRedo) override;
  // 100 replace, 1000 add, 1001 delete, 1002 insert, 1003 delete all.
  IUndoPtr GetUndo(int Action, int Index, const TOnUndo& OnUndo) override;
  TUndoPtr GetUndoDeleteAll(bool GetRedo, const TOnUndo& OnUndo, const TIndexValid& Valid) override;

  // --- Stream

  // Active, type, closed, node count, node numbers in NodeList (from 1),
  // visible (1.25). Reading appends the nodes it finds.
  virtual void StreamData(TModeRW Action, TFileVersion Version, TListNode* NodeList, TStream& Stream);
  void ReadData(TFileVersion Version, TListNode* NodeList, TStream& Stream);
  void WriteData(TFileVersion Version, TListNode* NodeList, TStream& Stream) const;

  // --- Drawing

  bool GraphicsInitialised() const override { return Shader != nullptr; }
  void InitialiseGraphics() override;
  void glSetData() override;
  void glResetData() override { glDataInvalidate(); }
  void glDataInvalidate();
  std::vector<float> glGetVerices() const;
  void SetActiveVertex();
  void glSetVertices(const TVertexProc& VertexProc) override;
  void Render(const TGLUniforms& Uniforms) override;
  bool HasRenderData(const IRender* Data) const override { return SameRenderObject(Data, this); }
  void FreeBuffers();

  TListElementSurface* Elements() const { return FElements; }
  void SetElements(TListElementSurface* Value) { FElements = Value; }
  TListNodeSurface* Nodes() const { return FNodes; }
  void SetNodes(TListNodeSurface* Value) { FNodes = Value; }

  bool Focused = false;
  std::unique_ptr<TRenderOptionsLine> PaintOptions;
  TObject* Parent = nullptr;
  IShader* Shader = nullptr;
  std::unique_ptr<TGLBO> VBO;
  std::unique_ptr<TGLBO> VBOActive;
  bool Active = true;
  TBreakLineType LineType = bltGeneral;

 protected:
  bool FClosed = false;
  TListElementSurface* FElements = nullptr;
  TListNodeSurface* FNodes = nullptr;
  bool FVisible = false;

 private:
  // The entry's coordinate; NaN for an empty record.
  TCoOrd EntryCoOrd(int Index) const;
  // The 1-based position of Node in List, 0 when it is not there.
  static int NodeNumber(const TNodeSurface* Node, TListNode* List);
  static void Hold(TNodeSurface* Node) {
    if (Node) ++Node->BreakNodeCount;
  }
  static void Release(TNodeSurface* Node) {
    if (Node) --Node->BreakNodeCount;
  }
};

// A two-node break line joining a toe node to a node of the surface.
class TEdgeBreakLine : public TBreakLine {
 public:
  using TBreakLine::TBreakLine;
  std::unique_ptr<TBreakLine> NewBreakLine() const override;
  // Along the first two entries: z0 + t (z1 - z0), t the plan distance from
  // entry 0 to CoOrd over the plan length of the first segment.
  double Elevation(const TCoOrd& CoOrd) const;
};
