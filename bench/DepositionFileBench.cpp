// A project over a deposition surface of about 10^6 triangles (a 708 x 708
// node grid) saved and opened, and its result file with 10 index records
// (each the raise surface of a band of 10^5 raised triangles) written and
// opened as a project (a file in the temporary folder, one thread). Beside
// each, a hand loop writing or reading the same node and triangle records
// with the C library's buffered file calls from or into plain arrays (the
// bulk of both files: the rest of the model is a few kilobytes). Ours also
// builds the surface's node and triangle objects with their links, limits
// and circles when reading, and the raise surfaces collect their nodes when
// writing.
//
// - damaged result file: the four raises with ponds an automatic run stored
//   of the saved basin (tests/data/basin-4-raises.res over
//   basin-4-raises.vsk, found through VESK_SOURCE_ROOT) with 48 MiB of
//   zeros, of ones or of random bytes behind them, as a crash can leave it:
//   the results loaded into the project, the records listed and the last
//   one shown, beside reading the file's bytes once (x_peer, the median of
//   the iterations' ratios), and the peak resident memory the load added
//   (peak_mib); the file without a tail beside it (tail 0).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchPairs.h"
#include "bench/GridTerrain.h"
#include "core/FileResult.h"
#include "core/FileVerify.h"
#include "core/Parallel.h"
#include "core/Stream.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/run/FileDataVeskTD.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/RaiseFill.h"

namespace {

constexpr int Side = 708;
constexpr int Records = 10;

QString ProjectName() { return QDir::tempPath() + QStringLiteral("/vesk-bench-deposition.vsk"); }
QString ResultName() { return QDir::tempPath() + QStringLiteral("/vesk-bench-deposition.res"); }
QString PeerName() { return QDir::tempPath() + QStringLiteral("/vesk-bench-deposition.raw"); }

using TDoc = std::shared_ptr<TModelDataVeskTD>;

TDoc& Project() {
  static TDoc doc = [] {
    TDoc made = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
    TSurfaceDeposition& surface = *made->DepositionSurface();
    VeskBench::FillGridTerrain(surface, Side, 5.0, [](double x, double y) { return 100 + 0.01 * x + 0.02 * y; });
    for (int t = 0; t < surface.Elements()->Count(); ++t) surface.Elements()->GetElement(t)->InitialiseFlags(9, false);
    auto* row = static_cast<TThroughput*>(made->Materials->GetDataArray(0)->Add());
    row->StartDate = 45000;
    row->Throughput = 1000;
    return made;
  }();
  return doc;
}

// One raise: the triangles of band Number (a tenth of the list) raised 1 m.
void RaiseBand(TModelDataVeskTD& Doc, int Number) {
  TListElementSurface& elements = *Doc.DepositionSurface()->Elements();
  const int band = elements.Count() / Records;
  for (int t = 0; t < elements.Count(); ++t) elements.GetElement(t)->SetFlag(4, t / band == Number);
  auto* raise = static_cast<TRaiseFill*>(Doc.DepositionSurface()->DepositionResults->Add());
  auto sequence = std::make_unique<TSequenceFill>(Doc.Materials.get());
  TVectorData data;
  data.Material = Doc.Materials->GetDataArray(0);
  data.Materials = Doc.Materials.get();
  auto fill = std::make_unique<TVectorFill>(data);
  fill->FillSubAerial.Fill.Volume = 1000;
  sequence->Add(std::move(fill));
  raise->SequenceFillArray.push_back(std::move(sequence));
}

// The records of the surface as plain arrays: node positions and triangle
// corners (1-based), and per raise the corner numbers of its band.
struct TPlain {
  std::vector<TCoOrd> Nodes;
  std::vector<std::array<int32_t, 3>> Triangles;
};

const TPlain& Plain() {
  static const TPlain plain = [] {
    TSurfaceDeposition& surface = *Project()->DepositionSurface();
    TPlain p;
    for (int i = 0; i < surface.Nodes()->Count(); ++i) p.Nodes.push_back(surface.Nodes()->GetNode(i)->CoOrd);
    for (int t = 0; t < surface.Elements()->Count(); ++t) {
      const TElementSurface* e = surface.Elements()->GetElement(t);
      p.Triangles.push_back({e->Node(0)->DataIndex() + 1, e->Node(1)->DataIndex() + 1, e->Node(2)->DataIndex() + 1});
    }
    return p;
  }();
  return plain;
}

void PeerWriteRecords(std::FILE* F, const std::vector<TCoOrd>& Nodes, const std::array<int32_t, 3>* Triangles,
                      std::size_t TriangleCount) {
  const int32_t zero = 0, three = 3;
  const auto nodes = static_cast<int32_t>(Nodes.size()), triangles = static_cast<int32_t>(TriangleCount);
  std::fwrite(&nodes, 4, 1, F);
  for (const TCoOrd& p : Nodes) {
    const double xyz[3] = {p.x, p.y, p.z};
    std::fwrite(&zero, 4, 1, F);
    std::fwrite(xyz, 8, 3, F);
    std::fwrite(&zero, 4, 1, F);
    std::fwrite(&zero, 4, 1, F);
  }
  std::fwrite(&triangles, 4, 1, F);
  for (std::size_t t = 0; t < TriangleCount; ++t) {
    std::fwrite(&three, 4, 1, F);
    std::fwrite(Triangles[t].data(), 4, 3, F);
  }
}

bool PeerReadRecords(std::FILE* F, TPlain& Data) {
  int32_t count = 0, skip = 0;
  if (std::fread(&count, 4, 1, F) != 1) return false;
  Data.Nodes.resize(static_cast<std::size_t>(count));
  for (TCoOrd& p : Data.Nodes) {
    double xyz[3];
    if (std::fread(&skip, 4, 1, F) != 1 || std::fread(xyz, 8, 3, F) != 3 || std::fread(&skip, 4, 1, F) != 1 ||
        std::fread(&skip, 4, 1, F) != 1)
      return false;
    p = {xyz[0], xyz[1], xyz[2]};
  }
  if (std::fread(&count, 4, 1, F) != 1) return false;
  Data.Triangles.resize(static_cast<std::size_t>(count));
  for (auto& t : Data.Triangles)
    if (std::fread(&skip, 4, 1, F) != 1 || std::fread(t.data(), 4, 3, F) != 3) return false;
  return true;
}

// The whole surface, then (result file) per record the band's triangles
// with the nodes of the whole grid (an upper bound of what a band uses).
void PeerWrite(bool WithRecords) {
  const TPlain& p = Plain();
  std::FILE* f = std::fopen(QFile::encodeName(PeerName()).constData(), "wb");
  PeerWriteRecords(f, p.Nodes, p.Triangles.data(), p.Triangles.size());
  if (WithRecords) {
    const std::size_t band = p.Triangles.size() / Records;
    const std::size_t rows = static_cast<std::size_t>(Side) * (Side / Records + 2);
    const std::vector<TCoOrd> nodes(p.Nodes.begin(), p.Nodes.begin() + static_cast<std::ptrdiff_t>(rows));
    for (int r = 0; r < Records; ++r) PeerWriteRecords(f, nodes, p.Triangles.data() + r * band, band);
  }
  std::fclose(f);
}

std::size_t PeerRead(bool WithRecords) {
  std::FILE* f = std::fopen(QFile::encodeName(PeerName()).constData(), "rb");
  TPlain data;
  std::size_t triangles = 0;
  if (PeerReadRecords(f, data)) triangles = data.Triangles.size();
  if (WithRecords)
    for (int r = 0; r < Records; ++r) {
      TPlain record;
      if (PeerReadRecords(f, record)) triangles += record.Triangles.size();
    }
  std::fclose(f);
  return triangles;
}

void SaveOurs() {
  auto results = TFileResult::Create<TFileResultVeskTD>(Project().get());
  SaveProject(ProjectName(), *Project(), *results, {}, nullptr);
}

void WriteResultsOurs() {
  TModelDataVeskTD& doc = *Project();
  doc.DepositionSurface()->ClearDepositionResults();
  auto results = TFileResult::Create<TFileResultVeskTD>(&doc);
  results->SetFileName(ResultName());
  FileVerifier->Version.Initialise();
  results->CreateResultFile(*FileVerifier, {}, nullptr);
  for (int r = 0; r < Records; ++r) {
    RaiseBand(doc, r);
    results->Index = r + 1;
    results->IndexDataWrite(0);
  }
  results->WriteResultsTail();
  results->CloseFile();
}

void BM_DepositionProjectSave(benchmark::State& State) {
  Project();
  SetCPUCount(1);
  BenchPairs::TTimer timer("deposition project: save 10^6 triangles", BenchPairs::sOurs);
  for (auto _ : State) SaveOurs();
  timer.Done(State);
  SetCPUCount(0);
  State.counters["MB"] = QFile(ProjectName()).size() / 1e6;
}

void BM_DepositionProjectSave_Hand(benchmark::State& State) {
  Plain();
  BenchPairs::TTimer timer("deposition project: save 10^6 triangles", BenchPairs::sPeer);
  for (auto _ : State) PeerWrite(false);
  timer.Done(State);
}

// Each read is freed before the next, untimed.
template <class TOpen>
double TimedOpen(TOpen Open, int& Triangles) {
  TDoc doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
  doc->ClearModelData();
  const double start = BenchPairs::ThreadSeconds();
  Open(*doc);
  const double seconds = BenchPairs::ThreadSeconds() - start;
  Triangles = doc->DepositionSurface() ? doc->DepositionSurface()->Elements()->Count() : 0;
  return seconds;
}

void BM_DepositionProjectOpen(benchmark::State& State) {
  SaveOurs();
  SetCPUCount(1);
  int triangles = 0;
  const auto open = [](TModelDataVeskTD& Doc) {
    auto results = TFileResult::Create<TFileResultVeskTD>(&Doc);
    if (!OpenProject(ProjectName(), Doc, *results, {}, nullptr)) std::abort();
  };
  double seconds = 0;
  for (auto _ : State) seconds += TimedOpen(open, triangles);
  BenchPairs::TPair& pair = BenchPairs::Table()["deposition project: open 10^6 triangles"];
  pair.Ours = seconds / State.iterations();
  if (pair.Peer > 0) State.counters["x_peer"] = pair.Ours / pair.Peer;
  SetCPUCount(0);
  State.counters["triangles"] = triangles;
}

void BM_DepositionProjectOpen_Hand(benchmark::State& State) {
  PeerWrite(false);
  BenchPairs::TTimer timer("deposition project: open 10^6 triangles", BenchPairs::sPeer);
  std::size_t triangles = 0;
  for (auto _ : State) triangles = PeerRead(false);
  timer.Done(State);
  State.counters["triangles"] = static_cast<double>(triangles);
}

void BM_DepositionResultWrite(benchmark::State& State) {
  Project();
  SetCPUCount(1);
  BenchPairs::TTimer timer("result file: 10^6 triangles, 10 records", BenchPairs::sOurs);
  for (auto _ : State) WriteResultsOurs();
  timer.Done(State);
  SetCPUCount(0);
  State.counters["MB"] = QFile(ResultName()).size() / 1e6;
}

void BM_DepositionResultWrite_Hand(benchmark::State& State) {
  Plain();
  BenchPairs::TTimer timer("result file: 10^6 triangles, 10 records", BenchPairs::sPeer);
  for (auto _ : State) PeerWrite(true);
  timer.Done(State);
}

// Opened as a project, then every record shown on the deposition surface.
void BM_DepositionResultOpen(benchmark::State& State) {
  WriteResultsOurs();
  SetCPUCount(1);
  int triangles = 0;
  const auto open = [](TModelDataVeskTD& Doc) {
    auto results = TFileResult::Create<TFileResultVeskTD>(&Doc);
    if (!results->OpenAsProject(ResultName(), {}, nullptr)) std::abort();
    results->SetFileName(ResultName());
    for (int r = 1; r <= Records; ++r) results->IndexDataRead(r, nullptr);
  };
  double seconds = 0;
  for (auto _ : State) seconds += TimedOpen(open, triangles);
  BenchPairs::TPair& pair = BenchPairs::Table()["result file: open and show 10 records"];
  pair.Ours = seconds / State.iterations();
  if (pair.Peer > 0) State.counters["x_peer"] = pair.Ours / pair.Peer;
  SetCPUCount(0);
  State.counters["triangles"] = triangles;
}

void BM_DepositionResultOpen_Hand(benchmark::State& State) {
  PeerWrite(true);
  BenchPairs::TTimer timer("result file: open and show 10 records", BenchPairs::sPeer);
  std::size_t triangles = 0;
  for (auto _ : State) triangles = PeerRead(true);
  timer.Done(State);
  State.counters["triangles"] = static_cast<double>(triangles);
}

QString DamagedName() { return QDir::tempPath() + QStringLiteral("/vesk-bench-damaged.res"); }

// A line of /proc/self/status, in KiB (VmRSS, VmHWM); 0 when not found.
double StatusKiB(const char* Name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(Name) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size()));
  return 0;
}

// The saved basin's project read as the window reads it (its flow models and
// view block, which this library does not read, stepped over).
std::shared_ptr<TModelDataVeskTD> BasinProject(const QString& Root) {
  auto doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
  doc->ClearModelData();
  auto file = TFileResult::Create<TFileResultVeskTD>(doc.get());
  TProjectBodyParts parts;
  parts.FlowModels = [](TModeRW, TFileVerify&, TStream& Stream) { (void)Stream.ReadAs<int32_t>(); };
  parts.ViewSettings = [](TModeRW, TFileVersion, TStream& Stream) { Stream.SetPosition(Stream.Size() - 2); };
  if (!OpenProject(Root + QStringLiteral("/tests/data/basin-4-raises.vsk"), *doc, *file, parts, nullptr)) return {};
  return doc;
}

// Args: the tail in MiB, its bytes (0 zeros, 1 ones, 2 random).
void BM_DamagedResultLoad(benchmark::State& State) {
  const QString root = qEnvironmentVariable("VESK_SOURCE_ROOT");
  if (root.isEmpty()) {
    State.SkipWithError("set VESK_SOURCE_ROOT to the source tree");
    return;
  }
  QFile saved(root + QStringLiteral("/tests/data/basin-4-raises.res"));
  if (!saved.open(QIODevice::ReadOnly)) {
    State.SkipWithError("tests/data/basin-4-raises.res cannot be read");
    return;
  }
  QByteArray bytes = saved.readAll();
  const int64_t whole = bytes.size();
  const int64_t tail = State.range(0) << 20;
  const int fill = static_cast<int>(State.range(1));
  bytes.append(tail, static_cast<char>(fill == 1 ? 0xFF : 0));
  if (fill == 2) {
    std::mt19937 random(113);
    for (int64_t i = whole; i < bytes.size(); ++i) bytes[i] = static_cast<char>(random() & 0xFF);
  }
  {
    QFile out(DamagedName());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
      State.SkipWithError("the damaged file cannot be written");
      return;
    }
  }
  bytes = {};
  BenchPairs::TRuns runs;
  std::vector<double> peaks, wall;
  int raises = 0;
  for (auto _ : State) {
    auto doc = BasinProject(root);
    if (!doc) {
      State.SkipWithError("tests/data/basin-4-raises.vsk cannot be read");
      return;
    }
    // Peak resident memory from here (writing 5 to clear_refs resets it).
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const double before = StatusKiB("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    const double ours = BenchPairs::ThreadSeconds([&] {
      auto results = TFileResult::Create<TFileResultVeskTD>(doc.get());
      if (!results->LoadResults(DamagedName())) return;
      results->SetFileName(DamagedName());
      QStringList listed;
      results->GetResultStrings(listed);
      if (!listed.isEmpty()) results->IndexDataRead(static_cast<int>(listed.size()) - 1, nullptr);
    });
    wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    peaks.push_back((StatusKiB("VmHWM") - before) / 1024);
    raises = doc->DepositionSurface()->DepositionResults->Count();
    const double peer = BenchPairs::ThreadSeconds([&] {
      QFile file(DamagedName());
      if (file.open(QIODevice::ReadOnly)) benchmark::DoNotOptimize(file.readAll().size());
    });
    runs.Add(ours, peer);
  }
  runs.Report(State, "damaged result file: load, " + std::to_string(State.range(0)) + " MiB of " +
                         (fill == 0 ? "zeros" : fill == 1 ? "ones" : "random bytes"));
  State.counters["ms"] = 1e3 * BenchPairs::Median(runs.Ours);
  State.counters["wall_ms"] = 1e3 * BenchPairs::Median(wall);
  State.counters["peak_mib"] = BenchPairs::Median(peaks);
  State.counters["file_mib"] = static_cast<double>(whole + tail) / (1 << 20);
  State.counters["raises"] = raises;
  QFile::remove(DamagedName());
}

}  // namespace

BENCHMARK(BM_DepositionProjectSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DepositionProjectSave_Hand)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DepositionProjectOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DepositionProjectOpen_Hand)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DepositionResultWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DepositionResultWrite_Hand)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DepositionResultOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DepositionResultOpen_Hand)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DamagedResultLoad)
    ->ArgsProduct({{48}, {0, 1, 2}})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
