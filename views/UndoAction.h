// The undo item that undoes by running a command: its undo runs UndoAction
// and answers an item that runs RedoAction (the two swapped), so that undo
// and redo go back and forth between two commands. The surface editor
// records a change of data page with it. The commands are not owned; one
// that is gone runs nothing.
#pragma once

#include <QPointer>

#include "core/Undo.h"

class QAction;

class TUndoAction : public TUndo {
 public:
  TUndoAction(QAction* AUndoAction, QAction* ARedoAction);

  // Depends on no data.
  bool Dependent(const TObject* Item) override;
  TObjectArray GetDisposeData() override { return {}; }
  // The inverse (the actions swapped) when there is a redo command, else
  // nullptr; then the undo command runs.
  IUndoPtr Undo() override;

  QPointer<QAction> UndoAction;
  QPointer<QAction> RedoAction;
};
