// The run-control frame and the "Model Run" dialog: what a stopped run
// shows, finalising, resuming under the same or another control, entries
// the control cannot take, and the dialog reached from a run's worker
// thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/ui/NumberBox.h"
#include "flow/NumericalMethod.h"
#include "flow/ui/DlgNMDRunComplete.h"
#include "flow/ui/FmeRunControl.h"
#include "tests/core/LocaleScope.h"
#include "tests/core/ui/WidgetTesting.h"
#include "tests/support/ScriptedPlatform.h"

namespace RunControlDialogTest {

// Where a run stands.
class TStoppedRun : public INumericalMethodDynamic {
 public:
  // The answers that these tests have no use for are fixed; a test moves the run by writing Time
  // and Iteration directly.
  bool GetBoundaryDelta() override { return false; }
  float GetDeltaMax() override { return 0; }
  int GetIteration() const override { return Iteration; }
  INMRunControlPtr GetRunControl() const override { return Control; }
  double GetTime() const override { return Time; }
  void SetRunControl(const INMRunControlPtr& Value) override { Control = Value; }
  bool GetLocationWet(const TCoOrd&) override { return false; }

  double Time = 0;
  int Iteration = 0;
  // Null at the start. The tests pass the control to the frame or dialog as an argument and do not
  // set it here.
  INMRunControlPtr Control;
};

// Run is a member of the fixture, so it outlives the controls that the tests create as locals and
// that keep its address.
class RunControlWidgets : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  TLocaleScope Locale{QLatin1Char('.'), QLatin1Char(',')};
  TStoppedRun Run;
};

// Drives the dialog that the next RunComplete shows.
void WhenShown(std::function<void(TDlgNMDRunComplete&)> Drive) {
  // The call is queued on the thread that runs the test, so Drive touches the widgets there even
  // when a worker thread asks for the dialog.
  QTimer::singleShot(0, [Drive] {
    auto* dialog = dynamic_cast<TDlgNMDRunComplete*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    Drive(*dialog);
  });
}

// The box shows the control's own limit or where the run stands, whichever is greater. With a
// limit of 600, a run at 612.3 shows 612.30 and one at 12.5 shows 600.00; with 2000 iterations, a
// run at 2001 shows 2001.
TEST_F(RunControlWidgets, FrameShowsWhereTheRunStands) {
  struct TCase {
    const char* Name;
    int Type;
    double Time;
    int Iteration;
    const char* Label;  // nullptr: the value is hidden
    const char* Text;
    // Type 4, the location control, has no entry in the combo, so its row expects -1; the other
    // types match their index.
    int ComboIndex;
  };
  const TCase cases[] = {
      {"stopped past its time", 0, 612.3, 40, "Time", "612.30", 0},
      {"time still ahead", 0, 12.5, 4, "Time", "600.00", 0},
      {"long time", 0, 123456.789, 4, "Time", "123,456.79", 0},
      {"stopped past its iterations", 1, 0, 2001, "Iterations", "2001", 1},
      {"iterations still ahead", 1, 0, 10, "Iterations", "2000", 1},
      {"change", 2, 0, 10, "Delta", "1.00E-06", 2},
      {"model extent", 3, 0, 10, nullptr, "", 3},
      {"location", 4, 0, 10, nullptr, "", -1},
  };
  for (const TCase& c : cases) {
    // The run's position has to be set before Initialise, which works out the shown value from it.
    Run.Time = c.Time;
    Run.Iteration = c.Iteration;
    TFmeRunControl frame;
    const INMRunControlPtr control = TNMRunControl::GetRunControl(c.Type, &Run);
    frame.Initialise(control, &Run);
    // isVisible is false for every child of a frame that has not been shown, so the visibility
    // checks below need this.
    frame.show();
    EXPECT_EQ(frame.RunControl(), control) << c.Name;
    EXPECT_EQ(frame.cbxControlType->currentIndex(), c.ComboIndex) << c.Name;
    EXPECT_EQ(frame.edtValue->isVisible(), c.Label != nullptr) << c.Name;
    EXPECT_EQ(frame.lblValue->isVisible(), c.Label != nullptr) << c.Name;
    if (c.Label) {
      EXPECT_EQ(frame.lblValue->text(), QLatin1String(c.Label)) << c.Name;
      EXPECT_EQ(frame.edtValue->text(), QLatin1String(c.Text)) << c.Name;
    }
  }
  TFmeRunControl frame;
  EXPECT_EQ(frame.cbxControlType->count(), 4);
  EXPECT_EQ(frame.cbxControlType->itemText(3), QStringLiteral("Model Extent"));
  EXPECT_EQ(frame.lblControlType->text(), QStringLiteral("Control Type"));
  Run.Time = 612.3;
  frame.Initialise(TNMRunControl::GetRunControl(0, &Run), &Run);
  SaveDialogScreenshot(frame, QStringLiteral("flow-run-control-frame"));
}

TEST_F(RunControlWidgets, FrameMakesANewControlWhenTheTypeChanges) {
  auto time = std::make_shared<TNMRunControlMaxTime>(&Run);
  // Differs from the default of 600, so the check further down can tell an untouched control from
  // one that was reset.
  time->Time = 900;
  TFmeRunControl frame;
  frame.Initialise(time, &Run);
  frame.cbxControlType->setCurrentIndex(1);
  // Changing the type gives the frame a new control with its own default of 2000, bound to the
  // same run. The caller's time control is not reused and keeps its 900.
  auto* iterations = dynamic_cast<TNMRunControlIterationMax*>(frame.RunControl().get());
  ASSERT_NE(iterations, nullptr);
  EXPECT_EQ(iterations->IterationMax, 2000);
  EXPECT_EQ(iterations->NumericalMethod, &Run);
  EXPECT_EQ(time->Time, 900.0f);
  frame.edtValue->setText(QStringLiteral("5000"));
  // Writes the text of the box into the frame's current control, which is now the iteration
  // control.
  frame.SetDataValues();
  EXPECT_EQ(iterations->IterationMax, 5000);
}

TEST_F(RunControlWidgets, ResumingWithoutEditingStopsAgainAtTheNextIteration) {
  Run.Time = 612.3;
  auto time = std::make_shared<TNMRunControlMaxTime>(&Run);
  {
    // The inner scope destroys this dialog before the next one is opened, so it only serves to
    // check the opening state.
    TDlgNMDRunComplete dialog(nullptr, time, &Run);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Model Run"));
    EXPECT_TRUE(dialog.rbComplete->isChecked());
    EXPECT_EQ(dialog.rbComplete->text(), QStringLiteral("Finalise Model Run"));
    EXPECT_EQ(dialog.rbResume->text(), QStringLiteral("Resume Model Run"));
    EXPECT_EQ(dialog.btnRunResume->text(), QStringLiteral("Finalise Model Run"));
    EXPECT_TRUE(dialog.btnRunResume->isDefault());
    EXPECT_EQ(dialog.FmeRunControl->edtValue->text(), QStringLiteral("612.30"));
    SaveDialogScreenshot(dialog, QStringLiteral("flow-model-run"));
  }
  // Choosing Resume also changes the caption of the button, so the button says what it is about to
  // do.
  WhenShown([](TDlgNMDRunComplete& Dialog) {
    QTest::mouseClick(Dialog.rbResume, Qt::LeftButton);
    EXPECT_EQ(Dialog.btnRunResume->text(), QStringLiteral("Resume Model Run"));
    Dialog.btnRunResume->click();
  });
  const INMRunControlPtr resumed = TDlgNMDRunComplete::RunComplete(nullptr, time, &Run);
  // Resuming under the same type returns the control that was passed in. Its limit has gone from
  // 600 to the 612.3 in the box.
  EXPECT_EQ(resumed, time);
  EXPECT_FLOAT_EQ(time->Time, 612.3f);
  // Just past the new limit of 612.3, so the control reports complete again at once: resuming
  // without raising the value gains almost no time.
  Run.Time = 612.31;
  EXPECT_TRUE(time->Complete());
}

TEST_F(RunControlWidgets, FinalisingOrClosingReturnsNoControlAndKeepsItsValue) {
  Run.Time = 612.3;
  auto time = std::make_shared<TNMRunControlMaxTime>(&Run);
  WhenShown([](TDlgNMDRunComplete& Dialog) {
    Dialog.FmeRunControl->edtValue->setText(QStringLiteral("5000"));
    // Finalise is chosen after the edit, so the 5000 has to be dropped: the result is null and the
    // control keeps its 600.
    Dialog.rbComplete->setChecked(true);
    EXPECT_EQ(Dialog.btnRunResume->text(), QStringLiteral("Finalise Model Run"));
    Dialog.btnRunResume->click();
  });
  EXPECT_EQ(TDlgNMDRunComplete::RunComplete(nullptr, time, &Run), nullptr);
  EXPECT_EQ(time->Time, 600.0f);
  WhenShown([](TDlgNMDRunComplete& Dialog) {
    // Resume is chosen here, yet Escape still gives null; closing the dialog counts as finalising
    // whatever the radio buttons say.
    Dialog.rbResume->setChecked(true);
    QTest::keyClick(&Dialog, Qt::Key_Escape);
  });
  EXPECT_EQ(TDlgNMDRunComplete::RunComplete(nullptr, time, &Run), nullptr);
}

TEST_F(RunControlWidgets, ChangingTheTypeChoosesResume) {
  Run.Iteration = 2001;
  auto iterations = std::make_shared<TNMRunControlIterationMax>(&Run);
  // To the model extent: no value, and the run goes on to the model's edge.
  WhenShown([](TDlgNMDRunComplete& Dialog) {
    // Entry 3 is the model extent. Picking it selects Resume without a click on the radio button
    // and hides the value box.
    Dialog.FmeRunControl->cbxControlType->setCurrentIndex(3);
    EXPECT_TRUE(Dialog.rbResume->isChecked());
    EXPECT_EQ(Dialog.btnRunResume->text(), QStringLiteral("Resume Model Run"));
    EXPECT_FALSE(Dialog.FmeRunControl->edtValue->isVisible());
    SaveDialogScreenshot(Dialog, QStringLiteral("flow-model-run-extent"));
    Dialog.btnRunResume->click();
  });
  const INMRunControlPtr extent = TDlgNMDRunComplete::RunComplete(nullptr, iterations, &Run);
  // The answer is a new control and not the iteration control passed in, which therefore still has
  // its limit of 2000 for the second half.
  ASSERT_NE(extent, nullptr);
  EXPECT_EQ(extent->ControlType(), TNMRunControl::ctModelExtent);

  // Entering the value box chooses Resume; 5000 iterations go on from 2001.
  WhenShown([](TDlgNMDRunComplete& Dialog) {
    // Focus events reach a box only in an active window, and it is the focus that chooses Resume
    // here.
    ASSERT_TRUE(ShowActive(Dialog));
    EXPECT_EQ(Dialog.FmeRunControl->edtValue->text(), QStringLiteral("2001"));
    Dialog.FmeRunControl->edtValue->setFocus(Qt::MouseFocusReason);
    // Lets the pending focus events arrive before the radio button is checked.
    QApplication::processEvents();
    EXPECT_TRUE(Dialog.rbResume->isChecked());
    // With the old text selected, the typed 5000 replaces 2001 instead of joining it.
    Dialog.FmeRunControl->edtValue->selectAll();
    QTest::keyClicks(Dialog.FmeRunControl->edtValue, QStringLiteral("5000"));
    Dialog.btnRunResume->click();
  });
  const INMRunControlPtr more = TDlgNMDRunComplete::RunComplete(nullptr, iterations, &Run);
  EXPECT_EQ(more, iterations);
  EXPECT_EQ(iterations->IterationMax, 5000);
  // The limit itself still belongs to the run: iteration 5000 is not complete, 5001 is.
  Run.Iteration = 5000;
  EXPECT_FALSE(iterations->Complete());
  Run.Iteration = 5001;
  EXPECT_TRUE(iterations->Complete());
}

TEST_F(RunControlWidgets, AnEntryTheControlCannotTakeKeepsTheDialogOpen) {
  auto time = std::make_shared<TNMRunControlMaxTime>(&Run);
  // One reply for one message. The second entry is accepted without a message, which the count of
  // asked dialogs confirms at the end.
  Scripted().Answer(mrOk);
  WhenShown([](TDlgNMDRunComplete& Dialog) {
    Dialog.rbResume->setChecked(true);
    Dialog.FmeRunControl->edtValue->setText(QStringLiteral("ten"));
    // The click returns with the dialog still open, so the same Drive can correct the entry and
    // press the button again.
    Dialog.btnRunResume->click();
    EXPECT_TRUE(Dialog.isVisible());
    // The box takes a formula: 10*60 is worked out to 600 before it reaches the control.
    Dialog.FmeRunControl->edtValue->setText(QStringLiteral("10*60"));
    Dialog.btnRunResume->click();
  });
  EXPECT_EQ(TDlgNMDRunComplete::RunComplete(nullptr, time, &Run), time);
  EXPECT_EQ(time->Time, 600.0f);
  const std::vector<TAskedDialog> asked = Scripted().Asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Text, QStringLiteral("Please enter a time of at least 0."));
}

// A run asks from its worker thread; the dialog runs on the UI thread.
TEST_F(RunControlWidgets, RunAsksThroughTheInstalledDialog) {
  Run.Time = 700;
  auto time = std::make_shared<TNMRunControlMaxTime>(&Run);
  // Starts as a non-null control, so the null after the first call has to come from that call.
  // With no dialog installed, a run that asks is told to finalise.
  INMRunControlPtr answer = time;
  Scripted().RunOnWorker([&] { answer = ShowRunCompleteDialog(time, &Run); });
  EXPECT_EQ(answer, nullptr);

  // From here on the worker's question opens the real dialog. The installed function is global, so
  // it is taken out again after the call.
  InstallRunCompleteDialog();
  WhenShown([](TDlgNMDRunComplete& Dialog) {
    Dialog.rbResume->setChecked(true);
    Dialog.FmeRunControl->edtValue->setText(QStringLiteral("900"));
    Dialog.btnRunResume->click();
  });
  // The worker writes answer by reference, so it may be read only after RunOnWorker has returned.
  Scripted().RunOnWorker([&] { answer = ShowRunCompleteDialog(time, &Run); });
  SetRunCompleteDialog(nullptr);
  EXPECT_EQ(answer, time);
  EXPECT_EQ(time->Time, 900.0f);
}

}  // namespace RunControlDialogTest
