// The Delaunay kernel beside CGAL's 2D Delaunay triangulation (exact
// predicates, inexact constructions, its own spatial sort before insertion)
// on the same 10^6 nodes at map coordinates: uniform random, and a grid of
// whole metres where every four neighbours lie on one circle. Then the
// constraint of 1,000 segments over a mesh of 10^6 triangles, beside CGAL's
// constrained Delaunay triangulation inserting the same segments. The
// surface's whole triangulation beside CGAL at 10^6 and 4 x 10^6 nodes, in
// time on one thread and on every core, and in peak memory (below).
//
// 10^7 random nodes only when VESK_BENCH_LARGE is set (about 2 GB of memory
// for both sides); its counters give the time, the bytes of the mesh per
// node and per triangle, and the process's peak resident memory.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchMemory.h"
#include "bench/BenchPairs.h"
#include "core/BlockPool.h"
#include "core/Parallel.h"
#include "surface/DelaunayKernel.h"
#include "surface/Surface.h"
#include "surface/TinConstrain.h"

#ifdef VESK_BENCH_HAVE_CGAL
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#endif

namespace {

std::vector<TCoOrd> TriangulateBenchRandom(std::size_t Count, unsigned Seed) {
  std::mt19937_64 engine(Seed);
  std::uniform_real_distribution<double> unit(0, 1000);
  std::vector<TCoOrd> nodes(Count);
  for (TCoOrd& p : nodes) p = {500000 + unit(engine), 7000000 + unit(engine), 100};
  return nodes;
}

std::vector<TCoOrd> TriangulateBenchGrid(int Side) {
  std::vector<TCoOrd> nodes;
  nodes.reserve(static_cast<std::size_t>(Side) * Side);
  for (int j = 0; j < Side; ++j)
    for (int i = 0; i < Side; ++i) nodes.push_back({500000.0 + i, 7000000.0 + j, 100});
  return nodes;
}

const std::vector<TCoOrd>& RandomMillion() {
  static const std::vector<TCoOrd> nodes = TriangulateBenchRandom(1000000, 1);
  return nodes;
}

const std::vector<TCoOrd>& GridMillion() {
  static const std::vector<TCoOrd> nodes = TriangulateBenchGrid(1000);
  return nodes;
}

double PeakResidentMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

void TriangulateOurs(benchmark::State& State, const std::vector<TCoOrd>& Nodes, const char* Pair) {
  std::size_t triangles = 0, bytes = 0;
  // One run first on either side: the timed runs then find the allocator as
  // a program that triangulates again and again would.
  benchmark::DoNotOptimize(Triangulate(Nodes).Mesh.Triangles.data());
  BenchPairs::TTimer timer(Pair, BenchPairs::sOurs);
  for (auto _ : State) {
    const TDelaunayResult result = Triangulate(Nodes);
    triangles = result.Mesh.Triangles.size();
    bytes = result.Mesh.MemoryBytes();
    benchmark::DoNotOptimize(result.Mesh.Triangles.data());
  }
  timer.Done(State);
  State.counters["triangles"] = static_cast<double>(triangles);
  State.counters["mesh_bytes_per_node"] = static_cast<double>(bytes) / Nodes.size();
  State.counters["mesh_bytes_per_triangle"] = static_cast<double>(bytes) / triangles;
  State.counters["peak_rss_MB"] = PeakResidentMB();
}

#ifdef VESK_BENCH_HAVE_CGAL
using BenchCgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using BenchCgalPoint = BenchCgalKernel::Point_2;

std::vector<BenchCgalPoint> CgalPoints(const std::vector<TCoOrd>& Nodes) {
  std::vector<BenchCgalPoint> points;
  points.reserve(Nodes.size());
  for (const TCoOrd& p : Nodes) points.emplace_back(p.x, p.y);
  return points;
}

void TriangulateCgal(benchmark::State& State, const std::vector<TCoOrd>& Nodes, const char* Pair) {
  const std::vector<BenchCgalPoint> points = CgalPoints(Nodes);
  std::size_t triangles = 0;
  {
    CGAL::Delaunay_triangulation_2<BenchCgalKernel> dt;
    dt.insert(points.begin(), points.end());
  }
  BenchPairs::TTimer timer(Pair, BenchPairs::sPeer);
  for (auto _ : State) {
    CGAL::Delaunay_triangulation_2<BenchCgalKernel> dt;
    dt.insert(points.begin(), points.end());
    triangles = dt.number_of_faces();
  }
  timer.Done(State);
  State.counters["triangles"] = static_cast<double>(triangles);
  State.counters["peak_rss_MB"] = PeakResidentMB();
}
#endif

void BM_TriangulateRandom(benchmark::State& State) {
  TriangulateOurs(State, RandomMillion(), "triangulate 10^6 random nodes");
}
void BM_TriangulateGrid(benchmark::State& State) {
  TriangulateOurs(State, GridMillion(), "triangulate 10^6 grid nodes");
}
#ifdef VESK_BENCH_HAVE_CGAL
void BM_TriangulateRandom_CGAL(benchmark::State& State) {
  TriangulateCgal(State, RandomMillion(), "triangulate 10^6 random nodes");
}
void BM_TriangulateGrid_CGAL(benchmark::State& State) {
  TriangulateCgal(State, GridMillion(), "triangulate 10^6 grid nodes");
}
#endif

double ConstrainBenchNow();

// ---- the surface's whole triangulation ----

// The whole road of TSurface::Triangulate (the node list sorted about its
// first node, the kernel, the surface triangles made and linked to their
// nodes, the boundary, the shading) beside CGAL's Delaunay_triangulation_2
// inserting the same points, at 10^6 and 4 x 10^6 nodes, random and on a
// grid. Each size runs:
// - ours on one thread (the library's loops held to one processor) and
//   CGAL in turn within each iteration (taking turns at going first), both
//   in the thread's processor time, a new surface of the same nodes for each
//   run, made untimed;
//   medians of each side and of the iterations' ratios;
// - ours on every core in wall-clock time against CGAL's one-thread time;
// - the peak memory of each side: the growth of the process's peak resident
//   memory from the moment the input exists and freed memory has gone back
//   to the system, through making the surface's nodes and triangulating
//   them (CGAL: through inserting the points); and, as the counter
//   held_MiB, what stays resident for the result once the working memory
//   has gone back.
// The time pairs print with the others; the memory pairs in a table of their
// own at the end.

double SurfaceBenchWall() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

struct TSurfaceBenchMemory {
  double Ours = 0, Peer = 0;
};

class TSurfaceBenchMemoryTable {
 public:
  ~TSurfaceBenchMemoryTable() {
    if (FPairs.empty()) return;
    std::printf("\n%-44s %14s %14s %9s\n", "peak memory (ours / peer)", "ours", "peer", "ratio");
    for (const auto& [name, pair] : FPairs)
      if (pair.Ours > 0 && pair.Peer > 0)
        std::printf("%-44s %10.0f MiB %10.0f MiB %8.2fx\n", name.c_str(), pair.Ours, pair.Peer, pair.Ours / pair.Peer);
  }
  TSurfaceBenchMemory& operator[](const std::string& Name) { return FPairs[Name]; }

 private:
  std::map<std::string, TSurfaceBenchMemory> FPairs;
};

TSurfaceBenchMemoryTable& SurfaceBenchMemory() {
  static TSurfaceBenchMemoryTable table;
  return table;
}

// The page faults of the last triangulation SurfaceBenchOnce timed.
long SurfaceBenchLastFaults = 0;

// One triangulation of a new surface of Nodes: its time (wall-clock on
// every core, else the thread's processor time), and its peak memory and
// the memory the triangulated surface holds when Peak is given.

double SurfaceBenchOnce(const std::vector<TCoOrd>& Nodes, bool AllCores, std::size_t& Triangles,
                        std::size_t& NotInserted, double* Peak = nullptr, double* Held = nullptr) {
  SetCPUCount(AllCores ? 0 : 1);
  std::optional<BenchMemory::TPeak> peak;
  if (Peak) peak.emplace();
  double seconds = 0;
  {
    TSurface surface;
    for (const TCoOrd& p : Nodes) surface.Nodes()->AddData(p);
    const long faults = BenchMemory::PageFaults();
    const double start = AllCores ? SurfaceBenchWall() : ConstrainBenchNow();
    surface.Triangulate(nullptr);
    seconds = (AllCores ? SurfaceBenchWall() : ConstrainBenchNow()) - start;
    SurfaceBenchLastFaults = BenchMemory::PageFaults() - faults;
    if (Peak) *Peak = peak->MiB();
    if (Peak && Held) *Held = peak->HeldMiB();
    Triangles = static_cast<std::size_t>(surface.Elements()->Count());
    NotInserted = surface.LastTriangulation().NotInserted.size();
  }
  SetCPUCount(0);
  return seconds;
}


#ifdef VESK_BENCH_HAVE_CGAL
// The page faults of the last CGAL run SurfaceBenchCgalOnce timed.
long SurfaceBenchCgalLastFaults = 0;

double SurfaceBenchCgalOnce(const std::vector<BenchCgalPoint>& Points) {
  const long faults = BenchMemory::PageFaults();
  const double start = ConstrainBenchNow();
  CGAL::Delaunay_triangulation_2<BenchCgalKernel> dt;
  dt.insert(Points.begin(), Points.end());
  const double seconds = ConstrainBenchNow() - start;
  SurfaceBenchCgalLastFaults = BenchMemory::PageFaults() - faults;
  benchmark::DoNotOptimize(dt.number_of_faces());
  return seconds;
}
#endif

// On one thread each iteration runs ours and CGAL on the same nodes (taking
// turns at going first), so that the load of a shared machine falls on both
// alike; the pair holds
// the medians of each side and x_peer the median of the iterations'
// ratios. On every core ours alone runs, against the one-thread CGAL median
// just measured.
void TriangulateSurface(benchmark::State& State, const std::vector<TCoOrd>& Nodes, const std::string& Pair,
                        bool AllCores) {
  std::size_t triangles = 0, notInserted = 0;
  // One run of each first, untimed (code, and each side's one-time set-up).
  SurfaceBenchOnce(Nodes, AllCores, triangles, notInserted);
#ifdef VESK_BENCH_HAVE_CGAL
  const std::vector<BenchCgalPoint> points = AllCores ? std::vector<BenchCgalPoint>() : CgalPoints(Nodes);
  if (!AllCores) SurfaceBenchCgalOnce(points);
#endif
  std::vector<double> ours, peer, ratios, faults, peerFaults;
  // The sides take turns at going first, so that what one leaves behind
  // (the free memory in the heap, caches, the state of the system's free
  // memory) falls on both alike. Nothing is trimmed between them: each side
  // meets the heap as it would in a program that triangulates again and
  // again (the surface's pool keeps its empty slabs, the peer's heap its
  // free memory).
  int iteration = 0;
  for (auto _ : State) {
    const bool peerFirst = iteration++ % 2 == 1;
#ifdef VESK_BENCH_HAVE_CGAL
    if (!AllCores && peerFirst) {
      peer.push_back(SurfaceBenchCgalOnce(points));
    }
#endif
    ours.push_back(SurfaceBenchOnce(Nodes, AllCores, triangles, notInserted));
    faults.push_back(static_cast<double>(SurfaceBenchLastFaults));
#ifdef VESK_BENCH_HAVE_CGAL
    if (!AllCores) {
      if (!peerFirst) {
        peer.push_back(SurfaceBenchCgalOnce(points));
      }
      ratios.push_back(ours.back() / peer.back());
      peerFaults.push_back(static_cast<double>(SurfaceBenchCgalLastFaults));
    }
#endif
  }
  BenchPairs::TPair& pair = BenchPairs::Table()[Pair];
  pair.Ours = BenchPairs::Median(ours);
  if (!AllCores) {
    pair.Peer = BenchPairs::Median(peer);
    if (!ratios.empty()) State.counters["x_peer"] = BenchPairs::Median(ratios);
    if (pair.Peer > 0) State.counters["peer_ms"] = pair.Peer * 1e3;
    if (!peerFaults.empty()) State.counters["peer_page_faults"] = BenchPairs::Median(peerFaults);
  } else {
    // On every core the peer is CGAL's one-thread time of the same nodes.
    pair.Peer = BenchPairs::Table()[Pair.substr(Pair.find(": ") + 2)].Peer;
    if (pair.Peer > 0) State.counters["x_peer"] = pair.Ours / pair.Peer;
  }
  State.counters["ms_per_run"] = pair.Ours * 1e3;
  // Page faults on fresh memory: each a trap to the system (and, on a
  // virtual machine, to the hypervisor).
  State.counters["page_faults"] = BenchPairs::Median(faults);
  State.counters["triangles"] = static_cast<double>(triangles);
  State.counters["not_inserted"] = static_cast<double>(notInserted);
}

void SurfaceMemory(benchmark::State& State, const std::vector<TCoOrd>& Nodes, const std::string& Pair) {
  std::size_t triangles = 0, notInserted = 0;
  double peak = 0, held = 0;
  for (auto _ : State) SurfaceBenchOnce(Nodes, false, triangles, notInserted, &peak, &held);
  SurfaceBenchMemory()[Pair].Ours = peak;
  State.counters["peak_MiB"] = peak;
  State.counters["held_MiB"] = held;
  State.counters["bytes_per_node"] = peak * 1048576 / Nodes.size();
  const double peer = SurfaceBenchMemory()[Pair].Peer;
  if (peer > 0) State.counters["x_peer"] = peak / peer;
}

#ifdef VESK_BENCH_HAVE_CGAL
void SurfaceMemoryCgal(benchmark::State& State, const std::vector<TCoOrd>& Nodes, const std::string& Pair) {
  const std::vector<BenchCgalPoint> points = CgalPoints(Nodes);
  double peak = 0, held = 0;
  for (auto _ : State) {
    BenchMemory::TPeak measure;
    CGAL::Delaunay_triangulation_2<BenchCgalKernel> dt;
    dt.insert(points.begin(), points.end());
    peak = measure.MiB();
    held = measure.HeldMiB();
  }
  SurfaceBenchMemory()[Pair].Peer = peak;
  State.counters["peak_MiB"] = peak;
  State.counters["held_MiB"] = held;
  const double ours = SurfaceBenchMemory()[Pair].Ours;
  if (ours > 0) State.counters["x_peer"] = ours / peak;
}
#endif

const std::vector<TCoOrd>& RandomFourMillion() {
  static const std::vector<TCoOrd> nodes = TriangulateBenchRandom(4000000, 3);
  return nodes;
}

const std::vector<TCoOrd>& GridFourMillion() {
  static const std::vector<TCoOrd> nodes = TriangulateBenchGrid(2000);
  return nodes;
}

// Registered in this order for each set: ours and CGAL in turn on one
// thread, ours on every core (its peer is CGAL's time just measured), then
// the memory.
const bool SurfaceBenchRegistered = [] {
  struct TSet {
    const char* Name;
    const char* Text;
    const std::vector<TCoOrd>& (*Nodes)();
    int Iterations;
  };
  static const TSet sets[] = {
      {"Random", "10^6 random nodes", RandomMillion, 5},
      {"Grid", "10^6 grid nodes", GridMillion, 5},
      {"Random4M", "4x10^6 random nodes", RandomFourMillion, 5},
      {"Grid4M", "4x10^6 grid nodes", GridFourMillion, 5},
  };
  for (const TSet& set : sets) {
    const std::string pair = std::string("surface: triangulate ") + set.Text;
    const std::string allCores = std::string("all cores: ") + pair;
    const std::string memory = std::string("surface ") + set.Text;
    const std::string name = std::string("BM_SurfaceTriangulate") + set.Name;
    benchmark::RegisterBenchmark(name.c_str(), [&set, pair](benchmark::State& State) {
      TriangulateSurface(State, set.Nodes(), pair, false);
    })->Unit(benchmark::kMillisecond)->Iterations(set.Iterations);
    benchmark::RegisterBenchmark((name + "AllCores").c_str(), [&set, allCores](benchmark::State& State) {
      TriangulateSurface(State, set.Nodes(), allCores, true);
    })->Unit(benchmark::kMillisecond)->Iterations(set.Iterations);
    benchmark::RegisterBenchmark((name + "Memory").c_str(), [&set, memory](benchmark::State& State) {
      SurfaceMemory(State, set.Nodes(), memory);
    })->Unit(benchmark::kMillisecond)->Iterations(1);
#ifdef VESK_BENCH_HAVE_CGAL
    benchmark::RegisterBenchmark((name + "Memory_CGAL").c_str(), [&set, memory](benchmark::State& State) {
      SurfaceMemoryCgal(State, set.Nodes(), memory);
    })->Unit(benchmark::kMillisecond)->Iterations(1);
#endif
  }
  return true;
}();

// ---- constraints ----

// The thread's processor time, for pairs whose set-up (a copy of the mesh,
// CGAL's triangulation) is left out of each iteration.
double ConstrainBenchNow() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

void ConstrainBenchRecord(benchmark::State& State, BenchPairs::TSide Side, double Seconds) {
  BenchPairs::TPair& pair = BenchPairs::Table()["constrain 1,000 segments, 10^6 triangles"];
  (Side == BenchPairs::sOurs ? pair.Ours : pair.Peer) = Seconds;
  if (pair.Ours > 0 && pair.Peer > 0) State.counters["x_peer"] = pair.Ours / pair.Peer;
  State.counters["ms_per_run"] = Seconds * 1e3;
}

const std::vector<TCoOrd>& ConstrainBenchNodes() {
  // About 10^6 triangles.
  static const std::vector<TCoOrd> nodes = TriangulateBenchRandom(500000, 2);
  return nodes;
}

// 1,000 segments between nodes, one in each of 1,000 cells of a 32 x 32
// grid over the set (so no two cross), each from the cell's leftmost node to
// its rightmost, about 30 m: each crosses some tens of triangle edges.
std::vector<std::array<int32_t, 2>> ConstrainBenchSegments(const std::vector<TCoOrd>& Nodes) {
  constexpr int cells = 32;
  std::vector<int32_t> low(cells * cells, -1), high(cells * cells, -1);
  for (std::size_t i = 0; i < Nodes.size(); ++i) {
    const int cx = std::min(cells - 1, static_cast<int>((Nodes[i].x - 500000) / 1000 * cells));
    const int cy = std::min(cells - 1, static_cast<int>((Nodes[i].y - 7000000) / 1000 * cells));
    const int c = cy * cells + cx;
    if (low[c] < 0 || Nodes[i].x < Nodes[low[c]].x) low[c] = static_cast<int32_t>(i);
    if (high[c] < 0 || Nodes[i].x > Nodes[high[c]].x) high[c] = static_cast<int32_t>(i);
  }
  std::vector<std::array<int32_t, 2>> segments;
  for (int c = 0; c < cells * cells && segments.size() < 1000; ++c)
    if (low[c] >= 0 && low[c] != high[c]) segments.push_back({low[c], high[c]});
  return segments;
}

void BM_Constrain1000Segments(benchmark::State& State) {
  const std::vector<TCoOrd>& nodes = ConstrainBenchNodes();
  const TTinMesh base = Triangulate(nodes).Mesh;
  const auto segments = ConstrainBenchSegments(nodes);
  std::size_t failed = 0;
  double seconds = 0;
  for (auto _ : State) {
    TTinMesh mesh = base;
    const double start = ConstrainBenchNow();
    failed = ConstrainSegments(mesh, nodes, segments).size();
    seconds += ConstrainBenchNow() - start;
    benchmark::DoNotOptimize(mesh.Triangles.data());
  }
  ConstrainBenchRecord(State, BenchPairs::sOurs, seconds / State.iterations());
  State.counters["triangles"] = static_cast<double>(base.Triangles.size());
  State.counters["segments"] = static_cast<double>(segments.size());
  State.counters["not_honoured"] = static_cast<double>(failed);
}

#ifdef VESK_BENCH_HAVE_CGAL
void BM_Constrain1000Segments_CGAL(benchmark::State& State) {
  using Vb = CGAL::Triangulation_vertex_base_with_info_2<int32_t, BenchCgalKernel>;
  using Tds = CGAL::Triangulation_data_structure_2<Vb, CGAL::Constrained_triangulation_face_base_2<BenchCgalKernel>>;
  using Cdt = CGAL::Constrained_Delaunay_triangulation_2<BenchCgalKernel, Tds, CGAL::Exact_predicates_tag>;
  const std::vector<TCoOrd>& nodes = ConstrainBenchNodes();
  const auto segments = ConstrainBenchSegments(nodes);
  std::vector<std::pair<BenchCgalPoint, int32_t>> points;
  for (std::size_t i = 0; i < nodes.size(); ++i) points.emplace_back(BenchCgalPoint(nodes[i].x, nodes[i].y), i);
  double seconds = 0;
  for (auto _ : State) {
    Cdt cdt;
    cdt.insert(points.begin(), points.end());
    std::vector<Cdt::Vertex_handle> handles(points.size());
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) handles[v->info()] = v;
    const double start = ConstrainBenchNow();
    for (const auto& s : segments) cdt.insert_constraint(handles[s[0]], handles[s[1]]);
    seconds += ConstrainBenchNow() - start;
  }
  ConstrainBenchRecord(State, BenchPairs::sPeer, seconds / State.iterations());
}
#endif

// 10^7 nodes, registered only on request.
const bool TriangulateBenchLarge = [] {
  if (!std::getenv("VESK_BENCH_LARGE")) return false;
  static const auto nodes = [] { return TriangulateBenchRandom(10000000, 4); };
  benchmark::RegisterBenchmark("BM_TriangulateRandom10M", [](benchmark::State& State) {
    static const std::vector<TCoOrd> large = nodes();
    TriangulateOurs(State, large, "triangulate 10^7 random nodes");
  })->Unit(benchmark::kMillisecond)->Iterations(2);
  benchmark::RegisterBenchmark("BM_SurfaceTriangulateRandom10M", [](benchmark::State& State) {
    static const std::vector<TCoOrd> large = nodes();
    TriangulateSurface(State, large, "surface: triangulate 10^7 random nodes", false);
  })->Unit(benchmark::kMillisecond)->Iterations(1);
#ifdef VESK_BENCH_HAVE_CGAL
  benchmark::RegisterBenchmark("BM_TriangulateRandom10M_CGAL", [](benchmark::State& State) {
    static const std::vector<TCoOrd> large = nodes();
    TriangulateCgal(State, large, "triangulate 10^7 random nodes");
  })->Unit(benchmark::kMillisecond)->Iterations(2);
  benchmark::RegisterBenchmark("BM_SurfaceTriangulateRandom10M_CGAL", [](benchmark::State& State) {
    static const std::vector<TCoOrd> large = nodes();
    TriangulateCgal(State, large, "surface: triangulate 10^7 random nodes");
  })->Unit(benchmark::kMillisecond)->Iterations(1);
#endif
  return true;
}();

}  // namespace

BENCHMARK(BM_TriangulateRandom)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TriangulateGrid)->Unit(benchmark::kMillisecond)->Iterations(5);
#ifdef VESK_BENCH_HAVE_CGAL
BENCHMARK(BM_TriangulateRandom_CGAL)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TriangulateGrid_CGAL)->Unit(benchmark::kMillisecond)->Iterations(5);
#endif
BENCHMARK(BM_Constrain1000Segments)->Unit(benchmark::kMillisecond)->Iterations(5);
#ifdef VESK_BENCH_HAVE_CGAL
BENCHMARK(BM_Constrain1000Segments_CGAL)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif
