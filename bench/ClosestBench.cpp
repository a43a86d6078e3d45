// The nearest item of a drawable list of a million nodes to a mouse
// position, as a view asks on every mouse move: the list's search (through
// its plan index) beside the minimal brute-force loop over the same points
// in contiguous arrays. "ratio" is ours over the loop. A second benchmark
// times building the index, which the first search after an edit pays.
#include <benchmark/benchmark.h>

#include <chrono>
#include <limits>
#include <memory>
#include <random>

#include "core/PlanPointIndex.h"
#include "render/ListDataVisual.h"

namespace {

class TClosestBenchNode : public TDataVisual {
 public:
  TCoOrd GetCoOrd() const override { return CoOrd; }
  void SetCoOrd(const TCoOrd& Value) override { CoOrd = Value; }
  TCoOrd CoOrd;
};

class TClosestBenchList : public TListDataVisual {
 public:
  std::unique_ptr<TListData> NewList() const override { return std::make_unique<TClosestBenchList>(); }
  std::unique_ptr<TData> NewData() override { return std::make_unique<TClosestBenchNode>(); }
  std::unique_ptr<TRenderOptions> CreatePaintOptions() override { return TRenderOptionsNode::Create(psBox, 5); }
  QStringList FieldHeadings() const override { return {}; }
  void glSetData() override { TListDataVisual::glSetData(); }
};

// Map coordinates of a terrain a few kilometres across.
void FillClosestBench(TClosestBenchList& List, std::vector<double>& X, std::vector<double>& Y, int64_t Count) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(500000, 505000), y(7000000, 7004000);
  for (int64_t i = 0; i < Count; ++i) {
    const TCoOrd p(x(random), y(random), 0);
    static_cast<TClosestBenchNode*>(List.Add())->CoOrd = p;
    X.push_back(p.x);
    Y.push_back(p.y);
  }
}

template <class TWork>
double ClosestBenchSeconds(TWork Work) {
  const auto start = std::chrono::steady_clock::now();
  Work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

static void BM_ClosestItemBesideBruteForce(benchmark::State& state) {
  const int64_t count = state.range(0);
  TClosestBenchList list;
  std::vector<double> xs, ys;
  FillClosestBench(list, xs, ys, count);
  std::mt19937 random(11);
  std::uniform_real_distribution<double> qx(499000, 506000), qy(6999000, 7005000);
  list.GetClosest({qx(random), qy(random), 0});  // the index is built once, before the moves
  double oursTotal = 0, peerTotal = 0;
  for (auto _ : state) {
    const double x = qx(random), y = qy(random);
    IDataCoOrd* found = nullptr;
    const double seconds = ClosestBenchSeconds([&] { found = list.GetClosest({x, y, 0}); });
    int64_t bruteIndex = -1;
    peerTotal += ClosestBenchSeconds([&] {
      float best = std::numeric_limits<float>::infinity();
      for (int64_t i = 0; i < count; ++i) {
        const auto d = static_cast<float>(PlanDistSqr(xs[static_cast<size_t>(i)], ys[static_cast<size_t>(i)], x, y));
        if (d < best) {
          best = d;
          bruteIndex = i;
        }
      }
    });
    if (found != static_cast<TDataVisual*>(list.Items(static_cast<int>(bruteIndex)))) state.SkipWithError("the answers differ");
    oursTotal += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["peer_ms"] = 1000 * peerTotal / static_cast<double>(state.iterations());
  state.counters["ratio"] = oursTotal / peerTotal;
}
BENCHMARK(BM_ClosestItemBesideBruteForce)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);

static void BM_ClosestIndexBuild(benchmark::State& state) {
  TClosestBenchList list;
  std::vector<double> xs, ys;
  FillClosestBench(list, xs, ys, state.range(0));
  for (auto _ : state) {
    list.glResetData();
    benchmark::DoNotOptimize(list.GetClosest({502000, 7002000, 0}));
  }
}
BENCHMARK(BM_ClosestIndexBuild)->Arg(1000000)->Unit(benchmark::kMillisecond);

static void BM_PlanPointIndexBuild(benchmark::State& state) {
  TClosestBenchList list;
  std::vector<double> xs, ys;
  FillClosestBench(list, xs, ys, state.range(0));
  TPlanPointIndex index;
  for (auto _ : state) {
    index.Build(xs, ys);
    benchmark::DoNotOptimize(index.Nearest(502000, 7002000));
  }
}
BENCHMARK(BM_PlanPointIndexBuild)->Arg(1000000)->Unit(benchmark::kMillisecond);
