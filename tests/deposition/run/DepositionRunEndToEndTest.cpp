// End to end without windows: a basin read from LandXML, a closed
// deposition line and a deposition point of two materials, a raise table of
// five lifts and the pond controlled by volume; an automatic run cancelled
// part way, the next automatic run and a manual raise, each with the main
// window's result-file steps, and the result file opened again as a
// project; a run to tonnage targets over the same vectors.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <memory>
#include <vector>

#include "core/Exceptions.h"
#include "core/FileVerify.h"
#include "core/XMLLand.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodeLine.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionVectorsList.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/DepositionRunAutomatic.h"
#include "deposition/run/DepositionRunManual.h"
#include "deposition/run/DepositionRunTarget.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/PondDefinedVol.h"
#include "deposition/run/TargetTonnage.h"
#include "deposition/run/UpdateDepositionRun.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/BasinLandXML.h"
#include "tests/support/TempDir.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

namespace DepositionRunEndToEndTest {

using TDoc = std::shared_ptr<TModelDataVeskTD>;

QString WriteBasin(const TTempDir& Dir) {
  const QString file = Dir.File(QStringLiteral("basin.xml"));
  WriteBasinLandXML(file);
  EXPECT_TRUE(QFile::exists(file));
  return file;
}

constexpr double RateLine = 1500, RatePoint = 500;

struct TProject {
  explicit TProject(const TTempDir& Dir) {
    GlobalModelData = Doc.get();
    TXMLLand xml(rwRead, WriteBasin(Dir), QString(), nullptr);
    EXPECT_EQ(Doc->XMLImport(xml, nullptr).size(), 1u);
    Doc->SurfaceModelArray()->SurfaceTDIndex = 1;
    Doc->SurfaceModelArray()->Remove(0);
    // Five lifts from 103 to 113; a 1:2 slope; two materials.
    Doc->RaiseElevs->Intervals->Items(0) = 5;
    Doc->RaiseElevs->Record(0)->Elevations = {103, 113};
    Doc->SideSlopes->GetDataArray(0)->SetSlope(0.5);
    AddRow(Doc->Materials->GetDataArray(0), RateLine);
    AddRow(dynamic_cast<TMaterial*>(Doc->Materials->AddNew(0)), RatePoint);
    TDepositionLine* line = Doc->DepositionLines->Line(0);
    for (const TCoOrd& c : {TCoOrd(60, 60, 104), TCoOrd(140, 60, 104), TCoOrd(140, 140, 104), TCoOrd(60, 140, 104)})
      line->Add(c);
    line->SetClosed(true);
    line->UpdateDepositionType();
    Doc->DepositionNodes->StringToField(1, 0, QStringLiteral("100"));
    Doc->DepositionNodes->StringToField(1, 1, QStringLiteral("175"));
    Doc->DepositionNodes->StringToField(1, 2, QStringLiteral("105"));
    Doc->DepositionNodes->StringToField(1, DepositionFieldMaterial, QStringLiteral("2"));
    // The pond holds 5000 m3 whatever was deposited.
    TDepositionPond& pond = *Doc->DepositionPond();
    pond.SetPondControl(pcVolume);
    pond.SetGeneratePond(true);
    pond.RaisePond.SetData(true, true, true, 0.5);
    pond.DefinedVol->Add(std::make_unique<TPondDefinedVol>(0, 5000));
    pond.DefinedVol->Add(std::make_unique<TPondDefinedVol>(1e9, 5000));
    Doc->GenerateDepositionVectors();
    File->SetFileName(Dir.File(QStringLiteral("basin.res")));
    File->SetSaveOption(fsoCreate);
  }
  ~TProject() { GlobalModelData = nullptr; }
  static void AddRow(TMaterial* Material, double Rate) {
    auto* row = static_cast<TThroughput*>(Material->Add());
    row->StartDate = 45000;
    row->Throughput = Rate;
  }

  // The main window's Run command and its steps around the run.
  void Run(TDepositionRunMode Mode) {
    Doc->RunData()->SetRunMode(Mode);
    const bool manual = Doc->RunData()->ManualRun();
    Doc->InitialiseRunVectors();
    if (!File->Initialised) {
      Doc->InitialiseRunValueArray();
      File->CreateResultFile(*FileVerifier, {}, nullptr);
      if (manual) {
        File->WriteResultsTail();
        File->CloseFile();
      }
    }
    Doc->ListTonnage->InitialiseRun();
    auto sink = std::make_shared<TUpdateDepositionRun>(nullptr, nullptr, [this] {
      ++Updates;
      if (OnUpdate) OnUpdate();
    }, nullptr);
    std::unique_ptr<TDepositionRun> run;
    if (manual)
      run = std::make_unique<TDepositionRunManual>(FileVerifier, sink, File.get(), Doc.get());
    else if (Doc->ListTonnage->Active())
      run = std::make_unique<TDepositionRunTarget>(FileVerifier, sink, File.get(), Doc.get());
    else
      run = std::make_unique<TDepositionRunAutomatic>(FileVerifier, sink, File.get(), Doc.get());
    run->Initialise();
    // The next record is numbered after the raises kept, as the window
    // numbers it: a record's index is its raise's number.
    File->Index = Results().Count();
    if (Doc->RunData()->RunMode() < drmCancel) Scripted().RunOnWorker([&] { run->Run(); });
  }
  TListRaiseFill& Results() const { return *Doc->DepositionSurface()->DepositionResults; }

  TDoc Doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
  std::unique_ptr<TFileResultVeskTD> File = TFileResult::Create<TFileResultVeskTD>(Doc.get());
  int Updates = 0;
  std::function<void()> OnUpdate;
};

// Each raise by hand: both materials discharge into every sequence, so a
// raise takes its total tonnage over the summed rates; it starts where the
// one before ended; cumulative tonnage adds up.
void CheckRaises(const TListRaiseFill& Results) {
  double cumulative = 0, date = 45000;
  for (int i = 0; i < Results.Count(); ++i) {
    SCOPED_TRACE(i);
    const TRaiseFill* raise = Results.Raise(i);
    EXPECT_GT(raise->TotalTonnage(), 0);
    cumulative += raise->TotalTonnage();
    EXPECT_NEAR(raise->TonnageCumulative(), cumulative, 1e-6 * cumulative);
    date += raise->TotalTonnage() / (RateLine + RatePoint);
    EXPECT_NEAR(raise->EndDate, date, 1e-6 * date);
    EXPECT_NEAR(raise->ROR(raise->TotalFill), raise->TotalFill.MaxFillHeight / raise->FillTime() * 365.25, 1e-9);
  }
}

TEST(DepositionRuns, EndToEnd) {
  Scripted().Reset();
  FileVerifier->Version.Initialise();
  TTempDir dir;
  TProject p(dir);
  ASSERT_TRUE(p.Doc->HasVectors());

  // An automatic run cancelled once a raise is stored (the raise going on
  // then is completed and stored).
  p.OnUpdate = [&] {
    if (p.Results().Count() >= 1) p.Doc->RunData()->SetRunMode(drmAutomaticCancel);
  };
  p.Run(drmAutomatic);
  EXPECT_EQ(p.Doc->RunData()->RunMode(), drmAutomatic);
  const int cancelled = p.Results().Count();
  ASSERT_GE(cancelled, 1);
  CheckRaises(p.Results());

  // The next run goes on in a new file to the last lift. At each update the
  // UI thread reads what a repaint draws: every raise and the active ponds
  // (run under ThreadSanitizer, scripts/tsan.sh, this shows the worker
  // leaves them alone meanwhile).
  double drawn = 0;
  p.OnUpdate = [&] {
    for (int i = 0; i < p.Results().Count(); ++i) drawn += p.Results().Raise(i)->TonnageCumulative();
    if (TListSurfacePlaneVol* ponds = p.Results().ActivePonds())
      for (int i = 0; i < ponds->Count(); ++i) drawn += ponds->MaxVol();
  };
  p.File->ResetFile();
  p.File->SetFileName(dir.File(QStringLiteral("next.res")));
  p.File->SetSaveOption(fsoCreate);
  p.Run(drmAutomatic);
  const int automatic = p.Results().Count();
  EXPECT_GT(automatic, cancelled);
  EXPECT_GT(drawn, 0);
  p.OnUpdate = nullptr;
  CheckRaises(p.Results());
  // The pond converged on its table (within 1000 m3), or its elevation
  // stalled.
  TListSurfacePlaneVol* ponds = p.Results().ActivePonds();
  ASSERT_NE(ponds, nullptr);
  ASSERT_GT(ponds->Count(), 0);
  EXPECT_TRUE(p.Results().FinalRaise()->HasPondData());
  EXPECT_NEAR(ponds->MaxVol(), 5000, 1000 + 0.05 * 5000);

  // The result file opened as a project holds the same raises.
  {
    TDoc read = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
    read->ClearModelData();
    auto opened = TFileResult::Create<TFileResultVeskTD>(read.get());
    ASSERT_TRUE(opened->OpenAsProject(dir.File(QStringLiteral("next.res")), {}, nullptr));
    ASSERT_EQ(read->DepositionSurface()->DepositionResults->Count(), automatic);
    EXPECT_NEAR(read->DepositionSurface()->DepositionResults->FinalRaise()->TonnageCumulative(),
                p.Results().FinalRaise()->TonnageCumulative(), 1e-6 * p.Results().FinalRaise()->TonnageCumulative());
    GlobalModelData = p.Doc.get();
  }

  // A manual raise of every vector 2 m above the top appends one raise.
  for (TListDepositionVector* list : p.Doc->DepositionSurface()->Vectors->Lists)
    for (int i = 0; list && i < list->Count(); ++i) list->Vector(i)->SetMaxElevation(115);
  p.Doc->RaiseElevs->Record(0)->Elevations = {103, 115};
  for (TListDepositionVector* list : p.Doc->DepositionSurface()->Vectors->Lists)
    for (int i = 0; list && i < list->Count(); ++i) list->Vector(i)->SetManualElevation(115);
  p.File->ResetFile();
  p.File->SetFileName(dir.File(QStringLiteral("manual.res")));
  p.File->SetSaveOption(fsoCreate);
  p.Run(drmManual);
  EXPECT_EQ(p.Doc->RunData()->RunMode(), drmManual);
  EXPECT_EQ(p.Results().Count(), automatic + 1);
  CheckRaises(p.Results());

  GlobalModelData = nullptr;
}

// Tonnage by hand from each zone's volume and its density (the same in both
// materials).
constexpr double SubAerialDensity = 1.4, SubAqueousDensity = 1.2, CycloneDensity = 1.0;
double TonnageByHand(const TFillRecord& Fill) {
  return SubAerialDensity * Fill.SubAerialVolume + SubAqueousDensity * Fill.SubAqueousVolume +
         CycloneDensity * Fill.CycloneVolume;
}

TEST(DepositionRuns, TargetRunMeetsItsTonnagesOverLineAndPointVectors) {
  Scripted().Reset();
  FileVerifier->Version.Initialise();
  const auto setDensities = [](TProject& p) {
    for (int i = 0; i < p.Doc->Materials->Count(); ++i) {
      TMaterial* material = p.Doc->Materials->GetDataArray(i);
      material->SubAerialDensity = SubAerialDensity;
      material->SubAqueousDensity = SubAqueousDensity;
      material->CycloneDensity = CycloneDensity;
    }
  };
  // The lifts in full first, for their cumulative tonnages.
  TTempDir fullDir;
  std::vector<double> lifts;
  {
    TProject full(fullDir);
    setDensities(full);
    full.Run(drmAutomatic);
    // None is stored for the lift to 105: four raises, to 107 … 113.
    ASSERT_EQ(full.Results().Count(), 4);
    for (int i = 0; i < 4; ++i) lifts.push_back(full.Results().Raise(i)->TonnageCumulative());
  }

  // Targets half way through the raises to 111 (where vectors discharge
  // near the points of the line's corners) and to 113: each lift is split
  // at its target, then run in full.
  TTempDir dir;
  TProject p(dir);
  setDensities(p);
  TListTonnage& targets = *p.Doc->ListTonnage;
  const double first = (lifts[1] + lifts[2]) / 2, second = (lifts[2] + lifts[3]) / 2;
  targets.Add(first);
  targets.Add(second);
  targets.SetTargetActive(true);
  ASSERT_GT(lifts[2] - lifts[1], 4 * targets.Tolerance()) << "a lift takes several tolerances";
  p.Run(drmAutomatic);
  EXPECT_EQ(p.Doc->RunData()->RunMode(), drmAutomatic);

  ASSERT_EQ(p.Results().Count(), 6);
  EXPECT_NEAR(p.Results().Raise(2)->TonnageCumulative(), first, targets.Tolerance());
  EXPECT_NEAR(p.Results().Raise(4)->TonnageCumulative(), second, targets.Tolerance());
  // The lifts before the first target as in the run without targets; a
  // split lift completed to nearly its full tonnage (on ground its split
  // raise has shaped).
  EXPECT_NEAR(p.Results().Raise(0)->TonnageCumulative(), lifts[0], 1e-9 * lifts[0]);
  EXPECT_NEAR(p.Results().Raise(1)->TonnageCumulative(), lifts[1], 1e-9 * lifts[1]);
  EXPECT_NEAR(p.Results().Raise(3)->TonnageCumulative(), lifts[2], 0.02 * lifts[2]);
  EXPECT_NEAR(p.Results().Raise(5)->TonnageCumulative(), lifts[3], 0.02 * lifts[3]);
  CheckRaises(p.Results());
  for (int i = 0; i < p.Results().Count(); ++i) {
    const TFillRecord& fill = p.Results().Raise(i)->TotalFill;
    EXPECT_GT(fill.Volume(), 0) << i;
    EXPECT_NEAR(fill.Tonnage(), TonnageByHand(fill), 1e-9 * fill.Tonnage()) << i;
  }
  GlobalModelData = nullptr;
}

// The pond curve's interval is kept in the project and taken by every run:
// one too fine for the pond stops the run at the first pond with the count
// of points it would make (it sampled for hours before), and the result file
// opens with the raises stored before.
TEST(DepositionRuns, PondCurveOfTooManyPointsStopsTheRunWithTheCount) {
  Scripted().Reset();
  FileVerifier->Version.Initialise();
  TTempDir dir;
  TProject p(dir);
  p.Doc->DepositionPond()->RaisePond.Interval = 1e-4;
  QString message;
  try {
    p.Run(drmAutomatic);
  } catch (const EVesk& e) {
    message = e.Message();
  }
  const QRegularExpressionMatch match =
      QRegularExpression(QStringLiteral("^The elevation interval 0.0001 would make (\\d+) volume-elevation points for "
                                        "this pond; at most 10000 are allowed. Please choose a larger interval.$"))
          .match(message);
  ASSERT_TRUE(match.hasMatch()) << message.toStdString();
  EXPECT_GT(match.captured(1).toInt(), 10000);
  {
    TDoc read = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
    read->ClearModelData();
    auto opened = TFileResult::Create<TFileResultVeskTD>(read.get());
    ASSERT_TRUE(opened->OpenAsProject(dir.File(QStringLiteral("basin.res")), {}, nullptr));
    EXPECT_EQ(read->DepositionSurface()->DepositionResults->Count(), p.Results().Count());
  }
  GlobalModelData = nullptr;
}

}  // namespace DepositionRunEndToEndTest
