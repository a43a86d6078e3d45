// Undo items of dialog controls: number boxes, radio buttons, check boxes and
// combo boxes on the definition pages. None of them owns its control; the form
// does. Model subsystems derive one class per control and model object,
// adding the model object and answering Dependent True exactly for it.
#pragma once

#include <memory>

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

// The edit of one number of a model object in a number box: Undo makes the
// inverse item first (CreateRedo, capturing the value present then), writes
// the value captured at creation back (Restore), lets the object note the
// change (Restored) and shows the value (ShowValue), so the box's handler
// finds them equal. Descendants add the object and their dependency on it.
class TUndoValueEdit : public TUndoRaiseEdit {
 public:
  TUndoValueEdit(QWidget* AEdit, double AValue) : TUndoRaiseEdit(AEdit), Value(AValue) {}

  TObjectArray GetDisposeData() override { return {}; }
  IUndoPtr Undo() override;

  // The value captured at creation.
  double Value;

 protected:
  // The inverse item over the same box(es) and object.
  virtual IUndoPtr CreateRedo() const = 0;
  // Writes Value into the object's field.
  virtual void Restore() const = 0;
  // After Restore; nothing here.
  virtual void Restored() const {}
  // The box (a TNumberBox) shows Value.
  virtual void ShowValue() const;
};

// A number-edit item whose inverse is one more TItem over the same box and
// object: TItem(Edit, Object()), where TBase answers Object().
template <class TItem, class TBase>
class TUndoValueEditOf : public TBase {
 public:
  using TBase::TBase;

 protected:
  IUndoPtr CreateRedo() const override { return std::make_shared<TItem>(this->Edit, this->Object()); }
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

 protected:
  // A descendant's Undo: the inverse TItem(RedoButton, UndoButton, Args...)
  // (the buttons swapped), then UndoButton selected.
  template <class TItem, class... TArgs>
  IUndoPtr SwapAs(TArgs... Args) {
    auto redo = std::make_shared<TItem>(RedoButton, UndoButton, Args...);
    TUndoRadioButton::Undo();
    return redo;
  }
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

 protected:
  // A descendant's Undo: the inverse TItem(CheckBox, Args...), then the box
  // toggled.
  template <class TItem, class... TArgs>
  IUndoPtr ToggleAs(TArgs... Args) {
    auto redo = std::make_shared<TItem>(CheckBox, Args...);
    TUndoCheckBox::Undo();
    return redo;
  }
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
