// Edits of a triangulated surface at the sizes surveys bring, each beside a
// peer doing the same job, one thread:
// - 10^5 nodes added one by one at random places of a TIN of about 10^6
//   triangles (500,000 random nodes), beside CGAL's Delaunay triangulation
//   inserting the same points into a triangulation of the same nodes;
// - a survey of 10^5 nodes merged into that TIN, beside the same CGAL
//   insertions;
// - refinement of a 10 m grid TIN (20,000 triangles) to a 3 m spacing,
//   beside CGAL inserting the very nodes the refinement made, in the same
//   order, each from the face of the one before;
// - the grid volume of two TINs of 10^6 triangles at 10^6 grid points,
//   beside a hand loop that locates each point through bucket grids of the
//   two TINs (built before timing, as ours are) and sums the same cells.
// Building the surfaces is left out of the times (the thread's processor
// time); set VESK_BENCH_LARGE=1 for 10^6 inserts.
#include <benchmark/benchmark.h>

#include <oneapi/tbb/global_control.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchPairs.h"
#include "surface/FillData.h"
#include "surface/GridFill.h"
#include "surface/Surface.h"

#ifdef VESK_BENCH_HAVE_CGAL
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif

namespace {

using TEditBenchSurface = std::shared_ptr<TSurface>;

double EditBenchHeight(double x, double y) { return 100 + 40 * std::sin(x / 90) * std::cos(y / 70) + x / 50; }

// Count random nodes over a square kilometre at map coordinates.
std::vector<TCoOrd> EditBenchNodes(std::size_t Count, uint64_t Seed, double Lift = 0) {
  std::mt19937_64 engine(Seed);
  std::uniform_real_distribution<double> unit(0, 1000);
  std::vector<TCoOrd> nodes(Count);
  for (TCoOrd& p : nodes) {
    const double x = unit(engine), y = unit(engine);
    p = {500000 + x, 7000000 + y, Lift + EditBenchHeight(x, y)};
  }
  return nodes;
}

TEditBenchSurface EditBenchSurface(const std::vector<TCoOrd>& Nodes) {
  auto surface = std::make_shared<TSurface>();
  for (const TCoOrd& p : Nodes) surface->Nodes()->AddData(p);
  surface->Triangulate(nullptr);
  return surface;
}

std::size_t EditBenchInserts() { return std::getenv("VESK_BENCH_LARGE") ? 1000000 : 100000; }

// Inserts inside the hull: the square less a 5 m margin.
std::vector<TCoOrd> EditBenchInsertPoints(std::size_t Count) {
  std::mt19937_64 engine(77);
  std::uniform_real_distribution<double> unit(5, 995);
  std::vector<TCoOrd> points(Count);
  for (TCoOrd& p : points) {
    const double x = unit(engine), y = unit(engine);
    p = {500000 + x, 7000000 + y, EditBenchHeight(x, y) + 1};
  }
  return points;
}

void BM_SurfaceInsert_Ours(benchmark::State& State) {
  const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
  const std::vector<TCoOrd> points = EditBenchInsertPoints(EditBenchInserts());
  double seconds = 0, first = 0;
  int64_t inserted = 0;
  for (auto _ : State) {
    TEditBenchSurface surface = EditBenchSurface(EditBenchNodes(500000, 5));
    (void)surface->Elevation(points[0]);  // a point asked for, as after any use
    // The first insertion makes what the series shares (the index mesh and
    // the point index, when a use before has not): timed apart as well.
    const double firstSeconds = BenchPairs::ThreadSeconds([&] { inserted += surface->AddNodeToSurface(points[0]) != nullptr; });
    first += firstSeconds;
    seconds += firstSeconds + BenchPairs::ThreadSeconds([&] {
      for (std::size_t i = 1; i < points.size(); ++i) inserted += surface->AddNodeToSurface(points[i]) != nullptr;
    });
    State.counters["triangles"] = surface->Elements()->Count();
  }
  BenchPairs::Record("add 10^5 nodes to 10^6 triangles", seconds, 0, State);
  const auto runs = static_cast<double>(State.iterations());
  State.counters["us_per_node"] = 1e6 * seconds / (runs * static_cast<double>(points.size()));
  State.counters["first_ms"] = 1e3 * first / runs;
  State.counters["rest_us_per_node"] = 1e6 * (seconds - first) / (runs * static_cast<double>(points.size() - 1));
  State.counters["inserted"] = static_cast<double>(inserted);
}

void BM_SurfaceMerge_Ours(benchmark::State& State) {
  const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
  double seconds = 0;
  for (auto _ : State) {
    TEditBenchSurface surface = EditBenchSurface(EditBenchNodes(500000, 5));
    TEditBenchSurface survey = EditBenchSurface(EditBenchInsertPoints(EditBenchInserts()));
    (void)surface->Elevation(EditBenchNodes(1, 3)[0]);
    seconds += BenchPairs::ThreadSeconds([&] { surface->Merge(mtGreater, survey.get(), nullptr); });
    State.counters["nodes"] = surface->Nodes()->Count();
  }
  BenchPairs::Record("merge 10^5 nodes into 10^6 triangles", seconds, 0, State);
  State.counters["us_per_node"] = 1e6 * seconds / static_cast<double>(State.iterations() * EditBenchInserts());
}

// The refinement's surface: a 10 m grid of 100 x 100 squares.
TEditBenchSurface EditBenchGrid() {
  std::vector<TCoOrd> nodes;
  for (int j = 0; j <= 100; ++j)
    for (int i = 0; i <= 100; ++i) nodes.push_back({500000 + 10.0 * i, 7000000 + 10.0 * j, EditBenchHeight(10.0 * i, 10.0 * j)});
  return EditBenchSurface(nodes);
}

// The nodes the refinement made, in order (for the peer).
std::vector<TCoOrd>& EditBenchRefined() {
  static std::vector<TCoOrd> nodes;
  return nodes;
}

void BM_SurfaceRefine_Ours(benchmark::State& State) {
  const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
  double seconds = 0;
  for (auto _ : State) {
    TEditBenchSurface surface = EditBenchGrid();
    const int before = surface->Nodes()->Count();
    seconds += BenchPairs::ThreadSeconds([&] { surface->RefineElements(3, nullptr, nullptr); });
    EditBenchRefined().clear();
    for (int i = before; i < surface->Nodes()->Count(); ++i) EditBenchRefined().push_back(surface->Nodes()->GetNode(i)->CoOrd);
    State.counters["nodes_made"] = static_cast<double>(EditBenchRefined().size());
    State.counters["triangles"] = surface->Elements()->Count();
  }
  BenchPairs::Record("refine 2*10^4 triangles to 3 m", seconds, 0, State);
  State.counters["us_per_node"] = 1e6 * seconds / static_cast<double>(State.iterations() * EditBenchRefined().size());
}

#ifdef VESK_BENCH_HAVE_CGAL
using TEditBenchKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using TEditBenchDelaunay = CGAL::Delaunay_triangulation_2<TEditBenchKernel>;

TEditBenchDelaunay EditBenchCgal(const std::vector<TCoOrd>& Nodes) {
  std::vector<TEditBenchKernel::Point_2> points;
  points.reserve(Nodes.size());
  for (const TCoOrd& p : Nodes) points.emplace_back(p.x, p.y);
  return TEditBenchDelaunay(points.begin(), points.end());
}

void EditBenchPeerInserts(benchmark::State& State, const char* Pair) {
  const std::vector<TCoOrd> points = EditBenchInsertPoints(EditBenchInserts());
  double seconds = 0;
  for (auto _ : State) {
    TEditBenchDelaunay dt = EditBenchCgal(EditBenchNodes(500000, 5));
    seconds += BenchPairs::ThreadSeconds([&] {
      for (const TCoOrd& p : points) dt.insert(TEditBenchKernel::Point_2(p.x, p.y));
    });
  }
  BenchPairs::TPair& pair = BenchPairs::Table()[Pair];
  pair.Peer = seconds / static_cast<double>(State.iterations());
  if (pair.Ours > 0) State.counters["x_peer"] = pair.Ours / pair.Peer;
}

void BM_SurfaceInsert_Peer(benchmark::State& State) { EditBenchPeerInserts(State, "add 10^5 nodes to 10^6 triangles"); }
void BM_SurfaceMerge_Peer(benchmark::State& State) { EditBenchPeerInserts(State, "merge 10^5 nodes into 10^6 triangles"); }

void BM_SurfaceRefine_Peer(benchmark::State& State) {
  std::vector<TCoOrd> grid;
  for (int j = 0; j <= 100; ++j)
    for (int i = 0; i <= 100; ++i) grid.push_back({500000 + 10.0 * i, 7000000 + 10.0 * j, 0});
  double seconds = 0;
  for (auto _ : State) {
    TEditBenchDelaunay dt = EditBenchCgal(grid);
    seconds += BenchPairs::ThreadSeconds([&] {
      TEditBenchDelaunay::Face_handle hint;
      for (const TCoOrd& p : EditBenchRefined()) hint = dt.insert(TEditBenchKernel::Point_2(p.x, p.y), hint)->face();
    });
  }
  BenchPairs::TPair& pair = BenchPairs::Table()["refine 2*10^4 triangles to 3 m"];
  pair.Peer = seconds / static_cast<double>(State.iterations());
  if (pair.Ours > 0) State.counters["x_peer"] = pair.Ours / pair.Peer;
}
#endif

// --- Grid volume

struct TEditBenchPair {
  TEditBenchSurface Model = EditBenchSurface(EditBenchNodes(500000, 5));
  TEditBenchSurface Base = EditBenchSurface(EditBenchNodes(500000, 9, -10));
};

TEditBenchPair& EditBenchVolumes() {
  static TEditBenchPair pair;
  return pair;
}

// The hand loop's index: a square grid of about one cell per triangle,
// each triangle listed in every cell its box meets, in index order.
class TEditBenchBuckets {
 public:
  explicit TEditBenchBuckets(const TListElementSurface& List) {
    for (int i = 0; i < List.Count(); ++i) FT.push_back(List.GetElement(i));
    x0 = y0 = 1e300;
    double x1 = -1e300, y1 = -1e300;
    for (const TElementSurface* t : FT) {
      const TLocationLimits l = t->Limits();
      x0 = std::min(x0, l.Minimum.x), y0 = std::min(y0, l.Minimum.y), x1 = std::max(x1, l.Maximum.x),
      y1 = std::max(y1, l.Maximum.y);
    }
    n = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(FT.size()))));
    sx = n / (x1 - x0 + 1e-9), sy = n / (y1 - y0 + 1e-9);
    cells.resize(static_cast<std::size_t>(n) * n);
    for (int32_t k = 0; k < static_cast<int32_t>(FT.size()); ++k) {
      const TLocationLimits l = FT[k]->Limits();
      for (int r = Cell(l.Minimum.y, y0, sy); r <= Cell(l.Maximum.y, y0, sy); ++r)
        for (int c = Cell(l.Minimum.x, x0, sx); c <= Cell(l.Maximum.x, x0, sx); ++c)
          cells[static_cast<std::size_t>(r) * n + c].push_back(k);
    }
  }
  const TElementSurface* Locate(const TCoOrd& p) const {
    if (p.x < x0 || p.y < y0) return nullptr;
    const int c = static_cast<int>((p.x - x0) * sx), r = static_cast<int>((p.y - y0) * sy);
    if (c >= n || r >= n) return nullptr;
    const TElementSurface* boundary = nullptr;
    for (int32_t k : cells[static_cast<std::size_t>(r) * n + c]) {
      const TInElement in = FT[k]->PointInArea(p);
      if (in == ieIn) return FT[k];
      if (in == ieBoundary && !boundary) boundary = FT[k];
    }
    return boundary;
  }

 private:
  int Cell(double v, double o, double s) const { return std::clamp(static_cast<int>((v - o) * s), 0, n - 1); }
  std::vector<const TElementSurface*> FT;
  double x0, y0, sx, sy;
  int n;
  std::vector<std::vector<int32_t>> cells;
};

constexpr double EditBenchSpacing = 1.0;

void BM_GridVolume_Ours(benchmark::State& State) {
  const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
  TEditBenchPair& pair = EditBenchVolumes();
  (void)pair.Model->Elevation({500500, 7000500, 0});
  (void)pair.Base->Elevation({500500, 7000500, 0});
  double seconds = 0, fill = 0;
  for (auto _ : State)
    seconds += BenchPairs::ThreadSeconds([&] {
      const std::unique_ptr<TFillData> result = pair.Model->GridVolume(EditBenchSpacing, pair.Base.get(), nullptr, nullptr);
      fill = result->Fill.Volume - result->Cut.Volume;
    });
  BenchPairs::Record("grid volume 10^6 points, 2 x 10^6 triangles", seconds, 0, State);
  State.counters["volume"] = fill;
}

void BM_GridVolume_Peer(benchmark::State& State) {
  TEditBenchPair& pair = EditBenchVolumes();
  const TEditBenchBuckets model(*pair.Model->Elements()), base(*pair.Base->Elements());
  const TLocationLimits box = pair.Model->CoOrdLimits();
  const double s = EditBenchSpacing;
  const int nx = 2 + static_cast<int>(std::nearbyint((box.Maximum.x - box.Minimum.x) / s));
  const int ny = 2 + static_cast<int>(std::nearbyint((box.Maximum.y - box.Minimum.y) / s));
  double seconds = 0, fill = 0;
  for (auto _ : State)
    seconds += BenchPairs::ThreadSeconds([&] {
      std::vector<float> d(static_cast<std::size_t>(nx) * ny, std::numeric_limits<float>::quiet_NaN());
      std::vector<uint8_t> taken(d.size(), 0);
      for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
          const TCoOrd p{box.Minimum.x + (i - 1) * s, box.Minimum.y + (j - 1) * s, 0};
          const TElementSurface* v = model.Locate(p);
          const TElementSurface* b = v ? base.Locate(p) : nullptr;
          if (!b) continue;
          taken[static_cast<std::size_t>(i) * ny + j] = 1;
          d[static_cast<std::size_t>(i) * ny + j] = static_cast<float>(v->Elevation(p.x, p.y) - b->Elevation(p.x, p.y));
        }
      double sum = 0;
      for (int i = 0; i + 1 < nx; ++i)
        for (int j = 0; j + 1 < ny; ++j) {
          const std::size_t k[] = {static_cast<std::size_t>(i) * ny + j, static_cast<std::size_t>(i + 1) * ny + j,
                                   static_cast<std::size_t>(i + 1) * ny + j + 1, static_cast<std::size_t>(i) * ny + j + 1};
          if (!taken[k[0]] || !taken[k[1]] || !taken[k[2]] || !taken[k[3]]) continue;
          for (std::size_t c : k)
            if (!std::isnan(d[c])) sum += s * s * d[c] / 4;
        }
      fill = sum;
    });
  BenchPairs::TPair& p = BenchPairs::Table()["grid volume 10^6 points, 2 x 10^6 triangles"];
  p.Peer = seconds / static_cast<double>(State.iterations());
  if (p.Ours > 0) State.counters["x_peer"] = p.Ours / p.Peer;
  State.counters["volume"] = fill;
}

}  // namespace

BENCHMARK(BM_SurfaceInsert_Ours)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SurfaceMerge_Ours)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SurfaceRefine_Ours)->Unit(benchmark::kMillisecond)->Iterations(1);
#ifdef VESK_BENCH_HAVE_CGAL
BENCHMARK(BM_SurfaceInsert_Peer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SurfaceMerge_Peer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SurfaceRefine_Peer)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif
BENCHMARK(BM_GridVolume_Ours)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GridVolume_Peer)->Unit(benchmark::kMillisecond)->Iterations(1);
