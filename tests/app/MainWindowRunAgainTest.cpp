// A second run of the basin project from Deposition | Run. Told not to keep
// the results, or after they were cleared, it starts from the ground the
// first run started from and stores the first run's raises again, bit for
// bit; told to keep them, it goes on from the last raise. The same after
// the project is opened with its result file.
#include <QComboBox>
#include <QFile>
#include <QTest>
#include <vector>

#include "core/FileResult.h"
#include "core/FileVerify.h"
#include "core/Stream.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/RaiseFill.h"
#include "surface/NodeSurface.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/UserDriver.h"

using namespace MainWindowRun;

namespace {

class MainWindowRunAgain : public MainWindowRunTest {
 protected:
  void SetUp() override {
    MainWindowRunTest::SetUp();
    SetMode(drmAutomatic);
  }

  // What a run left: each stored raise as the result file stores it, and
  // the deposition surface's node elevations.
  struct TOutcome {
    std::vector<std::vector<uint8_t>> Raises;
    std::vector<double> Nodes;
  };
  TOutcome Outcome() const {
    TOutcome outcome;
    for (int i = 0; i < Results().Count(); ++i) {
      TMemoryStream stream;
      Results().Raise(i)->StreamData(rwWrite, TFileVersion::Create(1, 27), stream);
      outcome.Raises.push_back(stream.Bytes());
    }
    const TListNodeSurface& nodes = *Form->SurfaceModel()->Nodes();
    for (int i = 0; i < nodes.Count(); ++i) outcome.Nodes.push_back(nodes.GetNode(i)->CoOrd.z);
    return outcome;
  }
  std::vector<double> Ground() const {
    std::vector<double> z;
    const TListNodeSurface& nodes = *Form->SurfaceModel()->Nodes();
    for (int i = 0; i < nodes.Count(); ++i) z.push_back(nodes.GetNode(i)->CoOrd.z);
    return z;
  }

  // Deposition | Run, the window served until the run has ended.
  void Run() {
    PressRunAndWait(*Form, [this] { ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Run")})); });
  }
  // Run again over changes the user declines to save ("Don't Save"), with
  // Retain the answer to "retain the existing deposition results?" and,
  // when the result file is asked for again, "Overwrite file".
  void RunAgain(bool Retain, bool Overwrite = false) {
    Form->SetDataChanged(true);
    Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerDontSave)});
    Scripted().Answer(Retain ? mrYes : mrNo);
    if (Overwrite) Scripted().AnswerTask({TFileResult::mrOverwrite});
    Run();
    bool retainAsked = false;
    for (const TAskedDialog& asked : Scripted().Asked())
      retainAsked = retainAsked || asked.Text == TModelDataVeskTD::MsgRetainResults;
    EXPECT_TRUE(retainAsked);
  }
  // Deposition | Run, stopped by Escape once the first raise is stored:
  // the raise going on is completed, the rest not run.
  void RunStoppedEarly() {
    bool stopped = false;
    Form->RunUpdated = [&] {
      if (stopped || Results().Count() < 1) return;
      stopped = true;
      QTest::keyClick(Form.get(), Qt::Key_Escape);
    };
    Run();
    Form->RunUpdated = nullptr;
    ASSERT_TRUE(stopped);
    ASSERT_LT(Results().Count(), TDBasinProject::FullRunRaises);
  }
  // Deposition | Results | Open Deposition Result File, of the run's file.
  void OpenResultFile() {
    Scripted().AnswerOpen({ResultFile()});
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"),
                                   QStringLiteral("Open Deposition Result File")}));
    ASSERT_EQ(Form->FileResultTD()->FileName(), ResultFile());
  }
  bool NothingDepositedShown() const {
    for (const TAskedDialog& asked : Scripted().Asked())
      if (asked.Text.startsWith(QStringLiteral("No tailings were deposited"))) return true;
    return false;
  }
};

TEST_F(MainWindowRunAgain, NotKeepingTheResultsRunsFromTheGroundAgain) {
  const std::vector<double> ground = Ground();
  Run();
  const TOutcome first = Outcome();
  ASSERT_EQ(first.Raises.size(), static_cast<size_t>(TDBasinProject::FullRunRaises));
  ASSERT_NE(first.Nodes, ground);

  RunAgain(false);
  EXPECT_FALSE(NothingDepositedShown());
  const TOutcome second = Outcome();
  ASSERT_EQ(second.Raises.size(), first.Raises.size());
  for (size_t i = 0; i < first.Raises.size(); ++i) EXPECT_TRUE(second.Raises[i] == first.Raises[i]) << "raise " << i + 1;
  EXPECT_TRUE(second.Nodes == first.Nodes);
}


// Deposition | Results | Clear Deposition Results asks nothing at the next
// run (there are no results to keep): the run starts from the ground all
// the same, its vectors from their starts, and stores the first run's
// raises again into the same result file ("Overwrite file").
TEST_F(MainWindowRunAgain, AfterClearingTheResultsRunsFromTheGroundAgain) {
  Run();
  const TOutcome first = Outcome();
  ASSERT_EQ(first.Raises.size(), static_cast<size_t>(TDBasinProject::FullRunRaises));
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"),
                                 QStringLiteral("Clear Deposition Results")}));
  ASSERT_EQ(Results().Count(), 0);

  Scripted().AnswerSave(ResultFile());
  Scripted().AnswerTask({TFileResult::mrOverwrite});
  Run();
  EXPECT_FALSE(NothingDepositedShown());
  const TOutcome second = Outcome();
  ASSERT_EQ(second.Raises.size(), first.Raises.size());
  for (size_t i = 0; i < first.Raises.size(); ++i) EXPECT_TRUE(second.Raises[i] == first.Raises[i]) << "raise " << i + 1;
  EXPECT_TRUE(second.Nodes == first.Nodes);
}

// Kept, the results go on from the last raise, also when the raise box
// shows the ground: the raises stored stay, the rest of the lifts follow,
// and the surface ends where a run from the ground to the end ends (the
// same project run again without keeping anything).
TEST_F(MainWindowRunAgain, KeepingTheResultsGoesOnFromTheLastRaise) {
  RunStoppedEarly();
  const TOutcome stopped = Outcome();
  ASSERT_TRUE(User::Choose(*Form->cbxRaise, QStringLiteral("0")));
  ASSERT_EQ(Ground(), Outcome().Nodes) << "the raise box shows the ground";
  ASSERT_NE(Ground(), stopped.Nodes);

  RunAgain(true);
  EXPECT_FALSE(NothingDepositedShown());
  const TOutcome kept = Outcome();
  ASSERT_EQ(kept.Raises.size(), static_cast<size_t>(TDBasinProject::FullRunRaises));
  for (size_t i = 0; i < stopped.Raises.size(); ++i) EXPECT_TRUE(kept.Raises[i] == stopped.Raises[i]) << "raise " << i + 1;
  const double keptTonnage = Results().FinalRaise()->TonnageCumulative();

  RunAgain(false);
  const TOutcome full = Outcome();
  ASSERT_EQ(full.Raises.size(), kept.Raises.size());
  for (size_t i = 0; i < stopped.Raises.size(); ++i) EXPECT_TRUE(full.Raises[i] == stopped.Raises[i]) << "raise " << i + 1;
  EXPECT_NEAR(keptTonnage, Results().FinalRaise()->TonnageCumulative(), 1e-9 * keptTonnage);
  ASSERT_EQ(kept.Nodes.size(), full.Nodes.size());
  for (size_t i = 0; i < full.Nodes.size(); ++i) EXPECT_NEAR(kept.Nodes[i], full.Nodes[i], 1e-9) << "node " << i;
}

// The project opened with its result file shows the last raise; a run
// that does not keep the results starts from the ground the stored run
// started from and stores its raises again, bit for bit.
TEST_F(MainWindowRunAgain, AfterOpeningTheResultFileNotKeepingRunsFromTheGround) {
  Run();
  const TOutcome first = Outcome();
  ASSERT_EQ(first.Raises.size(), static_cast<size_t>(TDBasinProject::FullRunRaises));
  OpenResultFile();
  ASSERT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  EXPECT_TRUE(Outcome().Nodes == first.Nodes) << "the last raise is shown";

  RunAgain(false, true);
  EXPECT_FALSE(NothingDepositedShown());
  const TOutcome second = Outcome();
  ASSERT_EQ(second.Raises.size(), first.Raises.size());
  for (size_t i = 0; i < first.Raises.size(); ++i) EXPECT_TRUE(second.Raises[i] == first.Raises[i]) << "raise " << i + 1;
  EXPECT_TRUE(second.Nodes == first.Nodes);
}

// The project opened with the result file of a run stopped early goes on
// from its last raise when the results are kept, to where a whole run ends.
TEST_F(MainWindowRunAgain, AfterOpeningTheResultFileKeepingGoesOnFromTheLastRaise) {
  RunStoppedEarly();
  const TOutcome stopped = Outcome();
  OpenResultFile();
  ASSERT_EQ(Results().Count(), static_cast<int>(stopped.Raises.size()));

  RunAgain(true, true);
  const TOutcome kept = Outcome();
  ASSERT_EQ(kept.Raises.size(), static_cast<size_t>(TDBasinProject::FullRunRaises));
  for (size_t i = 0; i < stopped.Raises.size(); ++i) EXPECT_TRUE(kept.Raises[i] == stopped.Raises[i]) << "raise " << i + 1;

  RunAgain(false);
  const TOutcome full = Outcome();
  ASSERT_EQ(full.Raises.size(), kept.Raises.size());
  ASSERT_EQ(kept.Nodes.size(), full.Nodes.size());
  for (size_t i = 0; i < full.Nodes.size(); ++i) EXPECT_NEAR(kept.Nodes[i], full.Nodes[i], 1e-9) << "node " << i;
}

}  // namespace
