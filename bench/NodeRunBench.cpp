// The node run of a deposition point over a terrain of 10^6 triangles (708 x
// 708 nodes 2 m apart), as the run makes it: over the surface's flat arrays
// (NodeRunArrays.h). On flat ground, behind walls with gaps that the beach
// passes through rays, and among pillars, each of which hides ground from
// the beach: one beach run of a linear profile and the fill of what it
// raised, beside the hand loop of HandBeach.h over the same TIN's flat
// arrays (a wave breadth-first from the same node, each node raised to the
// beach at its straight distance, the fill of each triangle with a raised
// corner). Checked first: the nodes in plain view stand where the hand loop
// puts them, and on flat ground both raise the same nodes and lay the same
// volume. Behind walls and among pillars the hand loop's straight beach
// raises the ground the run reaches through rays, from a farther source and
// lower, and runs no rays: that work has no hand loop beside it and is
// counted against ours (the counters give the triangles entered). The flat
// run on a quarter of the terrain shows how the cost grows. A variable
// master profile (the slope iteration, then one run with the master shape)
// over the arrays beside the same node run over the objects.
//
// Further pairs: the reset between two beach runs, over what the last beach
// touched, beside the reset of the whole surface; the shadow test through
// its index beside the walk over every outer edge.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchPairs.h"
#include "bench/HandBeach.h"
#include "deposition/geometry/BoundaryIndex.h"
#include "core/Parallel.h"
#include "deposition/geometry/DepositionArrays.h"
#include "deposition/geometry/DepositionNode.h"
#include "deposition/geometry/NodeRunArrays.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileLinear.h"
#include "surface/ListSurfaceElement.h"
#include "surface/Surface.h"
#include "waterplanes/FrontEdge.h"

namespace NodeRunBench {

constexpr double kSpacing = 2.0;
constexpr double kHead = 10;

// Walls 100 m high across the terrain: two north-south walls and one
// east-west, each with a gap of 40 m.
bool InWall(double x, double y, double Half) {
  const double u = x - Half, v = y - Half;
  // Two rows of nodes thick.
  const auto band = [](double w, double at) { return std::fabs(w - at) < kSpacing / 2 + 1e-9; };
  if (band(u, 150) && !(v > 100 && v < 140)) return true;
  if (band(u, -250) && !(v > -200 && v < -160)) return true;
  if (band(v, 200) && !(u > -60 && u < -20)) return true;
  return false;
}

// Pillars: one node in every 40 m square stands 100 m high.
bool IsPillar(int i, int j) { return i % 20 == 7 && j % 20 == 13; }

enum TGround { gFlat, gWalls, gPillars };

struct TTerrain {
  TTerrain(int ASide, TGround Ground) : Side(ASide), Surface(std::make_shared<TSurface>()) {
    TListNodeSurface& nodes = *Surface->Nodes();
    TListElementSurface& elements = *Surface->Elements();
    const double half = (Side - 1) * kSpacing / 2;
    for (int j = 0; j < Side; ++j)
      for (int i = 0; i < Side; ++i) {
        const double x = i * kSpacing, y = j * kSpacing;
        const bool high = (Ground == gWalls && InWall(x, y, half)) || (Ground == gPillars && IsPillar(i, j));
        Heights.push_back(high ? 100.0 : 0.0);
        nodes.AddData({x, y, Heights.back()});
      }
    const auto at = [this, &nodes](int i, int j) { return nodes.GetNode(j * Side + i); };
    elements.UpdateBoundaryEdgeList = false;
    for (int j = 0; j + 1 < Side; ++j)
      for (int i = 0; i + 1 < Side; ++i) {
        elements.Add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
        elements.Add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
      }
    elements.UpdateBoundaryEdgeList = true;
    elements.InitialiseFlags(9, false);
    elements.InitialiseElementStatus();
    Centre = TCoOrd(half + 0.7, half + 0.3, kHead);
    Seed = elements.GetElementCoOrd(Centre);
  }
  // Every node back to its height; the assessed marks off.
  void Restore() {
    TListNodeSurface& nodes = *Surface->Nodes();
    for (int i = 0; i < nodes.Count(); ++i) nodes.GetNode(i)->CoOrd.z = Heights[static_cast<std::size_t>(i)];
    Surface->Elements()->LocatorReset();
  }
  int Side;
  std::shared_ptr<TSurface> Surface;
  std::vector<double> Heights;
  TCoOrd Centre;
  TElementSurface* Seed = nullptr;
};

// The variable master profile: the power law L = A F^(1/2) asks for a beach
// of 150 sqrt(10) = 474 m from a head of 10 m; the master shape is
// F (1 - (1 - x/L)^2).
struct TBeach {
  TBeach() {
    TProfileLinear& p = *Profiles.GetDataArray(0);
    p.ProfileModel = pmMasterVariable;
    p.VariableSlopeData.A = 150;
    p.VariableSlopeData.B = 0.5;
    p.MasterInterpolate.InterpolateType = piConstant;
    p.MasterInterpolate.Fn = 2;
  }
  TArrayBeachProfile Profiles;
  TMaterial Material{&Profiles};
};

struct TResult {
  int Runs = 0;
  int64_t Entered = 0;
  double Length = 0;
  // The fill volume of every band.
  double Volume = 0;
};

// One node run from the centre; the assessed triangles listed once each
// through mark 6 and cleared afterwards, as a deposition sequence does.
TResult RunNode(TTerrain& Terrain, TBeach& Beach, TDepositionNodeRun** Keep = nullptr) {
  TListSurfaceElement assessed;
  auto run = std::make_unique<TDepositionNodeRun>(&Beach.Material, &assessed, Terrain.Surface.get());
  run->CoOrd = Terrain.Centre;
  run->FlowSourceNode = Terrain.Seed->Node(0);
  TResult result;
  run->SetOnAssessElement([&assessed](TElementSurface* E) {
    if (E->GetFlagVal(6)) return;
    E->SetFlagVal(6, true);
    assessed.Add(E);
  });
  run->SetOnProcessElement([&result](TElementSurface*) { ++result.Entered; });
  TVectorFill fill;
  std::vector<TFillResult> bands = run->Run(0, &fill);
  FillDataArray::FreeFillResultData(bands);
  result.Runs = run->Iterations() + (run->Converge() == pcConverged ? 1 : 0);
  result.Length = fill.BeachLengthSubAqueous();
  assessed.ClearAll(6);
  if (Keep) {
    // Kept beyond the assessed list and the counter its callbacks use.
    run->SetOnAssessElement(nullptr);
    run->SetOnProcessElement(nullptr);
    run->AssessedElements = nullptr;
    *Keep = run.release();
  }
  return result;
}

// The beach a node run lays on flat arrays (what the run uses): the
// deposition surface's arrays are made once, as a run makes them when it
// starts; each node run begins on the terrain as built.
struct TArraysRun {
  explicit TArraysRun(TTerrain& ATerrain) : Terrain(ATerrain) {
    Arrays.Load(*Terrain.Surface->Nodes(), *Terrain.Surface->Elements());
    Engine = std::make_unique<TNodeRunArrays>(Arrays);
    Source = Arrays.NodeIndex(Terrain.Seed->Node(0));
  }
  void Restore() {
    for (int32_t n = 0; n < Arrays.NodeCount(); ++n) Engine->SetElevation(n, Terrain.Heights[static_cast<std::size_t>(n)]);
  }
  TResult Run(TBeach& Beach) {
    TVectorFill fill;
    std::vector<TFillResult> bands = Engine->Run(&Beach.Material, Terrain.Centre, Source, 0, &fill);
    TResult result;
    for (const TFillResult& band : bands) result.Volume += band.Data->Fill.Volume;
    FillDataArray::FreeFillResultData(bands);
    result.Runs = Engine->Iterations() + (Engine->Converge() == pcConverged && Beach.Material.RunMasterProile() ? 1 : 0);
    result.Entered = Engine->EnteredCalls();
    result.Length = fill.BeachLengthSubAqueous();
    return result;
  }
  TTerrain& Terrain;
  TDepositionArrays Arrays;
  std::unique_ptr<TNodeRunArrays> Engine;
  int32_t Source = -1;
};

// A linear beach: the general profile at 0.021 from a head of 10 m, the
// beach of 474 m the master profile converges to (one beach run).
constexpr double kLinearSlope = 0.021;
struct TLinearBeach : TBeach {
  TLinearBeach() {
    TProfileLinear& p = *Profiles.GetDataArray(0);
    p.ProfileModel = pmLinear;
    p.Slope = kLinearSlope;
  }
};

// One beach run over the arrays beside the hand loop, in turn. Checked
// first: every node the beach reached in plain view of the discharge point
// (all of them on flat ground) stands where the hand loop puts it, to the
// bit; on flat ground both raise the same nodes and lay the same volume.
void NodeRun(benchmark::State& State, TGround Ground) {
  SetCPUCount(1);
  const int side = static_cast<int>(State.range(0));
  TTerrain terrain(side, Ground);
  TLinearBeach beach;
  TArraysRun arrays(terrain);
  HandBeach::TTin tin;
  tin.Read(*terrain.Surface->Nodes(), *terrain.Surface->Elements());
  HandBeach::TBeach hand(tin);
  const int32_t root = tin.Locate(terrain.Centre.x, terrain.Centre.y);
  if (root < 0 || tin.Corners[static_cast<std::size_t>(root)][0] != arrays.Source) {
    State.SkipWithError("the hand loop's wave starts from another node");
    return;
  }
  const auto handRun = [&] {
    return hand.Run(arrays.Source, terrain.Centre.x, terrain.Centre.y, static_cast<float>(kHead), kLinearSlope, 0);
  };
  TResult result = arrays.Run(beach);
  hand.Reset(terrain.Heights);
  const HandBeach::TFill handFill = handRun();
  int64_t checked = 0;
  for (int32_t n = 0; n < arrays.Arrays.NodeCount(); ++n) {
    if (arrays.Engine->SourceDepth(n) != 0) continue;
    ++checked;
    if (arrays.Engine->Z(n) != hand.Z(n)) {
      State.SkipWithError("the node run and the hand loop raise a node in plain view differently");
      return;
    }
  }
  int64_t raised = 0;
  for (std::size_t n = 0; n < terrain.Heights.size(); ++n)
    if (hand.Z(static_cast<int32_t>(n)) > terrain.Heights[n]) ++raised;
  if (Ground == gFlat && (checked != raised || std::fabs(result.Volume - handFill.Above - handFill.Below) > 1e-9 * result.Volume)) {
    State.SkipWithError("on flat ground the node run and the hand loop raise other nodes or lay another volume");
    return;
  }
  BenchPairs::InTurnTimed(
      State,
      std::string(Ground == gFlat ? "node run on flat ground, " : Ground == gWalls ? "node run behind walls, " : "node run among pillars, ") +
          (side == 708 ? "10^6" : "2.5x10^5") + " triangles",
      [&] {
        arrays.Restore();
        return BenchPairs::ThreadSeconds([&] { result = arrays.Run(beach); });
      },
      [&] {
        hand.Reset(terrain.Heights);
        return BenchPairs::ThreadSeconds([&] { benchmark::DoNotOptimize(handRun()); });
      });
  State.counters["triangles"] = static_cast<double>(terrain.Surface->Elements()->Count());
  State.counters["beach_runs"] = result.Runs;
  State.counters["entered"] = static_cast<double>(result.Entered);
  State.counters["in_view"] = static_cast<double>(checked);
}

static void BM_NodeRunFlat(benchmark::State& State) { NodeRun(State, gFlat); }
static void BM_NodeRunWalls(benchmark::State& State) { NodeRun(State, gWalls); }
static void BM_NodeRunPillars(benchmark::State& State) { NodeRun(State, gPillars); }

// The variable master profile: the slope iteration and the final run with
// the master shape, several beach runs a node run; over the arrays beside
// the same node run over the objects.
static void BM_NodeRunMaster(benchmark::State& State) {
  SetCPUCount(1);
  TTerrain terrain(708, gFlat);
  // A material each: the profiles keep their iterated slopes between runs.
  TBeach beachArrays, beachObjects;
  TArraysRun arrays(terrain);
  TResult ours, objects;
  BenchPairs::InTurnTimed(
      State, "node run, master profile, arrays / objects",
      [&] {
        arrays.Restore();
        return BenchPairs::ThreadSeconds([&] { ours = arrays.Run(beachArrays); });
      },
      [&] {
        terrain.Restore();
        return BenchPairs::ThreadSeconds([&] { objects = RunNode(terrain, beachObjects); });
      });
  State.counters["beach_runs"] = ours.Runs;
  State.counters["length"] = ours.Length;
  if (ours.Length != objects.Length || ours.Runs != objects.Runs) State.SkipWithError("the arrays and the objects differ");
}

// After a node run, the reset its next beach run starts with (what the
// last beach touched) beside the reset of the whole surface.
static void BM_ResetTouchedBesideWhole(benchmark::State& State) {
  SetCPUCount(1);
  TTerrain terrain(708, gFlat);
  TBeach beach;
  TDepositionNodeRun* kept = nullptr;
  RunNode(terrain, beach, &kept);
  std::unique_ptr<TDepositionNodeRun> run(kept);
  double touched = 0, whole = 0;
  for (auto _ : State) {
    // The last beach again, then each reset of it.
    run->ResetPreRunElevations();
    run->RunDeposition();
    run->ResetPreRunElevations();
    touched += BenchPairs::ThreadSeconds([&] { run->ResetRunData(); });
    whole += BenchPairs::ThreadSeconds([&] {
      terrain.Surface->Elements()->InitialiseElementStatus();
      terrain.Surface->InitialiseNodesElements();
    });
  }
  BenchPairs::Record("reset touched / whole surface, 10^6 triangles", touched, whole, State);
}

// A raise's plan area (what the run adds to each raise it stores) over 10^6
// triangles, the nodes raised in rings outward from the centre as a wave
// raises them: every node within Arg % of the terrain's half width; beside
// a hand loop over plain arrays that sums the plan areas of the triangles
// with a raised corner.
static void BM_ChangedArea(benchmark::State& State) {
  SetCPUCount(1);
  TTerrain terrain(708, gFlat);
  TListNodeSurface& nodes = *terrain.Surface->Nodes();
  TListElementSurface& elements = *terrain.Surface->Elements();
  TDepositionArrays arrays;
  arrays.Load(nodes, elements);
  TNodeRunArrays engine(arrays);
  const double half = (terrain.Side - 1) * kSpacing / 2, reach = half * static_cast<double>(State.range(0)) / 100;
  std::vector<std::pair<double, int32_t>> rings;
  for (int32_t n = 0; n < arrays.NodeCount(); ++n) {
    const double d = std::hypot(arrays.X[static_cast<std::size_t>(n)] - half, arrays.Y[static_cast<std::size_t>(n)] - half);
    if (d <= reach) rings.emplace_back(d, n);
  }
  std::sort(rings.begin(), rings.end());
  // The hand loop's arrays: corners and plan positions in list order.
  std::vector<std::array<int32_t, 3>> corners(static_cast<std::size_t>(elements.Count()));
  for (int t = 0; t < elements.Count(); ++t)
    for (int c = 0; c < 3; ++c) corners[static_cast<std::size_t>(t)][static_cast<std::size_t>(c)] = arrays.NodeIndex(elements.GetElement(t)->Node(c));
  std::vector<uint8_t> raised(static_cast<std::size_t>(arrays.NodeCount()));
  double ours = 0, peer = 0, area = 0, hand = 0;
  for (auto _ : State) {
    const int mark = engine.Mark();
    for (const auto& [d, n] : rings) engine.SetElevation(n, arrays.Z[static_cast<std::size_t>(n)] + 1);
    ours += BenchPairs::ThreadSeconds([&] { area = engine.ChangedArea(mark); });
    engine.Restore(mark);
    engine.Release(mark);
    peer += BenchPairs::ThreadSeconds([&] {
      for (const auto& [d, n] : rings) raised[static_cast<std::size_t>(n)] = 1;
      hand = 0;
      for (const std::array<int32_t, 3>& c : corners) {
        if (!raised[static_cast<std::size_t>(c[0])] && !raised[static_cast<std::size_t>(c[1])] && !raised[static_cast<std::size_t>(c[2])]) continue;
        const auto x = [&](int k) { return arrays.X[static_cast<std::size_t>(c[static_cast<std::size_t>(k)])]; };
        const auto y = [&](int k) { return arrays.Y[static_cast<std::size_t>(c[static_cast<std::size_t>(k)])]; };
        hand += std::fabs((x(1) - x(0)) * (y(2) - y(0)) - (x(2) - x(0)) * (y(1) - y(0))) / 2;
      }
      for (const auto& [d, n] : rings) raised[static_cast<std::size_t>(n)] = 0;
    });
  }
  if (std::fabs(area - hand) > 1e-9 * hand) State.SkipWithError("the raise's area and the hand loop's disagree");
  BenchPairs::Record("raise area, 10^6 triangles, " + std::to_string(State.range(0)) + " % reach", ours, peer, State);
}

// The shadow test alone, as a large front meets it: the outer edges it
// collected along ten long walls that run away from the source (2,000 edges
// of 0.2 m each, from 50 m to 450 m), and 2,000 nodes of a front ring at
// 480 m, most of them in plain view; through the index beside the walk over
// every edge.
static void BM_ShadowTest(benchmark::State& State) {
  std::mt19937 random(40);
  std::uniform_real_distribution<double> angle(0, 6.283185307179586);
  std::vector<std::unique_ptr<TNode3D>> nodes;
  const auto node = [&nodes](double x, double y) {
    nodes.push_back(std::make_unique<TNode3D>(TCoOrd(x, y, 0)));
    nodes.back()->InitialiseRunData();
    return nodes.back().get();
  };
  TNode3D* source = node(0, 0);
  TFrontBoundaries edges;
  for (int wall = 0; wall < 10; ++wall) {
    const double a = wall * 0.6283185307179586 + 0.1, c = std::cos(a), s = std::sin(a);
    // A wall 1 m thick: its two faces.
    for (int face = 0; face < 2; ++face)
      for (int k = 0; k < 1000; ++k) {
        const double r0 = 50 + 0.4 * k, r1 = r0 + 0.4, off = face - 0.5;
        edges.Add(std::make_unique<TEdgeConnection>(ctBoundary, node(r0 * c - off * s, r0 * s + off * c),
                                                    node(r1 * c - off * s, r1 * s + off * c)));
      }
  }
  std::vector<TNode3D*> queries;
  for (int i = 0; i < 2000; ++i) {
    const double a = angle(random);
    queries.push_back(node(480 * std::cos(a), 480 * std::sin(a)));
  }
  double ours = 0, peer = 0;
  int shadowed = 0;
  for (auto _ : State) {
    ours += BenchPairs::ThreadSeconds([&] {
      TFrontBoundaryIndex index(edges, source);
      shadowed = 0;
      for (TNode3D* q : queries) shadowed += index.Intersection(q) ? 1 : 0;
    });
    peer += BenchPairs::ThreadSeconds([&] {
      int walked = 0;
      for (TNode3D* q : queries) walked += edges.Intersection(source, q) ? 1 : 0;
      benchmark::DoNotOptimize(walked);
    });
  }
  BenchPairs::Record("shadow test, 2x10^4 edges x 2x10^3 nodes", ours, peer, State);
  State.counters["shadowed"] = shadowed;
}

BENCHMARK(BM_NodeRunFlat)->Arg(354)->Arg(708)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NodeRunWalls)->Arg(708)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NodeRunPillars)->Arg(708)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NodeRunMaster)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ResetTouchedBesideWhole)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChangedArea)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ShadowTest)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace NodeRunBench
