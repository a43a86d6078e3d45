// Deposition nodes and node runs: the stored node, children and the offer
// of a node to a source, the beach over flat ground against its closed
// forms, the zone fills of a cone, the profile iteration and how it ends,
// and the resets between beach runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/Stream.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/inputs/BeachData.h"
#include "surface/ElementSurface.h"
#include "tests/deposition/geometry/NodeRunTestSupport.h"
#include "tests/deposition/inputs/InputsTestSupport.h"

using namespace NodeRunTest;

namespace NodeRunCases {

constexpr double Inf = std::numeric_limits<double>::infinity();

// Whatever a beach run leaves on a node and a triangle, to compare two
// terrains.
struct TNodeState {
  double z, Elevation, FinalElevation, Chainage;
  bool DataSet;
  TRunState RunState;
  int EdgeConnections, BoundaryConnections;
  std::size_t SecondaryNodes;
  bool operator==(const TNodeState&) const = default;
};

TNodeState StateOf(TNode3D* Node) {
  const TNodeDepositionData& data = Node->RunData();
  return {Node->CoOrd.z,
          data.Elevation,
          data.FinalData.Elevation,
          data.FinalData.Chainage,
          data.FinalData.DataSet,
          Node->RunState,
          Node->EdgeConnections,
          data.BoundaryConnectionCount(),
          data.SecondaryNodes.size()};
}

// A triangle's status as counts: barrier, and how many sources hold it.
std::pair<TProcessedType, std::size_t> StatusOf(const TElementSurface* Element) {
  if (!Element->ElementStatus) return {ptNone, 0};
  return {Element->ElementStatus->ProcessedType, Element->ElementStatus->DataList.size()};
}

void FlatGrid(TTerrain& Terrain, int Cells, double Size) {
  Terrain.Grid(Cells, Cells, Size, 0, 0, [](double, double) { return 0.0; });
}

}  // namespace NodeRunCases

using namespace NodeRunCases;

TEST(DepositionNode, StoredFormBeforeAndFrom123) {
  TDepositionNode node(nullptr);
  EXPECT_EQ(node.Descriptor(), QStringLiteral("Deposition Node"));
  node.CoOrd = TCoOrd(1, 2, 3);
  node.Tag = QStringLiteral("T");
  node.Code = QStringLiteral("CD");
  node.SetEnabled(false);
  node.SetDepositionOrder(2.5f);
  // The surface node: value count, x, y, z, tag, code; then from 1.23 the
  // enabled byte and the order as a Single.
  const auto nodeBytes = [] { return TBytes().Add(int32_t{0}).Add(1.0).Add(2.0).Add(3.0).String("T").String("CD"); };
  for (int minor : {22, 23}) {
    SCOPED_TRACE(minor);
    TBytes expected = nodeBytes();
    if (minor >= 23) expected.Add(uint8_t{0}).Add(2.5f);
    TMemoryStream stream;
    node.StreamData(rwWrite, TFileVersion::Create(1, minor), stream);
    EXPECT_EQ(stream.Bytes(), expected.Bytes);

    stream.SetPosition(0);
    TDepositionNode read(nullptr);
    read.SetEnabled(false);
    read.SetDepositionOrder(7);
    read.StreamData(rwRead, TFileVersion::Create(1, minor), stream);
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(read.CoOrd.y, 2);
    EXPECT_EQ(read.Code, QStringLiteral("CD"));
    EXPECT_EQ(read.Enabled(), minor < 23) << "an older file leaves the node enabled";
    EXPECT_EQ(read.DepositionOrder(), minor < 23 ? 1.0f : 2.5f);
  }
  const TDepositionNode made(nullptr);
  EXPECT_TRUE(made.Enabled());
  EXPECT_EQ(made.DepositionOrder(), 1.0f);
}

TEST(DepositionNodeRun, ChildChainageRunsOnFromItsParentInPlan) {
  TBeach beach(0.01);
  TDepositionNodeRun run(&beach.Material, nullptr, nullptr);
  run.CoOrd = TCoOrd(10, 20, 50);
  run.BeachHeadElevation = 50;
  run.Chainage = 100;
  // 30 m in plan, 40 m lower: the chainage counts the plan distance only.
  TDepositionNodeRun* child = run.CreateChild(TCoOrd(28, 44, 10));
  EXPECT_EQ(child->Chainage, 130);
  EXPECT_EQ(child->ParentNode, &run);
  EXPECT_EQ(child->BeachHeadElevation, 50);
  EXPECT_EQ(child->CoOrd.x, 28);
  EXPECT_EQ(child->CoOrd.z, LinearBeach(50, 0.01, 130));
  EXPECT_EQ(child->Material, &beach.Material);
  ASSERT_EQ(run.ChildNodes.size(), 1u);
  TDepositionNodeRun* grandchild = child->CreateChild(TCoOrd(28, 54, 0));
  EXPECT_EQ(grandchild->Chainage, 140);
  EXPECT_EQ(SourceDepth(grandchild), 2);
}

TEST(DepositionNodeRun, OffersANodeToTheSource) {
  TBeach beach(0.1);
  TDepositionNodeRun run(&beach.Material, nullptr, nullptr);
  run.CoOrd = TCoOrd(0, 0, 20);
  run.BeachHeadElevation = 20;
  TDepositionNodeRun other(&beach.Material, nullptr, nullptr);
  struct TCase {
    const char* Name;
    TCoOrd Node;
    bool FromThisSource;
    bool Accepted;
    double z;  // afterwards
  };
  // At 30 m the beach stands at 17.
  const TCase cases[] = {
      {"below the beach", {30, 0, 5}, false, true, 17},
      {"at the beach", {30, 0, 17}, false, false, 17},
      {"above the beach", {30, 0, 18}, false, false, 18},
      {"beyond the beach's end", {300, 0, -100}, false, true, -10},
      {"already this source's", {30, 0, 18}, true, true, 18},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TNode3D node(c.Node);
    node.InitialiseRunData();
    if (c.FromThisSource) node.RunData().FinalData.SourceNode = &run;
    node.RunData().PreviousData.Chainage = -1;
    EXPECT_EQ(run.UpdateNodeRunData(&node), c.Accepted);
    EXPECT_FLOAT_EQ(node.CoOrd.z, c.z);
    if (c.Accepted && !c.FromThisSource) {
      EXPECT_EQ(node.RunData().FinalData.SourceNode, &run);
      EXPECT_EQ(node.RunData().FinalData.Chainage, c.Node.x);
      EXPECT_TRUE(node.RunData().FinalData.DataSet);
      EXPECT_EQ(node.RunData().PreviousData.Chainage, 0) << "the old final data moved back";
    }
  }
  TDepositionNodeRun none(nullptr, nullptr, nullptr);
  TNode3D node(TCoOrd(1, 0, 0));
  EXPECT_FALSE(none.UpdateNodeRunData(&node)) << "no material, no beach";
}

TEST(DepositionNodeRun, FlatGroundBelowTheBeachEverywhere) {
  // 40 x 40 cells of 5 m; a beach from 10 m at 0.01 reaches 1 km, beyond
  // every edge of the terrain.
  TTerrain terrain;
  FlatGrid(terrain, 40, 5);
  TBeach beach(0.01);
  const TCoOrd discharge(101.5, 98.25, 10);
  TNodeRunFixture f(terrain, beach.Material, discharge);
  TVectorFill fill;
  std::vector<TFillResult> bands = f.Run.Run(0, &fill);
  FillDataArray::FreeFillResultData(bands);

  EXPECT_TRUE(f.Run.ChildNodes.empty()) << "nothing is shadowed: no ray";
  EXPECT_EQ(f.Run.Converge(), pcConverged);
  EXPECT_EQ(f.Run.Iterations(), 1);
  double longest = 0;
  for (int i = 0; i < terrain.Nodes().Count(); ++i) {
    TNode3D* node = terrain.At(i);
    const double dx = node->CoOrd.x - discharge.x, dy = node->CoOrd.y - discharge.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    longest = std::max(longest, d);
    SCOPED_TRACE(i);
    // The profile's own rounding, and the closed form within it.
    ASSERT_EQ(node->CoOrd.z, LinearBeach(10, 0.01, d));
    ASSERT_NEAR(node->CoOrd.z, 10 - 0.01 * d, 1e-5);
    ASSERT_EQ(node->RunData().FinalData.Chainage, d);
    ASSERT_EQ(node->RunData().FinalData.SourceNode, &f.Run);
    ASSERT_EQ(node->RunState, rsNone);
    ASSERT_EQ(node->EdgeConnections, 0);
  }
  EXPECT_EQ(f.Assessed.Count(), terrain.Elements().Count());
  EXPECT_EQ(f.Entered.size(), static_cast<std::size_t>(terrain.Elements().Count())) << "each entered once";
  ASSERT_NE(fill.ComplexBeachData(), nullptr);
  EXPECT_FLOAT_EQ(fill.BeachLengthSubAqueous(), longest);
  EXPECT_EQ(fill.BeachHeadSubAqueous(), 10);
}

TEST(DepositionNodeRun, ConeZonesSplitAtThePond) {
  // Head H = 10 at the centre of a flat square at 0, slope s = 0.1: a cone
  // of radius 100 m, volume pi H^3 / (3 s^2). The zones are bands of the
  // beach surface: the sub-aerial zone is the deposit under the beach where
  // it stands above the pond at P, pi (H - P)^2 (H + 2P) / (3 s^2); the
  // sub-aqueous zone the rest.
  const double H = 10, s = 0.1, P = 4;
  const double pi = std::numbers::pi;
  TTerrain terrain;
  FlatGrid(terrain, 100, 2.5);
  TBeach beach(s);
  TNodeRunFixture f(terrain, beach.Material, TCoOrd(125, 125, H));
  TVectorFill fill;
  std::vector<TFillResult> bands = f.Run.Run(P, &fill);
  ASSERT_EQ(bands.size(), 2u);
  EXPECT_EQ(bands[0].MinElevation, P);
  EXPECT_EQ(bands[1].MaxElevation, P);
  fill.AssignFill(bands);
  FillDataArray::FreeFillResultData(bands);
  const double total = pi * H * H * H / (3 * s * s);
  const double above = pi * (H - P) * (H - P) * (H + 2 * P) / (3 * s * s);
  EXPECT_NEAR(fill.Volume(), total, 0.01 * total);
  EXPECT_NEAR(fill.VolumeSubAerial(), above, 0.01 * above);
  EXPECT_NEAR(fill.VolumeSubAqueous(), total - above, 0.01 * (total - above));
  EXPECT_EQ(fill.VolumeCyclone(), 0);
  // The plan area of the sub-aerial zone is the disc where the beach stands
  // above the pond.
  EXPECT_NEAR(fill.FillSubAerial.Fill.AreaPlan, pi * std::pow((H - P) / s, 2), 0.01 * pi * 3600);
  EXPECT_NEAR(fill.BeachLengthSubAqueous(), H / s, 2.5 * std::sqrt(2.0));
}

TEST(DepositionNodeRun, NoFlowSourceNode) {
  TTerrain terrain;
  FlatGrid(terrain, 4, 10);
  TBeach beach(0.01);
  beach.General().ProfileModel = pmMasterVariable;
  beach.General().Slope = 0.2;
  TNodeRunFixture f(terrain, beach.Material, TCoOrd(-50, -50, 10));
  ASSERT_EQ(f.Run.FlowSourceNode, nullptr);
  TVectorFill fill;
  auto zones = std::make_unique<TComplexBeachData>();
  zones->Add();
  fill.SetComplexBeachData(std::move(zones));
  EXPECT_EQ(f.Run.RunDeposition(), -Inf);
  EXPECT_EQ(f.Run.GetBeachData(-Inf), nullptr);
  std::vector<TFillResult> bands = f.Run.Run(0, &fill);
  EXPECT_EQ(fill.ComplexBeachData(), nullptr) << "the zones are cleared";
  EXPECT_EQ(beach.General().Slope, 0.03) << "the variable slope is reset";
  EXPECT_EQ(f.AssessCalls, 0);
  for (const TFillResult& band : bands) EXPECT_EQ(band.Data->Fill.Volume, 0);
  FillDataArray::FreeFillResultData(bands);
  for (int i = 0; i < terrain.Nodes().Count(); ++i) EXPECT_EQ(terrain.At(i)->CoOrd.z, 0);
}

namespace NodeRunCases {

// A variable master profile over flat ground: the beach from H falls
// linearly at its slope while the iteration runs; the power law L = A F^B
// with B = 1/2 asks for the beach that falls H over L = A sqrt(H).
struct TVariableBeach {
  TVariableBeach(double A, int MaxIterations) : Beach(0.03) {
    TProfileLinear& p = Beach.General();
    p.ProfileModel = pmMasterVariable;
    p.VariableSlopeData.A = A;
    p.VariableSlopeData.B = 0.5;
    p.VariableSlopeData.MaxIterations = MaxIterations;
    p.MasterInterpolate.InterpolateType = piConstant;
    p.MasterInterpolate.Fn = 2;
    FlatGrid(Terrain, 40, 4);
  }
  TTerrain Terrain;
  TBeach Beach;
};

}  // namespace NodeRunCases

TEST(DepositionNodeRun, ProfileIterationEndsAsTheProfilesSay) {
  struct TCase {
    const char* Name;
    double A;
    int MaxIterations;
    TProfileConverge Converge;
  };
  const TCase cases[] = {
      {"converges", 20, 50, pcConverged},
      {"gives up", 20, 2, pcNotConverging},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TVariableBeach v(c.A, c.MaxIterations);
    TNodeRunFixture f(v.Terrain, v.Beach.Material, TCoOrd(80, 80, 10));
    // Whether master shapes were forced linear, at every assessment.
    std::vector<bool> forced;
    auto assess = f.Run.OnAssessElement();
    f.Run.SetOnAssessElement([&forced, assess](TElementSurface* E) {
      forced.push_back(ForceLinearFall());
      assess(E);
    });
    SetForceLinearFall(false);
    TVectorFill fill;
    std::vector<TFillResult> bands = f.Run.Run(0, &fill);
    EXPECT_EQ(f.Run.Converge(), c.Converge);
    EXPECT_FALSE(ForceLinearFall()) << "master profiles fall by their shapes again after the run";
    EXPECT_EQ(v.Beach.General().BeachData, nullptr) << "no profile points at the vector fill's zones";
    ASSERT_FALSE(forced.empty());
    if (c.Converge == pcConverged) {
      // The slope iteration, then one run with the master shapes.
      EXPECT_GT(f.Run.Iterations(), 1);
      EXPECT_TRUE(forced.front());
      EXPECT_FALSE(forced.back());
      ASSERT_NE(fill.ComplexBeachData(), nullptr);
      // L = A sqrt(F): the converged beach falls about 10 over 63 m.
      EXPECT_NEAR(fill.BeachLengthSubAqueous(), 20 * std::sqrt(10.0), 4);
      EXPECT_GT(bands[0].Data->Fill.Volume, 0);
    } else {
      EXPECT_EQ(f.Run.Iterations(), 3);
      EXPECT_TRUE(std::all_of(forced.begin(), forced.end(), [](bool b) { return b; })) << "no final run";
      EXPECT_EQ(v.Beach.General().Slope, 0.03) << "the variable slopes are reset";
      // The surface is back where it was, so the vector books nothing; the
      // caller learns why from Converge.
      for (int i = 0; i < v.Terrain.Nodes().Count(); ++i) ASSERT_EQ(v.Terrain.At(i)->CoOrd.z, 0);
      for (const TFillResult& band : bands) EXPECT_EQ(band.Data->Fill.Volume, 0);
    }
    FillDataArray::FreeFillResultData(bands);
  }
}

TEST(DepositionNodeRun, ResetsBetweenBeachRunsLeaveWhatAWholeResetWould) {
  // A shallow beach then a steep one, and the other way round: after the
  // second run every node and triangle must be as a single run of the
  // second beach leaves a fresh terrain. A hill in the middle makes rays.
  const auto hill = [](double x, double y) {
    return std::max(0.0, 12 - 0.3 * std::hypot(x - 60, y - 60));
  };
  struct TCase {
    const char* Name;
    double First, Second;
  };
  const TCase cases[] = {{"shallow, then steep", 0.01, 0.08}, {"steep, then shallow", 0.08, 0.01}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTerrain twice, once;
    twice.Grid(30, 30, 4, 0, 0, hill);
    once.Grid(30, 30, 4, 0, 0, hill);
    TBeach beach(c.First);
    TNodeRunFixture f(twice, beach.Material, TCoOrd(15, 17, 9));
    f.Run.RunDeposition();
    f.Run.ResetPreRunElevations();
    beach.General().Slope = c.Second;
    const double length = f.Run.RunDeposition();

    TNodeRunFixture g(once, beach.Material, TCoOrd(15, 17, 9));
    EXPECT_EQ(length, g.Run.RunDeposition());
    EXPECT_FALSE(g.Run.ChildNodes.empty()) << "the hill casts a shadow";
    for (int i = 0; i < once.Nodes().Count(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(StateOf(twice.At(i)), StateOf(once.At(i)));
      ASSERT_EQ(SourceDepth(static_cast<TDepositionNodeRun*>(twice.At(i)->RunData().FinalData.SourceNode)),
                SourceDepth(static_cast<TDepositionNodeRun*>(once.At(i)->RunData().FinalData.SourceNode)));
    }
    for (int i = 0; i < once.Elements().Count(); ++i)
      ASSERT_EQ(StatusOf(static_cast<TElementSurface*>(twice.Elements().Items(i))),
                StatusOf(static_cast<TElementSurface*>(once.Elements().Items(i))))
          << i;
  }
}

TEST(DepositionNodeRun, ARootAboveTheBeachIsLeftInactive) {
  // The first node of the triangle holding the discharge point stands above
  // the beach: the source refuses it, and the wave seeded from it must not
  // leave it active for the fronts that come after (a pond's flood).
  TTerrain terrain;
  FlatGrid(terrain, 10, 5);
  TBeach beach(0.01);
  TNodeRunFixture f(terrain, beach.Material, TCoOrd(21, 22, 10));
  ASSERT_NE(f.Run.FlowSourceNode, nullptr);
  f.Run.FlowSourceNode->CoOrd.z = 50;
  EXPECT_GT(f.Run.RunDeposition(), 0) << "the ground around it is raised";
  EXPECT_FALSE(f.Run.FlowSourceNode->RunData().FinalData.DataSet);
  EXPECT_EQ(f.Run.FlowSourceNode->CoOrd.z, 50);
  for (int i = 0; i < terrain.Nodes().Count(); ++i) ASSERT_EQ(terrain.At(i)->RunState, rsNone) << i;
}
