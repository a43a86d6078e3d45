// A whole automatic deposition run: five raises of 2 m over a flat terrain
// of 10^5 and 10^6 triangles from one discharge point with a level beach,
// so every raise lifts the whole terrain (the run's sequences, node runs,
// triangle lists, fills, dates and raise results). The peer is a hand loop
// of the same fill arithmetic: each raise lifts every node to the raise
// elevation and sums each triangle's plan area times its mean rise, and the
// tonnage and fill time follow; both sides are checked to give the same
// final cumulative tonnage.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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
#include "deposition/run/SurfaceDeposition.h"
#include "deposition/run/UpdateDepositionRun.h"
#include "tests/support/ClimbVector.h"

namespace DepositionRunBench {

constexpr double Density = 1.5, Rate = 1000, Lift = 2;
constexpr int Raises = 5;

using DepositionTest::TClimbVector;

// Side x Side nodes 1 m apart: 2 (Side - 1)^2 triangles.
int SideFor(int Triangles) { return static_cast<int>(std::lround(std::sqrt(Triangles / 2.0))) + 1; }

// Ours: the run's Initialise and Run on a fresh document (the terrain and the
// document are made outside the time). Answers the final cumulative tonnage;
// Seconds gets the thread time of the run, Wall its wall time.
double OurRun(int Side, double& Seconds, double* Wall = nullptr) {
  auto doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
  TSurfaceDeposition* surface = doc->DepositionSurface();
  VeskBench::FillGridTerrain(*surface, Side, 1.0, [](double, double) { return 0.0; });
  TMaterial* material = doc->Materials->GetDataArray(0);
  material->SubAerialDensity = material->SubAqueousDensity = Density;
  material->RemoveAll(nullptr);
  auto* row = static_cast<TThroughput*>(material->Add());
  row->StartDate = 45000;
  row->Throughput = Rate;
  doc->Profiles->GetDataArray(0)->Slope = 0;
  auto* record = static_cast<TRaiseElev*>(doc->RaiseElevs->Items(0));
  doc->RaiseElevs->SetIntervalCount(2);
  doc->RaiseElevs->Intervals->Items(0) = Raises;
  record->Elevations = {0, Raises * Lift};
  TListDepositionVector climbs(nullptr);
  auto vector = std::make_unique<TClimbVector>(Side / 2 + 0.3, Side / 2 - 0.3, record, material, doc->Materials.get());
  vector->SetMinElevation(0);
  vector->SetMaxElevation(static_cast<float>(Raises * Lift));
  climbs.Add(std::move(vector));
  surface->Vectors->Lists = {&climbs};
  climbs.InitialiseRun(surface);
  climbs.InitialiseVectors(0, std::dynamic_pointer_cast<TElevationPond>(doc->DepositionPondArray->GetPlane(0)));

  TFileVerify verify;
  auto file = TFileResult::Create<TFileResultVeskTD>(doc.get());
  file->SetSaveOption(fsoDontSave);
  doc->RunData()->SetRunMode(drmAutomatic);
  auto sink = std::make_shared<TUpdateDepositionRun>(nullptr, nullptr, nullptr, nullptr);
  TDepositionRunAutomatic run(&verify, sink, file.get(), doc.get());
  const auto wallStart = std::chrono::steady_clock::now();
  Seconds = BenchPairs::ThreadSeconds([&] {
    run.Initialise();
    run.Run();
  });
  if (Wall) *Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const TListRaiseFill& results = *surface->DepositionResults;
  if (results.Count() != Raises) throw std::runtime_error("the run kept another number of raises");
  return results.FinalRaise()->TonnageCumulative();
}

double HandRun(int Side) {
  std::vector<double> z(static_cast<size_t>(Side) * Side, 0.0);
  double cumulative = 0, date = 45000;
  for (int raise = 1; raise <= Raises; ++raise) {
    const double level = raise * Lift;
    std::vector<double> rise(z.size());
    for (size_t k = 0; k < z.size(); ++k) {
      rise[k] = std::max(0.0, level - z[k]);
      z[k] += rise[k];
    }
    double volume = 0;
    const auto at = [Side](int i, int j) { return static_cast<size_t>(j) * Side + i; };
    for (int j = 0; j + 1 < Side; ++j)
      for (int i = 0; i + 1 < Side; ++i) {
        volume += 0.5 * (rise[at(i, j)] + rise[at(i + 1, j)] + rise[at(i + 1, j + 1)]) / 3;
        volume += 0.5 * (rise[at(i, j)] + rise[at(i + 1, j + 1)] + rise[at(i, j + 1)]) / 3;
      }
    const double tonnage = Density * volume;
    cumulative += tonnage;
    date += tonnage / Rate;
  }
  benchmark::DoNotOptimize(date);
  return cumulative;
}

// The tonnages agree to the rounding of sums over a million triangles.
constexpr double Agreement = 2e-9;

void BM_DepositionRun(benchmark::State& State) {
  SetCPUCount(1);
  const int side = SideFor(static_cast<int>(State.range(0)));
  // The answer first: both sides give the same final tonnage.
  double seconds = 0;
  const double tonnage = OurRun(side, seconds), hand = HandRun(side);
  if (std::fabs(tonnage - hand) > Agreement * hand) {
    State.SkipWithError("the run and the hand loop disagree");
    return;
  }
  BenchPairs::InTurnTimed(
      State, "deposition run, 5 raises, " + std::to_string(State.range(0)) + " triangles",
      [&] {
        double ours = 0;
        OurRun(side, ours);
        return ours;
      },
      [&] { return BenchPairs::ThreadSeconds([&] { benchmark::DoNotOptimize(HandRun(side)); }); });
  State.counters["tonnage"] = tonnage;
}
BENCHMARK(BM_DepositionRun)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same run on all cores: its wall time (the run's own parallel loops).
void BM_DepositionRunAllCores(benchmark::State& State) {
  SetCPUCount(0);
  const int side = SideFor(static_cast<int>(State.range(0)));
  std::vector<double> walls;
  for (auto _ : State) {
    double seconds = 0, wall = 0;
    benchmark::DoNotOptimize(OurRun(side, seconds, &wall));
    walls.push_back(wall);
    State.SetIterationTime(wall);
  }
  State.counters["wall_ms"] = 1e3 * BenchPairs::Median(walls);
  SetCPUCount(1);
}
BENCHMARK(BM_DepositionRunAllCores)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace DepositionRunBench
