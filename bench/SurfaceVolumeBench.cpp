// Where two TINs of about 10^6 triangles each cross (two rolling surfaces
// over the same square kilometre, on grids that do not line up), one
// thread: ours (the pairs from a bucket grid over the second surface, each
// pair through the triangle's own intersection) beside a hand loop over
// flat arrays of corners that buckets the second surface the same way and
// cuts the plane difference of each pair against both triangles. Both count
// the segments they find. Building the surfaces is left out of the times
// (the thread's processor time). The volumes of such surfaces are benched
// beside the surface edits.
#include <benchmark/benchmark.h>

#include <oneapi/tbb/global_control.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchPairs.h"
#include "surface/ListElementSurface.h"
#include "surface/Surface.h"
#include "surface/SurfaceIntersection.h"

namespace {

constexpr int VolumeBenchSide = 707;  // 2 x 707^2 triangles, about 10^6

std::shared_ptr<TSurface> VolumeBenchSurface(double Offset, double Size, double (*Height)(double, double)) {
  auto surface = std::make_shared<TSurface>();
  for (int j = 0; j <= VolumeBenchSide; ++j)
    for (int i = 0; i <= VolumeBenchSide; ++i) {
      const double x = Offset + i * Size, y = Offset + j * Size;
      surface->Nodes()->AddData(TCoOrd{x, y, Height(x, y)});
    }
  surface->Triangulate(nullptr);
  return surface;
}

double VolumeBenchGround(double x, double y) { return 100 + 20 * std::sin(x / 60) * std::cos(y / 45); }
double VolumeBenchFill(double x, double y) { return 100 + 15 * std::cos(x / 80 + 1) + y / 200; }

struct TVolumeBenchPair {
  std::shared_ptr<TSurface> A, B;
};

TVolumeBenchPair& VolumeBenchSurfaces() {
  static TVolumeBenchPair pair = [] {
    TVolumeBenchPair p;
    p.A = VolumeBenchSurface(0, 1000.0 / VolumeBenchSide, VolumeBenchGround);
    p.B = VolumeBenchSurface(0.37, 1000.0 / VolumeBenchSide * 1.0003, VolumeBenchFill);
    return p;
  }();
  return pair;
}

void BM_SurfaceIntersection_Ours(benchmark::State& State) {
  TVolumeBenchPair& pair = VolumeBenchSurfaces();
  const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
  double seconds = 0;
  size_t found = 0;
  for (auto _ : State)
    seconds += BenchPairs::ThreadSeconds([&] {
      found = SurfaceIntersection::Segments(*pair.A->Elements(), *pair.B->Elements(), nullptr).size();
    });
  BenchPairs::TPair& p = BenchPairs::Table()["intersection of two 10^6-triangle TINs"];
  p.Ours = seconds / static_cast<double>(State.iterations());
  State.counters["segments"] = static_cast<double>(found);
  State.counters["triangles"] = static_cast<double>(pair.A->Elements()->Count() + pair.B->Elements()->Count());
}

// A triangle as flat numbers: corners and plan box.
struct TFlatTriangle {
  std::array<double, 3> x, y, z;
  double x0, y0, x1, y1;
};

std::vector<TFlatTriangle> Flat(const TListElementSurface& Elements) {
  std::vector<TFlatTriangle> out(static_cast<size_t>(Elements.Count()));
  for (int i = 0; i < Elements.Count(); ++i) {
    const TElementSurface* e = Elements.GetElement(i);
    TFlatTriangle& t = out[static_cast<size_t>(i)];
    for (int k = 0; k < 3; ++k) {
      const TCoOrd p = e->GetNode(k)->CoOrd;
      t.x[k] = p.x, t.y[k] = p.y, t.z[k] = p.z;
    }
    t.x0 = std::min({t.x[0], t.x[1], t.x[2]}), t.x1 = std::max({t.x[0], t.x[1], t.x[2]});
    t.y0 = std::min({t.y[0], t.y[1], t.y[2]}), t.y1 = std::max({t.y[0], t.y[1], t.y[2]});
  }
  return out;
}

// z = a x + b y + c through the corners.
std::array<double, 3> Plane(const TFlatTriangle& t) {
  const double ux = t.x[1] - t.x[0], uy = t.y[1] - t.y[0], uz = t.z[1] - t.z[0];
  const double vx = t.x[2] - t.x[0], vy = t.y[2] - t.y[0], vz = t.z[2] - t.z[0];
  const double nz = ux * vy - uy * vx;
  const double a = -(uy * vz - uz * vy) / nz, b = -(uz * vx - ux * vz) / nz;
  return {a, b, t.z[0] - a * t.x[0] - b * t.y[0]};
}

// The piece of the line d(x, y) = 0 inside both triangles (plan), if any.
bool HandSegment(const TFlatTriangle& A, const TFlatTriangle& B) {
  const auto pa = Plane(A), pb = Plane(B);
  const double a = pa[0] - pb[0], b = pa[1] - pb[1], c = pa[2] - pb[2];
  // Where the line crosses A's edges.
  std::array<double, 4> px{}, py{};
  int n = 0;
  for (int k = 0; k < 3 && n < 2; ++k) {
    const int m = (k + 1) % 3;
    const double d0 = a * A.x[k] + b * A.y[k] + c, d1 = a * A.x[m] + b * A.y[m] + c;
    if ((d0 < 0) == (d1 < 0) || d0 == d1) continue;
    const double t = d0 / (d0 - d1);
    px[n] = A.x[k] + t * (A.x[m] - A.x[k]), py[n] = A.y[k] + t * (A.y[m] - A.y[k]);
    ++n;
  }
  if (n < 2) return false;
  // Clipped by B's three edges (B turned counter-clockwise).
  double t0 = 0, t1 = 1;
  const double orient = (B.x[1] - B.x[0]) * (B.y[2] - B.y[0]) - (B.y[1] - B.y[0]) * (B.x[2] - B.x[0]);
  for (int k = 0; k < 3; ++k) {
    const int m = (k + 1) % 3;
    const double ex = B.x[m] - B.x[k], ey = B.y[m] - B.y[k];
    const auto side = [&](double X, double Y) { return (orient > 0 ? 1 : -1) * (ex * (Y - B.y[k]) - ey * (X - B.x[k])); };
    const double s0 = side(px[0], py[0]), s1 = side(px[1], py[1]);
    if (s0 < 0 && s1 < 0) return false;
    if (s0 < 0) t0 = std::max(t0, s0 / (s0 - s1));
    if (s1 < 0) t1 = std::min(t1, s0 / (s0 - s1));
  }
  return t1 > t0;
}

void BM_SurfaceIntersection_Peer(benchmark::State& State) {
  TVolumeBenchPair& pair = VolumeBenchSurfaces();
  const std::vector<TFlatTriangle> a = Flat(*pair.A->Elements()), b = Flat(*pair.B->Elements());
  double seconds = 0;
  size_t found = 0;
  for (auto _ : State)
    seconds += BenchPairs::ThreadSeconds([&] {
      double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
      for (const TFlatTriangle& t : b) x0 = std::min(x0, t.x0), y0 = std::min(y0, t.y0), x1 = std::max(x1, t.x1), y1 = std::max(y1, t.y1);
      const int cols = static_cast<int>(std::sqrt(static_cast<double>(b.size()) / 2)) + 1, rows = cols;
      const double cw = (x1 - x0) / cols, ch = (y1 - y0) / rows;
      const auto col = [&](double X) { return std::clamp(static_cast<int>((X - x0) / cw), 0, cols - 1); };
      const auto row = [&](double Y) { return std::clamp(static_cast<int>((Y - y0) / ch), 0, rows - 1); };
      std::vector<uint32_t> start(static_cast<size_t>(cols) * rows + 1, 0), items;
      for (const TFlatTriangle& t : b)
        for (int r = row(t.y0); r <= row(t.y1); ++r)
          for (int c = col(t.x0); c <= col(t.x1); ++c) ++start[static_cast<size_t>(r) * cols + c + 1];
      for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
      items.resize(start.back());
      std::vector<uint32_t> fill(start.begin(), start.end() - 1);
      for (uint32_t i = 0; i < b.size(); ++i)
        for (int r = row(b[i].y0); r <= row(b[i].y1); ++r)
          for (int c = col(b[i].x0); c <= col(b[i].x1); ++c) items[fill[static_cast<size_t>(r) * cols + c]++] = i;
      std::vector<uint32_t> seen;
      size_t count = 0;
      for (const TFlatTriangle& t : a) {
        if (t.x1 < x0 || t.x0 > x1 || t.y1 < y0 || t.y0 > y1) continue;
        seen.clear();
        for (int r = row(t.y0); r <= row(t.y1); ++r)
          for (int c = col(t.x0); c <= col(t.x1); ++c)
            for (uint32_t k = start[static_cast<size_t>(r) * cols + c]; k < start[static_cast<size_t>(r) * cols + c + 1]; ++k)
              seen.push_back(items[k]);
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        for (uint32_t k : seen) {
          const TFlatTriangle& u = b[k];
          if (u.x1 < t.x0 || t.x1 < u.x0 || u.y1 < t.y0 || t.y1 < u.y0) continue;
          if (HandSegment(t, u)) ++count;
        }
      }
      found = count;
    });
  BenchPairs::TPair& p = BenchPairs::Table()["intersection of two 10^6-triangle TINs"];
  p.Peer = seconds / static_cast<double>(State.iterations());
  if (p.Ours > 0) State.counters["x_peer"] = p.Ours / p.Peer;
  State.counters["segments"] = static_cast<double>(found);
}

}  // namespace

BENCHMARK(BM_SurfaceIntersection_Ours)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SurfaceIntersection_Peer)->Unit(benchmark::kMillisecond)->Iterations(1);
