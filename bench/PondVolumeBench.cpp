// A raise whose pond is found by volume: the run tries pond elevations until
// the ponds hold the volume asked for, restoring the surface and laying the
// raise again at each trial. Here the volume is asked to the cubic metre
// with no tolerance, so the run makes all of its 30 passes; beside it, 30
// times one pass: the same raise laid once with the pond held at the
// elevation the search ended at. Both sides are the pass work alone: the
// thread time of a run that lays nothing (it has no vector: the run's setup,
// the arrays, the result) is taken off each. The single pass and the run
// that lays nothing are each the median of three runs.
//
// Checked first: the last pass of the search (the one the run keeps) and the
// single pass give the same raise, tonnage and pond volume to the bit.
//
// The peer's pass floods the pond at the level the search ends at, which
// most passes of the search try; its first passes try higher levels (the
// first 1 m below the highest raise elevation) and flood more, and the
// search also measures once what the ponds hold where they would spill.
// All of that is counted against ours.
//
// The terrain: a bowl of 10^5 triangles, 1 m apart, its floor 0.0004 r^2;
// the discharge point 60 m west of its centre lays a beach of 1 % that runs
// across the floor, and the pond gathers at its toe beyond.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchPairs.h"
#include "bench/DepositionRunSetup.h"
#include "core/Parallel.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/PondDefinedVol.h"
#include "deposition/run/RaiseFill.h"

namespace PondVolumeBench {

constexpr int Side = 225;
constexpr double Centre = (Side - 1) / 2.0;
constexpr double Head = 3, Density = 1.5, Rate = 1000;
constexpr int Passes = 30;

enum TPond { pVolume, pElevation, pNothingLaid };

struct TAnswer {
  double Tonnage = 0, PondVolume = 0, PondElevation = 0;
  bool Searched = false;
};

// One raise of the bowl, its pond by volume or held at Elevation; the run's
// thread time in Seconds.
TAnswer RunRaise(TPond Pond, double Elevation, double& Seconds) {
  VeskBench::TDepositionRunSetup setup(
      Side,
      [](double x, double y) {
        const double dx = x - Centre, dy = y - Centre;
        return 0.0004 * (dx * dx + dy * dy);
      },
      Density, Rate, 0.01, 1, Head);

  TDepositionPond& pond = *setup.Doc->DepositionPond();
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
  if (Pond != pNothingLaid) setup.AddClimb(Centre - 60 + 0.3, Centre - 0.3, Head);
  Seconds = setup.Run();
  TSurfaceDeposition* surface = setup.Surface;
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
  // The run that lays nothing and the single pass are short beside the
  // search: each is the median of three runs, so that a disturbance of one
  // of them is not taken 30 times over.
  const auto median = [](auto&& Run) {
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) times.push_back(Run());
    return BenchPairs::Median(times);
  };
  const auto unlaid = [&] {
    return median([] {
      double fixed = 0;
      if (RunRaise(pNothingLaid, 0, fixed).Tonnage != 0) throw std::runtime_error("the unlaid run laid a raise");
      return fixed;
    });
  };
  BenchPairs::InTurnTimed(
      State, "pond by volume, 30 passes / 30 x one pass, 10^5 triangles",
      [&] {
        double ours = 0;
        RunRaise(pVolume, 0, ours);
        return ours - unlaid();
      },
      [&] {
        const double one = median([&] {
          double seconds = 0;
          RunRaise(pElevation, searched.PondElevation, seconds);
          return seconds;
        });
        return Passes * (one - unlaid());
      });
  State.counters["pond_m3"] = searched.PondVolume;
  State.counters["pond_elevation"] = searched.PondElevation;
}
BENCHMARK(BM_PondByVolume)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace PondVolumeBench
