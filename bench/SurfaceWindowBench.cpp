// The surface editor's view of a TIN of about 10^6 triangles (10^7 with
// VESK_BENCH_10M=1 in the environment), as the editor builds it: the surface
// file read into a surface, its drawing buffers filled, the terrain host
// (shared spheres, perspective camera and projection, lighting, grid, legend
// and axes arrows) fitted to it and the first frame drawn and finished.
//
// - open: from the file to the first finished frame, beside the file read
//   alone (the same surface read, no drawing);
// - orbit: one frame while the camera orbits, beside a hand-written draw of
//   the same triangles (one vertex, normal and index buffer drawn with the
//   same program and matrices, nothing else).
// "peak MB" is the process's resident high-water mark after the work (run a
// filter of one benchmark for a figure of its own).
//
// Rendered headless through EGL into an 800 x 600 target (the software
// renderer where there is no GPU), each frame finished before the next.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchPairs.h"
#include "bench/TerrainViewBench.h"
#include "core/Stream.h"
#include "surface/ListElementSurface.h"
#include "surface/Surface.h"

namespace SurfaceWindowBench {

using namespace TerrainViewBench;

bool Large() {
  const char* value = std::getenv("VESK_BENCH_10M");
  return value && *value && std::string(value) != "0";
}

// Random nodes give about two triangles each.
int NodeCount() { return Large() ? 5000000 : 500000; }
std::string SizeName() { return Large() ? "10^7 triangles" : "10^6 triangles"; }

QString FileName() { return QDir::tempPath() + QStringLiteral("/vesk-bench-window.VDTM"); }

// Rolling hills over a square, written once as a surface file.
void WriteSurfaceFile() {
  static const bool written = [] {
    TSurface surface;
    std::mt19937_64 engine(23);
    std::uniform_real_distribution<double> along(0, Extent);
    for (int i = 0, n = NodeCount(); i < n; ++i) {
      const double x = along(engine), y = along(engine);
      surface.Nodes()->AddData({x, y, 30 + 20 * std::sin(x / 300) * std::cos(y / 250) + 8 * std::sin((x + y) / 70)});
    }
    surface.Triangulate(nullptr);
    TFileStream stream(FileName(), TFileMode::fmCreate);
    surface.StreamSurfaceFile(rwWrite, nullptr, stream);
    return true;
  }();
  (void)written;
}

std::shared_ptr<TSurface> ReadSurface() {
  auto surface = std::make_shared<TSurface>();
  TFileStream stream(FileName(), TFileMode::fmOpenRead);
  surface->StreamSurfaceFile(rwRead, nullptr, stream);
  return surface;
}

double PeakMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// The terrain host as the editor sets it up over any drawn data.
struct TWindowView {
  explicit TWindowView(std::shared_ptr<IRender> AData) : Data(std::move(AData)) {
    SphereView->SetRadius(100);
    SphereData->SetRadius(100);
    Model = std::make_shared<TGLUniformModel>(5.0f, [this] { return Camera->GetViewTo(); });
    auto x = std::make_shared<TXAxis>(std::make_unique<TAxisData>(adPos, 0, Extent));
    auto y = std::make_shared<TYAxis>(std::make_unique<TYAxisData>(adPos, 0, Extent));
    x->SetNormalAxis(y.get());
    y->SetNormalAxis(x.get());
    Host = std::make_shared<TGLRenderDTM>(clGray, SpherePrevious, SphereData, SphereView);
    Host->SetGLModelUniform(Model);
    Host->SetGLViewData(Camera);
    Host->SetGLProjection(Projection);
    Host->SetGLLighting(Lighting);
    Host->SetGrid(std::make_unique<TGLGrid>(slProportional, std::vector<std::shared_ptr<IAxis>>{x, y}));
    Host->SetWindowSize(FrameWidth, FrameHeight);
    Host->AddGraphData(Data);
    Camera->SetViewDistAngle(1000, -0.6, std::numbers::pi / 4);
    Host->ZoomExtents();
    Host->SetViews();
  }

  std::shared_ptr<TSphere> SphereView = std::make_shared<TSphere>(), SphereData = std::make_shared<TSphere>(),
                           SpherePrevious = std::make_shared<TSphere>();
  std::shared_ptr<TGLUniformViewPerspective> Camera =
      std::make_shared<TGLUniformViewPerspective>(SphereView, SphereData);
  std::shared_ptr<TGLUniformProjectionPerspective> Projection =
      std::make_shared<TGLUniformProjectionPerspective>(SphereView, SphereData);
  std::shared_ptr<TGLUniformModel> Model;
  std::shared_ptr<TGLUniformLighting> Lighting = std::make_shared<TGLUniformLighting>();
  std::shared_ptr<IRender> Data;
  std::shared_ptr<TGLRenderDTM> Host;
};

void Frame(const std::function<void()>& Draw) {
  glClearColor(0.5f, 0.5f, 0.5f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  Draw();
  glFinish();
}

void Orbit(TWindowView& View, int64_t Frame) {
  const double t = static_cast<double>(Frame % 120) / 120;
  View.Camera->SetViewDistAngle(View.Camera->GetDistance(), -0.4 - 0.4 * t, 2 * std::numbers::pi * t);
  View.Host->SetViews();
}

// The hand-written draw: the surface's triangles in one vertex, normal and
// index buffer (normals averaged from the faces at each node), drawn with
// the triangle program and the host's matrices.
class THandDraw {
 public:
  explicit THandDraw(TSurface& Surface) {
    TListNodeSurface* nodes = Surface.Nodes();
    TListElementSurface* elements = Surface.Elements();
    std::vector<float> vertices;
    vertices.reserve(3 * static_cast<size_t>(nodes->Count()));
    for (int i = 0; i < nodes->Count(); ++i) {
      const TCoOrd p = nodes->GetNode(i)->CoOrd;
      vertices.insert(vertices.end(), {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    }
    std::vector<double> sums(3 * static_cast<size_t>(nodes->Count()), 0.0);
    std::vector<uint32_t> indices;
    indices.reserve(3 * static_cast<size_t>(elements->Count()));
    for (int t = 0; t < elements->Count(); ++t) {
      const TElementSurface* e = elements->GetElement(t);
      const TCoOrd a = e->Node(0)->CoOrd, b = e->Node(1)->CoOrd, c = e->Node(2)->CoOrd;
      const double nx = (b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y);
      const double ny = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
      const double nz = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
      for (int k = 0; k < 3; ++k) {
        const auto index = static_cast<uint32_t>(e->Node(k)->DataIndex());
        indices.push_back(index);
        sums[3 * index] += nx, sums[3 * index + 1] += ny, sums[3 * index + 2] += nz;
      }
    }
    std::vector<TNormalColour> normals;
    normals.reserve(static_cast<size_t>(nodes->Count()));
    for (size_t i = 0; i < sums.size(); i += 3) {
      const double length = std::max(std::hypot(sums[i], sums[i + 1], sums[i + 2]), 1e-12);
      normals.push_back(TNormalColour::Create(
          TPoint3D{static_cast<float>(sums[i] / length), static_cast<float>(sums[i + 1] / length),
                   static_cast<float>(sums[i + 2] / length)},
          TPoint3D{0.6f, 0.5f, 0.3f}));
    }
    Buffers.SetVBO(vertices);
    Buffers.SetNBO(normals);
    Buffers.SetEBO(indices);
  }
  void Draw(const TGLUniforms& Uniforms) {
    IShader* shader = ShaderManager->GetShader(shElement);
    Buffers.SetShader(shader);
    shader->SetUniforms(Uniforms);
    shader->SetOpacity(1);
    Buffers.RenderFill();
    Buffers.SetShader(nullptr);
  }

 private:
  TGLBOShapeNC Buffers;
};

void Record(benchmark::State& State, const std::string& Pair, BenchPairs::TSide Side, double PerIteration) {
  BenchPairs::TPair& pair = BenchPairs::Table()[Pair];
  (Side == BenchPairs::sOurs ? pair.Ours : pair.Peer) = PerIteration;
  const double other = Side == BenchPairs::sOurs ? pair.Peer : pair.Ours;
  if (other > 0) State.counters["x_peer"] = Side == BenchPairs::sOurs ? PerIteration / other : other / PerIteration;
  State.counters["peak_MB"] = PeakMB();
}

double WallSeconds(const std::function<void()>& Work) {
  const auto start = std::chrono::steady_clock::now();
  Work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace SurfaceWindowBench

// Wall-clock times: the first frame waits for the renderer's threads.
static void BM_SurfaceWindowOpen(benchmark::State& state) {
  using namespace SurfaceWindowBench;
  WriteSurfaceFile();
  TContext context;
  double seconds = 0;
  size_t triangles = 0;
  for (auto _ : state) {
    seconds += WallSeconds([&] {
      std::shared_ptr<TSurface> surface = ReadSurface();
      surface->glSetData();
      TWindowView view(surface);
      Frame([&] { view.Host->Render(); });
      triangles = static_cast<size_t>(surface->Elements()->Count());
    });
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  Record(state, "surface window: open to first frame, " + SizeName(), BenchPairs::sOurs,
         seconds / static_cast<double>(state.iterations()));
}

static void BM_SurfaceWindowOpen_FileRead(benchmark::State& state) {
  using namespace SurfaceWindowBench;
  WriteSurfaceFile();
  double seconds = 0;
  for (auto _ : state) seconds += WallSeconds([] { benchmark::DoNotOptimize(ReadSurface()); });
  Record(state, "surface window: open to first frame, " + SizeName(), BenchPairs::sPeer,
         seconds / static_cast<double>(state.iterations()));
}

static void BM_SurfaceWindowOrbit(benchmark::State& state) {
  using namespace SurfaceWindowBench;
  WriteSurfaceFile();
  TContext context;
  state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  std::shared_ptr<TSurface> surface = ReadSurface();
  surface->glSetData();
  TWindowView view(surface);
  Frame([&] { view.Host->Render(); });
  int64_t frame = 0;
  const double seconds = WallSeconds([&] {
    for (auto _ : state) {
      Orbit(view, frame++);
      Frame([&] { view.Host->Render(); });
    }
  });
  const double perFrame = seconds / static_cast<double>(state.iterations());
  state.counters["fps"] = 1 / perFrame;
  Record(state, "surface window: orbit frame, " + SizeName(), BenchPairs::sOurs, perFrame);
}

static void BM_SurfaceWindowOrbit_HandDraw(benchmark::State& state) {
  using namespace SurfaceWindowBench;
  WriteSurfaceFile();
  TContext context;
  std::shared_ptr<TSurface> surface = ReadSurface();
  THandDraw hand(*surface);
  TWindowView view(surface);  // the same camera and matrices; only the hand draw is drawn
  Frame([&] { hand.Draw(view.Host->Uniforms()); });
  int64_t frame = 0;
  const double seconds = WallSeconds([&] {
    for (auto _ : state) {
      Orbit(view, frame++);
      Frame([&] { hand.Draw(view.Host->Uniforms()); });
    }
  });
  const double perFrame = seconds / static_cast<double>(state.iterations());
  state.counters["fps"] = 1 / perFrame;
  Record(state, "surface window: orbit frame, " + SizeName(), BenchPairs::sPeer, perFrame);
}

BENCHMARK(BM_SurfaceWindowOpen_FileRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SurfaceWindowOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SurfaceWindowOrbit_HandDraw)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_SurfaceWindowOrbit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
