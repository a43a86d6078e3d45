// The per-triangle hot calls of the terrain over 10^6 surface triangles (the
// Delaunay mesh of 500,000 random nodes at map coordinates, linked as the
// TIN links them): elevation, point test, circle test, contour segments and
// cut/fill against a base triangle, each beside a minimal hand loop over
// flat corner arrays giving the same answers (checked before timing). The
// bytes per node and per triangle of the linked TIN are counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>

#include "bench/BenchPairs.h"
#include "core/Stream.h"
#include "surface/DelaunayKernel.h"
#include "surface/ElementSurface.h"
#include "surface/Surface.h"
#include "surface/TriangleLocator.h"
#include "surface/TriangleWalk.h"

// Heap allocations of this thread, so that the hot calls can show they make
// none (the counter costs the other benchmarks of the program one increment
// per allocation).
namespace SurfaceBenchHeap {
thread_local int64_t Allocations = 0;
}  // namespace SurfaceBenchHeap

void* operator new(std::size_t Size) {
  ++SurfaceBenchHeap::Allocations;
  if (void* p = std::malloc(Size ? Size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }

namespace {

struct TSurfaceBenchData {
  std::vector<std::unique_ptr<TNodeSurface>> Nodes, BaseNodes;
  std::vector<std::unique_ptr<TElementSurface>> Triangles, Bases;
  std::vector<TCoOrd> Queries;  // one inside each triangle
  // The hand loops' flat copy: three corners per triangle, and the base's.
  std::vector<TCoOrd> Corners, BaseCorners;
  std::vector<TCircle> Circles;
  // The same nodes as the triangles read them: three node objects per
  // triangle, reached through a flat array instead of the triangle.
  std::vector<const TNode3D*> NodeLinks, BaseNodeLinks;
  // The layout a triangulation library keeps: the index mesh's corners and
  // one flat array of node positions.
  std::vector<TCoOrd> Points;
  std::vector<std::array<int32_t, 3>> MeshCorners;
};

const TSurfaceBenchData& SurfaceBenchData() {
  static const TSurfaceBenchData data = [] {
    TSurfaceBenchData d;
    std::mt19937_64 engine(11);
    std::uniform_real_distribution<double> unit(0, 1000), height(90, 130);
    std::vector<TCoOrd> points(500000);
    for (TCoOrd& p : points) p = {500000 + unit(engine), 7000000 + unit(engine), height(engine)};
    const TTinMesh mesh = Triangulate(points).Mesh;
    d.Points = points;
    for (const TCoOrd& p : points) {
      d.Nodes.push_back(std::make_unique<TNodeSurface>(p));
      d.BaseNodes.push_back(std::make_unique<TNodeSurface>(TCoOrd{p.x, p.y, 100 + 0.01 * (p.x - 500000)}));
    }
    std::uniform_real_distribution<double> weight(0, 1);
    for (const TTinTriangle& t : mesh.Triangles) {
      auto e = std::make_unique<TElementSurface>();
      e->SetNodes(d.Nodes[t.Nodes[0]].get(), d.Nodes[t.Nodes[1]].get(), d.Nodes[t.Nodes[2]].get());
      auto b = std::make_unique<TElementSurface>();
      b->SetNodes(d.BaseNodes[t.Nodes[0]].get(), d.BaseNodes[t.Nodes[1]].get(), d.BaseNodes[t.Nodes[2]].get());
      double w1 = weight(engine), w2 = weight(engine);
      if (w1 + w2 > 1) w1 = 1 - w1, w2 = 1 - w2;
      const TCoOrd &a = points[t.Nodes[0]], &p1 = points[t.Nodes[1]], &p2 = points[t.Nodes[2]];
      d.Queries.push_back({a.x + w1 * (p1.x - a.x) + w2 * (p2.x - a.x), a.y + w1 * (p1.y - a.y) + w2 * (p2.y - a.y), 0});
      for (int i = 0; i < 3; ++i) {
        d.Corners.push_back(points[t.Nodes[i]]);
        d.BaseCorners.push_back(d.BaseNodes[t.Nodes[i]]->CoOrd);
        d.NodeLinks.push_back(d.Nodes[t.Nodes[i]].get());
        d.BaseNodeLinks.push_back(d.BaseNodes[t.Nodes[i]].get());
      }
      d.MeshCorners.push_back({t.Nodes[0], t.Nodes[1], t.Nodes[2]});
      d.Circles.push_back(e->CircumCircle);
      d.Triangles.push_back(std::move(e));
      d.Bases.push_back(std::move(b));
    }
    return d;
  }();
  return data;
}

// --- The hand loops: the same formulas over flat arrays, no objects.

double HandElevation(const TCoOrd* c, double x, double y) {
  const double ux = c[0].x - c[1].x, uy = c[0].y - c[1].y, uz = c[0].z - c[1].z;
  const double vx = c[1].x - c[2].x, vy = c[1].y - c[2].y, vz = c[1].z - c[2].z;
  const double cc = ux * vy - uy * vx;
  // In Double, as the triangle's plane.
  return c[0].z - ((uy * vz - uz * vy) * (x - c[0].x) + (uz * vx - ux * vz) * (y - c[0].y)) / cc;
}

TInElement HandPointIn(const TCoOrd* c, const TCoOrd& p) {
  return PlanPointInTriangle(p, TPlanTriangle{{c[0].x, c[1].x, c[2].x}, {c[0].y, c[1].y, c[2].y}});
}

int HandContour(const TCoOrd* c, double level, TCoOrd* points) {
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    const TCoOrd& a = c[i];
    const TCoOrd& b = c[i == 2 ? 0 : i + 1];
    if (!((a.z <= level && level <= b.z) || (b.z <= level && level <= a.z)) || a.z == b.z) continue;
    const bool forward = a.x < b.x || (a.x == b.x && a.y <= b.y);
    const TCoOrd& f = forward ? a : b;
    const TCoOrd& t = forward ? b : a;
    const double s = (level - f.z) / (t.z - f.z);
    points[n++] = {f.x + s * (t.x - f.x), f.y + s * (t.y - f.y), level};
  }
  return n;
}

// Same triangles in plan, so the clip is the base itself; thickness model
// minus base at the corners, cut and fill split at zero thickness.
TCutFill HandCutFill(const TCoOrd* model, const TCoOrd* base) {
  TCoOrd corners[3];
  for (int k = 0; k < 3; ++k)
    corners[k] = {base[k].x, base[k].y,
                  HandElevation(model, base[k].x, base[k].y) - HandElevation(base, base[k].x, base[k].y)};
  const TTriangle thickness(corners[0], corners[1], corners[2]);
  return TTriangleArrayHelper::VolumeAreaCutFill(std::span(&thickness, 1), TTriangle(base[0], base[1], base[2]).RatioAreaSlope(),
                                                 TTriangle(model[0], model[1], model[2]).RatioAreaSlope());
}

template <class TOurs, class THand>
void RunPair(benchmark::State& State, const char* Pair, BenchPairs::TSide Side, TOurs&& Ours, THand&& Hand) {
  const TSurfaceBenchData& d = SurfaceBenchData();
  double sum = 0;
  const int64_t allocations = SurfaceBenchHeap::Allocations;
  BenchPairs::TTimer timer(Pair, Side);
  for (auto _ : State) {
    sum = 0;
    const std::size_t n = d.Triangles.size();
    if (Side == BenchPairs::sOurs)
      for (std::size_t k = 0; k < n; ++k) sum += Ours(d, k);
    else
      for (std::size_t k = 0; k < n; ++k) sum += Hand(d, k);
    benchmark::DoNotOptimize(sum);
  }
  timer.Done(State);
  State.counters["allocations"] = static_cast<double>(SurfaceBenchHeap::Allocations - allocations);
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(d.Triangles.size()));
  State.counters["checksum"] = sum;
}

double OursElevation(const TSurfaceBenchData& d, std::size_t k) {
  return d.Triangles[k]->Elevation(d.Queries[k].x, d.Queries[k].y);
}
double HandElevationOf(const TSurfaceBenchData& d, std::size_t k) {
  return HandElevation(&d.Corners[3 * k], d.Queries[k].x, d.Queries[k].y);
}
double OursPointIn(const TSurfaceBenchData& d, std::size_t k) {
  // A neighbour's query: mostly outside, sometimes inside.
  return d.Triangles[k]->PointInArea(d.Queries[k ^ 1]);
}
double HandPointInOf(const TSurfaceBenchData& d, std::size_t k) {
  const TCoOrd& p = d.Queries[k ^ 1];
  const TCoOrd* c = &d.Corners[3 * k];
  if (p.x < std::min({c[0].x, c[1].x, c[2].x}) || p.x > std::max({c[0].x, c[1].x, c[2].x}) ||
      p.y < std::min({c[0].y, c[1].y, c[2].y}) || p.y > std::max({c[0].y, c[1].y, c[2].y}))
    return ieOut;
  return HandPointIn(c, p);
}
double OursCircle(const TSurfaceBenchData& d, std::size_t k) { return d.Triangles[k]->IsPointInCircle(d.Queries[k ^ 1]); }
double HandCircleOf(const TSurfaceBenchData& d, std::size_t k) {
  const TCircle& c = d.Circles[k];
  const double dx = d.Queries[k ^ 1].x - c.P().x, dy = d.Queries[k ^ 1].y - c.P().y;
  return c.R() * c.R() * 0.9999999 > static_cast<float>(dx * dx + dy * dy);
}
double OursContour(const TSurfaceBenchData& d, std::size_t k) {
  TContourSegments segments;
  d.Triangles[k]->ContourSegments(-1, 110.5, segments);
  return segments.empty() ? 0 : segments[0][0].x - 500000;
}
double HandContourOf(const TSurfaceBenchData& d, std::size_t k) {
  TCoOrd points[3];
  return HandContour(&d.Corners[3 * k], 110.5, points) >= 2 ? points[0].x - 500000 : 0;
}
double OursCutFill(const TSurfaceBenchData& d, std::size_t k) {
  const TElementSurface& model = *d.Triangles[k];
  const TElementSurface& base = *d.Bases[k];
  TClipTriangles clip;
  clip.push_back(base.AsTriangle());
  const TCutFill r = model.CutFillElevation(std::numeric_limits<double>::infinity(), base, clip);
  return r.Fill.Volume + r.Cut.Volume;
}
double HandCutFillOf(const TSurfaceBenchData& d, std::size_t k) {
  const TCutFill r = HandCutFill(&d.Corners[3 * k], &d.BaseCorners[3 * k]);
  return r.Fill.Volume + r.Cut.Volume;
}

// The hand loops again, their corners read from the node objects: what is
// left of the ratio is the triangle's own overhead, not the memory layout.
struct TLinkedCorners {
  TCoOrd Model[3], Base[3];
  TLinkedCorners(const TSurfaceBenchData& d, std::size_t k) {
    for (int i = 0; i < 3; ++i) {
      Model[i] = d.NodeLinks[3 * k + i]->CoOrd;
      Base[i] = d.BaseNodeLinks[3 * k + i]->CoOrd;
    }
  }
};
double LinkedElevationOf(const TSurfaceBenchData& d, std::size_t k) {
  return HandElevation(TLinkedCorners(d, k).Model, d.Queries[k].x, d.Queries[k].y);
}
double LinkedPointInOf(const TSurfaceBenchData& d, std::size_t k) {
  const TLinkedCorners c(d, k);
  const TCoOrd& p = d.Queries[k ^ 1];
  const TCoOrd* m = c.Model;
  if (p.x < std::min({m[0].x, m[1].x, m[2].x}) || p.x > std::max({m[0].x, m[1].x, m[2].x}) ||
      p.y < std::min({m[0].y, m[1].y, m[2].y}) || p.y > std::max({m[0].y, m[1].y, m[2].y}))
    return ieOut;
  return HandPointIn(m, p);
}
double LinkedContourOf(const TSurfaceBenchData& d, std::size_t k) {
  TCoOrd points[3];
  return HandContour(TLinkedCorners(d, k).Model, 110.5, points) >= 2 ? points[0].x - 500000 : 0;
}
double LinkedCutFillOf(const TSurfaceBenchData& d, std::size_t k) {
  const TLinkedCorners c(d, k);
  const TCutFill r = HandCutFill(c.Model, c.Base);
  return r.Fill.Volume + r.Cut.Volume;
}

#define VESK_SURFACE_PAIR(Name, Pair, Ours, Hand)                                          \
  void BM_##Name(benchmark::State& State) { RunPair(State, Pair, BenchPairs::sOurs, Ours, Hand); } \
  void BM_##Name##_Hand(benchmark::State& State) { RunPair(State, Pair, BenchPairs::sPeer, Ours, Hand); }

VESK_SURFACE_PAIR(SurfaceElevation, "elevation, 10^6 triangles", OursElevation, HandElevationOf)
VESK_SURFACE_PAIR(SurfacePointIn, "point in triangle, 10^6 triangles", OursPointIn, HandPointInOf)
VESK_SURFACE_PAIR(SurfaceCircle, "point in circumcircle, 10^6 triangles", OursCircle, HandCircleOf)
VESK_SURFACE_PAIR(SurfaceContour, "contour segment, 10^6 triangles", OursContour, HandContourOf)
VESK_SURFACE_PAIR(SurfaceCutFill, "cut/fill vs base, 10^6 triangles", OursCutFill, HandCutFillOf)
VESK_SURFACE_PAIR(LinkedElevation, "elevation, same nodes", OursElevation, LinkedElevationOf)
VESK_SURFACE_PAIR(LinkedPointIn, "point in triangle, same nodes", OursPointIn, LinkedPointInOf)
VESK_SURFACE_PAIR(LinkedContour, "contour segment, same nodes", OursContour, LinkedContourOf)
VESK_SURFACE_PAIR(LinkedCutFill, "cut/fill vs base, same nodes", OursCutFill, LinkedCutFillOf)

// --- Elevation against the index mesh, and over a triangulated surface.

// The hand loop over the layout a triangulation library keeps: the corners
// of a triangle through its node indices into one flat position array.
double MeshElevation(const std::vector<TCoOrd>& Points, const std::array<int32_t, 3>& Corners, const TCoOrd& Query) {
  const TCoOrd c[3] = {Points[static_cast<std::size_t>(Corners[0])], Points[static_cast<std::size_t>(Corners[1])],
                       Points[static_cast<std::size_t>(Corners[2])]};
  return HandElevation(c, Query.x, Query.y);
}

// Both sides in turn (BenchPairs::InTurn), each summing its answers; the
// sums must agree to the bit.
template <class TOurs, class THand>
void RunWalkInTurn(benchmark::State& State, const std::string& Pair, TOurs&& Ours, THand&& Hand) {
  double sumOurs = 0, sumHand = 0;
  BenchPairs::InTurn(
      State, Pair,
      [&] {
        sumOurs = Ours();
        benchmark::DoNotOptimize(sumOurs);
      },
      [&] {
        sumHand = Hand();
        benchmark::DoNotOptimize(sumHand);
      });
  if (sumOurs != sumHand) {
    State.SkipWithError("the hand loop gives other answers");
    return;
  }
  State.counters["checksum"] = sumOurs;
}

// The same for one call per item: Ours(k) and Hand(k) for every k < Count.
template <class TOurs, class THand>
void RunInTurn(benchmark::State& State, const std::string& Pair, std::size_t Count, TOurs&& Ours, THand&& Hand) {
  const auto sum = [Count](auto& Call) {
    double s = 0;
    for (std::size_t k = 0; k < Count; ++k) s += Call(k);
    return s;
  };
  RunWalkInTurn(
      State, Pair, [&] { return sum(Ours); }, [&] { return sum(Hand); });
}

// The bench's triangles (made one by one, their nodes in input order)
// against the index mesh and flat positions of the same triangulation.
void BM_SurfaceElevationMesh(benchmark::State& State) {
  const TSurfaceBenchData& d = SurfaceBenchData();
  RunInTurn(
      State, "elevation, 10^6 triangles vs index mesh", d.Triangles.size(),
      [&d](std::size_t k) { return OursElevation(d, k); },
      [&d](std::size_t k) { return MeshElevation(d.Points, d.MeshCorners[k], d.Queries[k]); });
}

// A surface triangulated by TSurface::Triangulate from the same nodes: its
// own triangles in list order, its nodes as the triangulation left them
// (the list sorted about its first node), against the index mesh of those
// triangles over the node list's positions, and against flat copies of
// their corners.
struct TSurfaceOwnData {
  std::unique_ptr<TSurface> Surface;
  std::vector<const TElementSurface*> Triangles;
  std::vector<TCoOrd> Points, Corners, Queries;
  std::vector<std::array<int32_t, 3>> MeshCorners;
  // The same node objects as the triangles reach them, through one flat
  // array of three node pointers per triangle instead of the triangles.
  std::vector<const TNode3D*> NodeLinks;
};

// The flat copies, mesh and queries of d's surface.
void FillSurfaceOwnData(TSurfaceOwnData& d) {
  const TListNodeSurface& nodes = *d.Surface->Nodes();
  const TListElementSurface& elements = *d.Surface->Elements();
  for (int i = 0; i < nodes.Count(); ++i) d.Points.push_back(nodes.GetNode(i)->CoOrd);
  std::mt19937_64 engine(12);
  std::uniform_real_distribution<double> weight(0, 1);
  for (int t = 0; t < elements.Count(); ++t) {
    const TElementSurface* e = elements.GetElement(t);
    d.Triangles.push_back(e);
    std::array<int32_t, 3> corners{};
    for (int k = 0; k < 3; ++k) {
      corners[static_cast<std::size_t>(k)] = e->GetNode(k)->DataIndex();
      d.Corners.push_back(e->GetNode(k)->CoOrd);
      d.NodeLinks.push_back(e->GetNode(k));
    }
    d.MeshCorners.push_back(corners);
    double w1 = weight(engine), w2 = weight(engine);
    if (w1 + w2 > 1) w1 = 1 - w1, w2 = 1 - w2;
    const TCoOrd *c = &d.Corners[d.Corners.size() - 3];
    d.Queries.push_back({c[0].x + w1 * (c[1].x - c[0].x) + w2 * (c[2].x - c[0].x),
                         c[0].y + w1 * (c[1].y - c[0].y) + w2 * (c[2].y - c[0].y), 0});
  }
}

const TSurfaceOwnData& SurfaceOwnData() {
  static const TSurfaceOwnData data = [] {
    TSurfaceOwnData d;
    d.Surface = std::make_unique<TSurface>();
    for (const TCoOrd& p : SurfaceBenchData().Points) d.Surface->Nodes()->AddData(p);
    d.Surface->Triangulate(nullptr);
    FillSurfaceOwnData(d);
    return d;
  }();
  return data;
}

// The same surface written to its file and read back: the same triangles
// and nodes in the same list order, the node objects as the reader makes
// them.
const TSurfaceOwnData& SurfaceReadData() {
  static const TSurfaceOwnData data = [] {
    const QString name = QDir::tempPath() + QStringLiteral("/vesk-bench-surface-walk.VDTM");
    {
      TFileStream stream(name, TFileMode::fmCreate);
      SurfaceOwnData().Surface->StreamSurfaceFile(rwWrite, nullptr, stream);
    }
    TSurfaceOwnData d;
    d.Surface = std::make_unique<TSurface>();
    {
      TFileStream stream(name, TFileMode::fmOpenRead);
      d.Surface->StreamSurfaceFile(rwRead, nullptr, stream);
    }
    QFile::remove(name);
    FillSurfaceOwnData(d);
    return d;
  }();
  return data;
}

void BM_SurfaceOwnElevationMesh(benchmark::State& State) {
  const TSurfaceOwnData& d = SurfaceOwnData();
  RunInTurn(
      State, "elevation, surface's triangles vs index mesh", d.Triangles.size(),
      [&d](std::size_t k) { return d.Triangles[k]->Elevation(d.Queries[k].x, d.Queries[k].y); },
      [&d](std::size_t k) { return MeshElevation(d.Points, d.MeshCorners[k], d.Queries[k]); });
}

void BM_SurfaceOwnElevationFlat(benchmark::State& State) {
  const TSurfaceOwnData& d = SurfaceOwnData();
  RunInTurn(
      State, "elevation, surface's triangles vs flat corners", d.Triangles.size(),
      [&d](std::size_t k) { return d.Triangles[k]->Elevation(d.Queries[k].x, d.Queries[k].y); },
      [&d](std::size_t k) { return HandElevation(&d.Corners[3 * k], d.Queries[k].x, d.Queries[k].y); });
}

// --- The walks the program makes over every triangle (contours, planes,
// elevation ranges, a point's triangle from a start): TriangleWalk fetches
// the triangles ahead and their corners, the calls per triangle are the
// ones above. Both sides in every iteration, ours first; the sums agree to
// the bit.
template <class TTriangles, class TCall>
double WalkSum(const TTriangles& Triangles, TCall&& Call) {
  double sum = 0;
  TriangleWalk::ForEach(
      0, Triangles.size(), [&Triangles](std::size_t k) { return &*Triangles[k]; },
      [&](std::size_t k, const TElement2D& Triangle) { sum += Call(k, Triangle); });
  return sum;
}

// Elevation at each triangle's query point, walked over the triangles.
template <class TBenchData>
double WalkElevationSum(const TBenchData& d) {
  return WalkSum(d.Triangles,
                 [&d](std::size_t k, const TElement2D& t) { return t.Elevation(d.Queries[k].x, d.Queries[k].y); });
}

template <class THand>
double HandSum(std::size_t Count, THand&& Hand) {
  double sum = 0;
  for (std::size_t k = 0; k < Count; ++k) sum += Hand(k);
  return sum;
}

// The bench's triangles (made one by one, their nodes in input order).
void BM_SurfaceWalkElevation(benchmark::State& State) {
  const TSurfaceBenchData& d = SurfaceBenchData();
  RunWalkInTurn(
      State, "elevation, walk vs flat corners",
      [&d] { return WalkElevationSum(d); },
      [&d] { return HandSum(d.Triangles.size(), [&d](std::size_t k) { return HandElevationOf(d, k); }); });
}

void BM_SurfaceWalkPointIn(benchmark::State& State) {
  const TSurfaceBenchData& d = SurfaceBenchData();
  RunWalkInTurn(
      State, "point in triangle, walk vs flat corners",
      [&d] {
        return WalkSum(d.Triangles, [&d](std::size_t k, const TElement2D& t) {
          return static_cast<double>(t.PointInArea(d.Queries[k ^ 1]));
        });
      },
      [&d] { return HandSum(d.Triangles.size(), [&d](std::size_t k) { return HandPointInOf(d, k); }); });
}

// Elevation in every triangle of a surface's own list, walked, against
// flat copies of their corners.
void RunWalkElevationFlat(benchmark::State& State, const TSurfaceOwnData& d, const std::string& Pair) {
  RunWalkInTurn(
      State, Pair,
      [&d] { return WalkElevationSum(d); },
      [&d] {
        return HandSum(d.Triangles.size(), [&d](std::size_t k) {
          return HandElevation(&d.Corners[3 * k], d.Queries[k].x, d.Queries[k].y);
        });
      });
}

// The triangulated surface's own triangles.
void BM_SurfaceOwnWalkElevationFlat(benchmark::State& State) {
  RunWalkElevationFlat(State, SurfaceOwnData(), "elevation, surface's walk vs flat corners");
}

// The surface read back from its file, walked the same way.
void BM_SurfaceReadWalkElevationFlat(benchmark::State& State) {
  RunWalkElevationFlat(State, SurfaceReadData(), "elevation, read surface's walk vs flat corners");
}

void BM_SurfaceOwnWalkElevationMesh(benchmark::State& State) {
  const TSurfaceOwnData& d = SurfaceOwnData();
  RunWalkInTurn(
      State, "elevation, surface's walk vs index mesh",
      [&d] { return WalkElevationSum(d); },
      [&d] {
        return HandSum(d.Triangles.size(),
                       [&d](std::size_t k) { return MeshElevation(d.Points, d.MeshCorners[k], d.Queries[k]); });
      });
}

// Where the walk's time goes: the hand formula over the same node objects,
// reached through a flat array of node pointers with their coordinates
// fetched as far ahead as the walk fetches them. Against the walk it shows
// what the triangle objects cost (their bytes and the call), against the
// flat corners what the node objects cost.
double NodeLinksWalkSum(const TSurfaceOwnData& d) {
  double sum = 0;
  const std::size_t n = d.Triangles.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (k + TriangleWalk::CornersAhead < n)
      for (std::size_t i = 0; i < 3; ++i) {
        const TCoOrd& c = d.NodeLinks[3 * (k + TriangleWalk::CornersAhead) + i]->CoOrd;
        TriangleWalk::Fetch(&c.x);
        TriangleWalk::Fetch(&c.z);
      }
    const TCoOrd corners[3] = {d.NodeLinks[3 * k]->CoOrd, d.NodeLinks[3 * k + 1]->CoOrd, d.NodeLinks[3 * k + 2]->CoOrd};
    sum += HandElevation(corners, d.Queries[k].x, d.Queries[k].y);
  }
  return sum;
}

void BM_SurfaceOwnWalkElevationNodes(benchmark::State& State) {
  const TSurfaceOwnData& d = SurfaceOwnData();
  RunWalkInTurn(
      State, "elevation, surface's walk vs same nodes walked",
      [&d] { return WalkElevationSum(d); },
      [&d] { return NodeLinksWalkSum(d); });
}

void BM_SurfaceOwnNodesWalkedFlat(benchmark::State& State) {
  const TSurfaceOwnData& d = SurfaceOwnData();
  RunWalkInTurn(
      State, "elevation, same nodes walked vs flat corners", [&d] { return NodeLinksWalkSum(d); },
      [&d] {
        return HandSum(d.Triangles.size(), [&d](std::size_t k) {
          return HandElevation(&d.Corners[3 * k], d.Queries[k].x, d.Queries[k].y);
        });
      });
}

// A point test on the surface's own triangles: a neighbour's query, as above.
double OwnHandPointIn(const TSurfaceOwnData& d, std::size_t k) {
  const TCoOrd& p = d.Queries[k ^ 1];
  const TCoOrd* c = &d.Corners[3 * k];
  if (p.x < std::min({c[0].x, c[1].x, c[2].x}) || p.x > std::max({c[0].x, c[1].x, c[2].x}) ||
      p.y < std::min({c[0].y, c[1].y, c[2].y}) || p.y > std::max({c[0].y, c[1].y, c[2].y}))
    return ieOut;
  return HandPointIn(c, p);
}

void BM_SurfaceOwnPointInFlat(benchmark::State& State) {
  const TSurfaceOwnData& d = SurfaceOwnData();
  RunInTurn(
      State, "point in triangle, surface's triangles vs flat corners", d.Triangles.size() & ~std::size_t(1),
      [&d](std::size_t k) { return static_cast<double>(d.Triangles[k]->PointInArea(d.Queries[k ^ 1])); },
      [&d](std::size_t k) { return OwnHandPointIn(d, k); });
}

void BM_SurfaceOwnWalkPointInFlat(benchmark::State& State) {
  const TSurfaceOwnData& d = SurfaceOwnData();
  const std::size_t count = d.Triangles.size() & ~std::size_t(1);
  const std::span<const TElementSurface* const> triangles(d.Triangles.data(), count);
  RunWalkInTurn(
      State, "point in triangle, surface's walk vs flat corners",
      [&d, triangles] {
        return WalkSum(triangles, [&d](std::size_t k, const TElement2D& t) {
          return static_cast<double>(t.PointInArea(d.Queries[k ^ 1]));
        });
      },
      [&d, count] { return HandSum(count, [&d](std::size_t k) { return OwnHandPointIn(d, k); }); });
}

// The answers of both sides agree before anything is timed.
void BM_SurfaceAnswersAgree(benchmark::State& State) {
  const TSurfaceBenchData& d = SurfaceBenchData();
  for (std::size_t k = 0; k < d.Triangles.size(); k += 7) {
    const bool same = OursElevation(d, k) == HandElevationOf(d, k) && OursPointIn(d, k) == HandPointInOf(d, k) &&
                      OursCircle(d, k) == HandCircleOf(d, k) && OursContour(d, k) == HandContourOf(d, k) &&
                      std::fabs(OursCutFill(d, k) - HandCutFillOf(d, k)) <= 1e-9;
    if (!same) {
      std::fprintf(stderr, "triangle %zu: %d %d %d %d %d\n", k, OursElevation(d, k) == HandElevationOf(d, k),
                   OursPointIn(d, k) == HandPointInOf(d, k), OursCircle(d, k) == HandCircleOf(d, k),
                   OursContour(d, k) == HandContourOf(d, k), std::fabs(OursCutFill(d, k) - HandCutFillOf(d, k)) <= 1e-9);
      State.SkipWithError("the hand loops give other answers");
      return;
    }
  }
  for (auto _ : State) benchmark::DoNotOptimize(d.Triangles.size());
  // Object size plus what each one holds apart: a node its block of element
  // links at six links (a triangle's corners are held in place). Objects and
  // link blocks come from the block pool, without a header each.
  const double nodeBytes = sizeof(TNodeSurface) + TElementLinks::CapacityFor(6) * sizeof(void*);
  const double triangleBytes = sizeof(TElementSurface);
  State.counters["node_bytes"] = nodeBytes;
  State.counters["triangle_bytes"] = triangleBytes;
  State.counters["GiB_per_10^7_nodes"] = (1e7 * nodeBytes + 2e7 * triangleBytes) / (1024.0 * 1024 * 1024);
}

}  // namespace

BENCHMARK(BM_SurfaceAnswersAgree)->Iterations(1);
BENCHMARK(BM_SurfaceElevation)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SurfaceElevation_Hand)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SurfacePointIn)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SurfacePointIn_Hand)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SurfaceCircle)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SurfaceCircle_Hand)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SurfaceContour)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SurfaceContour_Hand)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SurfaceCutFill)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SurfaceCutFill_Hand)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LinkedElevation)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LinkedElevation_Hand)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LinkedPointIn)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LinkedPointIn_Hand)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LinkedContour)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LinkedContour_Hand)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LinkedCutFill)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LinkedCutFill_Hand)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SurfaceElevationMesh)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_SurfaceOwnElevationMesh)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_SurfaceOwnElevationFlat)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_SurfaceWalkElevation)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_SurfaceWalkPointIn)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_SurfaceOwnWalkElevationFlat)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_SurfaceReadWalkElevationFlat)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_SurfaceOwnWalkElevationMesh)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_SurfaceOwnWalkElevationNodes)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_SurfaceOwnNodesWalkedFlat)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_SurfaceOwnPointInFlat)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_SurfaceOwnWalkPointInFlat)->Unit(benchmark::kMillisecond)->Iterations(11);
