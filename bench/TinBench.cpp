// The whole-TIN questions on a triangle list of about 10^6 triangles (the
// Delaunay mesh of 500,000 random nodes at map coordinates, a rolling
// surface), each beside a minimal hand loop doing the same work with the
// same per-triangle calls: point location (10^6 random queries through the
// list's index, built before timing, against a hand bucket grid), node
// elevations of 10^5 nodes, contours at 200 levels (ours joined into lines,
// the peer only cut), and the cut and fill against a second TIN of 10^6
// triangles (against a hand bucket grid of the base boxes). Everything runs
// on one thread so that processor times compare.
#include <benchmark/benchmark.h>

#include <oneapi/tbb/global_control.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchPairs.h"
#include "surface/DelaunayKernel.h"
#include "surface/ListElementSurface.h"

namespace {

// Builds two large random TINs, each once per process, and times paired benchmarks over them: one
// side calls the triangle list, the other runs a plain loop. The location, elevation and volume
// loops first copy the triangle pointers out of the list and index them in a bucket grid, while
// the contour loop walks the list directly. Surfaces, queries and grids are made before the pair
// timer starts, so set-up stays out of the measurement. Both sides of a pair give the timer the
// same name, and that name is what joins their results.
struct TTinBenchSurface {
  TListNodeSurface Nodes;
  std::unique_ptr<TListElementSurface> Elements;
  // The elements were given the address of Nodes, so they have to go first. The explicit reset
  // holds that order even if the members are rearranged.
  ~TTinBenchSurface() { Elements.reset(); }
};

// Lift shifts every elevation and Seed picks the nodes. The heights run from about 60 to 160 above
// Lift: 100, plus or minus 40 for the waves, plus up to 20 for the slope in x. The result lives on
// the heap because Elements keeps the address of Nodes, which must not move.
std::unique_ptr<TTinBenchSurface> MakeTinBenchSurface(uint64_t Seed, double Lift) {
  auto s = std::make_unique<TTinBenchSurface>();
  s->Elements = std::make_unique<TListElementSurface>(&s->Nodes);
  // Off while the triangles are added one by one; GenerateBoundary then makes the boundary once,
  // after the last of them.
  s->Elements->UpdateBoundaryEdgeList = false;
  std::mt19937_64 engine(Seed);
  std::uniform_real_distribution<double> unit(0, 1000);
  std::vector<TCoOrd> nodes(500000);
  for (TCoOrd& p : nodes) {
    const double x = unit(engine), y = unit(engine);
    // The waves use x and y before the map offsets are added, so both surfaces follow the same
    // formula at the same place.
    p = {500000 + x, 7000000 + y, Lift + 100 + 40 * std::sin(x / 90) * std::cos(y / 70) + x / 50};
  }
  // Triangles name nodes by their position in the vector, so the nodes are added in that same
  // order for GetNode to find the right ones.
  const TTinMesh mesh = Triangulate(nodes).Mesh;
  for (const TCoOrd& p : nodes) s->Nodes.AddData(p);
  for (const TTinTriangle& t : mesh.Triangles)
    s->Elements->Add(s->Nodes.GetNode(t.Nodes[0]), s->Nodes.GetNode(t.Nodes[1]), s->Nodes.GetNode(t.Nodes[2]));
  s->Elements->GenerateBoundary();
  return s;
}

// Built on the first call and shared by every benchmark that follows, so none of them may change
// it.
TTinBenchSurface& TinBenchModel() {
  static const std::unique_ptr<TTinBenchSurface> s = MakeTinBenchSurface(5, 0);
  return *s;
}

// Another seed gives other triangles, and the lift of -10 puts the same rolling formula 10 below
// the model, so the two meshes cross each other irregularly in plan.
TTinBenchSurface& TinBenchBase() {
  static const std::unique_ptr<TTinBenchSurface> s = MakeTinBenchSurface(9, -10);
  return *s;
}

// The fixed seed hands both sides of a pair the same points, and a smaller Count gives the first
// points of a larger one. The points fill the nodes' square, so one near its edge may lie outside
// the mesh.
std::vector<TCoOrd> TinBenchQueries(std::size_t Count) {
  std::mt19937_64 engine(17);
  std::uniform_real_distribution<double> unit(0, 1000);
  std::vector<TCoOrd> q(Count);
  for (TCoOrd& p : q) p = {500000 + unit(engine), 7000000 + unit(engine), 0};
  return q;
}

// The hand loop's index: a square grid of about one cell per triangle,
// each triangle listed in every cell its box meets, in index order; the
// boxes kept beside it.
class TTinBenchGrid {
 public:
  // Keeps a reference to T, not a copy, so the vector must outlive the grid.
  explicit TTinBenchGrid(const std::vector<TElementSurface*>& T) : FT(T) {
    x0 = y0 = 1e300;
    double x1 = -1e300, y1 = -1e300;
    boxes.reserve(T.size());
    for (const TElementSurface* t : T) boxes.push_back(t->Limits());
    for (const TLocationLimits& l : boxes)
      x0 = std::min(x0, l.Minimum.x), y0 = std::min(y0, l.Minimum.y), x1 = std::max(x1, l.Maximum.x),
      y1 = std::max(y1, l.Maximum.y);
    // 1,000,000 triangles give n = 1000, a grid of 1000 x 1000 cells.
    n = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(T.size()))));
    // The small addition avoids a division by zero for a set without width, and keeps the far edge
    // inside the last cell: over a width of 1000 with n = 1000, the far edge scales to just under
    // 1000 and truncates to 999.
    sx = n / (x1 - x0 + 1e-9), sy = n / (y1 - y0 + 1e-9);
    cells.resize(static_cast<std::size_t>(n) * n);
    // Going through k in ascending order leaves every cell's list ascending, so Locate tests the
    // lowest index first.
    for (int32_t k = 0; k < static_cast<int32_t>(T.size()); ++k) {
      const TLocationLimits& l = boxes[k];
      for (int r = Cell(l.Minimum.y, y0, sy); r <= Cell(l.Maximum.y, y0, sy); ++r)
        for (int c = Cell(l.Minimum.x, x0, sx); c <= Cell(l.Maximum.x, x0, sx); ++c)
          cells[static_cast<std::size_t>(r) * n + c].push_back(k);
    }
  }
  // One cell is enough, since a triangle is listed in every cell its box meets. A point on a
  // shared edge gets the lowest-numbered triangle that does not answer ieOut; null means no
  // triangle was found.
  TElementSurface* Locate(const TCoOrd& p) const {
    // Tested before the cast, which truncates towards zero and would put a point slightly left of
    // the grid into column 0.
    if (p.x < x0 || p.y < y0) return nullptr;
    const int c = static_cast<int>((p.x - x0) * sx), r = static_cast<int>((p.y - y0) * sy);
    if (c >= n || r >= n) return nullptr;
    for (int32_t k : cells[static_cast<std::size_t>(r) * n + c])
      if (FT[k]->PointInArea(p) != ieOut) return FT[k];
    return nullptr;
  }
  // Triangles whose box meets Box, ascending, deduplicated.
  void Near(const TLocationLimits& Box, std::vector<int32_t>& Out) const {
    // The caller passes the same vector each time, so its memory is reused.
    Out.clear();
    // Clamping sends a box beyond the grid to the edge cells; the box test below then drops
    // whatever it does not meet. Boxes that only touch count as meeting.
    for (int r = Cell(Box.Minimum.y, y0, sy); r <= Cell(Box.Maximum.y, y0, sy); ++r)
      for (int c = Cell(Box.Minimum.x, x0, sx); c <= Cell(Box.Maximum.x, x0, sx); ++c)
        for (int32_t k : cells[static_cast<std::size_t>(r) * n + c]) {
          const TLocationLimits& l = boxes[k];
          if (l.Maximum.x >= Box.Minimum.x && Box.Maximum.x >= l.Minimum.x && l.Maximum.y >= Box.Minimum.y &&
              Box.Maximum.y >= l.Minimum.y)
            Out.push_back(k);
        }
    // A triangle spanning several cells was collected once from each, and unique removes only
    // neighbouring repeats, so the sort has to come first.
    std::sort(Out.begin(), Out.end());
    Out.erase(std::unique(Out.begin(), Out.end()), Out.end());
  }

 private:
  // Clamps to the grid: with n = 1000, a scaled value of -3.2 gives 0 and 1000.0 gives 999.
  int Cell(double v, double o, double s) const { return std::clamp(static_cast<int>((v - o) * s), 0, n - 1); }
  const std::vector<TElementSurface*>& FT;
  std::vector<TLocationLimits> boxes;
  double x0, y0, sx, sy;
  int n;
  // Row by row: cell (r, c) is at r * n + c.
  std::vector<std::vector<int32_t>> cells;
};

// Position i holds element i of the list, so grid indices are list indices too. The pointers still
// belong to the list.
std::vector<TElementSurface*> TinBenchTriangles(const TListElementSurface& List) {
  std::vector<TElementSurface*> t(static_cast<std::size_t>(List.Count()));
  for (int i = 0; i < List.Count(); ++i) t[static_cast<std::size_t>(i)] = List.GetElement(i);
  return t;
}

void BM_TinLocate_Ours(benchmark::State& State) {
  // The limit lasts only as long as this object, so it must stay in scope for the whole timed
  // loop. The hand loops run on the calling thread and need none.
  const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
  const TListElementSurface& list = *TinBenchModel().Elements;
  const std::vector<TCoOrd> queries = TinBenchQueries(1000000);
  (void)list.GetElementCoOrd(queries[0]);  // the index, built on demand
  BenchPairs::TTimer timer("TIN locate 10^6 queries", BenchPairs::sOurs);
  int64_t found = 0;
  for (auto _ : State)
    for (const TCoOrd& q : queries) found += list.GetElementCoOrd(q) != nullptr;
  timer.Done(State);
  benchmark::DoNotOptimize(found);
  // The rate counts the queries once per iteration: 3 iterations make 3 x 10^6 queries over the
  // measured time.
  State.counters["queries/s"] = benchmark::Counter(static_cast<double>(queries.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TinLocate_Peer(benchmark::State& State) {
  const TListElementSurface& list = *TinBenchModel().Elements;
  const std::vector<TElementSurface*> triangles = TinBenchTriangles(list);
  const TTinBenchGrid grid(triangles);
  const std::vector<TCoOrd> queries = TinBenchQueries(1000000);
  // Compares the answers by pointer for the first 1,000 queries, before the timer starts, so that
  // both sides are known to do the same work there.
  for (std::size_t i = 0; i < 1000; ++i)
    if (grid.Locate(queries[i]) != list.GetElementCoOrd(queries[i])) State.SkipWithError("answers differ");
  BenchPairs::TTimer timer("TIN locate 10^6 queries", BenchPairs::sPeer);
  int64_t found = 0;
  for (auto _ : State)
    for (const TCoOrd& q : queries) found += grid.Locate(q) != nullptr;
  timer.Done(State);
  benchmark::DoNotOptimize(found);
}

void BM_TinNodeElevations_Ours(benchmark::State& State) {
  const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
  const TListElementSurface& list = *TinBenchModel().Elements;
  // The nodes start at z = 0, at the first 100,000 points of the location queries.
  TListNode3D nodes;
  for (const TCoOrd& q : TinBenchQueries(100000)) nodes.AddData(q);
  (void)list.GetElementCoOrd(nodes.GetNode(0)->CoOrd);
  BenchPairs::TTimer timer("TIN node elevations 10^5", BenchPairs::sOurs);
  for (auto _ : State) list.SetNodeElevations(nodes);
  timer.Done(State);
}

void BM_TinNodeElevations_Peer(benchmark::State& State) {
  const TListElementSurface& list = *TinBenchModel().Elements;
  const std::vector<TElementSurface*> triangles = TinBenchTriangles(list);
  const TTinBenchGrid grid(triangles);
  TListNode3D nodes;
  for (const TCoOrd& q : TinBenchQueries(100000)) nodes.AddData(q);
  BenchPairs::TTimer timer("TIN node elevations 10^5", BenchPairs::sPeer);
  for (auto _ : State)
    for (int i = 0; i < nodes.Count(); ++i) {
      TNode3D* node = nodes.GetNode(i);
      // A node outside every triangle keeps its z.
      if (const TElementSurface* t = grid.Locate(node->CoOrd)) node->CoOrd.z = t->Elevation(node->CoOrd.x, node->CoOrd.y);
    }
  timer.Done(State);
}

void BM_TinContours_Ours(benchmark::State& State) {
  const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
  const TListElementSurface& list = *TinBenchModel().Elements;
  // A range of 100 gives an interval of 0.5.
  const double interval = (list.MaxElevation() - list.MinElevation()) / 200;
  BenchPairs::TTimer timer("TIN contours 200 levels", BenchPairs::sOurs);
  for (auto _ : State) benchmark::DoNotOptimize(list.GetContourLines(-1, -1, interval));
  timer.Done(State);
}

void BM_TinContours_Peer(benchmark::State& State) {
  const TListElementSurface& list = *TinBenchModel().Elements;
  const double lo = list.MinElevation(), hi = list.MaxElevation(), interval = (hi - lo) / 200;
  BenchPairs::TTimer timer("TIN contours 200 levels", BenchPairs::sPeer);
  for (auto _ : State) {
    // 200 intervals over the range can hold 201 levels when the lowest elevation is itself a
    // level; the last slot is room for rounding.
    std::vector<std::vector<std::array<TCoOrd, 2>>> levels(202);
    // The first multiple of the interval at or above the lowest elevation: lo = 60.2 with an
    // interval of 0.5 gives 121 x 0.5 = 60.5.
    const double first = std::ceil(lo / interval) * interval;
    TContourSegments segments;
    for (int i = 0; i < list.Count(); ++i) {
      const TElementSurface* t = list.GetElement(i);
      double zl = t->GetNode(0)->CoOrd.z, zh = zl;
      for (int k = 1; k < 3; ++k) zl = std::min(zl, t->GetNode(k)->CoOrd.z), zh = std::max(zh, t->GetNode(k)->CoOrd.z);
      // Only levels between the triangle's lowest and highest node are cut. With first = 60.5 and
      // an interval of 0.5, a triangle from 61.1 to 62.3 runs from ceil(1.2) = 2 to floor(3.6) =
      // 3, the levels 61.5 and 62.0. One lying between two levels gets no pass.
      for (int k = std::max(0, static_cast<int>(std::ceil((zl - first) / interval)));
           k <= std::min(201, static_cast<int>(std::floor((zh - first) / interval))); ++k) {
        t->ContourSegments(-1, first + k * interval, segments);
        for (const TSegmentCoOrds& s : segments) levels[static_cast<std::size_t>(k)].push_back(s);
      }
    }
    benchmark::DoNotOptimize(levels);
  }
  timer.Done(State);
}

void BM_TinVolume_Ours(benchmark::State& State) {
  const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
  const TListElementSurface& model = *TinBenchModel().Elements;
  const TListElementSurface& base = *TinBenchBase().Elements;
  const std::vector<double> levels = {std::numeric_limits<double>::infinity(), 120};
  BenchPairs::TTimer timer("TINVolume 10^6 over 10^6", BenchPairs::sOurs);
  for (auto _ : State) benchmark::DoNotOptimize(model.TINVolume(levels, base, nullptr));
  timer.Done(State);
}

void BM_TinVolume_Peer(benchmark::State& State) {
  const TListElementSurface& model = *TinBenchModel().Elements;
  const TListElementSurface& base = *TinBenchBase().Elements;
  const std::vector<TElementSurface*> candidates = TinBenchTriangles(base);
  const TTinBenchGrid grid(candidates);
  const std::vector<double> levels = {std::numeric_limits<double>::infinity(), 120};
  BenchPairs::TTimer timer("TINVolume 10^6 over 10^6", BenchPairs::sPeer);
  for (auto _ : State) {
    // Two slots for the two entries of levels; another level needs another slot.
    TCutFill sum[2];
    std::vector<int32_t> near;
    for (int i = 0; i < model.Count(); ++i) {
      const TElementSurface* t = model.GetElement(i);
      // Triangles whose boxes do not meet cannot overlap in plan, so only the near ones go through
      // the costly CutFill.
      grid.Near(t->Limits(), near);
      for (int32_t b : near) {
        // The grid was built over candidates, so b indexes that vector.
        const std::vector<TCutFill> pair = t->CutFill(levels, *candidates[b]);
        for (std::size_t k = 0; k < pair.size(); ++k) {
          sum[k].Fill.Volume += pair[k].Fill.Volume;
          sum[k].Cut.Volume += pair[k].Cut.Volume;
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  timer.Done(State);
}

}  // namespace

// Fixed iteration counts make both sides of a pair repeat the work equally often, instead of
// letting the benchmark library choose.
BENCHMARK(BM_TinLocate_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TinLocate_Peer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TinNodeElevations_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TinNodeElevations_Peer)->Unit(benchmark::kMillisecond)->Iterations(3);
// One pass only for contours and volumes, so each of these figures rests on a single run.
BENCHMARK(BM_TinContours_Ours)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TinContours_Peer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TinVolume_Ours)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TinVolume_Peer)->Unit(benchmark::kMillisecond)->Iterations(1);
