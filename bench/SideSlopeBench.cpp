// Where a side-slope template meets the terrain: GetSurfaceIntersection from
// 10^4 points of vector sides over a rolling terrain of 10^6 triangles (708 x
// 708 nodes 2 m apart), with a bench template (a batter rising 1 in 2, then
// a 3 m berm: 1 in 5 over a period). Each point lies 1 to 10 m below the
// terrain, so the walk climbs period by period through the triangles until
// it meets the ground. Beside it the hand loop of the planar closed form:
// the meeting point of a straight side at the template's mean gradient with
// the plane of the start triangle (exact on a planar terrain, where the
// tests check ours against it). The counters give how many sides met the
// ground and how far they rose on average.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchPairs.h"
#include "deposition/inputs/VectorSlope.h"
#include "surface/ElementSurface.h"
#include "surface/ListElementSurface.h"
#include "surface/ListSurfaceElement.h"
#include "surface/Surface.h"

namespace SideSlopeBench {

constexpr int kSide = 708;
constexpr double kSpacing = 2.0;
constexpr int kPoints = 10000;

double Ground(double x, double y) { return 20 + 6 * std::sin(x / 45) * std::cos(y / 60) + 0.01 * x; }

struct TStart {
  TCoOrd CoOrd;
  TVector3 Direction;
  TElementSurface* Element;
  // The start triangle's plane z = a x + b y + c.
  double a, b, c;
};

struct TTerrain {
  TTerrain() : Surface(std::make_shared<TSurface>()) {
    TListNodeSurface& nodes = *Surface->Nodes();
    TListElementSurface& elements = *Surface->Elements();
    for (int j = 0; j < kSide; ++j)
      for (int i = 0; i < kSide; ++i) nodes.AddData({i * kSpacing, j * kSpacing, Ground(i * kSpacing, j * kSpacing)});
    const auto at = [&nodes](int i, int j) { return nodes.GetNode(j * kSide + i); };
    elements.UpdateBoundaryEdgeList = false;
    for (int j = 0; j + 1 < kSide; ++j)
      for (int i = 0; i + 1 < kSide; ++i) {
        elements.Add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
        elements.Add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
      }
    elements.UpdateBoundaryEdgeList = true;
    // Points in the middle of the terrain, below the ground, walking out in
    // any direction.
    std::mt19937_64 engine(105);
    std::uniform_real_distribution<double> where(300, (kSide - 1) * kSpacing - 300), depth(1, 10), angle(0, 6.283185307179586);
    for (int k = 0; k < kPoints; ++k) {
      const double x = where(engine), y = where(engine), t = angle(engine);
      TStart start;
      start.Element = elements.GetElementCoOrd({x, y, 0});
      start.CoOrd = TCoOrd(x, y, start.Element->Elevation(x, y) - depth(engine));
      start.Direction = TVector3(std::cos(t), std::sin(t), 0);
      const TCoOrd p0 = start.Element->Node(0)->CoOrd, p1 = start.Element->Node(1)->CoOrd, p2 = start.Element->Node(2)->CoOrd;
      // The plane through the three nodes.
      const double ux = p1.x - p0.x, uy = p1.y - p0.y, uz = p1.z - p0.z;
      const double vx = p2.x - p0.x, vy = p2.y - p0.y, vz = p2.z - p0.z;
      const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
      start.a = -nx / nz;
      start.b = -ny / nz;
      start.c = p0.z - start.a * p0.x - start.b * p0.y;
      Starts.push_back(start);
    }
  }
  std::shared_ptr<TSurface> Surface;
  std::vector<TStart> Starts;
};

TTerrain& Terrain() {
  static TTerrain terrain;
  return terrain;
}

void BM_SideSlopeIntersection(benchmark::State& State) {
  TTerrain& terrain = Terrain();
  TVectorSlope bench;
  bench.Add(TCoOrd(0, 0, 0));
  bench.Add(TCoOrd(2, 1, 0));
  bench.Add(TCoOrd(5, 1, 0));
  int met = 0;
  double rise = 0;
  BenchPairs::TTimer timer("side meets terrain, 10^4 points, 10^6 triangles", BenchPairs::sOurs);
  for (auto _ : State) {
    met = 0;
    rise = 0;
    for (const TStart& s : terrain.Starts) {
      const TSideSlopeSurfaceIntersection hit = bench.GetSurfaceIntersection(s.CoOrd, s.Direction, s.Element);
      met += hit.IntersectSurface();
      rise += hit.CoOrd.z - s.CoOrd.z;
    }
    benchmark::DoNotOptimize(rise);
  }
  timer.Done(State);
  State.counters["met"] = met;
  State.counters["mean_rise_m"] = rise / kPoints;
}
BENCHMARK(BM_SideSlopeIntersection)->Unit(benchmark::kMillisecond);

void BM_SideSlopeIntersectionPeer(benchmark::State& State) {
  TTerrain& terrain = Terrain();
  // The template's mean gradient: 1 in 5.
  const double slope = 0.2;
  double sum = 0;
  BenchPairs::TTimer timer("side meets terrain, 10^4 points, 10^6 triangles", BenchPairs::sPeer);
  for (auto _ : State) {
    sum = 0;
    for (const TStart& s : terrain.Starts) {
      const double plane = s.a * s.CoOrd.x + s.b * s.CoOrd.y + s.c;
      const double t = (plane - s.CoOrd.z) / (slope - s.a * s.Direction.x - s.b * s.Direction.y);
      sum += s.CoOrd.x + t * s.Direction.x + s.CoOrd.y + t * s.Direction.y + s.CoOrd.z + slope * t;
    }
    benchmark::DoNotOptimize(sum);
  }
  timer.Done(State);
}
BENCHMARK(BM_SideSlopeIntersectionPeer)->Unit(benchmark::kMillisecond);

}  // namespace SideSlopeBench
