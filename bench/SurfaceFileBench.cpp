// The surface file of a TIN of 10^6 nodes and 2 x 10^6 triangles written
// and read back (a file in the temporary folder, one thread), beside a hand
// loop that writes and reads the same node and triangle records with the
// C library's buffered file calls into plain arrays. Ours also writes and
// reads the lists' settings, boundary edges and break lines, and reading
// builds the surface's node and triangle objects, their links, circles and
// limits.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <sys/resource.h>

#include <cstdio>
#include <random>
#include <vector>

#include "bench/BenchMemory.h"
#include "bench/BenchPairs.h"
#include "core/Parallel.h"
#include "core/Stream.h"
#include "surface/Surface.h"

namespace {

QString SurfaceFileBenchName() { return QDir::tempPath() + QStringLiteral("/vesk-bench-surface.VDTM"); }
QString SurfaceFileBenchPeerName() { return QDir::tempPath() + QStringLiteral("/vesk-bench-surface.raw"); }

TSurface& SurfaceFileBenchSurface() {
  static TSurface* surface = [] {
    auto* made = new TSurface;
    std::mt19937_64 engine(31);
    std::uniform_real_distribution<double> unit(0, 1000);
    for (int i = 0; i < 1000000; ++i) made->Nodes()->AddData({500000 + unit(engine), 7000000 + unit(engine), 100 + unit(engine) / 10});
    made->Triangulate(nullptr);
    return made;
  }();
  return *surface;
}

struct TSurfaceFileBenchData {
  std::vector<TCoOrd> Nodes;
  std::vector<std::array<int32_t, 3>> Triangles;
};

const TSurfaceFileBenchData& SurfaceFileBenchPlain() {
  static const TSurfaceFileBenchData data = [] {
    TSurface& surface = SurfaceFileBenchSurface();
    TSurfaceFileBenchData plain;
    for (int i = 0; i < surface.Nodes()->Count(); ++i) plain.Nodes.push_back(surface.Nodes()->GetNode(i)->CoOrd);
    for (int t = 0; t < surface.Elements()->Count(); ++t) {
      const TElementSurface* e = surface.Elements()->GetElement(t);
      plain.Triangles.push_back({e->Node(0)->DataIndex() + 1, e->Node(1)->DataIndex() + 1, e->Node(2)->DataIndex() + 1});
    }
    return plain;
  }();
  return data;
}

// The node record (no values, position, empty tag and code) and the
// triangle record (three corners) as the file has them.
void PeerWrite(const TSurfaceFileBenchData& Data) {
  std::FILE* f = std::fopen(QFile::encodeName(SurfaceFileBenchPeerName()).constData(), "wb");
  const int32_t zero = 0, three = 3;
  const auto nodes = static_cast<int32_t>(Data.Nodes.size()), triangles = static_cast<int32_t>(Data.Triangles.size());
  std::fwrite(&nodes, 4, 1, f);
  for (const TCoOrd& p : Data.Nodes) {
    const double xyz[3] = {p.x, p.y, p.z};
    std::fwrite(&zero, 4, 1, f);
    std::fwrite(xyz, 8, 3, f);
    std::fwrite(&zero, 4, 1, f);
    std::fwrite(&zero, 4, 1, f);
  }
  std::fwrite(&triangles, 4, 1, f);
  for (const auto& t : Data.Triangles) {
    std::fwrite(&three, 4, 1, f);
    std::fwrite(t.data(), 4, 3, f);
  }
  std::fclose(f);
}

TSurfaceFileBenchData PeerRead() {
  TSurfaceFileBenchData data;
  std::FILE* f = std::fopen(QFile::encodeName(SurfaceFileBenchPeerName()).constData(), "rb");
  int32_t count = 0, skip = 0;
  if (std::fread(&count, 4, 1, f) != 1) count = 0;
  data.Nodes.resize(static_cast<std::size_t>(count));
  for (TCoOrd& p : data.Nodes) {
    double xyz[3];
    if (std::fread(&skip, 4, 1, f) != 1 || std::fread(xyz, 8, 3, f) != 3 || std::fread(&skip, 4, 1, f) != 1 ||
        std::fread(&skip, 4, 1, f) != 1)
      break;
    p = {xyz[0], xyz[1], xyz[2]};
  }
  if (std::fread(&count, 4, 1, f) != 1) count = 0;
  data.Triangles.resize(static_cast<std::size_t>(count));
  for (auto& t : data.Triangles)
    if (std::fread(&skip, 4, 1, f) != 1 || std::fread(t.data(), 4, 3, f) != 3) break;
  std::fclose(f);
  return data;
}

void BM_SurfaceFileWrite(benchmark::State& State) {
  TSurface& surface = SurfaceFileBenchSurface();
  SetCPUCount(1);
  BenchPairs::TTimer timer("surface file: write 10^6 nodes", BenchPairs::sOurs);
  for (auto _ : State) {
    TFileStream stream(SurfaceFileBenchName(), TFileMode::fmCreate);
    surface.StreamSurfaceFile(rwWrite, nullptr, stream);
  }
  timer.Done(State);
  SetCPUCount(0);
  State.counters["MB"] = QFile(SurfaceFileBenchName()).size() / 1e6;
}

void BM_SurfaceFileWrite_Hand(benchmark::State& State) {
  const TSurfaceFileBenchData& data = SurfaceFileBenchPlain();
  BenchPairs::TTimer timer("surface file: write 10^6 nodes", BenchPairs::sPeer);
  for (auto _ : State) PeerWrite(data);
  timer.Done(State);
}

// Ours and the hand loop read in turn within each iteration (processor
// time of each), so that the machine's load falls on both alike.
void BM_SurfaceFileRead(benchmark::State& State) {
  TSurface& source = SurfaceFileBenchSurface();
  {
    TFileStream stream(SurfaceFileBenchName(), TFileMode::fmCreate);
    source.StreamSurfaceFile(rwWrite, nullptr, stream);
  }
  PeerWrite(SurfaceFileBenchPlain());
  SetCPUCount(1);
  int triangles = 0;
  long faults = 0;
  // Each surface read is freed before the next, untimed (freeing is no part
  // of reading): the next read finds the memory as a program that opens
  // surfaces again and again would, and as the hand loop finds its own.
  const auto readOnce = [&triangles, &faults] {
    auto surface = std::make_unique<TSurface>();
    TFileStream stream(SurfaceFileBenchName(), TFileMode::fmOpenRead);
    const long faultsBefore = BenchMemory::PageFaults(RUSAGE_THREAD);
    const double start = BenchPairs::ThreadSeconds();
    surface->StreamSurfaceFile(rwRead, nullptr, stream);
    const double seconds = BenchPairs::ThreadSeconds() - start;
    faults += BenchMemory::PageFaults(RUSAGE_THREAD) - faultsBefore;
    triangles = surface->Elements()->Count();
    return seconds;
  };
  std::size_t peerTriangles = 0;
  const auto peerOnce = [&peerTriangles] {
    const double start = BenchPairs::ThreadSeconds();
    const TSurfaceFileBenchData data = PeerRead();
    const double seconds = BenchPairs::ThreadSeconds() - start;
    peerTriangles = data.Triangles.size();
    return seconds;
  };
  readOnce();
  peerOnce();
  faults = 0;
  double ours = 0, peer = 0;
  for (auto _ : State) {
    ours += readOnce();
    peer += peerOnce();
  }
  BenchPairs::Record("surface file: read 10^6 nodes", ours, peer, State);
  State.counters["faults"] = static_cast<double>(faults) / static_cast<double>(State.iterations());
  // One read more, untimed, from memory given back to the system first: its
  // peak resident size above the start, and what the surface read holds.
  {
    const BenchMemory::TPeak peak;
    auto surface = std::make_unique<TSurface>();
    {
      TFileStream stream(SurfaceFileBenchName(), TFileMode::fmOpenRead);
      surface->StreamSurfaceFile(rwRead, nullptr, stream);
    }
    State.counters["read_peak_MiB"] = peak.MiB();
    State.counters["read_held_MiB"] = peak.HeldMiB();
  }
  SetCPUCount(0);
  State.counters["triangles"] = triangles;
  State.counters["peer_triangles"] = static_cast<double>(peerTriangles);
}

}  // namespace

BENCHMARK(BM_SurfaceFileWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SurfaceFileWrite_Hand)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SurfaceFileRead)->Unit(benchmark::kMillisecond)->Iterations(5);
