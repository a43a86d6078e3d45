// A whole automatic deposition run: five raises of 2 m over a flat terrain
// of 10^5 and 10^6 triangles from one discharge point, with a level beach
// (every raise lifts the whole terrain) and with a beach of 1 % whose pond
// stands 1 m below each raise (the pond's freeboard), the run's sequences,
// node runs, triangle lists, fills, dates and raise results. The beach
// below the pond is denser than the beach above it, so the split at the
// pond shows in the tonnage.
//
// The peer is the hand loop of HandBeach.h over the same TIN's flat arrays
// (read from the objects once, outside the time, as ours reads them from
// the objects inside it): the discharge point's triangle found by a walk,
// each raise a wave breadth-first from its first corner, each node raised
// to the beach at its plan distance where that is above it, the fill of
// each triangle with a raised corner from its corners, cut at the pond's
// elevation, and the tonnage and fill date that follow. Ours also places
// the discharge point (finds its triangles), loads its arrays, writes the
// elevations back to the node objects and keeps the raise results; all of
// that is counted against ours. Both sides give the same cumulative tonnage
// in every iteration, or the benchmark fails. Ours checks each raise's
// volume against what the terrain gained, as every run does; the check's own
// time is shown beside the run's (check_ms, and check_pct of the run,
// medians).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchPairs.h"
#include "bench/DepositionRunSetup.h"
#include "bench/HandBeach.h"
#include "core/Parallel.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/RaiseFill.h"
#include "geometry/Node3D.h"
#include "surface/ListElementSurface.h"

namespace DepositionRunBench {

constexpr double DensityAbove = 1.5, DensityBelow = 1.25, Rate = 1000, Lift = 2, Freeboard = 1;
constexpr int Raises = 5;

// Side x Side nodes 1 m apart: 2 (Side - 1)^2 triangles.
int SideFor(int64_t Triangles) { return static_cast<int>(std::lround(std::sqrt(static_cast<double>(Triangles) / 2.0))) + 1; }

// The discharge point near the terrain's centre, inside a triangle.
double DischargeX(int Side) { return Side / 2 + 0.3; }
double DischargeY(int Side) { return Side / 2 - 0.3; }

// The run's document over flat ground with the beach of Slope, the
// densities above and below the pond, the pond by freeboard, one discharge
// point.
struct TRunSetup : VeskBench::TDepositionRunSetup {
  TRunSetup(int Side, double Slope)
      : TDepositionRunSetup(Side, [](double, double) { return 0.0; }, DensityAbove, Rate, Slope, Raises, Raises * Lift) {
    Material->SubAqueousDensity = DensityBelow;
    Doc->DepositionPond()->SetPondControl(pcMinFreeboard);
    Doc->DepositionPond()->SetMinFreeboard(Freeboard);
    AddClimb(DischargeX(Side), DischargeY(Side), Raises * Lift);
  }
};

// Ours: the run's Initialise and Run on a fresh document (the terrain and the
// document are made outside the time). Answers the final cumulative tonnage;
// Seconds gets the thread time of the run, Wall its wall time, Check that of
// its raises' checks.
double OurRun(int Side, double Slope, double& Seconds, double* Wall = nullptr, double* Check = nullptr) {
  TRunSetup setup(Side, Slope);
  Seconds = setup.Run(Wall, Check);
  const TListRaiseFill& results = *setup.Surface->DepositionResults;
  if (results.Count() != Raises) throw std::runtime_error("the run kept another number of raises");
  return results.FinalRaise()->TonnageCumulative();
}

// The peer over the flat arrays of the run's TIN.
struct THandRun {
  THandRun(int ASide, double ASlope) : Side(ASide), Slope(ASlope) {
    const TRunSetup setup(Side, Slope);
    Tin.Read(*setup.Surface->Nodes(), *setup.Surface->Elements());
  }
  // The final cumulative tonnage; the fill date in Date.
  double Run(double* Date = nullptr) {
    Beach.Reset(Tin.Z);
    const double dx = DischargeX(Side), dy = DischargeY(Side);
    const int32_t holder = Tin.Locate(dx, dy);
    if (holder < 0) throw std::runtime_error("the discharge point lies off the terrain");
    const int32_t root = Tin.Corners[static_cast<std::size_t>(holder)][0];
    double cumulative = 0, date = 45000;
    for (int raise = 1; raise <= Raises; ++raise) {
      const double level = raise * Lift;
      const HandBeach::TFill fill = Beach.Run(root, dx, dy, static_cast<float>(level), Slope, level - Freeboard);
      const double tonnage = DensityAbove * fill.Above + DensityBelow * fill.Below;
      cumulative += tonnage;
      date += tonnage / Rate;
    }
    if (Date) *Date = date;
    return cumulative;
  }
  int Side;
  double Slope;
  HandBeach::TTin Tin;
  HandBeach::TBeach Beach{Tin};
};

// The checks' times of the runs beside the runs' own: their medians, in ms
// and in per cent of the run.
struct TCheckTimes {
  std::vector<double> Seconds, Shares;
  void Add(double Check, double Run) {
    Seconds.push_back(Check);
    Shares.push_back(Check / Run);
  }
  void Report(benchmark::State& State) const {
    State.counters["check_ms"] = 1e3 * BenchPairs::Median(Seconds);
    State.counters["check_pct"] = 100 * BenchPairs::Median(Shares);
  }
};

// The tonnages agree to the rounding of sums over a million triangles.
constexpr double Agreement = 2e-9;

bool Agree(double Ours, double Hand) { return std::fabs(Ours - Hand) <= Agreement * std::fabs(Hand); }

// The hand loop's beach is the material's, to the bit, over the distances
// the terrain holds.
bool SameBeach(int Side, double Slope) {
  TRunSetup setup(Side, Slope);
  for (int raise = 1; raise <= Raises; ++raise) {
    const auto head = static_cast<float>(raise * Lift);
    setup.Material->SetInitialBeachSlopes(head);
    for (double d = 0; d < Side; d += 0.37)
      if (static_cast<double>(setup.Material->BeachElevation(static_cast<float>(d), head)) != HandBeach::LinearBeach(d, head, Slope))
        return false;
  }
  return true;
}

void DepositionRun(benchmark::State& State, double Slope, const std::string& Name) {
  SetCPUCount(1);
  const int side = SideFor(State.range(0));
  if (!SameBeach(side, Slope)) {
    State.SkipWithError("the hand loop's beach is not the material's");
    return;
  }
  THandRun hand(side, Slope);
  double ours = 0, peer = 0, worst = 0;
  TCheckTimes checks;
  BenchPairs::InTurnTimed(
      State, "deposition run, " + Name + ", " + std::to_string(State.range(0)) + " triangles",
      [&] {
        double seconds = 0, check = 0;
        ours = OurRun(side, Slope, seconds, nullptr, &check);
        checks.Add(check, seconds);
        return seconds;
      },
      [&] {
        const double seconds = BenchPairs::ThreadSeconds([&] { peer = hand.Run(); });
        worst = std::max(worst, std::fabs(ours - peer) / std::fabs(peer));
        return seconds;
      });
  if (!(worst <= Agreement)) {
    State.SkipWithError(("the run and the hand loop disagree by " + std::to_string(worst)).c_str());
    return;
  }
  State.counters["tonnage"] = ours;
  State.counters["disagree"] = worst;
  checks.Report(State);
}

void BM_DepositionRunLevel(benchmark::State& State) { DepositionRun(State, 0, "level beach"); }
void BM_DepositionRunPond(benchmark::State& State) { DepositionRun(State, 0.01, "1 % beach, pond 1 m below"); }
BENCHMARK(BM_DepositionRunLevel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DepositionRunPond)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same run again on the same terrain, as after a reset: between runs
// (outside the time) every node goes back to the ground and the results are
// cleared, so each run finds the surface it ran on, its elevations written
// directly on the nodes. What a run keeps with the surface serves here.
void BM_DepositionRunAgain(benchmark::State& State) {
  SetCPUCount(1);
  const int side = SideFor(State.range(0));
  TRunSetup setup(side, 0);
  TListNodeSurface& nodes = *setup.Surface->GetNodesSurface();
  TCheckTimes checks;
  const auto again = [&] {
    for (int n = 0; n < nodes.Count(); ++n) nodes.GetNode(n)->CoOrd.z = 0;
    setup.Doc->ClearDepositionResults();
    double check = 0;
    const double seconds = setup.Run(nullptr, &check);
    checks.Add(check, seconds);
    const TListRaiseFill& results = *setup.Surface->DepositionResults;
    if (results.Count() != Raises) throw std::runtime_error("the run kept another number of raises");
    return std::pair{seconds, results.FinalRaise()->TonnageCumulative()};
  };
  THandRun hand(side, 0);
  double ours = 0, peer = 0, worst = 0;
  BenchPairs::InTurnTimed(
      State, "deposition run again, level beach, " + std::to_string(State.range(0)) + " triangles",
      [&] {
        const auto [seconds, tonnage] = again();
        ours = tonnage;
        return seconds;
      },
      [&] {
        const double seconds = BenchPairs::ThreadSeconds([&] { peer = hand.Run(); });
        worst = std::max(worst, std::fabs(ours - peer) / std::fabs(peer));
        return seconds;
      });
  if (!(worst <= Agreement)) {
    State.SkipWithError(("the run again and the hand loop disagree by " + std::to_string(worst)).c_str());
    return;
  }
  checks.Report(State);
}
BENCHMARK(BM_DepositionRunAgain)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same run on all cores: its wall time (the run's own parallel loops).
void BM_DepositionRunAllCores(benchmark::State& State) {
  SetCPUCount(0);
  const int side = SideFor(State.range(0));
  std::vector<double> walls;
  for (auto _ : State) {
    double seconds = 0, wall = 0;
    benchmark::DoNotOptimize(OurRun(side, 0, seconds, &wall));
    walls.push_back(wall);
    State.SetIterationTime(wall);
  }
  State.counters["wall_ms"] = 1e3 * BenchPairs::Median(walls);
  SetCPUCount(1);
}
BENCHMARK(BM_DepositionRunAllCores)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace DepositionRunBench
