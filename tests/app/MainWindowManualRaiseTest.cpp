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
#include <cmath>
#include <cstdlib>
#include <ostream>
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
// Results. Every raise reopens, the raise box lists the raises that have a
// record under their own numbers (the first, then every N), and each entry
// shows the terrain its raise left.
class MainWindowManualRaiseInterval : public MainWindowManualRaise, public ::testing::WithParamInterface<int> {};

TEST_P(MainWindowManualRaiseInterval, EveryRaiseReopensUnderItsOwnNumber) {
  const int every = GetParam();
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
      QTest::keyClicks(edit, QString::number(every));
      edit->interpretText();
      ASSERT_TRUE(User::Button(Dialog, QStringLiteral("Ok")));
    });
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Settings")}));
  }
  ASSERT_TRUE(met);
  ASSERT_EQ(Form->FileResultTD()->Interval.IterationWriteInterval, every);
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
  for (int k = 1; k <= 7; k += every) expected << QString::number(k);
  QStringList listed;
  for (int i = 0; i < Form->cbxRaise->count(); ++i) listed << Form->cbxRaise->itemText(i);
  EXPECT_EQ(listed, expected);
  for (int i = 1; i < Form->cbxRaise->count(); ++i) {
    const int raise = Form->cbxRaise->itemText(i).toInt();
    SCOPED_TRACE(raise);
    ASSERT_TRUE(User::Choose(*Form->cbxRaise, Form->cbxRaise->itemText(i)));
    EXPECT_TRUE(Terrain() == terrains[static_cast<std::size_t>(raise)]) << "the terrain of raise " << raise;
  }
}

INSTANTIATE_TEST_SUITE_P(Intervals, MainWindowManualRaiseInterval, ::testing::Values(1, 2, 3, 7));

}  // namespace MainWindowManualRaiseTest
