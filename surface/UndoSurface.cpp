/*
 * Takes triangles out of a surface list in bulk and puts them back, and restores the whole set of
 * break lines to a recorded state. The two triangle items work alike: a static TakeOut removes the
 * triangles and gives an item holding them, and Undo then returns them or takes them out again,
 * depending on FOut. That flag also says who answers for the triangles' memory: the item while
 * they are out, the list once they are in. The break-line item instead swaps full snapshots,
 * capturing the present state as its inverse before rebuilding the recorded one. Triangle changes
 * reset the locator first and bring the boundary up to date last, after the node links have
 * changed.
 */
#include "surface/UndoSurface.h"

#include <algorithm>
#include <unordered_set>

#include "core/UndoListData.h"
#include "surface/ListElementSurface.h"

// --- Every triangle out or in

TUndoSurfaceElementsAll::TUndoSurfaceElementsAll(TListElementSurface& List, std::vector<TElementSurface*> Elements,
                                                 std::vector<std::pair<TNode3D*, TNode3D*>> Boundary, bool Out)
    : FList(&List), FElements(std::move(Elements)), FBoundary(std::move(Boundary)), FOut(Out) {}

// Empties the list and hands the triangles, with the boundary edges as node pairs, to a new item.
// The pairs are copied first because the boundary is generated again once the list is empty.
std::shared_ptr<TUndoSurfaceElementsAll> TUndoSurfaceElementsAll::TakeOut(TListElementSurface& List) {
  std::vector<std::pair<TNode3D*, TNode3D*>> boundary;
  if (List.BoundaryEdgeList)
    for (int i = 0; i < List.BoundaryEdgeList->Count(); ++i) {
      const TTwoDEdge* edge = List.BoundaryEdgeList->Edge(i);
      boundary.emplace_back(edge->GetNode(0), edge->GetNode(1));
    }
  std::vector<TElementSurface*> elements(static_cast<std::size_t>(List.Count()));
  List.LocatorReset();
  // From the last: each extract then shifts nothing.
  for (int i = List.Count() - 1; i >= 0; --i) {
    // After release() no smart pointer owns the triangle; the raw pointer in elements is what
    // keeps it reachable until it is put back or disposed of.
    auto* element = static_cast<TElementSurface*>(List.Extract(i).release());
    element->RemoveFromNodes();
    // Stored under its old index although the loop runs backwards, so FElements ends up in list
    // order, which both directions of Undo rely on.
    elements[static_cast<std::size_t>(i)] = element;
  }
  List.GenerateBoundary();
  return std::shared_ptr<TUndoSurfaceElementsAll>(
      new TUndoSurfaceElementsAll(List, std::move(elements), std::move(boundary), true));
}

// The set is built at the first question and kept, so asking about many objects costs one pass
// over the triangles and then a lookup each.
const TIdentitySet& TUndoSurfaceElementsAll::Dependents() {
  if (!FDependents) {
    TIdentitySet set;
    DependentObjects(set);
    FDependents = std::move(set);
  }
  return *FDependents;
}

bool TUndoSurfaceElementsAll::Dependent(const TObject* Item) { return Item && Dependents().contains(Item); }

bool TUndoSurfaceElementsAll::DependentObjects(TIdentitySet& Objects) {
  Objects.insert(FList);
  for (TElementSurface* element : FElements) {
    Objects.insert(element);
    for (int k = 0; k < element->NodeCount(); ++k)
      if (TNode3D* node = element->GetNode(k)) Objects.insert(node);
  }
  return true;
}

// Triangles are offered for disposal only while they are out; once back they belong to the list,
// and offering them here too would free them twice.
TObjectArray TUndoSurfaceElementsAll::GetDisposeData() {
  if (!FOut) return {};
  return TObjectArray(FElements.begin(), FElements.end());
}

// Runs in either direction and moves the triangles on to the item it returns, so this item is
// spent afterwards: its FElements is left for the inverse to use.
IUndoPtr TUndoSurfaceElementsAll::Undo() {
  TListElementSurface& list = *FList;
  list.LocatorReset();
  if (FOut) {
    // Back in their order. Into an empty list (the case on the undo stack)
    // they take their places at once and the boundary as it was; among
    // other triangles each goes to its old place and the boundary is made
    // again.
    const bool empty = list.Count() == 0;
    // Ascending order matters when other triangles are present: with 2 in the list and 3 coming
    // back, the three take indices 0, 1 and 2 and the others end at 3 and 4.
    for (std::size_t i = 0; i < FElements.size(); ++i) {
      TElementSurface* element = FElements[i];
      if (empty)
        list.TListData::Add(std::unique_ptr<TData>(element));
      else
        list.TListData::Insert(std::min(static_cast<int>(i), list.Count()), element);
      element->AddToNodes();
    }
    if (!empty) list.SetDataIndex(0);
    if (empty && !FBoundary.empty()) {
      // The stored pairs are replayed in their recorded order, which spares working the boundary
      // out from the triangles; with no stored pairs the other branch generates it.
      list.BoundaryEdgeList = std::make_unique<TTwoDEdgeList>(true, eoAntiClockwise, list.Nodes());
      for (const auto& [a, b] : FBoundary) list.BoundaryEdgeList->Add(a, b, false);
      list.BoundaryEdgeList->SetClosed(list.BoundaryEdgeList->Count() > 0);
    } else {
      list.GenerateBoundary();
    }
    FOut = false;
    return std::shared_ptr<TUndoSurfaceElementsAll>(
        new TUndoSurfaceElementsAll(list, std::move(FElements), std::move(FBoundary), false));
  }
  // Out again: the triangles this item put back, wherever they stand now.
  std::vector<std::pair<TNode3D*, TNode3D*>> boundary;
  // Copied before any triangle leaves, for the same reason as in TakeOut: the list's boundary is
  // generated again below.
  if (list.BoundaryEdgeList)
    for (int i = 0; i < list.BoundaryEdgeList->Count(); ++i) {
      const TTwoDEdge* edge = list.BoundaryEdgeList->Edge(i);
      boundary.emplace_back(edge->GetNode(0), edge->GetNode(1));
    }
  // True only if the list holds exactly these triangles in this order. They can then leave from
  // the end without a search; otherwise each one has to be looked up by IndexOf.
  bool whole = list.Count() == static_cast<int>(FElements.size());
  for (std::size_t i = 0; whole && i < FElements.size(); ++i) whole = list.Items(static_cast<int>(i)) == FElements[i];
  if (whole) {
    for (int i = list.Count() - 1; i >= 0; --i) {
      (void)list.Extract(i).release();
      FElements[static_cast<std::size_t>(i)]->RemoveFromNodes();
    }
  } else {
    for (auto it = FElements.rbegin(); it != FElements.rend(); ++it) {
      const int index = list.IndexOf(*it);
      // A triangle that has left the list since is passed over, and its node links are not
      // touched.
      if (index < 0) continue;
      (void)list.Extract(index).release();
      (*it)->RemoveFromNodes();
    }
  }
  list.GenerateBoundary();
  FOut = true;
  // A boundary left empty is made again from the triangles when they return.
  if (!whole) boundary.clear();
  return std::shared_ptr<TUndoSurfaceElementsAll>(
      new TUndoSurfaceElementsAll(list, std::move(FElements), std::move(boundary), true));
}

// --- Chosen triangles out or in

TUndoSurfaceElementsMarked::TUndoSurfaceElementsMarked(TListElementSurface& List, TListData::TTakenItems Items,
                                                       bool Out)
    : FList(&List), FItems(std::move(Items)), FOut(Out) {}

// Takes out the triangles whose flag is set, one flag for each list index. Answers nullptr when
// nothing was taken, so a caller gets no item for an empty change.
std::shared_ptr<TUndoSurfaceElementsMarked> TUndoSurfaceElementsMarked::TakeOut(TListElementSurface& List,
                                                                                 const TArrayBoolean& Marked) {
  List.LocatorReset();
  TListData::TTakenItems taken = List.ExtractMarked(Marked);
  if (taken.empty()) return nullptr;
  for (const TListData::TTakenItem& item : taken) static_cast<TElementSurface*>(item.Data)->RemoveFromNodes();
  // Called once the node links are gone; the flag tells removal (true) from return (false), as in
  // Undo.
  List.BoundaryAfterBulk(taken, true);
  return std::shared_ptr<TUndoSurfaceElementsMarked>(new TUndoSurfaceElementsMarked(List, std::move(taken), true));
}

const TIdentitySet& TUndoSurfaceElementsMarked::Dependents() {
  if (!FDependents) {
    TIdentitySet set;
    DependentObjects(set);
    FDependents = std::move(set);
  }
  return *FDependents;
}

bool TUndoSurfaceElementsMarked::Dependent(const TObject* Item) { return Item && Dependents().contains(Item); }

bool TUndoSurfaceElementsMarked::DependentObjects(TIdentitySet& Objects) {
  Objects.insert(FList);
  for (const TListData::TTakenItem& item : FItems) {
    const auto* element = static_cast<const TElementSurface*>(item.Data);
    Objects.insert(item.Data);
    for (int k = 0; k < element->NodeCount(); ++k)
      if (TNode3D* node = element->GetNode(k)) Objects.insert(node);
  }
  return true;
}

// Follows the same ownership rule as the item for all triangles: nothing is offered while the list
// holds them.
TObjectArray TUndoSurfaceElementsMarked::GetDisposeData() {
  if (!FOut) return {};
  TObjectArray data;
  data.reserve(FItems.size());
  for (const TListData::TTakenItem& item : FItems) data.push_back(item.Data);
  return data;
}

// Putting back uses the recorded items directly; taking out again goes through TakeOut, which
// records the places the triangles have at that moment rather than the old ones.
IUndoPtr TUndoSurfaceElementsMarked::Undo() {
  TListElementSurface& list = *FList;
  list.LocatorReset();
  if (FOut) {
    list.InsertTaken(FItems);
    for (const TListData::TTakenItem& item : FItems) static_cast<TElementSurface*>(item.Data)->AddToNodes();
    list.BoundaryAfterBulk(FItems, false);
    FOut = false;
    // FItems is copied here, not moved, so both items name the same triangles; with FOut false in
    // both, neither offers them for disposal.
    return std::shared_ptr<TUndoSurfaceElementsMarked>(new TUndoSurfaceElementsMarked(list, FItems, false));
  }
  // Out again: the triangles this item put back, found where the list
  // numbers them unless it changed without undo since.
  TArrayBoolean flags(static_cast<std::size_t>(list.Count()), 0);
  bool any = false;
  for (const TListData::TTakenItem& item : FItems) {
    int index = item.Data->DataIndex();
    // The triangle's own number is used only if the list really holds that triangle there; a stale
    // or out-of-range number falls back to a search.
    if (index < 0 || index >= list.Count() || list.Items(index) != item.Data) index = list.IndexOf(item.Data);
    if (index < 0) continue;
    flags[static_cast<std::size_t>(index)] = 1;
    any = true;
  }
  // None of the triangles is in the list any more, so there is nothing to take out and no inverse
  // to give.
  if (!any) return nullptr;
  return TakeOut(list, flags);
}

// The triangles leave the list during this call, not when the result is used. Without Valid all of
// them go; with it, those for which it answers true.
TUndoPtr TListElementSurface::GetUndoDeleteAll(bool GetRedo, const TOnUndo& OnUndo, const TIndexValid& Valid) {
  // One compound over the list, as the list's own way answers: an undo
  // refreshes the list's drawing and calls OnUndo.
  auto undo = std::make_shared<TUndoListData>(GetRedo, OnUndo, this);
  if (Valid) {
    TArrayBoolean flags(static_cast<std::size_t>(Count()), 0);
    // All flags are settled before anything is extracted, so Valid sees the indices of the
    // unchanged list.
    for (int i = 0; i < Count(); ++i) flags[static_cast<std::size_t>(i)] = Valid(i) ? 1 : 0;
    undo->Add(TUndoSurfaceElementsMarked::TakeOut(*this, flags));
    return undo;
  }
  undo->Add(TUndoSurfaceElementsAll::TakeOut(*this));
  return undo;
}

// Prepares for a node's departure: drops the locator if the node has triangles, and removes its
// boundary edges if it lies on a free edge.
void TListElementSurface::NodeLeaving(const TNode3D* Node) {
  if (!Node || !Node->HasElements()) return;
  LocatorReset();
  if (!BoundaryEdgeList) return;
  // Only a node on a free edge of its triangles can be on the boundary: the
  // list is searched for those alone.
  bool onBoundary = false;
  for (const TNodeContainer* element : Node->Elements)
    for (int k = 0; k < element->NodeCount() && !onBoundary; ++k) {
      const TNode3D* other = element->GetNode(k);
      if (!other || other == Node) continue;
      int shared = 0;
      // Counts the node's triangles that also hold the neighbour. Round an inner node with four
      // triangles each of the four neighbours counts 2; with one triangle missing, two of them
      // count 1, which marks a free edge.
      for (const TNodeContainer* e : Node->Elements) shared += e->HasNode(other) ? 1 : 0;
      onBoundary = shared == 1;
    }
  if (onBoundary) NodeLeavingBoundary(Node);
}

void TListElementSurface::NodeLeavingBoundary(const TNode3D* Node) {
  if (!Node || !BoundaryEdgeList) return;
  // Backwards, so that deleting edge i shifts only edges already looked at.
  for (int i = BoundaryEdgeList->Count() - 1; i >= 0; --i) {
    const TTwoDEdge* edge = BoundaryEdgeList->Edge(i);
    if (edge->GetNode(0) == Node || edge->GetNode(1) == Node) BoundaryEdgeList->DeleteIndexAndFree(i);
  }
}

// --- The break lines' state

TUndoBreakLinesState::TUndoBreakLinesState(TBreakLines& List, std::vector<TLineState> State, int ActiveIndex,
                                           TOnUndo OnUndo)
    : FList(&List), FState(std::move(State)), FActiveIndex(ActiveIndex), FOnUndo(std::move(OnUndo)) {}

// Records the lines by pointer in list order, with a copy of their entries and the closed flag.
// The entries may contain nullptr for empty records, which keep their places.
std::vector<TUndoBreakLinesState::TLineState> TUndoBreakLinesState::Capture(const TBreakLines& List) {
  std::vector<TLineState> state;
  state.reserve(static_cast<std::size_t>(List.Count()));
  for (TBreakLine* line : List) state.push_back({line, line->ToVector(), line->Closed()});
  return state;
}

std::shared_ptr<TUndoBreakLinesState> TUndoBreakLinesState::Record(TBreakLines& List, TOnUndo OnUndo) {
  return std::shared_ptr<TUndoBreakLinesState>(
      new TUndoBreakLinesState(List, Capture(List), List.ActiveIndex(), std::move(OnUndo)));
}

// The state must be recorded before the loop, since ClearNodes empties the very entries it saves.
// The emptied lines then pass to the item through FOwned.
std::shared_ptr<TUndoBreakLinesState> TUndoBreakLinesState::TakeAll(TBreakLines& List, TOnUndo OnUndo) {
  std::shared_ptr<TUndoBreakLinesState> undo = Record(List, std::move(OnUndo));
  while (List.Count() > 0) {
    TBreakLine* line = List.TObjectList<TBreakLine>::Extract(List.Count() - 1);
    line->ClearNodes();
    line->glDataInvalidate();
    undo->FOwned.push_back(line);
  }
  List.SetActiveIndex(-1);
  return undo;
}

bool TUndoBreakLinesState::Dependent(const TObject* Item) {
  if (!Item) return false;
  if (!FDependents) {
    TIdentitySet set;
    DependentObjects(set);
    FDependents = std::move(set);
  }
  return FDependents->contains(Item);
}

// FOwned needs no pass of its own: its lines were in the list when the state was captured, so
// FState names them as well.
bool TUndoBreakLinesState::DependentObjects(TIdentitySet& Objects) {
  Objects.insert(FList);
  for (const TLineState& line : FState) {
    Objects.insert(line.Line);
    for (TNodeSurface* node : line.Entries)
      if (node) Objects.insert(node);
  }
  return true;
}

TObjectArray TUndoBreakLinesState::GetDisposeData() { return TObjectArray(FOwned.begin(), FOwned.end()); }

// Rebuilds the list from the snapshot. If the list holds A and B and the state names A and C, B is
// emptied and goes to the inverse, while A and C are refilled and added in the state's order.
IUndoPtr TUndoBreakLinesState::Undo() {
  TBreakLines& list = *FList;
  // Captured before any line is touched, so it still sees the present entries, order and active
  // index.
  std::shared_ptr<TUndoBreakLinesState> inverse(
      new TUndoBreakLinesState(list, Capture(list), list.ActiveIndex(), FOnUndo));
  std::unordered_set<const TBreakLine*> inState;
  for (const TLineState& line : FState) inState.insert(line.Line);
  // Every line out of the list; those of no place in the state are emptied
  // and go to the inverse, which holds their entries.
  while (list.Count() > 0) {
    TBreakLine* line = list.TObjectList<TBreakLine>::Extract(list.Count() - 1);
    if (inState.contains(line)) continue;
    line->ClearNodes();
    line->glDataInvalidate();
    inverse->FOwned.push_back(line);
  }
  // The state's lines in its order, each with its entries again.
  for (const TLineState& state : FState) {
    TBreakLine* line = state.Line;
    // Lines that stayed in the state were extracted with their present entries, which must go
    // before the recorded ones are added.
    line->ClearNodes();
    // An empty record goes in through the base list's Add as nullptr; leaving it out would shift
    // the index of every entry behind it.
    for (TNodeSurface* node : state.Entries)
      if (node)
        line->Add(node);
      else
        line->TList<TNodeSurface*>::Add(nullptr);
    line->SetClosed(state.Closed);
    line->glDataInvalidate();
    list.TObjectList<TBreakLine>::Add(line);
    if (list.GraphicsInitialised() && !line->GraphicsInitialised()) line->InitialiseGraphics();
  }
  // Set after the lines are back, because the index refers to the rebuilt list.
  list.SetActiveIndex(FActiveIndex);
  // The lines this item held are in the list again, so it must no longer offer them for disposal.
  FOwned.clear();
  if (FOnUndo) FOnUndo();
  return inverse;
}
