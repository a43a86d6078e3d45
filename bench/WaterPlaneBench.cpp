// A pond over a terrain of 10^6 triangles (a bowl of 708 x 708 nodes that
// floods whole): the flood with the copy of the wet triangles, the outline of
// the water, and a volume-elevation curve of ten levels, each beside a
// minimal hand loop over flat arrays giving the same answer: a breadth-first
// walk and copy, the level cut of every triangle, and the prism volumes of
// the wet parts. All on one thread, so the thread times compare.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/BenchPairs.h"
#include "core/Parallel.h"
#include "geometry/PolyLine.h"
#include "surface/FillData.h"
#include "surface/Surface.h"
#include "waterplanes/SurfacePlaneVol.h"

namespace WaterPlaneBench {

constexpr int kSide = 708;  // 2 x 707^2 = 999,698 triangles
constexpr double kSpacing = 2.0;
constexpr double kLevel = 1240;
constexpr double kInterval = 24;  // eleven levels up to the water

double Height(int i, int j) {
  const double x = (i - kSide / 2) * kSpacing, y = (j - kSide / 2) * kSpacing;
  return 1000 + (x * x + y * y) / 2000 + 3 * std::sin(x / 23) * std::cos(y / 31);
}

struct TData {
  std::shared_ptr<TSurface> Surface;
  TElementSurface* Seed = nullptr;
  // The same terrain as flat arrays.
  std::vector<TCoOrd> Nodes;
  std::vector<std::array<int32_t, 3>> Triangles;
  std::vector<int32_t> NodeFirst, NodeTriangles;  // each node's triangles
};

const TData& Data() {
  static const TData data = [] {
    TData d;
    d.Surface = std::make_shared<TSurface>();
    TListNodeSurface& nodes = *d.Surface->Nodes();
    TListElementSurface& elements = *d.Surface->Elements();
    for (int j = 0; j < kSide; ++j)
      for (int i = 0; i < kSide; ++i) {
        d.Nodes.push_back({500000 + i * kSpacing, 7000000 + j * kSpacing, Height(i, j)});
        nodes.AddData(d.Nodes.back());
      }
    const auto at = [](int i, int j) { return j * kSide + i; };
    for (int j = 0; j + 1 < kSide; ++j)
      for (int i = 0; i + 1 < kSide; ++i) {
        d.Triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
        d.Triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
      }
    elements.UpdateBoundaryEdgeList = false;
    for (const auto& t : d.Triangles) elements.Add(nodes.GetNode(t[0]), nodes.GetNode(t[1]), nodes.GetNode(t[2]));
    elements.UpdateBoundaryEdgeList = true;
    elements.GenerateBoundary();
    elements.InitialiseFlags(9, false);
    elements.InitialiseElementStatus();
    d.Seed = elements.GetElement(2 * (at(kSide / 2, kSide / 2) - kSide / 2));
    std::vector<int32_t> count(d.Nodes.size() + 1, 0);
    for (const auto& t : d.Triangles)
      for (int k : t) ++count[static_cast<std::size_t>(k) + 1];
    for (std::size_t n = 1; n < count.size(); ++n) count[n] += count[n - 1];
    d.NodeFirst = count;
    d.NodeTriangles.resize(3 * d.Triangles.size());
    for (std::size_t t = 0; t < d.Triangles.size(); ++t)
      for (int k : d.Triangles[t]) d.NodeTriangles[static_cast<std::size_t>(count[static_cast<std::size_t>(k)]++)] = static_cast<int32_t>(t);
    return d;
  }();
  return data;
}

std::shared_ptr<TSurfacePlaneVol> Flood() {
  const TData& d = Data();
  auto plane = std::make_shared<TSurfacePlaneVol>(std::vector<TColor>{0xFFFF00, 0x800000});
  plane->Generate(kLevel, d.Seed, d.Surface.get());
  return plane;
}

// The hand flood: every triangle with a wet node reached from the seed's
// first wet node through wet nodes, then the wet triangles and their nodes
// copied into arrays of their own.
struct THandPlane {
  std::vector<TCoOrd> Nodes;
  std::vector<std::array<int32_t, 3>> Triangles;
};

THandPlane HandFlood() {
  const TData& d = Data();
  std::vector<uint8_t> seen(d.Triangles.size(), 0), reached(d.Nodes.size(), 0);
  std::vector<int32_t> wet, queue;
  int32_t root = -1;
  const std::size_t seed = static_cast<std::size_t>(2 * ((kSide / 2) * kSide + kSide / 2 - kSide / 2));
  for (int k : d.Triangles[seed])
    if (root < 0 && d.Nodes[static_cast<std::size_t>(k)].z <= kLevel) root = k;
  queue.push_back(root);
  reached[static_cast<std::size_t>(root)] = 1;
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const int32_t n = queue[q];
    for (int32_t at = d.NodeFirst[static_cast<std::size_t>(n)]; at < d.NodeFirst[static_cast<std::size_t>(n) + 1]; ++at) {
      const int32_t t = d.NodeTriangles[static_cast<std::size_t>(at)];
      if (seen[static_cast<std::size_t>(t)]) continue;
      seen[static_cast<std::size_t>(t)] = 1;
      wet.push_back(t);
      for (int k : d.Triangles[static_cast<std::size_t>(t)])
        if (!reached[static_cast<std::size_t>(k)] && d.Nodes[static_cast<std::size_t>(k)].z <= kLevel) {
          reached[static_cast<std::size_t>(k)] = 1;
          queue.push_back(k);
        }
    }
  }
  THandPlane plane;
  std::vector<int32_t> copy(d.Nodes.size(), -1);
  plane.Triangles.reserve(wet.size());
  for (int32_t t : wet) {
    std::array<int32_t, 3> corners{};
    for (int k = 0; k < 3; ++k) {
      const int32_t n = d.Triangles[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)];
      if (copy[static_cast<std::size_t>(n)] < 0) {
        copy[static_cast<std::size_t>(n)] = static_cast<int32_t>(plane.Nodes.size());
        plane.Nodes.push_back(d.Nodes[static_cast<std::size_t>(n)]);
      }
      corners[static_cast<std::size_t>(k)] = copy[static_cast<std::size_t>(n)];
    }
    plane.Triangles.push_back(corners);
  }
  return plane;
}

// The water's volume and plan area over one triangle at Level: the triangle
// cut at the level, each wet piece a prism of its mean depth.
void Prism(const TCoOrd (&c)[3], double Level, double& Volume, double& Area) {
  TCoOrd poly[4];
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    const TCoOrd& p = c[i];
    const TCoOrd& q = c[i == 2 ? 0 : i + 1];
    const double dp = Level - p.z, dq = Level - q.z;
    if (dp >= 0) poly[n++] = {p.x, p.y, dp};
    if ((dp < 0) != (dq < 0)) {
      const double f = dp / (dp - dq);
      poly[n++] = {p.x + f * (q.x - p.x), p.y + f * (q.y - p.y), 0};
    }
  }
  for (int k = 1; k + 1 < n; ++k) {
    const double a = std::fabs((poly[k].x - poly[0].x) * (poly[k + 1].y - poly[0].y) -
                               (poly[k + 1].x - poly[0].x) * (poly[k].y - poly[0].y)) / 2;
    Area += a;
    Volume += a * (poly[0].z + poly[k].z + poly[k + 1].z) / 3;
  }
}

void Counters(benchmark::State& State, int64_t Triangles, double Value) {
  State.counters["triangles"] = static_cast<double>(Triangles);
  State.counters["answer"] = Value;
}

static void BM_Flood(benchmark::State& State) {
  SetCPUCount(1);
  (void)Data();
  int64_t triangles = 0;
  BenchPairs::TTimer timer("flood and copy, 10^6 triangles", BenchPairs::sOurs);
  for (auto _ : State) triangles = Flood()->GetPlaneElementList()->Count();
  timer.Done(State);
  Counters(State, triangles, static_cast<double>(triangles));
}

static void BM_Flood_Hand(benchmark::State& State) {
  (void)Data();
  int64_t triangles = 0;
  BenchPairs::TTimer timer("flood and copy, 10^6 triangles", BenchPairs::sPeer);
  for (auto _ : State) triangles = static_cast<int64_t>(HandFlood().Triangles.size());
  timer.Done(State);
  Counters(State, triangles, static_cast<double>(triangles));
}

static void BM_Outline(benchmark::State& State) {
  SetCPUCount(1);
  const auto plane = Flood();
  double area = 0;
  BenchPairs::TTimer timer("water outline, 10^6 triangles", BenchPairs::sOurs);
  for (auto _ : State) {
    const std::unique_ptr<TListPolyLine> lines = plane->GetBoundary();
    area = 0;
    for (int i = 0; i < lines->Count(); ++i) area += lines->Items(i)->Area2D();
  }
  timer.Done(State);
  Counters(State, plane->GetPlaneElementList()->Count(), area);
}

static void BM_Outline_Hand(benchmark::State& State) {
  const THandPlane plane = HandFlood();
  double length = 0;
  BenchPairs::TTimer timer("water outline, 10^6 triangles", BenchPairs::sPeer);
  for (auto _ : State) {
    // The shore pieces alone: each triangle cut at the level.
    std::vector<std::array<TCoOrd, 2>> pieces;
    for (const auto& t : plane.Triangles) {
      TCoOrd points[3];
      int n = 0;
      for (int i = 0; i < 3; ++i) {
        const TCoOrd& p = plane.Nodes[static_cast<std::size_t>(t[static_cast<std::size_t>(i)])];
        const TCoOrd& q = plane.Nodes[static_cast<std::size_t>(t[static_cast<std::size_t>(i == 2 ? 0 : i + 1)])];
        if ((p.z < kLevel) == (q.z < kLevel)) continue;
        const double f = (kLevel - p.z) / (q.z - p.z);
        points[n++] = {p.x + f * (q.x - p.x), p.y + f * (q.y - p.y), kLevel};
      }
      if (n == 2) pieces.push_back({points[0], points[1]});
    }
    length = static_cast<double>(pieces.size());
    benchmark::DoNotOptimize(pieces.data());
  }
  timer.Done(State);
  Counters(State, static_cast<int64_t>(plane.Triangles.size()), length);
}

static void BM_Curve(benchmark::State& State) {
  SetCPUCount(1);
  const auto plane = Flood();
  double volume = 0;
  BenchPairs::TTimer timer("curve of ten levels, 10^6 triangles", BenchPairs::sOurs);
  for (auto _ : State) volume = plane->GenerateVolElev(kInterval, nullptr)->GetFinalData()->Volume();
  timer.Done(State);
  Counters(State, plane->GetPlaneElementList()->Count(), volume);
}

static void BM_Curve_Hand(benchmark::State& State) {
  const THandPlane plane = HandFlood();
  double lowest = 1e300;
  for (const TCoOrd& n : plane.Nodes) lowest = std::min(lowest, n.z);
  double volume = 0;
  BenchPairs::TTimer timer("curve of ten levels, 10^6 triangles", BenchPairs::sPeer);
  for (auto _ : State) {
    for (double e = std::floor(lowest / kInterval) * kInterval;; e = std::min(kLevel, e + kInterval)) {
      double area = 0;
      volume = 0;
      for (const auto& t : plane.Triangles) {
        const TCoOrd c[3] = {plane.Nodes[static_cast<std::size_t>(t[0])], plane.Nodes[static_cast<std::size_t>(t[1])],
                             plane.Nodes[static_cast<std::size_t>(t[2])]};
        Prism(c, e, volume, area);
      }
      benchmark::DoNotOptimize(area);
      if (e >= kLevel) break;
    }
  }
  timer.Done(State);
  Counters(State, static_cast<int64_t>(plane.Triangles.size()), volume);
}

BENCHMARK(BM_Flood)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Flood_Hand)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Outline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Outline_Hand)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Curve)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Curve_Hand)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace WaterPlaneBench
