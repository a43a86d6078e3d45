// The vectors of a model's deposition lines and points over a rolling
// terrain of 10^6 triangles (708 x 708 nodes 2 m apart): 50 open lines of
// 1,000 nodes (1.3 m apart, gently waving, 24 m between lines) raised from
// 30 m to 60 m at a side slope of 1 in 2, and 10^4 points on a 100 x 100
// grid facing every way. Ours: every line and the point list marked changed,
// then the vectors made as the model makes them (edges, corners, vectors,
// their limits, the sequence updated). Beside it the hand loop of the
// arithmetic every vector shares: its start located on the terrain (a
// bucket grid of the triangles, built before timing, as our terrain keeps
// its own index), and its side slope walked from there over the triangles
// to where it meets the terrain (the straight 1 in 2 line up from a start
// below the ground, down behind one above it). Checked first: the hand
// loop's meeting is ours. What ours does beyond that (the lines' edges,
// normals and corners, the vector objects, their upstream limits and
// crossing caps, the sequence) has no hand loop beside it and is counted
// against ours: on this terrain most sides meet it within their start's
// triangle, so the ratio is mostly that work. The counters give the
// vectors made and the starts located and met. The terrain's own indexes
// (its point index and its outline, which it keeps from one generation to
// the next) are built with the model, as the hand loop's grid is built
// before timing. The model's first generation, which takes the vectors'
// memory from the system (and finds the triangles' reach and the grid of
// node heights, which later generations lay again in the same room), is a
// pair of its own
// beside the same hand loop (first_ms, first_x_peer: the whole first
// generation, as a user waits for it; one run a program, so passes are
// runs of the program). Its counters give the pool slabs and heap it took,
// what that comes to a vector (first_bytes_per_vector: the slabs' 2 MiB
// and the heap's bytes over the vectors made) and its page faults. For
// diagnosis only, first_system_ms is what the system takes to hand out as
// much fresh memory (slabs offered for huge pages, heap in ordinary pages,
// each page written once) right after it: a second sample of a cost that
// varies from one moment to the next, so nothing is reckoned from it.
#include <benchmark/benchmark.h>
#include <oneapi/tbb/global_control.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "bench/BenchMemory.h"
#include "bench/BenchPairs.h"
#include "bench/GridTerrain.h"
#include "bench/HandBeach.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionVectorSlope.h"
#include "deposition/geometry/DepositionVectorsList.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "surface/ListElementSurface.h"
#include "surface/Surface.h"

namespace DepositionVectorsBench {

constexpr int kSide = 708;
constexpr double kSpacing = 2.0;
constexpr int kLines = 50, kLineNodes = 1000, kPointRows = 100;
constexpr const char* kPair = "vectors of 50 lines x 1,000 nodes + 10^4 points";
constexpr const char* kFirstPair = "vectors of 50 lines x 1,000 nodes + 10^4 points, first";

double Ground(double x, double y) { return 20 + 3 * std::sin(x / 45) * std::cos(y / 60); }

struct TModel {
  TModel() : Surface(std::make_shared<TSurface>()) {
    VeskBench::FillGridTerrain(*Surface, kSide, kSpacing, Ground);
    Surface->Elements()->PreparePointIndex();
    Surface->Elements()->Outline();

    Materials.AddNew(0);
    Slopes.AddNew(-1);
    Slopes.GetDataArray(0)->SetSlope(0.5);
    Raises.Intervals->Items(0) = 10;
    Raises.Add();
    Raises.Record(0)->Elevations = {30, 60};
    Raises.SetDataChanged(false);

    for (int l = 0; l < kLines; ++l) {
      Lines.AddNew(0);
      TDepositionLine* line = Lines.Line(l);
      const double y0 = 100 + 24 * l;
      for (int k = 0; k < kLineNodes; ++k) {
        const double x = 50 + 1.3 * k, y = y0 + 3 * std::sin(x / 20);
        line->Add(TCoOrd(x, y, Ground(x, y)));
      }
      for (int k = 0; k < line->Count(); ++k) {
        TDepositionNodeLine* node = line->Node(k);
        node->Material = Materials.GetDataArray(0);
        node->SetVectorSlope(Slopes.GetDataArray(0));
        node->SetRaiseElev(Raises.Record(0));
      }
      line->UpdateDepositionType();
    }
    for (int j = 0; j < kPointRows; ++j)
      for (int i = 0; i < kPointRows; ++i) {
        auto point = std::make_unique<TDepositionNodePoint>(&Params, Materials.GetDataArray(0), Slopes.GetDataArray(0));
        const double x = 20 + 13.9 * i, y = 20 + 13.9 * j;
        point->CoOrd = TCoOrd(x, y, Ground(x, y));
        point->SetRaiseElev(Raises.Record(0));
        point->Angle = 2 * std::numbers::pi * ((i * 7 + j * 3) % 36) / 36;
        Points.Add(std::move(point));
      }
    VectorArray.Add(Points.TakeVectors());
  }

  // Every line and the point list made again, under one hold of the
  // terrain's elevation range as the model's generation has it.
  void Generate() {
    for (int l = 0; l < Lines.Count(); ++l) Lines.Line(l)->SetDataChanged(true);
    Points.SetDataChanged(true);
    const TScopedTerrainRange range(Surface->Elements());
    Lines.GenerateDepositionVectors(Surface.get());
    Points.GenerateDepositionVectors(Surface->Elements());
  }

  std::shared_ptr<TSurface> Surface;
  TArrayBeachProfile Profiles;
  TArrayMaterial Materials{&Profiles};
  TVectorSlopeArray Slopes;
  TListRaiseElev Raises;
  TVecParams Params{&Materials, &Raises, &Slopes};
  TArrayDepositionVector VectorArray{&Raises};
  TDepositionLineArray Lines{&VectorArray, &Params};
  TListDepositionNodePoint Points{&VectorArray, &Params};
};

// The model, made once, and the processor time of its first generation:
// that one takes the vectors' memory from the system (new pages, which the
// system clears), where later generations find it in the block pool; so
// the pair times the generations after it and the first is a pair of its
// own, with what it took from the system.
struct TMadeModel {
  TMadeModel() {
    const std::size_t slabs = BlockPool::Slabs();
    const long faults = BenchMemory::PageFaults(RUSAGE_THREAD);
    const std::size_t heap = mallinfo2().uordblks + mallinfo2().hblkhd;
    FirstSeconds = BenchPairs::ThreadSeconds([this] { Model.Generate(); });
    FirstSlabs = static_cast<double>(BlockPool::Slabs()) - static_cast<double>(slabs);
    FirstFaults = static_cast<double>(BenchMemory::PageFaults(RUSAGE_THREAD) - faults);
    FirstHeapMiB = (static_cast<double>(mallinfo2().uordblks + mallinfo2().hblkhd) - static_cast<double>(heap)) / 1048576;
    SystemSeconds = BenchMemory::FreshMemorySeconds(static_cast<std::size_t>(FirstSlabs) * TBlockPool::SlabBytes,
                                                    static_cast<std::size_t>(std::max(FirstHeapMiB, 0.0) * 1048576));
  }
  TModel Model;
  double FirstSeconds = 0, FirstSlabs = 0, FirstFaults = 0, FirstHeapMiB = 0;
  // For diagnosis: as much fresh memory taken and written once, measured
  // right after the first generation.
  double SystemSeconds = 0;
};

TMadeModel& Made() {
  static TMadeModel made;
  return made;
}
TModel& Model() { return Made().Model; }

void BM_DepositionVectors(benchmark::State& State) {
  // One thread: the timer counts this thread's processor time, so work the
  // pool took elsewhere (the points' batch search) would go uncounted.
  const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
  TModel& model = Model();
  BenchPairs::TTimer timer(kPair, BenchPairs::sOurs);
  for (auto _ : State) {
    model.Generate();
    benchmark::DoNotOptimize(model.VectorArray.VectorSequence->Count());
  }
  timer.Done(State);
  State.counters["vectors"] = model.VectorArray.VectorSequence->Count();
  State.counters["first_ms"] = 1e3 * Made().FirstSeconds;
  State.counters["first_slabs"] = Made().FirstSlabs;
  State.counters["first_faults"] = Made().FirstFaults;
  State.counters["first_heap_MiB"] = Made().FirstHeapMiB;
  const int vectors = model.VectorArray.VectorSequence->Count();
  if (vectors > 0)
    State.counters["first_bytes_per_vector"] =
        (Made().FirstSlabs * static_cast<double>(TBlockPool::SlabBytes) + Made().FirstHeapMiB * 1048576) / vectors;
  State.counters["first_system_ms"] = 1e3 * Made().SystemSeconds;
}
BENCHMARK(BM_DepositionVectors)->Unit(benchmark::kMillisecond);

// A minimal bucket grid: every triangle in each cell its box touches.
struct TBuckets {
  explicit TBuckets(TListElementSurface& Elements) {
    for (int t = 0; t < Elements.Count(); ++t) {
      const TElementSurface* e = Elements.GetElement(t);
      const std::vector<TCoOrd> corners = e->CoOrds();
      TTriangle tri;
      for (int c = 0; c < 3; ++c) tri.P[c] = corners[static_cast<size_t>(c)];
      Triangles.push_back(tri);
    }
    Cells.resize(static_cast<size_t>(kCells) * kCells);
    for (int t = 0; t < static_cast<int>(Triangles.size()); ++t) {
      const TTriangle& tri = Triangles[static_cast<size_t>(t)];
      const double x0 = std::min({tri.P[0].x, tri.P[1].x, tri.P[2].x}),
                   x1 = std::max({tri.P[0].x, tri.P[1].x, tri.P[2].x});
      const double y0 = std::min({tri.P[0].y, tri.P[1].y, tri.P[2].y}),
                   y1 = std::max({tri.P[0].y, tri.P[1].y, tri.P[2].y});
      for (int j = Cell(y0); j <= Cell(y1); ++j)
        for (int i = Cell(x0); i <= Cell(x1); ++i) Cells[static_cast<size_t>(j) * kCells + i].push_back(t);
    }
  }
  static int Cell(double v) { return std::clamp(static_cast<int>(v / kCellSize), 0, kCells - 1); }
  // The triangle holding (x, y); -1 outside.
  int Holding(double x, double y) const {
    for (int t : Cells[static_cast<size_t>(Cell(y)) * kCells + Cell(x)]) {
      const TTriangle& tri = Triangles[static_cast<size_t>(t)];
      const TCoOrd &a = tri.P[0], &b = tri.P[1], &c = tri.P[2];
      const double d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
      const double l0 = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / d;
      const double l1 = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / d;
      if (l0 >= -1e-12 && l1 >= -1e-12 && 1 - l0 - l1 >= -1e-12) return t;
    }
    return -1;
  }
  struct TTriangle {
    TCoOrd P[3];
  };
  static constexpr int kCells = 354;
  static constexpr double kCellSize = (kSide - 1) * kSpacing / kCells;
  std::vector<TTriangle> Triangles;
  std::vector<std::vector<int>> Cells;
};

// Where the side slope from P (rising Rise per unit of plan distance along
// (Ux, Uy) from a start below the terrain, falling the other way from one
// above it) meets the terrain, walked over the triangles from T, which
// holds P: in each triangle the line and the triangle's plane are both
// linear along the way, so they meet where their difference changes sign
// before the way leaves the triangle; else on across the side it leaves
// by. NaN where the way leaves the terrain first.
TCoOrd MeetTerrain(const HandBeach::TTin& Tin, TCoOrd P, double Ux, double Uy, double Rise, int32_t T) {
  const auto corner = [&Tin](int32_t N) {
    const auto n = static_cast<std::size_t>(N);
    return TCoOrd(Tin.X[n], Tin.Y[n], Tin.Z[n]);
  };
  const auto plane = [&](const std::array<int32_t, 3>& C, double x, double y, double& Gx, double& Gy) {
    const TCoOrd a = corner(C[0]), b = corner(C[1]), c = corner(C[2]);
    const double nx = (b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y);
    const double ny = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
    const double nz = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    Gx = -nx / nz, Gy = -ny / nz;
    return a.z + Gx * (x - a.x) + Gy * (y - a.y);
  };
  double gx = 0, gy = 0;
  const bool up = P.z < plane(Tin.Corners[static_cast<std::size_t>(T)], P.x, P.y, gx, gy);
  const double dx = up ? Ux : -Ux, dy = up ? Uy : -Uy, rise = up ? Rise : -Rise;
  double s = 0;
  for (std::size_t step = 0; step < Tin.Corners.size(); ++step) {
    const std::array<int32_t, 3>& c = Tin.Corners[static_cast<std::size_t>(T)];
    const double x = P.x + s * dx, y = P.y + s * dy;
    // The line less the plane, at s and its change per unit of s.
    const double f = P.z + rise * s - plane(c, x, y, gx, gy);
    const double df = rise - (gx * dx + gy * dy);
    // Where the way leaves the triangle: the first side it crosses outwards.
    double out = std::numeric_limits<double>::infinity();
    int side = -1;
    for (int k = 0; k < 3; ++k) {
      const TCoOrd a = corner(c[static_cast<std::size_t>(k)]), b = corner(c[static_cast<std::size_t>((k + 1) % 3)]);
      const double across = (b.x - a.x) * dy - (b.y - a.y) * dx;
      if (!(across < 0)) continue;
      const double at = s - ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / across;
      if (at < out) out = at, side = k;
    }
    if (f == 0 || (df != 0 && -f / df >= 0 && -f / df <= out - s)) {
      const double meet = s + (f == 0 ? 0 : -f / df);
      return {P.x + meet * dx, P.y + meet * dy, P.z + rise * meet};
    }
    if (side < 0) break;
    const auto a = static_cast<std::size_t>(c[static_cast<std::size_t>(side)]);
    const int32_t b = c[static_cast<std::size_t>((side + 1) % 3)];
    int32_t next = -1;
    for (int32_t i = Tin.First[a]; i < Tin.First[a + 1]; ++i) {
      const int32_t u = Tin.Triangles[static_cast<std::size_t>(i)];
      const std::array<int32_t, 3>& d = Tin.Corners[static_cast<std::size_t>(u)];
      if (u != T && (d[0] == b || d[1] == b || d[2] == b)) next = u;
    }
    if (next < 0) break;
    T = next;
    s = out;
  }
  return {std::nan(""), std::nan(""), std::nan("")};
}

void BM_DepositionVectorsPeer(benchmark::State& State) {
  TModel& model = Model();
  // Each vector's start, plan direction and side slope, and where ours met
  // the terrain.
  struct TStart {
    TCoOrd P;
    double Ux, Uy, Rise;
    bool Met;
    TCoOrd Meeting;
  };
  std::vector<TStart> starts;
  const TDepositionVectorsList& sequence = *model.VectorArray.VectorSequence;
  for (int i = 0; i < sequence.Count(); ++i)
    if (const auto* v = dynamic_cast<const TDepositionVectorSlope*>(sequence.Entry(i)->Vector()))
      starts.push_back({v->GetCoOrd(), v->Vector.x, v->Vector.y, v->uVectorSlope()->Slope(), v->SurfaceIntersect, v->SurfaceCoOrd});
  const TBuckets buckets(*model.Surface->Elements());
  HandBeach::TTin tin;
  tin.Read(*model.Surface->Nodes(), *model.Surface->Elements());
  const auto meet = [&](const TStart& Start) {
    const int t = buckets.Holding(Start.P.x, Start.P.y);
    return t < 0 ? TCoOrd(std::nan(""), std::nan(""), std::nan("")) : MeetTerrain(tin, Start.P, Start.Ux, Start.Uy, Start.Rise, t);
  };
  // Where our side slope met the terrain, the hand loop meets it too (to
  // the rounding of the two ways of intersecting).
  for (const TStart& start : starts) {
    if (!start.Met) continue;
    const TCoOrd p = meet(start);
    const TCoOrd& q = start.Meeting;
    if (!(std::fabs(p.x - q.x) <= 1e-6 && std::fabs(p.y - q.y) <= 1e-6 && std::fabs(p.z - q.z) <= 1e-6)) {
      State.SkipWithError(("the hand loop meets the terrain elsewhere: " + std::to_string(p.x) + ", " + std::to_string(p.y) +
                           ", " + std::to_string(p.z) + ", ours " + std::to_string(q.x) + ", " + std::to_string(q.y) + ", " +
                           std::to_string(q.z))
                              .c_str());
      return;
    }
  }
  int located = 0, met = 0;
  BenchPairs::TTimer timer(kPair, BenchPairs::sPeer);
  for (auto _ : State) {
    located = met = 0;
    double sum = 0;
    for (const TStart& start : starts) {
      const int t = buckets.Holding(start.P.x, start.P.y);
      if (t < 0) continue;
      ++located;
      const TCoOrd p = MeetTerrain(tin, start.P, start.Ux, start.Uy, start.Rise, t);
      if (!std::isnan(p.z)) ++met, sum += p.z;
    }
    benchmark::DoNotOptimize(sum);
  }
  timer.Done(State);
  // The first generation beside the same hand loop.
  BenchPairs::TPair& first = BenchPairs::Table()[kFirstPair];
  first.Ours = Made().FirstSeconds;
  first.Peer = BenchPairs::Table()[kPair].Peer;
  if (first.Peer > 0) State.counters["first_x_peer"] = first.Ours / first.Peer;
  State.counters["starts"] = static_cast<double>(starts.size());
  State.counters["located"] = located;
  State.counters["met"] = met;
}
BENCHMARK(BM_DepositionVectorsPeer)->Unit(benchmark::kMillisecond);

}  // namespace DepositionVectorsBench
