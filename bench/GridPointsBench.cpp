// Grid points: 10^7 lattice points inside a polygon at map coordinates, with
// fixed elevations, handed to a procedure that keeps them, beside the
// minimal hand loop (every lattice point tested against every edge by the
// even-odd crossing rule). The polygon is a star of 8 or 200 corners; the
// hand loop's cost grows with the corners, ours does not. Wall-clock times
// (ours runs its columns in parallel: pin the program to one core for the
// ratio of the work done).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include "bench/BenchPairs.h"
#include "geometry/ListNode3DLine.h"
#include "views/GridData.h"

namespace {

// A star of Corners corners around (500000, 7000000) whose area holds about
// 10^7 points of a 1 m lattice.
std::vector<TCoOrd> GridBenchStar(int Corners) {
  std::vector<TCoOrd> ring;
  const double outer = 2050, inner = 1650;
  for (int k = 0; k < Corners; ++k) {
    const double a = 2 * std::numbers::pi * k / Corners + 0.013;
    const double r = (k & 1) ? inner : outer;
    ring.push_back({500000.37 + r * std::cos(a), 7000000.61 + r * std::sin(a), 0});
  }
  return ring;
}

template <class TWork>
double GridBenchSeconds(TWork Work) {
  const auto start = std::chrono::steady_clock::now();
  Work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The hand loop: the same lattice, column by column, each point tested
// against every edge.
int64_t GridBenchHandLoop(const std::vector<TCoOrd>& Ring, const TCoOrd& Start, int64_t Columns, int64_t Rows,
                          std::vector<TCoOrd>& Out) {
  const size_t n = Ring.size();
  for (int64_t i = 0; i < Columns; ++i) {
    const double x = Start.x + double(i);
    for (int64_t j = 0; j < Rows; ++j) {
      const double y = Start.y + double(j);
      bool in = false;
      for (size_t a = 0, b = n - 1; a < n; b = a++) {
        const TCoOrd& p = Ring[a];
        const TCoOrd& q = Ring[b];
        if ((p.y > y) != (q.y > y) && x < (q.x - p.x) * (y - p.y) / (q.y - p.y) + p.x) in = !in;
      }
      if (in) Out.push_back({x, y, 0});
    }
  }
  return int64_t(Out.size());
}

}  // namespace

static void BM_GridPointsBesideHandLoop(benchmark::State& state) {
  const std::vector<TCoOrd> ring = GridBenchStar(int(state.range(0)));
  TListNode3DLine boundary;
  for (const TCoOrd& p : ring) boundary.AddData(p);
  boundary.SetClosed(true);
  TGridData grid;
  grid.Boundary = &boundary;
  grid.ElevationSource = gdeDefined;
  grid.Elevation = 1200;
  const TCoOrd start = grid.StartPoint();
  const int64_t columns = grid.ColumnCount() + 1, rows = grid.RowCount() + 1;
  std::vector<TCoOrd> ours, peer;
  ours.reserve(size_t(columns * rows));
  peer.reserve(size_t(columns * rows));
  double oursTotal = 0, peerTotal = 0;
  for (auto _ : state) {
    ours.clear();
    peer.clear();
    oursTotal += GridBenchSeconds([&] { grid.Generate([&](const TCoOrd& p) { ours.push_back(p); }, [](int) {}); });
    peerTotal += GridBenchSeconds([&] { GridBenchHandLoop(ring, start, columns, rows, peer); });
  }
  if (ours.size() != peer.size()) state.SkipWithError("the two sides found different points");
  state.counters["points"] = double(ours.size());
  state.counters["ms"] = 1e3 * oursTotal / double(state.iterations());
  BenchPairs::Record("grid points, " + std::to_string(state.range(0)) + " corners", oursTotal, peerTotal, state);
}
BENCHMARK(BM_GridPointsBesideHandLoop)->Arg(8)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
