// A deposition run over a real model document, with the main window's part
// played by the test: the result file created before the run (an automatic
// run keeps it open, a manual run writes its raise block at once), the
// targets reset, the run created by run mode, Initialise on this thread and
// Run on a worker while this thread serves the UI-thread calls, the run
// freed. The terrain is built by hand on the deposition surface; vectors
// climb straight up at plan points (RunTestSupport.h).
#pragma once

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/FileVerify.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/DepositionRunAutomatic.h"
#include "deposition/run/DepositionRunManual.h"
#include "deposition/run/DepositionRunTarget.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "deposition/run/TargetTonnage.h"
#include "deposition/run/UpdateDepositionRun.h"
#include "tests/deposition/run/RunTestSupport.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

namespace DepositionRunTest {

using RunTest::Start;
using RunTest::TClimbVector;

struct THarness {
  THarness() {
    SetFileVerifier(&Verify);
    Surface = Doc->DepositionSurface();
    Material = Doc->Materials->GetDataArray(0);
    Material->SubAerialDensity = Material->SubAqueousDensity = Material->CycloneDensity = 1.5;
    Material->RemoveAll(nullptr);
    auto* row = static_cast<TThroughput*>(Material->Add());
    row->StartDate = Start;
    row->Throughput = 1000;
    Doc->Profiles->GetDataArray(0)->Slope = 0;
    // Lifts of 10 from 0 to 50.
    Record = static_cast<TRaiseElev*>(Doc->RaiseElevs->Items(0));
    Doc->RaiseElevs->SetIntervalCount(2);
    Doc->RaiseElevs->Intervals->Items(0) = 5;
    Record->Elevations = {0, 50};
    File->SetFileName(Dir.File(QStringLiteral("run.res")));
    File->SetSaveOption(fsoCreate);
  }
  ~THarness() { SetFileVerifier(nullptr); }

  // A box of Size at (X0, 0) on the deposition surface, floor at 0, walls
  // 0.01 outside at 1000.
  void Box(double X0, double Size, double Cell) {
    TListNodeSurface& nodes = *Surface->Nodes();
    TListElementSurface& elements = *Surface->Elements();
    const int first = nodes.Count();
    std::vector<double> at{-0.01};
    for (double x = 0; x <= Size + 1e-9; x += Cell) at.push_back(x);
    at.push_back(Size + 0.01);
    const int n = static_cast<int>(at.size());
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const bool wall = i == 0 || j == 0 || i == n - 1 || j == n - 1;
        nodes.AddData({X0 + at[static_cast<size_t>(i)], at[static_cast<size_t>(j)], wall ? 1000.0 : 0.0});
      }
    const auto node = [&](int k) { return nodes.GetNode(first + k); };
    for (int j = 0; j + 1 < n; ++j)
      for (int i = 0; i + 1 < n; ++i) {
        const int a = j * n + i;
        elements.Add(node(a), node(a + 1), node(a + n + 1));
        elements.Add(node(a), node(a + n + 1), node(a + n));
      }
  }
  TClimbVector* AddVector(double X, double Y, float Order = 0) {
    auto vector = std::make_unique<TClimbVector>(X, Y, Record, Material, Doc->Materials.get());
    TClimbVector* result = vector.get();
    result->SetMinElevation(0);
    result->SetMaxElevation(50);
    result->SetOrder(Order);
    Climbs.Add(std::move(vector));
    return result;
  }
  // The run's lists are the test's climbing vectors (over the terrain built).
  void UseClimbs() {
    Surface->Vectors->Lists = {&Climbs};
    Climbs.InitialiseRun(Surface);
    Climbs.InitialiseVectors(0, std::dynamic_pointer_cast<TElevationPond>(Doc->DepositionPondArray->GetPlane(0)));
  }

  // What the main window does around a run in Mode.
  void Run(TDepositionRunMode Mode) {
    Doc->RunData()->SetRunMode(Mode);
    const bool manual = Doc->RunData()->ManualRun();
    if (!File->Initialised && File->SaveOption() != fsoDontSave && File->SaveOption() != fsoCancel) {
      // Results kept keep the ground they were deposited on.
      if (!Surface->HasDepositionResults() || !Surface->HasPreRunElevations()) Doc->InitialiseRunValueArray();
      File->CreateResultFile(Verify, {}, nullptr);
      if (manual) {
        File->WriteResultsTail();
        File->CloseFile();
      }
    }
    Doc->ListTonnage->InitialiseRun();
    auto sink = std::make_shared<TUpdateDepositionRun>(
        nullptr, [this](const QString& Text) { Status << Text; }, [this] { Summary(); }, nullptr);
    std::unique_ptr<TDepositionRun> run;
    if (manual)
      run = std::make_unique<TDepositionRunManual>(&Verify, sink, File.get(), Doc.get());
    else if (Doc->ListTonnage->Active())
      run = std::make_unique<TDepositionRunTarget>(&Verify, sink, File.get(), Doc.get());
    else
      run = std::make_unique<TDepositionRunAutomatic>(&Verify, sink, File.get(), Doc.get());
    run->RunOnObjects = OnObjects;
    run->Initialise();
    // A cancelled choice of result file cancels the run.
    if (OnInitialised) OnInitialised();
    if (File->SaveOption() != fsoCancel && Doc->RunData()->RunMode() < drmCancel) Scripted().RunOnWorker([&] { run->Run(); });
    UnstoredNotes = run->UnstoredNotes;
    run.reset();
  }
  // Called on the UI thread at each update; OnUpdate sees the count.
  void Summary() {
    ++Updates;
    if (OnUpdate) OnUpdate(Updates);
  }

  TListRaiseFill& Results() const { return *Surface->DepositionResults; }
  double Z(double X, double Y) const {
    TElementSurface* element = Surface->Elements()->GetElementCoOrd({X, Y, 0});
    return element ? element->Node(0)->CoOrd.z : std::nan("");
  }
  // The indices of the file's records ("0" first).
  QStringList Records() {
    std::unique_ptr<TFileStream> stream = File->GetStream(TFileMode::fmOpenRead);
    QStringList indices;
    if (stream) File->GetIndexStrings(indices, *stream);
    return indices;
  }

  TTempDir Dir;
  TFileVerify Verify;
  std::shared_ptr<TModelDataVeskTD> Doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
  std::unique_ptr<TFileResultVeskTD> File = TFileResult::Create<TFileResultVeskTD>(Doc.get());
  TSurfaceDeposition* Surface;
  TMaterial* Material;
  TRaiseElev* Record;
  TListDepositionVector Climbs{nullptr};
  QStringList Status;
  int Updates = 0;
  std::function<void(int)> OnUpdate;
  // Called once the run is initialised (embankments merged), before it runs.
  std::function<void()> OnInitialised;
  // What the last run's raises that laid nothing left unsaid.
  QStringList UnstoredNotes;
  // The node runs over the triangle objects rather than the arrays.
  bool OnObjects = false;
};

}  // namespace DepositionRunTest
