// Flow cells and their integrators: set-up from the triangle (area,
// MinDist, start state, bed slope, faces made once, neighbours), the time
// step a cell allows, the limited gradient, and the three time-integration
// schemes on the linear test equation, on a steady increment and with
// friction taken once per step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "tests/flow/FlowModelSupport.h"

namespace FlowCellTest {

using namespace FlowTest;

std::shared_ptr<TSurface3DTin> OneTriangle(const TCoOrd& A, const TCoOrd& B, const TCoOrd& C) {
  auto surface = std::make_shared<TSurface3DTin>();
  for (const TCoOrd& p : {A, B, C}) surface->Nodes()->AddData(p);
  surface->Elements()->Add(surface->Nodes()->GetNode(0), surface->Nodes()->GetNode(1), surface->Nodes()->GetNode(2));
  surface->SetDataIndex();
  return surface;
}

TEST(FlowCell, SetUpFromItsTriangle) {
  struct TCase {
    const char* Name;
    double Slope;  // of the bed, along x
    float Depths[3];
    float Depth;
    float gcx;
  };
  const TCase cases[] = {
      {"flat bed", 0, {0.3f, 0.6f, 0.9f}, 0.6f, 0},
      {"bed falling 1 in 100 towards +x", -0.01, {1, 1, 1}, 1, 0.0981f},
      {"bed rising 1 in 50 towards +x", 0.02, {2, 1, 0}, 1, -0.1962f},
  };
  for (const TCase& c : cases) {
    // A right triangle with legs of 3 m, at map coordinates.
    const double x0 = 500000, y0 = 7000000;
    const auto bed = [&](double x, double) { return 100 + c.Slope * (x - x0); };
    TFlowModel model(OneTriangle({x0, y0, bed(x0, 0)}, {x0 + 3, y0, bed(x0 + 3, 0)}, {x0, y0 + 3, bed(x0, 0)}));
    for (int k = 0; k < 3; ++k) {
      model.Nodes.Items(k)->SetU({c.Depths[k], 0, 0});
      model.Surface->Nodes()->GetNode(k)->CoOrd.z += c.Depths[k];
    }
    model.Start();
    const TUSWElementFV& cell = model.Cell(0);
    EXPECT_NEAR(cell.h(), c.Depth, 1e-6) << c.Name;
    EXPECT_NEAR(cell.gc.uh, c.gcx, 1e-6) << c.Name;
    EXPECT_EQ(cell.gc.vh, 0) << c.Name;
    EXPECT_EQ(cell.gc.h, 0) << c.Name;
    EXPECT_DOUBLE_EQ(cell.Area(), 4.5) << c.Name;
    EXPECT_DOUBLE_EQ(cell.AreaInv(), 1 / 4.5) << c.Name;
    EXPECT_FLOAT_EQ(cell.MinDist, static_cast<float>(std::sqrt(2.0))) << c.Name;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(cell.UNode[static_cast<size_t>(k)], model.Nodes.Items(k)) << c.Name;
    EXPECT_EQ(cell.EdgeElementCount, 0) << c.Name;
    EXPECT_EQ(model.Cells.Edges.Count(), 3) << c.Name;
  }
}

// Each inner face is made once, by the first of its cells, whose normal it
// points out of; faces of the model extent have one cell. Set up again
// after Finalise, a cell has the same faces.
TEST(FlowCell, FacesAreMadeOnceAndNeighboursFound) {
  TFlowModel model(GridSurface(2, 2, 1, FlatBed()));
  model.SetDepths([](double, double) { return 1.0; });
  model.Start();
  EXPECT_EQ(model.Cells.Edges.Count(), 16);  // 8 on the extent, 8 inside
  int inner = 0;
  for (int i = 0; i < model.Cells.Edges.Count(); ++i) {
    const TFVEdge& edge = *model.Cells.Edges.Items(i);
    if (edge.OnBoundary()) continue;
    ++inner;
    const TUSWElementFV* first = edge.UElement[0];
    const TUSWElementFV* second = edge.UElement[1];
    EXPECT_LT(model.Cells.IndexOf(first), model.Cells.IndexOf(second));
    // The normal points from the first centroid towards the second.
    const TVector2 d = edge.Vector[1];
    EXPECT_GT(d.x * edge.n.x + d.y * edge.n.y, 0);
    int signs = 0;
    for (const TUSWElementFV* cell : {first, second})
      for (const auto& entry : cell->Edge)
        if (entry.Edge == &edge) signs += entry.Sign == (cell == first ? 1 : -1) ? 1 : 100;
    EXPECT_EQ(signs, 2);
  }
  EXPECT_EQ(inner, 8);
  std::vector<double> edgeAreas;
  for (int k = 0; k < model.Cells.Count(); ++k) {
    const TUSWElementFV& cell = model.Cell(k);
    int neighbours = 0;
    for (const auto& entry : cell.Edge) neighbours += entry.Edge->OnBoundary() ? 0 : 1;
    EXPECT_EQ(cell.EdgeElementCount, neighbours) << k;
    edgeAreas.push_back(cell.EdgeArea);
    EXPECT_DOUBLE_EQ(cell.EdgeAreaInv, 1 / cell.EdgeArea);
  }
  model.Cells.Finalise();
  EXPECT_EQ(model.Cell(0).Area(), 0);
  EXPECT_EQ(model.Cell(0).EdgeArea, 0);
  EXPECT_EQ(model.Cell(0).Edge[0].Edge, nullptr);
  EXPECT_TRUE(std::isinf(model.Cell(0).MinDist));
  model.Nodes.Initialise(model.Cells, *model.Surface);
  model.Cells.InitialiseEdges(model.Nodes, *model.Surface);
  for (int k = 0; k < model.Cells.Count(); ++k) EXPECT_EQ(model.Cell(k).EdgeArea, edgeAreas[static_cast<size_t>(k)]);
}

TEST(FlowCell, TimeStepFromTheFastestSignal) {
  TFlowModel model(GridSurface(2, 2, 1, FlatBed()));
  model.Start();
  TUSWElementFV* middle = nullptr;
  for (int k = 0; k < model.Cells.Count(); ++k)
    if (model.Cell(k).EdgeElementCount == 3) middle = &model.Cell(k);
  ASSERT_NE(middle, nullptr);
  // MinDist alone sets the step length here (StepLengthOfATriangle has the
  // half height).
  middle->MinDist = 10;
  middle->HalfHeight = std::numeric_limits<float>::infinity();
  const double still = 0.7 * 10 / std::sqrt(9.81);
  const double inf = std::numeric_limits<double>::infinity();
  struct TCase {
    const char* Name;
    TU2D Own;
    TU2D Neighbours[3];
    double Expected;
  };
  const TCase cases[] = {
      {"a single wet, still neighbour", {}, {{1, 0, 0}, {}, {}}, still},
      {"everything dry", {}, {{}, {}, {}}, inf},
      {"a dry neighbour among wet ones", {}, {{1, 0, 0}, {}, {1, 0, 0}}, still},
      {"a moving neighbour", {}, {{1, 0, 0}, {1, 3, 4}, {}}, 0.7 * 10 / (5 + std::sqrt(9.81))},
      // The cell's own signals count: a wet cell among dry ones, and one
      // faster than its neighbours.
      {"a wet cell among dry ones", {1, 0, 0}, {{}, {}, {}}, still},
      {"the cell faster than its neighbours", {4, 24, 0}, {{1, 0, 0}, {}, {}}, 0.7 * 10 / (6 + std::sqrt(9.81 * 4))},
  };
  for (const TCase& c : cases) {
    middle->SetU(c.Own);
    for (int i = 0; i < 3; ++i) middle->UEdgeElements[static_cast<size_t>(i)]->SetU(c.Neighbours[i]);
    const double limit = middle->TimeDelta();
    if (std::isinf(c.Expected)) {
      EXPECT_TRUE(std::isinf(limit)) << c.Name;
    } else {
      EXPECT_NEAR(limit, c.Expected, 1e-6 * c.Expected) << c.Name;
    }
    // The signal speeds the cell list keeps give the same limit.
    middle->UpdateSignal();
    for (int i = 0; i < 3; ++i) middle->UEdgeElements[static_cast<size_t>(i)]->UpdateSignal();
    EXPECT_EQ(middle->SignalTimeDelta(), limit) << c.Name;
  }
}

// A neighbour's gradient weighs by the smoothness of the other two; with one
// neighbour of gradient G (squared magnitude g) the cell takes
// 1e-5 / (g^2 + 3e-5) of it.
TEST(FlowCell, LimitedGradientFromTheNeighbours) {
  TFlowModel model(GridSurface(1, 1, 1, FlatBed()));
  model.SetDepths([](double, double) { return 10.0; });
  model.Start();
  TUSWElementFV& cell = model.Cell(0);
  TUSWElementFV& neighbour = model.Cell(1);
  ASSERT_EQ(cell.EdgeElementCount, 1);
  const TU2Vector gradient{{0.1f, 0.2f, 0}, {0.05f, 0, 0.1f}};
  // The neighbour's gradient from its faces' integrals.
  for (auto& entry : neighbour.Edge) entry.Edge->DeltaUArea = TU2Vector{};
  neighbour.Edge[0].Edge->DeltaUArea = static_cast<float>(neighbour.EdgeArea) * gradient;
  neighbour.SetDeltaU();
  EXPECT_NEAR(neighbour.DeltaU().x.uh, 0.2f, 1e-6);
  const double g = neighbour.DeltaU().SqrMagnitude();
  const float w = static_cast<float>(static_cast<float>(1 / (g * g + 3e-5)) * 1e-5);
  cell.SetDeltaULim();
  EXPECT_FLOAT_EQ(cell.DeltaULim.x.h, w * neighbour.DeltaU().x.h);
  EXPECT_FLOAT_EQ(cell.DeltaULim.x.uh, w * neighbour.DeltaU().x.uh);
  EXPECT_FLOAT_EQ(cell.DeltaULim.y.vh, w * neighbour.DeltaU().y.vh);
}

// A shallow cell among neighbours of one steep gradient would reconstruct a
// face below zero: its limited gradient is scaled down until the shallowest
// face is dry, keeping its direction.
TEST(FlowCell, LimitedGradientLeavesNoFaceBelowZero) {
  TFlowModel model(GridSurface(2, 2, 1, FlatBed()));
  model.SetDepths([](double, double) { return 1.0; });
  model.Start();
  const TU2Vector gradient{{1, 0.5f, 0}, {0.2f, 0, 0}};
  for (int i = 0; i < model.Cells.Edges.Count(); ++i) {
    TFVEdge& edge = *model.Cells.Edges.Items(i);
    edge.DeltaUArea = edge.Area * gradient;
  }
  model.Cells.SetDeltaU();
  TUSWElementFV* middle = nullptr;
  for (int k = 0; k < model.Cells.Count(); ++k)
    if (model.Cell(k).EdgeElementCount == 3) middle = &model.Cell(k);
  ASSERT_NE(middle, nullptr);
  for (const float depth : {1.0f, 0.1f}) {
    middle->SetU({depth, 0, 0});
    middle->SetDeltaULim();
    float lowest = depth;
    for (const TVector2& r : middle->FaceR) lowest = std::min(lowest, (middle->U() + middle->DeltaULim * r).h);
    if (depth == 1) {
      // Deep enough: the neighbours' gradient as it is.
      EXPECT_NEAR(middle->DeltaULim.x.h, 1, 1e-5);
      EXPECT_GT(lowest, 0.5f);
    } else {
      EXPECT_GE(lowest, -1e-7f);
      EXPECT_LT(lowest, 1e-6f);
      // That face, dry, takes the cell's own state (FaceStates).
      for (const TVector2& r : middle->FaceR)
        if ((middle->U() + middle->DeltaULim * r).h < 1e-6f) {
          EXPECT_EQ(middle->UVec(r), middle->U());
        }
      const float scale = middle->DeltaULim.x.h;
      EXPECT_GT(scale, 0.1f);
      EXPECT_LT(scale, 0.5f);
      EXPECT_NEAR(middle->DeltaULim.x.uh, 0.5f * scale, 1e-6);
      EXPECT_NEAR(middle->DeltaULim.y.h, 0.2f * scale, 1e-6);
    }
  }
}

// A cell whose increment is given: the linear test equation, a steady one,
// or one per stage in turn.
class TGivenCell : public TUSWElementFV {
 public:
  explicit TGivenCell(ISf2DPtr Law = NoFriction()) : TUSWElementFV(std::move(Law)) {}
  TU2DDouble IncrementOver(double Dt) override {
    if (Steady) return TU2DDouble(*Steady);
    if (Next < Stages.size()) return TU2DDouble(Stages[Next++]);
    return TU2DDouble(static_cast<float>(Lambda * Dt) * U());
  }
  double Lambda = 0;
  const TU2D* Steady = nullptr;
  std::vector<TU2D> Stages;
  size_t Next = 0;
};

TEST(FlowCell, IntegrationSchemes) {
  struct TScheme {
    int Number;
    int ModelType, Stages;
  };
  for (const TScheme& s : {TScheme{0, 0, 1}, TScheme{1, 1, 2}, TScheme{2, 2, 3}, TScheme{7, 1, 2}, TScheme{-1, 1, 2}}) {
    const IUnsteadyU2DPtr scheme = CreateUnsteady(s.Number);
    EXPECT_EQ(scheme->ModelType(), s.ModelType) << s.Number;
    EXPECT_EQ(scheme->Stages(), s.Stages) << s.Number;
  }
  // dU/dt = lambda U: one step multiplies U by 1 + z, 1 + z + z^2 / 2 and
  // 1 + z + z^2 / 2 + z^3 / 6, z = lambda dt.
  const double z = -0.1;
  const double factors[] = {1 + z, 1 + z + z * z / 2, 1 + z + z * z / 2 + z * z * z / 6};
  const TU2D start{1, 0.5f, -0.25f};
  for (int type = 0; type < 3; ++type) {
    const IUnsteadyU2DPtr scheme = CreateUnsteady(type);
    TGivenCell cell;
    cell.Lambda = -0.5;
    cell.SetU(start);
    cell.Calc = scheme->GetCalc(cell);
    for (int i = 0; i < scheme->Stages(); ++i) cell.DoIteration(i, 0.2);
    EXPECT_NEAR(cell.h(), factors[type] * start.h, 1e-6) << type;
    EXPECT_NEAR(cell.uh(), factors[type] * start.uh, 1e-6) << type;
    EXPECT_NEAR(cell.vh(), factors[type] * start.vh, 1e-6) << type;
    // A stage past the last of a scheme of several stages changes nothing
    // (Euler does not look at the stage).
    if (scheme->Stages() > 1) {
      const TU2D before = cell.U();
      cell.DoIteration(scheme->Stages(), 0.2);
      EXPECT_EQ(cell.U(), before) << type;
    }
  }
  // An increment that is the same in every stage is added once.
  const TU2D k{0.125f, -0.3f, 0.7f};
  for (int type = 0; type < 3; ++type) {
    const IUnsteadyU2DPtr scheme = CreateUnsteady(type);
    TGivenCell cell;
    cell.Steady = &k;
    cell.SetU(start);
    cell.Calc = scheme->GetCalc(cell);
    for (int i = 0; i < scheme->Stages(); ++i) cell.DoIteration(i, 0.2);
    EXPECT_FLOAT_EQ(cell.h(), start.h + k.h) << type;
    EXPECT_FLOAT_EQ(cell.uh(), start.uh + k.uh) << type;
    EXPECT_FLOAT_EQ(cell.vh(), start.vh + k.vh) << type;
  }
}

TEST(FlowCell, FrictionOncePerStepAndTheCapAtEveryStage) {
  const TU2D start{0.5f, 1.5f, -0.5f};
  const TU2D none{};
  auto law = std::make_shared<TSf2DManning>();
  for (int type = 0; type < 3; ++type) {
    const IUnsteadyU2DPtr scheme = CreateUnsteady(type);
    TGivenCell cell(law);
    cell.Steady = &none;
    cell.SetU(start);
    const TU2D friction = cell.USf(1.5);
    EXPECT_GT(friction.uh, 0);
    EXPECT_LT(friction.vh, 0);
    cell.Calc = scheme->GetCalc(cell);
    for (int i = 0; i < scheme->Stages(); ++i) cell.DoIteration(i, 1.5);
    EXPECT_EQ(cell.U(), start - friction) << type;
  }
  // A stage that leaves the state faster than 30 m/s is capped at once, so
  // the next stage starts from the capped state.
  const TU2D push{0, 40, 0};
  TGivenCell cell;
  cell.Steady = &push;
  cell.SetU({1, 0, 0});
  cell.Calc = CreateUnsteady(2)->GetCalc(cell);
  cell.DoIteration(0, 1);
  EXPECT_FLOAT_EQ(cell.uh(), 40.0f / 3);
  cell.DoIteration(1, 1);
  EXPECT_FLOAT_EQ(cell.uh(), 80.0f / 3);
  cell.DoIteration(2, 1);
  EXPECT_FLOAT_EQ(cell.uh(), 30);
  // Water under a millimetre deep keeps no discharge.
  cell.SetU({0.001f, 0.02f, 0});
  EXPECT_EQ(cell.uh(), 0);
  cell.SetU({0.0011f, 0.02f, 0});
  EXPECT_EQ(cell.uh(), 0.02f);
}

// A stage that starts from a state that ran dry (a film drained within the
// step) drops the momentum the step started with: the second stage of the
// midpoint rule would otherwise add the fluxes of a dry state, which move
// nothing, to the whole start momentum, and the film would keep its water
// and gain speed step after step.
TEST(FlowCell, AStageThatStartsDryStartsTheRestOfTheStepFromRest) {
  const TU2D start{0.002f, 0.004f, -0.002f};  // 2 mm at 2.2 m/s
  const TU2D drain{-0.0026f, 0, 0}, refill{0.0005f, 0.0002f, 0.0001f};
  struct TCase {
    int Scheme;
    std::vector<TU2D> Increments;
    TU2D Expected;
  };
  const TCase cases[] = {
      // Midpoint: 2 - 1.3 = 0.7 mm at mid-step; then 2 + 0.5 mm with only
      // the refill's discharge.
      {1, {drain, refill}, {0.0025f, 0.0002f, 0.0001f}},
      // Third order: 2 - 0.867 mm after the first stage, 1.13 mm: still
      // wet, the start momentum kept ...
      {2, {drain, refill, refill}, start + 0.25f * (drain + 3.0f * refill)},
      // ... but 2 - 1.5 mm, 0.5 mm after it: the later stages start from
      // rest, with the first stage's increment at rest too.
      {2, {{-0.0045f, 0, 0}, refill, refill}, {0.002f + 0.25f * (-0.0045f + 3 * refill.h), 0.75f * refill.uh, 0.75f * refill.vh}},
  };
  for (const TCase& c : cases) {
    TGivenCell cell;
    cell.Stages = c.Increments;
    cell.SetU(start);
    cell.Calc = CreateUnsteady(c.Scheme)->GetCalc(cell);
    for (int i = 0; i < static_cast<int>(c.Increments.size()); ++i) cell.DoIteration(i, 1);
    EXPECT_NEAR(cell.h(), c.Expected.h, 1e-9) << c.Scheme << " " << c.Increments[0].h;
    EXPECT_NEAR(cell.uh(), c.Expected.uh, 1e-9) << c.Scheme << " " << c.Increments[0].h;
    EXPECT_NEAR(cell.vh(), c.Expected.vh, 1e-9) << c.Scheme << " " << c.Increments[0].h;
  }
}

// The state a face takes: the reconstruction where it is wet, passed
// through the velocity cap; the cell's own state where it would be at most
// DryDepth deep; a dry cell gives its depth alone.
TEST(FlowCell, FaceStatesOfAWetAndADryCell) {
  const TU2Vector lim{{-0.5f, 0.2f, 0}, {0, 0, 0}};  // depth falling along x
  struct TCase {
    const char* Name;
    TU2D U;
    float Dx;  // the face lies Dx from the centroid along x
    TU2D Expected;
  };
  const TCase cases[] = {
      {"deep face", {1, 0.5f, 0.1f}, 0.4f, {0.8f, 0.58f, 0.1f}},
      {"face at exactly 0", {0.2f, 0.1f, 0}, 0.4f, {0.2f, 0.1f, 0}},
      {"face below 0", {0.2f, 0.1f, 0}, 0.6f, {0.2f, 0.1f, 0}},
      {"face of 0.5 mm", {0.2f, 0.1f, 0}, 0.399f, {0.2f, 0.1f, 0}},
      // 1.5 mm carrying 0.18 m2/s would run at 120 m/s: the cap holds it
      // to 30 m/s in the same direction.
      {"face a hair deeper than the dry depth", {0.2f, 0.1f, 0}, 0.397f, {0.0015f, 0.045f, 0}},
      {"cell at the dry depth", {0.001f, 0, 0}, -1, {0.001f, 0, 0}},
      {"dry cell", {-0.01f, 0, 0}, -1, {-0.01f, 0, 0}},
  };
  for (const TCase& c : cases) {
    const TU2D face = TUSWElement::Reconstruct(c.U, lim, {c.Dx, 0});
    EXPECT_NEAR(face.h, c.Expected.h, 2e-6) << c.Name;
    EXPECT_NEAR(face.uh, c.Expected.uh, 2e-5) << c.Name;
    EXPECT_NEAR(face.vh, c.Expected.vh, 2e-6) << c.Name;
  }
}

// How far a signal may go in a step: the Courant number of MinDist (the
// centroid's distance to its nearest corner), but no more than half the
// thinnest height, and under forward Euler no more than C of that.
TEST(FlowCell, StepLengthOfATriangle) {
  const double C = 0.7f;
  struct TCase {
    const char* Name;
    TCoOrd A, B, D;
    double MinDist, HalfHeight;
  };
  const TCase cases[] = {
      {"right isosceles, legs 3", {0, 0, 0}, {3, 0, 0}, {0, 3, 0}, std::sqrt(2.0), 4.5 / std::sqrt(18.0)},
      {"equilateral, sides 2", {0, 0, 0}, {2, 0, 0}, {1, std::sqrt(3.0), 0}, 2 / std::sqrt(3.0), std::sqrt(3.0) / 2},
      // 1 m across, 5 m long: the centroid lies 1.70 m from its nearest
      // corner, but the triangle is 0.98 m thick.
      {"long and narrow", {0, 0, 0}, {1, 0, 0}, {1, 5, 0}, std::sqrt(1.0 / 9 + 25.0 / 9), 2.5 / std::sqrt(26.0)},
      // Its state never changes (no flux moves it): no limit.
      {"no area", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, 1.0 / 3, std::numeric_limits<double>::infinity()},
  };
  for (const TCase& c : cases) {
    for (int scheme = 0; scheme < 3; ++scheme) {
      TFlowModel model(OneTriangle(c.A, c.B, c.D), CreateUnsteady(scheme));
      model.Start();
      const TUSWElementFV& cell = model.Cell(0);
      EXPECT_NEAR(cell.MinDist, c.MinDist, 1e-6) << c.Name;
      const double share = scheme == 0 ? C : 1;
      if (std::isinf(c.HalfHeight)) {
        EXPECT_TRUE(std::isinf(cell.HalfHeight)) << c.Name;
        EXPECT_TRUE(std::isinf(cell.StepLength())) << c.Name;
        continue;
      }
      EXPECT_NEAR(cell.HalfHeight, c.HalfHeight, 1e-6) << c.Name;
      EXPECT_NEAR(cell.StepLength(), std::min(C * c.MinDist, share * c.HalfHeight), 1e-6) << c.Name << " " << scheme;
    }
  }
}

// A model of one wet triangle: the run's arrays count the cell's own signal
// speed, so it has a time step of its own (nothing else gives it one).
TEST(FlowCell, TheTimeStepOfAOneCellModelIsItsOwn) {
  const double h = 2;
  TFlowModel model(OneTriangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0}));
  model.SetDepths([&](double, double) { return h; });
  model.Start();
  const float expected = static_cast<float>(model.Cell(0).StepLength() / std::sqrt(9.81 * h));
  EXPECT_FLOAT_EQ(model.Cells.TimeDelta, expected);
  EXPECT_EQ(model.Cells.TimeDeltaCell, 0);
  // Still water between walls stays still: the step after gives the same.
  model.Step(model.Cells.TimeDelta);
  EXPECT_FLOAT_EQ(model.Cells.TimeDelta, expected);
}

}  // namespace FlowCellTest
