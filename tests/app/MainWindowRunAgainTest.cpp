// A second run of the basin project from Deposition | Run. Told not to keep
// the results, or after they were cleared, it starts from the ground the
// first run started from and stores the first run's raises again, bit for
// bit, however the pond is controlled; told to keep them, it goes on from
// the last raise. The same after the project is opened with its result
// file. Either way the run again is written to the result file it names
// (the file there is asked about, as at a first run): the project closed
// and opened again brings back the last run's raises.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/ui/TDEnvironmentSettings.h"
#include "core/FileResult.h"
#include "core/FileVerify.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "core/ui/VirtualStringGrid.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/PondDefinedVol.h"
#include "deposition/run/RaiseFill.h"
#include "deposition/run/SettingsTDRun.h"
#include "deposition/run/ui/FmeResultSummaryVeskTD.h"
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
      Results().Raise(i)->StreamData(rwWrite, CurrentFileVersion(), stream);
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
  // Retain the answer to "retain the existing deposition results?"; the
  // result file named, which a run made or the project was opened with, is
  // there: "File Exists", FileAnswer ("Overwrite file" unless told).
  void RunAgain(bool Retain, TModalResult FileAnswer = TFileResult::mrOverwrite) {
    ASSERT_TRUE(QFile::exists(Form->FileResultTD()->FileName()));
    Form->SetDataChanged(true);
    Scripted().Reset();
    Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerDontSave)});
    Scripted().Answer(Retain ? mrYes : mrNo);
    Scripted().AnswerTask({FileAnswer});
    Run();
    QStringList asked;
    for (const TAskedDialog& dialog : Scripted().Asked()) asked << (dialog.Title.isEmpty() ? dialog.Text : dialog.Title);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Data Changed"), TModelDataVeskTD::MsgRetainResults,
                                  QStringLiteral("File Exists")}));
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
  // File | Close over the window (it closes), then the program started
  // again and the project opened through File | Open, its results loaded
  // ("Do you want to load them?", Yes).
  void CloseAndReopen() {
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Close")}));
    ASSERT_FALSE(Form->isVisible());
    Form.reset();
    Form = CreateMainWindow([] { return TFrmData::Create<TFrmVeskTD>(QString()); });
    ASSERT_NE(Form, nullptr);
    Form->resize(1100, 800);
    Form->show();
    ASSERT_TRUE(User::WaitExposed(Form.get()));
    Scripted().AnswerOpen({Project()});
    Scripted().Answer(mrYes);
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Open")}));
    ASSERT_EQ(Form->FilesMenu()->DataFileName(), Project());
  }
  // Node for node, the stored values (the nodes that differ counted, the
  // first few named).
  static void ExpectTheSameTerrain(const std::vector<double>& Shown, const std::vector<double>& Expected) {
    ASSERT_EQ(Shown.size(), Expected.size());
    int differ = 0;
    for (size_t i = 0; i < Expected.size(); ++i) {
      if (Shown[i] == Expected[i]) continue;
      if (++differ <= 5) ADD_FAILURE() << "node " << i << " at " << Shown[i] << ", the run left it at " << Expected[i];
    }
    EXPECT_EQ(differ, 0) << "nodes of " << Expected.size() << " not where the run left them";
  }
  // The raise page's increment under Col: its cell clicked, Digits typed
  // and Return, as a user commits it.
  void TypeIncrement(int Col, const QString& Digits) {
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Raise Elevations")}));
    ASSERT_TRUE(Form->pnlRaiseIncrements->isVisible());
    ASSERT_TRUE(User::TypeTableCell(*Form->grdRaiseIncrements, 1, Col, Digits));
  }
  QStringList RaiseBox() const {
    QStringList listed;
    for (int i = 0; i < Form->cbxRaise->count(); ++i) listed << Form->cbxRaise->itemText(i);
    return listed;
  }
  bool NothingDepositedShown() const {
    for (const TAskedDialog& asked : Scripted().Asked())
      if (asked.Text.startsWith(QStringLiteral("No tailings were deposited"))) return true;
    return false;
  }
};

// How the project's pond is controlled in a case: as built (a freeboard
// below the raise), or converged per sequence on a pond volume whose search
// ends within its tolerance, so that where it starts decides the level.
struct TPondCase {
  const char* Name;
  bool PerSequence;
  friend void PrintTo(const TPondCase& Case, std::ostream* Out) { *Out << Case.Name; }
};

class MainWindowRunAgainPond : public MainWindowRunAgain, public ::testing::WithParamInterface<TPondCase> {
 protected:
  void SetUp() override {
    MainWindowRunAgain::SetUp();
    if (!GetParam().PerSequence) return;
    TDepositionPond& pond = Pond();
    // Pond planes made for each sequence (their volume is what the search
    // measures), 1500 m3 of water whatever the tonnage.
    pond.SetGeneratePond(true);
    pond.SetPondControl(pcVolume);
    pond.SeqPond.SetData(true, true, false, 0.5);
    for (const double tonnage : {0.0, 1e9}) pond.DefinedVol->Add(std::make_unique<TPondDefinedVol>(tonnage, 1500));
    Form->SetDataChanged(false);
  }
  TDepositionPond& Pond() const { return *Form->ModelTD()->DepositionPond(); }
  // The first run's raises; a pond converged per sequence has left the
  // level its last search found.
  TOutcome FirstRun() {
    Run();
    TOutcome first = Outcome();
    EXPECT_EQ(first.Raises.size(), static_cast<size_t>(TDBasinProject::FullRunRaises));
    if (GetParam().PerSequence) {
      EXPECT_FALSE(std::isnan(Pond().PondElevDefinedVol())) << "no pond was searched";
    }
    return first;
  }
  void ExpectTheFirstRunAgain(const TOutcome& First) {
    EXPECT_FALSE(NothingDepositedShown());
    const TOutcome second = Outcome();
    ASSERT_EQ(second.Raises.size(), First.Raises.size());
    for (size_t i = 0; i < First.Raises.size(); ++i)
      EXPECT_TRUE(second.Raises[i] == First.Raises[i]) << "raise " << i + 1;
    EXPECT_TRUE(second.Nodes == First.Nodes);
  }
};

INSTANTIATE_TEST_SUITE_P(Ponds, MainWindowRunAgainPond,
                         ::testing::Values(TPondCase{"AsBuilt", false}, TPondCase{"ConvergedPerSequence", true}),
                         [](const ::testing::TestParamInfo<TPondCase>& Info) { return std::string(Info.param.Name); });

TEST_P(MainWindowRunAgainPond, NotKeepingTheResultsRunsFromTheGroundAgain) {
  const std::vector<double> ground = Ground();
  const TOutcome first = FirstRun();
  ASSERT_NE(first.Nodes, ground);
  RunAgain(false);
  ExpectTheFirstRunAgain(first);
}

// Deposition | Results | Clear Deposition Results asks nothing at the next
// run (there are no results to keep): the run starts from the ground all
// the same, its vectors from their starts, and stores the first run's
// raises again into the same result file ("Overwrite file").
TEST_P(MainWindowRunAgainPond, AfterClearingTheResultsRunsFromTheGroundAgain) {
  const TOutcome first = FirstRun();
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"),
                                 QStringLiteral("Clear Deposition Results")}));
  ASSERT_EQ(Results().Count(), 0);

  Scripted().AnswerSave(ResultFile());
  Scripted().AnswerTask({TFileResult::mrOverwrite});
  Run();
  ExpectTheFirstRunAgain(first);
}

// A run again, in the session of the first, goes to the result file it
// names: "File Exists" is asked as at a first run over an existing file, the
// raise box lists the new run's records and the caption names the file.
// Closed ("Data Changed", "Save File", the project's own name chosen over
// the one proposed, "File Exists", Yes) and opened again with its results,
// the project shows the last run's raises, read from the file byte for
// byte, and its last raise on the terrain the run left. Rows: the results
// not kept after the raise table changed on its page (El. 2 typed 111 for
// 113), and kept after a run stopped early.
struct TReopenCase {
  const char* Name;
  bool Retain;
  friend void PrintTo(const TReopenCase& Case, std::ostream* Out) { *Out << Case.Name; }
};

class MainWindowRunAgainReopen : public MainWindowRunAgain, public ::testing::WithParamInterface<TReopenCase> {};

INSTANTIATE_TEST_SUITE_P(Results, MainWindowRunAgainReopen,
                         ::testing::Values(TReopenCase{"NotKept", false}, TReopenCase{"Kept", true}),
                         [](const ::testing::TestParamInfo<TReopenCase>& Info) { return std::string(Info.param.Name); });

TEST_P(MainWindowRunAgainReopen, TheProjectOpensWithTheLastRun) {
  const bool retain = GetParam().Retain;
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Save")}));
  ASSERT_TRUE(QFile::exists(Project()));
  if (retain)
    RunStoppedEarly();
  else
    Run();
  const TOutcome first = Outcome();
  ASSERT_EQ(Form->FileResultTD()->FileName(), ResultFile());
  if (!retain) {
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Raise Elevations")}));
    ASSERT_TRUE(User::TypeCell(*Form->DataGrid, 1, 1, QStringLiteral("111")));
    ASSERT_EQ(Form->ModelTD()->RaiseElevs->Record(0)->Elevations, (std::vector<double>{103, 111}));
  }

  RunAgain(retain);
  const TOutcome last = Outcome();
  if (retain) {
    ASSERT_EQ(last.Raises.size(), static_cast<size_t>(TDBasinProject::FullRunRaises));
  }
  EXPECT_NE(last.Raises, first.Raises);
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD - basin.res"));
  const QStringList box = RaiseBox();
  ASSERT_GT(box.size(), 1);
  EXPECT_EQ(box.first(), QStringLiteral("0"));
  EXPECT_EQ(box.last(), QString::number(Results().Count()));
  if (!retain) {
    QStringList expected{QStringLiteral("0")};
    for (int i = 1; i <= Results().Count(); ++i) expected << QString::number(i);
    EXPECT_EQ(box, expected);
  }

  Scripted().Reset();
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerSave)});
  Scripted().AnswerSave(Project());
  Scripted().Answer(mrYes);  // "File Exists"
  CloseAndReopen();
  const TOutcome reopened = Outcome();
  ASSERT_EQ(reopened.Raises.size(), last.Raises.size());
  for (size_t i = 0; i < last.Raises.size(); ++i) EXPECT_TRUE(reopened.Raises[i] == last.Raises[i]) << "raise " << i + 1;
  // The last raise shown is read from its record: every node stands where
  // the run left it, also those only the kept raises lifted (every node
  // goes back to the ground the results started from before the record is
  // laid over it).
  ExpectTheSameTerrain(reopened.Nodes, last.Nodes);
}

// A run again told not to store its results ("File Exists", "Don't save
// results") leaves the earlier run's file as it was and lets go of it: the
// raise box lists none of that file's raises (chosen, one would lay the
// earlier terrain over this run's), the caption and the data file name the
// project again, and the run's results, in no file, are unsaved:
// closing asks. Rows: the results not kept after the raise table changed
// (El. 2 typed 111 for 113), and kept after a run stopped early.
TEST_P(MainWindowRunAgainReopen, ARunNotStoredLetsGoOfTheEarlierResultFile) {
  const bool retain = GetParam().Retain;
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Save")}));
  if (retain)
    RunStoppedEarly();
  else
    Run();
  const TOutcome first = Outcome();
  ASSERT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD - basin.res"));
  ASSERT_EQ(Form->FilesMenu()->DataFileName(), ResultFile());
  ASSERT_GT(RaiseBox().size(), 1);
  QByteArray stored;
  {
    QFile file(ResultFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    stored = file.readAll();
  }
  if (!retain) {
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Raise Elevations")}));
    ASSERT_TRUE(User::TypeCell(*Form->DataGrid, 1, 1, QStringLiteral("111")));
  }

  RunAgain(retain, TFileResult::mrDontSave);
  const TOutcome unstored = Outcome();
  if (retain) {
    EXPECT_EQ(unstored.Raises.size(), static_cast<size_t>(TDBasinProject::FullRunRaises));
  }
  EXPECT_NE(unstored.Raises, first.Raises);
  EXPECT_NE(unstored.Nodes, first.Nodes);
  {
    QFile file(ResultFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == stored) << "the earlier run's file changed";
  }
  EXPECT_EQ(RaiseBox().join(QLatin1Char(' ')).toStdString(), "");
  EXPECT_FALSE(Form->cbxRaise->isEnabled());
  EXPECT_FALSE(Form->actTDVideo->isEnabled());
  EXPECT_FALSE(Form->actTDResetResultFile->isEnabled());
  // The project is the data again, and the caption names it.
  EXPECT_EQ(Form->windowTitle().toStdString(), "Vesk TD - basin.vsk");
  EXPECT_EQ(Form->FilesMenu()->DataFileName(), Project());
  EXPECT_EQ(Form->FileResultTD()->FileName().toStdString(), "");
  // The run's own results stay shown.
  EXPECT_TRUE(Outcome().Nodes == unstored.Nodes);
  EXPECT_TRUE(Form->actTDClearResults->isEnabled());

  Scripted().Reset();
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerDontSave)});
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Close")}));
  QStringList asked;
  for (const TAskedDialog& dialog : Scripted().Asked()) asked << (dialog.Title.isEmpty() ? dialog.Text : dialog.Title);
  EXPECT_EQ(asked, QStringList{QStringLiteral("Data Changed")});
  EXPECT_FALSE(Form->isVisible());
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

// Kept, the results hold every raise while the result file the run goes on
// in holds only the raises it added: the raise box lists "0" and those. Each
// entry chosen shows its own raise: the summary of that raise's result and
// the terrain a run from the ground to the end has at that raise (each of
// its raises chosen in its box, which lists them all). The run kept is made
// after one from the ground stopped once a raise was stored.
TEST_F(MainWindowRunAgain, EachRaiseChosenAfterKeepingShowsThatRaise) {
  Form->EnvironmentOptionsTD()->ShowResultSummaryOnRun = true;
  Form->SurfaceModel()->RunOptions()->ResultSummaryShow = true;
  const std::vector<double> ground = Ground();
  Run();
  ASSERT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  std::vector<std::vector<double>> terrain;
  for (int raise = 1; raise <= Results().Count(); ++raise) {
    ASSERT_TRUE(User::Choose(*Form->cbxRaise, QString::number(raise)));
    terrain.push_back(Ground());
  }
  bool stop = true;
  Form->RunUpdated = [&] {
    if (!stop || Results().Count() < 1) return;
    stop = false;
    QTest::keyClick(Form.get(), Qt::Key_Escape);
  };
  RunAgain(false);
  Form->RunUpdated = nullptr;
  const int stopped = Results().Count();
  ASSERT_GE(stopped, 1);
  ASSERT_LT(stopped, TDBasinProject::FullRunRaises);

  RunAgain(true);
  ASSERT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  QStringList expected{QStringLiteral("0")};
  for (int raise = stopped + 1; raise <= Results().Count(); ++raise) expected << QString::number(raise);
  ASSERT_EQ(RaiseBox(), expected);
  const auto summaryOf = [](const TRaiseFill& Raise) {
    return QStringList{FormatDateTime(QStringLiteral("dd mmm yyyy"), Raise.EndDate),
                       FormatFloat(QStringLiteral("#,##0"), Raise.TotalVolume()),
                       FormatFloat(QStringLiteral("#,##0"), Raise.TonnageCumulative())};
  };
  for (int raise = Results().Count(); raise > stopped; --raise) {
    SCOPED_TRACE("raise " + std::to_string(raise));
    ASSERT_TRUE(User::Choose(*Form->cbxRaise, QString::number(raise)));
    EXPECT_EQ(Results().Active(), Results().Raise(raise - 1));
    auto* summary = dynamic_cast<TFmeResultSummaryVeskTD*>(Form->FmeResultSummary());
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ((QStringList{summary->lblDateValue->text(), summary->lblRaiseVolumeValue->text(),
                           summary->lblCumulativeTonnageValue->text()})
                  .join(QLatin1Char(' '))
                  .toStdString(),
              summaryOf(*Results().Raise(raise - 1)).join(QLatin1Char(' ')).toStdString());
    const std::vector<double> shown = Ground();
    const std::vector<double>& expectedTerrain = terrain[static_cast<size_t>(raise - 1)];
    ASSERT_EQ(shown.size(), expectedTerrain.size());
    int differ = 0;
    for (size_t i = 0; i < shown.size(); ++i)
      if (std::abs(shown[i] - expectedTerrain[i]) > 1e-6 && ++differ <= 5)
        ADD_FAILURE() << "node " << i << " at " << shown[i] << ", raise " << raise << " has it at " << expectedTerrain[i];
    EXPECT_EQ(differ, 0);
  }
  ASSERT_TRUE(User::Choose(*Form->cbxRaise, QStringLiteral("0")));
  EXPECT_EQ(Results().Active(), nullptr);
  ExpectTheSameTerrain(Ground(), ground);
}

// Kept after a run that itself kept the results and was stopped, the raise
// box lists "0" and only that run's raises. Whichever entry is chosen, the
// ground or a raise before the last, a run keeping the results goes on from
// the last raise: it stores the raises a run from the ground to the end
// stores and leaves its terrain. The lifts are made thinner (Increments
// 12) so that each stopped run leaves raises for the next.
struct TChosenCase {
  const char* Name;
  bool Ground;  // "0", else the first raise the box lists
  friend void PrintTo(const TChosenCase& Case, std::ostream* Out) { *Out << Case.Name; }
};

class MainWindowRunAgainChosen : public MainWindowRunAgain, public ::testing::WithParamInterface<TChosenCase> {
 protected:
  // RunAgain, stopped by Escape at the run's first report holding at least
  // Raises results: the raise going on is completed, the rest not run.
  void RunAgainStopped(bool Retain, int Raises) {
    bool stopped = false;
    Form->RunUpdated = [&] {
      if (stopped || Results().Count() < Raises) return;
      stopped = true;
      QTest::keyClick(Form.get(), Qt::Key_Escape);
    };
    RunAgain(Retain);
    Form->RunUpdated = nullptr;
    ASSERT_TRUE(stopped) << "the run ended before " << Raises << " raises were stored";
  }
};

INSTANTIATE_TEST_SUITE_P(Entries, MainWindowRunAgainChosen,
                         ::testing::Values(TChosenCase{"Ground", true}, TChosenCase{"EarlierRaise", false}),
                         [](const ::testing::TestParamInfo<TChosenCase>& Info) { return std::string(Info.param.Name); });

TEST_P(MainWindowRunAgainChosen, KeepingGoesOnFromTheLastRaiseAfterARunThatKept) {
  TypeIncrement(0, QStringLiteral("12"));
  ASSERT_EQ(Form->ModelTD()->RaiseElevs->Intervals->Items(0), 12);
  Form->SetDataChanged(false);
  const std::vector<double> ground = Ground();
  Run();
  const TOutcome full = Outcome();
  const int raises = Results().Count();
  ASSERT_GT(raises, TDBasinProject::FullRunRaises);

  RunAgainStopped(false, 1);
  const int first = Results().Count();
  RunAgainStopped(true, first + 2);
  const int second = Results().Count();
  ASSERT_GE(second, first + 2);
  ASSERT_LT(second, raises);
  QStringList listed{QStringLiteral("0")};
  for (int raise = first + 1; raise <= second; ++raise) listed << QString::number(raise);
  ASSERT_EQ(RaiseBox(), listed);

  const std::vector<double> last = Ground();
  const QString entry = GetParam().Ground ? QStringLiteral("0") : QString::number(first + 1);
  ASSERT_TRUE(User::Choose(*Form->cbxRaise, entry));
  ASSERT_NE(Ground(), last) << "the last raise is still shown";
  if (GetParam().Ground) ExpectTheSameTerrain(Ground(), ground);

  RunAgain(true);
  EXPECT_FALSE(NothingDepositedShown());
  const TOutcome kept = Outcome();
  ASSERT_EQ(kept.Raises.size(), full.Raises.size());
  for (size_t i = 0; i < full.Raises.size(); ++i) EXPECT_TRUE(kept.Raises[i] == full.Raises[i]) << "raise " << i + 1;
  ExpectTheSameTerrain(kept.Nodes, full.Nodes);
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

  RunAgain(false);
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

  RunAgain(true);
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
