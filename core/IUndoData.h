// A data item that records its own edits.
#pragma once

#include "core/Undo.h"

class IUndoData {
 public:
  virtual ~IUndoData() = default;
  // The undo item that restores the item's present state for UndoAction.
  virtual IUndoPtr GetUndo(int UndoAction, const TOnUndo& AOnUndo) = 0;
};
