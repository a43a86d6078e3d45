// A raise whose pond is found by volume: the run tries pond elevations until
// the ponds hold the volume asked for, restoring the surface and laying the
// raise again at each trial. Here the volume is asked to the cubic metre
// with no tolerance, so the run makes all of its 30 passes; beside it, 30
// times one pass: the same raise laid once with the pond held at the
// elevation the search ended at. Both sides are the pass work alone: the
// thread time of a run that lays nothing (it has no vector: the run's setup,
// the arrays, the result) is taken off each.
//
// Checked first: the last pass of the search (the one the run keeps) and the
// single pass give the same raise, tonnage and pond volume to the bit.
//
// The terrain: a bowl of 10^5 triangles, 1 m apart, its floor 0.0004 r^2;
// the discharge point 60 m west of its centre lays a beach of 1 % that runs
// across the floor, and the pond gathers at its toe beyond.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/BenchPairs.h"
#include "bench/GridTerrain.h"
#include "core/FileVerify.h"
#include "core/Parallel.h"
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
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/PondDefinedVol.h"
#include "deposition/run/RaiseFill.h"
#include "deposition/run/SurfaceDeposition.h"
#include "deposition/run/UpdateDepositionRun.h"
#include "tests/support/ClimbVector.h"

namespace PondVolumeBench {

constexpr int Side = 225;
constexpr double Centre = (Side - 1) / 2.0;
constexpr double Head = 3, Density = 1.5, Rate = 1000;
constexpr int Passes = 30;

using DepositionTest::TClimbVector;

enum TPond { pVolume, pElevation, pNothingLaid };

struct TAnswer {
  double Tonnage = 0, PondVolume = 0, PondElevation = 0;
  bool Searched = false;
};

// One raise of the bowl, its pond by volume or held at Elevation; the run's
// thread time in Seconds.
TAnswer RunRaise(TPond Pond, double Elevation, double& Seconds) {
  auto doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
  TSurfaceDeposition* surface = doc->DepositionSurface();
  VeskBench::FillGridTerrain(*surface, Side, 1.0, [](double x, double y) {
    const double dx = x - Centre, dy = y - Centre;
    return 0.0004 * (dx * dx + dy * dy);
  });
  TMaterial* material = doc->Materials->GetDataArray(0);
  material->SubAerialDensity = material->SubAqueousDensity = Density;
  material->RemoveAll(nullptr);
  auto* row = static_cast<TThroughput*>(material->Add());
  row->StartDate = 45000;
  row->Throughput = Rate;
  doc->Profiles->GetDataArray(0)->Slope = 0.01;
  auto* record = static_cast<TRaiseElev*>(doc->RaiseElevs->Items(0));
  doc->RaiseElevs->SetIntervalCount(2);
  doc->RaiseElevs->Intervals->Items(0) = 1;
  record->Elevations = {0, Head};

  TDepositionPond& pond = *doc->DepositionPond();
  pond.SetGeneratePond(true);
  pond.RaisePond.SetData(true, false, false, 0.5);
  if (Pond == pElevation) {
    pond.SetPondControl(pcElevation);
    pond.DefinedElev->AddData({0, Elevation, 0});
  } else {
    pond.SetPondControl(pcVolume);
    pond.DefinedVol->Add(std::make_unique<TPondDefinedVol>(0, 2000));
    pond.DefinedVol->Add(std::make_unique<TPondDefinedVol>(1e9, 2000));
    pond.DefinedVol->SetMaxIterations(Passes);
    pond.DefinedVol->SetToleranceVol(0);
    pond.DefinedVol->SetToleranceElev(0);
  }

  TListDepositionVector climbs(nullptr);
  if (Pond != pNothingLaid) {
    auto vector = std::make_unique<TClimbVector>(Centre - 60 + 0.3, Centre - 0.3, record, material, doc->Materials.get());
    vector->SetMinElevation(0);
    vector->SetMaxElevation(static_cast<float>(Head));
    climbs.Add(std::move(vector));
  }
  surface->Vectors->Lists = {&climbs};
  climbs.InitialiseRun(surface);
  climbs.InitialiseVectors(0, std::dynamic_pointer_cast<TElevationPond>(doc->DepositionPondArray->GetPlane(0)));

  TFileVerify verify;
  auto file = TFileResult::Create<TFileResultVeskTD>(doc.get());
  file->SetSaveOption(fsoDontSave);
  doc->RunData()->SetRunMode(drmAutomatic);
  auto sink = std::make_shared<TUpdateDepositionRun>(nullptr, nullptr, nullptr, nullptr);
  TDepositionRunAutomatic run(&verify, sink, file.get(), doc.get());
  Seconds = BenchPairs::ThreadSeconds([&] {
    run.Initialise();
    run.Run();
  });
  TAnswer answer;
  const TListRaiseFill& results = *surface->DepositionResults;
  if (results.Count() == 0) return answer;
  const TRaiseFill& raise = *results.FinalRaise();
  answer.Tonnage = raise.Tonnage();
  answer.PondVolume = raise.HasPondData() ? raise.PondVol() : 0;
  answer.PondElevation = raise.PondElevation();
  const QString searched = QStringLiteral("not reached in %1 passes").arg(Passes);
  for (const QString& note : raise.Notes)
    if (note.contains(searched)) answer.Searched = true;
  return answer;
}

void BM_PondByVolume(benchmark::State& State) {
  SetCPUCount(1);
  double seconds = 0;
  const TAnswer searched = RunRaise(pVolume, 0, seconds);
  if (!searched.Searched) {
    State.SkipWithError("the pond search ended before its last pass");
    return;
  }
  const TAnswer once = RunRaise(pElevation, searched.PondElevation, seconds);
  if (once.Tonnage != searched.Tonnage || once.PondVolume != searched.PondVolume || !(once.PondVolume > 0)) {
    State.SkipWithError("the search's last pass and the single pass lay different raises");
    return;
  }
  const auto unlaid = [] {
    double fixed = 0;
    if (RunRaise(pNothingLaid, 0, fixed).Tonnage != 0) throw std::runtime_error("the unlaid run laid a raise");
    return fixed;
  };
  BenchPairs::InTurnTimed(
      State, "pond by volume, 30 passes / 30 x one pass, 10^5 triangles",
      [&] {
        double ours = 0;
        RunRaise(pVolume, 0, ours);
        return ours - unlaid();
      },
      [&] {
        double one = 0;
        RunRaise(pElevation, searched.PondElevation, one);
        return Passes * (one - unlaid());
      });
  State.counters["pond_m3"] = searched.PondVolume;
  State.counters["pond_elevation"] = searched.PondElevation;
}
BENCHMARK(BM_PondByVolume)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace PondVolumeBench
