// The surface editor's node commands on 10^6 nodes, each beside a minimal
// hand loop doing the same job on plain arrays (the coincident-node check is
// ListNodeBench's):
//
// - above/below: 10^6 random points tested against a TIN of 10^6 lattice
//   nodes (2 x 10^6 triangles) as "Above Surface" does (PointsAboveOrBelow);
//   two peers: a hand loop that locates each point's triangle through a
//   bucket grid built beforehand and interpolates it, and one that knows the
//   TIN is a plane over a square and evaluates it (the test with no point
//   location at all);
// - area delete: the nodes inside a polygon found and deleted with undo
//   from a triangulated surface of 10^6 nodes, their triangles with them, as
//   "Delete Nodes Inside Area" does; the peer tests the same points by the
//   even-odd rule and compacts a point array and a triangle index array;
// - grid nodes: the 10^6 lattice points 0.62 apart inside a polygon generated and added
//   to a node list, as "Generate Node Grid" does; the peer loops over the
//   lattice with the even-odd test into a plain array.
// Both sides run in each iteration on the same data; processor time of the
// calling thread (parallel loops count only the caller's share).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <atomic>
#include <cmath>
#include <random>
#include <vector>

#include "bench/BenchPairs.h"
#include "core/SysUtils.h"
#include "core/UndoListData.h"
#include "forms/surface/NodeSelection.h"
#include "geometry/ListNode3DLine.h"
#include "surface/ElementSurface.h"
#include "surface/ListElementSurface.h"
#include "surface/Surface.h"
#include "views/GridData.h"

namespace SurfaceCommandsBench {

constexpr int Side = 1000;  // lattice nodes per side: 10^6 nodes
constexpr double Step = 1;

double Plane(double x, double y) { return 100 + 0.01 * x - 0.02 * y; }

// The plane as a TIN of Side x Side lattice nodes.
std::shared_ptr<TSurface> LatticeSurface() {
  auto surface = std::make_shared<TSurface>();
  std::vector<TCoOrd> points;
  points.reserve(static_cast<size_t>(Side) * Side);
  for (int i = 0; i < Side; ++i)
    for (int j = 0; j < Side; ++j) points.push_back(TCoOrd(i * Step, j * Step, Plane(i * Step, j * Step)));
  surface->GetNodesSurface()->AddCoOrds(points);
  surface->Triangulate(nullptr);
  return surface;
}

// Random points over a square a little larger than the lattice, some above
// the plane and some below.
std::vector<TCoOrd> RandomPoints(int Count, unsigned Seed) {
  std::mt19937_64 engine(Seed);
  std::uniform_real_distribution<double> along(-10, Side * Step + 10);
  std::uniform_real_distribution<double> offset(-1, 1);
  std::vector<TCoOrd> points;
  points.reserve(static_cast<size_t>(Count));
  for (int i = 0; i < Count; ++i) {
    const double x = along(engine), y = along(engine);
    points.push_back(TCoOrd(x, y, Plane(x, y) + offset(engine)));
  }
  return points;
}

// A concave polygon (an L) over the middle of the lattice.
const std::vector<TCoOrd>& Polygon() {
  static const std::vector<TCoOrd> corners{TCoOrd(100.5, 100.5, 0), TCoOrd(900.5, 100.5, 0), TCoOrd(900.5, 400.5, 0),
                                           TCoOrd(400.5, 400.5, 0), TCoOrd(400.5, 900.5, 0), TCoOrd(100.5, 900.5, 0)};
  return corners;
}

std::unique_ptr<TListNode3DLine> PolygonLine() {
  auto line = std::make_unique<TListNode3DLine>();
  for (const TCoOrd& p : Polygon()) line->AddData(p);
  line->SetClosed(true);
  return line;
}

// The even-odd rule on the polygon's corners.
bool InsidePolygon(double x, double y) {
  const std::vector<TCoOrd>& c = Polygon();
  bool inside = false;
  for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++)
    if ((c[i].y > y) != (c[j].y > y) && x < (c[j].x - c[i].x) * (y - c[i].y) / (c[j].y - c[i].y) + c[i].x)
      inside = !inside;
  return inside;
}

// The hand loop's index: a square grid of about one cell per triangle, each
// triangle listed in every cell its box meets.
class TBuckets {
 public:
  explicit TBuckets(const TListElementSurface& List) {
    for (int i = 0; i < List.Count(); ++i) {
      const TElementSurface* e = List.GetElement(i);
      T.push_back({e->GetNode(0)->CoOrd, e->GetNode(1)->CoOrd, e->GetNode(2)->CoOrd});
    }
    x0 = y0 = 1e300;
    double x1 = -1e300, y1 = -1e300;
    for (const auto& t : T)
      for (const TCoOrd& p : t) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    n = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(T.size()))));
    sx = n / (x1 - x0 + 1e-9), sy = n / (y1 - y0 + 1e-9);
    cells.resize(static_cast<size_t>(n) * n);
    for (int32_t k = 0; k < static_cast<int32_t>(T.size()); ++k) {
      const auto& t = T[static_cast<size_t>(k)];
      const double minX = std::min({t[0].x, t[1].x, t[2].x}), maxX = std::max({t[0].x, t[1].x, t[2].x});
      const double minY = std::min({t[0].y, t[1].y, t[2].y}), maxY = std::max({t[0].y, t[1].y, t[2].y});
      for (int r = Cell(minY, y0, sy); r <= Cell(maxY, y0, sy); ++r)
        for (int c = Cell(minX, x0, sx); c <= Cell(maxX, x0, sx); ++c) cells[static_cast<size_t>(r) * n + c].push_back(k);
    }
  }
  // The elevation of the triangle holding p (barycentric); NaN off the TIN.
  double Elevation(const TCoOrd& p) const {
    if (p.x < x0 || p.y < y0) return std::nan("");
    const int c = static_cast<int>((p.x - x0) * sx), r = static_cast<int>((p.y - y0) * sy);
    if (c >= n || r >= n) return std::nan("");
    for (int32_t k : cells[static_cast<size_t>(r) * n + c]) {
      const auto& t = T[static_cast<size_t>(k)];
      const double d = (t[1].y - t[2].y) * (t[0].x - t[2].x) + (t[2].x - t[1].x) * (t[0].y - t[2].y);
      const double a = ((t[1].y - t[2].y) * (p.x - t[2].x) + (t[2].x - t[1].x) * (p.y - t[2].y)) / d;
      const double b = ((t[2].y - t[0].y) * (p.x - t[2].x) + (t[0].x - t[2].x) * (p.y - t[2].y)) / d;
      const double g = 1 - a - b;
      if (a >= -1e-12 && b >= -1e-12 && g >= -1e-12) return a * t[0].z + b * t[1].z + g * t[2].z;
    }
    return std::nan("");
  }

 private:
  int Cell(double v, double o, double s) const { return std::clamp(static_cast<int>((v - o) * s), 0, n - 1); }
  std::vector<std::array<TCoOrd, 3>> T;
  double x0, y0, sx, sy;
  int n;
  std::vector<std::vector<int32_t>> cells;
};

void BM_AboveBelow(benchmark::State& State) {
  const std::shared_ptr<TSurface> other = LatticeSurface();
  const std::vector<TCoOrd> points = RandomPoints(Side * Side, 7);
  (void)other->Elevation(points[0]);  // the point index, built once as the command's first question would
  const std::atomic<bool> cancel{false};
  const TBuckets buckets(*other->GetElements());
  double ours = 0, peer = 0, located = 0;
  size_t taken = 0, checked = 0, locatedTaken = 0;
  for (auto _ : State) {
    TArrayBoolean above;
    ours += BenchPairs::ThreadSeconds([&] { above = PointsAboveOrBelow(points, *other, true, cancel, nullptr); });
    std::vector<uint8_t> hand(points.size(), 0);
    peer += BenchPairs::ThreadSeconds([&] {
      const double top = (Side - 1) * Step;
      for (size_t i = 0; i < points.size(); ++i) {
        const TCoOrd& p = points[i];
        if (p.x < 0 || p.y < 0 || p.x > top || p.y > top) continue;
        const double e = Plane(p.x, p.y);
        hand[i] = p.z > e + 0.0001;
      }
    });
    std::vector<uint8_t> byLocation(points.size(), 0);
    located += BenchPairs::ThreadSeconds([&] {
      for (size_t i = 0; i < points.size(); ++i) {
        const TCoOrd& p = points[i];
        const double e = buckets.Elevation(p);
        if (std::isnan(e) || SameValue(p.z, e)) continue;
        byLocation[i] = p.z > e + 0.0001;
      }
    });
    locatedTaken = static_cast<size_t>(std::count(byLocation.begin(), byLocation.end(), 1));
    taken = static_cast<size_t>(std::count(above.begin(), above.end(), 1));
    checked = static_cast<size_t>(std::count(hand.begin(), hand.end(), 1));
    benchmark::DoNotOptimize(hand.data());
  }
  State.counters["taken"] = static_cast<double>(taken);
  State.counters["peer_taken"] = static_cast<double>(checked);
  State.counters["located_taken"] = static_cast<double>(locatedTaken);
  BenchPairs::Record("above surface, 10^6 pts (bucket locate)", ours, located, State);
  BenchPairs::Record("above surface, 10^6 pts (plane, no locate)", ours, peer, State);
}

void BM_AreaDelete(benchmark::State& State) {
  const std::shared_ptr<TSurface> surface = LatticeSurface();
  const auto area = PolygonLine();
  // The same nodes and triangles as plain arrays for the peer.
  std::vector<TCoOrd> points;
  std::vector<std::array<int32_t, 3>> triangles;
  {
    TListNodeSurface* nodes = surface->GetNodesSurface();
    std::unordered_map<const TNode3D*, int32_t> index;
    for (int i = 0; i < nodes->Count(); ++i) {
      index[nodes->GetNode(i)] = i;
      points.push_back(nodes->GetNode(i)->CoOrd);
    }
    TListElementSurface* elements = surface->GetElements();
    for (int i = 0; i < elements->Count(); ++i) {
      TElementSurface* e = elements->GetElement(i);
      triangles.push_back({index.at(e->GetNode(0)), index.at(e->GetNode(1)), index.at(e->GetNode(2))});
    }
  }
  double ours = 0, peer = 0;
  int left = 0, peerLeft = 0;
  TUndoRedo undoRedo;
  for (auto _ : State) {
    std::shared_ptr<TUndoListData> undo;
    ours += BenchPairs::ThreadSeconds([&] {
      TListNodeSurface* nodes = surface->GetNodesSurface();
      const TArrayBoolean marked =
          nodes->GetMarkedNodesCoOrd([&](const TCoOrd& CoOrd) { return area->PointInArea(CoOrd) == ieIn; });
      undo = std::make_shared<TUndoListData>(true, nullptr, nodes);
      surface->DisposeMarkedNodesUndo(nullptr, *undo, &undoRedo, marked, nullptr);
    });
    left = surface->GetNodesSurface()->Count();
    peer += BenchPairs::ThreadSeconds([&] {
      std::vector<int32_t> newIndex(points.size());
      std::vector<TCoOrd> kept;
      kept.reserve(points.size());
      for (size_t i = 0; i < points.size(); ++i) {
        if (InsidePolygon(points[i].x, points[i].y)) {
          newIndex[i] = -1;
        } else {
          newIndex[i] = static_cast<int32_t>(kept.size());
          kept.push_back(points[i]);
        }
      }
      std::vector<std::array<int32_t, 3>> keptTriangles;
      keptTriangles.reserve(triangles.size());
      for (const auto& t : triangles)
        if (newIndex[t[0]] >= 0 && newIndex[t[1]] >= 0 && newIndex[t[2]] >= 0)
          keptTriangles.push_back({newIndex[t[0]], newIndex[t[1]], newIndex[t[2]]});
      peerLeft = static_cast<int>(kept.size());
      benchmark::DoNotOptimize(keptTriangles.data());
    });
    State.PauseTiming();
    undo->Undo();
    State.ResumeTiming();
  }
  State.counters["nodes_left"] = left;
  State.counters["peer_left"] = peerLeft;
  BenchPairs::Record("delete nodes in area, 10^6 nodes", ours, peer, State);
}

void BM_GridNodes(benchmark::State& State) {
  const auto area = PolygonLine();
  double ours = 0, peer = 0;
  int made = 0, peerMade = 0;
  for (auto _ : State) {
    TListNodeSurface nodes;
    ours += BenchPairs::ThreadSeconds([&] {
      TGridDataSurface grid;
      grid.Boundary = area.get();
      grid.DeltaX = grid.DeltaY = 0.62;
      grid.ElevationSource = gdeDefined;
      grid.Elevation = 10;
      std::vector<TCoOrd> points;
      grid.Generate([&points](const TCoOrd& p) { points.push_back(p); }, nullptr);
      nodes.AddCoOrds(points);
    });
    made = nodes.Count();
    std::vector<TCoOrd> hand;
    peer += BenchPairs::ThreadSeconds([&] {
      for (int i = 0;; ++i) {
        const double x = i * 0.62;
        if (x > 900.5) break;
        for (int j = 0;; ++j) {
          const double y = j * 0.62;
          if (y > 900.5) break;
          if (InsidePolygon(x, y)) hand.push_back(TCoOrd(x, y, 10));
        }
      }
    });
    peerMade = static_cast<int>(hand.size());
  }
  State.counters["nodes"] = made;
  State.counters["peer_nodes"] = peerMade;
  BenchPairs::Record("grid nodes in area, 10^6 nodes", ours, peer, State);
}

BENCHMARK(BM_AboveBelow)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AreaDelete)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GridNodes)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace SurfaceCommandsBench
