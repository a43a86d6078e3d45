// The geometry records in the innermost loops of triangulation, volumes and
// deposition: elevation of a triangle at a point, the cut of a triangle by a
// plane, and the cut and fill of a thickness triangle.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "geometry/Triangle.h"

namespace {
// Random triangles at map coordinates, z a thickness around zero.
std::vector<TTriangle> Triangles(std::size_t count) {
  std::mt19937_64 engine(7);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::vector<TTriangle> triangles;
  while (triangles.size() < count) {
    const double x = 500000 + 1000 * unit(engine), y = 7000000 + 1000 * unit(engine);
    const TTriangle t({x, y, 3 * unit(engine)}, {x + 10 + unit(engine), y, 3 * unit(engine)},
                      {x, y + 10 + unit(engine), 3 * unit(engine)});
    triangles.push_back(t);
  }
  return triangles;
}
}  // namespace

static void BM_TriangleElevation(benchmark::State& state) {
  const std::vector<TTriangle> triangles = Triangles(1024);
  for (auto _ : state)
    for (const TTriangle& t : triangles) {
      const TCoOrd p = 0.25 * t.CoOrd(0) + 0.25 * t.CoOrd(1) + 0.5 * t.CoOrd(2);
      benchmark::DoNotOptimize(t.Elevation(p));
    }
  state.SetItemsProcessed(state.iterations() * triangles.size());
}
BENCHMARK(BM_TriangleElevation);

static void BM_TrianglePlaneCut(benchmark::State& state) {
  const std::vector<TTriangle> triangles = Triangles(1024);
  const TPlane level = TPlane::Create({0, 0, 0.5}, {1, 0, 0.5}, {0, 1, 0.5});
  for (auto _ : state)
    for (const TTriangle& t : triangles) benchmark::DoNotOptimize(t.Intersect(level));
  state.SetItemsProcessed(state.iterations() * triangles.size());
}
BENCHMARK(BM_TrianglePlaneCut);

static void BM_PlaneLineIntersection(benchmark::State& state) {
  const std::vector<TTriangle> triangles = Triangles(1024);
  const TPlane plane = TPlane::Create({500000, 7000000, 0}, {500010, 7000000, 1}, {500000, 7000010, -1});
  for (auto _ : state)
    for (const TTriangle& t : triangles) benchmark::DoNotOptimize(plane.Intersection(TLine3D(t.CoOrd(0), t.CoOrd(1))));
  state.SetItemsProcessed(state.iterations() * triangles.size());
}
BENCHMARK(BM_PlaneLineIntersection);

static void BM_TriangleCutFill(benchmark::State& state) {
  const std::vector<TTriangle> triangles = Triangles(1024);
  for (auto _ : state) benchmark::DoNotOptimize(TTriangleArrayHelper::VolumeAreaCutFill(triangles, 1.0, 1.1));
  state.SetItemsProcessed(state.iterations() * triangles.size());
}
BENCHMARK(BM_TriangleCutFill);

static void BM_TriangleSplitAtElevation(benchmark::State& state) {
  const std::vector<TTriangle> triangles = Triangles(1024);
  for (auto _ : state)
    for (const TTriangle& t : triangles) benchmark::DoNotOptimize(t.TrianglesElevation(0.25f));
  state.SetItemsProcessed(state.iterations() * triangles.size());
}
BENCHMARK(BM_TriangleSplitAtElevation);
