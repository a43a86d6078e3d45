// Point location on a TIN of 10^6 triangles (the Delaunay mesh of 500,000
// random nodes at map coordinates): 10^6 random queries on one thread
// through the grid index, beside a minimal hand-written bucket grid (every
// triangle in each cell of its box, the same plan test, the same answers,
// checked before timing). The index's build time and size are counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "bench/BenchPairs.h"
#include "surface/DelaunayKernel.h"
#include "surface/TriangleLocator.h"

namespace {

// Times one million point queries against one shared TIN, first through TTriangleLocator and then
// through a plain bucket grid. The data is generated once, on first use, and both benchmarks read
// it unchanged. Both locators answer with a triangle's index or a negative number, and the plan
// triangles keep the mesh's order, so their answers compare directly. The hand benchmark also
// builds the library's locator, to check a sample of answers before its own timing begins.
struct TLocateBenchData {
  std::vector<TCoOrd> Nodes;
  TTinMesh Mesh;
  std::vector<TPlanTriangle> Triangles;
  std::vector<TCoOrd> Queries;
};

const TLocateBenchData& LocateBenchData() {
  // One engine draws the nodes and then the queries, so changing the number of nodes changes the
  // queries as well.
  static const TLocateBenchData data = [] {
    TLocateBenchData d;
    std::mt19937_64 engine(5);
    std::uniform_real_distribution<double> unit(0, 1000);
    d.Nodes.resize(500000);
    // A constant elevation will do, since the hand grid's triangles carry only x and y.
    for (TCoOrd& p : d.Nodes) p = {500000 + unit(engine), 7000000 + unit(engine), 100};
    d.Mesh = Triangulate(d.Nodes).Mesh;
    for (const TTinTriangle& t : d.Mesh.Triangles) {
      TPlanTriangle plan;
      // Pushed in mesh order, so index k means the same triangle here and in Mesh.Triangles.
      for (int i = 0; i < 3; ++i) plan.X[i] = d.Nodes[t.Nodes[i]].x, plan.Y[i] = d.Nodes[t.Nodes[i]].y;
      d.Triangles.push_back(plan);
    }
    d.Queries.resize(1000000);
    for (TCoOrd& p : d.Queries) p = {500000 + unit(engine), 7000000 + unit(engine), 0};
    return d;
  }();
  return data;
}

// The hand loop: a square grid of about one cell per triangle, each
// triangle listed in every cell of its box, candidates tested in index order.
class THandGrid {
 public:
  // T is held by reference and must outlive the grid. It must not be empty and must have width and
  // height, as the scales divide by both.
  explicit THandGrid(const std::vector<TPlanTriangle>& T) : FT(T) {
    x0 = y0 = 1e300;
    double x1 = -1e300, y1 = -1e300;
    for (const TPlanTriangle& t : T)
      for (int i = 0; i < 3; ++i)
        x0 = std::min(x0, t.X[i]), y0 = std::min(y0, t.Y[i]), x1 = std::max(x1, t.X[i]), y1 = std::max(y1, t.Y[i]);
    n = static_cast<int>(std::sqrt(static_cast<double>(T.size())));
    // A point on the far edge scales to n itself, which cell brings back to n - 1.
    sx = n / (x1 - x0), sy = n / (y1 - y0);
    cells.resize(static_cast<std::size_t>(n) * n);
    for (int32_t k = 0; k < static_cast<int32_t>(T.size()); ++k) {
      const TPlanTriangle& t = T[k];
      const int c0 = cell(std::min({t.X[0], t.X[1], t.X[2]}) - x0, sx), c1 = cell(std::max({t.X[0], t.X[1], t.X[2]}) - x0, sx);
      const int r0 = cell(std::min({t.Y[0], t.Y[1], t.Y[2]}) - y0, sy), r1 = cell(std::max({t.Y[0], t.Y[1], t.Y[2]}) - y0, sy);
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) cells[static_cast<std::size_t>(r) * n + c].push_back(k);
    }
  }
  // A triangle that strictly contains the point wins at once. Otherwise the first one with the
  // point on its boundary is returned: on an edge shared by 12 and 40 the answer is 12. A point
  // outside the grid is clamped to an edge cell, where the plan test turns it away, giving -1.
  int32_t Locate(const TCoOrd& p) const {
    int32_t on = -1;
    for (int32_t k : cells[static_cast<std::size_t>(cell(p.y - y0, sy)) * n + cell(p.x - x0, sx)]) {
      const TInElement r = PlanPointInTriangle(p, FT[k]);
      if (r == ieIn) return k;
      if (r == ieBoundary && on < 0) on = k;
    }
    return on;
  }

 private:
  int cell(double d, double s) const { return std::clamp(static_cast<int>(d * s), 0, n - 1); }
  const std::vector<TPlanTriangle>& FT;
  std::vector<std::vector<int32_t>> cells;
  double x0, y0, sx, sy;
  int n;
};

void BM_TinLocate(benchmark::State& State) {
  const TLocateBenchData& d = LocateBenchData();
  // The build is measured in wall-clock time on its own, before the pair timer starts, and appears
  // only as a counter.
  const auto start = std::chrono::steady_clock::now();
  TTriangleLocator locator;
  locator.Build(d.Nodes, d.Mesh);
  const double build = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int64_t found = 0;
  BenchPairs::TTimer timer("locate 10^6 points, 10^6 triangles", BenchPairs::sOurs);
  for (auto _ : State) {
    // Reset in each iteration, so the counter reports one pass rather than the sum of all five.
    found = 0;
    for (const TCoOrd& p : d.Queries) found += locator.Locate(p) >= 0;
  }
  timer.Done(State);
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(d.Queries.size()));
  State.counters["triangles"] = static_cast<double>(d.Mesh.Triangles.size());
  State.counters["found"] = static_cast<double>(found);
  State.counters["build_ms"] = build * 1e3;
  State.counters["index_MB"] = locator.MemoryBytes() / 1048576.0;
}

void BM_TinLocate_Hand(benchmark::State& State) {
  const TLocateBenchData& d = LocateBenchData();
  TTriangleLocator locator;
  locator.Build(d.Nodes, d.Mesh);
  const THandGrid hand(d.Triangles);
  // Every 97th query is compared, 10,310 of the million, which spreads the check over the whole
  // set.
  for (std::size_t i = 0; i < d.Queries.size(); i += 97)
    if (hand.Locate(d.Queries[i]) != locator.Locate(d.Queries[i])) {
      // Returns before the timer exists, so a hand grid that disagrees records no time for the
      // pair.
      State.SkipWithError("the hand loop gives other triangles");
      return;
    }
  int64_t found = 0;
  BenchPairs::TTimer timer("locate 10^6 points, 10^6 triangles", BenchPairs::sPeer);
  for (auto _ : State) {
    found = 0;
    for (const TCoOrd& p : d.Queries) found += hand.Locate(p) >= 0;
  }
  timer.Done(State);
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(d.Queries.size()));
  State.counters["found"] = static_cast<double>(found);
}

}  // namespace

BENCHMARK(BM_TinLocate)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TinLocate_Hand)->Unit(benchmark::kMillisecond)->Iterations(5);
