// A whole automatic deposition run: five raises of 2 m over a flat terrain
// of 10^5 and 10^6 triangles from one discharge point with a level beach,
// so every raise lifts the whole terrain (the run's sequences, node runs,
// triangle lists, fills, dates and raise results). The peer is a hand loop
// of the same fill arithmetic: each raise lifts every node to the raise
// elevation and sums each triangle's plan area times its mean rise, and the
// tonnage and fill time follow; both sides are checked to give the same
// final cumulative tonnage.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchPairs.h"
#include "bench/DepositionRunSetup.h"
#include "core/Parallel.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/RaiseFill.h"

namespace DepositionRunBench {

constexpr double Density = 1.5, Rate = 1000, Lift = 2;
constexpr int Raises = 5;

// Side x Side nodes 1 m apart: 2 (Side - 1)^2 triangles.
int SideFor(int Triangles) { return static_cast<int>(std::lround(std::sqrt(Triangles / 2.0))) + 1; }

// Ours: the run's Initialise and Run on a fresh document (the terrain and the
// document are made outside the time). Answers the final cumulative tonnage;
// Seconds gets the thread time of the run, Wall its wall time.
double OurRun(int Side, double& Seconds, double* Wall = nullptr) {
  VeskBench::TDepositionRunSetup setup(
      Side, [](double, double) { return 0.0; }, Density, Rate, 0, Raises, Raises * Lift);
  setup.AddClimb(Side / 2 + 0.3, Side / 2 - 0.3, Raises * Lift);
  Seconds = setup.Run(Wall);
  const TListRaiseFill& results = *setup.Surface->DepositionResults;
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
