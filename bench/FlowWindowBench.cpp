// A flow run through the surface editor beside the same run alone, on the
// channel of the flow benchmarks (1000 x 500 squares of 2 m, 10^6
// triangles, water 0.5 to 2.5 m deep, Manning friction).
//
// - ours: the editor's Run (the run's task on the form's pool, its surface
//   marked busy, the water surface handed to the UI thread and drawn every
//   refresh interval, the grid and summary refreshed at the end)
//   of 20 iterations, the UI thread serving the run until it ends; with the
//   argument 5 the water surface is handed over and drawn every 5
//   iterations, with 0 only when the run ends (the window's own cost);
// - peer: TFVSW::Run of the same model alone (no window, no refresh), the
//   bare run rate of the flow model.
// Both write a record every 10 iterations to a result file made before the
// run (so nothing is asked) and take the same start state. The model's own
// loops run on one thread (SetCPUCount(1)); the window draws on the UI
// thread beside it, so give the process two processors:
//
//   taskset -c 2,3 xvfb-run -a build/rel/bench/vesk_bench --benchmark_filter=FlowWindow
//
// Needs a display; times are wall-clock seconds, since ours works on two
// threads.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "bench/BenchPairs.h"
#include "bench/BenchWindow.h"
#include "bench/FlowChannel.h"
#include "core/FileData.h"
#include "core/FileVerify.h"
#include "core/Parallel.h"
#include "flow/FVSW.h"
#include "flow/FileResultNM.h"
#include "flow/ListFVSW.h"
#include "flow/NMRunControl.h"
#include "forms/surface/FrmSurface.h"
#include "render/GLRenderSphere.h"
#include "surface/ArraySurface.h"
#include "views/View.h"
#include "waterplanes/ModelDataSurface.h"

namespace FlowWindowBench {

using FlowChannel::Bed;
using FlowChannel::Depth;

constexpr int Iterations = 20;
constexpr int RecordEvery = 10;

double Seconds(const std::function<void()>& Work) {
  const auto start = std::chrono::steady_clock::now();
  Work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The editor over a surface document; its result files carry a stand-in
// project body.
class TFlowWindow : public TFrmSurface {
 public:
  void InitialiseModelData() override {
    FModel = TModelData::Create<TModelDataSurfaceDocument>(TGetProjectionParams());
    Surfaces = FModel->Surfaces.get();
    StringArray = FModel->Strings.get();
    PondArray = FModel->Ponds.get();
    Surfaces->Add();
  }
  void StreamProject(TModeRW Action, TFileVersion, TStream& Stream) override {
    if (Action == rwWrite) Stream.WriteValue(int32_t{0});
  }
};

// The application, the platform and the window with the channel loaded and
// a flow model over it; nullptr without a display. Kept to the end of the
// program (the GL contexts and the window system go with the process).
TFlowWindow* Window() {
  static TFlowWindow* window = nullptr;
  static bool tried = false;
  if (tried) return window;
  tried = true;
  if (!BenchWindow::Application()) return nullptr;
  window = TFrmData::Create<TFlowWindow>();
  BenchWindow::Show(*window);
  window->SetActiveModule(TFrmSurface::ModuleFlow);
  const ISurfacePtr surface = window->GetActiveSurface();
  FlowChannel::MakeGrid(*surface->GetNodesSurface(), *surface->GetElements(), false);
  window->FinaliseDataLoad();
  window->actSWAddModelExecute();
  window->GLView->MakeCurrent();
  window->RDDTM->ZoomExtents();
  window->RDDTM->SetViews();
  return window;
}

// The start state on the nodes: depth, discharge, and the surface node at
// the water surface (the bed lies the depth below it).
void StartWater(TListUSWNodeFV& Flow, TListNodeSurface& Nodes) {
  for (int k = 0; k < Flow.Count(); ++k) {
    TCoOrd& p = Nodes.GetNode(k)->CoOrd;
    const float h = static_cast<float>(Depth(p.x, p.y));
    Flow.Items(k)->SetU({h, 0.3f * h, -0.1f * h});
    p.z = Bed(p.x, p.y) + h;
  }
}

// The same run settings on either side: Manning, Iterations iterations, a
// record every RecordEvery, the water surface handed over every
// RefreshEvery iterations (0: none before the end).
void Configure(TFVSW& Model, int RefreshEvery) {
  auto manning = std::make_shared<TSf2DManning>();
  manning->n = 0.035f;
  Model.ModelData->SetSf(manning);
  auto control = std::make_shared<TNMRunControlIterationMax>(&Model);
  control->IterationMax = Iterations - 1;
  Model.SetRunControl(control);
  Model.SetIterationUpdate(RefreshEvery > 0 ? RefreshEvery : Iterations + 1);
  Model.ResultFileNM()->Interval = TInterval::Create(int32_t(RecordEvery));
}

void StartResultFile(TFVSW& Model, const QString& Name) {
  TFileResultNM& file = *Model.ResultFileNM();
  file.ResetFile();
  file.SetFileName(Name);
  file.CreateFile(*FileVerifier, nullptr);
}

// The flow model alone, over a surface array of its own.
struct TBareRun {
  TBareRun() {
    const ISurfacePtr surface = Surfaces.Add();
    FlowChannel::MakeGrid(*surface->GetNodesSurface(), *surface->GetElements(), false);
    surface->SetDataIndex();
    Model = TNumericalMethodDynamic::Create<TFVSW>(FileVerifier, &Surfaces, nullptr);
    Configure(*Model, 0);
  }
  TArraySurface Surfaces;
  std::unique_ptr<TFVSW> Model;
};

void BM_FlowWindowRun(benchmark::State& State) {
  TFlowWindow* window = Window();
  if (!window || !window->GetActiveFlowModel()) {
    State.SkipWithError("no display: run under xvfb-run");
    return;
  }
  SetCPUCount(1);
  // "Finalise Model Run" at the control's end, on both sides.
  SetRunCompleteDialog([](const INMRunControlPtr&, INumericalMethodDynamic*) { return INMRunControlPtr(); });
  TFVSW& ours = *window->GetActiveFlowModel();
  Configure(ours, static_cast<int>(State.range(0)));
  TBareRun bare;
  const QString oursName = QDir::temp().filePath(QStringLiteral("vesk-flow-window-bench.vskcfd"));
  const QString peerName = QDir::temp().filePath(QStringLiteral("vesk-flow-window-bench-peer.vskcfd"));
  double oursTotal = 0, peerTotal = 0;
  for (auto _ : State) {
    StartWater(ours.ModelData->UNode, *ours.ModelData->Nodes());
    StartResultFile(ours, oursName);
    const double o = Seconds([&] {
      if (!window->RunFD()) State.SkipWithError("the window did not start the run");
      window->WaitForSurfaceTasks();
    });
    if (ours.GetIteration() != Iterations) State.SkipWithError("the window's run stopped short");

    StartWater(bare.Model->ModelData->UNode, *bare.Model->ModelData->Nodes());
    StartResultFile(*bare.Model, peerName);
    const double p = Seconds([&] { bare.Model->Run(); });
    bare.Model->ResultFileNM()->StreamFinalise(peerName);
    if (bare.Model->GetIteration() != Iterations) State.SkipWithError("the bare run stopped short");

    oursTotal += o;
    peerTotal += p;
    State.SetIterationTime(o);
  }
  QFile::remove(oursName);
  QFile::remove(peerName);
  BenchPairs::Record(State.range(0) > 0 ? "window: flow run, 10^6 triangles, drawn" : "window: flow run, 10^6 triangles",
                     oursTotal, peerTotal, State);
  State.counters["triangle_steps_per_s"] =
      benchmark::Counter(static_cast<double>(State.iterations()) * Iterations * 1e6 / oursTotal);
  SetRunCompleteDialog(nullptr);
  SetCPUCount(0);
}
BENCHMARK(BM_FlowWindowRun)->Arg(5)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace FlowWindowBench
