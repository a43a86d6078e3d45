// A flow model of a million triangles (1000 x 500 squares of 2 m, water 0.5
// to 2.5 m deep over a rough sloping bed, Manning friction) as a run sets it
// up and runs it, beside the cell and node lists driven by hand as the
// earlier step benchmark drives them. Single thread, thread processor time;
// both sides run in each iteration on the same surface.
//
// FlowRunSetUp: ours is the run's set-up with 40 friction areas (the law of
// each cell found through their index) and boundary lines along the whole
// model extent and across the channel (their faces found through the face
// index); the peer is the same set-up with one law for every cell and no
// lines.
// FlowRunRecords: ours is TFVSW::Run of 10 iterations with the result file
// written every 5 iterations (records at 0 and 5 and the state the run
// ended in: some 24 MB each) and the water surface left on the surface;
// the peer is the set-up and 10 steps of the lists, writing nothing.
//
//   taskset -c 2 build/rel/bench/vesk_bench --benchmark_filter=FlowRun
#include <benchmark/benchmark.h>

#include <QDir>
#include <cmath>
#include <memory>

#include "bench/BenchPairs.h"
#include "bench/FlowChannel.h"
#include "core/FileData.h"
#include "core/FileVerify.h"
#include "core/Parallel.h"
#include "flow/FVSW.h"
#include "flow/FileResultNM.h"

namespace FlowRunBench {

using FlowChannel::Bed;
using FlowChannel::Columns;
using FlowChannel::Depth;
using FlowChannel::Rows;

TArraySurface& Surfaces() {
  static TArraySurface* surfaces = [] {
    auto* made = new TArraySurface;
    ISurfacePtr surface = made->Add();
    FlowChannel::MakeGrid(*surface->GetNodesSurface(), *surface->GetElements(), false);
    surface->SetDataIndex();
    return made;
  }();
  return *surfaces;
}

// The start state on the nodes: depth, discharge, and the surface node at
// the water surface (the bed is z - h).
void StartWater(TListUSWNodeFV& Flow, TListNodeSurface& Nodes) {
  for (int k = 0; k < Flow.Count(); ++k) {
    TCoOrd& p = Nodes.GetNode(k)->CoOrd;
    const float h = static_cast<float>(Depth(p.x, p.y));
    Flow.Items(k)->SetU({h, 0.3f * h, -0.1f * h});
    p.z = Bed(p.x, p.y) + h;
  }
}

// The model: 40 friction areas of 30 corners over the channel, a Head list
// along the whole outer edge and a Flux list across the channel at every
// 200 m.
std::unique_ptr<TFVSW> MakeModel() {
  auto model = TNumericalMethodDynamic::Create<TFVSW>(FileVerifier, &Surfaces(), nullptr);
  TModelDataSWFV& data = *model->ModelData;
  auto manning = std::make_shared<TSf2DManning>();
  manning->n = 0.035f;
  data.SetSf(manning);
  for (int a = 0; a < 40; ++a) {
    auto area = std::make_unique<TSWAreaFriction>();
    const double cx = 50 + 49 * a, cy = 200 + 500 * std::sin(a), r = 120;
    for (int k = 0; k < 30; ++k) area->AddData({cx + r * std::cos(2 * M_PI * k / 30), cy + r * std::sin(2 * M_PI * k / 30), 0});
    dynamic_cast<TSf2DManning&>(*area->Friction).n = 0.02f + 0.001f * a;
    data.AreaFriction()->Add(std::move(area));
  }
  data.Boundaries()->AddNew(swbHead);
  data.Boundaries()->AddNew(swbFlux);
  TListNodeSurface& nodes = *data.Nodes();
  const auto at = [&](int i, int j) { return static_cast<TNodeSurface*>(nodes.GetNode(j * (Columns + 1) + i)); };
  data.Boundaries()->SetActiveIndex(0);
  TFDBoundaryLine* outer = data.BoundaryLines()->AddNewLine();
  for (auto [i, j] : {std::pair{0, 0}, {Columns, 0}, {Columns, Rows}, {0, Rows}}) outer->Add(at(i, j));
  outer->SetClosed(true);
  data.Boundaries()->SetActiveIndex(1);
  for (int i = 100; i < Columns; i += 100) {
    TFDBoundaryLine* across = data.BoundaryLines()->AddNewLine();
    across->Add(at(i, 0));
    across->Add(at(i, Rows));
  }
  StartWater(data.UNode, nodes);
  return model;
}

// The lists of the earlier step benchmark: one law, no boundaries.
struct TBareModel {
  TBareModel() { Nodes.SetSurface(Surfaces().GetSurface(0)); }
  void SetUp(const ISf2DPtr& Law) {
    const ISurfacePtr surface = Surfaces().GetSurface(0);
    surface->SetDataIndex();
    Cells.DataInitialise(CreateUnsteady(0), [Law](const TCoOrd&) { return Law; }, *surface->GetElements());
    Nodes.Initialise(Cells, *surface);
    Cells.InitialiseEdges(Nodes, *surface);
    Cells.Initialise();
  }
  void TearDown() {
    Cells.Finalise();
    Nodes.Finalise();
    Cells.DataFinalise();
  }
  TListUSWNodeFV Nodes;
  TListUSWElementFV Cells{true, &Nodes};
};

void BM_FlowRunSetUp(benchmark::State& State) {
  SetCPUCount(1);
  std::unique_ptr<TFVSW> model = MakeModel();
  TModelDataSWFV& data = *model->ModelData;
  TBareModel bare;
  const ISf2DPtr law = data.Sf();
  double ours = 0, peer = 0;
  for (auto _ : State) {
    ours += BenchPairs::ThreadSeconds([&] {
      const ISurfacePtr surface = data.Surface();
      const TFrictionFunction friction = data.FrictionFunction();
      surface->SetDataIndex();
      data.UElement.DataInitialise(data.Unsteady, friction, *surface->GetElements());
      data.UNode.Initialise(data.UElement, *surface);
      data.UElement.InitialiseEdges(data.UNode, *surface);
      data.InitialiseBoundaries(data.UElement.Edges);
      data.UElement.Initialise();
    });
    data.UElement.Finalise();
    data.UNode.Finalise();
    data.UElement.DataFinalise();
    peer += BenchPairs::ThreadSeconds([&] { bare.SetUp(law); });
    bare.TearDown();
  }
  BenchPairs::Record("flow run set-up, 10^6 triangles, areas and lines", ours, peer, State);
  SetCPUCount(0);
}
BENCHMARK(BM_FlowRunSetUp)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FlowRunRecords(benchmark::State& State) {
  SetCPUCount(1);
  std::unique_ptr<TFVSW> model = MakeModel();
  TModelDataSWFV& data = *model->ModelData;
  auto control = std::make_shared<TNMRunControlIterationMax>(model.get());
  control->IterationMax = 9;
  model->SetRunControl(control);
  TFileResultNM& file = *model->ResultFileNM();
  file.Interval = TInterval::Create(int32_t(5));
  const QString name = QDir::temp().filePath(QStringLiteral("vesk-flow-run-bench.vskcfd"));
  TBareModel bare;
  const ISf2DPtr law = data.Sf();
  double ours = 0, peer = 0;
  int64_t updates = 0;
  for (auto _ : State) {
    StartWater(data.UNode, *data.Nodes());
    file.ResetFile();
    file.SetFileName(name);
    file.CreateFile(*FileVerifier, nullptr);
    ours += BenchPairs::ThreadSeconds([&] { model->Run(); });
    file.StreamFinalise(name);
    updates += static_cast<int64_t>(model->GetIteration()) * Columns * Rows * 2;

    StartWater(bare.Nodes, *data.Nodes());
    peer += BenchPairs::ThreadSeconds([&] {
      bare.SetUp(law);
      double time = 0;
      for (int i = 0; i < 10; ++i) {
        const double dt = bare.Cells.TimeDelta;
        bare.Cells.SetHInit();
        bare.Cells.Run(dt, time + 0.5 * dt);
        bare.Nodes.SetMaxValues();
        time += dt;
      }
    });
    bare.TearDown();
  }
  QFile::remove(name);
  BenchPairs::Record("flow run of 10 iterations with records, 10^6 triangles", ours, peer, State);
  State.counters["updates_per_s"] = benchmark::Counter(static_cast<double>(updates) / ours);
  SetCPUCount(0);
}
BENCHMARK(BM_FlowRunRecords)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace FlowRunBench
