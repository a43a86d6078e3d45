// Small pieces the deposition definition pages share: the count of the
// page's own fills (their handlers wait meanwhile), an undo item pushed only
// while the window records, and handlers wired to run on a change made by
// the user but not on one the page makes while it fills itself.
#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QObject>

#include "app/ui/DepositionPageHost.h"
#include "core/Undo.h"

// The page setting its own controls, also when an error leaves it.
class TPageFilling {
 public:
  explicit TPageFilling(int& ACount) : FCount(ACount) { ++FCount; }
  ~TPageFilling() { --FCount; }
  TPageFilling(const TPageFilling&) = delete;
  TPageFilling& operator=(const TPageFilling&) = delete;

 private:
  int& FCount;
};

// Item onto the host's undo stack while undo is recording (a page fill or
// an undo running suspends it).
inline void PushPageUndo(IDepositionPageHost& Host, const IUndoPtr& Item) {
  TUndoRedo& undoRedo = Host.PageUndoRedo();
  if (undoRedo.Enabled()) undoRedo.Add(Item);
}

// Handler on every change of Button's state (by the user or by an undo),
// unless the page fills itself (Filling above 0).
template <class TPage, class TResult>
void OnToggledUnlessFilling(TPage* Page, QAbstractButton* Button, const int& Filling, TResult (TPage::*Handler)()) {
  QObject::connect(Button, &QAbstractButton::toggled, Page, [Page, &Filling, Handler] {
    if (Filling == 0) (Page->*Handler)();
  });
}

// Commit when the user finishes an entry in Box, unless the page fills
// itself.
template <class TPage, class TResult>
void OnEditedUnlessFilling(TPage* Page, QLineEdit* Box, const int& Filling, TResult (TPage::*Commit)()) {
  QObject::connect(Box, &QLineEdit::editingFinished, Page, [Page, &Filling, Commit] {
    if (Filling == 0) (Page->*Commit)();
  });
}
