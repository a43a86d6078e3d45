// Vectors and their limits along a deposition line: a closed upstream line
// of 1,000 nodes (a circle of radius 450 m, edges of 2.8 m) over a rolling
// terrain of 10^6 triangles (708 x 708 nodes 2 m apart), vectors 1 m apart
// (3,000 of them) with a side slope of 1 in 2 raised up to 280 m above the
// ground, so facing sides limit each other and neighbouring vectors cross.
// Ours: the edges with their
// normals and corners, the vectors, then every vector's upstream limit and
// the crossing caps of the list. Beside it the hand loop of the crossing
// test alone over the same vectors' plan segments (every ordered pair,
// plain doubles). The counters give the vectors made, their mean maximum
// and the crossing pairs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/BenchPairs.h"
#include "deposition/geometry/DepositionNodeLine.h"
#include "deposition/geometry/ListDepositionVectorSlope.h"
#include "deposition/geometry/ListEdgeDeposition.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "surface/ListElementSurface.h"
#include "surface/Surface.h"

namespace VectorLimitsBench {

constexpr int kSide = 708;
constexpr double kSpacing = 2.0;
constexpr int kNodes = 1000;
constexpr double kCentre = (kSide - 1) * kSpacing / 2, kRadius = 450;

double Ground(double x, double y) { return 20 + 3 * std::sin(x / 45) * std::cos(y / 60); }

struct TSite {
  TSite() : Surface(std::make_shared<TSurface>()) {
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
    Raises.Intervals->Items(0) = 10;
    Record = static_cast<TRaiseElev*>(Raises.Add());
    Record->Elevations = {20, 300};
    Gen.Spacing = 1;
    // Anticlockwise: the inside is on the left.
    for (int k = 0; k < kNodes; ++k) {
      const double a = 2 * std::numbers::pi * k / kNodes;
      auto node = std::make_unique<TDepositionNodeLine>();
      const double x = kCentre + kRadius * std::cos(a), y = kCentre + kRadius * std::sin(a);
      node->CoOrd = TCoOrd(x, y, Ground(x, y));
      node->FSideSlope = &Slope;
      node->FRaiseElev = Record;
      node->SetMaxElevation(400);
      Line.Add(std::move(node));
    }
  }
  std::shared_ptr<TSurface> Surface;
  TListRaiseElev Raises;
  TRaiseElev* Record;
  TVectorSlope Slope{0.5};
  TDepositionVectorData Gen;
  TListNode3D Line;
};

TSite& Site() {
  static TSite site;
  return site;
}

// The vectors of the line with their limits, as a deposition line makes them.
std::unique_ptr<TListDepositionVectorSlope> Generate(TSite& Site, std::unique_ptr<TListEdgeDeposition>& Edges) {
  Edges = std::make_unique<TListEdgeDeposition>(true, eoAntiClockwise, dtUpstream, &Site.Gen, &Site.Line,
                                                [] { return wsLeft; }, [] { return wsLeft; });
  for (int k = 0; k < kNodes; ++k) Edges->AddEdge(Site.Line.GetNode(k), Site.Line.GetNode((k + 1) % kNodes));
  Edges->SetNormalVectors();
  TListElementSurface* elements = Site.Surface->Elements();
  Edges->SetCorners(elements);
  auto list = std::make_unique<TListDepositionVectorSlope>(vtVectorBoundary, &Site.Raises);
  list->EdgeList = Edges.get();
  list->AssignVectors(Edges->GenerateVectors(&Site.Raises, elements));
  list->Closed = true;
  list->SetVectorLimits(Edges.get(), elements);
  return list;
}

void BM_VectorLimits(benchmark::State& State) {
  TSite& site = Site();
  std::unique_ptr<TListEdgeDeposition> edges;
  std::unique_ptr<TListDepositionVectorSlope> list;
  BenchPairs::TTimer timer("vectors and limits, 1,000-node line, 10^6 triangles", BenchPairs::sOurs);
  for (auto _ : State) {
    list = Generate(site, edges);
    benchmark::DoNotOptimize(list->BaseData());
  }
  timer.Done(State);
  double mean = 0;
  for (int i = 0; i < list->Count(); ++i) mean += list->SlopeVector(i)->MaxElevation();
  State.counters["vectors"] = list->Count();
  State.counters["mean_max_m"] = mean / list->Count();
}
BENCHMARK(BM_VectorLimits)->Unit(benchmark::kMillisecond);

void BM_VectorLimitsPeer(benchmark::State& State) {
  TSite& site = Site();
  std::unique_ptr<TListEdgeDeposition> edges;
  const std::unique_ptr<TListDepositionVectorSlope> list = Generate(site, edges);
  struct TSegment {
    double x0, y0, x1, y1;
  };
  std::vector<TSegment> segments;
  for (int i = 0; i < list->Count(); ++i) {
    const TDepositionVectorSlope* v = list->SlopeVector(i);
    segments.push_back({v->SurfaceCoOrd.x, v->SurfaceCoOrd.y, v->EndCoOrd.x, v->EndCoOrd.y});
  }
  auto side = [](double px, double py, const TSegment& s) {
    const double c = (py - s.y0) * (s.x1 - s.x0) - (s.y1 - s.y0) * (px - s.x0);
    return std::fabs(c) <= 1e-12 ? 0 : (c > 0 ? 1 : 2);
  };
  int crossings = 0;
  BenchPairs::TTimer timer("vectors and limits, 1,000-node line, 10^6 triangles", BenchPairs::sPeer);
  for (auto _ : State) {
    crossings = 0;
    for (const TSegment& a : segments)
      for (const TSegment& b : segments)
        if (&a != &b && side(b.x0, b.y0, a) != side(b.x1, b.y1, a) && side(a.x0, a.y0, b) != side(a.x1, a.y1, b))
          ++crossings;
    benchmark::DoNotOptimize(crossings);
  }
  timer.Done(State);
  State.counters["crossings"] = crossings;
}
BENCHMARK(BM_VectorLimitsPeer)->Unit(benchmark::kMillisecond);

}  // namespace VectorLimitsBench
