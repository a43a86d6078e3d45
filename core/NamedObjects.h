// A data item that names model objects held outside its own list: a
// deposition node names its material, side-slope template and raise record.
//
// An undo item that keeps such an item taken out of its list (a deleted row,
// rows an import replaced) depends on the named objects as well: when one of
// them is freed without undo, undoing would put back an item that names
// freed memory, so the undo item goes with it (TUndoDataListDelete,
// TUndoDataListDeleteBulk).
#pragma once

#include "core/Object.h"

class INamedObjects {
 public:
  virtual ~INamedObjects() = default;
  // Adds every object the item names to Objects (none that is nullptr).
  virtual void NamedObjects(TIdentitySet& Objects) const = 0;
};
