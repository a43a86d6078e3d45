// Undo items of dialog controls on real widgets.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QWidget>

#include "core/ui/UndoControls.h"

namespace {

// How a definition page records a number-box edit: the model field, the value
// before the edit, and an undo that writes it back.
class TUndoFieldEdit : public TUndoRaiseEdit {
 public:
  // Old is copied here, so the item must be made before the new value is written to the field. The
  // field itself is held by reference and has to outlive the item.
  TUndoFieldEdit(QDoubleSpinBox* Box, double& AField) : TUndoRaiseEdit(Box), Field(AField), Old(AField) {}
  bool Dependent(const TObject*) override { return false; }
  TObjectArray GetDisposeData() override { return {}; }
  IUndoPtr Undo() override {
    // The redo is built first, while the field still holds the edited value; built after the next
    // line, it would remember the old value and redo nothing.
    auto redo = std::make_shared<TUndoFieldEdit>(static_cast<QDoubleSpinBox*>(Edit), Field);
    Field = Old;
    static_cast<QDoubleSpinBox*>(Edit)->setValue(Old);
    return redo;
  }
  double& Field;
  double Old;
};

class TUndoChoice : public TUndoComboBox {
 public:
  using TUndoComboBox::TUndoComboBox;
  bool Dependent(const TObject*) override { return false; }
  IUndoPtr Undo() override {
    // The current index is stored in the redo before it is restored, for the same reason as in the
    // number-box item.
    auto redo = std::make_shared<TUndoChoice>(ComboBox->currentIndex(), ComboBox);
    RestoreItemIndex();
    return redo;
  }
};

TEST(UndoControlsTest, SeriesOfNumberBoxEditsUndoesInOneStep) {
  QWidget page;
  auto* density = new QDoubleSpinBox(&page);
  auto* other = new QDoubleSpinBox(&page);
  density->setRange(0, 10000);
  double field = 1.5;
  TUndoRedo undo;
  for (double typed : {1.6, 1.7, 1.8}) {
    // Three edits of one box leave a single item, the first, whose Old is 1.5. Had a later one
    // been kept, undo would stop at 1.6 or 1.7.
    undo.Add(std::make_shared<TUndoFieldEdit>(density, field));
    field = typed;
    density->setValue(typed);
  }
  ASSERT_EQ(undo.UndoStack().Count(), 1);
  undo.DoUndo();
  EXPECT_DOUBLE_EQ(field, 1.5);
  EXPECT_DOUBLE_EQ(density->value(), 1.5);
  undo.DoRedo();
  EXPECT_DOUBLE_EQ(field, 1.8);

  const TUndoFieldEdit mine(density, field);
  EXPECT_TRUE(mine.SameEdit(TUndoFieldEdit(density, field)));
  // The box decides, not the field: both items point at the same field, but another box makes it
  // another edit.
  EXPECT_FALSE(mine.SameEdit(TUndoFieldEdit(other, field)));
  EXPECT_FALSE(mine.SameEdit(TUndoCheckBox(nullptr)));
}

TEST(UndoControlsTest, CheckBoxUndoTogglesAndItsRedoTogglesBack) {
  QCheckBox box;
  box.setChecked(true);
  TUndoCheckBox item(&box);
  IUndoPtr redo = item.Undo();
  EXPECT_FALSE(box.isChecked());
  ASSERT_TRUE(redo);
  redo->Undo();
  EXPECT_TRUE(box.isChecked());
}

TEST(UndoControlsTest, RadioButtonUndoSelectsTheEarlierButtonWithoutRedo) {
  QWidget group;
  // Radio buttons with the same parent exclude each other, so checking this one also unchecks the
  // other.
  auto* before = new QRadioButton(QStringLiteral("Linear"), &group);
  auto* after = new QRadioButton(QStringLiteral("Defined"), &group);
  after->setChecked(true);
  TUndoRedo undo;
  undo.Add(std::make_shared<TUndoRadioButton>(before, after));
  undo.DoUndo();
  EXPECT_TRUE(before->isChecked());
  EXPECT_FALSE(after->isChecked());
  EXPECT_FALSE(undo.Redo());
}

TEST(UndoControlsTest, RestoreItemIndexOnlyWithinTheItems) {
  struct TCase {
    int Stored;
    int Expected;
  };
  // With three items the valid positions are 0 to 2. Stored 3 and 4 lie past the end and leave the
  // selection at 2, while -1 is applied and clears it.
  for (const TCase& c : {TCase{1, 1}, TCase{3, 2}, TCase{4, 2}, TCase{-1, -1}}) {
    QComboBox combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    combo.setCurrentIndex(2);
    TUndoChoice(c.Stored, &combo).RestoreItemIndex();
    EXPECT_EQ(combo.currentIndex(), c.Expected) << "stored index " << c.Stored;
  }
}

}  // namespace
