/*
 * Undo steps for items put into or taken out of a list, singly or in bulk. Insert and delete steps
 * are each other's inverse: undoing an insert takes the item out and answers a delete step, and
 * undoing a delete puts it back and answers an insert step. A delete step owns its item while that
 * is out of the list and names it in GetDisposeData. Dependent and DependentObjects have to agree,
 * as the undo manager uses either to find the steps that must go when an object is destroyed.
 */
#include "core/UndoDataList.h"

#include <algorithm>

#include "core/IList.h"
#include "core/ListData.h"
#include "core/NamedObjects.h"
#include "core/UndoListData.h"

TUndoDataList::TUndoDataList(int ADataIndex, IData* AData, IListData* AList, TOnUndo AOnUndo)
    : DataIndex(ADataIndex), OnUndo(std::move(AOnUndo)), FData(nullptr), FList(nullptr) {
  SetData(AData);
  SetList(AList);
}

// The object behind the interface is kept beside it, because Dependent compares TObject pointers
// and an interface pointer can have a different address.
void TUndoDataList::SetData(IData* Value) {
  FData = Value;
  FDataObject = dynamic_cast<TObject*>(Value);
}

void TUndoDataList::SetList(IListData* Value) {
  FList = Value;
  FListObject = Value ? Value->GetObject() : nullptr;
}

bool TUndoDataList::Dependent(const TObject* Item) {
  // Without the null check a null Item would match a step whose list or data object is not set.
  return Item != nullptr && (Item == FListObject || Item == FDataObject);
}

bool TUndoDataList::DependentObjects(TIdentitySet& Objects) {
  if (FListObject) Objects.insert(FListObject);
  if (FDataObject) Objects.insert(FDataObject);
  return true;
}

IUndoPtr TUndoDataList::Undo() {
  if (OnUndo) OnUndo();
  return nullptr;
}

IUndoPtr TUndoDataListInsert::Undo() {
  if (!FList || !FData) return nullptr;
  // Where the item was added, unless the list changed without undo since.
  int index = DataIndex;
  // The recorded index is tried first, and the list is searched only when the item is not found
  // there.
  if (index < 0 || index >= FList->GetCount() || FList->GetData(index) != FData) index = FList->GetIndex(FData);
  if (index < 0) return nullptr;
  auto redo = std::make_shared<TUndoDataListDelete>(index, FData, FList, OnUndo);
  FList->Delete(index);
  if (OnUndo) OnUndo();
  return redo;
}

// The data taken out can name other objects. Putting it back after one of them was destroyed would
// restore a reference to a dead object, so the step depends on those too.
bool TUndoDataListDelete::Dependent(const TObject* Item) {
  if (TUndoDataList::Dependent(Item)) return true;
  const auto* named = dynamic_cast<const INamedObjects*>(FData);
  if (!Item || !named) return false;
  TIdentitySet objects;
  named->NamedObjects(objects);
  return objects.contains(Item);
}

bool TUndoDataListDelete::DependentObjects(TIdentitySet& Objects) {
  TUndoDataList::DependentObjects(Objects);
  if (const auto* named = dynamic_cast<const INamedObjects*>(FData))
    named->NamedObjects(Objects);
  return true;
}

TObjectArray TUndoDataListDelete::GetDisposeData() {
  if (auto* data = dynamic_cast<TObject*>(FData)) return {data};
  return {};
}

IUndoPtr TUndoDataListDelete::Undo() {
  if (!FList || !FData) return nullptr;
  // If the list has shrunk to 5 items, a DataIndex of 7 becomes 5, which appends. The inverse gets
  // the index really used.
  const int index = std::clamp(DataIndex, 0, FList->GetCount());
  auto redo = std::make_shared<TUndoDataListInsert>(index, FData, FList, OnUndo);
  FList->Insert(index, FData);
  return redo;
}

TUndoDataListImport::TUndoDataListImport(int AStartIndex, int AEndIndex, TListData* AList, TOnUndo AOnUndo)
    : EndIndex(AEndIndex), List(AList), OnUndo(std::move(AOnUndo)), StartIndex(AStartIndex) {}

bool TUndoDataListImport::Dependent(const TObject* Item) { return Item != nullptr && Item == List; }

bool TUndoDataListImport::DependentObjects(TIdentitySet& Objects) {
  if (List) Objects.insert(List);
  return true;
}

IUndoPtr TUndoDataListImport::Undo() {
  auto answer = std::make_shared<TUndoListData>(false, OnUndo, List);
  try {
    // Runs from the highest index down, so a deletion does not shift the items still to come. For
    // 2 to 4 it takes out 4, 3 and 2, and Push leaves the records in the order 2, 3, 4, so that
    // putting them back inserts each at its old index.
    if (List)
      for (int i = std::min(EndIndex, List->Count() - 1); i >= std::max(StartIndex, 0); --i) {
        // Recorded before the deletion, so a failure to create the record leaves the item in the
        // list.
        answer->Push(std::make_shared<TUndoDataListDelete>(i, List->Items(i), List, OnUndo));
        List->Delete(i);
      }
  } catch (...) {
    // Put back what was taken out, so that no item is left without an
    // owner (this calls OnUndo too).
    answer->Undo();
    throw;
  }
  if (OnUndo) OnUndo();
  return answer;
}

// ---------------------------------------------------------------------------
// Bulk take-out and put-back

TUndoDataListDeleteBulk::TUndoDataListDeleteBulk(TListData* AList, TListData::TTakenItems AItems)
    : List(AList), Items(std::move(AItems)) {}

bool TUndoDataListDeleteBulk::Dependent(const TObject* Item) {
  if (Item == nullptr) return false;
  // The set is built at the first question and kept, so what the items name must not change while
  // the step is held.
  if (!FObjects) {
    FObjects.emplace();
    DependentObjects(*FObjects);
  }
  return FObjects->contains(Item);
}

bool TUndoDataListDeleteBulk::DependentObjects(TIdentitySet& Objects) {
  if (List) Objects.insert(List);
  // The items of one list are of one class: only when the first names
  // objects are the others asked (a terrain's million nodes are not).
  const bool named = !Items.empty() && dynamic_cast<const INamedObjects*>(Items.front().Data) != nullptr;
  for (const TListData::TTakenItem& item : Items) {
    Objects.insert(item.Data);
    if (named)
      if (const auto* names = dynamic_cast<const INamedObjects*>(item.Data)) names->NamedObjects(Objects);
  }
  return true;
}

TObjectArray TUndoDataListDeleteBulk::GetDisposeData() {
  TObjectArray data;
  data.reserve(Items.size());
  for (const TListData::TTakenItem& item : Items) data.push_back(item.Data);
  return data;
}

IUndoPtr TUndoDataListDeleteBulk::Undo() {
  if (!List || Items.empty()) return nullptr;
  // The pointers are copied before the list takes the items back, as the inverse needs them to
  // find the items again.
  std::vector<TData*> items;
  items.reserve(Items.size());
  for (const TListData::TTakenItem& item : Items) items.push_back(item.Data);
  List->InsertTaken(Items);
  return std::make_shared<TUndoDataListInsertBulk>(List, std::move(items));
}

TUndoDataListInsertBulk::TUndoDataListInsertBulk(TListData* AList, std::vector<TData*> AItems)
    : List(AList), Items(std::move(AItems)) {}

bool TUndoDataListInsertBulk::Dependent(const TObject* Item) {
  if (Item == nullptr) return false;
  if (!FObjects) {
    FObjects.emplace();
    DependentObjects(*FObjects);
  }
  return FObjects->contains(Item);
}

bool TUndoDataListInsertBulk::DependentObjects(TIdentitySet& Objects) {
  if (List) Objects.insert(List);
  for (TData* item : Items) Objects.insert(item);
  return true;
}

IUndoPtr TUndoDataListInsertBulk::Undo() {
  if (!List) return nullptr;
  TArrayBoolean flags(static_cast<size_t>(List->Count()), 0);
  bool any = false;
  for (TData* item : Items) {
    // Where the list numbered it, unless the list changed without undo since.
    int index = item->DataIndex();
    if (index < 0 || index >= List->Count() || List->Items(index) != item) index = List->IndexOf(item);
    if (index < 0) continue;
    // Items found at 1 and 3 in a list of 5 give the flags 0, 1, 0, 1, 0. Marking first and
    // extracting afterwards in one call keeps the indexes valid throughout the loop.
    flags[static_cast<size_t>(index)] = 1;
    any = true;
  }
  if (!any) return nullptr;
  return std::make_shared<TUndoDataListDeleteBulk>(List, List->ExtractMarked(flags));
}
