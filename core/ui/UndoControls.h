// Undo items of dialog controls: number boxes, radio buttons, check boxes and
// combo boxes on the definition pages. None of them owns its control; the form
// does. Model subsystems derive one class per control and model object,
// adding the model object and answering Dependent True exactly for it.
#pragma once

#include "core/Undo.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QWidget;

// An edit of a number box. Successive edits of the same box merge on the undo
// stack into the first, so one undo restores the value from before the
// series. Descendants store the model object and the old value; their Undo
// creates the redo item for the same box and object, writes the old value
// into the model and sets the box to it.
class TUndoRaiseEdit : public TUndo, public IUndoSameEdit {
 public:
  explicit TUndoRaiseEdit(QWidget* AEdit) : Edit(AEdit) {}

  // True when Item is a number-box edit of this item's box.
  bool SameEdit(const IUndo& Item) const override;

  QWidget* Edit;
};

// A change of the selected radio button of a group.
class TUndoRadioButton : public TUndo {
 public:
  // The button to select on undo first, then the button the edit selected.
  TUndoRadioButton(QRadioButton* AUndoButton, QRadioButton* ARedoButton)
      : RedoButton(ARedoButton), UndoButton(AUndoButton) {}

  bool Dependent(const TObject*) override { return false; }
  TObjectArray GetDisposeData() override { return {}; }
  bool DependentObjects(TIdentitySet&) override { return true; }
  // Selects UndoButton; no redo.
  IUndoPtr Undo() override;

  QRadioButton* RedoButton;
  QRadioButton* UndoButton;
};

// A click on a check box.
class TUndoCheckBox : public TUndo {
 public:
  explicit TUndoCheckBox(QCheckBox* ACheckBox) : CheckBox(ACheckBox) {}

  bool Dependent(const TObject*) override { return false; }
  TObjectArray GetDisposeData() override { return {}; }
  bool DependentObjects(TIdentitySet&) override { return true; }
  // Answers a new item for the same box as the redo, then toggles the box.
  IUndoPtr Undo() override;

  QCheckBox* CheckBox;
};

// A change of the selected item of a combo box. Descendants' Undo creates the
// redo item with the box's current index, then calls RestoreItemIndex.
class TUndoComboBox : public TUndo {
 public:
  // The item index to restore, then the combo box.
  TUndoComboBox(int AIndex, QComboBox* AComboBox) : Index(AIndex), ComboBox(AComboBox) {}

  TObjectArray GetDisposeData() override { return {}; }
  // Selects Index when it is below the item count (-1 clears the selection);
  // otherwise nothing.
  void RestoreItemIndex();

  int Index;
  QComboBox* ComboBox;
};
