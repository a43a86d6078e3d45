// The UTM projection on a million points, forward and inverse, beside PROJ's
// transverse Mercator (proj_trans_generic) on the same points when PROJ is
// installed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/BenchPairs.h"
#include "exchange/UTM.h"

#if VESK_BENCH_HAVE_PROJ
#include <proj.h>
#endif

namespace {

// Times the projection of one shared set of a million random points, from angles to metres and
// back, with the program's own TUTM and, where PROJ is available, with PROJ. The set is built once
// and holds both the angles and the metres TUTM gives for them, so the inverse runs start from the
// forward results. A run and its PROJ counterpart pass the same label to their timers, one marked
// as ours and the other as the peer.
constexpr std::size_t UTMBenchPoints = 1000000;
constexpr TProjectionParameters UTMBenchWGS84{6378137.0, 298.257223563};

// Points within 3 degrees of zone 31's central meridian (3 E), latitudes
// 0 to 70 N, in radians.
struct TUTMBenchData {
  std::vector<double> Long, Lat, x, y;

  TUTMBenchData() {
    // The fixed seed repeats the same sequence of points from run to run.
    std::mt19937_64 engine(31);
    std::uniform_real_distribution<double> dLong(0, 6), dLat(0, 70);
    Long.resize(UTMBenchPoints);
    Lat.resize(UTMBenchPoints);
    x.resize(UTMBenchPoints);
    y.resize(UTMBenchPoints);
    TUTM utm(nullptr, UTMBenchWGS84);
    utm.SetZone(31);
    for (std::size_t i = 0; i < UTMBenchPoints; ++i) {
      // Degrees are drawn and radians stored: 0 to 6 E is the full width of zone 31, 3 degrees
      // either side of its meridian.
      Long[i] = dLong(engine) * DegToRad;
      Lat[i] = dLat(engine) * DegToRad;
      const TCoOrd c = utm.GetCoOrd({Lat[i], Long[i]});
      x[i] = c.x;
      y[i] = c.y;
    }
  }
};

const TUTMBenchData& UTMData() {
  // Built on the first call and then shared; the benchmarks call this before their timing loops,
  // so the setup is not measured.
  static const TUTMBenchData data;
  return data;
}

void BM_UTMForward_Vesk(benchmark::State& state) {
  const TUTMBenchData& data = UTMData();
  TUTM utm(nullptr, UTMBenchWGS84);
  utm.SetZone(31);
  BenchPairs::TTimer timer("UTM forward, 10^6 points", BenchPairs::sOurs);
  for (auto _ : state) {
    double sum = 0;
    for (std::size_t i = 0; i < UTMBenchPoints; ++i) {
      const TCoOrd c = utm.GetCoOrd({data.Lat[i], data.Long[i]});
      sum += c.x + c.y;
    }
    // Using the sum keeps the compiler from dropping the conversions as unused work.
    benchmark::DoNotOptimize(sum);
  }
  timer.Done(state);
  state.SetItemsProcessed(state.iterations() * UTMBenchPoints);
}

void BM_UTMInverse_Vesk(benchmark::State& state) {
  const TUTMBenchData& data = UTMData();
  TUTM utm(nullptr, UTMBenchWGS84);
  utm.SetZone(31);
  BenchPairs::TTimer timer("UTM inverse, 10^6 points", BenchPairs::sOurs);
  for (auto _ : state) {
    double sum = 0;
    for (std::size_t i = 0; i < UTMBenchPoints; ++i) {
      const TMapLatLong ll = utm.GetLatLong(TCoOrd(data.x[i], data.y[i], 0));
      sum += ll.Lat + ll.Long;
    }
    benchmark::DoNotOptimize(sum);
  }
  timer.Done(state);
  state.SetItemsProcessed(state.iterations() * UTMBenchPoints);
}

#if VESK_BENCH_HAVE_PROJ
// The same zone as a PROJ operation; its input and output are radians and
// metres, as ours.
class TProjUTM {
 public:
  // FContext must stay declared before FOperation, because members are initialised in that order
  // and proj_create needs the context.
  TProjUTM() : FContext(proj_context_create()), FOperation(proj_create(FContext, "+proj=utm +zone=31 +ellps=WGS84")) {}
  ~TProjUTM() {
    // The operation goes before the context it was created in.
    proj_destroy(FOperation);
    proj_context_destroy(FContext);
  }
  PJ* Operation() const { return FOperation; }

 private:
  PJ_CONTEXT* FContext;
  PJ* FOperation;
};

void ProjTransform(benchmark::State& state, PJ_DIRECTION Direction, const std::vector<double>& InX,
                   const std::vector<double>& InY, const char* Pair) {
  TProjUTM proj;
  if (!proj.Operation()) {
    state.SkipWithError("PROJ could not create the UTM operation");
    return;
  }
  // Sized once here, so the copies in the loop reuse this storage and allocate nothing.
  std::vector<double> x(UTMBenchPoints), y(UTMBenchPoints);
  BenchPairs::TTimer timer(Pair, BenchPairs::sPeer);
  for (auto _ : state) {
    // proj_trans_generic works in place; the copy is part of a caller's work too.
    x = InX;
    y = InY;
    // The stride is one double because each coordinate has its own array; height and time are
    // absent, hence null with a count of 0.
    proj_trans_generic(proj.Operation(), Direction, x.data(), sizeof(double), UTMBenchPoints, y.data(),
                       sizeof(double), UTMBenchPoints, nullptr, 0, 0, nullptr, 0, 0);
    benchmark::DoNotOptimize(x.data());
  }
  timer.Done(state);
  state.SetItemsProcessed(state.iterations() * UTMBenchPoints);
}

void BM_UTMForward_PROJ(benchmark::State& state) {
  // PROJ takes longitude as x and latitude as y, the reverse of the order GetCoOrd takes.
  ProjTransform(state, PJ_FWD, UTMData().Long, UTMData().Lat, "UTM forward, 10^6 points");
}

void BM_UTMInverse_PROJ(benchmark::State& state) {
  ProjTransform(state, PJ_INV, UTMData().x, UTMData().y, "UTM inverse, 10^6 points");
}

BENCHMARK(BM_UTMForward_PROJ)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_UTMForward_Vesk)->Unit(benchmark::kMillisecond);
#if VESK_BENCH_HAVE_PROJ
BENCHMARK(BM_UTMInverse_PROJ)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_UTMInverse_Vesk)->Unit(benchmark::kMillisecond);

}  // namespace
