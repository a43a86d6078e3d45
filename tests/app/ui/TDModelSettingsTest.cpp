// The deposition "Settings" dialog over a bare document (Ok stores, Cancel
// leaves every object as it was, the line settings per line, the run page's
// enabling, the count boxes' ranges, the changed mark) and the value list
// form over the elevation bands of a raise.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <functional>

#include "app/ui/DlgTDModelSettings.h"
#include "app/ui/FrmValueList.h"
#include "core/Video.h"
#include "core/ui/FmeVideoParams.h"
#include "core/ui/NumberBox.h"
#include "core/ui/VirtualStringGrid.h"
#include "deposition/geometry/DepositionLine.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/Confirm.h"
#include "deposition/run/SettingsTDRun.h"
#include "deposition/run/SurfaceDeposition.h"
#include "tests/app/ui/PagesTestHost.h"
#include "tests/support/ScriptedPlatform.h"

namespace {

// Runs the settings dialog over a bare model document, then the value list form over a list of
// elevation bands. A test first prepares the document, then calls Dialog(), which fills its pages
// from it, edits the widgets, and presses Ok or Cancel. Results are read from the document again
// and from the global ModelDataChanged flag, which tells whether Ok stored a difference. Refusals
// pass through the scripted platform, whose answers must be queued before the button is pressed.
class TDModelSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    ModelDataChanged = false;
  }
  // Unused answers are checked before the reset, which then keeps anything scripted here from
  // reaching the next test.
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  // Each call builds a new dialog over the same document, so a second one shows what the first one
  // stored.
  std::unique_ptr<TDlgOptionsTD> Dialog() {
    return TDlgOptions::Create<TDlgOptionsTD>(nullptr, nullptr, Host.Model.get());
  }
  TModelDataVeskTD& Model() { return *Host.Model; }
  // Looked up in the model at each call, so a check made after Ok reads the document as it is
  // then.
  TSettingsTDRun& Run() { return *Model().DepositionSurface()->RunOptions(); }
  TDataGenerate& LineSettings(int Index) { return *Model().DepositionLines->Line(Index)->DataGenerate(); }
  // setText does not send textEdited, the signal for typing by the user, so it is emitted here to
  // make the dialog take the text as an entry.
  static void Type(TNumberBox* Box, const QString& Text) {
    Box->setText(Text);
    Q_EMIT Box->textEdited(Text);
  }

  TPagesTestHost Host;
};

TEST_F(TDModelSettings, PagesShowTheDocument) {
  TDefaultRaiseElev& raise = Model().RaiseElevs->DefaultData;
  raise.MinElevation = 101.25;
  raise.MaxElevation = 130.5;
  // The default increment is 3 and the raise count 4, different on purpose: if the dialog swapped
  // its two count boxes, the checks below would show it.
  raise.Intervals = 3;
  Model().RaiseElevs->SetIntervalCount(4);
  Model().DepositionNodes->DataGenerate()->ElevationSource = esFixed;
  Model().DepositionNodes->DataGenerate()->FixedElevation = 88;
  Run().ResultSummaryShow = false;
  // Only the video box is switched on, so its parameters must be enabled while the image folder
  // stays disabled.
  Run().Video->Checked = true;
  Run().Video->SubDirectory = QStringLiteral("Clips");
  const auto dialog = Dialog();
  EXPECT_DOUBLE_EQ(dialog->edtElevMinRaise->Value(), 101.25);
  EXPECT_DOUBLE_EQ(dialog->edtElevMaxRaise->Value(), 130.5);
  EXPECT_EQ(dialog->edtCountRaiseElevation->Value(), 4);
  EXPECT_EQ(dialog->edtCountRaiseIncrement->Value(), 3);
  EXPECT_TRUE(dialog->rbDepositionNodeElevFixed->isChecked());
  EXPECT_TRUE(dialog->edtElevDepositionNode->isEnabled());
  EXPECT_DOUBLE_EQ(dialog->edtElevDepositionNode->Value(), 88);
  EXPECT_FALSE(dialog->chkResultSummaryShow->isChecked());
  EXPECT_TRUE(dialog->chkVideoSave->isChecked());
  EXPECT_EQ(dialog->edtVideoSaveDirectory->text(), QStringLiteral("Clips"));
  EXPECT_TRUE(dialog->FmeVideoParams->isEnabled());
  EXPECT_FALSE(dialog->edtImageSaveDirectory->isEnabled());
}

// Every control that stores a value marks the project changed on Ok when it
// differs from the document; the raise boxes, the summary and the folders
// did not before.
TEST_F(TDModelSettings, OkMarksTheProjectChangedForEveryStoredChange) {
  // Edit changes one control in the open dialog and Stored looks for the result in the document,
  // so a row fails if the value is lost or if only the changed mark is missing.
  struct TCase {
    const char* Name;
    std::function<void(TDlgOptionsTD&)> Edit;
    std::function<bool(TModelDataVeskTD&)> Stored;
  };
  // The first row edits nothing and guards the other direction: Ok on an untouched dialog must not
  // mark the project.
  const TCase cases[] = {
      {"nothing", [](TDlgOptionsTD&) {}, [](TModelDataVeskTD&) { return true; }},
      {"minimum elevation", [](TDlgOptionsTD& D) { D.edtElevMinRaise->SetValue(95); },
       [](TModelDataVeskTD& M) { return M.RaiseElevs->DefaultData.MinElevation == 95; }},
      {"maximum elevation", [](TDlgOptionsTD& D) { D.edtElevMaxRaise->SetValue(140); },
       [](TModelDataVeskTD& M) { return M.RaiseElevs->DefaultData.MaxElevation == 140; }},
      {"raise count", [](TDlgOptionsTD& D) { D.edtCountRaiseElevation->SetValue(5); },
       [](TModelDataVeskTD& M) { return M.RaiseElevs->IntervalCount() == 5; }},
      {"default increment", [](TDlgOptionsTD& D) { D.edtCountRaiseIncrement->SetValue(7); },
       [](TModelDataVeskTD& M) { return M.RaiseElevs->DefaultData.Intervals == 7; }},
      {"result summary", [](TDlgOptionsTD& D) { D.chkResultSummaryShow->setChecked(false); },
       [](TModelDataVeskTD& M) { return !M.DepositionSurface()->RunOptions()->ResultSummaryShow; }},
      {"image folder", [](TDlgOptionsTD& D) { D.edtImageSaveDirectory->setText(QStringLiteral("Shots")); },
       [](TModelDataVeskTD& M) { return M.DepositionSurface()->RunOptions()->Image->SubDirectory == "Shots"; }},
      {"video folder", [](TDlgOptionsTD& D) { D.edtVideoSaveDirectory->setText(QStringLiteral("Films")); },
       [](TModelDataVeskTD& M) { return M.DepositionSurface()->RunOptions()->Video->SubDirectory == "Films"; }},
      {"image confirmation", [](TDlgOptionsTD& D) { D.chkImageConfirm->setChecked(true); },
       [](TModelDataVeskTD& M) { return M.DepositionSurface()->RunOptions()->Image->Confirm; }},
      {"video frame length", [](TDlgOptionsTD& D) { D.FmeVideoParams->edtFrameLength->setValue(250); },
       [](TModelDataVeskTD& M) { return M.DepositionSurface()->RunOptions()->Video->Data->Value == 250; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The document is shared by all rows and keeps what earlier ones stored; only the mark is
    // cleared. A new row must therefore set a value that differs from the document at that point,
    // or no change will be reported.
    ModelDataChanged = false;
    const auto dialog = Dialog();
    c.Edit(*dialog);
    dialog->btnOk->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(c.Stored(Model()));
    EXPECT_EQ(ModelDataChanged.load(), QString::fromLatin1(c.Name) != QStringLiteral("nothing"));
  }
}

TEST_F(TDModelSettings, CancelChangesNothing) {
  // Adds a second line, so the edits below cover both the line shown first and one chosen later in
  // the box.
  Model().DepositionLines->AddNew(-1);
  const auto dialog = Dialog();
  dialog->edtElevMinRaise->SetValue(95);
  dialog->edtCountRaiseElevation->SetValue(6);
  dialog->rbDepositionNodeElevFixed->click();
  Type(dialog->edtElevDepositionNode, QStringLiteral("77"));
  dialog->rbDepositionLineElevFixed->click();
  Type(dialog->edtDepositionLineElev, QStringLiteral("66"));
  // Changing the line makes the dialog put aside the entries for the line just left. Those must
  // stay within the dialog, which is why both lines are checked after the cancel.
  dialog->cbxDepositionLineNo->setCurrentIndex(1);
  dialog->rbDepositionLineElevFixed->click();
  dialog->chkVideoSave->click();
  dialog->edtVideoSaveDirectory->setText(QStringLiteral("Films"));
  dialog->btnCancel->click();
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  // The expected values here and below are those the document had before the dialog opened, such
  // as two raise elevations and the folder "Videos".
  EXPECT_EQ(Model().RaiseElevs->DefaultData.MinElevation, 0);
  EXPECT_EQ(Model().RaiseElevs->IntervalCount(), 2);
  EXPECT_EQ(Model().DepositionNodes->DataGenerate()->ElevationSource, esModel);
  for (int i : {0, 1}) EXPECT_EQ(LineSettings(i).ElevationSource, esModel) << i;
  EXPECT_FALSE(Run().Video->Checked);
  EXPECT_EQ(Run().Video->SubDirectory, QStringLiteral("Videos"));
  EXPECT_FALSE(ModelDataChanged.load());
}

TEST_F(TDModelSettings, EachLineKeepsItsOwnSettings) {
  Model().DepositionLines->AddNew(-1);
  LineSettings(1).ElevationSource = esFixed;
  LineSettings(1).FixedElevation = 120;
  // Makes the first line the active one, so that the page opens on its surface setting and not on
  // the fixed 120 of the second.
  Model().DepositionLines->SetActiveIndex(0);
  const auto dialog = Dialog();
  ASSERT_EQ(dialog->cbxDepositionLineNo->count(), 2);
  EXPECT_TRUE(dialog->NavigationAction(dialog->tsDepositionLines)->isEnabled());
  EXPECT_TRUE(dialog->rbDepositionLineElevSurface->isChecked());
  dialog->rbDepositionLineElevFixed->click();
  Type(dialog->edtDepositionLineElev, QStringLiteral("105.5"));
  // The second line shows its own settings, the first keeps what was set.
  dialog->cbxDepositionLineNo->setCurrentIndex(1);
  EXPECT_TRUE(dialog->rbDepositionLineElevFixed->isChecked());
  EXPECT_DOUBLE_EQ(dialog->edtDepositionLineElev->Value(), 120);
  // Edits the second line as well before going back, so the return to the first must show 105.5
  // and fixed, not the state just set here.
  dialog->rbDepositionLineElevSurface->click();
  EXPECT_FALSE(dialog->edtDepositionLineElev->isEnabled());
  dialog->cbxDepositionLineNo->setCurrentIndex(0);
  EXPECT_TRUE(dialog->rbDepositionLineElevFixed->isChecked());
  EXPECT_DOUBLE_EQ(dialog->edtDepositionLineElev->Value(), 105.5);
  dialog->btnOk->click();
  EXPECT_EQ(LineSettings(0).ElevationSource, esFixed);
  EXPECT_DOUBLE_EQ(LineSettings(0).FixedElevation, 105.5);
  // Both lines are stored by the one Ok, including the one not on display when it was pressed.
  EXPECT_EQ(LineSettings(1).ElevationSource, esModel);
  EXPECT_TRUE(ModelDataChanged.load());
}

TEST_F(TDModelSettings, WithoutLinesTheLinePageIsOff) {
  // With no lines there is no line for the page to show, so its entry and controls are off, and Ok
  // must still get through.
  Model().DepositionLines->RemoveAll();
  ASSERT_EQ(Model().DepositionLines->Count(), 0);
  const auto dialog = Dialog();
  EXPECT_FALSE(dialog->NavigationAction(dialog->tsDepositionLines)->isEnabled());
  EXPECT_FALSE(dialog->cbxDepositionLineNo->isEnabled());
  EXPECT_FALSE(dialog->rbDepositionLineElevFixed->isEnabled());
  dialog->btnOk->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(Model().DepositionLines->Count(), 0);
}

TEST_F(TDModelSettings, SaveBoxesSwitchTheirDetails) {
  const auto dialog = Dialog();
  // The clicks below toggle, so their expected results hold only if the box starts unchecked.
  ASSERT_FALSE(dialog->chkVideoSave->isChecked());
  EXPECT_FALSE(dialog->chkVideoConfirm->isEnabled());
  dialog->chkVideoSave->click();
  EXPECT_TRUE(dialog->chkVideoConfirm->isEnabled());
  EXPECT_TRUE(dialog->edtVideoSaveDirectory->isEnabled());
  EXPECT_TRUE(dialog->FmeVideoParams->edtFrameLength->isEnabled());
  dialog->chkVideoSave->click();
  EXPECT_FALSE(dialog->chkVideoConfirm->isEnabled());
  EXPECT_FALSE(dialog->edtVideoSaveDirectory->isEnabled());
  // Checks a box inside the frame and not the frame alone, since the details are reached through
  // it.
  EXPECT_FALSE(dialog->FmeVideoParams->edtFrameLength->isEnabled());
  dialog->chkImageSave->click();
  EXPECT_TRUE(dialog->chkImageConfirm->isEnabled());
  EXPECT_TRUE(dialog->edtImageSaveDirectory->isEnabled());
  // The video box was clicked twice and is back where it began, so the image box left checked is
  // the remaining difference.
  EXPECT_TRUE(dialog->DataChanged());
}

// A count outside its box's range, or no whole number, keeps the dialog open
// on the raise page with the reason; nothing is stored.
TEST_F(TDModelSettings, CountsOutsideTheirRangeAreRefused) {
  // RaiseCount selects the box that gets the text: the raise count when true, the default
  // increment when false.
  struct TCase {
    bool RaiseCount;
    const char* Text;
    const char* Message;
  };
  // The whole numbers sit right beside the limits: 1 and 100001 around 2 to 100000, 0 and 10001
  // around 1 to 10000. "2.5" lies inside its range and is refused only for not being whole.
  const TCase cases[] = {
      {true, "1", "Number of Raise Elevations must be a whole number from 2 to 100000."},
      {true, "100001", "Number of Raise Elevations must be a whole number from 2 to 100000."},
      {true, "2.5", "Number of Raise Elevations must be a whole number from 2 to 100000."},
      {false, "0", "Default Increments Between Raise Points must be a whole number from 1 to 10000."},
      {false, "10001", "Default Increments Between Raise Points must be a whole number from 1 to 10000."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    Scripted().Reset();
    const auto dialog = Dialog();
    // Leaves the raise page first, so that ending up on it proves the refusal switched to the page
    // of the faulty box.
    dialog->ShowPage(dialog->tsRun);
    (c.RaiseCount ? dialog->edtCountRaiseElevation : dialog->edtCountRaiseIncrement)->setText(c.Text);
    Scripted().Answer(mrOk);
    dialog->btnOk->click();
    ASSERT_EQ(Scripted().Asked().size(), 1u);
    EXPECT_EQ(Scripted().Asked()[0].Text, QString::fromLatin1(c.Message));
    EXPECT_EQ(dialog->PageIndex(), dialog->tsRaiseElev);
    // Zero is the result of a dialog that has not been accepted; Accepted would be 1.
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_EQ(Model().RaiseElevs->IntervalCount(), 2);
    EXPECT_EQ(Model().RaiseElevs->DefaultData.Intervals, 1);
  }
}

TEST_F(TDModelSettings, WiderTableTakesTheDefaultIncrement) {
  // Two elevations have one interval between them, so item 0 is the only one at the start. Its 5
  // differs from the default and can be recognised later.
  Model().RaiseElevs->Intervals->Items(0) = 5;
  const auto dialog = Dialog();
  dialog->edtCountRaiseElevation->SetValue(4);
  dialog->edtCountRaiseIncrement->SetValue(3);
  dialog->btnOk->click();
  const TRaiseIntervals& intervals = *Model().RaiseElevs->Intervals;
  // Four elevations have three gaps, hence three intervals. The existing 5 is kept, and only the
  // two added ones take the new default of 3.
  ASSERT_EQ(intervals.Count(), 3);
  EXPECT_EQ(intervals.Items(0), 5);
  EXPECT_EQ(intervals.Items(1), 3);
  EXPECT_EQ(intervals.Items(2), 3);
  // Widening the table must also lengthen the records that already exist, not just the list of
  // intervals.
  EXPECT_EQ(Model().RaiseElevs->Record(0)->Elevations.size(), 4u);
}

// ======== The value list form

class ValueListForm : public TDModelSettings {
 protected:
  // The form edits this list directly, with no Ok step, so the tests read their results from it
  // right after each action.
  TElevationsMinMax Bands;
};

TEST_F(ValueListForm, InsertAndDeleteFollowTheActiveRow) {
  // The form gets only a plain pointer to the clipboard, so this object is declared first and is
  // destroyed after the form.
  const std::unique_ptr<IListClipboard> clipboard = MakeListEditClipboard(Bands);
  TFrmValues form(nullptr, QStringLiteral("Raise Elevation No. 1"), &Bands, clipboard.get());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Raise Elevation No. 1"));
  // The first row of an empty list.
  form.DataGrid->SetActiveIndex(0);
  form.actInsertRow->trigger();
  ASSERT_EQ(Bands.Count(), 1);
  // At or past the count nothing is deleted.
  form.DataGrid->SetActiveIndex(1);
  // Row 1 lies just past the single entry at row 0, the first position where delete must do
  // nothing.
  form.actDeleteRow->trigger();
  EXPECT_EQ(Bands.Count(), 1);
  form.DataGrid->SetActiveIndex(0);
  form.actDeleteRow->trigger();
  EXPECT_EQ(Bands.Count(), 0);
}

TEST_F(ValueListForm, ClipboardOnlyForListsThatHaveOne) {
  {
    // No clipboard is passed, so both actions are hidden. The inner block closes this form before
    // a second one opens on the same list.
    TFrmValues form(nullptr, QStringLiteral("Values"), &Bands);
    EXPECT_FALSE(form.actClipboardCopy->isVisible());
    EXPECT_FALSE(form.actClipboardPaste->isVisible());
  }
  const std::unique_ptr<IListClipboard> clipboard = MakeListEditClipboard(Bands);
  TFrmValues form(nullptr, QStringLiteral("Values"), &Bands, clipboard.get());
  EXPECT_TRUE(form.actClipboardCopy->isVisible());
  // Nothing on the clipboard: nothing happens.
  Platform().SetClipboardText(QString());
  form.DataGrid->SetActiveIndex(0);
  form.actClipboardPaste->trigger();
  EXPECT_EQ(Bands.Count(), 0);
  // A row of text is one band, with minimum and maximum separated by a tab, so the paste into the
  // empty list gives 100 to 104 and 110 to 112.5.
  Platform().SetClipboardText(QStringLiteral("100\t104\r\n110\t112.5\r\n"));
  form.actClipboardPaste->trigger();
  ASSERT_EQ(Bands.Count(), 2);
  EXPECT_EQ(Bands.GetItem(1), (TArrayDouble{110, 112.5}));
  // 111 falls within the second band, while 106 lies in the gap between 104 and 110 and belongs to
  // neither.
  EXPECT_TRUE(Bands.ElevationValid(111));
  EXPECT_FALSE(Bands.ElevationValid(106));
  form.actClipboardCopy->trigger();
  // Copied numbers are written with three decimals, so 112.5 appears as 112.500.
  EXPECT_TRUE(Platform().ClipboardText().contains(QStringLiteral("112.500")));
}

}  // namespace
