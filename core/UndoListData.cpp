/*
 * Undoes a compound, then notifies its list and callback.
 */
#include "core/UndoListData.h"

#include "core/IList.h"

TUndoListData::TUndoListData(bool AGetRedo, TOnUndo AOnUndo, IListData* AListData)
    : TUndoList(AGetRedo, std::move(AOnUndo)), ListData(AListData) {}

IUndoPtr TUndoListData::Undo() {
  std::shared_ptr<TUndoListData> redo;
  if (GetRedo) redo = std::make_shared<TUndoListData>(true, OnUndo, ListData);
  UndoChildren(redo.get());
  // The cast of a null ListData yields null, so no separate check is needed.
  if (auto* list = dynamic_cast<IListUndo*>(ListData)) list->OnUndo();
  if (OnUndo) OnUndo();
  return redo;
}
