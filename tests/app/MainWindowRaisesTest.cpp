// The raise table's commands of the main window over the basin project: the
// increments strip (columns, key filter, the 0 -> 1 rule, refused text),
// "Delete All Data" keeping the raises that lines use, the manual deposition
// elevations within each vector's range, "Valid Elevations", the deposition
// "Settings" from the window; and a user's session through them, saved and
// reopened.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>

#include "app/ui/DlgTDModelSettings.h"
#include "app/ui/FrmValueList.h"
#include "core/EnvironmentSettings.h"
#include "core/ui/DlgValue.h"
#include "core/ui/NumberBox.h"
#include "core/ui/VirtualStringGrid.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionVectorsList.h"
#include "deposition/inputs/RaiseElev.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/UserDriver.h"

namespace {

using MainWindowRun::SaveScreenshot;

// Runs Answer on the next modal dialog, which must be a T.
template <class T>
void OnModal(std::function<void(T&)> Answer, bool* Shown) {
  // The zero timer is queued here but fires only once an event loop runs, which is the dialog's
  // own while it is open. So call this before the command that opens the dialog: that command does
  // not return until the dialog has closed. Shown is kept as a pointer and must outlive the timer.
  QTimer::singleShot(0, [Answer = std::move(Answer), Shown] {
    auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
    // With no modal dialog open the cast gets null and fails here too. The assertion leaves only
    // this lambda, so Shown stays as it was and the caller has to check it.
    ASSERT_NE(dialog, nullptr);
    *Shown = true;
    Answer(*dialog);
  });
}

// Shortcuts to the raise table, its increments strip and the vector sequence. Each accessor goes
// through Form on every call, so it stays right after a test replaces the window; a reference kept
// from before would dangle.
class MainWindowRaises : public MainWindowRun::MainWindowRunTest {
 protected:
  TListRaiseElev& Raises() const { return *Form->ModelTD()->RaiseElevs; }
  QTableWidget& Strip() const { return *Form->grdRaiseIncrements; }
  void ShowRaises() { Form->TDAction(QStringLiteral("actRaiseElev"))->trigger(); }
  TDepositionVectorsList& Sequence() const { return *Form->ModelTD()->DepositionVectorArray->VectorSequence; }
  std::vector<double> SequenceElevations() const {
    std::vector<double> elevations;
    for (int i = 0; i < Sequence().Count(); ++i) elevations.push_back(Sequence().Entry(i)->Elevation());
    return elevations;
  }
  // Every entry halfway up its vector's range.
  void SequenceHalfway() {
    for (int i = 0; i < Sequence().Count(); ++i) {
      // Starting in the middle leaves room both ways, so a rise, a fall and a clamp at either end
      // all show as a change: a range of 104 to 108 starts at 106.
      const TDepositionVector& vector = *Sequence().Entry(i)->Vector();
      Sequence().Entry(i)->SetElevation(0.5 * (vector.MinElevation() + vector.MaxElevation()));
    }
  }
  // Keys typed into the strip's cell of column Col (the first starts the
  // editor), as a user types them.
  void TypeIntoStrip(int Col, const std::vector<int>& Keys) {
    Strip().setFocus();
    // Row 0 of the strip holds the headings, row 1 the counts.
    Strip().setCurrentCell(1, Col);
    for (int key : Keys) {
      // The cell's editor once typing has opened it, else the grid.
      QWidget* target = &Strip();
      // Looked up again for every key, because the first key opens the editor and Enter or Tab
      // closes it. An editor that is hidden but not yet destroyed is passed over.
      for (QLineEdit* editor : Strip().findChildren<QLineEdit*>())
        if (editor->isVisible()) target = editor;
      // Digits and letters go as characters, so the key event carries text as real typing does:
      // Qt::Key_7 becomes '0' + 7, that is '7'. Return, Tab and Backspace go as plain key codes.
      if (key >= Qt::Key_0 && key <= Qt::Key_9)
        QTest::keyClick(target, char('0' + key - Qt::Key_0));
      else if (key >= Qt::Key_A && key <= Qt::Key_Z)
        QTest::keyClick(target, char('a' + key - Qt::Key_A));
      else
        QTest::keyClick(target, Qt::Key(key));
      // Lets whatever the key queued run before the next key looks for its target.
      QApplication::processEvents();
    }
  }
};

// A strip column stands between two neighbouring raise columns, so n raise columns give n - 1
// headings: 2 give one, 4 give three. The strip shows on the raise page and goes when another page
// is chosen.
TEST_F(MainWindowRaises, StripHasOneColumnPerPairOfRaiseColumns) {
  struct TCase {
    int IntervalCount;
    QStringList Headings;
  };
  const TCase cases[] = {
      {2, {"El. 1 to El. 2"}},
      {4, {"El. 1 to El. 2", "El. 2 to El. 3", "El. 3 to El. 4"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.IntervalCount);
    // In the second round the raise page is already the current one, so the strip must follow the
    // wider table without a change of page.
    Raises().SetIntervalCount(c.IntervalCount);
    ShowRaises();
    ASSERT_TRUE(Form->pnlRaiseIncrements->isVisible());
    ASSERT_EQ(Strip().columnCount(), c.Headings.size());
    for (int i = 0; i < Strip().columnCount(); ++i) {
      EXPECT_EQ(Strip().item(0, i)->text(), c.Headings[i]);
      EXPECT_EQ(Strip().item(1, i)->text(), QString::number(Raises().Intervals->Items(i)));
    }
  }
  // The project's own first count is still there after the table was widened from 2 to 4 columns.
  EXPECT_EQ(Strip().item(1, 0)->text(), QStringLiteral("5"));
  Form->TDAction(QStringLiteral("actMaterials"))->trigger();
  EXPECT_FALSE(Form->pnlRaiseIncrements->isVisible());
  SaveScreenshot(*Form, QStringLiteral("raise-strip"));
}

// Only digits reach a cell; Enter or Tab commit it; 0 becomes 1.
TEST_F(MainWindowRaises, TypedIncrementsAreCommitted) {
  struct TCase {
    const char* Name;
    std::vector<int> Keys;
    int Stored;
  };
  // In the last case 5 opens the editor, Backspace and X leave the text alone, 3 makes it "53" and
  // the keypad's Enter commits it. A Backspace that worked would give 3.
  const TCase cases[] = {
      {"zero becomes one", {Qt::Key_0, Qt::Key_Return}, 1},
      {"a count", {Qt::Key_7, Qt::Key_Return}, 7},
      {"tab commits", {Qt::Key_1, Qt::Key_2, Qt::Key_Tab}, 12},
      {"backspace and letters are not typed", {Qt::Key_5, Qt::Key_Backspace, Qt::Key_X, Qt::Key_3, Qt::Key_Enter}, 53},
  };
  Raises().SetIntervalCount(3);
  ShowRaises();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every case starts from 5, which none of them stores, so each commit is a real change. The
    // changed mark is cleared after the refresh, so that only the typing can set it again.
    Raises().Intervals->Items(0) = 5;
    Form->GetDataRaiseElev();
    Form->SetDataChanged(false);
    TypeIntoStrip(0, c.Keys);
    EXPECT_EQ(Raises().Intervals->Items(0), c.Stored);
    EXPECT_EQ(Strip().item(1, 0)->text(), QString::number(c.Stored));
    EXPECT_TRUE(Form->GetDataChanged());
  }
  // The same count again marks nothing.
  Form->SetDataChanged(false);
  // The last case left 53 in the cell, so this commits an equal value.
  TypeIntoStrip(0, {Qt::Key_5, Qt::Key_3, Qt::Key_Return});
  EXPECT_FALSE(Form->GetDataChanged());
  // Three raise columns give two counts; typing into the first must not touch the second.
  EXPECT_EQ(Raises().Intervals->Items(1), 1);
}

// Text that is no whole number is refused with the conversion message; the
// stored count stays and shows again.
TEST_F(MainWindowRaises, IncrementThatIsNoIntegerIsRefused) {
  ShowRaises();
  // An empty cell, a number beyond the 32-bit limit of 2147483647, and a fraction.
  for (const QString& text : {QString(), QStringLiteral("99999999999"), QStringLiteral("4.5")}) {
    SCOPED_TRACE(text.toStdString());
    Scripted().Reset();
    {
      // Setting the text would otherwise emit the table's change signals, and a commit run by them
      // could use up the scripted answer. The block ends before the explicit commit below, which
      // has to put the old count back into the cell.
      const QSignalBlocker block(Strip());
      Strip().item(1, 0)->setText(text);
    }
    Scripted().Answer(mrOk);
    EXPECT_FALSE(Form->CommitRaiseIncrement(0));
    ASSERT_EQ(Scripted().Asked().size(), 1u);
    EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("'%1' is not a valid integer value").arg(text));
    EXPECT_EQ(Raises().Intervals->Items(0), TDBasinProject::Lifts);
    EXPECT_EQ(Strip().item(1, 0)->text(), QString::number(TDBasinProject::Lifts));
  }
}

// "Delete All Data" on the raise table keeps the raises that lines, paths
// and points use, with and without undo.
TEST_F(MainWindowRaises, DeleteAllDataKeepsUsedRaises) {
  // Asked how to delete whatever the count.
  Form->EnvironmentOptions()->UndoRedoOptions().SetDeleteCountLimit(0);
  for (const int answer : {TFrmData::DeleteAnswerWithoutUndo, TFrmData::DeleteAnswerWithUndo}) {
    SCOPED_TRACE(answer);
    ShowRaises();
    // The project has one raise, which is in use; this adds a second that nothing uses. The first
    // round's deletion leaves one again, so both rounds start alike.
    Raises().Add();
    ASSERT_EQ(Raises().Count(), 2);
    TRaiseElev* used = Raises().Record(0);
    ASSERT_TRUE(Form->ModelTD()->RaiseElevUsed(used));
    ASSERT_FALSE(Form->ModelTD()->RaiseElevUsed(Raises().Record(1)));
    EXPECT_TRUE(Form->DataUsed(0));
    EXPECT_FALSE(Form->DataUsed(1));
    Scripted().AnswerTask({static_cast<TModalResult>(answer)});
    Form->DeleteAllData(false);
    ASSERT_EQ(Raises().Count(), 1);
    // Compares pointers: the used raise must be the same object, not an equal copy, since lines,
    // paths and points refer to it.
    EXPECT_EQ(Raises().Record(0), used);
  }
  // Past the table the list's own range error.
  EXPECT_THROW(Form->DataUsed(5), EArgumentOutOfRange);
}

// The manual elevations stay within each vector's range.
TEST_F(MainWindowRaises, ManualElevationsStayWithinEachVectorsRange) {
  enum TKind { Set, Adjust, Menu };
  struct TCase {
    const char* Name;
    TKind Command;
    const char* Text;  // nullptr: Cancel
    // Gets the elevation from before the command as well, since an adjustment is relative to it
    // and a cancel must bring it back.
    std::function<double(const TDepositionVector&, double Old)> Expected;
  };
  const auto top = [](const TDepositionVector& V, double) { return double(V.MaxElevation()); };
  const auto bottom = [](const TDepositionVector& V, double) { return double(V.MinElevation()); };
  const auto same = [](const TDepositionVector&, double Old) { return Old; };
  // Adjusting is clamped as setting is. From 106 in a range of 104 to 108, "-5" would give 101 and
  // stops at 104, while "2" just reaches 108; in a range of 100 to 120, "-5" takes 110 to 105.
  const TCase cases[] = {
      {"set far above", Set, "1e9", top},
      {"set far below", Set, "-1e9", bottom},
      {"set cancelled", Set, nullptr, same},
      {"adjust down", Adjust, "-5",
       [](const TDepositionVector& V, double Old) { return std::max(double(V.MinElevation()), Old - 5); }},
      {"adjust up", Adjust, "2",
       [](const TDepositionVector& V, double Old) { return std::min(double(V.MaxElevation()), Old + 2); }},
      {"menu above", Menu, "1e9", top},
      {"menu cancelled", Menu, nullptr, same},
  };
  // Set before the sequence page is used, because the set and adjust commands are offered in a
  // manual mode only.
  SetMode(drmManual);
  Form->TDAction(QStringLiteral("actVectorSequence"))->trigger();
  ASSERT_GT(Sequence().Count(), 2);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each command changes the whole sequence, so every case starts again from the middle.
    SequenceHalfway();
    const std::vector<double> before = SequenceElevations();
    bool shown = false;
    OnModal<TDlgValue>(
        [&c](TDlgValue& Dialog) {
          EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Deposition Elevation"));
          EXPECT_EQ(Dialog.lblValue->text(), c.Command == Set      ? QStringLiteral("Elevation")
                                             : c.Command == Adjust ? QStringLiteral("Elevation Increment")
                                                                   : QStringLiteral("Raise Elevation"));
          if (!c.Text) {
            Dialog.btnCancel->click();
            return;
          }
          Dialog.edtValue->setText(QString::fromLatin1(c.Text));
          Dialog.btnOk->click();
        },
        &shown);
    (c.Command == Set ? Form->actRaiseElevSet : c.Command == Adjust ? Form->actRaiseElevAdjust : Form->mnuRaiseElevations)
        ->trigger();
    // Without this the cancelled cases would pass even if no dialog had opened, since they expect
    // no change.
    EXPECT_TRUE(shown);
    for (int i = 0; i < Sequence().Count(); ++i) {
      const TDepositionVector& vector = *Sequence().Entry(i)->Vector();
      // Old and new elevations are paired by index, so this also relies on the command leaving the
      // order of the sequence alone.
      EXPECT_NEAR(Sequence().Entry(i)->Elevation(), c.Expected(vector, before[size_t(i)]), 1e-4) << i;
    }
  }
  // The pop-up offers the two commands on the sequence in a manual mode only.
  Q_EMIT Form->pmDataGrid->aboutToShow();
  EXPECT_TRUE(Form->actRaiseElevSet->isVisible());
  EXPECT_TRUE(Form->actRaiseElevAdjust->isVisible());
  SetMode(drmAutomatic);
  Q_EMIT Form->pmDataGrid->aboutToShow();
  EXPECT_FALSE(Form->actRaiseElevSet->isVisible());
}

// The pop-up's edit command takes its caption and state from the active grid row: disabled on the
// empty row below the table, enabled on a raise, where it opens that raise's list of bands.
TEST_F(MainWindowRaises, ValidElevationsOfTheActiveRaise) {
  ShowRaises();
  QAction* editData = Form->TDAction(QStringLiteral("actEditData"));
  // Records count from 0, so the index Count() is the row after the last raise.
  Form->DataGrid->SetActiveIndex(Raises().Count());
  // Emitting the signal refreshes the pop-up's actions without opening the menu, so it has to be
  // repeated after every change of row or mode.
  Q_EMIT Form->pmDataGrid->aboutToShow();
  EXPECT_EQ(editData->text(), QStringLiteral("Valid Elevations"));
  EXPECT_TRUE(editData->isVisible());
  // The new row below the table has no raise.
  EXPECT_FALSE(editData->isEnabled());
  Form->DataGrid->SetActiveIndex(0);
  Q_EMIT Form->pmDataGrid->aboutToShow();
  ASSERT_TRUE(editData->isEnabled());
  bool shown = false;
  OnModal<TFrmValues>(
      [](TFrmValues& Values) {
        // The title counts from 1, so record 0 is "No. 1".
        EXPECT_EQ(Values.windowTitle(), QStringLiteral("Raise Elevation No. 1"));
        EXPECT_TRUE(Values.actClipboardPaste->isVisible());
        Values.actInsertRow->trigger();
        Values.btnOk->click();
      },
      &shown);
  editData->trigger();
  EXPECT_TRUE(shown);
  // The single row inserted in the dialog comes back as one band of the raise.
  EXPECT_EQ(Raises().Record(0)->ElevationsMinMax.Count(), 1);
}

// "Settings" of the Deposition menu and "Number of Raise Elevations" of the
// strip's pop-up: Cancel changes nothing; Ok widens the table, the strip and
// the grid follow.
TEST_F(MainWindowRaises, SettingsFromTheWindow) {
  ShowRaises();
  // Work queued by showing the page is done before the changed mark is cleared, so it cannot set
  // the mark later.
  QApplication::processEvents();
  Form->SetDataChanged(false);
  EXPECT_TRUE(Form->mnuDeposition->actions().contains(Form->actTDSettings));
  EXPECT_TRUE(Form->pmRaiseElev->actions().contains(Form->actRaiseElevCount));
  Q_EMIT Form->mnuDeposition->aboutToShow();
  ASSERT_TRUE(Form->actTDSettings->isEnabled());
  // Opening the menu alone must not mark the project as changed.
  EXPECT_FALSE(Form->GetDataChanged());
  bool shown = false;
  OnModal<TDlgOptionsTD>(
      [](TDlgOptionsTD& Dialog) {
        // A new value is entered before Cancel, so the test shows that it is dropped.
        Dialog.edtCountRaiseElevation->SetValue(4);
        Dialog.btnCancel->click();
      },
      &shown);
  Form->actTDSettings->trigger();
  EXPECT_TRUE(shown);
  EXPECT_EQ(Raises().IntervalCount(), 2);
  EXPECT_FALSE(Form->GetDataChanged());

  // Still true from the first dialog; without the reset the check after the second would prove
  // nothing.
  shown = false;
  OnModal<TDlgOptionsTD>(
      [](TDlgOptionsTD& Dialog) {
        // This command must open the settings on the raise page directly.
        EXPECT_EQ(Dialog.PageIndex(), Dialog.tsRaiseElev);
        Dialog.edtCountRaiseElevation->SetValue(4);
        Dialog.btnOk->click();
      },
      &shown);
  Form->actRaiseElevCount->trigger();
  EXPECT_TRUE(shown);
  EXPECT_EQ(Raises().IntervalCount(), 4);
  EXPECT_EQ(Strip().columnCount(), 3);
  // The four raise columns and one more.
  EXPECT_EQ(Form->DataGrid->ColCount(), 5);
  EXPECT_TRUE(Form->GetDataChanged());
}

// A session: the raise strip, "Settings" cancelled and confirmed, the
// manual elevations, the bands of a raise; saved, reopened, all there.
TEST_F(MainWindowRaises, SetRaisesSaveAndReopen) {
  ShowRaises();
  TypeIntoStrip(0, {Qt::Key_8, Qt::Key_Return});
  bool shown = false;
  OnModal<TDlgOptionsTD>([](TDlgOptionsTD& Dialog) { Dialog.btnCancel->click(); }, &shown);
  Form->actTDSettings->trigger();
  // Queued only after the first dialog has closed. If both answers were queued together, both
  // would run in the first dialog's event loop.
  OnModal<TDlgOptionsTD>(
      [](TDlgOptionsTD& Dialog) {
        Dialog.edtCountRaiseElevation->SetValue(3);
        // The count for columns added by the widening: going from 2 to 3 raise columns adds one
        // strip column, which starts at 4, while the first keeps its typed 8.
        Dialog.edtCountRaiseIncrement->SetValue(4);
        Dialog.ShowPage(Dialog.tsRun);
        Dialog.edtImageSaveDirectory->setText(QStringLiteral("Pictures"));
        SaveScreenshot(Dialog, QStringLiteral("deposition-settings"));
        Dialog.btnOk->click();
      },
      &shown);
  Form->actTDSettings->trigger();
  ASSERT_EQ(Strip().columnCount(), 2);
  EXPECT_EQ(Strip().item(1, 1)->text(), QStringLiteral("4"));
  // Stored as 1, which differs from the default of 4, so the check after reopening can tell a
  // saved count from one filled in anew.
  TypeIntoStrip(1, {Qt::Key_0, Qt::Key_Return});
  EXPECT_EQ(Raises().Intervals->Items(1), 1);

  Form->DataGrid->SetActiveIndex(0);
  OnModal<TFrmValues>(
      [](TFrmValues& Values) {
        // One clipboard row of two cells, parted by a tab, which becomes the single band from 104
        // to 108.
        Platform().SetClipboardText(QStringLiteral("104\t108\r\n"));
        Values.DataGrid->SetActiveIndex(0);
        Values.actClipboardPaste->trigger();
        SaveScreenshot(Values, QStringLiteral("valid-elevations"));
        Values.btnOk->click();
      },
      &shown);
  Form->actRaiseElevValuesExecute();
  SaveScreenshot(*Form, QStringLiteral("raise-elevations"));

  SetMode(drmManual);
  Form->TDAction(QStringLiteral("actVectorSequence"))->trigger();
  OnModal<TDlgValue>(
      [](TDlgValue& Dialog) {
        Dialog.edtValue->setText(QStringLiteral("1e9"));
        Dialog.btnOk->click();
      },
      &shown);
  // Puts every entry at the top of its range; the adjustment by -3 that follows then gives 105 in
  // a range of 104 to 108, or the bottom where the range is less than 3 high.
  Form->actRaiseElevSet->trigger();
  OnModal<TDlgValue>(
      [](TDlgValue& Dialog) {
        Dialog.edtValue->setText(QStringLiteral("-3"));
        Dialog.btnOk->click();
      },
      &shown);
  Form->actRaiseElevAdjust->trigger();
  // Taken before saving, to compare with the reopened project.
  const std::vector<double> elevations = SequenceElevations();
  SaveScreenshot(*Form, QStringLiteral("manual-elevations"));
  EXPECT_TRUE(Form->GetDataChanged());

  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), Project()));
  // The old window is destroyed before the new one is created, so what is checked below was read
  // from the saved file.
  Form.reset();
  Form.reset(TFrmData::Create<TFrmVeskTD>(Project()));
  Form->resize(1100, 800);
  Form->show();
  ASSERT_TRUE(User::WaitExposed(Form.get()));
  EXPECT_EQ(Raises().IntervalCount(), 3);
  ASSERT_EQ(Raises().Intervals->Count(), 2);
  EXPECT_EQ(Raises().Intervals->Items(0), 8);
  EXPECT_EQ(Raises().Intervals->Items(1), 1);
  EXPECT_EQ(Raises().DefaultData.Intervals, 4);
  ASSERT_EQ(Raises().Record(0)->ElevationsMinMax.Count(), 1);
  EXPECT_EQ(Raises().Record(0)->ElevationsMinMax.GetItem(0), (TArrayDouble{104, 108}));
  EXPECT_EQ(Form->SurfaceModel()->RunOptions()->Image->SubDirectory, QStringLiteral("Pictures"));
  const std::vector<double> reopened = SequenceElevations();
  // Must stop the test on a mismatch, because the loop below indexes both lists by the size of
  // one.
  ASSERT_EQ(reopened.size(), elevations.size());
  for (size_t i = 0; i < reopened.size(); ++i) EXPECT_NEAR(reopened[i], elevations[i], 1e-4) << i;
  ShowRaises();
  EXPECT_EQ(Strip().item(1, 0)->text(), QStringLiteral("8"));
  SaveScreenshot(*Form, QStringLiteral("raise-elevations-reopened"));
}

}  // namespace
