// The beach elevation that every node a beach front reaches asks for: a
// material's three-zone beach (cyclone, sub-aerial down to the pond,
// general) at 10^6 chainages. Ours runs over a chain of a linear cyclone
// profile, a 50-node defined sub-aerial profile and a master-grid general
// profile, and over the same chain with three linear profiles; the peer is
// a hand loop of the linear chain's closed form (checked equal to ours on
// the linear chain before timing).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchPairs.h"
#include "deposition/inputs/ComplexProfile.h"
#include "deposition/inputs/IPond.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/inputs/ProfileMinElev.h"

namespace {

constexpr int BeachBenchCount = 1000000;
constexpr float BeachHead = 110;
constexpr double CycloneToe = 105, PondElevation = 100;
constexpr double CycloneSlope = 0.05, SubAerialSlope = 0.01, GeneralSlope = 0.02;

class TBenchPond final : public IPond {
 public:
  double GetElevation() override { return PondElevation; }
};

// Chainages over the whole beach in random order, as fronts reach nodes.
const std::vector<float>& BenchChainages() {
  static const std::vector<float> chainages = [] {
    std::mt19937_64 engine(11);
    std::uniform_real_distribution<float> along(0, 1500);
    std::vector<float> values(BeachBenchCount);
    for (float& value : values) value = along(engine);
    return values;
  }();
  return chainages;
}

struct TBenchChain {
  std::shared_ptr<TBenchPond> Pond = std::make_shared<TBenchPond>();
  TProfileCyclone Cyclone;
  TProfileDeposition SubAerial{Pond};
  TProfileLinear General;
  TComplexProfile Chain;
  std::unique_ptr<TComplexBeachData> Zones;

  // Linear zones; with Shaped a 50-node defined sub-aerial curve and a
  // 20-node master grid for the general zone, scaled onto its zone record.
  explicit TBenchChain(bool Shaped) {
    Cyclone.SetProfileMinElevation(CycloneToe);
    Cyclone.Slope = CycloneSlope;
    SubAerial.Slope = SubAerialSlope;
    General.Slope = GeneralSlope;
    if (Shaped) {
      SubAerial.ProfileModel = pmDefined;
      for (int i = 0; i < 50; ++i) {
        const double x = 12.0 * i;
        SubAerial.Add(TCoOrd(x, -5 * std::pow(x / 588, 0.8), 0));
      }
      General.ProfileModel = pmMaster;
      for (int i = 0; i < 20; ++i) {
        const double x = 10.0 * i;
        General.Add(TCoOrd(x, 3 * (1 - std::pow(x / 190, 0.7)), 0));
      }
    }
    Chain.Profiles = {&Cyclone, &SubAerial, &General};
    Zones = Chain.GetBeachData(1500, BeachHead);
  }
};

// The linear chain in closed form, with the same single-precision steps.
float HandBeachElevation(float Chainage) {
  double c = Chainage;
  float e = BeachHead;
  const double cyclone = (e - CycloneToe) / CycloneSlope;
  if (cyclone > c) return static_cast<float>(e - c * CycloneSlope);
  c -= cyclone;
  e = static_cast<float>(CycloneToe);
  const double subAerial = (e - PondElevation) / SubAerialSlope;
  if (subAerial > c) return static_cast<float>(e - c * SubAerialSlope);
  c -= subAerial;
  e = static_cast<float>(PondElevation);
  return static_cast<float>(e - c * GeneralSlope);
}

void RunOurs(benchmark::State& State, bool Shaped, const char* Pair) {
  const TBenchChain chain(Shaped);
  const std::vector<float>& chainages = BenchChainages();
  BenchPairs::TTimer timer(Pair, BenchPairs::sOurs);
  for (auto _ : State)
    for (float chainage : chainages) benchmark::DoNotOptimize(chain.Chain.BeachElevation(chainage, BeachHead));
  timer.Done(State);
  State.SetItemsProcessed(State.iterations() * BeachBenchCount);
}

void RunHand(benchmark::State& State, const char* Pair) {
  const TBenchChain linear(false);
  const std::vector<float>& chainages = BenchChainages();
  for (float chainage : chainages)
    if (HandBeachElevation(chainage) != linear.Chain.BeachElevation(chainage, BeachHead)) {
      State.SkipWithError("the hand loop gives other elevations");
      return;
    }
  BenchPairs::TTimer timer(Pair, BenchPairs::sPeer);
  for (auto _ : State)
    for (float chainage : chainages) benchmark::DoNotOptimize(HandBeachElevation(chainage));
  timer.Done(State);
  State.SetItemsProcessed(State.iterations() * BeachBenchCount);
}

constexpr const char* ShapedPair = "beach elevation, lin/defined/master, 10^6";
constexpr const char* LinearPair = "beach elevation, three linear zones, 10^6";

void BM_BeachElevationShaped_Hand(benchmark::State& State) { RunHand(State, ShapedPair); }
void BM_BeachElevationShaped(benchmark::State& State) { RunOurs(State, true, ShapedPair); }
void BM_BeachElevationLinear_Hand(benchmark::State& State) { RunHand(State, LinearPair); }
void BM_BeachElevationLinear(benchmark::State& State) { RunOurs(State, false, LinearPair); }

}  // namespace

BENCHMARK(BM_BeachElevationShaped_Hand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BeachElevationShaped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BeachElevationLinear_Hand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BeachElevationLinear)->Unit(benchmark::kMillisecond);
