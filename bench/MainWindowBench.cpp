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
// - result check: whether the result file beside the project is the
//   project's, as File | Open finds out before offering it, beside the same
//   file's project and results read into a bare document.
// - open beside results: File | Open of the project with its result file
//   beside it, to the question and to the first frame, beside the same open
//   without a result file (x_without).
//
// - open peak: the program itself (vesk-td) started on a project of 10^6
//   nodes (the same bowl, 1000 x 1000 nodes, 2 x 10^6 triangles) as a user
//   starts it, on the same display, with the system's transparent huge page
//   setting (printed); once it has opened and drawn the project and sits
//   idle it is ended; its maximum resident set is its process's VmHWM,
//   which /usr/bin/time gives for it too. No peer: the figure is
//   the process's, per node too. Three runs, median and range;
//   VESK_BENCH_LARGE=1 opens 4 x 10^6 nodes (2000 x 2000) instead.
//
// Needs a display (run under xvfb-run); times are wall-clock seconds, since
// the window's side works on two threads.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QToolButton>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/FrmVeskTD.h"
#include "bench/BenchMemory.h"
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
constexpr double Spacing = 5;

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

// The bowl of Side x Side nodes, the raise table, the slope, a material and
// the line.
void Build(TModelDataVeskTD& Doc, int Side) {
  const double Centre = (Side - 1) * Spacing / 2;
  TSurfaceDeposition& surface = *Doc.DepositionSurface();
  VeskBench::FillGridTerrain(surface, Side, Spacing, [Centre](double x, double y) {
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

// A project file of the bowl, with the window's own parts of the body (its
// flow models, none, and its view block), as the program saves it.
void SaveBowl(TFrmVeskTD& Window, int Side, const QString& Name) {
  TModelDataVeskTD* shown = GlobalModelData;
  auto doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
  GlobalModelData = doc.get();
  Build(*doc, Side);
  auto file = TFileResult::Create<TFileResultVeskTD>(doc.get());
  SaveProject(Name, *doc, *file, Window.ProjectBodyParts(), nullptr);
  GlobalModelData = shown;
}

// The benchmarks' project file, written once.
void WriteProject(TFrmVeskTD& Window) {
  static bool written = false;
  if (written) return;
  written = true;
  SaveBowl(Window, Side, ProjectName());
}

// The window with the benchmarks' project opened; nullptr, the benchmark
// skipped with the reason, without a display or a project read.
TFrmVeskTD* WindowWithProject(benchmark::State& State) {
  TFrmVeskTD* window = Window();
  if (!window) {
    State.SkipWithError("no display: run under xvfb-run");
    return nullptr;
  }
  WriteProject(*window);
  if (!window->OpenProjectFile(ProjectName())) {
    State.SkipWithError("the project could not be read");
    return nullptr;
  }
  return window;
}

void BM_ProjectToFirstFrame(benchmark::State& State) {
  // Every timed open replaces the same project, as a user's second open
  // does: the first, over the empty start, is not timed.
  TFrmVeskTD* window = WindowWithProject(State);
  if (!window) return;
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
    TFileVerify verify(CurrentFileVersion());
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
    window->NameProjectFile(ProjectName());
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

// Whether the result file beside a project opened is that project's (File |
// Open asks about loading it only then): the result file's project and
// results read aside and the run inputs of both compared. Beside it, the
// same file's project and results read alone into a bare document, as
// loading them does. The check's share of opening the project to its first
// frame is printed too.
// The project's own result file beside it, written once by a run of the
// window (the project opened again after it); false, the benchmark skipped
// with the reason, when it cannot be made.
bool WriteResultFile(TFrmVeskTD& Window, benchmark::State& State) {
  if (QFile::exists(ResultName())) return true;
  Window.NameProjectFile(ProjectName());
  Window.SetRunMode(drmAutomatic);
  Window.SetDataChanged(false);
  auto* button = Window.findChild<QToolButton*>(QStringLiteral("btnRunModel"));
  if (!button || !button->isVisible()) {
    State.SkipWithError("the window shows no Run button");
    return false;
  }
  button->click();
  Window.WaitForRun();
  QApplication::processEvents();
  if (!Window.OpenProjectFile(ProjectName())) {
    State.SkipWithError("the project could not be read");
    return false;
  }
  return true;
}

void BM_ProjectResultCheck(benchmark::State& State) {
  TFrmVeskTD* window = WindowWithProject(State);
  if (!window || !WriteResultFile(*window, State)) return;
  const double open = Seconds([&] {
    window->OpenProjectFile(ProjectName());
    window->GLView->repaint();
    benchmark::DoNotOptimize(window->GLView->CopyToBitmap());
  });
  BenchPairs::TRuns runs;
  for (auto _ : State) {
    std::optional<bool> same;
    const double ours = Seconds([&] { same = window->IsResultFileOfTheProject(ResultName()); });
    if (same != std::optional<bool>(true)) {
      State.SkipWithError("the result file was not found to be the project's");
      return;
    }
    TModelDataVeskTD* shown = GlobalModelData;
    int raises = 0;
    const double peer = Seconds([&] {
      auto doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
      GlobalModelData = doc.get();
      doc->ClearModelData();
      auto file = TFileResult::Create<TFileResultVeskTD>(doc.get());
      if (file->OpenAsProject(ResultName(), window->ProjectBodyParts(), nullptr) && file->LoadResults(ResultName()))
        raises = doc->DepositionSurface()->DepositionResults->Count();
    });
    GlobalModelData = shown;
    if (raises != 5) {
      State.SkipWithError("the peer read no five raises");
      return;
    }
    State.SetIterationTime(ours);
    State.counters["share_of_open"] = ours / open;
    runs.Add(ours, peer);
  }
  runs.Report(State, "window: result file checked against the project");
}

// File | Open of the project with its result file beside it, as far as the
// question whether to load its results (the project read, the result file
// found to be the project's) and as far as the first frame drawn after it,
// beside the same project opened without a result file (read, then drawn):
// x_without is the first ratio, x_without_frame the second, each the median
// of the iterations' ratios, the two opens in turn (which first changes from
// one iteration to the next).
void BM_ProjectOpenBesideResults(benchmark::State& State) {
  TFrmVeskTD* window = WindowWithProject(State);
  if (!window || !WriteResultFile(*window, State)) return;
  std::vector<double> question, frame, withQuestion, withFrame, withoutQuestion, withoutFrame;
  const auto draw = [&] {
    return Seconds([&] {
      window->GLView->repaint();
      benchmark::DoNotOptimize(window->GLView->CopyToBitmap());
    });
  };
  bool withFirst = true;
  for (auto _ : State) {
    double with = 0, withDrawn = 0, without = 0, withoutDrawn = 0;
    bool same = false;
    const auto openWith = [&] {
      with = Seconds([&] {
        window->OpenProjectFile(ProjectName());
        same = window->IsResultFileOfTheProject(ResultName()) == std::optional<bool>(true);
      });
      withDrawn = with + draw();
    };
    const auto openWithout = [&] {
      without = Seconds([&] { window->OpenProjectFile(ProjectName()); });
      withoutDrawn = without + draw();
    };
    if (withFirst) {
      openWith();
      openWithout();
    } else {
      openWithout();
      openWith();
    }
    withFirst = !withFirst;
    if (!same) {
      State.SkipWithError("the result file was not found to be the project's");
      return;
    }
    State.SetIterationTime(with);
    withQuestion.push_back(with);
    withFrame.push_back(withDrawn);
    withoutQuestion.push_back(without);
    withoutFrame.push_back(withoutDrawn);
    question.push_back(with / without);
    frame.push_back(withDrawn / withoutDrawn);
  }
  State.counters["x_without"] = BenchPairs::Median(question);
  State.counters["x_without_frame"] = BenchPairs::Median(frame);
  State.counters["with_ms"] = 1e3 * BenchPairs::Median(withQuestion);
  State.counters["without_ms"] = 1e3 * BenchPairs::Median(withoutQuestion);
  State.counters["with_frame_ms"] = 1e3 * BenchPairs::Median(withFrame);
  State.counters["without_frame_ms"] = 1e3 * BenchPairs::Median(withoutFrame);
  std::printf("\nopen beside the result file: %.0f ms to the question, %.2fx without (%.0f ms); to the first frame "
              "%.0f ms, %.2fx without (%.0f ms)\n",
              1e3 * BenchPairs::Median(withQuestion), BenchPairs::Median(question),
              1e3 * BenchPairs::Median(withoutQuestion), 1e3 * BenchPairs::Median(withFrame),
              BenchPairs::Median(frame), 1e3 * BenchPairs::Median(withoutFrame));
}

#ifdef VESK_BENCH_PROGRAM
// The processor time so far of a child process (all its threads), in clock
// ticks; -1 once it is gone.
long ProcessTicks(pid_t Child) {
  std::ifstream stat("/proc/" + std::to_string(Child) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return -1;
  // The fields after the command's closing parenthesis: state is the first,
  // utime and stime the 12th and 13th.
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 1; i <= 13 && rest >> field; ++i) {
    if (i == 1 && field == "Z") return -1;
    if (i == 12) utime = std::stol(field);
    if (i == 13) stime = std::stol(field);
  }
  return utime + stime;
}

// The largest resident set a child process has had since it started its
// program (VmHWM, KiB); -1 when it cannot be read.
double HighWaterKiB(pid_t Child) {
  std::ifstream status("/proc/" + std::to_string(Child) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr);
  return -1;
}

// Whether a thread of a child process is running or waiting for a
// processor (state R) or in uninterruptible sleep (D).
bool ThreadsRunning(pid_t Child) {
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(Child));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    std::ifstream stat(tasks.filePath(task).toStdString() + "/stat");
    std::string text;
    if (!std::getline(stat, text)) continue;
    const auto close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && (text[close + 2] == 'R' || text[close + 2] == 'D'))
      return true;
  }
  return false;
}

// The program started on File, left until it has sat idle for a second
// (no thread running and less than 20 ms of processor time in each
// quarter: the project opened and drawn, the event loop waiting), then
// ended; its maximum resident set in
// MiB, or -1 when it could not be started or did not settle within ten
// minutes. The maximum is the program's own (VmHWM of its process, read
// once it has settled): wait4's ru_maxrss of a child that this process
// forked and that then started the program keeps the larger of the
// program's peak and this process's resident set at the fork, here the
// benchmark's own project and window.
double ProgramPeakMiB(const QString& File) {
  const QByteArray program = VESK_BENCH_PROGRAM;
  const QByteArray file = File.toLocal8Bit();
  // Its settings in a folder of its own: the recent-files list of the user
  // who runs the benchmark stays as it was. The environment is made before
  // the fork: the child of a process with threads only calls exec.
  const QByteArray config = "XDG_CONFIG_HOME=" + (QDir::tempPath() + QStringLiteral("/vesk-bench-config")).toLocal8Bit();
  std::vector<char*> environment;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0) environment.push_back(*e);
  environment.push_back(const_cast<char*>(config.constData()));
  environment.push_back(nullptr);
  char* const arguments[] = {const_cast<char*>(program.constData()), const_cast<char*>(file.constData()), nullptr};
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    execve(program.constData(), arguments, environment.data());
    _exit(127);
  }
  const long perSecond = sysconf(_SC_CLK_TCK);
  const auto start = std::chrono::steady_clock::now();
  long last = 0;
  int idle = 0;
  bool settled = false;
  while (std::chrono::steady_clock::now() - start < std::chrono::minutes(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const long ticks = ProcessTicks(child);
    if (ticks < 0) break;
    // Four quiet quarters after it has worked a while: no thread running
    // or waiting for a processor (on a loaded machine a busy program gets
    // few ticks), and next to no processor time.
    idle = ticks > perSecond && !ThreadsRunning(child) && ticks - last < std::max(1L, perSecond / 50) ? idle + 1 : 0;
    last = ticks;
    if (idle >= 4) {
      settled = true;
      break;
    }
  }
  const double peakKiB = settled ? HighWaterKiB(child) : -1;
  kill(child, SIGTERM);
  int status = 0;
  if (waitpid(child, &status, 0) != child || peakKiB < 0) return -1;
  return peakKiB / 1024.0;
}

// The system's transparent huge page setting (the choice in brackets).
std::string HugePageSetting() {
  std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  std::getline(file, text);
  const auto open = text.find('['), close = text.find(']');
  return open != std::string::npos && close > open ? text.substr(open + 1, close - open - 1) : "unknown";
}

void BM_ProjectOpenPeakMemory(benchmark::State& State) {
  TFrmVeskTD* window = Window();
  if (!window) {
    State.SkipWithError("no display: run under xvfb-run");
    return;
  }
  const int LargeSide = std::getenv("VESK_BENCH_LARGE") ? 2000 : 1000;
  const QString name = QDir::tempPath() + QStringLiteral("/vesk-bench-open-peak-%1.vsk").arg(LargeSide);
  static bool written = false;
  if (!written) {
    written = true;
    SaveBowl(*window, LargeSide, name);
  }
  // What the project holds read alone in this process (no window, no
  // drawing buffers): the objects' pool and the rest.
  double readHeld = 0, poolHeld = 0;
  {
    const BenchMemory::TPeak read;
    const std::size_t slabs = BlockPool::Slabs() - BlockPool::EmptySlabs();
    TModelDataVeskTD* shown = GlobalModelData;
    {
      auto doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
      doc->ClearModelData();
      auto file = TFileResult::Create<TFileResultVeskTD>(doc.get());
      OpenProject(name, *doc, *file, window->ProjectBodyParts(), nullptr);
      readHeld = read.HeldMiB();
      poolHeld = static_cast<double>(BlockPool::Slabs() - BlockPool::EmptySlabs() - slabs) * 2;
    }
    GlobalModelData = shown;
  }
  // The same project opened in this process's window and drawn: the pool's
  // slabs then in use and kept empty.
  window->OpenProjectFile(name);
  window->GLView->repaint();
  const double windowPool = static_cast<double>(BlockPool::Slabs() - BlockPool::EmptySlabs()) * 2;
  const double windowEmpty = static_cast<double>(BlockPool::EmptySlabs()) * 2;
  std::vector<double> peaks;
  for (auto _ : State) {
    const double peak = ProgramPeakMiB(name);
    if (peak < 0) {
      State.SkipWithError("the program did not start, or did not settle on the project");
      return;
    }
    // A program that did not open the file (a message instead) holds less
    // than the file itself.
    if (peak * 1048576 < QFileInfo(name).size()) {
      State.SkipWithError("the program did not open the project");
      return;
    }
    State.SetIterationTime(1);
    peaks.push_back(peak);
  }
  std::sort(peaks.begin(), peaks.end());
  const double median = peaks[peaks.size() / 2];
  const double nodes = double(LargeSide) * LargeSide;
  State.counters["peak_MiB"] = median;
  State.counters["min_MiB"] = peaks.front();
  State.counters["max_MiB"] = peaks.back();
  State.counters["KiB_per_node"] = median * 1024 / nodes;
  State.counters["read_held_MiB"] = readHeld;
  State.counters["read_pool_MiB"] = poolHeld;
  State.counters["window_pool_MiB"] = windowPool;
  State.counters["window_empty_MiB"] = windowEmpty;
  std::printf("\nopen peak (%.0f nodes, huge pages %s): median %.0f MiB, %.0f-%.0f MiB over %zu runs, %.2f KiB a node\n",
              nodes, HugePageSetting().c_str(), median, peaks.front(), peaks.back(), peaks.size(), median * 1024 / nodes);
}

#endif

BENCHMARK(BM_ProjectToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RunUIOverhead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProjectResultCheck)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProjectOpenBesideResults)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
#ifdef VESK_BENCH_PROGRAM
BENCHMARK(BM_ProjectOpenPeakMemory)->UseManualTime()->Iterations(3);
#endif

}  // namespace MainWindowBench
