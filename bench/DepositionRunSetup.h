// An automatic deposition run as the run benchmarks make it: a document over
// a grid terrain, one material poured at a fixed rate, one beach slope, one
// raise record from 0 in equal steps, and climb vectors (a discharge point
// whose raise elevation is the record's). The bench adds what it measures
// (ponds, more vectors) between Make and Run; the document, the terrain and
// the setup are made outside the time, Run times Initialise and Run alone.
#pragma once

#include <chrono>
#include <memory>

#include "bench/BenchPairs.h"
#include "bench/GridTerrain.h"
#include "core/FileVerify.h"
#include "core/SpecialFolders.h"
#include "deposition/geometry/DepositionVector.h"
#include "deposition/geometry/ListDepositionVector.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/DepositionRunAutomatic.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "deposition/run/UpdateDepositionRun.h"
#include "tests/support/ClimbVector.h"

namespace VeskBench {

struct TDepositionRunSetup {
  // Side x Side nodes 1 m apart over Ground; Density for both states,
  // Rate from date 45000; the first profile's Slope; the raise record in
  // Raises steps up to Top.
  template <class TGround>
  TDepositionRunSetup(int Side, TGround Ground, double Density, double Rate, double Slope, int Raises, double Top)
      : Doc(TModelData::Create<TModelDataVeskTD>(TGetProjectionParams())), Climbs(nullptr) {
    Surface = Doc->DepositionSurface();
    FillGridTerrain(*Surface, Side, 1.0, Ground);
    Material = Doc->Materials->GetDataArray(0);
    Material->SubAerialDensity = Material->SubAqueousDensity = Density;
    Material->RemoveAll(nullptr);
    auto* row = static_cast<TThroughput*>(Material->Add());
    row->StartDate = 45000;
    row->Throughput = Rate;
    Doc->Profiles->GetDataArray(0)->Slope = Slope;
    Record = static_cast<TRaiseElev*>(Doc->RaiseElevs->Items(0));
    Doc->RaiseElevs->SetIntervalCount(2);
    Doc->RaiseElevs->Intervals->Items(0) = Raises;
    Record->Elevations = {0, Top};
  }

  // A discharge point at (X, Y) raised from 0 to MaxElevation.
  void AddClimb(double X, double Y, double MaxElevation) {
    auto vector = std::make_unique<DepositionTest::TClimbVector>(X, Y, Record, Material, Doc->Materials.get());
    vector->SetMinElevation(0);
    vector->SetMaxElevation(static_cast<float>(MaxElevation));
    Climbs.Add(std::move(vector));
  }

  // Initialise and Run of an automatic run over the climbs (none: a run
  // that lays nothing); the run's thread time, its wall time in Wall and
  // the thread time of its checks of its raises (part of the run's) in
  // Check.
  double Run(double* Wall = nullptr, double* Check = nullptr) {
    Surface->Vectors->Lists = {&Climbs};
    Climbs.InitialiseRun(Surface);
    Climbs.InitialiseVectors(0, std::dynamic_pointer_cast<TElevationPond>(Doc->DepositionPondArray->GetPlane(0)));
    TFileVerify verify;
    auto file = TFileResult::Create<TFileResultVeskTD>(Doc.get());
    file->SetSaveOption(fsoDontSave);
    Doc->RunData()->SetRunMode(drmAutomatic);
    auto sink = std::make_shared<TUpdateDepositionRun>(nullptr, nullptr, nullptr, nullptr);
    TDepositionRunAutomatic run(&verify, sink, file.get(), Doc.get());
    const auto wallStart = std::chrono::steady_clock::now();
    const double seconds = BenchPairs::ThreadSeconds([&] {
      run.Initialise();
      run.Run();
    });
    if (Wall) *Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (Check) *Check = run.RaiseCheckSeconds();
    return seconds;
  }

  // The document's raise results keep their columns in the settings file:
  // a scratch folder (this program sets none), not the folder the benchmark
  // is started from. Set before the document is made.
  bool ScratchSettings = [] {
    if (AppDataFolder.isEmpty()) AppDataFolder = IncludeTrailingPathDelimiter(QStringLiteral("/tmp/vesk-bench-deposition-run"));
    return true;
  }();
  std::shared_ptr<TModelDataVeskTD> Doc;
  TSurfaceDeposition* Surface = nullptr;
  TMaterial* Material = nullptr;
  TRaiseElev* Record = nullptr;
  TListDepositionVector Climbs;
};

}  // namespace VeskBench
