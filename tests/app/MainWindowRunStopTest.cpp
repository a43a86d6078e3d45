// Stop on the run button (Run and Stop share it) while a run of the basin
// project goes, with "Do you want to stop the model run?" left up while the
// run goes on behind it, as a modal question lets it. Answered Yes in time,
// the run stops after the raise in hand and the raises before it are in the
// result file; answered after the run has ended, the Yes changes nothing
// ("The run had already finished.") and the next Run runs at once; a Stop
// pressed while the run went and let go after it ended starts no run. The
// run is held to the window's pace until Stop is pressed (RunPace.h): its
// four raises would otherwise all be stored before a busy window saw one.
#include <QFile>
#include <QTest>
#include <QToolButton>
#include <vector>

#include "core/FileResult.h"
#include "core/FileVerify.h"
#include "core/Stream.h"
#include "deposition/geometry/RunData.h"
#include "deposition/run/RaiseFill.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/app/RunPace.h"
#include "tests/support/UserDriver.h"

using namespace MainWindowRun;

namespace MainWindowRunStopTest {

const QString AskStop = QStringLiteral("Do you want to stop the model run?");
const QString Finished = QStringLiteral("The run had already finished.");

class MainWindowRunStop : public MainWindowRunTest {
 protected:
  void SetUp() override {
    MainWindowRunTest::SetUp();
    SetMode(drmAutomatic);
  }
  // Deposition | Run, the window served until the run has ended; Step once
  // per pass while it works.
  void Run(const std::function<void()>& Step = {}) {
    PressRunAndWait(*Form, [this] { ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Run")})); },
                    Step);
  }
  QStringList Asked() const {
    QStringList texts;
    for (const TAskedDialog& dialog : Scripted().Asked()) texts << (dialog.Title.isEmpty() ? dialog.Text : dialog.Title);
    return texts;
  }
  // Each stored raise as the result file stores it.
  std::vector<std::vector<uint8_t>> RaiseBytes() const {
    std::vector<std::vector<uint8_t>> raises;
    for (int i = 0; i < Results().Count(); ++i) {
      TMemoryStream stream;
      Results().Raise(i)->StreamData(rwWrite, CurrentFileVersion(), stream);
      raises.push_back(stream.Bytes());
    }
    return raises;
  }
  QToolButton* StopButton() const { return Form->findChild<QToolButton*>(QStringLiteral("btnRunStop")); }
};

// Stop clicked once a raise is stored; the question stays up until the run
// has stored another raise, the worker then held at its next call to the
// window so that it cannot end before the answer; Yes. The raise in hand is
// completed, the rest not run, and the result file holds every raise
// stored (opened through Deposition | Results, byte for byte).
TEST_F(MainWindowRunStop, AStopAnsweredWhileTheRunGoesStopsItAfterTheRaiseInHand) {
  TRunPace pace;
  bool clicked = false;
  int pressedAt = 0, answeredAt = 0;
  Run([&] {
    if (!pace.FirstRaiseStored(Results().Count(), clicked)) return;
    const TRunPace::TFreeAtEnd freeAtEnd{pace};
    ASSERT_TRUE(pace.StopBeforeTheNextRaise(
        *Form, [&] { return Form->RunTaskActive(); }, [&] { return Results().Count(); }, pressedAt, answeredAt));
  });
  ASSERT_TRUE(clicked) << "the run ended before a raise was stored";
  EXPECT_EQ(Asked(), QStringList{AskStop});
  EXPECT_GT(answeredAt, pressedAt);
  EXPECT_GE(Results().Count(), answeredAt);
  EXPECT_LE(Results().Count(), answeredAt + 1) << "the run went on past the raise in hand";
  EXPECT_LT(Results().Count(), TDBasinProject::FullRunRaises);
  EXPECT_EQ(Form->RunData()->RunMode(), drmAutomatic);
  EXPECT_EQ(Form->actRun->text(), QStringLiteral("Run"));

  const std::vector<std::vector<uint8_t>> stored = RaiseBytes();
  Scripted().Reset();
  Scripted().AnswerOpen({ResultFile()});
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"),
                                 QStringLiteral("Open Deposition Result File")}));
  EXPECT_TRUE(RaiseBytes() == stored) << "the result file holds other raises";
}

// Stop clicked once a raise is stored; the question stays up while the
// run goes to its end behind it (its end step has run), then Yes: the run
// mode stays as the run left it, the status bar says no cancel, and the
// next Run asks its questions and runs at once.
TEST_F(MainWindowRunStop, AStopAnsweredAfterTheRunEndedChangesNothing) {
  TRunPace pace;
  bool clicked = false;
  Run([&] {
    if (!pace.FirstRaiseStored(Results().Count(), clicked)) return;
    const TRunPace::TFreeAtEnd freeAtEnd{pace};
    Scripted().AnswerAfter(
        [&] {
          pace.Free();
          EXPECT_TRUE(User::ServeUntil([&] { return !Form->RunTaskActive(); }));
        },
        mrYes);
    Scripted().Answer(mrOk);
    ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Stop")));
  });
  ASSERT_TRUE(clicked) << "the run ended before a raise was stored";
  EXPECT_EQ(Asked(), (QStringList{AskStop, Finished}));
  EXPECT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  EXPECT_EQ(Form->RunData()->RunMode(), drmAutomatic);
  EXPECT_FALSE(Form->StatusMessage().startsWith(QStringLiteral("Cancelling"))) << Form->StatusMessage().toStdString();
  EXPECT_EQ(Form->actRun->text(), QStringLiteral("Run"));

  // The next Run: "retain the existing deposition results?" No, the result
  // file there overwritten; the run stores its raises anew.
  Scripted().Reset();
  Scripted().Answer(mrNo);
  Scripted().AnswerTask({TFileResult::mrOverwrite});
  int updates = 0;
  Form->RunUpdated = [&] { ++updates; };
  Run();
  Form->RunUpdated = nullptr;
  EXPECT_GT(updates, 0) << "no run went";
  EXPECT_EQ(Asked(), (QStringList{TModelDataVeskTD::MsgRetainResults, QStringLiteral("File Exists")}));
  EXPECT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  EXPECT_EQ(Form->RunData()->RunMode(), drmAutomatic);
}

// The Stop button pressed while the run goes, and let go only after the run
// has ended: it stays Stop while it is held, the click is the Stop it was
// pressed as and starts no run, and Run takes its place once it is let go.
TEST_F(MainWindowRunStop, AStopPressedBeforeTheEndAndLetGoAfterStartsNoRun) {
  TRunPace pace;
  bool pressed = false;
  Run([&] {
    if (!pace.FirstRaiseStored(Results().Count(), pressed)) return;
    const TRunPace::TFreeAtEnd freeAtEnd{pace};
    QToolButton* button = StopButton();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(User::ToolButtonShown(*Form, QStringLiteral("Stop")));
    QTest::mousePress(button, Qt::LeftButton);
    pace.Free();
    ASSERT_TRUE(User::ServeUntil([&] { return !Form->RunTaskActive(); }));
    ASSERT_TRUE(User::ToolButtonShown(*Form, QStringLiteral("Stop")));
    Scripted().Answer(mrOk);
    QTest::mouseRelease(button, Qt::LeftButton);
  });
  ASSERT_TRUE(pressed) << "the run ended before a raise was stored";
  Form->WaitForRun();
  EXPECT_EQ(Asked(), QStringList{Finished});
  EXPECT_TRUE(User::ServeUntil([&] { return User::ToolButtonShown(*Form, QStringLiteral("Run")); }));
  EXPECT_FALSE(User::ToolButtonShown(*Form, QStringLiteral("Stop")));
  EXPECT_FALSE(Form->RunTaskActive());
  EXPECT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  EXPECT_EQ(Form->RunData()->RunMode(), drmAutomatic);
}

}  // namespace MainWindowRunStopTest
