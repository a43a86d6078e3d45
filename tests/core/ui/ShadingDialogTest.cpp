// The "Shading" dialog: edits go straight into the shading and redraw the
// views; Enter commits and stays, Escape puts the value back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/IntervalShading.h"
#include "core/ui/ColourBox.h"
#include "core/ui/DlgIntervalEdit.h"
#include "core/ui/NumberBox.h"
#include "tests/core/LocaleScope.h"
#include "tests/core/ui/WidgetTesting.h"
#include "tests/support/ScriptedPlatform.h"

namespace ShadingDialogTest {

// Drives the shading dialog with real key presses and clicks, and reads the results back from the
// shading it edits. The fixture owns one shading, a fixed number locale and a redraw counter; Open
// builds a dialog bound to them, so edits show at once in Shading and Redraws. Cases that meet a
// further modal window queue their answer before the call that opens it, because that call does
// not return until the window closes.
class ShadingDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    Shading.SetShading({1250, 2500}, {0x00FF00, 0x004080});
    // The flag is cleared after the shading is set, so the case does not start with a change left
    // over from its own preparation.
    Shading.SetDataChanged(false);
  }
  // The value index is fixed at 2, which the range callback should receive back. Without a ZRange
  // the button that fetches the data range stays disabled.
  std::unique_ptr<TDlgIntervalEdit> Open(TZRange ZRange = {}) {
    auto dialog = std::make_unique<TDlgIntervalEdit>(nullptr, 2, QStringLiteral("Depth"), std::move(ZRange), &Shading,
                                                     [this] { ++Redraws; });
    // open() returns at once, unlike exec(), so the test can go on to type and click. The dialog
    // must then be active for the focus and key handling to work.
    dialog->open();
    EXPECT_TRUE(ShowActive(*dialog));
    return dialog;
  }

  // The expected texts depend on these separators, as in "1,250.000" for 1250. As a member it
  // stays in force for the whole case.
  TLocaleScope Locale{QLatin1Char('.'), QLatin1Char(',')};
  TIntervalShading Shading{ioElevationDifference};
  int Redraws = 0;
};


TEST_F(ShadingDialog, ShowsTheShadingWithItsCaptions) {
  auto dialog = Open();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Shading"));
  EXPECT_EQ(dialog->lblValueMin->text(), QStringLiteral("Min Depth"));
  EXPECT_EQ(dialog->lblColourMin->text(), QStringLiteral("Min Depth Colour"));
  EXPECT_EQ(dialog->lblValueMax->text(), QStringLiteral("Max Depth"));
  EXPECT_EQ(dialog->lblColourMax->text(), QStringLiteral("Max Depth Colour"));
  EXPECT_EQ(dialog->btnElev->text(), QStringLiteral("Depth..."));
  EXPECT_EQ(dialog->btnHelp->text(), QStringLiteral("&Help"));
  EXPECT_FALSE(dialog->btnElev->isEnabled());
  EXPECT_EQ(dialog->edtStartElev->text(), QStringLiteral("1,250.000"));
  EXPECT_EQ(dialog->edtEndElev->text(), QStringLiteral("2,500.000"));
  EXPECT_EQ(dialog->colbxStartCol->Selected(), 0x00FF00);
  EXPECT_EQ(dialog->colbxEndCol->Selected(), 0x004080);
  EXPECT_TRUE(dialog->btnOk->isDefault());
  SaveDialogScreenshot(*dialog, QStringLiteral("shading"));
}

TEST_F(ShadingDialog, EnterCommitsAChangedElevationAndStaysOpen) {
  auto dialog = Open();
  dialog->edtStartElev->setFocus();
  dialog->edtStartElev->selectAll();
  QTest::keyClicks(dialog->edtStartElev, QStringLiteral("-12.5"));
  // Typing marks the box as changed but does not redraw: the count is still 1 after the Enter that
  // follows.
  EXPECT_TRUE(dialog->StartElevationChanged);
  // This Enter writes the value, rewrites the text with three decimals and clears the changed
  // flag. That cleared flag is what lets the next Enter reach the OK button.
  QTest::keyClick(dialog->edtStartElev, Qt::Key_Return);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(Shading.StartElevation(), -12.5f);
  EXPECT_EQ(Redraws, 1);
  EXPECT_FALSE(dialog->StartElevationChanged);
  EXPECT_EQ(dialog->edtStartElev->text(), QStringLiteral("-12.500"));
  // Nothing changed: Enter is the OK button's.
  QTest::keyClick(dialog->edtStartElev, Qt::Key_Return);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(ShadingDialog, EscapePutsTheValueBackThenCloses) {
  auto dialog = Open();
  dialog->edtEndElev->setFocus();
  dialog->edtEndElev->selectAll();
  QTest::keyClicks(dialog->edtEndElev, QStringLiteral("9"));
  // The first Escape is used up by the pending edit and restores "2,500.000". With nothing left to
  // put back, the second one closes the dialog, and the shading was never redrawn.
  QTest::keyClick(dialog->edtEndElev, Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->edtEndElev->text(), QStringLiteral("2,500.000"));
  EXPECT_FALSE(dialog->EndElevationChanged);
  EXPECT_EQ(Shading.EndElevation(), 2500);
  QTest::keyClick(dialog->edtEndElev, Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(Redraws, 0);
}

TEST_F(ShadingDialog, TabCommitsAndColoursApplyAtOnce) {
  auto dialog = Open();
  dialog->edtEndElev->setFocus();
  dialog->edtEndElev->selectAll();
  // The box takes an expression, and leaving it with Tab stores the result, 80.
  QTest::keyClicks(dialog->edtEndElev, QStringLiteral("2*40"));
  QTest::keyClick(dialog->edtEndElev, Qt::Key_Tab);
  EXPECT_EQ(Shading.EndElevation(), 80);
  EXPECT_EQ(Redraws, 1);
  dialog->colbxStartCol->SetSelected(0x0000FF);
  EXPECT_EQ(Shading.StartColour(), 0x0000FF);
  EXPECT_EQ(Redraws, 2);
  // Choosing the colour that is already set must not count as a change, so the views are not drawn
  // again.
  dialog->colbxStartCol->SetSelected(0x0000FF);
  EXPECT_EQ(Redraws, 2);
  // A maximum below the minimum is allowed: the shading runs downwards.
  dialog->edtEndElev->setFocus();
  dialog->edtEndElev->selectAll();
  QTest::keyClicks(dialog->edtEndElev, QStringLiteral("-100"));
  // The typed "-100" has not been committed by Enter or Tab; the OK click has to commit it before
  // the dialog closes.
  dialog->btnOk->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(Shading.EndElevation(), -100);
  // The shading now runs from 1250 down to -100, a span of 1350, and the legend interval is still
  // a positive number.
  EXPECT_FLOAT_EQ(Shading.LegendInterval(), 200);
}

// OK with a box that holds no number says so and keeps the dialog open,
// the shading untouched, until the entry is put right.
TEST_F(ShadingDialog, OkRefusesAnElevationThatIsNoNumber) {
  Scripted().Reset();
  // The reply to the error message is queued beforehand, since the message is asked and answered
  // inside the OK click.
  Scripted().Answer(mrOk);
  auto dialog = Open();
  dialog->edtEndElev->setFocus();
  dialog->edtEndElev->selectAll();
  // The last two characters are capital letters O, not zeros, so the text only looks like 2,600.
  QTest::keyClicks(dialog->edtEndElev, QStringLiteral("2,6OO"));
  dialog->btnOk->click();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->focusWidget(), dialog->edtEndElev);
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Type, mtError);
  EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("'2,6OO' is not a valid number."));
  EXPECT_EQ(Shading.EndElevation(), 2500);
  // Nothing is selected or cleared here, so the refusal must leave the box ready to be
  // overwritten. Typing added to the end would give "2,6OO2,600", which is refused again.
  QTest::keyClicks(dialog->edtEndElev, QStringLiteral("2,600"));
  dialog->btnOk->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(Shading.EndElevation(), 2600);
  EXPECT_TRUE(Scripted().AllAnswered());
  Scripted().Reset();
}

TEST_F(ShadingDialog, ACustomColourChosenOverACustomColourApplies) {
  auto dialog = Open();
  ASSERT_EQ(dialog->colbxEndCol->currentIndex(), 0);  // 0x004080 has no name
  // The timer fires inside the event loop of the colour dialog that the signal below opens. It has
  // to be queued first, because the emit returns only after that dialog is closed.
  QTimer::singleShot(0, [] {
    auto* colours = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(colours, nullptr);
    colours->setCurrentColor(QColor(10, 20, 30));
    colours->accept();
  });
  // Entry 0 is already current, so picking it again changes no index; the activated signal is the
  // one that still reports the choice.
  Q_EMIT dialog->colbxEndCol->activated(0);
  EXPECT_EQ(dialog->colbxEndCol->currentIndex(), 0);
  // Colours are stored with red in the lowest byte: 10, 20, 30 are 0x0A, 0x14, 0x1E and read as
  // 0x1E140A.
  EXPECT_EQ(Shading.EndColour(), 0x1E140A);
  EXPECT_EQ(Redraws, 1);
}

TEST_F(ShadingDialog, ElevationButtonTakesTheDataRangeRoundedOut) {
  int askedFor = -1;
  auto dialog = Open([&askedFor](int ValueIndex) {
    askedFor = ValueIndex;
    // The data range 3.2 to 47 is widened to round limits, giving 0 and 50. One click sets both
    // ends but redraws once.
    return std::vector<float>{3.2f, 47};
  });
  EXPECT_TRUE(dialog->btnElev->isEnabled());
  dialog->btnElev->click();
  EXPECT_EQ(askedFor, 2);
  EXPECT_EQ(Shading.StartElevation(), 0);
  EXPECT_EQ(Shading.EndElevation(), 50);
  EXPECT_EQ(dialog->edtEndElev->text(), QStringLiteral("50.000"));
  EXPECT_EQ(Redraws, 1);

  // An empty range leaves the limits at 0 and 50, yet the click still redraws. The count goes on
  // from the first dialog because both share the fixture's counter.
  auto none = Open([](int) { return std::vector<float>{}; });
  none->btnElev->click();
  EXPECT_EQ(Shading.EndElevation(), 50);
  EXPECT_EQ(Redraws, 2);
}

TEST_F(ShadingDialog, ModelCodeShowsItThroughTheInstalledEditor) {
  InstallIntervalShadingEditor();
  bool shown = false;
  // Edit below shows the dialog modally and returns when it is closed, so the steps inside it are
  // queued before the call.
  QTimer::singleShot(0, [&shown] {
    auto* dialog = dynamic_cast<TDlgIntervalEdit*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    shown = dialog->lblValueMin->text() == QStringLiteral("Min Depth");
    dialog->colbxEndCol->SetSelected(0xFF0000);
    dialog->btnOk->click();
  });
  // No caption is passed here, unlike in Open, so the "Min Depth" checked above has to be worked
  // out on the way to the dialog.
  Shading.Edit(0, {}, [this] { ++Redraws; });
  // The editor is installed outside the fixture, so it is removed again to keep it from later
  // cases.
  SetIntervalShadingEditor(nullptr);
  EXPECT_TRUE(shown);
  EXPECT_EQ(Shading.EndColour(), 0xFF0000);
  EXPECT_EQ(Redraws, 1);
}

}  // namespace ShadingDialogTest
