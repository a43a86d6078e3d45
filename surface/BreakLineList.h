// The break lines of one surface (T: TBreakLine or a descendant, the flow
// model's boundary lines), owned by the list, over the surface's node and
// triangle lists, with an active line for the editor. Whole-list work:
// constraint in list order, removal of nodes (lines split where they lose
// one), the nearest line, compound undo, drawing and the stored block.
//
// The append rule, used wherever a line joins the list: appended; the active
// index becomes at least 0; the line takes the list's triangle list; its
// graphics are made when the list's are.
#pragma once

#include <QString>
#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <limits>
#include <memory>
#include <vector>

#include "core/Exceptions.h"
#include "core/IContainerDataList.h"
#include "core/IUpdateUI.h"
#include "core/Stream.h"
#include "core/UndoListData.h"
#include "core/VeskInterfacedList.h"
#include "render/ArrayListData.h"
#include "surface/BreakLine.h"

// A segment of a line of the list that a constraint left crossed.
struct TBreakLineReport {
  int Line;     // index in the list
  int Segment;  // segment of that line (from entry Segment to the next)
  TConstrainStatus Status;
};

// Why a segment was not honoured, in words.
QString ConstrainStatusText(TConstrainStatus Status);

template <class T>
class TBreakLineList : public TObjectList<T>,
                       public VeskInterfacedList::TRefCount,
                       public IContainerDataList,
                       public IContainerData<TNodeSurface> {
 public:
  using TObjectList<T>::Count;
  using TObjectList<T>::Items;

  TBreakLineList(TListNodeSurface* ANodes, TListElementSurface* AElements) : TObjectList<T>(true) {
    SetActiveIndex(-1);
    SetSurface(ANodes, AElements);
  }
  ~TBreakLineList() override { RemoveAll(); }
  TBreakLineList(const TBreakLineList&) = delete;
  TBreakLineList& operator=(const TBreakLineList&) = delete;

  void SetSurface(TListNodeSurface* ANodes, TListElementSurface* AElements) {
    FNodes = ANodes;
    FElements = AElements;
  }
  TListNodeSurface* Nodes() const { return FNodes; }
  TListElementSurface* Elements() const { return FElements; }

  // --- Lines in and out

  // The append rule; answers the line.
  T* Add(std::unique_ptr<T> BreakLine) {
    T* line = BreakLine.get();
    if (!line) return nullptr;
    TObjectList<T>::Add(BreakLine.release());
    SetActiveIndex(std::max(0, FActiveIndex));
    line->SetElements(FElements);
    if (glInitialised) line->InitialiseGraphics();
    return line;
  }
  // A split-off or copied line, which must be of class T.
  T* AddLine(std::unique_ptr<TBreakLine> BreakLine) {
    if (!BreakLine) return nullptr;
    T* line = dynamic_cast<T*>(BreakLine.get());
    if (!line) throw EVesk(QStringLiteral("A break line of another kind cannot join this list."));
    (void)BreakLine.release();
    return Add(std::unique_ptr<T>(line));
  }
  // A new line (InitialiseLine), appended and made active.
  virtual T* AddNewLine() {
    auto line = std::make_unique<T>();
    InitialiseLine(*line);
    T* added = Add(std::move(line));
    SetActiveIndex(Count() - 1);
    return added;
  }
  IListDataEdit* AddNew(int /*ListType*/) override { return AddNewLine(); }
  // A general open line over the list's node and triangle lists.
  virtual void InitialiseLine(T& Line) { Line.Initialise(bltGeneral, false, FNodes, FElements); }
  // Frees the line; answers the index it had, -1 when it is not held. The
  // active index stays as it was.
  int Remove(IListDataEdit* List) override {
    const int index = IndexOf(List);
    if (index >= 0) TObjectList<T>::Delete(index);
    return index;
  }
  // Frees every line; the active index stays as it was.
  void RemoveAll() override { TObjectList<T>::Clear(); }
  // Appends new lines until the list holds Value; a longer list stays.
  void SetListCount(int Value) override {
    while (Count() < Value) {
      auto line = std::make_unique<T>();
      InitialiseLine(*line);
      Add(std::move(line));
    }
  }
  int GetActiveIndex() override { return FActiveIndex; }
  int ActiveIndex() const { return FActiveIndex; }
  // -1 outside the list.
  void SetActiveIndex(int Value) override { FActiveIndex = Value >= 0 && Value < Count() ? Value : -1; }
  T* Active() const { return FActiveIndex >= 0 && FActiveIndex < Count() ? Items(FActiveIndex) : nullptr; }
  void SetActiveDataList(IListDataEdit* DataList) override {
    const int index = IndexOf(DataList);
    if (index >= 0) SetActiveIndex(index);
  }
  void MoveDown() override {
    if (Count() < 2 || FActiveIndex < 1 || FActiveIndex >= Count()) return;
    Exchange(FActiveIndex, FActiveIndex - 1);
    --FActiveIndex;
  }
  void MoveUp() override {
    if (Count() < 2 || FActiveIndex < 0 || FActiveIndex >= Count() - 1) return;
    Exchange(FActiveIndex, FActiveIndex + 1);
    ++FActiveIndex;
  }
  void SetVisible(bool Value) {
    for (T* line : *this) line->SetVisible(Value);
  }

  // --- Queries

  int GetListCount() override { return Count(); }
  IListDataEdit* GetActiveDataList() override { return FActiveIndex < 0 ? nullptr : Active(); }
  // The active line; raises EArgumentOutOfRange without one.
  TObjectArray ActiveUndoRedoItems() override {
    T* line = Active();
    if (!line) throw EArgumentOutOfRange(QStringLiteral("There is no active break line."));
    return {line};
  }
  int IndexOf(IListDataEdit* DataList) override {
    for (int i = 0; i < Count(); ++i)
      if (static_cast<IListDataEdit*>(Items(i)) == DataList) return i;
    return -1;
  }
  QString ItemNoString(int ItemIndex) override { return ItemIndex < Count() ? QString::number(ItemIndex + 1) : QString(); }
  int DetermineNewDataType() override { return -1; }
  bool EditCanAdd() override { return true; }
  bool EditCanDelete() override { return true; }
  bool IsVisual() override { return true; }
  bool HasData() override {
    for (T* line : *this)
      if (line->Count() > 0) return true;
    return false;
  }
  bool AllHidden() override {
    for (T* line : *this)
      if (line->GetVisible()) return false;
    return true;
  }
  bool AllVisible() override {
    for (T* line : *this)
      if (!line->GetVisible()) return false;
    return true;
  }
  void HideAll() override { SetVisible(false); }
  void ShowAll() override { SetVisible(true); }
  bool ContainsData(const TNodeSurface* Node) override {
    if (!Node || Node->BreakNodeCount <= 0) return false;
    for (T* line : *this)
      if (line->HasNode(Node)) return true;
    return false;
  }
  bool AllNodesInList(TListNode* NodeList) const {
    for (T* line : *this)
      if (!line->AllNodesInList(NodeList)) return false;
    return true;
  }
  bool HasRenderData(const IRender* Data) const {
    for (T* line : *this)
      if (SameRenderObject(Data, line)) return true;
    return false;
  }
  // The visible line with nodes nearest to CoOrd (the first of equals).
  TClosestEdit GetClosestEdit(const TCoOrd& CoOrd) {
    TClosestEdit result;
    for (T* line : *this) {
      if (!line->GetVisible() || line->Count() == 0) continue;
      const float d = line->ClosestDistance(CoOrd);
      if (std::isnan(d)) continue;
      if (!result.Valid() || d < result.Distance) result = TClosestEdit::Create(d, line);
    }
    return result;
  }
  // Each line's block: its descriptor and "1", its description, the
  // headings and its node lines, then a blank line.
  QString ClipboardStrings() override {
    QString text;
    for (T* line : *this) {
      text += line->Descriptor() + QStringLiteral(" 1\r\n") + line->GetDescription() + QStringLiteral("\r\n");
      text += line->ColHeadings(QLatin1Char('\t'));
      for (int i = 0; i < line->Count(); ++i) text += line->ClipboardLineText(QLatin1Char('\t'), i);
      text += QStringLiteral("\r\n\r\n");
    }
    return text;
  }

  // --- Whole-list work

  // Every line in list order, all on one index mesh: a later line that
  // crosses an earlier one is left crossed there (and reported) rather than
  // undoing it. Answers the segments not honoured.
  // Substitute, when given, names the node a segment end is constrained
  // through (a node left out of the triangles for one it coincides with).
  std::vector<TBreakLineReport> Constrain(const IUpdateUIPtr& UpdateUI,
                                          const std::function<TNode3D*(TNode3D*)>& Substitute = {}) {
    std::vector<TBreakLineReport> reports;
    if (Count() == 0) return reports;
    if (UpdateUI) UpdateUI->Initialise(QStringLiteral("Constraining triangulation..."), 0, 100);
    try {
      bool fresh = true;
      for (int i = 0; i < Count(); ++i) {
        if (UpdateUI) UpdateUI->SetProgress(UpdateUI->Percent(static_cast<float>(i + 1), static_cast<float>(Count())));
        T* line = Items(i);
        if (!FElements || line->Count() < 2) continue;
        std::vector<int> indices;
        const auto segments = line->ConstraintSegments(&indices);
        std::vector<std::array<TNode3D*, 2>> pairs;
        pairs.reserve(segments.size());
        for (const auto& s : segments)
          pairs.push_back(Substitute ? std::array<TNode3D*, 2>{Substitute(s[0]), Substitute(s[1])}
                                     : std::array<TNode3D*, 2>{s[0], s[1]});
        for (const TSegmentReport& r : FElements->ConstrainSegments(pairs, fresh))
          reports.push_back({i, indices[static_cast<std::size_t>(r.Segment)], r.Status});
        fresh = false;
      }
    } catch (...) {
      if (UpdateUI) UpdateUI->Finalise();
      throw;
    }
    if (UpdateUI) UpdateUI->Finalise();
    return reports;
  }
  // Every line, the lines split off on the way too, lets go of its nodes
  // that no triangle uses; the split lines are appended.
  void CullNoElements() {
    for (int i = 0; i < Count(); ++i)
      for (auto& split : Items(i)->CullNoElements()) AddLine(std::move(split));
  }
  // Every entry of Node goes from every line (a node may stand in a line
  // more than once): a closed line opens there, an open one splits there.
  // The lines split off are appended and answered.
  std::vector<T*> RemoveNode(TNodeSurface* Node) {
    std::vector<T*> added;
    if (!Node || Node->BreakNodeCount <= 0) return added;
    for (int i = 0; i < Count(); ++i) {
      T* line = Items(i);
      while (line->HasNode(Node))
        if (auto split = line->RemoveNode(Node)) added.push_back(AddLine(std::move(split)));
    }
    return added;
  }
  // RemoveNode of each node; True when lines were split off.
  bool RemoveNodes(std::span<TNodeSurface* const> Nodes) {
    bool split = false;
    for (TNodeSurface* node : Nodes) split = !RemoveNode(node).empty() || split;
    return split;
  }
  void SwapNode(TNodeSurface* Node, TNodeSurface* NewNode) {
    for (T* line : *this) line->SwapNode(Node, NewNode);
  }
  // One compound (with redo) of each holding line's item for Action at the
  // node's first entry; empty when no line holds it.
  TUndoPtr GetUndo(const TOnUndo& OnUndo, TNodeSurface* Node, int Action) {
    auto undo = std::make_shared<TUndoListData>(true, OnUndo, nullptr);
    for (T* line : *this) {
      const int index = line->IndexOfNode(Node);
      if (index >= 0) undo->Add(line->GetUndo(Action, index, OnUndo));
    }
    return undo;
  }

  // --- Drawing

  void InitialiseGraphics() {
    for (T* line : *this) line->InitialiseGraphics();
    glInitialised = true;
  }
  bool GraphicsInitialised() const { return glInitialised; }
  void glSetData() {
    for (T* line : *this) line->glSetData();
  }
  void Render(const TGLUniforms& Uniforms) {
    for (T* line : *this) line->Render(Uniforms);
  }

  // --- Stream

  void StreamData(TModeRW Action, TFileVersion Version, TListNodeSurface* NodeList, TStream& Stream) {
    if (Action == rwRead)
      ReadData(Version, NodeList, Stream);
    else if (Action == rwWrite)
      WriteData(Version, NodeList, Stream);
  }
  // The count, then each line; the lines read join those here.
  virtual void ReadData(TFileVersion Version, TListNodeSurface* NodeList, TStream& Stream) {
    const auto count = Stream.ReadAs<int32_t>();
    // Active, type and closed bytes and a node count at the least.
    CheckStoredCount(Stream, count, 3 + sizeof(int32_t), QStringLiteral("break lines"));
    for (int32_t i = 0; i < count; ++i) {
      auto line = std::make_unique<T>();
      InitialiseLine(*line);
      line->StreamData(rwRead, Version, NodeList, Stream);
      Add(std::move(line));
    }
  }
  virtual void WriteData(TFileVersion Version, TListNodeSurface* NodeList, TStream& Stream) {
    Stream.WriteValue(static_cast<int32_t>(Count()));
    for (T* line : *this) line->StreamData(rwWrite, Version, NodeList, Stream);
  }

 protected:
  void Exchange(int Index1, int Index2) {
    T* a = TObjectList<T>::Extract(std::max(Index1, Index2));
    T* b = TObjectList<T>::Extract(std::min(Index1, Index2));
    TObjectList<T>::Insert(std::min(Index1, Index2), a);
    TObjectList<T>::Insert(std::max(Index1, Index2), b);
  }

  int FActiveIndex = -1;
  TListElementSurface* FElements = nullptr;
  TListNodeSurface* FNodes = nullptr;
  bool glInitialised = false;
};

// The terrain surface's list.
using TBreakLines = TBreakLineList<TBreakLine>;
