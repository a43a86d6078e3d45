// The undo items of list actions, the removal of marked data and the import
// of data into a list.
#include <memory>

#include "core/Exceptions.h"
#include "core/ImportData.h"
#include "core/ListData.h"
#include "core/ListTextHelpers.h"
#include "core/Undo.h"
#include "core/UndoDataList.h"
#include "core/UndoListData.h"

IUndoPtr TListData::GetUndo(int Action, int Index, const TOnUndo& OnUndo) {
  switch (Action) {
    case UndoActionAdd: return GetUndoAdd(OnUndo);
    case UndoActionDelete: return GetUndoDelete(Index, OnUndo);
    case UndoActionInsert: return GetUndoInsert(Index, OnUndo);
    default: return nullptr;
  }
}

std::shared_ptr<TUndoDataList> TListData::GetUndoAdd(const TOnUndo& OnUndo) {
  if (FItems.empty()) throw EArgumentOutOfRange(QStringLiteral("The list holds no item whose add could be undone."));
  return std::make_shared<TUndoDataListInsert>(Count() - 1, FFinalData, this, OnUndo);
}

std::shared_ptr<TUndoDataList> TListData::GetUndoDelete(int Index, const TOnUndo& OnUndo) {
  return std::make_shared<TUndoDataListDelete>(Index, Items(Index), this, OnUndo);
}

std::shared_ptr<TUndoDataList> TListData::GetUndoInsert(int Index, const TOnUndo& OnUndo) {
  return std::make_shared<TUndoDataListInsert>(Index, Items(Index), this, OnUndo);
}

TUndoPtr TListData::GetUndoDeleteAll(bool GetRedo, const TOnUndo& OnUndo, const TIndexValid& Valid) {
  auto undo = std::make_shared<TUndoListData>(GetRedo, OnUndo, this);
  if (TakesOutInBulk()) {
    TArrayBoolean flags(FItems.size(), 1);
    if (Valid)
      for (size_t i = 0; i < flags.size(); ++i) flags[i] = Valid(static_cast<int>(i)) ? 1 : 0;
    TTakenItems taken = ExtractMarked(flags);
    if (!taken.empty()) undo->Push(std::make_shared<TUndoDataListDeleteBulk>(this, std::move(taken)));
    return undo;
  }
  try {
    const TDeferRenumber deferred(*this);
    for (int i = Count() - 1; i >= 0; --i) {
      if (Valid && !Valid(i)) continue;
      // The undo item owns the item only once it is out of the list.
      IUndoPtr child = GetUndoDelete(i, nullptr);
      Delete(i);
      undo->Push(std::move(child));
    }
  } catch (...) {
    // Put back what was taken out, so that no item is left without an owner.
    undo->GetRedo = false;
    undo->Undo();
    throw;
  }
  return undo;
}

void TListData::DisposeMarkedData(TUndoList* UndoList, TUndoRedo* UndoRedo, const TArrayBoolean& MarkedData) {
  for (size_t i = FItems.size(); i < MarkedData.size(); ++i)
    if (MarkedData[i]) CheckIndex(static_cast<int64_t>(i));
  if (UndoList && TakesOutInBulk()) {
    TTakenItems taken = ExtractMarked(MarkedData);
    if (!taken.empty()) UndoList->Push(std::make_shared<TUndoDataListDeleteBulk>(this, std::move(taken)));
    return;
  }
  if (UndoList) {
    const TDeferRenumber deferred(*this);
    for (int i = static_cast<int>(MarkedData.size()) - 1; i >= 0; --i) {
      if (!MarkedData[static_cast<size_t>(i)]) continue;
      IUndoPtr child = GetUndo(UndoActionDelete, i, nullptr);
      Delete(i);
      UndoList->Push(std::move(child));
    }
    return;
  }
  // Undo items that would put back, take out or edit an item that is about
  // to be freed go first; then the items are freed in one pass.
  if (UndoRedo)
    for (int i = static_cast<int>(MarkedData.size()) - 1; i >= 0; --i)
      if (MarkedData[static_cast<size_t>(i)]) UndoRedo->DisposeItem(FItems[static_cast<size_t>(i)].get());
  DisposeMarked(MarkedData);
}

int TListData::DataImportAction() {
  if (!HasData()) return ImportActionAppend;
  return AskDataImportAction();
}

TUndoPtr TListData::ImportData(int ImportAction, IImportData& Import, const TOnUndo& OnUndo,
                               const IUpdateUIPtr& UpdateUI, TUndoRedo* UndoRedo) {
  if (ImportAction == ImportActionCancel) return nullptr;
  auto undo = std::make_shared<TUndoListData>(false, OnUndo, nullptr);
  // The items that were here before an import that replaces them. They are
  // only taken out while the import runs, so that a failed import can put
  // them back; a replace without undo frees them once the import succeeded.
  TUndoPtr previous;
  const bool replace = ImportAction == ImportActionDeleteWithUndo || ImportAction == ImportActionDeleteWithoutUndo;
  if (ImportAction == ImportActionAppend)
    undo->Push(std::make_shared<TUndoListData>(false, nullptr, this));
  else if (replace)
    previous = GetUndoDeleteAll(false, nullptr, nullptr);

  const int start = Count();
  const auto restore = [&] {
    if (start == 0)
      RemoveAll(nullptr);
    else
      RemoveAll([start](int Index) { return Index >= start; });
    if (previous) previous->Undo();
  };
  bool imported = false;
  try {
    imported = Import.Import(UpdateUI);
  } catch (...) {
    restore();
    throw;
  }
  if (!imported) {
    restore();
    return nullptr;
  }

  if (ImportAction == ImportActionDeleteWithUndo) {
    undo->Push(previous);
  } else if (ImportAction == ImportActionDeleteWithoutUndo) {
    if (UndoRedo) {
      // Earlier undo items of this list refer to items and positions that
      // no longer exist.
      UndoRedo->DisposeItem(this);
      UndoRedo->DisposeItems(previous->GetDisposeData());
    }
    previous->FreeData();
  }
  if (undo->Count() > 0) undo->Push(std::make_shared<TUndoDataListImport>(start, Count() - 1, this, nullptr));
  return undo;
}
