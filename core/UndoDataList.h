// The undo items of list actions on single items (add, insert, delete) and
// of an import.
//
// An item taken out of a list by a delete belongs to the TUndoDataListDelete
// that records it (its dispose data) until the item is put back; an undone
// add or insert hands its item to the TUndoDataListDelete it answers.
#pragma once

#include <optional>
#include <vector>

#include "core/ListData.h"
#include "core/Undo.h"

class IData;
class IListData;

// The undo of one list action on one item. Its own Undo only calls OnUndo.
class TUndoDataList : public TUndo {
 public:
  TUndoDataList(int ADataIndex, IData* AData, IListData* AList, TOnUndo AOnUndo);

  // True for the list object and for the item object.
  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  // Nothing: the item is in the list.
  TObjectArray GetDisposeData() override { return {}; }
  IUndoPtr Undo() override;

  IData* Data() const { return FData; }
  void SetData(IData* Value);
  IListData* List() const { return FList; }
  void SetList(IListData* Value);

  // The item's index at the time of the action.
  int DataIndex;
  TOnUndo OnUndo;

 protected:
  IData* FData;
  IListData* FList;

 private:
  TObject* FDataObject = nullptr;
  TObject* FListObject = nullptr;
};

// The undo of an add or an insert: takes the item out again.
class TUndoDataListInsert : public TUndoDataList {
 public:
  using TUndoDataList::TUndoDataList;
  // Answers the TUndoDataListDelete that puts the item back, then calls
  // OnUndo. The item is found where it was added, or searched for when the
  // list changed without undo since; an item no longer in the list is left
  // alone and nothing is answered.
  IUndoPtr Undo() override;
};

// The undo of a delete: puts the item back. It owns the item until then.
class TUndoDataListDelete : public TUndoDataList {
 public:
  using TUndoDataList::TUndoDataList;
  // Also True for what the item names (INamedObjects): put back after one
  // of those was freed, the item would name freed memory.
  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  // The item.
  TObjectArray GetDisposeData() override;
  // Puts the item back at DataIndex (at the end when the list has become
  // shorter) and answers the TUndoDataListInsert that takes it out again.
  // OnUndo is not called.
  IUndoPtr Undo() override;
};

// The undo of an import: takes the items StartIndex to EndIndex out of List.
class TUndoDataListImport : public TUndo {
 public:
  TUndoDataListImport(int AStartIndex, int AEndIndex, TListData* AList, TOnUndo AOnUndo);

  // True for List.
  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  TObjectArray GetDisposeData() override { return {}; }
  // Takes the imported items out, last first, and answers a compound (without
  // redo) of their deletes, which owns them; calls OnUndo at the end, also
  // when taking them out failed.
  IUndoPtr Undo() override;

  int EndIndex;
  TListData* List;
  TOnUndo OnUndo;
  int StartIndex;
};

// The undo of taking many items out of a list at once (TListData::
// ExtractMarked): puts them all back in one pass. It owns the items until
// then.
class TUndoDataListDeleteBulk : public TUndo {
 public:
  TUndoDataListDeleteBulk(TListData* AList, TListData::TTakenItems AItems);

  // True for the list, for each item and for what the items name
  // (INamedObjects), as TUndoDataListDelete.
  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  // The items (also once undone, as TUndoDataListDelete answers).
  TObjectArray GetDisposeData() override;
  // Puts the items back where they stood and answers the
  // TUndoDataListInsertBulk that takes them out again.
  IUndoPtr Undo() override;

  TListData* List;
  TListData::TTakenItems Items;

 private:
  std::optional<TIdentitySet> FObjects;
};

// The inverse of TUndoDataListDeleteBulk: takes the items out again in one
// pass; an item no longer in the list is left alone.
class TUndoDataListInsertBulk : public TUndo {
 public:
  TUndoDataListInsertBulk(TListData* AList, std::vector<TData*> AItems);

  // True for the list and for each item.
  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  TObjectArray GetDisposeData() override { return {}; }
  // Answers the TUndoDataListDeleteBulk that puts them back (nullptr when
  // none of them is in the list any more).
  IUndoPtr Undo() override;

  TListData* List;
  std::vector<TData*> Items;

 private:
  std::optional<TIdentitySet> FObjects;
};
