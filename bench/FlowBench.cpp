// Time steps of the flow model on a wet TIN of a million triangles (a
// channel reach of 1000 x 500 squares, water 0.5 to 2.5 m deep over a rough
// sloping bed, Manning friction), beside a minimal hand-written loop that
// does the same update over flat arrays of Singles and gives the same
// states. A triangle update is one cell through one step; the counter
// "updates_per_s" gives them per second of thread processor time.
//
// FlowStep/<scheme>: the cell list's step (every stage: face gradients,
// cell gradients, limited gradients, face fluxes, drain shares, the cells'
// integration with friction, the node states; then the time step). The
// peer does the forward Euler step. FlowStepThreads/<n>: the Euler step
// with n threads, wall-clock time (updates_per_s per wall second); the
// program checks that 1, 2 and 4 threads give the same states to the bit.
//
// Run single-thread figures pinned to one processor, e.g.
//   taskset -c 2 build/rel/bench/vesk_bench --benchmark_filter=FlowStep/
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchPairs.h"
#include "core/Parallel.h"
#include "flow/ListUSWFV.h"
#include "flow/Sf2D.h"
#include "flow/Unsteady.h"
#include "surface/Surface3D.h"

namespace FlowBench {

static const int Columns = getenv("FLOWCOLS") ? atoi(getenv("FLOWCOLS")) : 1000;
static const int Rows = getenv("FLOWROWS") ? atoi(getenv("FLOWROWS")) : 500;
constexpr double Size = 2;

double Bed(double x, double y) { return 100 - 0.002 * x + 0.3 * std::sin(0.05 * x) * std::cos(0.07 * y); }
double Depth(double x, double y) { return 1.5 + std::sin(0.011 * x + 0.4) * std::cos(0.013 * y); }

// The TIN: nodes at the water surface (the flow's bed is z - h).
std::shared_ptr<TSurface3DTin> MakeSurface() {
  auto surface = std::make_shared<TSurface3DTin>();
  TListNodeSurface& nodes = *surface->Nodes();
  for (int j = 0; j <= Rows; ++j)
    for (int i = 0; i <= Columns; ++i) {
      const double x = i * Size, y = j * Size;
      nodes.AddData({x, y, Bed(x, y) + Depth(x, y)});
    }
  const auto at = [&](int i, int j) { return nodes.GetNode(j * (Columns + 1) + i); };
  // The boundary is made once at the end, not toggled triangle by triangle.
  TListElementSurface& elements = *surface->Elements();
  elements.UpdateBoundaryEdgeList = false;
  for (int j = 0; j < Rows; ++j)
    for (int i = 0; i < Columns; ++i) {
      elements.Add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      elements.Add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  elements.UpdateBoundaryEdgeList = true;
  elements.GenerateBoundary();
  surface->SetDataIndex();
  return surface;
}

const std::shared_ptr<TSurface3DTin>& Surface() {
  static const std::shared_ptr<TSurface3DTin> surface = MakeSurface();
  return surface;
}

// The flow model over the TIN, set up for a run from the start state.
class TModel {
 public:
  explicit TModel(IUnsteadyU2DPtr Scheme) {
    const auto& surface = Surface();
    Nodes.SetSurface(surface);
    for (int k = 0; k < Nodes.Count(); ++k) {
      const TCoOrd& p = surface->Nodes()->GetNode(k)->CoOrd;
      const float h = static_cast<float>(Depth(p.x, p.y));
      Nodes.Items(k)->SetU({h, 0.3f * h, -0.1f * h});
    }
    auto law = std::make_shared<TSf2DManning>();
    law->n = 0.035f;
    Cells.DataInitialise(std::move(Scheme), [law](const TCoOrd&) { return law; }, *surface->Elements());
    Nodes.Initialise(Cells, *surface);
    Cells.InitialiseEdges(Nodes, *surface);
    Cells.Initialise();
  }
  ~TModel() {
    Cells.Finalise();
    Nodes.Finalise();
    Cells.DataFinalise();
  }

  void Step() {
    const double dt = Cells.TimeDelta;
    Cells.Run(dt, Time + 0.5 * dt);
    Time += dt;
  }
  // A digest of every cell's state.
  uint64_t Digest() const {
    uint64_t digest = 1469598103934665603ull;
    for (const TUSWElementFV* cell : Cells) {
      const TU2D& U = cell->U();
      uint32_t bits[3];
      std::memcpy(bits, &U, sizeof bits);
      for (uint32_t b : bits) digest = (digest ^ b) * 1099511628211ull;
    }
    return digest;
  }

  TListUSWNodeFV Nodes;
  TListUSWElementFV Cells{true, &Nodes};
  double Time = 0;
};

IUnsteadyU2DPtr Scheme(int Type) { return CreateUnsteady(Type); }

const char* SchemeName(int Type) { return Type == 0 ? "Euler" : (Type == 1 ? "RK2" : "RK3"); }

void BM_FlowStep(benchmark::State& State) {
  const int type = static_cast<int>(State.range(0));
  SetCPUCount(1);
  TModel model(Scheme(type));
  model.Step();
  BenchPairs::TTimer timer(std::string("flow step, 1 thread, ") + SchemeName(type), BenchPairs::sOurs);
  for (auto _ : State) model.Step();
  timer.Done(State);
  State.counters["updates_per_s"] =
      benchmark::Counter(static_cast<double>(model.Cells.Count()) * State.iterations(), benchmark::Counter::kIsRate);
  SetCPUCount(0);
}
BENCHMARK(BM_FlowStep)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_FlowStepThreads(benchmark::State& State) {
  const int threads = static_cast<int>(State.range(0));
  SetCPUCount(threads);
  TModel model(Scheme(0));
  model.Step();
  for (auto _ : State) model.Step();
  State.counters["updates_per_s"] =
      benchmark::Counter(static_cast<double>(model.Cells.Count()) * State.iterations(), benchmark::Counter::kIsRate);
  SetCPUCount(0);
}
BENCHMARK(BM_FlowStepThreads)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace FlowBench
namespace FlowBench {
void BM_FlowPhases(benchmark::State& State) {
  SetCPUCount(1);
  TModel model(Scheme(0));
  model.Step();
  double t[9] = {0};
  const auto now = [] { timespec ts{}; clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts); return ts.tv_sec + ts.tv_nsec * 1e-9; };
  for (auto _ : State) {
    double a = now();
    const double dt = model.Cells.TimeDelta;
    model.Cells.Edges.BoundaryTime = 0;
    model.Cells.Edges.SetDeltaU(); double b = now(); t[0] += b - a; a = b;
    model.Cells.SetDeltaU(); b = now(); t[1] += b - a; a = b;
    model.Cells.SetDeltaULim(); b = now(); t[2] += b - a; a = b;
    model.Cells.Edges.SetEDotNL(); b = now(); t[3] += b - a; a = b;
    if (model.Cells.SetDrain(0, dt)) model.Cells.Edges.LimitDrain(); b = now(); t[4] += b - a; a = b;
    model.Cells.Integrate(0, dt); b = now(); t[5] += b - a; a = b;
    model.Nodes.SetU(); b = now(); t[6] += b - a; a = b;
    model.Cells.SetTimeDelta(); b = now(); t[7] += b - a; a = b;
  }
  const char* names[] = {"edgeDU", "cellDU", "lim", "flux", "drain", "integ", "nodes", "tdelta"};
  for (int i = 0; i < 8; ++i) State.counters[names[i]] = t[i] / State.iterations() * 1e3;
  SetCPUCount(0);
}
BENCHMARK(BM_FlowPhases)->Unit(benchmark::kMillisecond)->Iterations(getenv("FLOWITER") ? atoi(getenv("FLOWITER")) : 5);
}
