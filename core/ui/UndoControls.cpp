/*
 * Carries out undo items on their controls: number boxes go through the steps of TUndoValueEdit,
 * while buttons, check boxes and combo boxes are set directly.
 */
#include "core/ui/UndoControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include "core/ui/NumberBox.h"

bool TUndoRaiseEdit::SameEdit(const IUndo& Item) const {
  const auto* other = dynamic_cast<const TUndoRaiseEdit*>(&Item);
  // Compares only the box pointers, so items of different descendant classes match when they share
  // a box.
  return other != nullptr && other->Edit == Edit;
}

IUndoPtr TUndoValueEdit::Undo() {
  IUndoPtr redo = CreateRedo();
  Restore();
  Restored();
  ShowValue();
  return redo;
}

void TUndoValueEdit::ShowValue() const {
  if (auto* box = dynamic_cast<TNumberBox*>(Edit)) box->SetValue(Value);
}

IUndoPtr TUndoRadioButton::Undo() {
  if (UndoButton) UndoButton->setChecked(true);
  return nullptr;
}

IUndoPtr TUndoCheckBox::Undo() {
  auto redo = std::make_shared<TUndoCheckBox>(CheckBox);
  if (CheckBox) CheckBox->setChecked(!CheckBox->isChecked());
  return redo;
}

void TUndoComboBox::RestoreItemIndex() {
  if (ComboBox && Index < ComboBox->count()) ComboBox->setCurrentIndex(Index);
}
