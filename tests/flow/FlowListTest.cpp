// The cell and node lists of a flow model: the active set and how it grows,
// the time step a run starts from, the same states whatever the number of
// threads, the whole-model queries, the node grid, initial conditions and
// depths, and the stored node data and result blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "core/Exceptions.h"
#include "core/Parallel.h"
#include "flow/FDBoundary.h"
#include "tests/core/LocaleScope.h"
#include "tests/flow/FlowModelSupport.h"

namespace FlowListTest {

using namespace FlowTest;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

std::set<const TUSWElementFV*> ActiveCells(const TFlowModel& Model) {
  return {Model.Cells.Active.begin(), Model.Cells.Active.end()};
}

TEST(FlowList, NothingWetNothingActive) {
  TFlowModel model(GridSurface(4, 3, 1, FlatBed()));
  model.Start();
  EXPECT_EQ(model.Cells.ActiveCount(), 0);
  EXPECT_TRUE(model.Cells.Edges.Active.empty());
  EXPECT_EQ(model.Nodes.ActiveCount(), 0);
  EXPECT_EQ(model.Cells.TimeDelta, 1e-5f);
  model.Step(0.01);
  EXPECT_EQ(model.Cells.TimeDelta, 1e-5f);
  EXPECT_EQ(model.Cells.ActiveCount(), 0);
  EXPECT_FALSE(model.Cells.BoundaryDelta());
  EXPECT_EQ(model.Cells.DeltaMax(), 0);
}

// A dry cell with a boundary on a face is active from the start, with its
// neighbours, and stays so; water spreads the active set ring by ring: a wet
// cell always has its neighbours active, and no cell is active that is
// neither wet, nor on a boundary, nor beside such a cell.
TEST(FlowList, ActiveSetFollowsTheWater) {
  TFlowModel model(GridSurface(12, 2, 1, FlatBed()));
  // A boundary acts only on a wet cell: water at the inlet.
  model.SetDepths([](double x, double) { return x < 0.5 ? 0.2 : 0.0; });
  auto inflow = std::make_unique<TFDListBoundarySuperCritical>();
  auto* row = static_cast<TSWBoundarySuperCritical*>(inflow->GetBoundary(0));
  row->Fh = 0.5f;
  row->Fu = 5;
  TFVEdge* inlet = nullptr;
  model.Start([&](TListEdgeFV& Edges) {
    for (int i = 0; i < Edges.Count(); ++i) {
      TFVEdge& edge = *Edges.Items(i);
      if (edge.OnBoundary() && edge.CoOrds()[0].x == 0 && edge.CoOrds()[1].x == 0 && !inlet) {
        inlet = &edge;
        edge.AddBoundary(inflow.get());
      }
    }
  });
  ASSERT_NE(inlet, nullptr);
  const TUSWElementFV& inletCell = *inlet->UElement[0];
  EXPECT_TRUE(inletCell.Active);
  EXPECT_TRUE(inletCell.Added);
  for (int i = 0; i < inletCell.EdgeElementCount; ++i) EXPECT_TRUE(inletCell.UEdgeElements[static_cast<size_t>(i)]->Active);
  EXPECT_TRUE(model.Cells.BoundaryDelta());
  size_t previous = 0;
  for (int step = 0; step < 40; ++step) {
    // Steps of 0.02 s, or shorter where the cells allow less (water that
    // reaches the velocity cap would be carried further than one cell).
    model.Step(std::min(0.02, static_cast<double>(model.Cells.TimeDelta)));
    const auto active = ActiveCells(model);
    EXPECT_GE(active.size(), previous);
    previous = active.size();
    for (int k = 0; k < model.Cells.Count(); ++k) {
      const TUSWElementFV& cell = model.Cell(k);
      EXPECT_EQ(cell.Active, active.count(&cell) == 1) << k;
      if (cell.Wet()) {
        for (int i = 0; i < cell.EdgeElementCount; ++i)
          EXPECT_TRUE(cell.UEdgeElements[static_cast<size_t>(i)]->Active) << "step " << step << " cell " << k;
      }
      if (!cell.Active) continue;
      bool reason = cell.Wet() || cell.Added;
      for (int i = 0; i < cell.EdgeElementCount; ++i) reason |= cell.UEdgeElements[static_cast<size_t>(i)]->Added;
      EXPECT_TRUE(reason) << "step " << step << " cell " << k;
    }
  }
  EXPECT_GT(previous, 8u);
  EXPECT_LT(previous, static_cast<size_t>(model.Cells.Count()));
  EXPECT_TRUE(inletCell.Active);
}

// A run starts from the time step its own start state allows, whatever the
// last run left; after each step the limit is that of the active cells.
TEST(FlowList, TimeStepOfTheStartStateAndOfEachStep) {
  TFlowModel model(GridSurface(6, 4, 1, FlatBed()));
  model.SetDepths([](double x, double) { return x < 3 ? 4.0 : 0.0; });
  model.Start();
  const auto smallest = [&] {
    double limit = std::numeric_limits<double>::infinity();
    for (const TUSWElementFV* cell : model.Cells.Active) limit = std::min(limit, cell->TimeDelta());
    return static_cast<float>(limit);
  };
  EXPECT_EQ(model.Cells.TimeDelta, smallest());
  model.RunTo(1);
  // The growth at the end of the last step came after the limit; the cells
  // it added (dry, beside wet ones) allow no less.
  const float last = model.Cells.TimeDelta;
  EXPECT_EQ(last, smallest());
  model.Stop();
  // A second run from shallower water.
  for (int k = 0; k < model.Nodes.Count(); ++k) model.Nodes.Items(k)->SetU({0.01f, 0, 0});
  model.Start();
  EXPECT_EQ(model.Cells.TimeDelta, smallest());
  EXPECT_GT(model.Cells.TimeDelta, 2 * last);
}

// Every loop writes only its own item, so the number of threads changes no
// bit of the states. (The mesh is large enough for each loop to run in
// several blocks.)
TEST(FlowList, SameStatesWhateverTheNumberOfThreads) {
  const auto run = [](int CPUs) {
    SetCPUCount(CPUs);
    TFlowModel model(GridSurface(100, 60, 1, [](double x, double y) { return 0.1 * std::sin(x) + 0.02 * y; }),
                     CreateUnsteady(2), std::make_shared<TSf2DManning>());
    model.SetDepths([](double x, double y) { return x + y < 50 ? 2.0 : 0.0; });
    model.Start();
    for (int i = 0; i < 8; ++i) model.Step(model.Cells.TimeDelta);
    std::vector<TU2D> states;
    for (const TUSWElementFV* cell : model.Cells) states.push_back(cell->U());
    for (const TUSWNodeFV* node : model.Nodes) states.push_back(node->U());
    states.push_back({model.Cells.TimeDelta, static_cast<float>(model.Cells.ActiveCount()), 0});
    return states;
  };
  const std::vector<TU2D> one = run(1);
  for (int cpus : {2, 4, 8}) {
    const std::vector<TU2D> many = run(cpus);
    ASSERT_EQ(many.size(), one.size());
    for (size_t i = 0; i < one.size(); ++i)
      ASSERT_TRUE(std::memcmp(&one[i], &many[i], sizeof(TU2D)) == 0) << cpus << " threads, state " << i;
  }
  SetCPUCount(0);
}

// A run steps with one of the three schemes; without one, or with another,
// it does not start.
TEST(FlowList, ARunNeedsOneOfTheThreeSchemes) {
  class TOtherScheme : public IUnsteadyU2D {
   public:
    std::unique_ptr<ICalcUnsteady<TU2D>> GetCalc(IIntegrate<TU2D>& ACalc) const override {
      return TSWUnsteadyEuler().GetCalc(ACalc);
    }
    int ModelType() const override { return 0; }
    int Stages() const override { return 1; }
  };
  const std::pair<IUnsteadyU2DPtr, const char*> cases[] = {
      {nullptr, "The flow model has no time integration scheme."},
      {std::make_shared<TOtherScheme>(),
       "The flow model's time integration scheme is none of Euler, midpoint and third order."}};
  for (const auto& [scheme, message] : cases) {
    TFlowModel model(GridSurface(2, 2, 1, FlatBed()), scheme);
    try {
      model.Start();
      ADD_FAILURE() << message;
    } catch (const EVesk& e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(message));
    }
  }
}

// A run steps over flat arrays; the cells', faces' and nodes' own stage
// operations give the same states to the bit: over wet and dry cells,
// fronts that drain, films about the dry depth (faces that thin, stages
// that start dry), boundaries on the extent and between two cells,
// Manning's law and another, and each scheme.
TEST(FlowList, ArraysStepAsTheObjectsDo) {
  enum TStart { Wet, Heap, Film };
  struct TCase {
    const char* Name;
    int Scheme;
    TStart Start;  // all wet (no growth: several steps), a heap on dry ground, or films
    int Steps;
  };
  const TCase cases[] = {
      {"wet basin, Euler", 0, Wet, 6},          {"wet basin, midpoint", 1, Wet, 4},
      {"wet basin, third order", 2, Wet, 3},    {"heap and inflow, Euler", 0, Heap, 1},
      {"heap and inflow, midpoint", 1, Heap, 1}, {"heap and inflow, third order", 2, Heap, 1},
      {"films, Euler", 0, Film, 4},             {"films, midpoint", 1, Film, 4},
      {"films, third order", 2, Film, 4},
  };
  const TBed bed = [](double x, double y) { return -0.04 * x + 0.05 * std::sin(2 * y); };
  auto manning = std::make_shared<TSf2DManning>();
  manning->n = 0.03f;
  auto slurry = std::make_shared<TSf2DBingham>();
  slurry->Ty = 2;
  auto inflow = std::make_unique<TFDListBoundaryQ>();
  static_cast<TSWBoundaryQ*>(inflow->GetBoundary(0))->Fq = -0.8f;
  inflow->TimeLimits.Add({0, 100});
  auto head = std::make_unique<TFDListBoundaryHead>();
  static_cast<TSWBoundaryH*>(head->GetBoundary(0))->Fh = 1.2f;
  head->TimeLimits.Add({0, 100});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto make = [&] {
      auto model = std::make_unique<TFlowModel>(GridSurface(12, 8, 1, bed), CreateUnsteady(c.Scheme));
      model->SetNodes([&](double x, double y) {
        switch (c.Start) {
          case Wet: {
            const float h = static_cast<float>(0.6 + 0.3 * std::sin(x) * std::cos(y));
            return TU2D{h, 0.4f * h, -0.2f * h};
          }
          case Heap: {
            const float h = static_cast<float>(std::max(0.0, 1.5 - std::hypot(x - 4, y - 4) / 2));
            return TU2D{h, 2 * h, -h};
          }
          default: {
            // 0 to 3 mm, running at up to 1 m/s.
            const float h = static_cast<float>(std::max(0.0, 0.0015 + 0.0015 * std::sin(1.7 * x) * std::cos(1.3 * y)));
            return TU2D{h, 0.8f * h, 0.5f * h};
          }
        }
      });
      TFlowModel& m = *model;
      m.Surface->SetDataIndex();
      m.Cells.DataInitialise(
          m.Scheme, [&](const TCoOrd& p) -> ISf2DPtr { return p.x < 6 ? ISf2DPtr(manning) : ISf2DPtr(slurry); },
          *m.Surface->Elements());
      m.Nodes.Initialise(m.Cells, *m.Surface);
      m.Cells.InitialiseEdges(m.Nodes, *m.Surface);
      bool inner = false, extent = false;
      for (int i = 0; i < m.Cells.Edges.Count(); ++i) {
        TFVEdge& edge = *m.Cells.Edges.Items(i);
        const std::array<TCoOrd, 2> ends = edge.CoOrds();
        if (!extent && edge.OnBoundary() && ends[0].x == 0 && ends[1].x == 0) {
          edge.AddBoundary(inflow.get());
          extent = true;
        } else if (!inner && !edge.OnBoundary() && ends[0].x > 3 && ends[0].y > 3) {
          edge.AddBoundary(head.get());
          inner = true;
        }
      }
      m.Cells.Initialise();
      m.Started = true;
      return model;
    };
    const auto arrays = make(), objects = make();
    for (int step = 0; step < c.Steps; ++step) {
      // Over dry ground a step past the cells' limit, so that the cells at
      // the front drain within it.
      const double dt = arrays->Cells.TimeDelta * (c.Start == Wet ? 1 : 4);
      ASSERT_EQ(objects->Cells.TimeDelta, arrays->Cells.TimeDelta) << "step " << step;
      arrays->Cells.Run(dt, 0.5 * dt);
      arrays->Cells.WriteBack();
      // The same step through the objects' own operations.
      TListUSWElementFV& cells = objects->Cells;
      cells.Edges.BoundaryTime = static_cast<float>(0.5 * dt);
      for (int i = 0; i < cells.Unsteady->Stages(); ++i) {
        cells.Edges.SetDeltaU();
        cells.SetDeltaU();
        cells.SetDeltaULim();
        cells.Edges.SetEDotNL();
        if (cells.SetDrain(i, dt)) cells.Edges.LimitDrain();
        cells.Integrate(i, dt);
        objects->Nodes.SetU();
      }
      double limit = std::numeric_limits<double>::infinity();
      for (const TUSWElementFV* cell : cells.Active) limit = std::min(limit, cell->TimeDelta());
      cells.TimeDelta = static_cast<float>(limit);
      for (int k = 0; k < cells.Count(); ++k) {
        ASSERT_EQ(std::memcmp(&arrays->Cell(k).U(), &objects->Cell(k).U(), sizeof(TU2D)), 0) << "step " << step << " cell " << k;
        ASSERT_EQ(arrays->Cell(k).Depth(), objects->Cell(k).Depth()) << "step " << step << " cell " << k;
      }
      for (int j = 0; j < objects->Nodes.Count(); ++j)
        ASSERT_EQ(std::memcmp(&arrays->Nodes.Items(j)->U(), &objects->Nodes.Items(j)->U(), sizeof(TU2D)), 0)
            << "step " << step << " node " << j;
    }
    ASSERT_EQ(objects->Cells.TimeDelta, arrays->Cells.TimeDelta);
    if (c.Start != Film) {
      EXPECT_EQ(arrays->Cells.ActiveCount() == arrays->Cells.Count(), c.Start == Wet);
    }
  }
}

TEST(FlowList, VolumeChangeResetAndEnd) {
  TFlowModel model(GridSurface(12, 10, 1, FlatBed()));
  model.SetDepths([](double x, double y) { return std::hypot(x - 6, y - 5) < 1.5 ? 1.0 : 0.0; });
  model.Start();
  double volume = 0;
  for (const TUSWElementFV* cell : model.Cells) volume += static_cast<float>(static_cast<double>(cell->h()) * cell->Area());
  EXPECT_EQ(model.Cells.Volume(), volume);
  EXPECT_FALSE(model.Cells.BoundaryDelta()) << "the water is far from the extent";
  model.Step(model.Cells.TimeDelta);
  float largest = 0;
  for (const TUSWElementFV* cell : model.Cells.Active) largest = std::max(largest, std::fabs(cell->h() - cell->hInit));
  EXPECT_GT(largest, 0);
  EXPECT_EQ(model.Cells.DeltaMax(), largest);
  model.RunTo(5);
  EXPECT_TRUE(model.Cells.BoundaryDelta()) << "the water has reached the extent";
  model.Nodes.SetActiveElevations();
  for (const TUSWNodeFV* node : model.Nodes.Active) {
    const double z = model.Surface->Nodes()->GetNode(node->Index)->CoOrd.z;
    EXPECT_EQ(z, static_cast<float>(node->Elev + std::max(0.0f, node->h())));
  }
  model.Cells.Reset();
  model.Nodes.Reset();
  EXPECT_EQ(model.Cells.ActiveCount(), 0);
  EXPECT_EQ(model.Nodes.ActiveCount(), 0);
  EXPECT_EQ(model.Cells.Volume(), 0);
  for (const TUSWNodeFV* node : model.Nodes) EXPECT_EQ(node->U(), TU2D{});
  model.Stop();
  for (const TUSWNodeFV* node : model.Nodes) EXPECT_FALSE(node->Active);
  EXPECT_EQ(model.Cells.Count(), 0);
  EXPECT_EQ(model.Cells.Edges.Count(), 0);
  EXPECT_EQ(model.Cells.Unsteady, nullptr);
}

// --- The node list

// A node list over a surface of Count nodes along x, z = 10 + x.
struct TNodesOnALine {
  explicit TNodesOnALine(int Count) : Surface(std::make_shared<TSurface3DTin>()) {
    for (int i = 0; i < Count; ++i) Surface->Nodes()->AddData({double(i), 0, 10.0 + i});
    Nodes.SetSurface(Surface);
  }
  TNode3D& Node(int Index) { return *Surface->Nodes()->GetNode(Index); }

  std::shared_ptr<TSurface3DTin> Surface;
  TListUSWNodeFV Nodes;
};

TEST(FlowNodeList, GridRowsFollowTheHost) {
  TNodesOnALine line(5);
  TListUSWNodeFV& nodes = line.Nodes;
  ASSERT_EQ(nodes.GetCount(), 5);
  EXPECT_TRUE(nodes.HasData());
  EXPECT_EQ(nodes.GetObject(), &nodes);
  EXPECT_EQ(nodes.Descriptor(), QStringLiteral("Node Flow Data"));
  EXPECT_FALSE(nodes.Supports(dlfEdit));
  EXPECT_TRUE(nodes.MonitorDataChanged());
  const auto indices = [&] {
    std::vector<int> result;
    for (const TUSWNodeFV* node : nodes) result.push_back(node->Index);
    return result;
  };
  EXPECT_TRUE(nodes.Insert(2));
  EXPECT_EQ(indices(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_FALSE(nodes.Insert(7));
  nodes.Delete(1);
  EXPECT_EQ(indices(), (std::vector<int>{0, 2, 3, 4, 5}));
  nodes.Delete(9);
  nodes.Add();
  EXPECT_EQ(indices(), (std::vector<int>{0, 2, 3, 4, 5, 5}));
  EXPECT_TRUE(nodes.InsertRecord(1));
  EXPECT_EQ(indices(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  nodes.Move(0, 3);
  EXPECT_EQ(indices(), (std::vector<int>{1, 2, 3, 0, 4, 5, 6}));
  for (int k = 0; k < 7; ++k) nodes.SetItemIndex(k, 6 - k);
  nodes.SetItemIndex(7, 0);
  nodes.SortIndex();
  EXPECT_EQ(indices(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  nodes.RemoveAll(nullptr);
  EXPECT_EQ(nodes.GetCount(), 0);
  nodes.Validate();
  EXPECT_EQ(indices(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(FlowNodeList, GridTextAndEdits) {
  TLocaleScope locale(QLatin1Char('.'), QLatin1Char(','));
  TNodesOnALine line(3);
  TListUSWNodeFV& nodes = line.Nodes;
  EXPECT_EQ(nodes.FieldCount(), 8);
  EXPECT_EQ(nodes.DataHeadings(), (QStringList{"Depth", "X Velocity", "Y Velocity", "Velocity", "Flux", "Froude No.",
                                               "Max Depth", "Max Velocity"}));
  EXPECT_EQ(nodes.GetDataHeading(5), QStringLiteral("Froude No."));
  EXPECT_TRUE(nodes.GetDataHeading(8).isEmpty());
  nodes.Items(0)->SetU({1, 3, 4});
  nodes.Items(0)->MaxDepth.U = {2.5f, 0, 0};
  nodes.Items(0)->MaxVel.U = {2, 2, 0};
  const QStringList expected{"1.000", "3.000", "4.000", "5.000", "5.000", "1.596", "2.500", "1.000"};
  QString row;
  for (int column = 0; column < 8; ++column) {
    EXPECT_EQ(nodes.DataToString(1, column), expected[column]) << column;
    row += QLatin1Char('\t') + expected[column];
  }
  EXPECT_EQ(nodes.DataString(0), row);
  for (const auto& [record, column] : {std::pair{0, 0}, {4, 0}, {1, 8}, {1, -1}})
    EXPECT_TRUE(nodes.DataToString(record, column).isEmpty()) << record << " " << column;

  struct TEdit {
    const char* Name;
    TU2D Before;
    int Column;
    const char* Text;
    TU2D After;
  };
  const TEdit edits[] = {
      {"negative depth", {1, 0.5f, 0.2f}, 0, "-3", {0, 0, 0}},
      {"depth keeps the velocity", {1, 0.5f, 0}, 0, "2", {2, 1, 0}},
      {"depth of a dry node", {0, 0, 0}, 0, "2", {2, 0, 0}},
      {"x velocity of a dry node", {0, 0, 0}, 1, "3", {0, 0, 0}},
      {"x velocity", {2, 0, 1}, 1, "-1.5", {2, -3, 1}},
      {"y velocity past the cap", {1, 0, 0}, 2, "40", {1, 0, 40}},
      {"speed is read only", {1, 0, 0}, 3, "7", {1, 0, 0}},
  };
  for (const TEdit& e : edits) {
    TUSWNodeFV& node = *nodes.Items(1);
    node.Seth(e.Before.h);
    node.Setuh(e.Before.uh);
    node.Setvh(e.Before.vh);
    nodes.StringToData(2, e.Column, QString::fromLatin1(e.Text));
    EXPECT_EQ(node.U(), e.After) << e.Name;
  }
  EXPECT_THROW(nodes.StringToData(2, 0, QStringLiteral("deep")), EConvertError);
  nodes.StringToData(0, 0, QStringLiteral("5"));
  nodes.StringToData(4, 0, QStringLiteral("5"));
  // With a base value the base elevation follows the typed depth.
  for (int k = 0; k < 3; ++k) line.Node(k).ValueArray.AddValue(0);
  nodes.SetValueIndex(0);
  nodes.StringToData(3, 0, QStringLiteral("1.25"));
  EXPECT_FLOAT_EQ(line.Node(2).GetValue(0), 12 - 1.25f);
}

TEST(FlowNodeList, InitialConditionsAndDepths) {
  TNodesOnALine line(4);
  TListUSWNodeFV& nodes = line.Nodes;
  line.Node(1).Marked = true;
  line.Node(3).Marked = true;
  // Without a base value only the node states change.
  nodes.SetInitialCondition({mcMarked, {false, 2, 0.5f, NaN}});
  EXPECT_EQ(nodes.Items(1)->U(), (TU2D{2, 1, 0}));
  EXPECT_EQ(nodes.Items(3)->U(), (TU2D{2, 1, 0}));
  EXPECT_EQ(nodes.Items(0)->U(), TU2D{});
  EXPECT_EQ(line.Node(1).CoOrd.z, 11);
  EXPECT_TRUE(std::isnan(line.Node(1).GetValue(0)));
  nodes.SetInitialCondition({mcNotMarked, {false, NaN, 0, -1}});
  EXPECT_EQ(nodes.Items(0)->U(), TU2D{});
  nodes.SetInitialCondition({mcNotMarked, {false, 0.5f, NaN, NaN}});
  EXPECT_EQ(nodes.Items(2)->U(), (TU2D{0.5f, 0, 0}));
  // With a base value the base under a given depth is kept in it.
  for (int k = 0; k < 4; ++k) line.Node(k).ValueArray.AddValue(0);
  nodes.SetValueIndex(0);
  nodes.SetInitialCondition({mcDontCare, {false, 1.5f, 0, 0}});
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(nodes.Items(k)->h(), 1.5f);
    EXPECT_FLOAT_EQ(line.Node(k).GetValue(0), 10 + k - 1.5f);
  }
  // A surface that gained nodes: the entries follow it first.
  line.Surface->Nodes()->AddData({4, 0, 14});
  line.Surface->Nodes()->AddData({5, 0, 15});
  nodes.SetInitialCondition({mcDontCare, {false, 0.25f, NaN, NaN}});
  ASSERT_EQ(nodes.Count(), 6);
  EXPECT_EQ(nodes.Items(5)->h(), 0.25f);
  EXPECT_EQ(nodes.Items(5)->Index, 5);

  // Depths from the base value: h = z - value; a node without it is dry.
  line.Node(0).SetValue(0, 9.5f);
  line.Node(1).SetValue(0, 11.5f);
  nodes.Items(0)->SetU({3, 0.6f, 0.3f});
  nodes.SetInitialDepth(-1);
  EXPECT_EQ(nodes.Items(0)->h(), 3) << "no value index: only the count";
  nodes.SetInitialDepth(0);
  EXPECT_EQ(nodes.Items(0)->U(), (TU2D{0.5f, 0.6f, 0.3f}));
  EXPECT_EQ(nodes.Items(1)->h(), -0.5f);
  EXPECT_EQ(nodes.Items(4)->U(), TU2D{}) << "a node without the value";
  EXPECT_EQ(nodes.ValueIndex(), 0);
}

TEST(FlowNodeList, WholeModelQueries) {
  TNodesOnALine line(4);
  TListUSWNodeFV& nodes = line.Nodes;
  EXPECT_EQ(nodes.MaxFlowDepth(), 0);
  EXPECT_EQ(nodes.MaxFlux(), 0);
  EXPECT_EQ(nodes.AveVelocity(), 0);
  nodes.Items(0)->SetU({1, 3, 4});
  nodes.Items(1)->SetU({3, 3, 0});
  nodes.Items(2)->SetU({-0.5f, 0, 0});
  EXPECT_EQ(nodes.MaxFlowDepth(), 3);
  EXPECT_FLOAT_EQ(nodes.MaxFlux(), 5);
  EXPECT_FLOAT_EQ(nodes.AveVelocity(), (5 * 1 + 1 * 3) / 4.0f);
}

TEST(FlowNodeList, StoredNodeData) {
  struct TCase {
    int Minor;
    const char* Hex;
  };
  // Two nodes, the first (1, 0.5, 0), the second dry.
  const char* max = "00000000" "00000000" "00000000" "00000000" "00000000" "00000000" "00000000" "00000000";
  const TCase cases[] = {
      {25, ""},
      {26, "02000000" "000000000000f03f" "0000003f" "00000000" "0000000000000000" "00000000" "00000000"},
      {27, "02000000"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Minor);
    const TFileVersion version = TFileVersion::Create(1, c.Minor);
    TVersionScope scope(version);
    TFileVerify verify(version);
    TNodesOnALine line(2);
    line.Nodes.Items(0)->SetU({1, 0.5f, 0});
    TMemoryStream stream;
    line.Nodes.StreamData(rwWrite, *line.Surface->Nodes(), verify, stream);
    QByteArray expected(c.Hex);
    if (c.Minor == 27)
      expected += QByteArray("0000803f" "0000003f" "00000000") + max + QByteArray("00000000" "00000000" "00000000") + max;
    EXPECT_EQ(StreamBytes(stream).toHex(), expected);
    EXPECT_EQ(line.Nodes.Items(0)->U(), (TU2D{1, 0.5f, 0})) << "writing keeps the states";
    // Bed elevations follow: z - h.
    EXPECT_EQ(line.Nodes.Items(0)->Elev, 9);

    TNodesOnALine back(2);
    back.Nodes.Items(1)->SetU({4, 0, 0});
    stream.SetPosition(0);
    back.Nodes.StreamData(rwRead, *back.Surface->Nodes(), verify, stream);
    EXPECT_EQ(stream.Position(), stream.Size());
    ASSERT_EQ(back.Nodes.Count(), 2);
    EXPECT_EQ(back.Nodes.Items(0)->U(), c.Minor >= 26 ? (TU2D{1, 0.5f, 0}) : TU2D{});
    EXPECT_EQ(back.Nodes.Items(1)->U(), TU2D{}) << "older files hold fresh nodes";
    EXPECT_EQ(back.Nodes.Items(0)->H0, back.Nodes.Items(0)->h());
    EXPECT_EQ(back.Nodes.Items(1)->Elev, 11);
  }
  // Stored nodes read before the surface fits them to its nodes.
  TVersionScope scope(TFileVersion::Create(1, 27));
  TMemoryStream stream = StreamOf("01000000" "0000803f" "00000000" "00000000" + QByteArray(max) + QByteArray(max));
  TNodesOnALine three(3);
  three.Nodes.StreamData(rwRead, *three.Surface->Nodes(), TFileVerify(), stream);
  EXPECT_EQ(three.Nodes.Count(), 3);
  EXPECT_EQ(three.Nodes.Items(0)->h(), 1);
  // A count the data cannot hold.
  TMemoryStream damaged = StreamOf("ffffff7f" "0000803f");
  EXPECT_THROW(three.Nodes.StreamData(rwRead, *three.Surface->Nodes(), TFileVerify(), damaged), EReadError);
}

TEST(FlowNodeList, ResultBlocks) {
  TVersionScope scope(TFileVersion::Create(1, 27));
  const TFileVerify verify;
  TNodesOnALine line(4);
  TListUSWNodeFV& nodes = line.Nodes;
  TMemoryStream empty;
  nodes.WriteResults(verify, empty);
  EXPECT_EQ(StreamBytes(empty).toHex(), QByteArray("00000000"));

  nodes.Items(1)->SetU({2, 1, 0});
  nodes.Items(3)->SetU({0.5f, 0, 0});
  nodes.Items(3)->MaxDepth.U = {0.75f, 0, 0};
  nodes.Items(2)->SetU({-1, 0, 0});
  TMemoryStream stream;
  stream.WriteValue(int32_t{7});  // what the record holds before the block
  nodes.WriteResults(verify, stream);
  const char* zero = "00000000" "00000000" "00000000" "00000000";
  EXPECT_EQ(StreamBytes(stream).toHex(),
            QByteArray("07000000" "02000000" "01000000" "00000040" "0000803f" "00000000") + zero + zero +
                QByteArray("03000000" "0000003f" "00000000" "00000000" "00000000" "0000403f" "00000000" "00000000") +
                zero);
  EXPECT_EQ(stream.Position(), stream.Size());

  TNodesOnALine back(4);
  back.Nodes.Items(0)->SetU({9, 0, 0});
  back.Nodes.Items(0)->MaxDepth.U = {9, 0, 0};
  stream.SetPosition(4);
  back.Nodes.ReadResults(verify, stream);
  EXPECT_EQ(back.Nodes.Items(0)->U(), TU2D{}) << "a node the record does not hold is dry";
  EXPECT_EQ(back.Nodes.Items(0)->MaxDepth.U, TU2D{});
  EXPECT_EQ(back.Nodes.Items(1)->U(), (TU2D{2, 1, 0}));
  EXPECT_EQ(back.Nodes.Items(3)->MaxDepth.U.h, 0.75f);

  for (const char* hex : {"01000000" "04000000", "01000000" "ffffffff", "09000000" "01000000"}) {
    TMemoryStream damaged = StreamOf(QByteArray(hex) + "00000040" "0000803f" "00000000" + zero + zero);
    EXPECT_THROW(back.Nodes.ReadResults(verify, damaged), EReadError) << hex;
  }
}

// Singles as their stored bytes (little-endian), in hex.
QByteArray SingleHex(float Value) {
  QByteArray bytes(4, '\0');
  std::memcpy(bytes.data(), &Value, 4);
  return bytes.toHex();
}

// A node entry of a result record at 1.27: the node's position, its state,
// then the greatest depth and velocity with their times.
QByteArray ResultEntry(int32_t Node, const TU2D& U, float MaxTime = 0, const TU2D& Max = {}) {
  QByteArray index(4, '\0');
  std::memcpy(index.data(), &Node, 4);
  const auto state = [](const TU2D& S) { return SingleHex(S.h) + SingleHex(S.uh) + SingleHex(S.vh); };
  return index.toHex() + state(U) + SingleHex(MaxTime) + state(Max) + SingleHex(0) + state({});
}

// Damaged node blocks of a result record are refused whole: only wet
// nodes are stored, each once, with depths and discharges a model can
// hold; the nodes keep their states.
TEST(FlowNodeList, DamagedResultBlocksAreRefused) {
  TVersionScope scope(TFileVersion::Create(1, 27));
  const TFileVerify verify;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct TCase {
    const char* Name;
    QByteArray Entries;
    int Count;
    const char* Message;  // a part of it
  };
  const TCase cases[] = {
      {"a node given twice", ResultEntry(1, {1, 0, 0}) + ResultEntry(1, {2, 0, 0}), 2, "gives flow node 2 twice"},
      {"a dry node", ResultEntry(2, {0, 0, 0}), 1, "flow node 3 has a depth of 0 m"},
      {"a negative depth", ResultEntry(2, {-1, 0, 0}), 1, "flow node 3 has a depth of -1 m"},
      {"a depth that is not a number", ResultEntry(0, {nan, 0, 0}), 1, "flow node 1 has a depth of nan m"},
      {"a depth of 3e12 m", ResultEntry(0, {3e12f, 0, 0}), 1, "depth 3e+12 m"},
      {"an infinite discharge", ResultEntry(0, {1, inf, 0}), 1, "depth 1 m and discharges inf and 0 m²/s"},
      {"a greatest depth that is not a number", ResultEntry(0, {1, 0, 0}, 2, {nan, 0, 0}), 1, "a greatest-depth record of depth nan m"},
      {"a greatest depth at no time", ResultEntry(0, {1, 0, 0}, nan, {1, 0, 0}), 1, "at the time nan"},
      {"one entry more than the data holds", ResultEntry(0, {1, 0, 0}), 2, "2 flow node result cannot fit"},
  };
  for (const TCase& c : cases) {
    TNodesOnALine line(4);
    line.Nodes.Items(0)->SetU({0.25f, 0, 0});
    QByteArray count(4, '\0');
    std::memcpy(count.data(), &c.Count, 4);
    TMemoryStream damaged = StreamOf(count.toHex() + c.Entries);
    try {
      line.Nodes.ReadResults(verify, damaged);
      ADD_FAILURE() << c.Name << ": read";
    } catch (const EReadError& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Message))) << c.Name << ": " << e.Message().toStdString();
    }
    EXPECT_EQ(line.Nodes.Items(0)->h(), 0.25f) << c.Name << ": the nodes are left as they were";
  }
  // Depths within 10 km of 0 are taken, the bed above the water too (as
  // stored model data may hold it).
  TNodesOnALine line(4);
  TMemoryStream deep = StreamOf("01000000" + ResultEntry(3, {1e4f, 3e5f, -3e5f}));
  line.Nodes.ReadResults(verify, deep);
  EXPECT_EQ(line.Nodes.Items(3)->U(), (TU2D{1e4f, 3e5f, -3e5f}));
}

// Stored model data: a node's state and maxima must be states a model can
// hold (a depth of 3e12 m made a run of 0.05 s take 28 s; NaN spread).
TEST(FlowNodeList, DamagedNodeDataIsRefused) {
  TVersionScope scope(TFileVersion::Create(1, 27));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto node = [](const TU2D& U, float MaxTime, const TU2D& Max) {
    const auto state = [](const TU2D& S) { return SingleHex(S.h) + SingleHex(S.uh) + SingleHex(S.vh); };
    return state(U) + SingleHex(MaxTime) + state(Max) + SingleHex(0) + state({});
  };
  struct TCase {
    QByteArray Node;
    const char* Message;
  };
  const TCase cases[] = {
      {node({nan, 0, 0}, 0, {}), "flow node 2 holds a state of depth nan m"},
      {node({3e12f, 0, 0}, 0, {}), "flow node 2 holds a state of depth 3e+12 m"},
      {node({-2e4f, 0, 0}, 0, {}), "depth -20000 m"},
      {node({1, 0, -1e7f}, 0, {}), "discharges 0 and -1e+07"},
      {node({1, 0, 0}, 0, {nan, 0, 0}), "holds a greatest-depth record of depth nan m"},
      {node({1, 0, 0}, -nan, {1, 0, 0}), "a maximum at the time nan"},
  };
  for (const TCase& c : cases) {
    TNodesOnALine line(2);
    TMemoryStream damaged = StreamOf("02000000" + node({0.5f, 0, 0}, 0, {}) + c.Node);
    try {
      line.Nodes.StreamData(rwRead, *line.Surface->Nodes(), TFileVerify(), damaged);
      ADD_FAILURE() << c.Message << ": read";
    } catch (const EReadError& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Message))) << e.Message().toStdString();
    }
  }
  // A depth below 0 (the bed above the water) is kept.
  TNodesOnALine line(2);
  TMemoryStream kept = StreamOf("02000000" + node({-0.5f, 0, 0}, 0, {}) + node({1e4f, 0, 0}, 0, {}));
  line.Nodes.StreamData(rwRead, *line.Surface->Nodes(), TFileVerify(), kept);
  EXPECT_EQ(line.Nodes.Items(0)->h(), -0.5f);
  EXPECT_EQ(line.Nodes.Items(1)->h(), 1e4f);
}

}  // namespace FlowListTest
