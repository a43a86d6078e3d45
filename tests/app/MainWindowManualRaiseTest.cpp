// A new manual run to one elevation through the window over the basin whose
// closed line raises a cyclone embankment from 109 to 113 (the line's sides
// chosen by the program): the raise the run reports, and the one its result
// file stores, is what the terrain gained, measured off the nodes. The
// elevations sweep the top of the raise table and of the embankment, just
// below it (not single-precision numbers) and above it. The same for such a
// basin saved by the program with its pond held at its table's volume
// (tests/data/basin-manual-113.vsk), opened and raised as a user does.
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/FileResult.h"
#include "core/FileVerify.h"
#include "core/Stream.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionVectorsList.h"
#include "deposition/inputs/EmbankmentCyclone.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/RaiseFill.h"
#include "surface/ElementSurface.h"
#include "surface/ListElementSurface.h"
#include "surface/NodeSurface.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/ResultFileRecords.h"

namespace MainWindowManualRaiseTest {

class MainWindowManualRaise : public MainWindowRun::MainWindowRunTest {
 protected:
  // The terrain's volume above 0: each triangle's plan area times the mean
  // of its corners' elevations.
  double TerrainVolume() const {
    const TListElementSurface& elements = *Form->SurfaceModel()->Elements();
    double volume = 0;
    for (int t = 0; t < elements.Count(); ++t) {
      const TElementSurface* e = elements.GetElement(t);
      if (!e->Valid()) continue;
      const TCoOrd a = e->Node(0)->CoOrd, b = e->Node(1)->CoOrd, c = e->Node(2)->CoOrd;
      const double area = 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
      volume += area * (a.z + b.z + c.z) / 3;
    }
    return volume;
  }
  // The volume of the last raise the result file holds, read as an open
  // of it as a project reads it; NaN without one. The window wrote its flow
  // models and its view block into the file's body: the window's own parts
  // read them (into the window, which wrote them), so that what follows is
  // read where it stands.
  double StoredVolume() const {
    auto doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
    doc->ClearModelData();
    auto file = TFileResult::Create<TFileResultVeskTD>(doc.get());
    if (!file->OpenAsProject(ResultFile(), Form->ProjectBodyParts(), nullptr)) return std::nan("");
    const TListRaiseFill& results = *doc->DepositionSurface()->DepositionResults;
    return results.Count() == 1 ? results.FinalRaise()->Volume() : std::nan("");
  }
  // The closed line's cyclone embankment from 109 to 113, its vectors made
  // again.
  void RaiseEmbankment() {
    TDepositionLine& line = *Form->ModelTD()->DepositionLines->Line(0);
    line.CycloneEmbankment->RunEmbankment = true;
    line.CycloneEmbankment->RaiseElev->StartElevation = 109;
    line.CycloneEmbankment->RaiseElev->EndElevation = 113;
    line.CycloneEmbankment->RaiseElev->RaiseHeight = 2;
    line.UpdateDepositionType();
    line.SetDataChanged(true);
    Form->ModelTD()->GenerateDepositionVectors();
  }
  // Every vector of the sequence raised to Level, as typed in its row.
  void RaiseTo(double Level) {
    TDepositionVectorsList& sequence = *Form->ModelTD()->DepositionVectorArray->VectorSequence;
    for (int i = 0; i < sequence.Count(); ++i) sequence.Entry(i)->SetElevation(Level);
  }
  // The terrain's elevations, node by node.
  std::vector<double> Terrain() const {
    const TListNodeSurface& nodes = *Form->SurfaceModel()->Nodes();
    std::vector<double> z;
    for (int i = 0; i < nodes.Count(); ++i) z.push_back(nodes.GetNode(i)->CoOrd.z);
    return z;
  }
  void Run() {
    MainWindowRun::PressRunAndWait(
        *Form, [this] { ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Run")})); });
  }
  // Deposition | Settings, "Result File", Write Interval Every, Ok.
  void SetWriteInterval(int Every) {
    bool met = false;
    {
      User::TNextDialog dialog([&](QWidget& Dialog) {
        met = true;
        ASSERT_TRUE(User::Button(Dialog, QStringLiteral("Result File")));
        QDoubleSpinBox* edit = nullptr;
        for (QLabel* label : Dialog.findChildren<QLabel*>())
          if (label->text() == QStringLiteral("Write Interval")) edit = qobject_cast<QDoubleSpinBox*>(label->buddy());
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, QString::number(Every));
        edit->interpretText();
        ASSERT_TRUE(User::Button(Dialog, QStringLiteral("Ok")));
      });
      ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Settings")}));
    }
    ASSERT_TRUE(met);
    ASSERT_EQ(Form->FileResultTD()->Interval.IterationWriteInterval, Every);
  }
  // A question a run asks before it starts: to save the data changed, to
  // keep the results, where its raises go.
  static bool IsRunQuestion(const QString& Text) {
    return Text.startsWith(QStringLiteral("The data have changed")) || Text == TModelDataVeskTD::MsgRetainResults ||
           Text.contains(QStringLiteral("already exists"));
  }
  // The level of manual raise K (from 1) of the basin without its
  // embankment, whose vectors start about 106.6 up: from 107.35 by 0.85.
  static double ManualLevel(int K) { return 106.5 + 0.85 * K; }
  // The raise box's entries.
  QStringList Listed() const {
    QStringList listed;
    for (int i = 0; i < Form->cbxRaise->count(); ++i) listed << Form->cbxRaise->itemText(i);
    return listed;
  }
};

class MainWindowManualRaiseTo : public MainWindowManualRaise, public ::testing::WithParamInterface<double> {};

TEST_P(MainWindowManualRaiseTo, TheRaiseReportedIsWhatTheTerrainGained) {
  const double level = GetParam();
  RaiseEmbankment();
  RaiseTo(level);
  SetMode(drmManual);
  const double before = TerrainVolume();
  Run();
  EXPECT_TRUE(Scripted().Asked().empty());
  ASSERT_EQ(Results().Count(), 1);
  const double gained = TerrainVolume() - before, reported = Results().FinalRaise()->Volume();
  EXPECT_GT(gained, 20000);
  EXPECT_NEAR(reported, gained, 1e-6 * gained);
  EXPECT_NEAR(StoredVolume(), gained, 1e-6 * gained);
}

INSTANTIATE_TEST_SUITE_P(Levels, MainWindowManualRaiseTo,
                         ::testing::Values(112.5, 112.9, 112.92, 112.94, 112.95, 112.96, 112.98, 112.99, 113.0, 114.0),
                         [](const ::testing::TestParamInfo<double>& Info) {
                           return "At" + QString::number(Info.param, 'f', 2).replace('.', '_').toStdString();
                         });

// Clear Deposition Results, then a manual run to another elevation into the
// same result file ("Overwrite file"): the run starts from the ground the
// first one started from, and lays what a run to that elevation lays in a
// fresh window, bit for bit. Here the fresh window's run is the first one.
struct TRunAfterClearing {
  const char* Name;
  double Fresh, Between;
};

class MainWindowManualRaiseAfterClearing : public MainWindowManualRaise,
                                           public ::testing::WithParamInterface<TRunAfterClearing> {
 protected:
  struct TOutcome {
    std::vector<uint8_t> Raise;
    std::vector<double> Nodes;
  };
  TOutcome Outcome() const {
    TOutcome outcome;
    if (Results().Count() == 1) {
      TMemoryStream stream;
      Results().FinalRaise()->StreamData(rwWrite, CurrentFileVersion(), stream);
      outcome.Raise = stream.Bytes();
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
  // Deposition | Results | Clear Deposition Results, then the run to Level
  // over the result file it reset.
  void ClearAndRunTo(double Level) {
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"),
                                   QStringLiteral("Clear Deposition Results")}));
    ASSERT_EQ(Results().Count(), 0);
    RaiseTo(Level);
    // The project named after the result file the reset forgot: the run
    // asks for a file, given the same one, which exists.
    Scripted().AnswerSave(ResultFile());
    Scripted().AnswerTask({TFileResult::mrOverwrite});
    Run();
    for (const TAskedDialog& asked : Scripted().Asked())
      EXPECT_FALSE(asked.Text.startsWith(QStringLiteral("No tailings were deposited"))) << asked.Text.toStdString();
  }
};

TEST_P(MainWindowManualRaiseAfterClearing, RunsFromTheGroundAsAFreshWindowDoes) {
  const TRunAfterClearing& row = GetParam();
  RaiseEmbankment();
  SetMode(drmManual);
  const std::vector<double> ground = Ground();
  RaiseTo(row.Fresh);
  Run();
  const TOutcome fresh = Outcome();
  ASSERT_FALSE(fresh.Raise.empty());

  ClearAndRunTo(row.Between);
  ASSERT_EQ(Results().Count(), 1);
  ClearAndRunTo(row.Fresh);
  ASSERT_EQ(Results().Count(), 1);
  const TOutcome again = Outcome();
  EXPECT_TRUE(again.Raise == fresh.Raise);
  EXPECT_TRUE(again.Nodes == fresh.Nodes);

  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"),
                                 QStringLiteral("Clear Deposition Results")}));
  EXPECT_TRUE(Ground() == ground) << "the surface is back on its ground";
}

INSTANTIATE_TEST_SUITE_P(Levels, MainWindowManualRaiseAfterClearing,
                         ::testing::Values(TRunAfterClearing{"HigherAfterTheTop", 114.0, 113.0},
                                           TRunAfterClearing{"TheTopAfterHigher", 113.0, 114.0},
                                           TRunAfterClearing{"HigherAfterBelowTheTop", 114.0, 112.94}),
                         [](const ::testing::TestParamInfo<TRunAfterClearing>& Info) { return Info.param.Name; });

// The saved basin opened through File | Open, the manual sequence mode
// chosen and each vector's deposition elevation typed on the sequence page,
// then Run: the raise is laid, and it is what the terrain gained. Its pond is
// held at the volume its table gives, converged per raise; about the crest
// the search ends on a pass whose data close its bracket, and that pass is
// the raise. The volumes at 112.5, 112.95 and 113 are those the raise
// reported in a program that then left the terrain as it was (0 where the
// row gives none).
struct TSavedRaise {
  const char* Level;
  double Reported;
};
void PrintTo(const TSavedRaise& Row, std::ostream* Out) { *Out << Row.Level << " m"; }

class MainWindowManualRaiseSavedBasin : public MainWindowManualRaise,
                                        public ::testing::WithParamInterface<TSavedRaise> {};

TEST_P(MainWindowManualRaiseSavedBasin, TheRaiseIsLaidAsReported) {
  const TSavedRaise& row = GetParam();
  const QString project = Dir.File(QStringLiteral("saved-basin.vsk"));
  ASSERT_TRUE(QFile::copy(qEnvironmentVariable("VESK_SOURCE_ROOT") + QStringLiteral("/tests/data/basin-manual-113.vsk"),
                          project));
  ASSERT_TRUE(QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner));
  Scripted().AnswerOpen({project});
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Open")}));
  ASSERT_TRUE(Scripted().Asked().empty()) << Scripted().Asked().front().Text.toStdString();
  ASSERT_EQ(Form->FilesMenu()->DataFileName(), project);
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Run Mode"), QStringLiteral("Manual - Sequence")}));
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Vector Sequence")}));
  const TDepositionVectorsList& sequence = *Form->ModelTD()->DepositionVectorArray->VectorSequence;
  ASSERT_GT(sequence.Count(), 0);
  for (int record = 1; record <= sequence.Count(); ++record)
    ASSERT_TRUE(User::TypeCell(*Form->DataGrid, record, 1, QString::fromLatin1(row.Level)));
  // Kept in single precision.
  for (int i = 0; i < sequence.Count(); ++i)
    ASSERT_EQ(sequence.Entry(i)->Elevation(), static_cast<float>(std::atof(row.Level)));
  const double before = TerrainVolume();
  Run();
  for (const TAskedDialog& asked : Scripted().Asked()) ADD_FAILURE() << asked.Text.toStdString();
  ASSERT_EQ(Results().Count(), 1);
  const double gained = TerrainVolume() - before, reported = Results().FinalRaise()->Volume();
  EXPECT_GT(gained, 25000);
  EXPECT_NEAR(reported, gained, 1e-9 * gained);
  if (row.Reported > 0) {
    EXPECT_NEAR(reported, row.Reported, 0.005);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, MainWindowManualRaiseSavedBasin,
                         ::testing::Values(TSavedRaise{"112.5", 28321.77}, TSavedRaise{"112.95", 29475.58},
                                           TSavedRaise{"113", 29603.76}, TSavedRaise{"114", 0}),
                         [](const ::testing::TestParamInfo<TSavedRaise>& Info) {
                           return "At" + QString::fromLatin1(Info.param.Level).replace('.', '_').toStdString();
                         });

// Manual raises at a write interval: Deposition | Settings, "Result File",
// Write Interval N; seven manual raises to rising elevations, each with
// Deposition | Run; the result file opened again through Deposition |
// Results. Every raise reopens, the raise box lists every raise under its
// own number (each manual raise is its run's last, which has its record
// whatever the interval), and each entry shows the terrain its raise left.
class MainWindowManualRaiseInterval : public MainWindowManualRaise, public ::testing::WithParamInterface<int> {};

TEST_P(MainWindowManualRaiseInterval, EveryRaiseReopensUnderItsOwnNumber) {
  const int every = GetParam();
  SetWriteInterval(every);
  RaiseEmbankment();
  SetMode(drmManual);
  // The terrain each raise left, by its number.
  std::vector<std::vector<double>> terrains{Terrain()};
  for (int k = 1; k <= 7; ++k) {
    SCOPED_TRACE(k);
    RaiseTo(107 + 0.85 * k);
    Run();
    ASSERT_EQ(Results().Count(), k);
    terrains.push_back(Terrain());
  }
  Scripted().Reset();
  Scripted().AnswerOpen({ResultFile()});
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"),
                                 QStringLiteral("Open Deposition Result File")}));
  EXPECT_TRUE(Scripted().Asked().empty()) << Scripted().Asked().front().Text.toStdString();
  EXPECT_EQ(Results().Count(), 7);
  QStringList expected{QStringLiteral("0")};
  for (int k = 1; k <= 7; ++k) expected << QString::number(k);
  EXPECT_EQ(Listed(), expected);
  for (int i = 1; i < Form->cbxRaise->count(); ++i) {
    const int raise = Form->cbxRaise->itemText(i).toInt();
    SCOPED_TRACE(raise);
    ASSERT_TRUE(User::Choose(*Form->cbxRaise, Form->cbxRaise->itemText(i)));
    EXPECT_TRUE(Terrain() == terrains[static_cast<std::size_t>(raise)]) << "the terrain of raise " << raise;
  }
}

INSTANTIATE_TEST_SUITE_P(Intervals, MainWindowManualRaiseInterval, ::testing::Values(1, 2, 3, 7));

// A run goes on from the terrain of the last raise, whatever is shown: at a
// write interval, five manual raises of the basin (each with Deposition |
// Run), then raise 1 chosen in the raise box, or the result file opened
// again through Deposition | Results (its last entry shown), then one more
// run: a manual raise, or an automatic run that keeps the results ("Yes" to
// retain them, into a file of its own). Every raise reports the volume,
// cumulative volume and date of the same raises made in one go in a fresh
// window, the terrain after the run is that window's, and the entry of each
// raise the run added shows it.
struct TGoOnRow {
  const char* Name;
  int Every;
  bool Reopen;     // the result file opened again (else raise 1 chosen)
  bool Automatic;  // an automatic run keeping the results (else a manual raise)
};
void PrintTo(const TGoOnRow& Row, std::ostream* Out) { *Out << Row.Name; }

class MainWindowManualRaiseGoOn : public MainWindowManualRaise, public ::testing::WithParamInterface<TGoOnRow> {
 protected:
  struct TOutcome {
    std::vector<double> Volume, Cumulative, Date;
    std::vector<double> Terrain;
    // The terrain each entry of a raise the last run added shows.
    std::vector<std::pair<QString, std::vector<double>>> Added;
  };
  // The five raises, the detour when Detour, then the run going on.
  void Make(const TGoOnRow& Row, bool Detour, TOutcome& Outcome) {
    SetWriteInterval(Row.Every);
    SetMode(drmManual);
    for (int k = 1; k <= 5; ++k) {
      SCOPED_TRACE(k);
      RaiseTo(ManualLevel(k));
      Run();
      ASSERT_EQ(Results().Count(), k);
      for (const TAskedDialog& asked : Scripted().Asked()) ADD_FAILURE() << asked.Text.toStdString();
      Scripted().Reset();
    }
    if (Detour && Row.Reopen) {
      Scripted().AnswerOpen({ResultFile()});
      ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"),
                                     QStringLiteral("Open Deposition Result File")}));
      ASSERT_EQ(Results().Count(), 5);
    } else if (Detour) {
      ASSERT_TRUE(User::Choose(*Form->cbxRaise, QStringLiteral("1")));
      ASSERT_EQ(Results().RaiseIndex(), 0);
    }
    // A result file the window did not go on in is asked for again: it
    // exists, and another is chosen.
    const bool asked = Row.Automatic || (Detour && Row.Reopen);
    if (Row.Automatic) {
      ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Run Mode"),
                                     QStringLiteral("Automatic - Sequence")}));
      // The mode changed the data: not saved before the run.
      Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerDontSave)});
      Scripted().Answer(mrYes);
    } else {
      RaiseTo(ManualLevel(6));
    }
    if (asked) {
      Scripted().AnswerSave(Dir.File(QStringLiteral("basin-going-on.res")));
      Scripted().AnswerTask({TFileResult::mrSelectFile});
    }
    const int before = Results().Count();
    Run();
    EXPECT_TRUE(Scripted().AllAnswered());
    for (const TAskedDialog& question : Scripted().Asked())
      if (!IsRunQuestion(question.Text)) ADD_FAILURE() << question.Text.toStdString();
    Scripted().Reset();
    ASSERT_GT(Results().Count(), before);
    for (int i = 0; i < Results().Count(); ++i) {
      const TRaiseFill& raise = *Results().Raise(i);
      Outcome.Volume.push_back(raise.Volume());
      Outcome.Cumulative.push_back(raise.VolumeCumlative());
      Outcome.Date.push_back(raise.EndDate);
    }
    Outcome.Terrain = Terrain();
    for (int raise = before + 1; raise <= Results().Count(); ++raise) {
      const QString entry = QString::number(raise);
      if (!Listed().contains(entry)) continue;
      ASSERT_TRUE(User::Choose(*Form->cbxRaise, entry));
      Outcome.Added.emplace_back(entry, Terrain());
    }
  }
};

TEST_P(MainWindowManualRaiseGoOn, TheRunGoesOnFromTheLastRaise) {
  const TGoOnRow& row = GetParam();
  TOutcome oneGo, goneOn;
  Make(row, false, oneGo);
  if (HasFatalFailure()) return;
  // A fresh window for the raises made with the detour.
  Form.reset();
  for (const QString& name : {ResultFile(), Dir.File(QStringLiteral("basin-going-on.res"))}) QFile::remove(name);
  Scripted().Reset();
  SetUp();
  Make(row, true, goneOn);
  if (HasFatalFailure()) return;
  ASSERT_EQ(goneOn.Volume.size(), oneGo.Volume.size());
  for (std::size_t i = 0; i < oneGo.Volume.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "raise " << i + 1);
    EXPECT_EQ(goneOn.Volume[i], oneGo.Volume[i]);
    EXPECT_EQ(goneOn.Cumulative[i], oneGo.Cumulative[i]);
    EXPECT_EQ(goneOn.Date[i], oneGo.Date[i]);
  }
  EXPECT_TRUE(goneOn.Terrain == oneGo.Terrain) << "the terrain after the run";
  // The last run's last raise has its entry, whatever the interval.
  ASSERT_FALSE(goneOn.Added.empty());
  EXPECT_EQ(goneOn.Added.back().first, QString::number(goneOn.Volume.size()));
  for (const auto& [entry, terrain] : goneOn.Added) {
    SCOPED_TRACE(entry.toStdString());
    const auto same = std::find_if(oneGo.Added.begin(), oneGo.Added.end(),
                                   [&](const auto& Shown) { return Shown.first == entry; });
    ASSERT_NE(same, oneGo.Added.end());
    EXPECT_TRUE(terrain == same->second);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Detours, MainWindowManualRaiseGoOn,
    ::testing::Values(TGoOnRow{"Every1Raise1Shown", 1, false, false}, TGoOnRow{"Every1Reopened", 1, true, false},
                      TGoOnRow{"Every2Raise1Shown", 2, false, false}, TGoOnRow{"Every2Reopened", 2, true, false},
                      TGoOnRow{"Every3Raise1Shown", 3, false, false}, TGoOnRow{"Every3Reopened", 3, true, false},
                      TGoOnRow{"Every7Raise1Shown", 7, false, false}, TGoOnRow{"Every7Reopened", 7, true, false},
                      TGoOnRow{"Every3Raise1ShownThenAutomatic", 3, false, true},
                      TGoOnRow{"Every3ReopenedThenAutomatic", 3, true, true}),
    [](const ::testing::TestParamInfo<TGoOnRow>& Info) { return std::string(Info.param.Name); });

// A result file whose last raise has no record, as an earlier version left
// five manual raises at a write interval of 3 (records of raises 1 and 4,
// numbered 1 and 2), opened through Deposition | Results: its last entry,
// raise 4, is shown. A manual raise is refused, saying why, and nothing
// changes (the raises, the terrain shown, the file); an automatic run that
// does not keep the results ("No" to retaining them) runs from the ground.
TEST_F(MainWindowManualRaise, ARunIsRefusedWhenTheLastRaiseCannotBeShown) {
  SetWriteInterval(3);
  SetMode(drmManual);
  for (int k = 1; k <= 5; ++k) {
    RaiseTo(ManualLevel(k));
    Run();
    ASSERT_EQ(Results().Count(), k);
  }
  Scripted().Reset();
  ASSERT_TRUE(ResultFileRecords::KeepRecords(ResultFile(), {{1, 1}, {4, 2}}));
  Scripted().AnswerOpen({ResultFile()});
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"),
                                 QStringLiteral("Open Deposition Result File")}));
  EXPECT_TRUE(Scripted().Asked().empty()) << Scripted().Asked().front().Text.toStdString();
  ASSERT_EQ(Results().Count(), 5);
  EXPECT_EQ(Listed(), (QStringList{"0", "1", "4"}));
  EXPECT_EQ(Results().RaiseIndex(), 3);
  Scripted().Reset();

  const std::vector<double> shown = Terrain();
  const QByteArray file = ReadFileBytes(ResultFile());
  RaiseTo(ManualLevel(6));
  Scripted().Answer(mrOk);
  Run();
  const std::vector<TAskedDialog> asked = Scripted().Asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked.front().Text,
            QStringLiteral("Raise 5, the last raise, is not shown, and the result file \"basin.res\" holds no record "
                           "of its terrain: the run would lay its raise on another terrain, so it is not started. An "
                           "automatic run that does not keep the results starts again from the ground."));
  EXPECT_EQ(Results().Count(), 5);
  EXPECT_TRUE(Terrain() == shown);
  EXPECT_EQ(ReadFileBytes(ResultFile()), file);
  EXPECT_TRUE(Form->actRun->isEnabled());
  Scripted().Reset();

  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Run Mode"),
                                 QStringLiteral("Automatic - Sequence")}));
  // The mode changed the data: not saved before the run. The results not
  // kept; the file exists, and another is chosen.
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerDontSave)});
  Scripted().Answer(mrNo);
  Scripted().AnswerTask({TFileResult::mrSelectFile});
  Scripted().AnswerSave(Dir.File(QStringLiteral("basin-again.res")));
  Run();
  for (const TAskedDialog& question : Scripted().Asked())
    if (!IsRunQuestion(question.Text)) ADD_FAILURE() << question.Text.toStdString();
  EXPECT_TRUE(Scripted().AllAnswered());
  Scripted().Reset();
  EXPECT_GT(Results().Count(), 0);
  EXPECT_EQ(Listed().back(), QString::number(Results().Count())) << "the run's last raise has its entry";
}

}  // namespace MainWindowManualRaiseTest
