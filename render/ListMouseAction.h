// A view's stack of mouse actions of one kind (zoom, data list or system):
// the newest action first, picked by the keys and buttons held down or by
// the command it is bound to, and cleared of actions that are finished.
#pragma once

#include <vector>

#include "core/IMAMouse.h"

class TListMouseAction {
 public:
  // Puts the action on top.
  void Push(IMAMousePtr glMouse);
  // The newest action whose shift state is held in Shift; nullptr when none.
  IMAMousePtr GetAction(TShiftState Shift) const;
  // Drops the top action; raises EArgumentOutOfRange on an empty stack.
  void DisposeFirst();
  // Drops the newest action bound to the command AAction (one at most);
  // false when none is bound to it.
  bool DisposeAction(const QObject* AAction);
  // The place of this very action in the stack, -1 when it is not held.
  int IndexOf(const IMAMouse* Action) const;
  // Drops this very action; false when the stack does not hold it.
  bool Remove(const IMAMouse* Action);
  // Asks every action, oldest first, whether it is still valid (maStatus
  // with no keys at (0, 0)) and drops those that answer masComplete.
  void ValidateActions();

  int Count() const { return static_cast<int>(FItems.size()); }
  // The action at a place of the stack, 0 the top.
  const IMAMousePtr& Items(int Index) const { return FItems.at(static_cast<size_t>(Index)); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<IMAMousePtr> FItems;
};
