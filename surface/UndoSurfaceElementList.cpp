/*
 * Reverses one triangle's deletion or insertion at its index. The opposite item is built before
 * the list changes, so undo and redo alternate; a null list or triangle answers nullptr.
 */
#include "surface/UndoSurfaceElementList.h"

#include <memory>

#include "core/IList.h"

IUndoPtr TUndoSurfaceElementListDelete::Undo() {
  if (!FList || !FData) return nullptr;
  auto redo = std::make_shared<TUndoSurfaceElementListInsert>(DataIndex, FData, FList, OnUndo);
  FList->Insert(DataIndex, FData);
  if (OnUndo) OnUndo();
  return redo;
}

IUndoPtr TUndoSurfaceElementListInsert::Undo() {
  if (!FList || !FData) return nullptr;
  auto redo = std::make_shared<TUndoSurfaceElementListDelete>(DataIndex, FData, FList, OnUndo);
  FList->Delete(DataIndex);
  if (OnUndo) OnUndo();
  return redo;
}
