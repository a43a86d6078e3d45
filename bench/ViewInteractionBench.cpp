// The terrain view as the user drives it with the mouse, at 10^6 and 10^7
// triangles:
// - orbiting (the rotate tool dragged in a circle) and zooming (the zoom-in
//   and zoom-out tools clicked in turn at the centre, each click one depth
//   read under the pointer): a frame is the tool's event, the camera
//   re-applied and the terrain host drawn (grid, legend and axes arrows
//   included), beside the same tools moving the camera and only the
//   terrain's buffers drawn with the same program. Rendered headless
//   through EGL into an 800 x 600 target, each frame finished before the
//   next; times are wall-clock, the median of 5 runs; "fps" is what a user
//   sees; "rss_MB" and "peak_MB" are the process's resident memory once the
//   view stands and its peak so far (run one size alone for its own peak);
// - the pointer's world point (one depth read and the inverse matrix, what
//   the status bar and the zooms ask on every move): no scan, so its cost
//   does not grow with the terrain;
// - snapping to the nearest surface node (the terrain snapper over the
//   surface's node index) and picking the triangle under the pointer (the
//   triangle locator), one pointer move per iteration, each beside a linear
//   scan giving the same answers (checked before timing). The 10^7 surface
//   (5 million nodes triangulated) is built only with VESK_BENCH_LARGE=1.
#include <benchmark/benchmark.h>

#include <QAction>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchPairs.h"
#include "bench/TerrainViewBench.h"
#include "core/PlanPointIndex.h"
#include "render/GLRender.h"
#include "surface/ArraySurface.h"
#include "surface/ElementSurface.h"
#include "surface/Surface.h"
#include "surface/TriangleLocator.h"
#include "views/MAZoom.h"
#include "views/SnapDTM.h"

namespace ViewInteractionBench {

using namespace TerrainViewBench;

// 709 x 709 nodes: 1,002,528 triangles; 2237 x 2237: 9,999,392.
constexpr int MillionSide = 709, TenMillionSide = 2237;
constexpr int Runs = 5;

// A field of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double StatusMB(const std::string& Key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(Key + ":", 0) == 0) return std::atof(line.c_str() + Key.size() + 1) / 1024;
  return 0;
}

// Each run's time per iteration; the pair table gets the median of the
// reported runs so far (those of the most iterations: the library's shorter
// runs only find how many iterations to take).
void Record(benchmark::State& State, const std::string& Pair, BenchPairs::TSide Side, double PerIteration) {
  struct TRun {
    int64_t Iterations;
    double Time;
  };
  static std::map<std::string, std::vector<TRun>> runs;
  std::vector<TRun>& all = runs[Pair + (Side == BenchPairs::sOurs ? "/ours" : "/peer")];
  all.push_back({static_cast<int64_t>(State.iterations()), PerIteration});
  int64_t most = 0;
  for (const TRun& run : all) most = std::max(most, run.Iterations);
  std::vector<double> times;
  for (const TRun& run : all)
    if (run.Iterations == most) times.push_back(run.Time);
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  BenchPairs::TPair& pair = BenchPairs::Table()[Pair];
  (Side == BenchPairs::sOurs ? pair.Ours : pair.Peer) = median;
  const double other = Side == BenchPairs::sOurs ? pair.Peer : pair.Ours;
  if (other > 0) State.counters["x_peer"] = Side == BenchPairs::sOurs ? median / other : other / median;
}

// --- Frames -------------------------------------------------------------------

enum TGesture { gOrbit, gZoom };

// The pointer's world point as the view finds it: the depth under the pixel
// (window rows count down, GL rows up), then the host's inverse matrix.
TCoOrd PointerWorld(TView& View, int X, int Y) {
  float depth = 1;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(X, FrameHeight - 1 - Y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  const TPoint3D world = View.Host->WorldCoOrd(
      ViewGLCoOrd(static_cast<float>(X), static_cast<float>(Y), FrameWidth, FrameHeight, depth));
  return {world.X, world.Y, world.Z};
}

// The tools on the view's camera and spheres, as the surface editor makes
// them (left button, zoom stack, no command).
struct TTools {
  explicit TTools(TView& AView)
      : View(AView),
        Rotate({ssLeft}, matZoom, nullptr),
        ZoomIn({ssLeft}, matZoom, AView.SpherePrevious, AView.SphereView, nullptr),
        ZoomOut({ssLeft}, matZoom, AView.SpherePrevious, AView.SphereView, nullptr) {
    Rotate.ViewData = [this] { return std::static_pointer_cast<IGLUniformView>(View.Camera); };
    for (TMAZoomSphereCoOrd* zoom : {static_cast<TMAZoomSphereCoOrd*>(&ZoomIn), static_cast<TMAZoomSphereCoOrd*>(&ZoomOut)})
      zoom->GetWorldCoOrd = [this](int X, int Y) { return PointerWorld(View, X, Y); };
    Rotate.MouseAction(maMouseDown, {ssLeft}, {FrameWidth / 2 + 150, FrameHeight / 2}, Size);
  }
  // The user's event of frame i, then the camera re-applied as the view does.
  void Step(TGesture Gesture, int64_t Frame) {
    if (Gesture == gOrbit) {
      const double angle = 2 * std::numbers::pi * static_cast<double>(Frame % 120) / 120;
      const TPoint at{FrameWidth / 2 + static_cast<int>(150 * std::cos(angle)),
                      FrameHeight / 2 + static_cast<int>(60 * std::sin(angle))};
      Rotate.MouseAction(maMouseMove, {ssLeft}, at, Size);
    } else {
      TMAZoomSphereCoOrd& zoom = Frame % 2 == 0 ? static_cast<TMAZoomSphereCoOrd&>(ZoomIn) : ZoomOut;
      zoom.MouseAction(maMouseDown, {ssLeft}, {FrameWidth / 2, FrameHeight / 2}, Size);
    }
    View.Host->SetViews();
  }

  TView& View;
  TMARotate Rotate;
  TMAZoomSphereIn ZoomIn;
  TMAZoomSphereOut ZoomOut;
  const TPoint Size{FrameWidth, FrameHeight};
};

void Frame(const std::function<void()>& Draw) {
  glClearColor(0.5f, 0.5f, 0.5f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  Draw();
  glFinish();
}

std::string FramePair(TGesture Gesture, int Side) {
  return std::string("terrain frame, ") + (Gesture == gOrbit ? "orbit" : "zoom") +
         (Side == MillionSide ? ", 1M triangles" : ", 10M triangles");
}

// Ours draws the whole host, the peer only the terrain's buffers.
void FrameRun(benchmark::State& State, BenchPairs::TSide Side) {
  const auto gesture = static_cast<TGesture>(State.range(0));
  const int side = static_cast<int>(State.range(1));
  TContext context;
  TView view(side, lGrid);
  TTools tools(view);
  const auto draw = [&] {
    if (Side == BenchPairs::sOurs)
      view.Host->Render();
    else
      view.Terrain->Render(view.Host->Uniforms());
  };
  Frame(draw);  // first upload and program set-up
  State.counters["rss_MB"] = StatusMB("VmRSS");
  int64_t frame = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : State) {
    tools.Step(gesture, frame++);
    Frame(draw);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (State.iterations() == 0) return;
  const double perFrame = seconds / static_cast<double>(State.iterations());
  State.counters["fps"] = 1 / perFrame;
  State.counters["triangles"] = static_cast<double>(view.Terrain->Triangles);
  State.counters["peak_MB"] = StatusMB("VmHWM");
  Record(State, FramePair(gesture, side), Side, perFrame);
}

}  // namespace ViewInteractionBench

// Ours and the peer one after the other for each gesture and size, so that
// the load of a shared machine falls on both alike.
static void BM_TerrainViewTool(benchmark::State& state) {
  ViewInteractionBench::FrameRun(state, static_cast<BenchPairs::TSide>(state.range(2)));
}
static void TerrainViewToolArguments(benchmark::internal::Benchmark* Benchmark) {
  using namespace ViewInteractionBench;
  for (int side : {MillionSide, TenMillionSide})
    for (int gesture : {gOrbit, gZoom})
      for (int who : {BenchPairs::sOurs, BenchPairs::sPeer}) Benchmark->Args({gesture, side, who});
}
BENCHMARK(BM_TerrainViewTool)
    ->Apply(TerrainViewToolArguments)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1)
    ->Repetitions(ViewInteractionBench::Runs)
    ->ReportAggregatesOnly(true);

// The pointer's world point on a drawn terrain: one depth read, whatever the
// size of the terrain.
static void BM_TerrainViewPointerWorld(benchmark::State& state) {
  using namespace ViewInteractionBench;
  TContext context;
  TView view(static_cast<int>(state.range(0)), lGrid);
  Frame([&] { view.Host->Render(); });
  std::mt19937 engine(3);
  std::uniform_int_distribution<int> x(100, FrameWidth - 100), y(100, FrameHeight - 100);
  for (auto _ : state) benchmark::DoNotOptimize(PointerWorld(view, x(engine), y(engine)));
  state.counters["triangles"] = static_cast<double>(view.Terrain->Triangles);
}
BENCHMARK(BM_TerrainViewPointerWorld)
    ->Arg(ViewInteractionBench::MillionSide)
    ->Arg(ViewInteractionBench::TenMillionSide)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// --- Snapping and picking ------------------------------------------------------

namespace ViewInteractionBench {

constexpr int QueryCount = 4096;

TPlanTriangle PlanOf(const TElementSurface& Element) {
  TPlanTriangle plan;
  for (int k = 0; k < 3; ++k) plan.X[k] = Element.Node(k)->CoOrd.x, plan.Y[k] = Element.Node(k)->CoOrd.y;
  return plan;
}

// A triangulated survey of Count random nodes over the square, its flat
// copies for the linear scans, and pointer positions over it.
struct TSurfaceData {
  explicit TSurfaceData(int Count) {
    std::mt19937_64 engine(23);
    std::uniform_real_distribution<double> along(0, Extent);
    const ISurfacePtr surface = Surfaces.Add();
    auto* nodes = surface->GetNodesSurface();
    for (int i = 0; i < Count; ++i) {
      const double x = along(engine), y = along(engine);
      nodes->AddData(TCoOrd{x, y, 30 + 20 * std::sin(x / 300) * std::cos(y / 250)});
      X.push_back(x);
      Y.push_back(y);
    }
    surface->Triangulate(nullptr);
    Elements = surface->GetElements();
    for (int i = 0; i < Elements->Count(); ++i) {
      Triangles.push_back(PlanOf(*Elements->GetElement(i)));
    }
    // Pointer positions, a few beyond the surveyed square (nothing to pick).
    std::uniform_real_distribution<double> pointer(-50, Extent + 50);
    for (int i = 0; i < QueryCount; ++i) Queries.push_back({pointer(engine), pointer(engine), 0});
    Snap.Surfaces = &Surfaces;
    // The indexes are built by the first question after an edit.
    Snap.Snap(Queries[0]);
    Elements->GetElementCoOrd(Queries[0]);
  }
  // The linear scans: the nearest node kept only when strictly nearer, and
  // the first triangle that holds the point.
  int ScanNearest(const TCoOrd& Q) const {
    int best = -1;
    double bestDistance = INFINITY;
    for (std::size_t i = 0; i < X.size(); ++i) {
      const double d = PlanDistSqr(X[i], Y[i], Q.x, Q.y);
      if (d < bestDistance) bestDistance = d, best = static_cast<int>(i);
    }
    return best;
  }
  int ScanTriangle(const TCoOrd& Q) const {
    for (std::size_t i = 0; i < Triangles.size(); ++i)
      if (PlanPointInTriangle(Q, Triangles[i]) != ieOut) return static_cast<int>(i);
    return -1;
  }

  TArraySurface Surfaces;
  TListElementSurface* Elements = nullptr;
  TSnapDTM Snap;
  std::vector<double> X, Y;
  std::vector<TPlanTriangle> Triangles;
  std::vector<TCoOrd> Queries;
};

bool LargeRequested() {
  const char* large = std::getenv("VESK_BENCH_LARGE");
  return large && *large && std::string(large) != "0";
}

TSurfaceData* SurfaceData(int Count) {
  static std::map<int, std::unique_ptr<TSurfaceData>> data;
  std::unique_ptr<TSurfaceData>& slot = data[Count];
  if (!slot) {
    data.clear();  // one size at a time
    data[Count] = std::make_unique<TSurfaceData>(Count);
  }
  return data[Count].get();
}

std::string SearchPair(const char* What, const TSurfaceData& Data) {
  return std::string(What) + (Data.Triangles.size() > 5000000 ? ", 10M triangles" : ", 1M triangles");
}

enum TSearch { sSnap, sPick };

void SearchRun(benchmark::State& State, BenchPairs::TSide Side) {
  const auto search = static_cast<TSearch>(State.range(0));
  const int count = static_cast<int>(State.range(1));
  if (count > 1000000 && !LargeRequested()) {
    State.SkipWithError("set VESK_BENCH_LARGE=1 for the 10^7 surface");
    return;
  }
  TSurfaceData& data = *SurfaceData(count);
  // The same answers as the scans before anything is timed.
  for (int i = 0; i < 64; ++i) {
    const TCoOrd& q = data.Queries[static_cast<std::size_t>(i)];
    if (search == sSnap) {
      const TClosestData snapped = data.Snap.Snap(q);
      const int k = data.ScanNearest(q);
      if (!snapped.Initialised || snapped.CoOrd.x != data.X[static_cast<std::size_t>(k)] ||
          snapped.CoOrd.y != data.Y[static_cast<std::size_t>(k)]) {
        State.SkipWithError("the snapped node is not the nearest");
        return;
      }
    } else {
      const TElementSurface* found = data.Elements->GetElementCoOrd(q);
      const int k = data.ScanTriangle(q);
      if ((found == nullptr) != (k < 0) ||
          (found && PlanPointInTriangle(q, PlanOf(*found)) == ieOut)) {
        State.SkipWithError("the picked triangle does not hold the pointer");
        return;
      }
    }
  }
  std::size_t next = 0;
  const double seconds = BenchPairs::ThreadSeconds([&] {
    for (auto _ : State) {
      const TCoOrd& q = data.Queries[next++ % data.Queries.size()];
      if (Side == BenchPairs::sOurs) {
        if (search == sSnap)
          benchmark::DoNotOptimize(data.Snap.Snap(q));
        else
          benchmark::DoNotOptimize(data.Elements->GetElementCoOrd(q));
      } else {
        benchmark::DoNotOptimize(search == sSnap ? data.ScanNearest(q) : data.ScanTriangle(q));
      }
    }
  });
  if (State.iterations() == 0) return;
  State.counters["triangles"] = static_cast<double>(data.Triangles.size());
  State.counters["peak_MB"] = StatusMB("VmHWM");
  Record(State, SearchPair(search == sSnap ? "snap per move" : "pick per move", data), Side,
         seconds / static_cast<double>(State.iterations()));
}

}  // namespace ViewInteractionBench

static void BM_TerrainSearch(benchmark::State& state) {
  ViewInteractionBench::SearchRun(state, static_cast<BenchPairs::TSide>(state.range(2)));
}
// 500,000 nodes give about 10^6 triangles, 5,000,000 about 10^7; one size
// at a time (its surface is built once), ours beside the scan.
static void TerrainSearchArguments(benchmark::internal::Benchmark* Benchmark) {
  using namespace ViewInteractionBench;
  for (int count : {500000, 5000000})
    for (int search : {sSnap, sPick})
      for (int side : {BenchPairs::sOurs, BenchPairs::sPeer}) Benchmark->Args({search, count, side});
}
BENCHMARK(BM_TerrainSearch)->Apply(TerrainSearchArguments)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
