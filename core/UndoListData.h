// The compound undo item bound to one data list: a paste, a delete of many
// items or an import is undone as one step, and the list is then told that
// an undo changed it.
#pragma once

#include "core/Undo.h"

class IListData;

class TUndoListData : public TUndoList {
 public:
  TUndoListData(bool AGetRedo, TOnUndo AOnUndo, IListData* AListData);

  // Undoes the children in order (collecting the redo when GetRedo); then,
  // when ListData is set and offers IListUndo, tells it (drawable lists refill
  // their drawing buffers), and calls OnUndo when assigned. The redo is a
  // TUndoListData of the same list and callback, so that redoing refreshes
  // the list as well.
  IUndoPtr Undo() override;

  // The list the children act on; nullptr for a compound of several lists.
  IListData* ListData;
};
