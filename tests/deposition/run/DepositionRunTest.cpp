// Whole deposition runs over a model document: an automatic run raises a
// flat box lift by lift (tonnages, dates and rates of rise by hand) into its
// result file; cancels keep what was stored and let the next run go on; a
// manual run appends one raise per run; a target run splits the raise that
// passes a target and stops at the maximum; a run without a result file.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/SysUtils.h"
#include "deposition/run/PondDefinedVol.h"
#include "deposition/run/SettingsTDRun.h"
#include "tests/support/ExternalProgram.h"

#include "tests/deposition/run/DepositionRunTestSupport.h"

namespace DepositionRunTest {

class DepositionRun : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }
  void TearDown() override { Scripted().Reset(); }
};

// A 100 m box, lifts of 10 m: rho A dH = 1.5e5 t a raise (the walls 0.01
// outside add 0.05 m3 a metre of wall: 30 t), 150 days at 1000 t a day.
constexpr double RaiseTonnage = 1.5 * (100 * 100 * 10 + 4 * 100 * 0.05);
constexpr double RaiseDays = RaiseTonnage / 1000;

TEST_F(DepositionRun, AutomaticRunRaisesTheBoxLiftByLift) {
  THarness h;
  h.Box(0, 100, 10);
  h.AddVector(50.3, 49.7);
  h.UseClimbs();
  h.Run(drmAutomatic);

  EXPECT_EQ(h.Doc->RunData()->RunMode(), drmAutomatic);
  ASSERT_EQ(h.Results().Count(), 5) << "lift 0 is the floor: no volume, not kept";
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const TRaiseFill* raise = h.Results().Raise(i);
    EXPECT_NEAR(raise->TotalTonnage(), RaiseTonnage, 1);
    EXPECT_NEAR(raise->TonnageCumulative(), (i + 1) * RaiseTonnage, 1);
    EXPECT_NEAR(raise->EndDate, Start + (i + 1) * RaiseDays, 1e-3);
    EXPECT_NEAR(raise->FillTime(), RaiseDays, 1e-3);
    // 10 m in 150 days: 24.35 m a year.
    EXPECT_NEAR(raise->ROR(raise->TotalFill), 10 / RaiseDays * 365.25, 1e-3);
    EXPECT_NEAR(raise->Area, 100 * 100, 100 * 100 * 1e-3) << "the area the raise changed";
  }
  EXPECT_EQ(h.Results().RaiseIndex(), 4);
  EXPECT_EQ(h.Z(50, 50), 50);
  EXPECT_EQ(h.Updates, 6) << "per sequence: lift 0's sequence is valid but deposits nothing";
  EXPECT_TRUE(h.Status.contains(QStringLiteral("Running Deposition Model")));

  // The file holds a record per raise and reads back as the run left it.
  EXPECT_EQ(h.Records(), QStringList({"0", "1", "2", "3", "4", "5"}));
  THarness other;
  ASSERT_TRUE(other.File->LoadResults(h.File->FileName()));
  ASSERT_EQ(other.Results().Count(), 5);
  EXPECT_NEAR(other.Results().FinalRaise()->TonnageCumulative(), 5 * RaiseTonnage, 1);
  EXPECT_NEAR(other.Results().FinalRaise()->EndDate, Start + 5 * RaiseDays, 1e-3);
}

TEST_F(DepositionRun, CancelStopsBeforeTheNextRaiseAndTheNextRunGoesOn) {
  THarness h;
  h.Box(0, 100, 10);
  h.AddVector(50.3, 49.7);
  h.UseClimbs();
  h.OnUpdate = [&](int Update) {
    if (Update == 3) h.Doc->RunData()->SetRunMode(drmAutomaticCancel);  // lift 2
  };
  h.Run(drmAutomatic);
  EXPECT_EQ(h.Doc->RunData()->RunMode(), drmAutomatic) << "back to automatic";
  ASSERT_EQ(h.Results().Count(), 2) << "the raise in progress is completed and stored";
  EXPECT_EQ(h.Z(50, 50), 20);
  EXPECT_EQ(h.Records(), QStringList({"0", "1", "2"}));
  THarness read;
  ASSERT_TRUE(read.File->LoadResults(h.File->FileName()));
  EXPECT_EQ(read.Results().Count(), 2);

  // The next run starts a new file from where the surface stands: the lifts
  // already filled deposit nothing and are not kept.
  h.OnUpdate = nullptr;
  h.File->ResetFile();
  h.File->SetFileName(h.Dir.File(QStringLiteral("next.res")));
  h.File->SetSaveOption(fsoCreate);
  h.Run(drmAutomatic);
  ASSERT_EQ(h.Results().Count(), 5);
  EXPECT_EQ(h.Z(50, 50), 50);
  EXPECT_NEAR(h.Results().FinalRaise()->TonnageCumulative(), 5 * RaiseTonnage, 1);
}

TEST_F(DepositionRun, ImmediateCancelSkipsTheRestOfTheRaise) {
  // Two boxes, one sequence each. A cancel at once after the first sequence
  // of lift 2 (updates 1-2 are lift 0's, 3-4 lift 1's) leaves the second box
  // at lift 1.
  THarness h;
  h.Box(0, 100, 10);
  h.Box(200, 100, 10);
  h.AddVector(50.3, 49.7, 1);
  h.AddVector(250.3, 49.7, 2);
  h.UseClimbs();
  h.OnUpdate = [&](int Update) {
    if (Update == 5) h.Doc->RunData()->SetRunMode(drmAutomaticCancelImmediate);
  };
  h.Run(drmAutomatic);
  EXPECT_EQ(h.Doc->RunData()->RunMode(), drmAutomatic);
  ASSERT_EQ(h.Results().Count(), 2);
  EXPECT_EQ(h.Results().Raise(1)->SequenceFillArray.size(), 1u);
  EXPECT_EQ(h.Z(50, 50), 20);
  EXPECT_EQ(h.Z(250, 50), 10);
  EXPECT_NEAR(h.Results().FinalRaise()->TonnageCumulative(), 3 * RaiseTonnage, 2);
}

TEST_F(DepositionRun, ManualRunsAppendOneRaiseEach) {
  THarness h;
  h.Box(0, 100, 10);
  TClimbVector* vector = h.AddVector(50.3, 49.7);
  h.UseClimbs();
  for (double elevation : {10.0, 25.0}) {
    vector->SetManualElevation(static_cast<float>(elevation));
    h.Run(drmManual);
    EXPECT_EQ(h.Doc->RunData()->RunMode(), drmManual);
    EXPECT_EQ(h.Z(50, 50), elevation);
  }
  ASSERT_EQ(h.Results().Count(), 2);
  EXPECT_NEAR(h.Results().Raise(1)->TotalTonnage(), 1.5 * RaiseTonnage, 1);
  EXPECT_EQ(h.Records(), QStringList({"0", "1", "2"}));
  THarness read;
  ASSERT_TRUE(read.File->LoadResults(h.File->FileName()));
  ASSERT_EQ(read.Results().Count(), 2);
  EXPECT_NEAR(read.Results().FinalRaise()->TonnageCumulative(), 2.5 * RaiseTonnage, 1);

  // A lift run in the raise mode completes its one raise.
  vector->SetManualElevation(30);
  h.Run(drmManualLift);
  EXPECT_EQ(static_cast<int>(h.Doc->RunData()->RunMode()), static_cast<int>(drmManual));
  EXPECT_EQ(h.Results().Count(), 3);
}

TEST_F(DepositionRun, TargetRunSplitsTheRaiseThenRunsTheLiftInFull) {
  // Targets at 2.5 raises and at 4 raises, the second the maximum: raises
  // 1 and 2, lift 3 split at the first target and then completed, lift 4
  // (already within the tolerance of the second target: kept as it is), and
  // the run stops at the maximum.
  THarness h;
  h.Box(0, 100, 10);
  h.AddVector(50.3, 49.7);
  h.UseClimbs();
  TListTonnage& targets = *h.Doc->ListTonnage;
  targets.Add(2.5 * RaiseTonnage);
  targets.Add(4 * RaiseTonnage);
  targets.SetTargetActive(true);
  targets.SetMaxTonnageActive(true);
  h.Run(drmAutomatic);

  ASSERT_EQ(h.Results().Count(), 5);
  const double expected[] = {1, 2, 2.5, 3, 4};
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(h.Results().Raise(i)->TonnageCumulative(), expected[i] * RaiseTonnage, targets.Tolerance()) << i;
  EXPECT_EQ(h.Z(50, 50), 40);
  EXPECT_EQ(h.Updates, 5) << "per stored raise";
  EXPECT_EQ(h.Doc->RunData()->RunMode(), drmAutomatic);
}

// The run's video as the main window records it: a first frame when the
// run starts, one per update of the run's sink (the summary step) and a
// final frame at the end, saved under the result file's name. PIL reads the
// frames and their delays.
TEST_F(DepositionRun, RunVideoHasAFramePerUpdateAndTheFirstAndLast) {
  THarness h;
  h.Box(0, 100, 10);
  h.AddVector(50.3, 49.7);
  h.UseClimbs();
  TSettingsTDRun& settings = *h.Surface->RunOptions();
  settings.Video->Checked = true;
  settings.Video->Confirm = false;
  settings.Video->Data->Value = 30;
  settings.Video->Data->ValueFinal = 200;
  settings.Initialise(h.Dir.Path());
  ASSERT_NE(settings.Video->Video, nullptr);
  int frames = 0;
  const auto frame = [&] {
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(QColor(40 * frames % 256, 100, 200));
    settings.Video->Video->AddImage(image, 0);
    ++frames;
  };
  frame();
  h.OnUpdate = [&](int) { frame(); };
  h.Run(drmAutomatic);
  // Updated per sequence: one a lift, the floor's (which deposits nothing)
  // too.
  ASSERT_EQ(h.Updates, 6);
  settings.Video->SetIsFinalFrame(true);
  frame();
  const QString file = settings.Video->FileName(QStringLiteral("run"));
  settings.Finalise(QStringLiteral("run"));
  ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();

  const QString python = PythonWith("PIL");
  if (python.isEmpty()) GTEST_SKIP() << "python3-pil is not installed";
  const TProgramResult result = RunProgram(
      python, {QStringLiteral("-c"),
               QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nd = []\n"
                              "for i in range(im.n_frames):\n    im.seek(i)\n    d.append(str(im.info['duration']))\n"
                              "print(im.n_frames, ' '.join(d))\n"),
               file});
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  // Milliseconds as set, through the GIF's hundredths and back.
  EXPECT_EQ(result.Output.trimmed(), QStringLiteral("8 30 30 30 30 30 30 30 200"));
}

TEST_F(DepositionRun, WithoutAResultFileNothingIsWritten) {
  THarness h;
  h.Box(0, 100, 10);
  h.AddVector(50.3, 49.7);
  h.UseClimbs();
  h.File->SetFileName(QString());
  h.File->SetSaveOption(fsoDontSave);
  h.Run(drmAutomatic);
  EXPECT_EQ(h.Results().Count(), 5);
  EXPECT_EQ(h.Doc->RunData()->RunMode(), drmAutomatic);

  // A cancelled choice of file: nothing is prepared and nothing runs.
  THarness cancelled;
  cancelled.Box(0, 100, 10);
  cancelled.AddVector(50.3, 49.7);
  cancelled.UseClimbs();
  cancelled.File->SetSaveOption(fsoCancel);
  cancelled.Run(drmAutomatic);
  EXPECT_EQ(cancelled.Results().Count(), 0);
}

TEST_F(DepositionRun, PondByVolumeEndsAtTheTablesVolume) {
  // Two boxes of 100 m, one vector each; the table asks 2 x 10^4 m3 at
  // every tonnage. The deposit is level, so the pond stands V / (2 A) above
  // it in both boxes: one plane per box, each flooded once.
  struct TCase {
    const char* Name;
    bool SequencePonds;
  };
  for (const TCase& c : {TCase{"per raise", false}, TCase{"per sequence", true}}) {
    SCOPED_TRACE(c.Name);
    THarness h;
    h.Box(0, 100, 10);
    h.Box(200, 100, 10);
    h.AddVector(50.3, 49.7);
    h.AddVector(250.3, 49.7);
    h.UseClimbs();
    h.Record->Elevations = {0, 30};  // lifts of 6 m
    TDepositionPond& pond = *h.Doc->DepositionPond();
    pond.SetPondControl(pcVolume);
    pond.SetGeneratePond(true);
    pond.RaisePond.SetData(true, false, false, 1.0);
    pond.SeqPond.SetData(c.SequencePonds, false, false, 1.0);
    pond.DefinedVol->Add(std::make_unique<TPondDefinedVol>(0, 2e4));
    pond.DefinedVol->Add(std::make_unique<TPondDefinedVol>(1e9, 2e4));
    h.Run(drmAutomatic);

    ASSERT_EQ(h.Results().Count(), 5);
    TListSurfacePlaneVol* ponds = h.Results().ActivePonds();
    ASSERT_NE(ponds, nullptr);
    ASSERT_EQ(ponds->Count(), 2) << "one plane per box";
    EXPECT_NEAR(ponds->MaxVol(), 2e4, pond.DefinedVol->ToleranceVol());
    EXPECT_NEAR(ponds->Plane(0)->GetElevationPlane(), 30 + 1, 0.05);
    EXPECT_NEAR(ponds->Plane(1)->GetElevationPlane(), 30 + 1, 0.05);
    EXPECT_TRUE(std::isnan(pond.PondElevDefinedVol()) || c.SequencePonds) << "reset after a raise-level convergence";
    if (!c.SequencePonds) {
      const TRaiseFill* last = h.Results().FinalRaise();
      ASSERT_TRUE(last->HasPondData());
      EXPECT_NEAR(last->PondVol(), 2e4, pond.DefinedVol->ToleranceVol());
      EXPECT_EQ(h.Results().SequencePonds->Count(), 0);
    } else {
      // One sequence a raise (both vectors share their order): a record for
      // each that deposited, none left by the passes taken back.
      EXPECT_EQ(h.Results().SequencePonds->Count(), 5);
    }
  }
}

}  // namespace DepositionRunTest

namespace DepositionRunTest {

// An iteration that stops at its limit keeps its last trial and says so:
// the raise's note names what was asked, what was reached and the trials
// used; the status line shows it and the printed report gives it a column.
TEST_F(DepositionRun, RunsSayWhenAnIterationStopsAtItsLimit) {
  enum TStop { sTarget, sPondRaise, sPondSequence };
  for (TStop stop : {sTarget, sPondRaise, sPondSequence}) {
    SCOPED_TRACE(stop);
    THarness h;
    h.Box(0, 100, 10);
    h.AddVector(50.3, 49.7);
    h.UseClimbs();
    if (stop == sTarget) {
      // No tolerance: the target is never met, the trials run out.
      TListTonnage& targets = *h.Doc->ListTonnage;
      targets.Add(2.5 * RaiseTonnage);
      targets.SetTargetActive(true);
      targets.SetIterations(2);
      targets.SetTolerance(0);
    } else {
      h.Record->Elevations = {0, 30};
      TDepositionPond& pond = *h.Doc->DepositionPond();
      pond.SetPondControl(pcVolume);
      pond.SetGeneratePond(true);
      pond.RaisePond.SetData(true, false, false, 1.0);
      pond.SeqPond.SetData(stop == sPondSequence, false, false, 1.0);
      pond.DefinedVol->Add(std::make_unique<TPondDefinedVol>(0, 2e4));
      pond.DefinedVol->Add(std::make_unique<TPondDefinedVol>(1e9, 2e4));
      pond.DefinedVol->SetMaxIterations(2);
      pond.DefinedVol->SetToleranceVol(0);
      pond.DefinedVol->SetToleranceElev(0);
    }
    h.Run(drmAutomatic);

    TListRaiseFill& results = h.Results();
    ASSERT_GE(results.Count(), 3);
    const TRaiseFill* noted = results.Raise(2);
    ASSERT_EQ(noted->Notes.size(), 1);
    const QString& note = noted->Notes.first();
    switch (stop) {
      case sTarget:
        EXPECT_EQ(note, QStringLiteral("Target tonnage %1 not reached in 3 trials: the raise holds %2 (the last "
                                       "trial is kept).")
                            .arg(FormatFloat(QStringLiteral("#,##0"), 2.5 * RaiseTonnage),
                                 FormatFloat(QStringLiteral("#,##0"), noted->TonnageCumulative())));
        EXPECT_TRUE(results.Raise(1)->Notes.isEmpty()) << "a raise below the target is not iterated";
        break;
      case sPondRaise:
        EXPECT_EQ(note, QStringLiteral("Pond volume 20,000 not reached in 2 passes: the ponds hold %1 at elevation "
                                       "%2 (the last pass is kept).")
                            .arg(FormatFloat(QStringLiteral("#,##0"), noted->PondVol()),
                                 FormatFloat(QStringLiteral("#,##0.00"), noted->PondElevation())));
        break;
      case sPondSequence:
        EXPECT_TRUE(note.startsWith(QStringLiteral("Sequence 1: Pond volume 20,000 not reached in 2 passes: the "
                                                   "ponds hold ")))
            << note.toStdString();
        break;
    }
    EXPECT_TRUE(h.Status.contains(note));
    const TPrintTable report = results.PrintStrings();
    ASSERT_EQ(static_cast<int>(report.size()), results.Count() + 1);
    EXPECT_EQ(report[0].last(), QStringLiteral("Notes"));
    EXPECT_EQ(report[3].last(), note);
    EXPECT_EQ(report[3].size(), report[0].size());
  }
  // A run that reaches all it was asked prints no notes column.
  THarness plain;
  plain.Box(0, 100, 10);
  plain.AddVector(50.3, 49.7);
  plain.UseClimbs();
  plain.Run(drmAutomatic);
  ASSERT_EQ(plain.Results().Count(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(plain.Results().Raise(i)->Notes.isEmpty());
  EXPECT_NE(plain.Results().PrintStrings()[0].last(), QStringLiteral("Notes"));
}

}  // namespace DepositionRunTest

namespace DepositionRunTest {

// A 100 m box whose walls stand 40 m high at the edge of the terrain: past
// 40 m nothing holds the water. A table asking 10^7 m3 is found beyond the
// ponds' capacity on the first pass of each raise; the pond then stands at
// the walls' top holding what the box holds there (within the volume
// tolerance), the raise goes on, and its note says so. Before, every raise
// climbed 50 m a pass to its iteration limit. The run over the objects finds
// the same spill level and capacity, to the bit.
TEST_F(DepositionRun, APondVolumeTheBasinCannotHoldStandsAtItsCapacity) {
  struct TCase {
    const char* Name;
    bool SequencePonds;
    bool OnObjects;
  };
  std::vector<std::pair<double, double>> capacities;
  for (const TCase& c : {TCase{"per raise", false, false}, TCase{"per sequence", true, false},
                         TCase{"per raise, on the objects", false, true}}) {
    SCOPED_TRACE(c.Name);
    THarness h;
    h.OnObjects = c.OnObjects;
    h.Box(0, 100, 10);
    TListNodeSurface& nodes = *h.Surface->Nodes();
    for (int i = 0; i < nodes.Count(); ++i)
      if (nodes.GetNode(i)->CoOrd.z > 500) nodes.GetNode(i)->CoOrd.z = 40;
    h.AddVector(50.3, 49.7);
    h.UseClimbs();
    h.Record->Elevations = {0, 30};  // lifts of 6 m
    TDepositionPond& pond = *h.Doc->DepositionPond();
    pond.SetPondControl(pcVolume);
    pond.SetGeneratePond(true);
    pond.RaisePond.SetData(true, false, false, 1.0);
    pond.SeqPond.SetData(c.SequencePonds, false, false, 1.0);
    pond.DefinedVol->Add(std::make_unique<TPondDefinedVol>(0, 1e7));
    pond.DefinedVol->Add(std::make_unique<TPondDefinedVol>(1e9, 1e7));
    h.Run(drmAutomatic);

    ASSERT_EQ(h.Results().Count(), 5);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      const TRaiseFill* raise = h.Results().Raise(i);
      ASSERT_EQ(raise->Notes.size(), 1) << raise->Notes.join(QLatin1Char('|')).toStdString();
      const QString& note = raise->Notes.first();
      EXPECT_TRUE(note.contains(QStringLiteral("Pond volume 10,000,000 is more than the ponds can hold: they reach "
                                               "the edge of the terrain at elevation 40.00 holding ")))
          << note.toStdString();
      EXPECT_FALSE(note.contains(QStringLiteral("not reached"))) << "the capacity is reached, not the limit";
    }
    // The box holds 10^4 m2 (and its walls' slivers) above the deposit.
    TListSurfacePlaneVol* ponds = h.Results().ActivePonds();
    ASSERT_NE(ponds, nullptr);
    ASSERT_EQ(ponds->Count(), 1);
    EXPECT_NEAR(ponds->Plane(0)->GetElevationPlane(), 40, 0.1);
    EXPECT_NEAR(ponds->MaxVol(), 1e4 * (40 - 30), 0.02 * 1e4 * (40 - 30));
    if (!c.SequencePonds) capacities.emplace_back(ponds->Plane(0)->GetElevationPlane(), ponds->MaxVol());
  }
  ASSERT_EQ(capacities.size(), 2u);
  EXPECT_EQ(capacities[0], capacities[1]) << "the arrays and the objects stand the pond elsewhere";
}

}  // namespace DepositionRunTest

namespace DepositionRunTest {

// A box with its walls brought down to the floor and a beach falling 2 %
// from two vectors of one sequence: the first raise lifts every triangle of
// the terrain, and each later raise's two node runs find all of them among
// the run's raised already. The ponds half a metre below the vectors, on
// the far corners and seeded on the raise's triangles, the raises and every
// node come out as the run over the objects gives them, to the bit, and so
// does the result file (each record's raise surface is the triangles the
// run marked raised).
TEST_F(DepositionRun, RaisesOverTheWholeTerrainRunOnTheArraysAsOnTheObjects) {
  struct TOutcome {
    std::vector<double> Raises, Nodes;
    int Ponds = 0;
    QByteArray File;
  };
  const auto run = [](bool OnObjects) {
    THarness h;
    h.OnObjects = OnObjects;
    h.Box(0, 100, 10);
    TListNodeSurface& nodes = *h.Surface->Nodes();
    for (int i = 0; i < nodes.Count(); ++i) nodes.GetNode(i)->CoOrd.z = 0;
    h.AddVector(30.3, 49.7);
    h.AddVector(70.3, 49.7);
    h.UseClimbs();
    h.Record->Elevations = {0, 30};
    h.Doc->Profiles->GetDataArray(0)->Slope = 0.02;
    TDepositionPond& pond = *h.Doc->DepositionPond();
    pond.SetGeneratePond(true);
    pond.ElevationControl = pecMax;
    pond.SetMinFreeboard(0.5);
    pond.RaisePond.SetData(true, false, false, 1.0);
    h.Run(drmAutomatic);
    TOutcome outcome;
    for (int i = 0; i < h.Results().Count(); ++i) {
      const TRaiseFill* raise = h.Results().Raise(i);
      outcome.Raises.insert(outcome.Raises.end(),
                            {raise->TonnageCumulative(), raise->Area, raise->EndDate,
                             raise->HasPondData() ? raise->PondVol() : -1.0});
      if (raise->HasPondData()) ++outcome.Ponds;
    }
    for (int i = 0; i < nodes.Count(); ++i) outcome.Nodes.push_back(nodes.GetNode(i)->CoOrd.z);
    QFile file(h.File->FileName());
    if (file.open(QIODevice::ReadOnly)) outcome.File = file.readAll();
    return outcome;
  };
  const TOutcome objects = run(true), arrays = run(false);
  EXPECT_FALSE(objects.File.isEmpty());
  EXPECT_TRUE(arrays.File == objects.File) << "the result files differ";
  ASSERT_EQ(objects.Raises.size(), 5u * 4);
  EXPECT_EQ(objects.Ponds, 5);
  EXPECT_EQ(arrays.Raises, objects.Raises);
  EXPECT_EQ(arrays.Ponds, objects.Ponds);
  EXPECT_EQ(arrays.Nodes, objects.Nodes);
}

}  // namespace DepositionRunTest

namespace DepositionRunTest {

namespace {

// The water below Level over a linear triangle with corner heights Z, in
// closed form: the prism to the mean depth, plus (where corners stand above
// the water) the dry pyramid's share; one wet corner alone holds a pyramid
// of d^3 / ((d - d2)(d - d3)) times a third of the area.
double WaterBelow(double Area, std::array<double, 3> Z, double Level) {
  std::array<double, 3> d{Level - Z[0], Level - Z[1], Level - Z[2]};
  std::sort(d.begin(), d.end(), std::greater<>());
  if (d[2] >= 0) return Area * (d[0] + d[1] + d[2]) / 3;
  if (d[0] <= 0) return 0;
  if (d[1] <= 0) return Area * d[0] * d[0] * d[0] / (3 * (d[0] - d[1]) * (d[0] - d[2]));
  const double dry = -d[2];
  return Area * (d[0] + d[1] + d[2]) / 3 + Area * dry * dry * dry / (3 * (d[0] - d[2]) * (d[1] - d[2]));
}

// The water below Level over the triangles of Elements that Within takes
// (all without it): the basin the water plane covers at that level.
using TWithin = std::function<bool(const TElementSurface&)>;
double WaterBelow(const TListElementSurface& Elements, double Level, const TWithin& Within = nullptr) {
  double sum = 0;
  for (int t = 0; t < Elements.Count(); ++t) {
    const TElementSurface* e = Elements.GetElement(t);
    if (Within && !Within(*e)) continue;
    sum += WaterBelow(e->Area2D(), {e->Node(0)->CoOrd.z, e->Node(1)->CoOrd.z, e->Node(2)->CoOrd.z}, Level);
  }
  return sum;
}

// The level at which that water is Volume, by bisection over [Low, High].
double LevelHolding(const TListElementSurface& Elements, double Volume, double Low, double High,
                    const TWithin& Within = nullptr) {
  while (High - Low > 1e-9) {
    const double mid = (Low + High) / 2;
    (WaterBelow(Elements, mid, Within) < Volume ? Low : High) = mid;
  }
  return (Low + High) / 2;
}

// The pond asks Volume at every tonnage, converged per raise to a cubic
// metre.
void PondAsking(THarness& H, double Volume) {
  TDepositionPond& pond = *H.Doc->DepositionPond();
  pond.SetPondControl(pcVolume);
  pond.SetGeneratePond(true);
  pond.RaisePond.SetData(true, false, false, 1.0);
  pond.DefinedVol->Add(std::make_unique<TPondDefinedVol>(0, Volume));
  pond.DefinedVol->Add(std::make_unique<TPondDefinedVol>(1e9, Volume));
  pond.DefinedVol->SetToleranceVol(1);
  pond.DefinedVol->SetToleranceElev(1e-7);
}

QString Number(double Value) { return FormatFloat(QStringLiteral("#,##0"), Value); }
QString Level(double Value) { return FormatFloat(QStringLiteral("#,##0.00"), Value); }

}  // namespace

// A flat floor at 100 whose edge is the floor itself, 900 m square, and a
// cone deposited in its middle (1 % beach, head 103.29) under a pond asked
// to hold 470,000 m3. The water plane over the terrain holds that about
// 0.86 m above the floor: the pond stands there, the part of the cone below
// it is sub-aqueous, and the raise says the pond passed the terrain's edge
// at 100 and is held as though walled there. Before, the edge at 100 was
// taken for the most the ponds could hold: no pond, the whole raise
// sub-aerial, a note of a capacity of 0.
TEST_F(DepositionRun, APondPastTheTerrainsEdgeStandsWhereThePlaneHoldsItsVolume) {
  constexpr double Asked = 470000;
  std::vector<double> levels;
  for (const bool onObjects : {false, true}) {
    SCOPED_TRACE(onObjects ? "on the objects" : "on the arrays");
    THarness h;
    h.OnObjects = onObjects;
    h.Box(0, 900, 30);
    TListNodeSurface& nodes = *h.Surface->Nodes();
    for (int i = 0; i < nodes.Count(); ++i) nodes.GetNode(i)->CoOrd.z = 100;
    TClimbVector* vector = h.AddVector(450.3, 449.7);
    vector->SetMinElevation(100);
    vector->SetMaxElevation(104);
    h.UseClimbs();
    h.Doc->Profiles->GetDataArray(0)->Slope = 0.01;
    h.Doc->RaiseElevs->Intervals->Items(0) = 1;
    h.Record->Elevations = {100, 103.29};
    PondAsking(h, Asked);
    h.Run(drmAutomatic);

    ASSERT_EQ(h.Results().Count(), 1);
    const TRaiseFill* raise = h.Results().Raise(0);
    TListSurfacePlaneVol* ponds = h.Results().ActivePonds();
    ASSERT_NE(ponds, nullptr);
    ASSERT_EQ(ponds->Count(), 1);
    const double level = ponds->Plane(0)->GetElevationPlane();
    levels.push_back(level);
    EXPECT_NEAR(ponds->MaxVol(), Asked, 1);
    EXPECT_NEAR(level, LevelHolding(*h.Surface->Elements(), Asked, 100, 104), 1e-4);
    EXPECT_NEAR(level, 100.855, 1e-3);
    EXPECT_NEAR(raise->PondVol(), ponds->MaxVol(), 1e-6);
    ASSERT_EQ(raise->Notes.size(), 1) << raise->Notes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(raise->Notes.first(), QStringLiteral("The ponds reach the edge of the terrain at elevation 100.00 and "
                                                   "are held there as though walled: they stand at elevation %1 "
                                                   "holding %2.")
                                        .arg(Level(level), Number(ponds->MaxVol())));
    // The cone's foot lies under water.
    EXPECT_GT(raise->TotalFill.SubAqueousVolume, 0.1 * raise->TotalVolume());
    EXPECT_GT(raise->TotalFill.SubAerialVolume, 0.5 * raise->TotalVolume());
  }
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0], levels[1]) << "the arrays and the objects stand the pond elsewhere";
}

// A pit 100 m square, its floor at 0, inside a rim at 20, the highest
// ground: outside it the terrain falls to 10 at the edge. The water passes
// the rim only at 20, and reaches the edge there too. A volume the pit
// holds stands inside it, where the plane holds it; one the terrain cannot
// hold below its highest node stands at the rim with what the terrain
// holds there (the pit, and the ground outside below 20), and the note
// says so; neither passes the edge.
TEST_F(DepositionRun, APondInAPitStandsInsideItOrAtItsRim) {
  const auto pit = [](THarness& H) {
    TListNodeSurface& nodes = *H.Surface->Nodes();
    TListElementSurface& elements = *H.Surface->Elements();
    constexpr int n = 21;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const double x = 10.0 * i, y = 10.0 * j;
        const double d = std::max(std::fabs(x - 100), std::fabs(y - 100));
        nodes.AddData({x, y, d < 50 ? 0.0 : 20 - (d - 50) * 0.2});
      }
    for (int j = 0; j + 1 < n; ++j)
      for (int i = 0; i + 1 < n; ++i) {
        const int a = j * n + i;
        elements.Add(nodes.GetNode(a), nodes.GetNode(a + 1), nodes.GetNode(a + n + 1));
        elements.Add(nodes.GetNode(a), nodes.GetNode(a + n + 1), nodes.GetNode(a + n));
      }
  };
  struct TCase {
    const char* Name;
    double Asked;
  };
  for (const TCase& c : {TCase{"inside the pit", 3e4}, TCase{"more than the terrain holds", 1e7}}) {
    SCOPED_TRACE(c.Name);
    THarness h;
    pit(h);
    h.AddVector(100.3, 99.7);
    h.UseClimbs();
    h.Doc->RaiseElevs->Intervals->Items(0) = 1;
    h.Record->Elevations = {0, 6};  // a level deposit on the pit's floor
    PondAsking(h, c.Asked);
    h.Run(drmAutomatic);

    ASSERT_EQ(h.Results().Count(), 1);
    const TRaiseFill* raise = h.Results().Raise(0);
    EXPECT_NEAR(h.Z(100, 100), 6, 1e-9);
    TListSurfacePlaneVol* ponds = h.Results().ActivePonds();
    ASSERT_NE(ponds, nullptr);
    ASSERT_EQ(ponds->Count(), 1);
    const double level = ponds->Plane(0)->GetElevationPlane();
    const TListElementSurface& elements = *h.Surface->Elements();
    if (c.Asked < 1e6) {
      // Below the rim the water covers the pit alone (the ground outside
      // below the level lies past the rim).
      const auto inside = [](const TElementSurface& E) {
        const double x = (E.Node(0)->CoOrd.x + E.Node(1)->CoOrd.x + E.Node(2)->CoOrd.x) / 3;
        const double y = (E.Node(0)->CoOrd.y + E.Node(1)->CoOrd.y + E.Node(2)->CoOrd.y) / 3;
        return std::max(std::fabs(x - 100), std::fabs(y - 100)) < 50;
      };
      EXPECT_NEAR(ponds->MaxVol(), c.Asked, 1);
      EXPECT_NEAR(level, LevelHolding(elements, c.Asked, 6, 20, inside), 1e-4);
      EXPECT_LT(level, 20);
      EXPECT_TRUE(raise->Notes.isEmpty()) << raise->Notes.join(QLatin1Char('|')).toStdString();
    } else {
      const double held = WaterBelow(elements, 20);
      EXPECT_EQ(level, 20);
      EXPECT_NEAR(ponds->MaxVol(), held, 1e-6 * held);
      ASSERT_EQ(raise->Notes.size(), 1) << raise->Notes.join(QLatin1Char('|')).toStdString();
      EXPECT_EQ(raise->Notes.first(), QStringLiteral("Pond volume 10,000,000 is more than the ponds can hold: they "
                                                     "reach the edge of the terrain at elevation 20.00 holding %1, "
                                                     "and the pond goes no higher.")
                                          .arg(Number(ponds->MaxVol())));
    }
  }
}

}  // namespace DepositionRunTest
