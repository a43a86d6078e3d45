// "Target Tonnage": paste, insert and delete rows, the switches and numbers
// that OK applies and Cancel leaves, the sort on closing, and a paste that
// the list refuses.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "core/ui/NumberBox.h"
#include "core/ui/VirtualStringGrid.h"
#include "deposition/run/TargetTonnage.h"
#include "deposition/run/ui/FrmTargetTonnage.h"
#include "tests/deposition/run/ui/RunDialogTesting.h"

using namespace RunDialogTesting;

namespace TargetTonnageDialogTest {

std::vector<double> Values(const TListTonnage& List) { return List.VaueArray(); }

class TargetTonnageDialog : public RunDialogTest {};

}  // namespace TargetTonnageDialogTest

using namespace TargetTonnageDialogTest;

TEST_F(TargetTonnageDialog, PasteInsertDeleteAndCopy) {
  TListTonnage list;
  TFrmTargetTonnage dialog(nullptr, &list);
  ASSERT_TRUE(ShowActive(dialog));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Target Tonnage"));
  EXPECT_EQ(dialog.DataGrid->Cells(1, 0), QStringLiteral("Tonnage"));

  // Ctrl+V in the grid: the line without a number is skipped.
  Scripted().SetClipboardText(QStringLiteral("1,200.5\rabc\r300"));
  dialog.DataGrid->setFocus();
  QTest::keyClick(dialog.DataGrid, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Values(list), (std::vector<double>{1200.5, 300}));
  EXPECT_EQ(dialog.DataGrid->Cells(1, 1), QStringLiteral("1,201"));
  EXPECT_EQ(dialog.DataGrid->Cells(1, 2), QStringLiteral("300"));

  // Insert before the second row, then delete the first.
  dialog.DataGrid->SetActiveRecord(2);
  dialog.actInsertRow->trigger();
  EXPECT_EQ(Values(list), (std::vector<double>{1200.5, 0, 300}));
  EXPECT_EQ(dialog.DataGrid->Cells(1, 3), QStringLiteral("300"));
  dialog.DataGrid->SetActiveRecord(1);
  dialog.actDeleteRow->trigger();
  EXPECT_EQ(Values(list), (std::vector<double>{0, 300}));
  // On the row after the last value: insert appends, delete does nothing.
  dialog.DataGrid->SetActiveRecord(3);
  dialog.actDeleteRow->trigger();
  EXPECT_EQ(Values(list), (std::vector<double>{0, 300}));
  dialog.actInsertRow->trigger();
  EXPECT_EQ(Values(list), (std::vector<double>{0, 300, 0}));

  QTest::keyClick(dialog.DataGrid, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Scripted().ClipboardText(), QStringLiteral("0.000\r\n300.000\r\n0.000\r\n"));

  // Pasting two rows below the row after the last value: the list refuses
  // it, the error is shown and nothing changes.
  dialog.DataGrid->SetActiveRecord(6);
  ASSERT_EQ(dialog.DataGrid->ActiveRecord(), 6);
  Scripted().Answer(mrOk);
  dialog.actClipboardPaste->trigger();
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Type, mtError);
  EXPECT_EQ(Values(list), (std::vector<double>{0, 300, 0}));
  SaveDialogScreenshot(dialog, QStringLiteral("target-tonnage"));
}

TEST_F(TargetTonnageDialog, OkAppliesTheSwitchesCancelOnlyKeepsValuesBothSort) {
  struct TCase {
    const char* Name;
    bool Ok;
  };
  for (const TCase& c : {TCase{"OK", true}, TCase{"Cancel", false}}) {
    SCOPED_TRACE(c.Name);
    TListTonnage list;
    list.SetTolerance(1000.4);  // shown without its fraction
    for (double v : {5000.0, 1000.0}) list.Add(v);
    WhenShown<TFrmTargetTonnage>([&](TFrmTargetTonnage& D) {
      EXPECT_FALSE(D.chkTargetTonnage->isChecked());
      EXPECT_FALSE(D.chkMaxTonnage->isEnabled());
      EXPECT_EQ(D.edtTolerance->text(), QStringLiteral("1,000"));
      EXPECT_EQ(D.edtMaxIterations->text(), QStringLiteral("30"));
      D.chkTargetTonnage->click();
      EXPECT_TRUE(D.chkMaxTonnage->isEnabled());
      D.chkMaxTonnage->click();
      D.edtMaxIterations->setText(QStringLiteral("45"));
      // A value typed into the grid goes into the list at once.
      D.DataGrid->SetActiveRecord(3);
      D.DataGrid->SetCells(1, D.DataGrid->Row(), QStringLiteral("2,500"));
      D.DataGrid->DataChanged = true;
      (c.Ok ? D.btnOk : D.btnCancel)->click();
    });
    ShowTargetTonnage(nullptr, list);
    EXPECT_EQ(Values(list), (std::vector<double>{1000, 2500, 5000}));
    EXPECT_EQ(list.TargetActive(), c.Ok);
    EXPECT_EQ(list.MaxTonnageActive(), c.Ok);
    EXPECT_EQ(list.Iterations(), c.Ok ? 45 : 30);
    EXPECT_EQ(list.Tolerance(), 1000.4) << "untouched, the fraction stays";
  }
}

TEST_F(TargetTonnageDialog, OkRefusesABoxWithoutANumber) {
  TListTonnage list;
  TFrmTargetTonnage dialog(nullptr, &list);
  dialog.edtTolerance->setText(QStringLiteral("a lot"));
  Scripted().Answer(mrOk);
  EXPECT_FALSE(dialog.actOkExecute());
  EXPECT_EQ(Scripted().Asked().size(), 1u);
  dialog.edtTolerance->setText(QStringLiteral("250"));
  EXPECT_TRUE(dialog.actOkExecute());
  EXPECT_EQ(list.Tolerance(), 250);
}
