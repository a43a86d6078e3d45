// The undo items the triangle list hands out when a triangle is deleted
// from it or added to it. Each undo answers the other kind; the delete item
// owns the triangle while it is on the undo stack.
#pragma once

#include "core/UndoDataList.h"

class TUndoSurfaceElementListDelete : public TUndoDataListDelete {
 public:
  using TUndoDataListDelete::TUndoDataListDelete;
  // The triangle back into the list at DataIndex, then OnUndo.
  IUndoPtr Undo() override;
};

class TUndoSurfaceElementListInsert : public TUndoDataListInsert {
 public:
  using TUndoDataListInsert::TUndoDataListInsert;
  // The entry at DataIndex out of the list (kept, not freed: the answered
  // delete item owns it), then OnUndo.
  IUndoPtr Undo() override;
};
