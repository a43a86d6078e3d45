// Frames per second of the terrain view while the user orbits, pans and
// zooms a lit, shaded terrain of about a million triangles: the terrain
// host (cameras, projections, grid, legend and axes arrows re-derived every
// frame) beside a minimal loop that moves the camera the same way and draws
// only the same buffers with the same program. Rendered headless
// through EGL (the software renderer where there is no GPU) into an
// 800 x 600 target; each frame is finished (glFinish) before the next, so
// the times are wall-clock frame times. "ratio" is ours over the loop; the
// "fps" counter is what a user sees.
//
// Two layouts of the million triangles: a grid numbered row by row, whose
// triangles follow each other along the rows (the best case for the
// renderer's reuse of shaded vertices), and a TIN triangulated from the
// same number of nodes at random positions, numbered in the order they
// came (surveyed points), its triangles in the order the triangulation
// leaves them. On the software renderer the frame's cost is its
// per-triangle and per-vertex front end (vertex fetch and shading,
// triangle set-up and binning), which runs on the calling thread; only the
// rasterisation is spread over its threads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "bench/BenchPairs.h"
#include "bench/TerrainViewBench.h"

namespace ViewOrbitBench {

using namespace TerrainViewBench;

// 709 x 709 vertices: 2 x 708 x 708 = 1,002,528 triangles; the smaller
// terrain (225 x 225, 100,352 triangles) shows where the frame time goes.
constexpr int LargeSide = 709, SmallSide = 225;

enum TMotion { mOrbit, mPan, mZoom };

// One step of the user's motion at frame i.
void Move(TView& View, TMotion Motion, int64_t Frame) {
  const double t = static_cast<double>(Frame % 120) / 120;
  const double distance = View.Camera->GetDistance();
  switch (Motion) {
    case mOrbit:
      View.Camera->SetViewDistAngle(distance, -0.4 - 0.4 * t, 2 * std::numbers::pi * t);
      break;
    case mPan: {
      const TCoOrd centre = View.SphereView->GetCentroid();
      View.SphereView->SetCentroid({centre.x + 20 * std::cos(2 * std::numbers::pi * t),
                                    centre.y + 20 * std::sin(2 * std::numbers::pi * t), centre.z});
      break;
    }
    case mZoom:
      View.SphereView->SetRadius(static_cast<float>(View.SphereData->GetRadius() * (0.3 + 0.7 * t)));
      break;
  }
  View.Host->SetViews();
}

void Frame(const std::function<void()>& Draw) {
  glClearColor(0.5f, 0.5f, 0.5f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  Draw();
  glFinish();
}

void Record(benchmark::State& State, const std::string& Pair, BenchPairs::TSide Side, double Seconds, size_t Triangles) {
  if (State.iterations() == 0) return;
  const double perFrame = Seconds / static_cast<double>(State.iterations());
  BenchPairs::TPair& pair = BenchPairs::Table()[Pair];
  (Side == BenchPairs::sOurs ? pair.Ours : pair.Peer) = perFrame;
  State.counters["fps"] = 1 / perFrame;
  State.counters["triangles"] = static_cast<double>(Triangles);
  const double other = Side == BenchPairs::sOurs ? pair.Peer : pair.Ours;
  if (other > 0) State.counters["x_peer"] = Side == BenchPairs::sOurs ? perFrame / other : other / perFrame;
}

std::string PairName(TMotion Motion, int Side, TLayout Layout) {
  const char* motion = Motion == mOrbit ? "orbit" : Motion == mPan ? "pan" : "zoom";
  return std::string("terrain frame, ") + motion + (Side == LargeSide ? ", 1.0M" : ", 0.1M") +
         (Layout == lGrid ? " triangles" : " TIN");
}

}  // namespace ViewOrbitBench

static void BM_TerrainViewMotion(benchmark::State& state) {
  using namespace ViewOrbitBench;
  const auto motion = static_cast<TMotion>(state.range(0));
  TContext context;
  state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  const int side = static_cast<int>(state.range(1));
  const auto layout = static_cast<TLayout>(state.range(2));
  TView view(side, layout);
  int64_t frame = 0;
  Frame([&] { view.Host->Render(); });  // first upload and program set-up
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    Move(view, motion, frame++);
    Frame([&] { view.Host->Render(); });
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Record(state, PairName(motion, side, layout), BenchPairs::sOurs, seconds, view.Terrain->Triangles);
}

// The peer: the same motion and matrices, then only the terrain's buffers
// drawn with the same program: no grid, axes, arrows, legend or scissor.
static void BM_TerrainViewMotionPeer(benchmark::State& state) {
  using namespace ViewOrbitBench;
  const auto motion = static_cast<TMotion>(state.range(0));
  const int side = static_cast<int>(state.range(1));
  const auto layout = static_cast<TLayout>(state.range(2));
  TContext context;
  TView view(side, layout);
  int64_t frame = 0;
  Frame([&] { view.Terrain->Render(view.Host->Uniforms()); });
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    Move(view, motion, frame++);
    Frame([&] { view.Terrain->Render(view.Host->Uniforms()); });
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Record(state, PairName(motion, side, layout), BenchPairs::sPeer, seconds, view.Terrain->Triangles);
}

// Every motion on both grids; the triangulated terrain orbits only (its
// frame costs the same whichever way the camera moves).
static void TerrainViewMotionArguments(benchmark::internal::Benchmark* Benchmark) {
  using namespace ViewOrbitBench;
  Benchmark->ArgsProduct({{mOrbit, mPan, mZoom}, {LargeSide, SmallSide}, {lGrid}});
  Benchmark->Args({mOrbit, LargeSide, lTriangulated});
}
BENCHMARK(BM_TerrainViewMotionPeer)
    ->Apply(TerrainViewMotionArguments)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);
BENCHMARK(BM_TerrainViewMotion)
    ->Apply(TerrainViewMotionArguments)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);
