/*
 * Holds copyable smart pointers in a vector whose index 0 is the top, so the forward searches by
 * shift state, command or pointer meet the newest match first. Null entries may be stored; the
 * searches and the validity sweep skip them.
 */
#include "render/ListMouseAction.h"

#include "core/Exceptions.h"

void TListMouseAction::Push(IMAMousePtr glMouse) { FItems.insert(FItems.begin(), std::move(glMouse)); }

IMAMousePtr TListMouseAction::GetAction(TShiftState Shift) const {
  for (const IMAMousePtr& action : FItems)
    if (action && action->HasShift(Shift)) return action;
  return nullptr;
}

void TListMouseAction::DisposeFirst() {
  if (FItems.empty()) throw EArgumentOutOfRange(QStringLiteral("The mouse-action stack is empty."));
  FItems.erase(FItems.begin());
}

bool TListMouseAction::DisposeAction(const QObject* AAction) {
  for (auto it = FItems.begin(); it != FItems.end(); ++it)
    if (*it && (*it)->HasAction(AAction)) {
      // The erase invalidates the iterator, so the search has to end here.
      FItems.erase(it);
      return true;
    }
  return false;
}

int TListMouseAction::IndexOf(const IMAMouse* Action) const {
  if (!Action) return -1;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Action) return static_cast<int>(i);
  return -1;
}

bool TListMouseAction::Remove(const IMAMouse* Action) {
  const int index = IndexOf(Action);
  if (index < 0) return false;
  FItems.erase(FItems.begin() + index);
  return true;
}

void TListMouseAction::ValidateActions() {
  // Walking backwards keeps the erase harmless to the loop: only entries already visited move
  // down.
  for (size_t i = FItems.size(); i-- > 0;) {
    const IMAMousePtr& action = FItems[i];
    if (action && action->MouseAction(maStatus, TShiftState{}, TPoint{}, TPoint{}) == masComplete)
      FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
  }
}
