// The editable, drawable, storable list of nodes: the base of every point
// collection of the model (3D node lists, node strings, the terrain's nodes,
// water-plane nodes, deposition node lines). It adds to the drawable list:
// - the list's value types (the extra values its nodes carry) and the
//   operations that create, clear and show value sets;
// - whole-list operations on coordinates and on the elevations a
//   deposition run remembers per node;
// - the grid columns X, Y, Z, clipboard paste and the undo of node edits;
// - the point buffers: one per value set shown, one for the active node,
//   one for the marked ("identified") nodes;
// - sorting, the coincident-node search, coordinate look-ups and snapping
//   (ListNodeSearch.cpp);
// - the stored form.
//
// Sorting and the coincident search take O(n log n); the searches that
// test every node run as parallel loops (their predicates are then called
// from several threads at once). The list has no lock: one thread uses it
// at a time. Its GL calls are in ListNodeGL.cpp; buffers exist only between
// glBuffersCreate and glBuffersDestroy.
#pragma once

#include <atomic>

#include <QString>
#include <QStringList>
#include <memory>
#include <span>
#include <vector>

#include "core/IList.h"
#include "geometry/CoOrdCoincident.h"
#include "geometry/DataNavigate.h"
#include "geometry/Node.h"
#include "geometry/SortedPlan.h"
#include "render/GLBONodes.h"
#include "render/ListDataVisual.h"

class TProgressData;
class TSnapData;
class TUndoListData;

class TListNode : public TListDataVisualEdit, public virtual IListCoOrd {
 public:
  TListNode();
  ~TListNode() override;

  // --- Items

  std::unique_ptr<TListData> NewList() const override;
  std::unique_ptr<TData> NewData() override;
  // x, y and z at least.
  int64_t MinStoredItemSize() const override { return 3 * sizeof(double); }
  // "Nodes".
  QString Descriptor() const override;
  // The items of a node list are nodes.
  TNode* Node(int Index) const { return static_cast<TNode*>(Items(Index)); }
  TNode* BaseData() const { return static_cast<TNode*>(TListData::BaseData()); }
  TNode* FinalData() const { return static_cast<TNode*>(TListData::FinalData()); }

  using TListData::Add;
  using TListData::Insert;
  // A new node with the coordinate stored directly.
  TNode* Add(double x, double y, double z) { return Add(TCoOrd(x, y, z)); }
  virtual TNode* Add(const TCoOrd& CoOrd);
  // A new node given the coordinate through its SetCoOrd.
  TDataVisual* AddData(const TCoOrd& CoOrd);
  IDataCoOrd* AddCoOrd(const TCoOrd& CoOrd) override { return Add(CoOrd); }
  void AddCoOrds(std::span<const TCoOrd> CoOrds);
  // A new node at Data's position (Data moves on; appended when Data is not
  // in the list) holding CoOrd; nullptr when the insert fails.
  TNode* Insert(const TCoOrd& CoOrd, TNode* Data);

  // How new nodes of the list get their elevation: nullptr unless a
  // descendant makes one in GetDataGenerate. Made on first use.
  TDataGenerate* DataGenerate();
  virtual double DefaultElevation() { return 0; }
  // The nodes without elements; nothing in a plain node list.
  virtual void RemoveNoElement() {}
  int Dimensions() const { return FDimensions; }
  virtual void SetDimensions(int Value) { FDimensions = Value; }

  // --- Grid, clipboard and fields

  void InitialiseDataFormats() override;
  QStringList FieldHeadings() const override;
  QString GetColHeading(int Col) const override;
  // Row Record (from 1) formatted with the field's format; empty outside
  // the list or for other fields.
  QString FieldToString(int Record, int Field) override;
  // Row Record (appended up to it when the list is shorter) parsed with the
  // field's format; raises EConvertError on bad text.
  void StringToField(int Record, int Field, const QString& Text) override;
  // Axis 1: the heading of column 0, axis 2 that of column 1.
  QString alLabel(int Axis) override;
  // The framework's paste of one line, then every value of the new node
  // set to its z, but one it was made without (NaN).
  void ClipboardPasteAdd(const QString& Text, TUndoList& UndoList) override;

  // --- Value sets

  int ValueCount() const { return ValueArray->Count(); }
  bool HasValues() const { return ValueArray->HasValues(); }
  void InitialiseNodeValueArray(TNode* Node) { Node->InitialiseValueTypes(ValueArray.get()); }
  void SetValueArray(TNode* Node) {
    if (Node) Node->ValueArray.SetValueArray(*ValueArray);
  }
  // A value type named Text of kind elevation holding every node's z;
  // answers its index.
  int ElevationsToValues(const QString& Text);
  // The same, then shows the new set and shades it with the two elevations
  // and colours.
  int ElevationsToValues(const QString& Text, const std::vector<float>& Elevations, const std::vector<TColor>& Colours);
  void ClearValue(int Index);
  void ClearValues();
  // The nodes for which IsValueNode(ValIndex) holds, in list order (not owned).
  std::vector<TNode*> GetValueNodes(int ValIndex) const;
  // The value set shown: -1 for the elevations.
  int ValueIndex();
  void SetValueIndex(int Value);

  // --- Ranges (minimum first, Singles)

  // (0, 0) for an empty list; NaN z values pass into the running values
  // and the next z replaces them.
  std::vector<float> ZCoOrdRange() const;
  // Index -1: ZCoOrdRange by the same rule (empty for an empty list); other
  // indices ValueRange.
  std::vector<float> ZRange(int Index) const;
  // The range of the deltas at Index, NaN deltas skipped; empty for an empty list.
  std::vector<float> ValueRange(int Index) const;
  // The range of the values at ValueIndex over the nodes whose delta there
  // exceeds 0.01; (0, 100) when none does; empty for an index outside the
  // value sets.
  std::vector<float> RangeValue(int ValueIndex) const;
  // The same over the deltas themselves.
  std::vector<float> RangeValueDelta(int ValueIndex) const;
  // The default box for an empty list; otherwise from the first node,
  // widened per axis by every number.
  TLocationLimits CoOrdLimits(int Index) override;

  // --- Whole-list coordinate and elevation operations

  void Scale(const TCoOrd& Factors);
  void Translate(const TCoOrd& Translation);
  // Adds Value to every z when the list has nodes and Value is not zero.
  void ElevAdjust(double Value);
  std::vector<double> ArrayGetElevations() const;
  // One elevation per node in list order; an array of another length
  // raises EArgumentOutOfRange and changes nothing.
  void ArraySetElevations(const std::vector<double>& Elevations);
  void SetLiftElevations();
  void ClearLiftElevations();
  void SetPreRunElevations();
  void ClearPreRunElevations();
  void SetSequenceElevation();
  void ClearSequenceElevations();
  void ResetStateInitialElevations();
  void SetInitialElevations();
  void ExportDXFActiveValue(int Index, TDXF& DXF);
  // Every node's z := Value; the list counts as changed when it has nodes.
  void SetElevation(double Value);

  // --- Undo

  // 1001: a compound holding the delete of node Index (outside the list
  // raises EArgumentOutOfRange); 1102: GetUndoElevations; else the
  // framework's items.
  IUndoPtr GetUndo(int Action, int Index, const TOnUndo& OnUndo) override;
  // One z item per node, in list order.
  std::shared_ptr<TUndoListData> GetUndoElevations(const TOnUndo& OnUndo);
  // One z item per node whose z differs from its value at ValueIndex;
  // nullptr for an index outside the value sets.
  std::shared_ptr<TUndoListData> GetUndoValues(const TOnUndo& OnUndo, int ValueIndex);

  // --- Paint options

  TRenderOptionsNode* NodePaintOptions();
  // Node options are taken at once; then the framework hands them to the
  // nodes.
  void SetPaintOptions(std::unique_ptr<TRenderOptions> Value) override;

  // --- Sorting and searches (ListNodeSearch.cpp)

  // Comparers of two nodes, -1 when Left goes first. x, then y, then z;
  // NaN goes last in every key, two NaNs compare equal, so each is a strict
  // weak order. Radial: the plan distance from Centre (single precision),
  // nearest first.
  static int CompareAscending(const TNode& Left, const TNode& Right);
  static int CompareDescending(const TNode& Left, const TNode& Right);
  static int CompareRadial(const TNode& Left, const TNode& Right, const TCoOrd& Centre);
  using TListData::SortAscending;
  using TListData::SortDescending;
  // The orders of the comparers; nodes that compare equal keep their order.
  void SortAscending();
  void SortDescending();
  // By Single squared plan distance from Centre (NaN last); with CoOrds,
  // the nodes' positions in their new order as well (read once, in the
  // order the nodes lie, rather than node by node afterwards).
  void SortRadial(const TCoOrd& Centre, std::vector<TCoOrd>* CoOrds = nullptr);
  // Sorts ascending, then flags the nodes to remove: for each node kept so
  // far, every following node that coincides with it in plan within 1e-4
  // forms its group, of which SelectAction keeps one. SelectAction may be
  // changed by the user for the following groups. A cancel (the user's
  // choice, or Cancel set) answers an empty array. UpdateUI may be nullptr.
  TArrayBoolean GetCoincidentNodes(TSelectNode& SelectAction, const IUpdateUIPtr& UpdateUI,
                                   const std::atomic<bool>* Cancel = nullptr);
  // GetCoincidentNodes asking the user, then frees the flagged nodes.
  virtual void AuditData(const IUpdateUIPtr& UpdateStatus);
  void RemoveNodes(TNodeAction Action);
  // Some node coincides with CoOrd in plan within 1e-4 (parallel).
  bool HasCoincidentCoOrd(const TCoOrd& CoOrd) const;
  // The same by a walk from the first node.
  bool CoOrdInList(const TCoOrd& CoOrd) const;
  // The first node coinciding with CoOrd in plan within 1e-4.
  TNode* GetNodeFromCoOrd(const TCoOrd& CoOrd) const;
  // The first node whose x and y each agree with CoOrd's within 0.001.
  TNode* GetNodeCoOrd(const TCoOrd& CoOrd) const;
  // Some node equals Node in the first Dimensions coordinates (default
  // tolerance); False for other Dimensions.
  virtual bool NodeInList(const TNode& Node) const;
  // With node snapping on, the nearest node in plan (the first of equally
  // near ones) and its coordinate; the empty record otherwise.
  TClosestData GetClosestSnap(const TCoOrd& CoOrd, TSnapData* Snap) override;
  IDataCoOrd* GetClosest(const TCoOrd& CoOrd) override { return TListDataVisual::GetClosest(CoOrd); }
  // CoOrdTest of every node's coordinate, in parallel, with a marquee
  // "Selecting Nodes" (finalised also on failure).
  virtual TArrayBoolean GetCoOrdArray(TProgressData* ProgressData, const TCoOrdValid& CoOrdTest);
  // The same without progress.
  TArrayBoolean GetMarkedNodesCoOrd(const TCoOrdValid& CoOrdValid) const;

  // --- Drawing (ListNodeGL.cpp)

  void glBuffersCreate() override;
  void glBuffersDestroy() override;
  void glSetData() override;
  void glSetVertices(const TVertexProc& VertexProc) override;
  void glVBOIDSetData();
  void glSetActive();
  void glSetVerticesValIndex(int ValIndex, const std::vector<float>& CoOrds);
  // Three Singles per node in list order: x, y and the node's value
  // ValIndex (z for -1); built in parallel.
  virtual std::vector<float> glGetCoOrds(int ValIndex) const;
  std::vector<float> VerticesID() const;
  std::vector<float> VerticesActive();
  TGLBONodes* GetBufferNode(int Index) const;
  // The GL name of that buffer; 0 when there is none.
  unsigned GetVBO(int ValueIndex) const;
  static void glIntialiseVBO(int AttributePos, unsigned VBO);
  void SetActiveIndex(int Value) override;
  // Reloads the active-node buffer when Data is not the active node.
  void SetActive(IData* Data);
  // The inherited click, then the point drawn at once into the front buffer.
  void glAddClick(const TCoOrd& CoOrd) override;
  void Render(const TGLUniforms& Uniforms) override;
  // The buffer's vertices as points.
  virtual void RenderVertices(TGLBONodes& Buffer);
  bool GetIDVisible() const;
  void SetIDVisible(bool Value);
  // The tags of the value buffers in order (-2 a placeholder never drawn).
  std::vector<int> BufferTags() const;

  // --- Stored form

  // The drawable list's form, from 1.4 the value types, the data generator
  // when the list has one, then the paint options.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;

  // A colour pair open to other code; the list's own operations do not read it.
  TColor StartColour = 0;
  TColor EndColour = 0;
  // The list's value types.
  std::unique_ptr<TValueTypeArray> ValueArray;

 protected:
  // nullptr; lists whose new nodes take a generated elevation answer one.
  virtual std::unique_ptr<TDataGenerate> GetDataGenerate() { return nullptr; }
  std::unique_ptr<TRenderOptions> CreatePaintOptions() override;
  // Retags the value buffers for a new value set shown: -1 drops every
  // buffer but the elevations'; a lone elevation buffer gets one for the
  // set in front of it; otherwise the first buffer is retagged.
  void SetBufferValueIndex(int AValIndex);
  // Sorts ascending or descending (the comparers' orders) and, when
  // WantPlan, answers the nodes' plan coordinates in the new order (an
  // empty plan otherwise) (ListNodeSearch.cpp).
  enum class TNodeOrder : uint8_t { Ascending, Descending };
  TSortedPlan SortNodes(TNodeOrder Order, bool WantPlan = true);

  std::unique_ptr<TGLBO> VBOActive;
  std::unique_ptr<TGLBO> VBOID;
  std::vector<std::unique_ptr<TGLBONodes>> BufferVBO;

 private:
  std::unique_ptr<TDataGenerate> FDataGenerate;
  bool FDataGenerateMade = false;
  bool FIDVisible = true;
  int FDimensions = 0;
};
