// Imports of a survey-sized terrain through the main window, as a user runs
// them: a LandXML file of 10^6 points and 2 x 10^6 faces (File | Import |
// LandXML), and a CSV file of 10^6 points into an empty surface's nodes.
// Each import runs to its end (its task, if any, done and the view's next
// frame drawn), into the window as it starts (one import a run: run the
// program once per pass).
//
// Printed for our side: the wall time, the processor time of the whole
// process (every thread: the UI thread, workers, the renderer's) and their
// ratio; and where the wall time of the thread that did most of the work
// went (from the kernel's accounting of each thread): computing (crit_cpu),
// ready but waiting for a processor the machine's other work held
// (crit_ready), and neither, blocked on something (crit_blocked: waiting
// for the display, a lock, another thread). On a loaded machine crit_ready
// grows for both sides alike; crit_blocked is what the program waits for.
// Beside it the peer's time and ours / peer: libxml2's text reader over the
// same LandXML file into flat arrays, and a hand loop reading the same CSV
// rows into an array of coordinates.
//
// Needs a display (run under xvfb-run).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/FrmVeskTD.h"
#include "bench/BenchPairs.h"
#include "bench/BenchWindow.h"
#include "bench/LandXMLPeer.h"
#include "core/Platform.h"
#include "surface/ArraySurface.h"
#include "surface/ListElementSurface.h"
#include "views/View.h"

namespace ImportWindowBench {

constexpr int Side = 1000;  // 10^6 points, 2 x 999^2 faces
constexpr double Spacing = 2, X0 = 500000, Y0 = 7000000;

QString TempFile(const char* Name) { return QDir::temp().filePath(QLatin1String(Name)); }

double Z(int i, int j) { return 100 + 0.01 * i + 0.02 * j + 0.5 * std::sin(0.05 * i) * std::cos(0.07 * j); }

// As another program writes it: ids from 1, faces by their corners' ids.
QString LandXMLFile() {
  static const QString name = [] {
    const QString file = TempFile("vesk-bench-import-1e6.xml");
    if (QFileInfo(file).size() > 0) return file;
    FILE* out = std::fopen(QFile::encodeName(file).constData(), "w");
    std::fprintf(out, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<LandXML version=\"1.2\">\n  <Surfaces>\n");
    std::fprintf(out, "    <Surface name=\"Survey\">\n      <Definition surfType=\"TIN\">\n        <Pnts>\n");
    for (int j = 0; j < Side; ++j)
      for (int i = 0; i < Side; ++i)
        std::fprintf(out, "          <P id=\"%d\">%.3f %.3f %.3f</P>\n", j * Side + i + 1, Y0 + Spacing * j,
                     X0 + Spacing * i, Z(i, j));
    std::fprintf(out, "        </Pnts>\n        <Faces>\n");
    for (int j = 0; j + 1 < Side; ++j)
      for (int i = 0; i + 1 < Side; ++i) {
        const int a = j * Side + i + 1, b = a + 1, c = a + Side + 1, d = a + Side;
        std::fprintf(out, "          <F>%d %d %d</F>\n          <F>%d %d %d</F>\n", a, b, c, a, c, d);
      }
    std::fprintf(out, "        </Faces>\n      </Definition>\n    </Surface>\n  </Surfaces>\n</LandXML>\n");
    std::fclose(out);
    return file;
  }();
  return name;
}

QString CSVFile() {
  static const QString name = [] {
    const QString file = TempFile("vesk-bench-import-1e6.csv");
    if (QFileInfo(file).size() > 0) return file;
    FILE* out = std::fopen(QFile::encodeName(file).constData(), "w");
    std::fprintf(out, "Easting,Northing,Elevation\n");
    for (int j = 0; j < Side; ++j)
      for (int i = 0; i < Side; ++i) std::fprintf(out, "%.3f,%.3f,%.3f\n", X0 + Spacing * i, Y0 + Spacing * j, Z(i, j));
    std::fclose(out);
    return file;
  }();
  return name;
}

// The application, the platform and one main window for every benchmark of
// this file; nullptr without a display. Kept to the end of the program.
TFrmVeskTD* Window() {
  static TFrmVeskTD* window = nullptr;
  static bool tried = false;
  if (tried) return window;
  tried = true;
  if (!BenchWindow::Application()) return nullptr;
  window = TFrmData::Create<TFrmVeskTD>(QString());
  BenchWindow::Show(*window);
  return window;
}

double ProcessSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Per thread of the process: nanoseconds on a processor and waiting ready
// for one (/proc's schedstat).
std::map<std::string, std::pair<double, double>> ThreadTimes() {
  std::map<std::string, std::pair<double, double>> times;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile file(tasks.filePath(task) + QStringLiteral("/schedstat"));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    if (fields.size() >= 2) times[task.toStdString()] = {fields[0].toDouble() * 1e-9, fields[1].toDouble() * 1e-9};
  }
  return times;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct TSample {
  double Wall = 0, Process = 0;
  // The thread that computed most: its processor time, its time ready and
  // waiting for a processor, the rest of the wall time (blocked).
  double CriticalCPU = 0, CriticalReady = 0, CriticalBlocked = 0;
};

// Work, then the window's tasks served to their end and the view's next
// frame drawn.
template <class TWork>
TSample Through(TFrmVeskTD& Window, TWork&& Work) {
  const auto before = ThreadTimes();
  const double wall = WallSeconds(), process = ProcessSeconds();
  Work();
  Window.WaitForSurfaceTasks();
  Window.GLView->repaint();
  benchmark::DoNotOptimize(Window.GLView->CopyToBitmap());
  TSample sample{WallSeconds() - wall, ProcessSeconds() - process};
  for (const auto& [task, times] : ThreadTimes()) {
    const auto start = before.find(task);
    const double cpu = times.first - (start == before.end() ? 0 : start->second.first);
    const double ready = times.second - (start == before.end() ? 0 : start->second.second);
    if (cpu > sample.CriticalCPU) {
      sample.CriticalCPU = cpu;
      sample.CriticalReady = ready;
    }
  }
  sample.CriticalBlocked = std::max(0.0, sample.Wall - sample.CriticalCPU - sample.CriticalReady);
  return sample;
}

void Report(benchmark::State& State, const std::string& Pair, const std::vector<TSample>& Ours,
            const std::vector<double>& Peer) {
  if (Ours.empty()) return;
  std::vector<double> wall, process, ratios, cpu, ready, blocked;
  for (std::size_t i = 0; i < Ours.size(); ++i) {
    wall.push_back(Ours[i].Wall);
    process.push_back(Ours[i].Process);
    cpu.push_back(Ours[i].CriticalCPU);
    ready.push_back(Ours[i].CriticalReady);
    blocked.push_back(Ours[i].CriticalBlocked);
    if (i < Peer.size() && Peer[i] > 0) ratios.push_back(Ours[i].Wall / Peer[i]);
  }
  State.counters["wall_s"] = BenchPairs::Median(wall);
  State.counters["cpu_s"] = BenchPairs::Median(process);
  State.counters["wall_per_cpu"] = BenchPairs::Median(wall) / BenchPairs::Median(process);
  State.counters["crit_cpu_s"] = BenchPairs::Median(cpu);
  State.counters["crit_ready_s"] = BenchPairs::Median(ready);
  State.counters["crit_blocked_s"] = BenchPairs::Median(blocked);
  if (!ratios.empty()) {
    State.counters["peer_s"] = BenchPairs::Median(Peer);
    State.counters["x_peer"] = BenchPairs::Median(ratios);
    BenchPairs::Table()[Pair] = {BenchPairs::Median(wall), BenchPairs::Median(Peer)};
  }
}

void BM_LandXMLImportWindow(benchmark::State& State) {
  TFrmVeskTD* window = Window();
  if (!window) {
    State.SkipWithError("no display: run under xvfb-run");
    return;
  }
  const QString file = LandXMLFile();
  std::vector<TSample> ours;
  std::vector<double> peer;
  for (auto _ : State) {
    const TSample sample = Through(*window, [&] { window->XMLImport(file); });
    State.SetIterationTime(sample.Wall);
    // The empty project's surface makes way for the one read.
    const ISurfacePtr read = window->Surfaces->LastSurface();
    if (!read || read->GetElements()->Count() != 2 * (Side - 1) * (Side - 1)) {
      State.SkipWithError("the surface was not read whole");
      return;
    }
    ours.push_back(sample);
#if VESK_BENCH_HAVE_LIBXML_2_0
    const double start = WallSeconds();
    if (LandXMLPeer::Read(file) != static_cast<std::size_t>(2 * (Side - 1) * (Side - 1)))
      State.SkipWithError("the peer did not read every face");
    peer.push_back(WallSeconds() - start);
#endif
  }
  Report(State, "window: LandXML import, 1e6 points", ours, peer);
}

// The same rows read by the plainest loop: lines, commas, three numbers.
std::size_t ReadCSVPeer(const QString& File) {
  FILE* in = std::fopen(QFile::encodeName(File).constData(), "r");
  std::vector<TCoOrd> points;
  char line[256];
  while (std::fgets(line, sizeof line, in)) {
    char* p = line;
    char* end = nullptr;
    const double x = std::strtod(p, &end);
    if (end == p || *end != ',') continue;
    p = end + 1;
    const double y = std::strtod(p, &end);
    if (end == p || *end != ',') continue;
    p = end + 1;
    const double z = std::strtod(p, &end);
    if (end == p) continue;
    points.emplace_back(x, y, z);
  }
  std::fclose(in);
  benchmark::DoNotOptimize(points.data());
  return points.size();
}

void BM_CSVImportWindow(benchmark::State& State) {
  TFrmVeskTD* window = Window();
  if (!window) {
    State.SkipWithError("no display: run under xvfb-run");
    return;
  }
  const QString file = CSVFile();
  std::vector<TSample> ours;
  std::vector<double> peer;
  for (auto _ : State) {
    State.PauseTiming();
    if (window->Surfaces->Count() == 0) window->Surfaces->Add();
    window->actNodesExecute();
    window->SetSurfaceIndex(0);
    QApplication::processEvents();
    State.ResumeTiming();
    const TSample sample = Through(*window, [&] { window->ImportCSV(file); });
    State.SetIterationTime(sample.Wall);
    if (window->Surfaces->GetNodes(0)->Count() != Side * Side) {
      State.SkipWithError("the rows were not read whole");
      return;
    }
    ours.push_back(sample);
    const double start = WallSeconds();
    if (ReadCSVPeer(file) != static_cast<std::size_t>(Side) * Side) State.SkipWithError("the peer missed rows");
    peer.push_back(WallSeconds() - start);
  }
  Report(State, "window: CSV import, 1e6 rows", ours, peer);
}

BENCHMARK(BM_LandXMLImportWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CSVImportWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace ImportWindowBench
