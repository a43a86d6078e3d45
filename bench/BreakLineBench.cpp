// Break lines forced into a TIN of 10^6 triangles: 1,000 lines of three
// nodes (two segments each, some tens of metres, none crossing another)
// constrained through the surface's break-line list, the triangles and node
// links following every swap, beside CGAL's constrained Delaunay
// triangulation inserting the same segments into a triangulation of the same
// nodes. Both sides time the constraints alone (the thread's processor
// time); building the TIN is left out of each iteration.
#include <benchmark/benchmark.h>

#include <time.h>

#include <array>
#include <random>
#include <vector>

#include "bench/BenchPairs.h"
#include "surface/BreakLineList.h"
#include "surface/DelaunayKernel.h"

#ifdef VESK_BENCH_HAVE_CGAL
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#endif

namespace {

const char* const BreakLineBenchPair = "constrain 1,000 break lines, 10^6 triangles";

double BreakLineBenchNow() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

void BreakLineBenchRecord(benchmark::State& State, BenchPairs::TSide Side, double Seconds) {
  BenchPairs::TPair& pair = BenchPairs::Table()[BreakLineBenchPair];
  (Side == BenchPairs::sOurs ? pair.Ours : pair.Peer) = Seconds;
  if (pair.Ours > 0 && pair.Peer > 0) State.counters["x_peer"] = pair.Ours / pair.Peer;
  State.counters["ms_per_run"] = Seconds * 1e3;
}

// 500,000 uniform random nodes over a square kilometre at map coordinates:
// about 10^6 triangles.
const std::vector<TCoOrd>& BreakLineBenchNodes() {
  static const std::vector<TCoOrd> nodes = [] {
    std::mt19937_64 engine(21);
    std::uniform_real_distribution<double> unit(0, 1000);
    std::vector<TCoOrd> result(500000);
    for (TCoOrd& p : result) p = {500000 + unit(engine), 7000000 + unit(engine), 100 + unit(engine) / 100};
    return result;
  }();
  return nodes;
}

// One line in each of 1,000 cells of a 32 x 32 grid over the nodes: from the
// cell's leftmost node through the node nearest its centre to its rightmost
// node. Lines in different cells cannot cross.
std::vector<std::array<int32_t, 3>> BreakLineBenchLines(const std::vector<TCoOrd>& Nodes) {
  constexpr int cells = 32;
  constexpr double size = 1000.0 / cells;
  std::vector<int32_t> low(cells * cells, -1), high(cells * cells, -1), mid(cells * cells, -1);
  std::vector<double> midDistance(cells * cells, 1e300);
  for (std::size_t i = 0; i < Nodes.size(); ++i) {
    const int cx = std::min(cells - 1, static_cast<int>((Nodes[i].x - 500000) / size));
    const int cy = std::min(cells - 1, static_cast<int>((Nodes[i].y - 7000000) / size));
    const int c = cy * cells + cx;
    if (low[c] < 0 || Nodes[i].x < Nodes[low[c]].x) low[c] = static_cast<int32_t>(i);
    if (high[c] < 0 || Nodes[i].x > Nodes[high[c]].x) high[c] = static_cast<int32_t>(i);
    const double dx = Nodes[i].x - (500000 + (cx + 0.5) * size), dy = Nodes[i].y - (7000000 + (cy + 0.5) * size);
    if (dx * dx + dy * dy < midDistance[c]) midDistance[c] = dx * dx + dy * dy, mid[c] = static_cast<int32_t>(i);
  }
  std::vector<std::array<int32_t, 3>> lines;
  for (int c = 0; c < cells * cells && lines.size() < 1000; ++c)
    if (low[c] >= 0 && low[c] != mid[c] && mid[c] != high[c]) lines.push_back({low[c], mid[c], high[c]});
  return lines;
}

void BM_BreakLinesConstrain(benchmark::State& State) {
  const std::vector<TCoOrd>& nodes = BreakLineBenchNodes();
  const auto lines = BreakLineBenchLines(nodes);
  const TTinMesh base = Triangulate(nodes).Mesh;
  TListNodeSurface nodeList;
  for (const TCoOrd& p : nodes) nodeList.AddData(p);
  TListElementSurface elements(&nodeList);
  nodeList.Elements = &elements;
  TBreakLines breakLines(&nodeList, &elements);
  for (const auto& l : lines) {
    auto line = std::make_unique<TBreakLine>(bltGeneral, false, &nodeList, &elements);
    for (int32_t n : l) line->Add(nodeList.GetNodeSurface(n));
    breakLines.Add(std::move(line));
  }
  double seconds = 0;
  std::size_t reports = 0;
  for (auto _ : State) {
    elements.AssignMesh(TTinMesh(base));
    const double start = BreakLineBenchNow();
    reports = breakLines.Constrain(nullptr).size();
    seconds += BreakLineBenchNow() - start;
  }
  BreakLineBenchRecord(State, BenchPairs::sOurs, seconds / State.iterations());
  State.counters["triangles"] = static_cast<double>(elements.Count());
  State.counters["lines"] = static_cast<double>(lines.size());
  State.counters["not_honoured"] = static_cast<double>(reports);
  breakLines.RemoveAll();
}

#ifdef VESK_BENCH_HAVE_CGAL
void BM_BreakLinesConstrain_CGAL(benchmark::State& State) {
  using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
  using Vb = CGAL::Triangulation_vertex_base_with_info_2<int32_t, Kernel>;
  using Tds = CGAL::Triangulation_data_structure_2<Vb, CGAL::Constrained_triangulation_face_base_2<Kernel>>;
  using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds, CGAL::Exact_predicates_tag>;
  const std::vector<TCoOrd>& nodes = BreakLineBenchNodes();
  const auto lines = BreakLineBenchLines(nodes);
  std::vector<std::pair<Kernel::Point_2, int32_t>> points;
  for (std::size_t i = 0; i < nodes.size(); ++i) points.emplace_back(Kernel::Point_2(nodes[i].x, nodes[i].y), i);
  double seconds = 0;
  for (auto _ : State) {
    Cdt cdt;
    cdt.insert(points.begin(), points.end());
    std::vector<Cdt::Vertex_handle> handles(points.size());
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) handles[v->info()] = v;
    const double start = BreakLineBenchNow();
    for (const auto& l : lines) {
      cdt.insert_constraint(handles[l[0]], handles[l[1]]);
      cdt.insert_constraint(handles[l[1]], handles[l[2]]);
    }
    seconds += BreakLineBenchNow() - start;
  }
  BreakLineBenchRecord(State, BenchPairs::sPeer, seconds / State.iterations());
}
#endif

}  // namespace

BENCHMARK(BM_BreakLinesConstrain)->Unit(benchmark::kMillisecond)->Iterations(3);
#ifdef VESK_BENCH_HAVE_CGAL
BENCHMARK(BM_BreakLinesConstrain_CGAL)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif
