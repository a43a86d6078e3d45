// The deposition node "Data Formats" dialog (x, y, z and angle decimals) and
// the "Vector Slope" picker, driven as the user drives them: typed boxes,
// the grid's pop-up commands, OK and Cancel, and through the model's hooks
// that deposition points and lines call.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/ui/DlgValue.h"
#include "core/ui/NumberBox.h"
#include "deposition/geometry/DepositionLine.h"
#include "deposition/geometry/FormatDepositionNode.h"
#include "deposition/geometry/ui/DlgFormatNodeDeposition.h"
#include "deposition/geometry/ui/DlgVectorSlope.h"
#include "deposition/inputs/VectorSlope.h"
#include "tests/core/ui/WidgetTesting.h"
#include "tests/support/ScriptedPlatform.h"

namespace DepositionNodeDialogsTest {

// Runs modal dialogs from inside a test, where the call that opens one does not return until it
// closes. The callback is therefore queued first on a zero-delay timer, and the dialog's own event
// loop runs it against the active modal widget. So each WhenShown or AnswerSlope comes before the
// call that opens its dialog, and its callback has to end by closing that dialog. The fixture
// resets the scripted platform around each test, and the tests that install a dialog hook put the
// earlier one back at their end.
template <class D>
void WhenShown(std::function<void(D&)> Drive) {
  // Drive is captured by value because WhenShown has returned by the time the timer fires.
  QTimer::singleShot(0, [Drive] {
    // The cast gives null when no modal dialog is up or when it is of another type, so a callback
    // never drives the wrong dialog.
    auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    Drive(*dialog);
  });
}

// Clearing comes first because key clicks add to the text already in the box; the keys then pass
// through the box's own input handling, as a user's would.
void Type(TNumberBox& Box, const QString& Text) {
  Box.clear();
  QTest::keyClicks(&Box, Text);
}

// Answers the slope question with Text, or cancels it when Text is empty.
void AnswerSlope(const QString& Text) {
  WhenShown<TDlgValue>([Text](TDlgValue& value) {
    EXPECT_EQ(value.windowTitle(), QStringLiteral("Slope"));
    // The ampersand marks the label's shortcut key and is stripped so that only the visible text
    // is compared.
    EXPECT_EQ(value.lblValue->text().remove(QLatin1Char('&')), QStringLiteral("Slope"));
    if (Text.isEmpty()) {
      value.btnCancel->click();
      return;
    }
    Type(*value.edtValue, Text);
    value.btnOk->click();
  });
}

// A cell without an item reads as an empty string, so the result has one entry per column and can
// be compared with a full row.
QStringList Row(const QTableWidget& Grid, int Row) {
  QStringList cells;
  for (int col = 0; col < Grid.columnCount(); ++col) cells << (Grid.item(Row, col) ? Grid.item(Row, col)->text() : QString());
  return cells;
}

class DepositionNodeDialogs : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }
  // An answer still queued here means an expected message never appeared; the reset keeps it from
  // reaching the next test.
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
};

// --- Formats ---------------------------------------------------------------------

TEST_F(DepositionNodeDialogs, FormatsFrameShowsAndStoresTheDecimals) {
  // Four different values, 1 to 4, so that two boxes bound to each other's format would show up
  // below.
  TVectorDepositionNodeDataFormats formats;
  formats.XCoOrd().SetDecimals(1);
  formats.YCoOrd().SetDecimals(2);
  formats.ZCoOrd().SetDecimals(3);
  formats.Angle().SetDecimals(4);
  TDepositionNodeDataFormatDlg dialog(nullptr, &formats);
  TFmeFormatDepositionNode& frame = *dialog.DepositionNodeFormatFme;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Data Formats"));
  EXPECT_EQ(frame.lblAngle->text(), QStringLiteral("Angle"));
  EXPECT_EQ(frame.edtXCoOrd->value(), 1);
  EXPECT_EQ(frame.edtYCoOrd->value(), 2);
  EXPECT_EQ(frame.edtZCoOrd->value(), 3);
  EXPECT_DOUBLE_EQ(frame.edtAngle->Value(), 4);
  SaveDialogScreenshot(dialog, QStringLiteral("deposition-node-formats"));

  // Typed angle decimals: negative ones store 0; the x, y, z boxes go along.
  struct TCase {
    const char* Typed;
    int Decimals;
  };
  // The typed number is cut, not rounded: 2.7 stores 2. Below zero it stops at 0, so -2 stores 0.
  const TCase cases[] = {{"3", 3}, {"-2", 0}, {"2.7", 2}, {"0", 0}};
  for (const TCase& c : cases) {
    Type(*frame.edtAngle, QString::fromLatin1(c.Typed));
    frame.edtZCoOrd->setValue(5);
    EXPECT_TRUE(frame.SetData()) << c.Typed;
    EXPECT_EQ(formats.Angle().Decimals(), c.Decimals) << c.Typed;
    EXPECT_EQ(formats.ZCoOrd().Decimals(), 5);
  }

  // No formats: nothing to store.
  TFmeFormatDepositionNode unbound;
  EXPECT_FALSE(unbound.SetData());
}

TEST_F(DepositionNodeDialogs, OkStoresCancelKeepsThroughTheFormatsEdit) {
  // Setting the hook hands back the one before it, which is kept for the last line of the test.
  const TDepositionNodeFormatsEditor saved = SetDepositionNodeFormatsEditor(nullptr);
  InstallDepositionNodeFormatsDialog();
  TVectorDepositionNodeDataFormats formats;
  formats.Angle().SetDecimals(1);

  // Cancel pass: 3 is typed but the stored count has to stay 1.
  WhenShown<TDepositionNodeDataFormatDlg>([](TDepositionNodeDataFormatDlg& dialog) {
    Type(*dialog.DepositionNodeFormatFme->edtAngle, QStringLiteral("3"));
    dialog.btnCancel->click();
  });
  formats.Edit();
  EXPECT_EQ(formats.Angle().Decimals(), 1);

  WhenShown<TDepositionNodeDataFormatDlg>([](TDepositionNodeDataFormatDlg& dialog) {
    Type(*dialog.DepositionNodeFormatFme->edtAngle, QStringLiteral("3"));
    dialog.btnOk->click();
  });
  formats.Edit();
  EXPECT_EQ(formats.Angle().Decimals(), 3);
  EXPECT_EQ(formats.Angle().GetString(12.5), QStringLiteral("12.500"));

  // Text that is no number keeps the dialog open with an error.
  Scripted().Answer(mrOk);
  // Capturing this by reference is sound because Edit blocks until the callback has closed the
  // dialog.
  bool stayedOpen = false;
  WhenShown<TDepositionNodeDataFormatDlg>([&stayedOpen](TDepositionNodeDataFormatDlg& dialog) {
    Type(*dialog.DepositionNodeFormatFme->edtAngle, QStringLiteral("abc"));
    dialog.btnOk->click();
    // Read between the two clicks: after Cancel the dialog is hidden whatever OK did.
    stayedOpen = dialog.isVisible();
    dialog.btnCancel->click();
  });
  formats.Edit();
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Type, mtError);
  // Still the 3 stored by the OK pass above.
  EXPECT_EQ(formats.Angle().Decimals(), 3);
  SetDepositionNodeFormatsEditor(saved);
}

// --- Vector slope ------------------------------------------------------------------

TVectorSlope* AddSlope(TVectorSlopeArray& Slopes, double Slope, const QString& Description) {
  // Index -1 appends, so rows follow the order of the AddSlope calls, which the tests' row numbers
  // rely on.
  auto* slope = dynamic_cast<TVectorSlope*>(Slopes.AddNew(-1));
  slope->SetSlope(Slope);
  slope->SetDescription(Description);
  return slope;
}

TEST_F(DepositionNodeDialogs, SlopeGridAndSelection) {
  // An empty array gets one template of 0.4, shown and selected.
  {
    TVectorSlopeArray slopes;
    TDlgVectorSlope dialog(nullptr, nullptr, &slopes);
    ASSERT_EQ(slopes.Count(), 1);
    EXPECT_DOUBLE_EQ(slopes.GetDataArray(0)->Slope(), 0.4);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Vector Slope"));
    QStringList headings;
    for (int col = 0; col < 3; ++col) headings << dialog.grdVectorSlope->horizontalHeaderItem(col)->text();
    EXPECT_EQ(headings, (QStringList{"Vector Slope", "Description", "Slope"}));
    EXPECT_EQ(Row(*dialog.grdVectorSlope, 0), (QStringList{"1", "", "0.4000"}));
    EXPECT_EQ(dialog.SelectedSlope(), slopes.GetDataArray(0));
  }
  TVectorSlopeArray slopes;
  TVectorSlope* steep = AddSlope(slopes, 0.5, QStringLiteral("Steep"));
  TVectorSlope* flat = AddSlope(slopes, 0.02, QStringLiteral("Flat"));
  // Never added to the array, so the dialog cannot find a row for it.
  TVectorSlope stray(0.3);
  struct TCase {
    TVectorSlope* Current;
    TVectorSlope* Selected;
  };
  // A current slope in the array selects its own row; null or one from outside falls back to the
  // first row, steep.
  const TCase cases[] = {{flat, flat}, {steep, steep}, {nullptr, steep}, {&stray, steep}};
  for (const TCase& c : cases) {
    TDlgVectorSlope dialog(nullptr, c.Current, &slopes);
    EXPECT_EQ(dialog.SelectedSlope(), c.Selected);
    EXPECT_EQ(dialog.grdVectorSlope->rowCount(), 2);
  }
  TDlgVectorSlope dialog(nullptr, flat, &slopes);
  // The first column is the row number counted from 1, and slopes show four decimals, so 0.5 reads
  // 0.5000.
  EXPECT_EQ(Row(*dialog.grdVectorSlope, 0), (QStringList{"1", "Steep", "0.5000"}));
  EXPECT_EQ(Row(*dialog.grdVectorSlope, 1), (QStringList{"2", "Flat", "0.0200"}));
  SaveDialogScreenshot(dialog, QStringLiteral("vector-slope"));
}

TEST_F(DepositionNodeDialogs, SlopeMenuCommands) {
  TVectorSlopeArray slopes;
  TVectorSlope* first = AddSlope(slopes, 0.5, QStringLiteral("Steep"));
  TDlgVectorSlope dialog(nullptr, first, &slopes);

  // Cancelled questions change nothing.
  AnswerSlope(QString());
  dialog.mniSetSlopeClick();
  AnswerSlope(QString());
  dialog.mniNewSlopeClick();
  // A cancelled new-slope question must not leave a template behind.
  EXPECT_EQ(slopes.Count(), 1);
  EXPECT_DOUBLE_EQ(first->Slope(), 0.5);
  EXPECT_EQ(Row(*dialog.grdVectorSlope, 0), (QStringList{"1", "Steep", "0.5000"}));

  AnswerSlope(QStringLiteral("0.3"));
  dialog.mniSetSlopeClick();
  // The existing template is changed in place, so the pointer taken before the dialog opened sees
  // 0.3.
  EXPECT_DOUBLE_EQ(first->Slope(), 0.3);
  EXPECT_EQ(Row(*dialog.grdVectorSlope, 0).last(), QStringLiteral("0.3000"));

  // A new template is appended, shown last and selected.
  AnswerSlope(QStringLiteral("0.25"));
  dialog.mniNewSlopeClick();
  ASSERT_EQ(slopes.Count(), 2);
  EXPECT_EQ(Row(*dialog.grdVectorSlope, 1), (QStringList{"2", "", "0.2500"}));
  EXPECT_EQ(dialog.SelectedSlope(), slopes.GetDataArray(1));
  SaveDialogScreenshot(dialog, QStringLiteral("vector-slope-new"));
}

TEST_F(DepositionNodeDialogs, PickerOkAndCancel) {
  const TVectorSlopePicker saved = SetVectorSlopePicker(nullptr);
  InstallVectorSlopeDialog();
  TVectorSlopeArray slopes;
  TVectorSlope* first = AddSlope(slopes, 0.5, QStringLiteral("Steep"));

  // Cancel answers the slope passed in, even after moving and adding; the
  // added template stays.
  WhenShown<TDlgVectorSlope>([](TDlgVectorSlope& dialog) {
    // Queued from within the picker's callback: the slope question opens on top and is the active
    // modal widget when this second timer fires.
    AnswerSlope(QStringLiteral("0.25"));
    dialog.mniNewSlopeClick();
    dialog.btnCancel->click();
  });
  EXPECT_EQ(PickVectorSlope(first, &slopes), first);
  ASSERT_EQ(slopes.Count(), 2);

  // OK answers the selected row: a new template of 0.25 made in the dialog.
  WhenShown<TDlgVectorSlope>([](TDlgVectorSlope& dialog) {
    AnswerSlope(QStringLiteral("0.125"));
    dialog.mniNewSlopeClick();
    dialog.btnOk->click();
  });
  // The array now holds 0.5, 0.25 from the cancelled pass and 0.125, so the new row is index 2.
  TVectorSlope* picked = PickVectorSlope(first, &slopes);
  ASSERT_EQ(slopes.Count(), 3);
  EXPECT_EQ(picked, slopes.GetDataArray(2));
  EXPECT_DOUBLE_EQ(picked->Slope(), 0.125);

  // OK with the selection moved to row 2.
  WhenShown<TDlgVectorSlope>([](TDlgVectorSlope& dialog) {
    // Rows count from 0 here, so 1 is the 0.25 template.
    dialog.grdVectorSlope->selectRow(1);
    dialog.btnOk->click();
  });
  // With no current slope the picker starts on the first row, so getting index 1 shows that the
  // moved selection decides the answer.
  EXPECT_EQ(PickVectorSlope(nullptr, &slopes), slopes.GetDataArray(1));
  SetVectorSlopePicker(saved);
}

}  // namespace DepositionNodeDialogsTest
