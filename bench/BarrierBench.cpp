// The barrier triangles of the boundary strings: 100 strings of 1,000 nodes
// (random walks of up to 8 m steps) over a TIN of about 10^6 triangles (the
// Delaunay mesh of 500,000 random nodes over 1,000 m), beside a minimal hand
// loop that files every triangle's box in a grid of 2 m cells and tests each
// segment against the triangles of the cells its box meets (a closed
// segment-triangle test: an end inside, or an edge crossed or touched).
// The answers (per string, the set of triangles) are compared before timing;
// the terrain's test counts a triangle within 1e-5 of a segment as touched,
// so a near miss may count for ours alone. One thread, processor time.
#include <benchmark/benchmark.h>

#include <oneapi/tbb/global_control.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchPairs.h"
#include "deposition/run/DTMStringCollection.h"
#include "surface/DTMStrings.h"
#include "surface/DelaunayKernel.h"
#include "surface/ListSurfaceElement.h"
#include "surface/Surface3D.h"

namespace {

struct TBarrierBenchModel {
  TSurface3DTin Surface;
  TTinMesh Mesh;
  std::vector<TCoOrd> Nodes;
  TArrayDTMString Strings;
  TDTMStringCollection Boundaries;
};

TBarrierBenchModel& BarrierModel() {
  static const std::unique_ptr<TBarrierBenchModel> model = [] {
    auto m = std::make_unique<TBarrierBenchModel>();
    std::mt19937_64 engine(9);
    std::uniform_real_distribution<double> unit(0, 1000);
    m->Nodes.resize(500000);
    for (TCoOrd& p : m->Nodes) p = {unit(engine), unit(engine), 0};
    m->Nodes[0] = {0, 0, 0};
    m->Nodes[1] = {1000, 0, 0};
    m->Nodes[2] = {1000, 1000, 0};
    m->Nodes[3] = {0, 1000, 0};
    m->Mesh = Triangulate(m->Nodes).Mesh;
    for (const TCoOrd& p : m->Nodes) m->Surface.Nodes()->AddData(p);
    TTinMesh copy = m->Mesh;
    m->Surface.Elements()->UpdateBoundaryEdgeList = false;
    m->Surface.Elements()->AssignMesh(std::move(copy));
    std::uniform_real_distribution<double> step(-8, 8);
    const auto bounce = [](double v) { return v < 20 ? 40 - v : (v > 980 ? 1960 - v : v); };
    for (int s = 0; s < 100; ++s) {
      auto string = std::make_unique<TDTMString>();
      double x = 20 + unit(engine) * 0.96, y = 20 + unit(engine) * 0.96;
      for (int i = 0; i < 1000; ++i) {
        string->AddData({x, y, 0});
        x = bounce(x + step(engine));
        y = bounce(y + step(engine));
      }
      m->Boundaries.SetString(s, string.get());
      m->Strings.Add(std::move(string));
    }
    // The index mesh and the point index built before timing.
    m->Boundaries.AddIntersectElements(*m->Surface.Elements());
    return m;
  }();
  return *model;
}

// --- The hand loop: a grid of triangle boxes

class THandBarrier {
 public:
  explicit THandBarrier(const TBarrierBenchModel& M) : Mesh(M.Mesh), P(M.Nodes), Stamp(M.Mesh.Triangles.size(), -1) {
    Cells.assign(static_cast<size_t>(Side) * Side, {});
    for (int32_t t = 0; t < static_cast<int32_t>(Mesh.Triangles.size()); ++t) {
      double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
      for (int i = 0; i < 3; ++i) {
        const TCoOrd& c = Corner(t, i);
        x0 = std::min(x0, c.x), y0 = std::min(y0, c.y), x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
      }
      for (int j = CellOf(y0); j <= CellOf(y1); ++j)
        for (int i = CellOf(x0); i <= CellOf(x1); ++i) Cells[static_cast<size_t>(j) * Side + i].push_back(t);
    }
  }

  // Per string, the triangles its segments meet, each once, in no order.
  std::vector<std::vector<int32_t>> Run(const TArrayDTMString& Strings) {
    std::vector<std::vector<int32_t>> result(static_cast<size_t>(Strings.Count()));
    for (int s = 0; s < Strings.Count(); ++s) {
      const TDTMString& string = *Strings.GetDataArray(s);
      for (int k = 0; k + 1 < string.Count(); ++k) {
        const TCoOrd a = string.GetNode(k)->CoOrd, b = string.GetNode(k + 1)->CoOrd;
        for (int j = CellOf(std::min(a.y, b.y)); j <= CellOf(std::max(a.y, b.y)); ++j)
          for (int i = CellOf(std::min(a.x, b.x)); i <= CellOf(std::max(a.x, b.x)); ++i)
            for (int32_t t : Cells[static_cast<size_t>(j) * Side + i])
              if (Stamp[static_cast<size_t>(t)] != s && Meets(t, a, b)) {
                Stamp[static_cast<size_t>(t)] = s;
                result[static_cast<size_t>(s)].push_back(t);
              }
      }
    }
    std::fill(Stamp.begin(), Stamp.end(), -1);
    return result;
  }

 private:
  static constexpr int Side = 500;
  static constexpr double Cell = 1000.0 / Side;
  static int CellOf(double v) { return std::clamp(static_cast<int>(v / Cell), 0, Side - 1); }
  static double Orient(const TCoOrd& a, const TCoOrd& b, const TCoOrd& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  }
  static bool OnSegment(const TCoOrd& a, const TCoOrd& b, const TCoOrd& c) {
    return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y && c.y <= std::max(a.y, b.y);
  }
  static bool SegmentsMeet(const TCoOrd& a, const TCoOrd& b, const TCoOrd& c, const TCoOrd& d) {
    const double d1 = Orient(c, d, a), d2 = Orient(c, d, b), d3 = Orient(a, b, c), d4 = Orient(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    return (d1 == 0 && OnSegment(c, d, a)) || (d2 == 0 && OnSegment(c, d, b)) || (d3 == 0 && OnSegment(a, b, c)) ||
           (d4 == 0 && OnSegment(a, b, d));
  }
  bool Inside(int32_t t, const TCoOrd& q) const {
    return Orient(Corner(t, 0), Corner(t, 1), q) >= 0 && Orient(Corner(t, 1), Corner(t, 2), q) >= 0 &&
           Orient(Corner(t, 2), Corner(t, 0), q) >= 0;
  }
  bool Meets(int32_t t, const TCoOrd& a, const TCoOrd& b) const {
    if (Inside(t, a) || Inside(t, b)) return true;
    for (int i = 0; i < 3; ++i)
      if (SegmentsMeet(a, b, Corner(t, i), Corner(t, (i + 1) % 3))) return true;
    return false;
  }
  const TCoOrd& Corner(int32_t T, int I) const { return P[static_cast<size_t>(Mesh.Triangles[T].Nodes[I])]; }

  const TTinMesh& Mesh;
  const std::vector<TCoOrd>& P;
  std::vector<std::vector<int32_t>> Cells;
  std::vector<int> Stamp;
};

// Ours, as per-string sorted sets of triangle indices (mesh triangle t is
// list triangle t).
std::vector<std::vector<int32_t>> OurSets(TBarrierBenchModel& M) {
  std::vector<std::vector<int32_t>> result;
  for (int s = 0; s < M.Boundaries.Count(); ++s) {
    TDTMStringCollection one;
    one.SetString(0, M.Boundaries.GetString(s));
    one.AddIntersectElements(*M.Surface.Elements());
    std::vector<int32_t> set;
    for (const TElementSurface* e : one.Elements().Items) set.push_back(e->DataIndex());
    std::sort(set.begin(), set.end());
    result.push_back(std::move(set));
  }
  return result;
}

void BM_Barrier_Ours(benchmark::State& State) {
  const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
  TBarrierBenchModel& m = BarrierModel();
  {
    const std::vector<std::vector<int32_t>> ours = OurSets(m);
    THandBarrier hand(m);
    std::vector<std::vector<int32_t>> peer = hand.Run(m.Strings);
    size_t total = 0, onlyOurs = 0, onlyPeer = 0;
    for (size_t s = 0; s < ours.size(); ++s) {
      std::sort(peer[s].begin(), peer[s].end());
      std::vector<int32_t> diff;
      std::set_difference(ours[s].begin(), ours[s].end(), peer[s].begin(), peer[s].end(), std::back_inserter(diff));
      onlyOurs += diff.size();
      diff.clear();
      std::set_difference(peer[s].begin(), peer[s].end(), ours[s].begin(), ours[s].end(), std::back_inserter(diff));
      onlyPeer += diff.size();
      total += ours[s].size();
    }
    std::printf("barrier triangles: %zu; ours alone %zu, hand loop alone %zu\n", total, onlyOurs, onlyPeer);
    State.counters["triangles"] = static_cast<double>(total);
  }
  BenchPairs::TTimer timer("barriers, 100 strings x 1,000 nodes", BenchPairs::sOurs);
  for (auto _ : State) {
    m.Boundaries.AddIntersectElements(*m.Surface.Elements());
    benchmark::DoNotOptimize(m.Boundaries.Elements().Count());
  }
  timer.Done(State);
}

void BM_Barrier_Peer(benchmark::State& State) {
  TBarrierBenchModel& m = BarrierModel();
  THandBarrier hand(m);
  BenchPairs::TTimer timer("barriers, 100 strings x 1,000 nodes", BenchPairs::sPeer);
  for (auto _ : State) benchmark::DoNotOptimize(hand.Run(m.Strings));
  timer.Done(State);
}

}  // namespace

BENCHMARK(BM_Barrier_Ours)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Barrier_Peer)->Unit(benchmark::kMillisecond)->Iterations(5);
