/*
 * Runs one command as an undo step and returns its counterpart, which is built before the command
 * is triggered.
 */
#include "views/UndoAction.h"

#include <QAction>

TUndoAction::TUndoAction(QAction* AUndoAction, QAction* ARedoAction)
    : UndoAction(AUndoAction), RedoAction(ARedoAction) {}

bool TUndoAction::Dependent(const TObject*) { return false; }

IUndoPtr TUndoAction::Undo() {
  IUndoPtr inverse;
  if (RedoAction) inverse = std::make_shared<TUndoAction>(RedoAction.data(), UndoAction.data());
  if (UndoAction) UndoAction->trigger();
  return inverse;
}
