// The vectors of a model's deposition lines and points over a rolling
// terrain of 10^6 triangles (708 x 708 nodes 2 m apart): 50 open lines of
// 1,000 nodes (1.3 m apart, gently waving, 24 m between lines) raised from
// 30 m to 60 m at a side slope of 1 in 2, and 10^4 points on a 100 x 100
// grid facing every way. Ours: every line and the point list marked changed,
// then the vectors made as the model makes them (edges, corners, vectors,
// their limits, the sequence updated). Beside it the hand loop of locating
// the same start points alone: a bucket grid of the triangles (built before
// timing, as our terrain keeps its own index), the plan test and the
// elevation at each point. The counters give the vectors made and the start
// points located. The terrain's own indexes (its point index and its
// outline, which it keeps from one generation to the next) are built with
// the model, as the hand loop's grid is built before timing.
#include <benchmark/benchmark.h>
#include <oneapi/tbb/global_control.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "bench/BenchPairs.h"
#include "bench/GridTerrain.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionVectorSlope.h"
#include "deposition/geometry/DepositionVectorsList.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "surface/ListElementSurface.h"
#include "surface/Surface.h"

namespace DepositionVectorsBench {

constexpr int kSide = 708;
constexpr double kSpacing = 2.0;
constexpr int kLines = 50, kLineNodes = 1000, kPointRows = 100;
constexpr const char* kPair = "vectors of 50 lines x 1,000 nodes + 10^4 points";

double Ground(double x, double y) { return 20 + 3 * std::sin(x / 45) * std::cos(y / 60); }

struct TModel {
  TModel() : Surface(std::make_shared<TSurface>()) {
    VeskBench::FillGridTerrain(*Surface, kSide, kSpacing, Ground);
    Surface->Elements()->PreparePointIndex();
    Surface->Elements()->Outline();

    Materials.AddNew(0);
    Slopes.AddNew(-1);
    Slopes.GetDataArray(0)->SetSlope(0.5);
    Raises.Intervals->Items(0) = 10;
    Raises.Add();
    Raises.Record(0)->Elevations = {30, 60};
    Raises.SetDataChanged(false);

    for (int l = 0; l < kLines; ++l) {
      Lines.AddNew(0);
      TDepositionLine* line = Lines.Line(l);
      const double y0 = 100 + 24 * l;
      for (int k = 0; k < kLineNodes; ++k) {
        const double x = 50 + 1.3 * k, y = y0 + 3 * std::sin(x / 20);
        line->Add(TCoOrd(x, y, Ground(x, y)));
      }
      for (int k = 0; k < line->Count(); ++k) {
        TDepositionNodeLine* node = line->Node(k);
        node->Material = Materials.GetDataArray(0);
        node->SetVectorSlope(Slopes.GetDataArray(0));
        node->SetRaiseElev(Raises.Record(0));
      }
      line->UpdateDepositionType();
    }
    for (int j = 0; j < kPointRows; ++j)
      for (int i = 0; i < kPointRows; ++i) {
        auto point = std::make_unique<TDepositionNodePoint>(&Params, Materials.GetDataArray(0), Slopes.GetDataArray(0));
        const double x = 20 + 13.9 * i, y = 20 + 13.9 * j;
        point->CoOrd = TCoOrd(x, y, Ground(x, y));
        point->SetRaiseElev(Raises.Record(0));
        point->Angle = 2 * std::numbers::pi * ((i * 7 + j * 3) % 36) / 36;
        Points.Add(std::move(point));
      }
    VectorArray.Add(Points.TakeVectors());
  }

  // Every line and the point list made again, under one hold of the
  // terrain's elevation range as the model's generation has it.
  void Generate() {
    for (int l = 0; l < Lines.Count(); ++l) Lines.Line(l)->SetDataChanged(true);
    Points.SetDataChanged(true);
    const TScopedTerrainRange range(Surface->Elements());
    Lines.GenerateDepositionVectors(Surface.get());
    Points.GenerateDepositionVectors(Surface->Elements());
  }

  std::shared_ptr<TSurface> Surface;
  TArrayBeachProfile Profiles;
  TArrayMaterial Materials{&Profiles};
  TVectorSlopeArray Slopes;
  TListRaiseElev Raises;
  TVecParams Params{&Materials, &Raises, &Slopes};
  TArrayDepositionVector VectorArray{&Raises};
  TDepositionLineArray Lines{&VectorArray, &Params};
  TListDepositionNodePoint Points{&VectorArray, &Params};
};

TModel& Model() {
  static TModel model;
  return model;
}

void BM_DepositionVectors(benchmark::State& State) {
  // One thread: the timer counts this thread's processor time, so work the
  // pool took elsewhere (the points' batch search) would go uncounted.
  const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
  TModel& model = Model();
  BenchPairs::TTimer timer(kPair, BenchPairs::sOurs);
  for (auto _ : State) {
    model.Generate();
    benchmark::DoNotOptimize(model.VectorArray.VectorSequence->Count());
  }
  timer.Done(State);
  State.counters["vectors"] = model.VectorArray.VectorSequence->Count();
}
BENCHMARK(BM_DepositionVectors)->Unit(benchmark::kMillisecond);

// A minimal bucket grid: every triangle in each cell its box touches.
struct TBuckets {
  explicit TBuckets(TListElementSurface& Elements) {
    for (int t = 0; t < Elements.Count(); ++t) {
      const TElementSurface* e = Elements.GetElement(t);
      const std::vector<TCoOrd> corners = e->CoOrds();
      TTriangle tri;
      for (int c = 0; c < 3; ++c) tri.P[c] = corners[static_cast<size_t>(c)];
      Triangles.push_back(tri);
    }
    Cells.resize(static_cast<size_t>(kCells) * kCells);
    for (int t = 0; t < static_cast<int>(Triangles.size()); ++t) {
      const TTriangle& tri = Triangles[static_cast<size_t>(t)];
      const double x0 = std::min({tri.P[0].x, tri.P[1].x, tri.P[2].x}),
                   x1 = std::max({tri.P[0].x, tri.P[1].x, tri.P[2].x});
      const double y0 = std::min({tri.P[0].y, tri.P[1].y, tri.P[2].y}),
                   y1 = std::max({tri.P[0].y, tri.P[1].y, tri.P[2].y});
      for (int j = Cell(y0); j <= Cell(y1); ++j)
        for (int i = Cell(x0); i <= Cell(x1); ++i) Cells[static_cast<size_t>(j) * kCells + i].push_back(t);
    }
  }
  static int Cell(double v) { return std::clamp(static_cast<int>(v / kCellSize), 0, kCells - 1); }
  // The elevation of the triangle holding (x, y); NaN outside.
  double Elevation(double x, double y) const {
    for (int t : Cells[static_cast<size_t>(Cell(y)) * kCells + Cell(x)]) {
      const TTriangle& tri = Triangles[static_cast<size_t>(t)];
      const TCoOrd &a = tri.P[0], &b = tri.P[1], &c = tri.P[2];
      const double d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
      const double l0 = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / d;
      const double l1 = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / d;
      const double l2 = 1 - l0 - l1;
      if (l0 >= -1e-12 && l1 >= -1e-12 && l2 >= -1e-12) return l0 * a.z + l1 * b.z + l2 * c.z;
    }
    return std::nan("");
  }
  struct TTriangle {
    TCoOrd P[3];
  };
  static constexpr int kCells = 354;
  static constexpr double kCellSize = (kSide - 1) * kSpacing / kCells;
  std::vector<TTriangle> Triangles;
  std::vector<std::vector<int>> Cells;
};

void BM_DepositionVectorsPeer(benchmark::State& State) {
  TModel& model = Model();
  if (model.VectorArray.VectorSequence->Count() == 0) model.Generate();
  std::vector<TCoOrd> starts, met;
  const TDepositionVectorsList& sequence = *model.VectorArray.VectorSequence;
  for (int i = 0; i < sequence.Count(); ++i)
    if (const auto* v = dynamic_cast<const TDepositionVectorSlope*>(sequence.Entry(i)->Vector())) {
      starts.push_back(v->SurfaceCoOrd);
      if (v->SurfaceIntersect) met.push_back(v->SurfaceCoOrd);
    }
  const TBuckets buckets(*model.Surface->Elements());
  // Where our side slope met the terrain, the hand loop must find the
  // start on it (to the rounding of the ray's hit); a start that met
  // nothing keeps its node's own elevation.
  for (const TCoOrd& p : met) {
    const double z = buckets.Elevation(p.x, p.y);
    if (std::isnan(z) || std::fabs(z - p.z) > 1e-9 * (1 + std::fabs(z))) {
      State.SkipWithError(("the hand loop locates a start elsewhere: " + std::to_string(p.x) + ", " +
                           std::to_string(p.y) + " at " + std::to_string(z) + ", ours " + std::to_string(p.z))
                              .c_str());
      return;
    }
  }
  int located = 0;
  double sum = 0;
  BenchPairs::TTimer timer(kPair, BenchPairs::sPeer);
  for (auto _ : State) {
    located = 0;
    sum = 0;
    for (const TCoOrd& p : starts) {
      const double z = buckets.Elevation(p.x, p.y);
      if (!std::isnan(z)) ++located, sum += z;
    }
    benchmark::DoNotOptimize(sum);
  }
  timer.Done(State);
  State.counters["starts"] = static_cast<double>(starts.size());
  State.counters["located"] = located;
  State.counters["met"] = static_cast<double>(met.size());
}
BENCHMARK(BM_DepositionVectorsPeer)->Unit(benchmark::kMillisecond);

}  // namespace DepositionVectorsBench
