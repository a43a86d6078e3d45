// The main window's "Generate All" vectors and embankment "Generate" on a
// terrain of 10^6 triangles (708 x 708 nodes 2 m apart, a shallow bowl),
// through the document as the commands drive it: a closed deposition line of
// 400 nodes on a circle of 300 m about the middle, raised from 101 m to
// 106 m at a side slope of 1 in 2, with a centre-line cyclone embankment of
// three walls (103, 105, 107 m), its walls built into an array of their own
// as the generation task builds them.
//
// Beside each, a minimal hand loop doing the same walk over the same
// triangles (a bucket grid built before timing, as our terrain keeps its own
// index): for the vectors, from each line node outwards along its normal in
// 1 m steps until the 1 in 2 slope from the node meets the ground; for the
// embankments, for each wall and each crest point both faces walked down to
// the ground the same way, and the footprint's area by the shoelace formula.
// The counters give the vectors made and the walls built.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/BenchPairs.h"
#include "bench/GridTerrain.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionLine.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodeLine.h"
#include "deposition/geometry/DepositionVectorsList.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/EmbankmentCyclone.h"
#include "deposition/inputs/FillEmbankment.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "surface/ListElementSurface.h"

namespace DepositionCommandsBench {

constexpr int kSide = 708;
constexpr double kSpacing = 2.0;
constexpr double kCentre = (kSide - 1) * kSpacing / 2;
constexpr int kLineNodes = 400;
constexpr double kRadius = 300, kSlope = 0.5, kWallSlope = 2, kCrestWidth = 10;
constexpr const char* kVectorsPair = "commands: generate all vectors, 10^6 tri";
constexpr const char* kWallsPair = "commands: generate embankments, 10^6 tri";
const std::vector<double> kWalls = {103, 105, 107};

double Ground(double x, double y) {
  return 100 + ((x - kCentre) * (x - kCentre) + (y - kCentre) * (y - kCentre)) / 40000;
}

struct TProject {
  TProject() : Doc(TModelData::Create<TModelDataVeskTD>(TGetProjectionParams())) {
    GlobalModelData = Doc.get();
    VeskBench::FillGridTerrain(*Doc->DepositionSurface(), kSide, kSpacing, Ground);
    Doc->RaiseElevs->Intervals->Items(0) = 5;
    Doc->RaiseElevs->Record(0)->Elevations = {101, 106};
    Doc->SideSlopes->GetDataArray(0)->SetSlope(kSlope);
    TDepositionLine* line = Doc->DepositionLines->Line(0);
    for (int k = 0; k < kLineNodes; ++k) {
      const double a = 2 * std::numbers::pi * k / kLineNodes;
      const double x = kCentre + kRadius * std::cos(a), y = kCentre + kRadius * std::sin(a);
      line->Add(TCoOrd(x, y, Ground(x, y)));
    }
    line->SetClosed(true);
    line->AutoDepositionSide = line->AutoVectorDirection = false;
    line->SetDepositionSide(wsLeft);
    line->SetVectorDirection(wsOn);
    TEmbankmentCyclone& cyclone = *line->CycloneEmbankment;
    cyclone.RunEmbankment = true;
    cyclone.CrestWidth = kCrestWidth;
    cyclone.RaiseElev->StartElevation = kWalls.front();
    cyclone.RaiseElev->EndElevation = kWalls.back();
    cyclone.RaiseElev->RaiseHeight = kWalls[1] - kWalls[0];
    if (TWallData* wall = cyclone.WallData()) {
      wall->SetUpstreamSlope(kWallSlope);
      wall->SetDownstreamSlope(kWallSlope);
    }
    line->UpdateDepositionType();
    Doc->GenerateDepositionVectors();
  }
  TDepositionLine& Line() const { return *Doc->DepositionLines->Line(0); }

  std::shared_ptr<TModelDataVeskTD> Doc;
};

TProject& Project() {
  static TProject project;
  return project;
}

// A minimal bucket grid over the terrain's triangles.
struct TBuckets {
  explicit TBuckets(TListElementSurface& Elements) {
    for (int t = 0; t < Elements.Count(); ++t) {
      const std::vector<TCoOrd> corners = Elements.GetElement(t)->CoOrds();
      Triangles.push_back({corners[0], corners[1], corners[2]});
    }
    Cells.resize(static_cast<size_t>(kCells) * kCells);
    for (int t = 0; t < static_cast<int>(Triangles.size()); ++t) {
      const auto& p = Triangles[static_cast<size_t>(t)].P;
      for (int j = Cell(std::min({p[0].y, p[1].y, p[2].y})); j <= Cell(std::max({p[0].y, p[1].y, p[2].y})); ++j)
        for (int i = Cell(std::min({p[0].x, p[1].x, p[2].x})); i <= Cell(std::max({p[0].x, p[1].x, p[2].x})); ++i)
          Cells[static_cast<size_t>(j) * kCells + i].push_back(t);
    }
  }
  static int Cell(double v) { return std::clamp(static_cast<int>(v / kCellSize), 0, kCells - 1); }
  // The ground under (x, y); NaN off the terrain.
  double Elevation(double x, double y) const {
    for (int t : Cells[static_cast<size_t>(Cell(y)) * kCells + Cell(x)]) {
      const auto& [a, b, c] = Triangles[static_cast<size_t>(t)].P;
      const double d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
      const double l0 = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / d;
      const double l1 = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / d;
      const double l2 = 1 - l0 - l1;
      if (l0 >= -1e-12 && l1 >= -1e-12 && l2 >= -1e-12) return l0 * a.z + l1 * b.z + l2 * c.z;
    }
    return std::nan("");
  }
  // From (x, y) at height z along (dx, dy) in 1 m steps, falling Fall per
  // metre, until the ground is reached: the distance walked.
  double Walk(double x, double y, double z, double dx, double dy, double Fall) const {
    for (double s = 0; s < 2000; s += 1) {
      const double g = Elevation(x + s * dx, y + s * dy);
      if (std::isnan(g) || z - s * Fall <= g) return s;
    }
    return 2000;
  }
  struct TTriangle {
    TCoOrd P[3];
  };
  static constexpr int kCells = 354;
  static constexpr double kCellSize = (kSide - 1) * kSpacing / kCells;
  std::vector<TTriangle> Triangles;
  std::vector<std::vector<int>> Cells;
};

const TBuckets& Buckets() {
  static const TBuckets buckets(*Project().Doc->DepositionSurface()->Elements());
  return buckets;
}

// The line's nodes with their outward normals.
struct TCrest {
  double x, y, nx, ny;
};
std::vector<TCrest> Crest() {
  std::vector<TCrest> crest;
  for (int k = 0; k < kLineNodes; ++k) {
    const double a = 2 * std::numbers::pi * k / kLineNodes;
    crest.push_back({kCentre + kRadius * std::cos(a), kCentre + kRadius * std::sin(a), std::cos(a), std::sin(a)});
  }
  return crest;
}

void BM_GenerateAllVectors(benchmark::State& State) {
  TProject& project = Project();
  BenchPairs::TTimer timer(kVectorsPair, BenchPairs::sOurs);
  for (auto _ : State) {
    // "Generate All": every vector disposed, then made again.
    project.Doc->DisposeAllVectors();
    project.Doc->GenerateDepositionVectors();
    benchmark::DoNotOptimize(project.Doc->DepositionVectorArray->VectorSequence->Count());
  }
  timer.Done(State);
  State.counters["vectors"] = project.Line().DepositionVectors->Count();
}
BENCHMARK(BM_GenerateAllVectors)->Unit(benchmark::kMillisecond);

void BM_GenerateAllVectorsPeer(benchmark::State& State) {
  const TBuckets& buckets = Buckets();
  const std::vector<TCrest> crest = Crest();
  double reach = 0;
  BenchPairs::TTimer timer(kVectorsPair, BenchPairs::sPeer);
  for (auto _ : State) {
    reach = 0;
    for (const TCrest& c : crest) {
      const double z = buckets.Elevation(c.x, c.y);
      // Both ways from a centre line, at the raise's top.
      reach += buckets.Walk(c.x, c.y, z + 5, c.nx, c.ny, kSlope);
      reach += buckets.Walk(c.x, c.y, z + 5, -c.nx, -c.ny, kSlope);
    }
    benchmark::DoNotOptimize(reach);
  }
  timer.Done(State);
  State.counters["walks"] = 2.0 * crest.size();
}
BENCHMARK(BM_GenerateAllVectorsPeer)->Unit(benchmark::kMillisecond);

void BM_GenerateEmbankments(benchmark::State& State) {
  TProject& project = Project();
  int walls = 0;
  BenchPairs::TTimer timer(kWallsPair, BenchPairs::sOurs);
  for (auto _ : State) {
    TArrayEmbankmentFill built;
    project.Doc->RunEmbankments(nullptr, built);
    walls = 0;
    for (const auto& line : built.GetEmbankments())
      for (const ISurfacePtr& wall : line) walls += wall && wall->HasElements();
    benchmark::DoNotOptimize(walls);
  }
  timer.Done(State);
  State.counters["walls"] = walls;
}
BENCHMARK(BM_GenerateEmbankments)->Unit(benchmark::kMillisecond);

void BM_GenerateEmbankmentsPeer(benchmark::State& State) {
  const TBuckets& buckets = Buckets();
  const std::vector<TCrest> crest = Crest();
  double area = 0;
  BenchPairs::TTimer timer(kWallsPair, BenchPairs::sPeer);
  for (auto _ : State) {
    area = 0;
    for (double top : kWalls) {
      // The toe of each face, then the footprint between the two toes.
      std::vector<TCoOrd> inner, outer;
      for (const TCrest& c : crest) {
        const double half = kCrestWidth / 2;
        const double ix = c.x - half * c.nx, iy = c.y - half * c.ny;
        const double ox = c.x + half * c.nx, oy = c.y + half * c.ny;
        const double in = buckets.Walk(ix, iy, top, -c.nx, -c.ny, 1 / kWallSlope);
        const double out = buckets.Walk(ox, oy, top, c.nx, c.ny, 1 / kWallSlope);
        inner.emplace_back(ix - in * c.nx, iy - in * c.ny, 0);
        outer.emplace_back(ox + out * c.nx, oy + out * c.ny, 0);
      }
      const auto shoelace = [](const std::vector<TCoOrd>& Ring) {
        double twice = 0;
        for (size_t i = 0; i < Ring.size(); ++i) {
          const TCoOrd& a = Ring[i];
          const TCoOrd& b = Ring[(i + 1) % Ring.size()];
          twice += a.x * b.y - b.x * a.y;
        }
        return std::fabs(twice) / 2;
      };
      area += shoelace(outer) - shoelace(inner);
    }
    benchmark::DoNotOptimize(area);
  }
  timer.Done(State);
  State.counters["walls"] = static_cast<double>(kWalls.size());
}
BENCHMARK(BM_GenerateEmbankmentsPeer)->Unit(benchmark::kMillisecond);

}  // namespace DepositionCommandsBench
