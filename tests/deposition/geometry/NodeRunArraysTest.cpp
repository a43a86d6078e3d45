// The node run over flat arrays against the node run over the objects, on
// twin terrains: the same nodes raised to the same elevations and
// chainages by sources of the same depth, the same run state left on every
// node and triangle, the same triangles assessed in the same order, the
// same beach zones and the same fill, to the bit. The table covers flat
// ground, cones, a hill and pillars that cast shadows, walls with gaps,
// a serpentine of nested rays, rugged random ground, barrier triangles,
// discharge points on a node and off the terrain, master profiles that
// iterate, triangle lists whose order is not the nodes', and fans whose
// centres have many triangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>

#include "deposition/geometry/DepositionArrays.h"
#include "deposition/geometry/NodeRunArrays.h"
#include "deposition/geometry/VectorFill.h"
#include "surface/ElementSurface.h"
#include "tests/deposition/geometry/NodeRunTestSupport.h"

using namespace NodeRunTest;

namespace NodeRunArraysTest {

struct TCase {
  const char* Name;
  // Builds the terrain (called once for each twin).
  std::function<void(TTerrain&)> Build;
  TCoOrd Discharge;
  double Slope;
  double Pond;
  // A variable master profile (A of L = A F^(1/2)) instead of a linear one.
  double MasterA = 0;
  // Triangles whose centroid this holds are barriers.
  std::function<bool(const TCoOrd&)> Barrier = nullptr;
};

double Flat(double, double) { return 0; }

// Rugged ground: random bumps over a gentle bowl.
std::function<double(double, double)> Rugged(unsigned Seed) {
  std::mt19937 random(Seed);
  std::uniform_real_distribution<double> at(0, 120), height(4, 30), width(2, 7);
  std::vector<std::array<double, 4>> bumps;
  for (int i = 0; i < 40; ++i) bumps.push_back({at(random), at(random), height(random), width(random)});
  return [bumps](double x, double y) {
    double z = 0.002 * ((x - 60) * (x - 60) + (y - 60) * (y - 60));
    for (const auto& b : bumps) z += b[2] * std::exp(-((x - b[0]) * (x - b[0]) + (y - b[1]) * (y - b[1])) / (b[3] * b[3]));
    return z;
  };
}

// Walls with gaps across the terrain, two rows of nodes thick.
double Walls(double x, double y) {
  if (std::fabs(x - 40) < 2.1 && !(y > 30 && y < 44)) return 60;
  if (std::fabs(y - 80) < 2.1 && !(x > 70 && x < 84)) return 60;
  if (std::fabs(x - 96) < 2.1 && y > 20) return 60;
  return 0;
}

double Pillars(double x, double y) {
  const auto on = [](double v) { return std::fabs(std::fmod(v + 1000, 24) - 12) < 0.1; };
  return on(x) && on(y) ? 80 : 0;
}

void Serpentine(TTerrain& Terrain) {
  constexpr double pitch = 8;
  Terrain.Grid(15, 100, 2, 0, 0, [](double x, double y) {
    const int wall = static_cast<int>(std::lround(y / pitch));
    if (wall < 1 || wall > 22 || std::fabs(y - wall * pitch) > 0.1) return 0.0;
    return (wall % 2 == 1 ? x < 23 : x > 7) ? 100.0 : 0.0;
  });
}

// The same grid, its triangles listed in a shuffled order and each cell
// cut along a diagonal chosen at random.
void Shuffled(TTerrain& Terrain) {
  std::mt19937 random(7);
  const int n = 31;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) Terrain.Node(i * 4.0, j * 4.0, Rugged(3)(i * 4.0, j * 4.0));
  std::vector<std::array<int, 3>> triangles;
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      const int a = j * n + i, b = a + 1, c = a + n + 1, d = a + n;
      if (random() % 2) {
        triangles.push_back({a, b, c});
        triangles.push_back({a, c, d});
      } else {
        triangles.push_back({a, b, d});
        triangles.push_back({b, c, d});
      }
    }
  std::shuffle(triangles.begin(), triangles.end(), random);
  for (const auto& t : triangles) Terrain.Triangle(t[0], t[1], t[2]);
}

// Cells of 6 m, each a fan of twelve triangles about its centre (its sides
// cut every 2 m), over Ground: nodes of twelve triangles (the centres),
// of eight (the corners) and of four (the rest), where a grid's have six.
std::function<void(TTerrain&)> Fans(std::function<double(double, double)> Ground) {
  return [Ground](TTerrain& Terrain) {
    constexpr int cells = 16, side = 6;
    std::map<std::pair<int, int>, TNode3D*> nodes;
    const auto node = [&](int x, int y) {
      TNode3D*& at = nodes[{x, y}];
      if (!at) at = Terrain.Node(x, y, Ground(x, y));
      return at;
    };
    for (int j = 0; j < cells; ++j)
      for (int i = 0; i < cells; ++i) {
        const int x0 = i * side, y0 = j * side;
        // The cell's side nodes anticlockwise from its lower left corner.
        std::vector<std::pair<int, int>> rim;
        for (int k = 0; k < side; k += 2) rim.emplace_back(x0 + k, y0);
        for (int k = 0; k < side; k += 2) rim.emplace_back(x0 + side, y0 + k);
        for (int k = side; k > 0; k -= 2) rim.emplace_back(x0 + k, y0 + side);
        for (int k = side; k > 0; k -= 2) rim.emplace_back(x0, y0 + k);
        TNode3D* centre = Terrain.Node(x0 + side / 2.0, y0 + side / 2.0, Ground(x0 + side / 2.0, y0 + side / 2.0));
        for (std::size_t k = 0; k < rim.size(); ++k) {
          const auto& [ax, ay] = rim[k];
          const auto& [bx, by] = rim[(k + 1) % rim.size()];
          Terrain.Triangle(centre, node(ax, ay), node(bx, by));
        }
      }
  };
}

std::vector<TCase> Cases() {
  const auto grid = [](double (*Ground)(double, double), int Cells = 60, double Size = 2) {
    return [Ground, Cells, Size](TTerrain& T) { T.Grid(Cells, Cells, Size, 0, 0, Ground); };
  };
  const auto rugged = [](unsigned Seed) {
    return [Seed](TTerrain& T) {
      T.Grid(40, 40, 3, 0, 0, Rugged(Seed), [Seed](double x, double y) { return std::fmod(x * 7 + y * 3 + Seed, 5) < 2.5; });
    };
  };
  std::vector<TCase> cases{
      {"flat ground, beach past every edge", grid(Flat), {61.3, 58.7, 10}, 0.01, 0},
      {"flat ground, a cone split by the pond", grid(Flat), {60.4, 61.1, 8}, 0.2, 3},
      // More triangles than the fill measures in one block, the pond across them.
      {"flat ground, a wide cone split by the pond", grid(Flat, 100, 2), {100.4, 101.1, 8}, 0.05, 3},
      {"a discharge point on a node", grid(Flat), {60, 60, 8}, 0.15, 1},
      {"walls with gaps", grid(Walls), {21, 19, 30}, 0.1, 2},
      {"pillars", grid(Pillars), {61, 59.5, 20}, 0.05, 5},
      {"a serpentine of nested rays", Serpentine, {15, 3, 20}, 0.001, 0},
      {"rugged ground", rugged(1), {55, 62, 25}, 0.08, 8},
      {"rugged ground, another", rugged(2), {30, 80, 30}, 0.05, 12},
      {"rugged ground, a steep beach", rugged(3), {64, 40, 18}, 0.25, 10},
      {"shuffled triangles", Shuffled, {61, 57, 24}, 0.06, 9},
      {"fans of twelve triangles", Fans(Flat), {47.3, 49.6, 10}, 0.02, 2},
      {"fans of twelve triangles over rugged ground", Fans(Rugged(5)), {50, 44, 28}, 0.08, 9},
      {"barrier triangles across the beach", grid(Flat), {40.2, 40.9, 10}, 0.05, 2, 0,
       [](const TCoOrd& c) { return std::fabs(c.x - 60) < 2 && c.y > 20 && c.y < 90; }},
      {"barriers among walls", grid(Walls), {21, 19, 30}, 0.1, 2, 0,
       [](const TCoOrd& c) { return c.x > 60 && c.x < 70 && c.y > 10 && c.y < 30; }},
      {"a master profile that iterates", grid(Flat, 40, 4), {80.5, 79.5, 10}, 0.03, 2, 20},
      {"a master profile over rugged ground", rugged(4), {60, 60, 30}, 0.03, 10, 30},
      {"a discharge point off the terrain", grid(Flat, 10, 5), {-50, -50, 10}, 0.05, 0, 20},
  };
  return cases;
}

void Configure(TBeach& Beach, const TCase& Case) {
  if (Case.MasterA <= 0) return;
  TProfileLinear& p = Beach.General();
  p.ProfileModel = pmMasterVariable;
  p.VariableSlopeData.A = Case.MasterA;
  p.VariableSlopeData.B = 0.5;
  p.VariableSlopeData.MaxIterations = 50;
  p.MasterInterpolate.InterpolateType = piConstant;
  p.MasterInterpolate.Fn = 2;
}

void SetBarriers(TTerrain& Terrain, const TCase& Case) {
  Terrain.Elements().InitialiseElementStatus();
  if (!Case.Barrier) return;
  for (int i = 0; i < Terrain.Elements().Count(); ++i) {
    auto* t = static_cast<TElementSurface*>(Terrain.Elements().Items(i));
    if (Case.Barrier(t->Centroid())) t->SetProcessed(nullptr);
  }
}

// One vector's step on the objects and on the arrays of a twin terrain,
// compared; the rays of the arrays' last beach are added to Rays.
void Compare(const TCase& Case, TNodeRunArrays::TRays& Rays) {
  SCOPED_TRACE(Case.Name);
  TTerrain objects, flat;
  Case.Build(objects);
  Case.Build(flat);
  SetBarriers(objects, Case);
  SetBarriers(flat, Case);

  TBeach beachObjects(Case.Slope), beachFlat(Case.Slope);
  Configure(beachObjects, Case);
  Configure(beachFlat, Case);
  TNodeRunFixture f(objects, beachObjects.Material, Case.Discharge);
  TVectorFill fillObjects;
  std::vector<TFillResult> bandsObjects = f.Run.Run(Case.Pond, &fillObjects);

  flat.Marks();
  TDepositionArrays arrays;
  arrays.Load(flat.Nodes(), flat.Elements());
  TNodeRunArrays engine(arrays);
  engine.ReadBarriers();
  const TElementSurface* seed = flat.At(Case.Discharge.x, Case.Discharge.y);
  const int32_t source = seed ? arrays.NodeIndex(seed->Node(0)) : -1;
  TVectorFill fillFlat;
  std::vector<TFillResult> bandsFlat = engine.Run(&beachFlat.Material, Case.Discharge, source, Case.Pond, &fillFlat);

  EXPECT_EQ(engine.Converge(), f.Run.Converge());
  EXPECT_EQ(engine.Iterations(), f.Run.Iterations());
  int raised = 0, throughRays = 0;
  for (int i = 0; i < objects.Nodes().Count(); ++i) {
    SCOPED_TRACE(i);
    TNode3D* node = objects.At(i);
    const TNodeDepositionData& data = node->RunData();
    ASSERT_EQ(engine.Z(i), node->CoOrd.z);
    ASSERT_EQ(engine.RunElevation(i), data.Elevation);
    ASSERT_EQ(engine.DataSet(i), data.FinalData.DataSet);
    ASSERT_EQ(engine.Chainage(i), data.FinalData.Chainage);
    const int depth = data.FinalData.SourceNode ? SourceDepth(static_cast<TDepositionNodeRun*>(data.FinalData.SourceNode)) : -1;
    ASSERT_EQ(engine.SourceDepth(i), depth);
    ASSERT_EQ(engine.RunState(i), node->RunState);
    ASSERT_EQ(engine.EdgeConnections(i), node->EdgeConnections);
    ASSERT_EQ(engine.BoundaryConnections(i), data.BoundaryConnectionCount());
    ASSERT_EQ(engine.SecondaryCount(i), static_cast<int>(data.SecondaryNodes.size()));
    if (data.FinalData.DataSet) ++raised;
    if (depth > 0) ++throughRays;
  }
  for (int i = 0; i < objects.Elements().Count(); ++i) {
    const auto* t = static_cast<const TElementSurface*>(objects.Elements().Items(i));
    ASSERT_EQ(engine.ProcessedCount(i), t->ElementStatus ? static_cast<int>(t->ElementStatus->DataList.size()) : 0) << i;
  }
  // The same triangles assessed, in the same order (the fill sums in it).
  std::vector<int32_t> assessed;
  for (TElementSurface* t : f.Assessed.Items) assessed.push_back(t->DataIndex());
  EXPECT_EQ(engine.Assessed(), assessed);
  std::vector<int32_t> entered;
  for (TElementSurface* t : f.Entered)
    if (std::find(entered.begin(), entered.end(), t->DataIndex()) == entered.end()) entered.push_back(t->DataIndex());
  EXPECT_EQ(engine.Entered(), entered);
  EXPECT_EQ(engine.EnteredCalls(), static_cast<int64_t>(f.Entered.size()));

  ASSERT_EQ(bandsFlat.size(), bandsObjects.size());
  for (std::size_t b = 0; b < bandsFlat.size(); ++b) {
    EXPECT_EQ(bandsFlat[b].Data->Fill.Volume, bandsObjects[b].Data->Fill.Volume) << b;
    EXPECT_EQ(bandsFlat[b].Data->Fill.AreaPlan, bandsObjects[b].Data->Fill.AreaPlan) << b;
    EXPECT_EQ(bandsFlat[b].Data->Cut.Volume, bandsObjects[b].Data->Cut.Volume) << b;
    EXPECT_EQ(bandsFlat[b].Data->Cut.AreaPlan, bandsObjects[b].Data->Cut.AreaPlan) << b;
    EXPECT_EQ(bandsFlat[b].Data->Fill.AreaSlopeBase, bandsObjects[b].Data->Fill.AreaSlopeBase) << b;
    EXPECT_EQ(bandsFlat[b].Data->Fill.AreaSlopeModel, bandsObjects[b].Data->Fill.AreaSlopeModel) << b;
    EXPECT_EQ(bandsFlat[b].Data->AreaSlopeBase, bandsObjects[b].Data->AreaSlopeBase) << b;
    EXPECT_EQ(bandsFlat[b].Data->AreaSlopeModel, bandsObjects[b].Data->AreaSlopeModel) << b;
  }
  EXPECT_EQ(fillFlat.ComplexBeachData() != nullptr, fillObjects.ComplexBeachData() != nullptr);
  if (fillFlat.ComplexBeachData() && fillObjects.ComplexBeachData()) {
    EXPECT_EQ(fillFlat.BeachLengthSubAqueous(), fillObjects.BeachLengthSubAqueous());
  }
  FillDataArray::FreeFillResultData(bandsObjects);
  FillDataArray::FreeFillResultData(bandsFlat);
  ::testing::Test::RecordProperty(std::string(Case.Name) + ": raised, through rays",
                 std::to_string(raised) + ", " + std::to_string(throughRays));
  Rays.Rays += engine.Rays().Rays;
  Rays.Expansions += engine.Rays().Expansions;
  Rays.NoSide += engine.Rays().NoSide;
}

}  // namespace NodeRunArraysTest

using namespace NodeRunArraysTest;

TEST(NodeRunArrays, TheSameBeachAsTheObjectsToTheBit) {
  TNodeRunArrays::TRays rays;
  for (const TCase& c : Cases()) Compare(c, rays);
  // The table reaches every kind of ray.
  EXPECT_GT(rays.Rays, 100);
  EXPECT_GT(rays.Expansions, 0);
  EXPECT_GT(rays.NoSide, 0);
}

TEST(NodeRunArrays, ArraysHoldTheSurfaceAsItsObjects) {
  TTerrain terrain;
  Shuffled(terrain);
  TDepositionArrays arrays;
  arrays.Load(terrain.Nodes(), terrain.Elements());
  ASSERT_EQ(arrays.NodeCount(), terrain.Nodes().Count());
  ASSERT_EQ(arrays.TriangleCount(), terrain.Elements().Count());
  for (int i = 0; i < terrain.Nodes().Count(); ++i) {
    TNode3D* node = terrain.At(i);
    ASSERT_EQ(arrays.NodeIndex(node), i);
    ASSERT_EQ(arrays.Z[static_cast<std::size_t>(i)], node->CoOrd.z);
    std::vector<int32_t> links;
    for (TNodeContainer* e : node->Elements) links.push_back(static_cast<TElementSurface*>(e)->DataIndex());
    const std::span<const int32_t> held = arrays.NodeTriangles(i);
    ASSERT_EQ(std::vector<int32_t>(held.begin(), held.end()), links) << "a node's triangles in the order of its links";
  }
  for (int t = 0; t < terrain.Elements().Count(); ++t) {
    const auto* e = static_cast<const TElementSurface*>(terrain.Elements().Items(t));
    for (int k = 0; k < 3; ++k) ASSERT_EQ(arrays.Corners[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)], e->Node(k)->DataIndex());
  }
  // Positions a caller renumbered are found by identity.
  terrain.At(5)->SetDataIndex(-1);
  terrain.Elements().Items(9)->SetDataIndex(3);
  arrays.Load(terrain.Nodes(), terrain.Elements());
  EXPECT_EQ(arrays.NodeIndex(terrain.At(5)), 5);
  EXPECT_EQ(arrays.TriangleIndex(static_cast<TElementSurface*>(terrain.Elements().Items(9))), 9);
  EXPECT_EQ(arrays.TriangleIndex(static_cast<TElementSurface*>(terrain.Elements().Items(3))), 3);
  const std::span<const int32_t> held = arrays.NodeTriangles(5);
  for (std::size_t k = 0; k < held.size(); ++k)
    EXPECT_EQ(arrays.TriangleObjects[static_cast<std::size_t>(held[k])], terrain.At(5)->Elements[k]);
  // Numbers others give or clear after the load (a view's index buffer
  // clears every node's; an export numbers the triangles it writes) do not
  // lose an object.
  terrain.Nodes().ClearDataIndex();
  for (int t = 0; t < terrain.Elements().Count(); ++t) terrain.Elements().Items(t)->SetDataIndex(t % 2 ? -1 : t / 2);
  for (int i = 0; i < terrain.Nodes().Count(); ++i) ASSERT_EQ(arrays.NodeIndex(terrain.At(i)), i) << i;
  for (int t = 0; t < terrain.Elements().Count(); ++t)
    ASSERT_EQ(arrays.TriangleIndex(static_cast<TElementSurface*>(terrain.Elements().Items(t))), t) << t;
  for (int t = 0; t < terrain.Elements().Count(); ++t) terrain.Elements().Items(t)->SetDataIndex(-1);
  EXPECT_EQ(arrays.NodeIndex(terrain.At(7)), 7) << "no number left on the node or its triangles";
  EXPECT_EQ(arrays.TriangleIndex(static_cast<TElementSurface*>(terrain.Elements().Items(4))), 4);
  TNode3D stranger(TCoOrd(1, 2, 3));
  EXPECT_EQ(arrays.NodeIndex(&stranger), -1);
}

// An engine that has made many Runs answers a Run as a fresh engine does:
// nothing the earlier Runs left on a node or triangle (sources, marks, run
// data, the nodes listed as touched) counts, the barriers stay, and the
// fill comes out the same, across the point where the engine's count of
// its Runs starts again. Between Runs the terrain goes back to its own
// elevations and the discharge point moves.
TEST(NodeRunArrays, ARunAfterManyAnswersAsAFreshEngine) {
  TTerrain terrain;
  terrain.Grid(30, 30, 2, 0, 0, Pillars);
  TCase barriers{"", nullptr, {}, 0, 0};
  barriers.Barrier = [](const TCoOrd& c) { return c.x > 40 && c.x < 44 && c.y > 10 && c.y < 30; };
  SetBarriers(terrain, barriers);
  TDepositionArrays arrays;
  arrays.Load(terrain.Nodes(), terrain.Elements());
  TNodeRunArrays engine(arrays);
  engine.ReadBarriers();
  TBeach beach(0.05);
  const std::array<TCoOrd, 2> discharges{TCoOrd(31, 29.5, 12), TCoOrd(15.3, 44.1, 9)};
  const auto sourceOf = [&](const TCoOrd& Discharge) {
    const TElementSurface* seed = terrain.At(Discharge.x, Discharge.y);
    return seed ? arrays.NodeIndex(seed->Node(0)) : -1;
  };
  for (int run = 0; run < 300; ++run) {
    const TCoOrd& discharge = discharges[static_cast<std::size_t>(run % 2)];
    for (int32_t n = 0; n < arrays.NodeCount(); ++n) engine.SetElevation(n, terrain.At(n)->CoOrd.z);
    std::vector<TFillResult> bands = engine.Run(&beach.Material, discharge, sourceOf(discharge), 3, nullptr);
    if (run > 2 && (run < 250 || run > 262) && run < 297) {
      FillDataArray::FreeFillResultData(bands);
      continue;
    }
    SCOPED_TRACE(run);
    TDepositionArrays freshArrays;
    freshArrays.Load(terrain.Nodes(), terrain.Elements());
    TNodeRunArrays fresh(freshArrays);
    fresh.ReadBarriers();
    std::vector<TFillResult> freshBands = fresh.Run(&beach.Material, discharge, sourceOf(discharge), 3, nullptr);
    ASSERT_EQ(bands.size(), freshBands.size());
    for (std::size_t b = 0; b < bands.size(); ++b) {
      EXPECT_EQ(bands[b].Data->Fill.Volume, freshBands[b].Data->Fill.Volume) << b;
      EXPECT_EQ(bands[b].Data->Fill.AreaPlan, freshBands[b].Data->Fill.AreaPlan) << b;
      EXPECT_EQ(bands[b].Data->Cut.Volume, freshBands[b].Data->Cut.Volume) << b;
      EXPECT_EQ(bands[b].Data->AreaSlopeBase, freshBands[b].Data->AreaSlopeBase) << b;
    }
    FillDataArray::FreeFillResultData(bands);
    FillDataArray::FreeFillResultData(freshBands);
    ASSERT_EQ(engine.Assessed(), fresh.Assessed());
    ASSERT_EQ(engine.Entered(), fresh.Entered());
    ASSERT_EQ(engine.EnteredCalls(), fresh.EnteredCalls());
    for (int32_t t = 0; t < arrays.TriangleCount(); ++t) {
      ASSERT_EQ(engine.ProcessedCount(t), fresh.ProcessedCount(t)) << t;
      ASSERT_EQ(engine.Barrier(t), fresh.Barrier(t)) << t;
    }
    for (int32_t n = 0; n < arrays.NodeCount(); ++n) {
      ASSERT_EQ(engine.Z(n), fresh.Z(n)) << n;
      ASSERT_EQ(engine.SourceDepth(n), fresh.SourceDepth(n)) << n;
      ASSERT_EQ(engine.RunElevation(n), fresh.RunElevation(n)) << n;
      ASSERT_EQ(engine.DataSet(n), fresh.DataSet(n)) << n;
      ASSERT_EQ(engine.Chainage(n), fresh.Chainage(n)) << n;
      ASSERT_EQ(engine.RunState(n), fresh.RunState(n)) << n;
      ASSERT_EQ(engine.SecondaryCount(n), fresh.SecondaryCount(n)) << n;
    }
    ASSERT_EQ(engine.TouchedNodes(), fresh.TouchedNodes());
  }
}

// A window run starts with the nodes' numbers cleared by a view's index
// buffer and the triangles' still in place: the arrays are found through
// the nodes' links, and hold what a load with every number gives.
TEST(NodeRunArrays, LoadedWithNodeNumbersClearedAsWithThem) {
  TTerrain terrain;
  Shuffled(terrain);
  TDepositionArrays numbered;
  numbered.Load(terrain.Nodes(), terrain.Elements());
  terrain.Nodes().ClearDataIndex();
  TDepositionArrays cleared;
  cleared.Load(terrain.Nodes(), terrain.Elements());
  EXPECT_EQ(cleared.NodeObjects, numbered.NodeObjects);
  EXPECT_EQ(cleared.TriangleObjects, numbered.TriangleObjects);
  EXPECT_EQ(cleared.Corners, numbered.Corners);
  EXPECT_EQ(cleared.First, numbered.First);
  EXPECT_EQ(cleared.Triangles, numbered.Triangles);
  EXPECT_EQ(cleared.Z, numbered.Z);
  for (int i = 0; i < terrain.Nodes().Count(); ++i) ASSERT_EQ(cleared.NodeIndex(terrain.At(i)), i) << i;
  TNode3D stranger(TCoOrd(1, 2, 3));
  EXPECT_EQ(cleared.NodeIndex(&stranger), -1);
}

// The raise's area off the arrays (the triangles with a corner changed
// since a mark, summed in list order) is what the objects answer with the
// lift elevations set at the mark, whether the raise is a few nodes (read
// off their triangle lists) or much of the terrain (read in list order);
// on triangles listed in an order that is not the nodes'. A node changed
// and set back, or changed before the mark, does not count.
TEST(NodeRunArrays, ChangedAreaIsTheObjectsLiftArea) {
  struct TRaise {
    const char* Name;
    // Node i rises by Rise(i) (0: stays).
    std::function<double(int)> Rise;
  };
  const std::vector<TRaise> raises = {
      {"one node", [](int i) { return i == 500 ? 0.7 : 0.0; }},
      {"a corner node", [](int i) { return i == 0 ? 1e-3 : 0.0; }},
      {"every third node", [](int i) { return i % 3 == 0 ? 0.25 : 0.0; }},
      {"the west half", [](int i) { return i % 31 < 15 ? 2.0 : 0.0; }},
      {"a rise below the sameness tolerance", [](int i) { return i == 7 ? 1e-13 : 0.0; }},
  };
  for (const TRaise& raise : raises) {
    SCOPED_TRACE(raise.Name);
    TTerrain terrain;
    Shuffled(terrain);
    TDepositionArrays arrays;
    arrays.Load(terrain.Nodes(), terrain.Elements());
    TNodeRunArrays engine(arrays);
    // A change before the mark does not count.
    engine.SetElevation(11, arrays.Z[11] + 5);
    terrain.At(11)->CoOrd.z = arrays.Z[11] + 5;
    const int mark = engine.Mark();
    terrain.Nodes().SetLiftElevations();
    for (int i = 0; i < terrain.Nodes().Count(); ++i) {
      if (raise.Rise(i) == 0) continue;
      const double z = terrain.At(i)->CoOrd.z + raise.Rise(i);
      engine.SetElevation(i, z);
      terrain.At(i)->CoOrd.z = z;
    }
    // Changed and set back.
    const double back = terrain.At(40)->CoOrd.z;
    engine.SetElevation(40, back + 3);
    engine.SetElevation(40, back);
    std::vector<int32_t> expected;
    for (int t = 0; t < terrain.Elements().Count(); ++t)
      if (static_cast<TElementSurface*>(terrain.Elements().Items(t))->LiftElevationChanged()) expected.push_back(t);
    EXPECT_EQ(engine.ChangedTriangles(mark), expected);
    EXPECT_EQ(engine.ChangedArea(mark), terrain.Elements().AreaFromNodeList());
    // Asked again, the same (the marks the answer left behind are cleared).
    EXPECT_EQ(engine.ChangedTriangles(mark), expected);
    // A next raise over other triangles: the areas kept from the first
    // answer serve it, and triangles not asked for before are worked out.
    const int next = engine.Mark();
    terrain.Nodes().SetLiftElevations();
    for (int i = 1; i < terrain.Nodes().Count(); i += 5) {
      const double z = terrain.At(i)->CoOrd.z + 0.5;
      engine.SetElevation(i, z);
      terrain.At(i)->CoOrd.z = z;
    }
    EXPECT_EQ(engine.ChangedArea(next), terrain.Elements().AreaFromNodeList());
  }
}

// The elevations changed reach their node objects, whether few nodes
// changed (written in the order they changed) or most (written in list
// order); a node changed twice ends at its last elevation, and one not
// changed keeps its own.
TEST(NodeRunArrays, WriteBackSetsTheChangedNodesObjects) {
  struct TCase {
    const char* Name;
    bool (*Changes)(int);
  };
  const TCase cases[] = {
      {"a few nodes", [](int i) { return i % 97 == 3; }},
      {"most nodes", [](int i) { return i % 10 != 0; }},
      {"every node", [](int) { return true; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTerrain terrain;
    Shuffled(terrain);
    TDepositionArrays arrays;
    arrays.Load(terrain.Nodes(), terrain.Elements());
    TNodeRunArrays engine(arrays);
    const int count = terrain.Nodes().Count();
    std::vector<double> expected(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      expected[static_cast<std::size_t>(i)] = terrain.At(i)->CoOrd.z;
      if (!c.Changes(i)) continue;
      engine.SetElevation(i, terrain.At(i)->CoOrd.z + 9);
      engine.SetElevation(i, terrain.At(i)->CoOrd.z + 1 + i * 1e-3);
      expected[static_cast<std::size_t>(i)] = terrain.At(i)->CoOrd.z + 1 + i * 1e-3;
    }
    engine.WriteBack();
    for (int i = 0; i < count; ++i) ASSERT_EQ(terrain.At(i)->CoOrd.z, expected[static_cast<std::size_t>(i)]) << i;
    // Written once: objects set by others since are left alone by a
    // WriteBack with nothing changed.
    terrain.At(5)->CoOrd.z = -1;
    engine.WriteBack();
    EXPECT_EQ(terrain.At(5)->CoOrd.z, -1);
  }
}
