/*
 * Keeps the undo history and settles when the model data held by undo items is freed. TUndoRedo is
 * the entry point: Add pushes an edit onto TUndoStack, DoUndo pops one and keeps its inverse in
 * the redo slot, and DoRedo pushes the inverse of that back. For an item dropped without being
 * undone, GetDisposeData names the objects to free, and TUndoDeleteArray holds an object named
 * twice only once. Other items can refer to that data, so Discard follows Dependent through the
 * stack before it deletes anything.
 */
#include "core/Undo.h"

#include <algorithm>
#include <utility>

namespace {

// Lowers the disable count again however the guarded code ends.
class TDisableScope {
 public:
  // While the count is raised TUndoRedo::Add ignores items, so edits made in the course of an undo
  // or redo are not recorded as new steps.
  explicit TDisableScope(TUndoRedo& UndoRedo) : FUndoRedo(UndoRedo) { FUndoRedo.Disable(); }
  ~TDisableScope() { FUndoRedo.Enable(); }
  TDisableScope(const TDisableScope&) = delete;
  TDisableScope& operator=(const TDisableScope&) = delete;

 private:
  TUndoRedo& FUndoRedo;
};

}  // namespace

// ---------------------------------------------------------------------------
// TUndo, TUndoDeleteArray

void TUndo::FreeData() {
  TUndoDeleteArray data(GetDisposeData());
  data.FreeObjects();
}

bool TUndoDeleteArray::AddData(TObject* Data) {
  if (Data == nullptr || !FSet.insert(Data).second) return false;
  FItems.push_back(Data);
  return true;
}

bool TUndoDeleteArray::AddData(const TObjectArray& Items) {
  bool added = false;
  // AddData comes first in the expression, since short-circuiting would otherwise skip the items
  // after the first one added.
  for (TObject* item : Items) added = AddData(item) || added;
  return added;
}

void TUndoDeleteArray::FreeObjects() {
  // The array is emptied before the first delete, so a destructor that reaches it finds no pointer
  // to a freed object.
  TObjectArray items = Take();
  for (TObject*& item : items) {
    TObject* object = std::exchange(item, nullptr);
    delete object;
  }
}

TObjectArray TUndoDeleteArray::Take() {
  FSet.clear();
  return std::exchange(FItems, {});
}

// ---------------------------------------------------------------------------
// TUndoList

TUndoList::TUndoList(bool AGetRedo, TOnUndo AOnUndo) : GetRedo(AGetRedo), OnUndo(std::move(AOnUndo)) {}

void TUndoList::Add(IUndoPtr Item) {
  if (!Item) return;
  FList.push_back(std::move(Item));
  FDependents.reset();
}

void TUndoList::Push(IUndoPtr Item) {
  if (!Item) return;
  FList.push_front(std::move(Item));
  FDependents.reset();
}

void TUndoList::BuildDependents() {
  FDependents.emplace();
  FUnlisted.clear();
  for (const IUndoPtr& child : FList)
    if (!child->DependentObjects(*FDependents)) FUnlisted.push_back(child.get());
}

bool TUndoList::Dependent(const TObject* Item) {
  // A compound of a bulk delete holds one child per deleted item and is asked
  // once per object of the next bulk delete: answer from a set of what the
  // children depend on rather than asking every child.
  if (!FDependents) BuildDependents();
  if (FDependents->contains(Item)) return true;
  for (IUndo* child : FUnlisted)
    if (child->Dependent(Item)) return true;
  return false;
}

bool TUndoList::DependentObjects(TIdentitySet& Objects) {
  if (!FDependents) BuildDependents();
  // One child that cannot list its objects makes the whole compound unlistable; an enclosing
  // compound then asks it through Dependent.
  if (!FUnlisted.empty()) return false;
  Objects.insert(FDependents->begin(), FDependents->end());
  return true;
}

TObjectArray TUndoList::GetDisposeData() {
  TObjectArray data;
  for (const IUndoPtr& child : FList) {
    TObjectArray childData = child->GetDisposeData();
    data.insert(data.end(), childData.begin(), childData.end());
  }
  return data;
}

// Each inverse is pushed to the front, so undoing the children A, B, C leaves a redo compound in
// the order C, B, A, and redoing starts with the step undone last.
void TUndoList::UndoChildren(TUndoList* Redo) {
  for (const IUndoPtr& child : FList) {
    IUndoPtr inverse = child->Undo();
    if (Redo)
      Redo->Push(std::move(inverse));
    else if (inverse)
      inverse->FreeData();
  }
}

IUndoPtr TUndoList::Undo() {
  if (!GetRedo) {
    UndoChildren(nullptr);
    return nullptr;
  }
  auto redo = std::make_shared<TUndoList>(true, OnUndo);
  UndoChildren(redo.get());
  return redo;
}

// ---------------------------------------------------------------------------
// TUndoStack

TUndoStack::~TUndoStack() { ExtractDisposeData(); }

bool TUndoStack::IsSameEdit(const IUndoPtr& Item) const {
  const auto* edit = dynamic_cast<const IUndoSameEdit*>(Item.get());
  if (edit == nullptr || FItems.empty() || !FItems.front()) return false;
  if (dynamic_cast<const IUndoSameEdit*>(FItems.front().get()) == nullptr) return false;
  return edit->SameEdit(*FItems.front());
}

// An empty Item is stored as an empty entry, because IsSameEdit answers False for it. In a merge
// the entry already on top stays and the newer one is discarded.
void TUndoStack::Push(IUndoPtr Item) {
  if (FMaxItems > 0 && !IsSameEdit(Item))
    FItems.push_front(std::move(Item));
  else
    Discard(Item);
  TrimToMaxItems();
}

IUndoPtr TUndoStack::Pop() {
  if (FItems.empty()) return nullptr;
  IUndoPtr item = std::move(FItems.front());
  FItems.pop_front();
  return item;
}

void TUndoStack::SetMaxItems(int Value) {
  FMaxItems = Value;
  TrimToMaxItems();
}

void TUndoStack::TrimToMaxItems() {
  try {
    // A negative limit counts as 0; compared as it is, it would keep the loop popping from an
    // empty deque.
    while (static_cast<int>(FItems.size()) > std::max(FMaxItems, 0)) {
      IUndoPtr oldest = std::move(FItems.back());
      FItems.pop_back();
      if (oldest) TUndoDeleteArray(oldest->GetDisposeData()).FreeObjects();
    }
  } catch (...) {
    // Freeing failed: what the remaining items hold can no longer be trusted.
    FItems.clear();
  }
}

TObjectArray TUndoStack::GetDependentItems(const TObject* Data) {
  TUndoDeleteArray found;
  // Going down in index keeps RemoveAt from shifting entries still to be visited. The dispose data
  // is read before the removal, which invalidates the reference to the entry.
  for (int i = Count() - 1; i >= 0; --i) {
    const IUndoPtr& item = FItems[static_cast<size_t>(i)];
    if (item && item->Dependent(Data)) {
      found.AddData(item->GetDisposeData());
      RemoveAt(i);
    }
  }
  return found.Take();
}

TObjectArray TUndoStack::RemoveDependentItems(TObjectArray Items) {
  TUndoDeleteArray result;
  // If Items holds A and a removed step holds B, B is appended and searched for in a later round.
  // AddData skips objects already held, so circular dependencies come to an end too.
  TUndoDeleteArray items(Items);
  // Items grows with the dispose data of each removed item, so the removal
  // follows dependencies of dependencies.
  for (size_t position = 0; position < items.Count() && !FItems.empty(); ++position) {
    const TObjectArray removed = GetDependentItems(items.Items()[position]);
    result.AddData(removed);
    items.AddData(removed);
  }
  return result.Take();
}

std::vector<std::unique_ptr<TObject>> TUndoStack::ExtractDisposeData() {
  TUndoDeleteArray gathered;
  for (IUndoPtr& item : FItems) {
    if (!item) continue;
    gathered.AddData(item->GetDisposeData());
    item.reset();
  }
  FItems.clear();
  std::vector<std::unique_ptr<TObject>> owned;
  // Each object was gathered once, so it gets a single owner. A caller that ignores the returned
  // list frees the objects at once.
  for (TObject* object : gathered.Take()) owned.emplace_back(object);
  return owned;
}

void TUndoStack::Discard(const IUndoPtr& Item) {
  if (!Item) return;
  TUndoDeleteArray data(Item->GetDisposeData());
  if (data.Empty()) return;
  // Steps that refer to this data must leave the stack before it is deleted. What they hold joins
  // the same array, so an object shared between them is freed once.
  data.AddData(RemoveDependentItems(data.Items()));
  data.FreeObjects();
}

// ---------------------------------------------------------------------------
// TUndoRedo

TUndoRedo::TUndoRedo() : FUndoStack(std::make_unique<TUndoStack>()) {}

TUndoRedo::~TUndoRedo() {
  DiscardRedo();
  DisposeAllData();
}

void TUndoRedo::DiscardRedo() {
  IUndoPtr redo = std::move(FRedo);
  FRedo.reset();
  FUndoStack->Discard(redo);
}

void TUndoRedo::SetRedo(IUndoPtr Value) {
  // Discarding the slot before storing the same item again would free the data that item still
  // holds.
  if (Value == FRedo) return;
  DiscardRedo();
  FRedo = std::move(Value);
}

void TUndoRedo::Add(IUndoPtr Item) {
  if (!Enabled() || !Item) return;
  DiscardRedo();
  FUndoStack->Push(std::move(Item));
}

void TUndoRedo::Clear() {
  DiscardRedo();
  DisposeAllData();
}

void TUndoRedo::DoUndo() {
  TDisableScope disabled(*this);
  // The item is popped before it runs, so an undo that raises is not offered again; the scope
  // still lowers the disable count.
  IUndoPtr item = FUndoStack->Pop();
  if (!item) return;
  SetRedo(item->Undo());
}

void TUndoRedo::DoRedo() {
  TDisableScope disabled(*this);
  if (!FRedo) return;
  // Out of the slot before it runs: a redo that fails half way must not be
  // offered again.
  IUndoPtr redo = std::move(FRedo);
  FRedo.reset();
  FUndoStack->Push(redo->Undo());
}

void TUndoRedo::DisposeItem(TObject* Item) {
  // The redo slot goes too when its step would touch the item.
  if (FRedo && FRedo->Dependent(Item)) DiscardRedo();
  TUndoDeleteArray data(FUndoStack->RemoveDependentItems({Item}));
  data.FreeObjects();
}

void TUndoRedo::DisposeItems(const TObjectArray& Items) {
  for (TObject* item : Items) DisposeItem(item);
}

void TUndoRedo::DisposeAllData() { FUndoStack->ExtractDisposeData(); }

void TUndoRedo::Finalise() {
  Disable();
  DisposeAllData();
  Clear();
}

void TUndoRedo::RemoveItems(const TObjectArray& Items) {
  std::vector<IUndoPtr> removed;
  for (int i = FUndoStack->Count() - 1; i >= 0; --i) {
    const IUndoPtr& item = FUndoStack->Item(i);
    if (!item) continue;
    for (TObject* object : Items) {
      if (item->Dependent(object)) {
        // The copied pointer keeps the item alive once RemoveAt has invalidated the reference, and
        // the break prevents any further use of that reference.
        removed.push_back(item);
        FUndoStack->RemoveAt(i);
        break;
      }
    }
  }
  for (const IUndoPtr& item : removed) FUndoStack->Discard(item);
}
