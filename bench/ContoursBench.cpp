// Contour lines of 10^6 triangles at over 100 levels: the segments are cut
// once beforehand (the triangle cut has its own benchmark), then filed per
// level, joined and handed over by the contours array, beside a minimal hand
// loop that pairs the segment ends of each level by sorting them and walks
// the chains. Both run on one thread, so the thread times compare.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/BenchPairs.h"
#include "core/Parallel.h"
#include "surface/ContoursArray.h"

namespace ContoursBench {

constexpr int kSide = 708;  // nodes a side: 2 x 707^2 = 999,698 triangles
constexpr double kSpacing = 2.0;
constexpr double kInterval = 1.0;

struct TData {
  double Lo = 0, Hi = 0;
  int64_t Triangles = 0;
  std::vector<std::vector<TContourEdge>> Levels;  // the cut, level by level
  int64_t Segments = 0;
};

double Height(double x, double y) {
  return 50 * std::sin(x / 90) * std::cos(y / 70) + 0.05 * x + 20 * std::sin((x + y) / 37) + 1000;
}

// Crossings along each edge from its lower (x, then y) end, as the triangle
// cut forms them, so both triangles of an edge give the same point.
int Cut(const TCoOrd* c, double Level, TCoOrd* Points) {
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    const TCoOrd& a = c[i];
    const TCoOrd& b = c[i == 2 ? 0 : i + 1];
    if (!((a.z <= Level && Level <= b.z) || (b.z <= Level && Level <= a.z)) || a.z == b.z) continue;
    const bool forward = a.x < b.x || (a.x == b.x && a.y <= b.y);
    const TCoOrd& f = forward ? a : b;
    const TCoOrd& t = forward ? b : a;
    const double s = (Level - f.z) / (t.z - f.z);
    Points[n++] = {f.x + s * (t.x - f.x), f.y + s * (t.y - f.y), Level};
  }
  return n;
}

const TData& Data() {
  static const TData data = [] {
    TData d;
    std::vector<TCoOrd> nodes;
    nodes.reserve(static_cast<std::size_t>(kSide) * kSide);
    d.Lo = 1e300;
    d.Hi = -1e300;
    for (int j = 0; j < kSide; ++j)
      for (int i = 0; i < kSide; ++i) {
        const double x = 500000 + i * kSpacing, y = 7000000 + j * kSpacing;
        nodes.push_back({x, y, Height(i * kSpacing, j * kSpacing)});
        d.Lo = std::min(d.Lo, nodes.back().z);
        d.Hi = std::max(d.Hi, nodes.back().z);
      }
    const double first = std::ceil(d.Lo / kInterval) * kInterval;
    const int levels = static_cast<int>(std::floor(d.Hi / kInterval) - std::ceil(d.Lo / kInterval)) + 1;
    d.Levels.resize(static_cast<std::size_t>(levels));
    const auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j) * kSide + static_cast<std::size_t>(i)]; };
    for (int j = 0; j + 1 < kSide; ++j)
      for (int i = 0; i + 1 < kSide; ++i) {
        const TCoOrd tris[2][3] = {{at(i, j), at(i + 1, j), at(i + 1, j + 1)}, {at(i, j), at(i + 1, j + 1), at(i, j + 1)}};
        for (const auto& t : tris) {
          ++d.Triangles;
          const double lo = std::min({t[0].z, t[1].z, t[2].z}), hi = std::max({t[0].z, t[1].z, t[2].z});
          for (int k = std::max(0, static_cast<int>(std::ceil((lo - first) / kInterval)));
               k < levels && first + k * kInterval <= hi; ++k) {
            TCoOrd points[3];
            const int n = Cut(t, first + k * kInterval, points);
            for (int p = 1; p < n; ++p) d.Levels[static_cast<std::size_t>(k)].push_back({points[p - 1], points[p]});
          }
        }
      }
    for (const auto& level : d.Levels) d.Segments += static_cast<int64_t>(level.size());
    return d;
  }();
  return data;
}

// The hand loop: per level, every segment end as (x, y, end), sorted, equal
// neighbours linked (two segments a point at most), chains walked from their
// open ends and then the rings.
int64_t HandJoin(const std::vector<TContourEdge>& Edges, std::vector<std::vector<TCoOrd>>& Lines) {
  struct TEnd {
    double x, y;
    uint32_t End;  // segment x 2 + end
  };
  const std::size_t n = Edges.size();
  std::vector<TEnd> ends(2 * n);
  for (std::size_t s = 0; s < n; ++s)
    for (int e = 0; e < 2; ++e)
      ends[2 * s + e] = {Edges[s][e].x, Edges[s][e].y, static_cast<uint32_t>(2 * s + e)};
  std::sort(ends.begin(), ends.end(), [](const TEnd& a, const TEnd& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<int64_t> link(2 * n, -1);
  for (std::size_t i = 0; i + 1 < ends.size(); ++i)
    if (ends[i].x == ends[i + 1].x && ends[i].y == ends[i + 1].y) {
      link[ends[i].End] = ends[i + 1].End;
      link[ends[i + 1].End] = ends[i].End;
      ++i;
    }
  std::vector<uint8_t> used(n, 0);
  int64_t points = 0;
  const auto walk = [&](std::size_t s, int entry) {
    std::vector<TCoOrd> line{Edges[s][entry]};
    for (;;) {
      used[s] = 1;
      const int exit = 1 - entry;
      line.push_back(Edges[s][exit]);
      const int64_t next = link[2 * s + exit];
      if (next < 0 || used[static_cast<std::size_t>(next / 2)]) break;
      s = static_cast<std::size_t>(next / 2);
      entry = static_cast<int>(next % 2);
    }
    points += static_cast<int64_t>(line.size());
    Lines.push_back(std::move(line));
  };
  for (std::size_t s = 0; s < n; ++s)
    for (int e = 0; e < 2; ++e)
      if (!used[s] && link[2 * s + e] < 0) walk(s, e);
  for (std::size_t s = 0; s < n; ++s)
    if (!used[s]) walk(s, 0);
  return points;
}

void Counters(benchmark::State& State, int64_t Lines, int64_t Points) {
  const TData& d = Data();
  State.counters["triangles"] = static_cast<double>(d.Triangles);
  State.counters["levels"] = static_cast<double>(d.Levels.size());
  State.counters["segments"] = static_cast<double>(d.Segments);
  State.counters["lines"] = static_cast<double>(Lines);
  State.counters["points"] = static_cast<double>(Points);
}

}  // namespace ContoursBench

static void BM_Contours(benchmark::State& State) {
  using namespace ContoursBench;
  const TData& d = Data();
  const int cpus = CPUCount();
  SetCPUCount(1);
  int64_t lines = 0, points = 0;
  BenchPairs::TTimer timer("contours of 10^6 triangles", BenchPairs::sOurs);
  for (auto _ : State) {
    TContoursArray contours(kInterval, d.Lo, d.Hi);
    for (const auto& level : d.Levels)
      for (const TContourEdge& edge : level) contours.AddEdge(edge);
    contours.GenerateContours();
    const std::unique_ptr<TListPolyLine> result = contours.ExportContours();
    lines = result->Count();
    points = 0;
    for (const TPolyLine* line : *result) points += line->Count();
    benchmark::DoNotOptimize(points);
  }
  timer.Done(State);
  SetCPUCount(cpus);
  Counters(State, lines, points);
}

static void BM_Contours_Hand(benchmark::State& State) {
  using namespace ContoursBench;
  const TData& d = Data();
  int64_t lines = 0, points = 0;
  BenchPairs::TTimer timer("contours of 10^6 triangles", BenchPairs::sPeer);
  for (auto _ : State) {
    const double first = std::ceil(d.Lo / kInterval) * kInterval;
    std::vector<std::vector<TContourEdge>> filed(d.Levels.size());
    for (const auto& level : d.Levels)
      for (const TContourEdge& edge : level)
        filed[static_cast<std::size_t>(std::lround((edge[0].z - first) / kInterval))].push_back(edge);
    std::vector<std::vector<TCoOrd>> result;
    points = 0;
    for (const auto& level : filed) points += HandJoin(level, result);
    lines = static_cast<int64_t>(result.size());
    benchmark::DoNotOptimize(points);
  }
  timer.Done(State);
  Counters(State, lines, points);
}

BENCHMARK(BM_Contours)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Contours_Hand)->Unit(benchmark::kMillisecond)->Iterations(5);
