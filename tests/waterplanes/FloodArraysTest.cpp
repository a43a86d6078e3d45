// The flood on flat arrays against the flood on the objects (TFrontNodesProcess
// with the plane's node test): the same triangles in the same order, the
// same node states left behind, and so the same plane, whose volumes, areas
// and outline are compared to the bit with a plane copied the objects' way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/PolyLine.h"
#include "surface/FillData.h"
#include "surface/ListEdge2D.h"
#include "tests/waterplanes/PlaneTestSupport.h"
#include "waterplanes/Front.h"
#include "waterplanes/SurfacePlaneVol.h"

using namespace PlaneTest;

namespace {

constexpr int kFlag = FlagPlaneSeed;

struct TFloodCase {
  const char* Name;
  std::function<void(TTerrain&)> Make;
  double Level;
  // Plan points of the seeds, flooded one after another on one terrain.
  std::vector<std::pair<double, double>> Seeds;
  // The run's pond callbacks: a flooded triangle is flagged, a flagged one
  // refused (each region flooded once).
  bool PondFlags = false;
  // Every seventh triangle is a barrier before each flood.
  bool Barriers = false;
  // Node and triangle numbers that do not lead to the objects.
  bool Renumbered = false;
  // Nodes left suspended or on a front by an earlier walk.
  bool RunStates = false;
};

double Bumps(double x, double y) { return 2 + std::sin(1.3 * x) * std::cos(0.7 * y) + 0.05 * x; }

// The terrain's state a flood leaves, by list position.
struct TAfter {
  std::vector<int> Reports;  // triangle positions, each report
  std::vector<int> States, Processors;
  std::vector<bool> RunData;
};

void Prepare(TTerrain& Terrain, const TFloodCase& Case) {
  Case.Make(Terrain);
  Terrain.Marks();
  Terrain.Elements().InitialiseElementStatus();
  if (Case.RunStates)
    for (int i = 0; i < Terrain.Nodes().Count(); i += 7) Terrain.At(i)->RunState = i % 2 ? rsSuspended : rsFront;
  if (Case.Renumbered) {
    for (int i = 0; i < Terrain.Nodes().Count(); i += 3) Terrain.At(i)->SetDataIndex(i % 2 ? -1 : 0);
    for (int i = 0; i < Terrain.Elements().Count(); i += 4) Terrain.Elements().GetElement(i)->SetDataIndex(i % 3 ? 1 : -1);
  }
}

void SetBarriers(TTerrain& Terrain) {
  Terrain.Elements().InitialiseElementStatus();
  for (int i = 3; i < Terrain.Elements().Count(); i += 7) Terrain.Elements().GetElement(i)->SetProcessed(nullptr);
}

TAfter After(TTerrain& Terrain, std::vector<TElementSurface*> Reported) {
  std::unordered_map<const void*, int> position;
  for (int i = 0; i < Terrain.Nodes().Count(); ++i) position[Terrain.At(i)] = i;
  for (int i = 0; i < Terrain.Elements().Count(); ++i) position[Terrain.Elements().GetElement(i)] = i;
  TAfter after;
  for (TElementSurface* t : Reported) after.Reports.push_back(position.at(t));
  for (int i = 0; i < Terrain.Nodes().Count(); ++i) {
    TNode3D* node = Terrain.At(i);
    after.States.push_back(node->RunState);
    after.RunData.push_back(node->HasRunData());
    const TNode3D* processor = node->HasRunData() ? node->RunData().ProcessorNode : nullptr;
    after.Processors.push_back(processor ? position.at(processor) : -1);
  }
  return after;
}

// The flood on the objects, as the plane made it before the arrays: each
// seed's reached triangles (each once, in order) beside the reports.
TAfter ObjectFloods(TTerrain& Terrain, const TFloodCase& Case, std::vector<std::vector<TElementSurface*>>& Reached) {
  std::vector<TElementSurface*> reports;
  for (const auto& [x, y] : Case.Seeds) {
    if (Case.Barriers) SetBarriers(Terrain);
    TElementSurface* seed = Terrain.At(x, y);
    std::vector<TElementSurface*>& reached = Reached.emplace_back();
    Terrain.Elements().InitialiseElementStatus();
    {
      TFrontNodesProcess front(Terrain.Surface.get());
      const double level = Case.Level;
      front.ProcessFront(
          seed, [level](TNode3D* n) { return n->CoOrd.z <= level; },
          Case.PondFlags ? TFrontElementValid([](TElementSurface* t) { return !t->GetFlagVal(kFlag); }) : nullptr,
          [&](TElementSurface* t) {
            reports.push_back(t);
            if (std::find(reached.begin(), reached.end(), t) == reached.end()) reached.push_back(t);
            if (Case.PondFlags) t->SetFlagVal(kFlag, true);
          });
    }
    Terrain.Surface->ClearElementStatus();
    seed->SetFlag(kFlag, true);
  }
  return After(Terrain, reports);
}

TAfter PlaneFloods(TTerrain& Terrain, const TFloodCase& Case, std::vector<std::shared_ptr<TSurfacePlaneVol>>& Planes) {
  std::vector<TElementSurface*> reports;
  for (const auto& [x, y] : Case.Seeds) {
    if (Case.Barriers) SetBarriers(Terrain);
    auto plane = std::make_shared<TSurfacePlaneVol>(Colours);
    plane->SetOnSetPlaneElement([&](TElementSurface* t) {
      reports.push_back(t);
      if (Case.PondFlags) t->SetFlagVal(kFlag, true);
    });
    if (Case.PondFlags) plane->SetOnIsElementValid([](TElementSurface* t) { return !t->GetFlagVal(kFlag); });
    plane->Generate(Case.Level, Terrain.At(x, y), Terrain.Surface.get());
    Planes.push_back(plane);
  }
  return After(Terrain, reports);
}

bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The plane's triangles against the objects' flood copied through a hash
// of nodes, as the plane once did, and its answers against that copy's.
void ComparePlane(TSurfacePlaneVol& Plane, const std::vector<TElementSurface*>& Reached, double Level,
                  const std::string& Where) {
  TListElementPlane& flat = *Plane.GetPlaneElementList();
  if (Reached.empty()) {
    EXPECT_EQ(flat.Count(), 0) << Where;
    return;
  }
  TSurfacePlaneVol copy(Colours);
  TListNode3D& nodes = *copy.GetNodes();
  TListElementPlane& elements = *copy.GetPlaneElementList();
  std::map<const TNode3D*, TNode3D*> copies;
  for (const TElementSurface* t : Reached)
    for (int k = 0; k < 3; ++k)
      if (!copies.count(t->Node(k))) copies[t->Node(k)] = static_cast<TNode3D*>(nodes.Add(t->Node(k)->CoOrd));
  for (const TElementSurface* t : Reached) elements.Add(copies[t->Node(0)], copies[t->Node(1)], copies[t->Node(2)]);
  copy.SetElevationPlane(Level);
  copy.SetElevationPlaneMax(Level);

  ASSERT_EQ(flat.Count(), elements.Count()) << Where;
  ASSERT_EQ(Plane.GetNodes()->Count(), nodes.Count()) << Where;
  for (int i = 0; i < nodes.Count(); ++i)
    ASSERT_TRUE(Plane.GetNodes()->GetNode(i)->CoOrd == nodes.GetNode(i)->CoOrd) << Where << ", plane node " << i;
  for (int i = 0; i < flat.Count(); ++i)
    for (int k = 0; k < 3; ++k)
      ASSERT_EQ(flat.GetElement(i)->Node(k)->DataIndex(), elements.GetElement(i)->Node(k)->DataIndex())
          << Where << ", triangle " << i;
  // The kept boundary, edge by edge, in its order.
  const TTwoDEdgeList& kept = *flat.BoundaryEdgeList;
  const TTwoDEdgeList& toggled = *elements.BoundaryEdgeList;
  ASSERT_EQ(kept.Count(), toggled.Count()) << Where;
  EXPECT_EQ(kept.Closed(), toggled.Closed()) << Where;
  for (int i = 0; i < kept.Count(); ++i)
    for (int k = 0; k < 2; ++k)
      ASSERT_EQ(kept.Edge(i)->GetNode(k)->DataIndex(), toggled.Edge(i)->GetNode(k)->DataIndex())
          << Where << ", boundary edge " << i;
  for (const double at : {Level, Level - 0.37, Level + 0.1}) {
    const auto a = Plane.GetPlaneFill(at), b = copy.GetPlaneFill(at);
    EXPECT_TRUE(Same(a->Fill.Volume, b->Fill.Volume)) << Where << " at " << at;
    EXPECT_TRUE(Same(a->Fill.AreaPlan, b->Fill.AreaPlan)) << Where << " at " << at;
    EXPECT_TRUE(Same(a->Fill.AreaSlopeBase, b->Fill.AreaSlopeBase)) << Where << " at " << at;
  }
  const auto lines = Plane.GetBoundary(), expected = copy.GetBoundary();
  ASSERT_EQ(lines->Count(), expected->Count()) << Where;
  for (int i = 0; i < lines->Count(); ++i) {
    const TPolyLine& a = *lines->Items(i);
    const TPolyLine& b = *expected->Items(i);
    ASSERT_EQ(a.Count(), b.Count()) << Where << ", outline " << i;
    for (int k = 0; k < a.Count(); ++k) EXPECT_TRUE(a[k] == b[k]) << Where << ", outline " << i << " point " << k;
  }
}

std::vector<TFloodCase> FloodCases() {
  const auto bumps = [](TTerrain& t) { t.Grid(14, 11, 1.7, 0.3, -0.2, Bumps); };
  // A node's own elevation, found on a terrain made for it.
  TTerrain probe;
  bumps(probe);
  const double onNode = probe.At(40)->CoOrd.z;
  // A level plateau at 0.35 (no single-precision number) ringed by higher
  // ground, with a deeper pit inside: water exactly at the plateau's level.
  const auto plateau = [](TTerrain& t) {
    t.Grid(12, 12, 1, 0, 0, [](double x, double y) {
      const double r = std::hypot(x - 6, y - 6);
      return r < 1.5 ? 0.1 * r : r < 4.5 ? 0.35 : 0.35 + 0.21 * (r - 4.5);
    });
  };
  // A bowl with an island: the outline has a hole.
  const auto island = [](TTerrain& t) {
    t.Grid(16, 16, 2.5, -20, -20, [](double x, double y) {
      const double r = std::hypot(x, y);
      return r < 6 ? 3.3 - 0.4 * r : 0.031 * r * r;
    });
  };
  // Two basins: a seed in each, the second flood meeting the first's flags.
  const auto basins = [](TTerrain& t) {
    t.Grid(20, 8, 1, 0, 0, [](double x, double y) { return 1.1 - std::sin(x * 0.3141592653589793) * 0.9 + 0.01 * y; });
  };
  // A bad TIN: one side held by three triangles (the boundary toggles it
  // out, in and out again... and keeps it).
  const auto fin = [bumps](TTerrain& t) {
    bumps(t);
    t.Elements().Add(t.At(21), t.At(20), t.At(35));
  };
  const std::vector<TFloodCase> cases = {
      {"bumps below a level that is no float", bumps, 2.1, {{5.1, 3.3}}},
      {"bumps at a node's own elevation", bumps, onNode, {{5.1, 3.3}, {20.0, 15.0}}},
      {"plateau exactly at the level", plateau, 0.35, {{6.2, 6.1}}},
      {"pyramid rings on the level", [](TTerrain& t) { PyramidPit(t); }, 15, {{1, 2}}},
      {"pyramid between rings", [](TTerrain& t) { PyramidPit(t); }, 17.3000000001, {{-3, 2}}},
      {"island makes a hole", island, 2.3, {{9.5, 0.5}}},
      {"pond flags over two basins", basins, 0.77, {{5.2, 4.1}, {15.3, 4.4}, {5.6, 2.2}}, true},
      {"barriers", bumps, 2.6, {{5.1, 3.3}}, false, true},
      {"numbers that do not lead to the objects", bumps, 2.4, {{5.1, 3.3}, {12.0, 6.0}}, true, false, true},
      {"nodes left suspended or on a front", bumps, 2.4, {{5.1, 3.3}}, false, false, false, true},
      {"a seed with no wet corner", bumps, -5, {{5.1, 3.3}}},
      {"a side held by three triangles", fin, 3.6, {{5.1, 3.3}}},
  };
  return cases;
}

TEST(FloodArrays, FloodsAsTheObjectsDo) {
  for (const TFloodCase& c : FloodCases()) {
    TTerrain objects, arrays;
    Prepare(objects, c);
    Prepare(arrays, c);
    std::vector<std::vector<TElementSurface*>> reached;
    std::vector<std::shared_ptr<TSurfacePlaneVol>> planes;
    const TAfter expected = ObjectFloods(objects, c, reached);
    const TAfter got = PlaneFloods(arrays, c, planes);
    ASSERT_FALSE(expected.Reports.empty()) << c.Name;
    EXPECT_EQ(got.Reports, expected.Reports) << c.Name;
    EXPECT_EQ(got.States, expected.States) << c.Name;
    EXPECT_EQ(got.Processors, expected.Processors) << c.Name;
    EXPECT_EQ(got.RunData, expected.RunData) << c.Name;
    for (std::size_t i = 0; i < planes.size(); ++i)
      ComparePlane(*planes[i], reached[i], c.Level, std::string(c.Name) + ", seed " + std::to_string(i));
  }
}

// A flood for the volume alone (a pond's capacity) reports the triangles
// Generate reports, leaves the terrain as Generate does, and answers the
// volume the generated plane holds, to the bit.
TEST(FloodArrays, FloodVolumeIsTheGeneratedPlanesVolume) {
  for (const TFloodCase& c : FloodCases()) {
    TTerrain generated, measured;
    Prepare(generated, c);
    Prepare(measured, c);
    std::vector<std::shared_ptr<TSurfacePlaneVol>> planes;
    const TAfter expected = PlaneFloods(generated, c, planes);
    std::vector<TElementSurface*> reports;
    std::vector<double> volumes;
    for (const auto& [x, y] : c.Seeds) {
      if (c.Barriers) SetBarriers(measured);
      TSurfacePlaneVol plane(Colours);
      plane.SetOnSetPlaneElement([&](TElementSurface* t) {
        reports.push_back(t);
        if (c.PondFlags) t->SetFlagVal(kFlag, true);
      });
      if (c.PondFlags) plane.SetOnIsElementValid([](TElementSurface* t) { return !t->GetFlagVal(kFlag); });
      volumes.push_back(plane.FloodVolume(c.Level, measured.At(x, y), measured.Surface.get()));
      EXPECT_EQ(plane.GetPlaneElementList()->Count(), 0) << c.Name << ": nothing kept";
    }
    const TAfter got = After(measured, reports);
    EXPECT_EQ(got.Reports, expected.Reports) << c.Name;
    EXPECT_EQ(got.States, expected.States) << c.Name;
    EXPECT_EQ(got.Processors, expected.Processors) << c.Name;
    for (int i = 0; i < measured.Elements().Count(); ++i)
      EXPECT_EQ(measured.Elements().GetElement(i)->GetFlagVal(kFlag),
                generated.Elements().GetElement(i)->GetFlagVal(kFlag))
          << c.Name << ", triangle " << i;
    ASSERT_EQ(volumes.size(), planes.size()) << c.Name;
    for (std::size_t i = 0; i < planes.size(); ++i)
      EXPECT_TRUE(Same(volumes[i], planes[i]->MaxVolume())) << c.Name << ", seed " << i << ": " << volumes[i] << " and "
                                                            << planes[i]->MaxVolume();
  }
}

// The flood reads barriers and writes no status: a triangle without one is
// given none, a barrier stays one, and a flood costs the water it reaches.
TEST(FloodArrays, LeavesTheTrianglesStatusesAsTheyWere) {
  TTerrain t;
  t.Grid(14, 11, 1.7, 0.3, -0.2, Bumps);
  t.Marks();
  TListElementSurface& elements = t.Elements();
  const std::vector<int> barriers = {3, 10, 17, 24, 31};
  for (const int i : barriers) {
    elements.GetElement(i)->ElementStatus.Make();
    elements.GetElement(i)->SetProcessed(nullptr);
  }
  const auto plane = std::make_shared<TSurfacePlaneVol>(Colours);
  ASSERT_TRUE(plane->Generate(2.6, t.At(5.1, 3.3), t.Surface.get()));
  for (int i = 0; i < elements.Count(); ++i) {
    const TElementSurface* e = elements.GetElement(i);
    if (std::find(barriers.begin(), barriers.end(), i) != barriers.end())
      EXPECT_TRUE(e->IsBarrier()) << i;
    else
      EXPECT_EQ(e->ElementStatus, nullptr) << i;
  }
}

// A plane keeps its flood's water until its lists are asked for: what it
// answers before they are made is what it answers after, to the bit, and
// the lists made late are the ones made at once. A second flood into the
// same plane comes after the first's triangles.
TEST(FloodArrays, TheWaterAnswersAsTheListsMadeFromIt) {
  for (const TFloodCase& c : FloodCases()) {
    TTerrain terrain;
    Prepare(terrain, c);
    std::vector<std::shared_ptr<TSurfacePlaneVol>> planes;
    PlaneFloods(terrain, c, planes);
    for (std::size_t i = 0; i < planes.size(); ++i) {
      TSurfacePlaneVol& plane = *planes[i];
      const std::string where = std::string(c.Name) + ", seed " + std::to_string(i);
      const bool nodes = plane.HasNodes(), triangles = plane.HasElements(), null = plane.IsNull();
      const int count = plane.GetCount();
      std::vector<std::unique_ptr<TFillData>> before;
      const std::vector<double> levels = {c.Level, c.Level - 0.37, c.Level + 0.1, c.Level - 100};
      for (const double at : levels) before.push_back(plane.GetPlaneFill(at));
      const double volume = plane.MaxVolume();
      // The lists made now.
      const TListElementPlane& made = *plane.GetPlaneElementList();
      EXPECT_EQ(nodes, plane.GetNodes()->Count() > 0) << where;
      EXPECT_EQ(triangles, made.Count() > 0) << where;
      EXPECT_EQ(null, plane.GetNodes()->Count() == 0) << where;
      EXPECT_EQ(count, plane.GetNodes()->Count()) << where;
      for (std::size_t k = 0; k < levels.size(); ++k) {
        const auto after = plane.GetPlaneFill(levels[k]);
        EXPECT_TRUE(Same(before[k]->Fill.Volume, after->Fill.Volume)) << where << " at " << levels[k];
        EXPECT_TRUE(Same(before[k]->Fill.AreaPlan, after->Fill.AreaPlan)) << where << " at " << levels[k];
        EXPECT_TRUE(Same(before[k]->Fill.AreaSlopeBase, after->Fill.AreaSlopeBase)) << where << " at " << levels[k];
        EXPECT_TRUE(Same(before[k]->AreaSlopeModel, after->AreaSlopeModel)) << where << " at " << levels[k];
      }
      EXPECT_TRUE(Same(volume, plane.MaxVolume())) << where;
      for (int t = 0; t < made.Count(); ++t) {
        EXPECT_EQ(made.PlaneElement(t)->ElevationPlane, c.Level) << where << ", triangle " << t;
        EXPECT_EQ(made.PlaneElement(t)->MaxElevationPlane, c.Level) << where << ", triangle " << t;
      }
    }
  }

  // Two floods into one plane: the second's triangles follow the first's,
  // whether or not the first's lists were made in between.
  for (const bool madeBetween : {false, true}) {
    TTerrain t;
    // Two basins, at x = 2.5 and 12.5, between ridges above the level.
    t.Grid(20, 8, 1, 0, 0, [](double x, double y) { return 1.1 - std::sin(x * 0.6283185307179586) * 0.9 + 0.01 * y; });
    t.Marks();
    TSurfacePlaneVol both(Colours), first(Colours), second(Colours);
    ASSERT_TRUE(first.Generate(0.77, t.At(2.6, 4.1), t.Surface.get()));
    ASSERT_TRUE(second.Generate(0.77, t.At(12.4, 4.4), t.Surface.get()));
    ASSERT_TRUE(both.Generate(0.77, t.At(2.6, 4.1), t.Surface.get()));
    if (madeBetween) (void)both.GetPlaneElementList();
    ASSERT_TRUE(both.Generate(0.77, t.At(12.4, 4.4), t.Surface.get()));
    const int n1 = first.GetPlaneElementList()->Count(), n2 = second.GetPlaneElementList()->Count();
    ASSERT_EQ(both.GetPlaneElementList()->Count(), n1 + n2) << madeBetween;
    for (int i = 0; i < n1 + n2; ++i) {
      const TElementSurface* e = both.GetPlaneElementList()->GetElement(i);
      const TElementSurface* from =
          i < n1 ? first.GetPlaneElementList()->GetElement(i) : second.GetPlaneElementList()->GetElement(i - n1);
      for (int k = 0; k < 3; ++k) EXPECT_TRUE(e->Node(k)->CoOrd == from->Node(k)->CoOrd) << madeBetween << ", " << i;
    }
    const double expected = first.GetPlaneFill(0.7)->Fill.Volume + second.GetPlaneFill(0.7)->Fill.Volume;
    EXPECT_NEAR(both.GetPlaneFill(0.7)->Fill.Volume, expected, 1e-12 * expected) << madeBetween;
  }
}

}  // namespace
