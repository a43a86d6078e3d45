// The root of objects that lists, undo items and the undo manager own, free
// and compare by identity: data items, data lists and the other model objects
// an undo item may hold after they were taken out of the model.
#pragma once

#include <unordered_set>
#include <vector>

class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;
};

// Objects handed around by undo items. Whether an array owns its objects is
// said where it is used.
using TObjectArray = std::vector<TObject*>;
// A set of objects by identity.
using TIdentitySet = std::unordered_set<const TObject*>;
