// The main window over a project of about 10^6 triangles (a 708 x 708 node
// grid, 5 m apart, a shallow bowl) with a closed deposition line about its
// middle, raises of 2 m from 102 to 110 (five raises) and a 1:2 side slope.
//
// - first frame: the project file read into the window's document, its
//   graphics made and the terrain view's first frame drawn and read back,
//   beside the same file read alone into a bare document (no window);
// - run: a five-raise automatic run started from the window's Run button as
//   a user starts it (result file, start and end steps on the UI thread, the
//   worker reporting to the window, the view repainted, the grid and summary
//   refreshed after each raise), beside the same run's steps alone on a bare
//   document (result file, Initialise, Run on a worker, no sink). Both write
//   their result file; their raise counts are checked equal (five).
//
// Needs a display (run under xvfb-run); times are wall-clock seconds, since
// the window's side works on two threads.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QToolButton>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/FrmVeskTD.h"
#include "bench/BenchPairs.h"
#include "bench/BenchWindow.h"
#include "bench/GridTerrain.h"
#include "core/FileVerify.h"
#include "core/FilesMenu.h"
#include "core/Platform.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodeLine.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "deposition/run/DepositionRunAutomatic.h"
#include "deposition/run/FileDataVeskTD.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "deposition/run/TargetTonnage.h"
#include "deposition/run/UpdateDepositionRun.h"
#include "views/View.h"

namespace MainWindowBench {

constexpr int Side = 708;
constexpr double Spacing = 5, Centre = (Side - 1) * Spacing / 2;

QString ProjectName() { return QDir::tempPath() + QStringLiteral("/vesk-bench-window.vsk"); }
QString ResultName() { return QDir::tempPath() + QStringLiteral("/vesk-bench-window.res"); }
QString PeerResultName() { return QDir::tempPath() + QStringLiteral("/vesk-bench-window-peer.res"); }

double Seconds(const std::function<void()>& Work) {
  const auto start = std::chrono::steady_clock::now();
  Work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The application, the platform and one window for every benchmark; nullptr
// without a display.
// (Kept to the end of the program and never freed: the GL contexts and the
// window system go with the process.)
TFrmVeskTD* Window() {
  static TFrmVeskTD* window = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (!BenchWindow::Application()) return nullptr;
    window = TFrmData::Create<TFrmVeskTD>(QString());
    BenchWindow::Show(*window);
  }
  return window;
}

// The bowl, the raise table, the slope, a material and the line.
void Build(TModelDataVeskTD& Doc) {
  TSurfaceDeposition& surface = *Doc.DepositionSurface();
  VeskBench::FillGridTerrain(surface, Side, Spacing, [](double x, double y) {
    return 100 + ((x - Centre) * (x - Centre) + (y - Centre) * (y - Centre)) / 40000;
  });
  Doc.RaiseElevs->Intervals->Items(0) = 4;
  Doc.RaiseElevs->Record(0)->Elevations = {102, 110};
  Doc.SideSlopes->GetDataArray(0)->SetSlope(0.5);
  auto* row = static_cast<TThroughput*>(Doc.Materials->GetDataArray(0)->Add());
  row->StartDate = 45000;
  row->Throughput = 2000;
  TDepositionLine* line = Doc.DepositionLines->Line(0);
  for (const auto& [dx, dy] : {std::pair{-50, -50}, {50, -50}, {50, 50}, {-50, 50}})
    line->Add(TCoOrd(Centre + dx, Centre + dy, 101));
  line->SetClosed(true);
  line->UpdateDepositionType();
  Doc.GenerateDepositionVectors();
}

// The project file, written once, with the window's own parts of the body
// (its flow models, none, and its view block), as the program saves it.
void WriteProject(TFrmVeskTD& Window) {
  static bool written = false;
  if (written) return;
  written = true;
  TModelDataVeskTD* shown = GlobalModelData;
  auto doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
  GlobalModelData = doc.get();
  Build(*doc);
  auto file = TFileResult::Create<TFileResultVeskTD>(doc.get());
  SaveProject(ProjectName(), *doc, *file, Window.ProjectBodyParts(), nullptr);
  GlobalModelData = shown;
}

void BM_ProjectToFirstFrame(benchmark::State& State) {
  TFrmVeskTD* window = Window();
  if (!window) {
    State.SkipWithError("no display: run under xvfb-run");
    return;
  }
  WriteProject(*window);
  // Every timed open replaces the same project, as a user's second open
  // does: the first, over the empty start, is not timed.
  if (!window->OpenProjectFile(ProjectName())) {
    State.SkipWithError("the project could not be read");
    return;
  }
  // One run moves by a few hundred milliseconds with what else the machine
  // does: the pair is the median of the runs, each ratio taken in turn.
  BenchPairs::TRuns runs;
  for (auto _ : State) {
    double ours = 0, peer = 0;
    ours = Seconds([&] {
      if (!window->OpenProjectFile(ProjectName())) State.SkipWithError("the project could not be read");
      window->GLView->repaint();
      benchmark::DoNotOptimize(window->GLView->CopyToBitmap());
    });
    TModelDataVeskTD* shown = GlobalModelData;
    peer = Seconds([&] {
      auto doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
      doc->ClearModelData();
      auto file = TFileResult::Create<TFileResultVeskTD>(doc.get());
      benchmark::DoNotOptimize(OpenProject(ProjectName(), *doc, *file, window->ProjectBodyParts(), nullptr));
    });
    GlobalModelData = shown;
    State.SetIterationTime(ours);
    State.counters["triangles"] = window->SurfaceModel()->Elements()->Count();
    runs.Add(ours, peer);
  }
  runs.Report(State, "window: project to first frame");
}

// The same automatic run's steps without the window: the project read
// (not timed), then the run from its vectors to its end; its time in
// Seconds, its raises answered.
int PeerRun(TFrmVeskTD& Window, double& Seconds) {
  auto doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
  TModelDataVeskTD* shown = GlobalModelData;
  GlobalModelData = doc.get();
  doc->ClearModelData();
  auto file = TFileResult::Create<TFileResultVeskTD>(doc.get());
  OpenProject(ProjectName(), *doc, *file, Window.ProjectBodyParts(), nullptr);
  doc->RunData()->SetRunMode(drmAutomatic);
  QFile::remove(PeerResultName());
  Seconds = MainWindowBench::Seconds([&] {
    doc->InitialiseRunVectors();
    file->SetFileName(PeerResultName());
    file->SetSaveOption(fsoCreate);
    TFileVerify verify(TFileVersion::Create(1, 27));
    doc->InitialiseRunValueArray();
    file->CreateResultFile(verify, {}, nullptr);
    doc->ListTonnage->InitialiseRun();
    TDepositionRunAutomatic run(&verify, nullptr, file.get(), doc.get());
    run.Initialise();
    // The run hands its raises over on the UI thread: this thread serves it
    // as the window does, in an event loop that sleeps until something
    // arrives; the run's end quits it.
    QEventLoop loop;
    std::thread worker([&] {
      run.Run();
      Platform().Queue([&loop] { loop.quit(); });
    });
    loop.exec();
    worker.join();
  });
  const int raises = doc->DepositionSurface()->DepositionResults->Count();
  GlobalModelData = shown;
  return raises;
}

void BM_RunUIOverhead(benchmark::State& State) {
  TFrmVeskTD* window = Window();
  if (!window) {
    State.SkipWithError("no display: run under xvfb-run");
    return;
  }
  WriteProject(*window);
  // One run moves by a few hundred milliseconds with what else the machine
  // does: the pair is the median of the runs, each ratio taken in turn.
  BenchPairs::TRuns runs;
  for (auto _ : State) {
    State.PauseTiming();
    window->OpenProjectFile(ProjectName());
    window->FilesMenu()->SetDataFileName(ProjectName());
    window->SetRunMode(drmAutomatic);
    window->SetDataChanged(false);
    QFile::remove(ResultName());
    // The opened project is drawn before the user can press Run: that
    // drawing is the opening's, not the run's. So is the deletion of the
    // last run's widgets the opening closed (a result summary on the view,
    // whose going repaints the view): an event loop that turns while the
    // user reaches for the button makes it, processEvents alone does not.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    State.ResumeTiming();
    auto* button = window->findChild<QToolButton*>(QStringLiteral("btnRunModel"));
    if (!button || !button->isVisible()) {
      State.SkipWithError("the window shows no Run button");
      return;
    }
    const double ours = Seconds([&] {
      button->click();
      window->WaitForRun();
    });
    const int raises = window->SurfaceModel()->DepositionResults->Count();
    // What the window still has to do once the run has ended (its last
    // repaint) is not the peer's to serve.
    State.PauseTiming();
    QApplication::processEvents();
    State.ResumeTiming();
    double peer = 0;
    const int peerRaises = PeerRun(*window, peer);
    if (raises != peerRaises || raises != 5) {
      const std::string message = "the runs stored " + std::to_string(raises) + " and " + std::to_string(peerRaises) +
                                  " raises, not five each";
      State.SkipWithError(message.c_str());
      return;
    }
    State.SetIterationTime(ours);
    State.counters["raises"] = raises;
    runs.Add(ours, peer);
  }
  runs.Report(State, "window: automatic run");
}

BENCHMARK(BM_ProjectToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RunUIOverhead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace MainWindowBench
