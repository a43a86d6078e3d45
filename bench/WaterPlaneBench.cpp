// A pond over a terrain of 10^6 triangles (a bowl of 708 x 708 nodes that
// floods whole): the flood with the copy of the wet triangles, the outline of
// the water, and a volume-elevation curve of ten levels, each beside a
// minimal hand loop over flat arrays giving the same answer, checked before
// timing: a breadth-first walk and copy (the same triangles), the level cut
// of every triangle chained into closed lines (the same area), and the prism
// volumes of the wet parts (the same volume). The sides run in turn, on one
// thread, so the thread times compare.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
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
// copied into arrays of their own. Like ours, it keeps its working arrays
// from flood to flood (sized to the terrain once, marked by a stamp per
// flood, so a flood touches only what it reaches): only its result is new
// memory each time, as ours is.
struct THandPlane {
  std::vector<TCoOrd> Nodes;
  std::vector<std::array<int32_t, 3>> Triangles;
};

struct THandScratch {
  std::vector<uint32_t> Seen, Reached, Copied;
  std::vector<int32_t> Copy, Wet, Queue;
  uint32_t Stamp = 0;
};

THandPlane HandFlood() {
  const TData& d = Data();
  static THandScratch scratch;
  THandScratch& s = scratch;
  if (s.Seen.size() != d.Triangles.size()) {
    s.Seen.assign(d.Triangles.size(), 0);
    s.Reached.assign(d.Nodes.size(), 0);
    s.Copied.assign(d.Nodes.size(), 0);
    s.Copy.assign(d.Nodes.size(), 0);
  }
  const uint32_t stamp = ++s.Stamp;
  std::vector<int32_t>& wet = s.Wet;
  std::vector<int32_t>& queue = s.Queue;
  wet.clear();
  queue.clear();
  int32_t root = -1;
  const std::size_t seed = static_cast<std::size_t>(2 * ((kSide / 2) * kSide + kSide / 2 - kSide / 2));
  for (int k : d.Triangles[seed])
    if (root < 0 && d.Nodes[static_cast<std::size_t>(k)].z <= kLevel) root = k;
  queue.push_back(root);
  s.Reached[static_cast<std::size_t>(root)] = stamp;
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const int32_t n = queue[q];
    for (int32_t at = d.NodeFirst[static_cast<std::size_t>(n)]; at < d.NodeFirst[static_cast<std::size_t>(n) + 1]; ++at) {
      const int32_t t = d.NodeTriangles[static_cast<std::size_t>(at)];
      if (s.Seen[static_cast<std::size_t>(t)] == stamp) continue;
      s.Seen[static_cast<std::size_t>(t)] = stamp;
      wet.push_back(t);
      for (int k : d.Triangles[static_cast<std::size_t>(t)])
        if (s.Reached[static_cast<std::size_t>(k)] != stamp && d.Nodes[static_cast<std::size_t>(k)].z <= kLevel) {
          s.Reached[static_cast<std::size_t>(k)] = stamp;
          queue.push_back(k);
        }
    }
  }
  THandPlane plane;
  plane.Triangles.reserve(wet.size());
  for (int32_t t : wet) {
    std::array<int32_t, 3> corners{};
    for (int k = 0; k < 3; ++k) {
      const auto n = static_cast<std::size_t>(d.Triangles[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)]);
      if (s.Copied[n] != stamp) {
        s.Copied[n] = stamp;
        s.Copy[n] = static_cast<int32_t>(plane.Nodes.size());
        plane.Nodes.push_back(d.Nodes[n]);
      }
      corners[static_cast<std::size_t>(k)] = s.Copy[n];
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

// The outline the hand way: each wet triangle cut at the level gives a
// piece of shore between two cut edges; the pieces are chained through
// their edges into closed lines, and the plan area of each line summed (as
// ours sums its outline's lines).
double HandOutlineArea(const THandPlane& Plane) {
  struct TPiece {
    std::array<int64_t, 2> Edge;
    std::array<TCoOrd, 2> End;
  };
  const auto key = [](int32_t a, int32_t b) { return a < b ? (int64_t{a} << 32) | b : (int64_t{b} << 32) | a; };
  std::vector<TPiece> pieces;
  for (const auto& t : Plane.Triangles) {
    TPiece piece{};
    int n = 0;
    for (int i = 0; i < 3; ++i) {
      const int32_t a = t[static_cast<std::size_t>(i)], b = t[static_cast<std::size_t>(i == 2 ? 0 : i + 1)];
      const TCoOrd& p = Plane.Nodes[static_cast<std::size_t>(a)];
      const TCoOrd& q = Plane.Nodes[static_cast<std::size_t>(b)];
      if ((p.z < kLevel) == (q.z < kLevel)) continue;
      const double f = (kLevel - p.z) / (q.z - p.z);
      if (n < 2) {
        piece.Edge[static_cast<std::size_t>(n)] = key(a, b);
        piece.End[static_cast<std::size_t>(n)] = {p.x + f * (q.x - p.x), p.y + f * (q.y - p.y), kLevel};
      }
      ++n;
    }
    if (n == 2) pieces.push_back(piece);
  }
  // Each cut edge joins the two pieces on either side of it.
  std::unordered_map<int64_t, std::array<int32_t, 2>> atEdge;
  atEdge.reserve(2 * pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i)
    for (const int64_t e : pieces[i].Edge) {
      auto [it, added] = atEdge.try_emplace(e, std::array<int32_t, 2>{-1, -1});
      it->second[it->second[0] < 0 ? 0 : 1] = static_cast<int32_t>(i);
    }
  std::vector<uint8_t> used(pieces.size(), 0);
  double area = 0;
  for (std::size_t first = 0; first < pieces.size(); ++first) {
    if (used[first]) continue;
    // Walk the loop through the shared edges, summing the shoelace terms
    // about the loop's start: about the origin, products of map coordinates
    // (10^5 x 10^6) would cancel away the digits of the area.
    double twice = 0;
    std::size_t at = first;
    int64_t edge = pieces[first].Edge[1];
    const TCoOrd start = pieces[first].End[0];
    const auto cross = [&start](const TCoOrd& P, const TCoOrd& Q) {
      return (P.x - start.x) * (Q.y - start.y) - (Q.x - start.x) * (P.y - start.y);
    };
    TCoOrd point = pieces[first].End[1];
    used[first] = 1;
    for (;;) {
      const std::array<int32_t, 2>& pair = atEdge[edge];
      const int32_t next = pair[0] == static_cast<int32_t>(at) ? pair[1] : pair[0];
      if (next < 0 || used[static_cast<std::size_t>(next)]) break;
      const TPiece& piece = pieces[static_cast<std::size_t>(next)];
      const int enter = piece.Edge[0] == edge ? 0 : 1;
      const TCoOrd& out = piece.End[static_cast<std::size_t>(1 - enter)];
      twice += cross(point, out);
      point = out;
      edge = piece.Edge[static_cast<std::size_t>(1 - enter)];
      used[static_cast<std::size_t>(next)] = 1;
      at = static_cast<std::size_t>(next);
    }
    area += std::fabs(twice) / 2;
  }
  return area;
}

void Counters(benchmark::State& State, int64_t Triangles, double Value) {
  State.counters["triangles"] = static_cast<double>(Triangles);
  State.counters["answer"] = Value;
}

// Both sides in turn; the answers are checked before timing.
static void BM_Flood(benchmark::State& State) {
  SetCPUCount(1);
  (void)Data();
  const int64_t ours = Flood()->GetPlaneElementList()->Count();
  const auto hand = static_cast<int64_t>(HandFlood().Triangles.size());
  if (ours != hand) {
    State.SkipWithError("the flood and the hand walk reach other triangles");
    return;
  }
  BenchPairs::InTurn(
      State, "flood and copy, 10^6 triangles", [] { benchmark::DoNotOptimize(Flood()); },
      [] { benchmark::DoNotOptimize(HandFlood()); });
  Counters(State, ours, static_cast<double>(ours));
}

double OutlineArea(TSurfacePlaneVol& Plane) {
  const std::unique_ptr<TListPolyLine> lines = Plane.GetBoundary();
  double area = 0;
  for (int i = 0; i < lines->Count(); ++i) area += lines->Items(i)->Area2D();
  return area;
}

static void BM_Outline(benchmark::State& State) {
  SetCPUCount(1);
  const auto plane = Flood();
  const THandPlane hand = HandFlood();
  const double ours = OutlineArea(*plane), peer = HandOutlineArea(hand);
  if (!(std::fabs(ours - peer) <= 1e-9 * peer)) {
    const std::string message = "the outline and the hand loop enclose other areas: " + std::to_string(ours) + " and " +
                                std::to_string(peer) + " m2";
    State.SkipWithError(message.c_str());
    return;
  }
  BenchPairs::InTurn(
      State, "water outline, 10^6 triangles", [&] { benchmark::DoNotOptimize(OutlineArea(*plane)); },
      [&] { benchmark::DoNotOptimize(HandOutlineArea(hand)); });
  Counters(State, plane->GetPlaneElementList()->Count(), ours);
}

double HandCurve(const THandPlane& Plane) {
  double lowest = 1e300;
  for (const TCoOrd& n : Plane.Nodes) lowest = std::min(lowest, n.z);
  double volume = 0;
  for (double e = std::floor(lowest / kInterval) * kInterval;; e = std::min(kLevel, e + kInterval)) {
    double area = 0;
    volume = 0;
    for (const auto& t : Plane.Triangles) {
      const TCoOrd c[3] = {Plane.Nodes[static_cast<std::size_t>(t[0])], Plane.Nodes[static_cast<std::size_t>(t[1])],
                           Plane.Nodes[static_cast<std::size_t>(t[2])]};
      Prism(c, e, volume, area);
    }
    benchmark::DoNotOptimize(area);
    if (e >= kLevel) break;
  }
  return volume;
}

static void BM_Curve(benchmark::State& State) {
  SetCPUCount(1);
  const auto plane = Flood();
  const THandPlane hand = HandFlood();
  const double ours = plane->GenerateVolElev(kInterval, nullptr)->GetFinalData()->Volume(), peer = HandCurve(hand);
  if (!(std::fabs(ours - peer) <= 1e-6 * peer)) {
    State.SkipWithError("the curve and the hand loop give other volumes");
    return;
  }
  BenchPairs::InTurn(
      State, "curve of ten levels, 10^6 triangles",
      [&] { benchmark::DoNotOptimize(plane->GenerateVolElev(kInterval, nullptr)->GetFinalData()->Volume()); },
      [&] { benchmark::DoNotOptimize(HandCurve(hand)); });
  Counters(State, plane->GetPlaneElementList()->Count(), ours);
}

BENCHMARK(BM_Flood)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Outline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Curve)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace WaterPlaneBench
