// Deposition sequences and their solvers against closed forms: a flat box
// rises by tonnage / density / area raise after raise, a point on a plane
// builds the cone of its beach slope, two like materials fill as one of
// their summed throughput; how vectors group into sequences; the cyclone
// solver's passes per material.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <algorithm>
#include <utility>
#include <vector>

#include "deposition/geometry/VectorFill.h"
#include "deposition/run/ConvergeCyclone.h"
#include "deposition/run/DepositionSequence.h"
#include "deposition/run/ListDepositionSequence.h"
#include "deposition/run/SolveCyclone.h"
#include "tests/deposition/run/RunTestSupport.h"

namespace DepositionSequenceTest {

using namespace RunTest;

TEST(DepositionSequence, FlatBoxRisesByTonnageOverDensityAndArea) {
  // A 100 m box, floor at 0; one vector in it raised to 10, then 20, with a
  // level beach: each raise fills the floor 10 higher. Tonnage T = rho A dH,
  // so the rise read back from the raise is T / (rho A); the fill time is
  // T / rate.
  const double size = 100, rho = 1.5, rate = 1000;
  TRunModel m;
  Box(m.Terrain, size, 10);
  TMaterial* material = m.AddMaterial(rho, rate);
  m.SetSlope(0);
  m.SetLifts({2});
  TRaiseElev* record = m.AddRecord({0, 20});
  m.AddVector(0, 50.3, 49.7, material, record);
  m.Prepare();
  auto sequences = m.Sequences();
  ASSERT_EQ(sequences->Count(), 1);
  auto solver = m.Solver();

  const double area = size * size;
  std::unique_ptr<TRaiseFill> previous;
  for (int lift = 1; lift <= 2; ++lift) {
    SCOPED_TRACE(lift);
    m.SetLift(lift);
    ASSERT_EQ(m.Lists[0]->Vector(0)->RaiseElevation(), 10.0 * lift);
    auto raise = m.Raise(*sequences, *solver, previous.get());
    const double tonnage = raise->Tonnage();
    // The wall triangles take 0.01 x 10 / 2 a metre of wall more.
    EXPECT_NEAR(tonnage / (rho * area), 10, 3e-3);
    EXPECT_NEAR(tonnage, rho * raise->Volume(), 1e-6 * tonnage);
    EXPECT_NEAR(raise->Volume(), area * 10 + 4 * size * 0.05, 1);
    EXPECT_NEAR(raise->FillTime(), tonnage / rate, 1e-6 * tonnage / rate);
    EXPECT_NEAR(raise->TonnageCumulative(), (previous ? previous->TonnageCumulative() : 0) + tonnage, 1e-6);
    EXPECT_NEAR(raise->EndDate, (previous ? previous->EndDate : Start) + tonnage / rate, 1e-6);
    for (int i = 0; i < m.Terrain.Nodes().Count(); ++i) {
      const TNode3D* node = m.Terrain.At(i);
      if (node->CoOrd.z < 500) { ASSERT_NEAR(node->CoOrd.z, 10.0 * lift, 1e-4); }
    }
    previous = std::move(raise);
  }
}

// A flat square at 0 of 200 x 100 m in 2 m cells; vectors discharge at 4 m
// with a beach falling 0.1: cones of radius 40, V = pi H^3 / (3 s^2).
struct TCones {
  explicit TCones(const std::vector<std::pair<double, double>>& Materials) {
    m.Terrain.Grid(100, 50, 2, 0, 0, [](double, double) { return 0.0; });
    for (const auto& [density, rate] : Materials) Material.push_back(m.AddMaterial(density, rate));
    m.SetSlope(0.1);
    Record = m.AddRecord({0, 10});
  }
  // Both vectors (at x 50 and 150) in one sequence, deposited at 4 m.
  std::unique_ptr<TRaiseFill> Run(TMaterial* First, TMaterial* Second, TSolveDeposition* Solver = nullptr) {
    m.AddVector(0, 50.3, 50.2, First, Record);
    m.AddVector(1, 150.2, 49.7, Second, Record);
    m.Prepare();
    m.SetRaiseElevation(4);
    Sequences = m.Sequences();
    std::unique_ptr<TSolveDeposition> own;
    if (!Solver) {
      own = m.Solver();
      Solver = own.get();
    }
    return m.Raise(*Sequences, *Solver);
  }
  static double Cone() { return std::numbers::pi * 64 / (3 * 0.01); }

  TRunModel m;
  std::vector<TMaterial*> Material;
  TRaiseElev* Record;
  std::unique_ptr<TListDepositionSequence> Sequences;
};

TEST(DepositionSequence, PointOnAPlaneBuildsTheConeOfItsBeach) {
  const double rho = 1.4, rate = 500;
  TCones cones({{rho, rate}});
  auto raise = cones.Run(cones.Material[0], cones.Material[0]);
  ASSERT_EQ(raise->SequenceFillArray.size(), 1u);
  const TSequenceFill& fill = *raise->SequenceFillArray[0];
  ASSERT_EQ(fill.Count(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(fill.Items(i)->Volume(), TCones::Cone(), 0.015 * TCones::Cone()) << i;
  EXPECT_NEAR(raise->Tonnage(), rho * raise->Volume(), 1e-6 * raise->Tonnage());
  EXPECT_NEAR(raise->FillTime(), rho * raise->Volume() / rate, 1e-6 * raise->FillTime());
  EXPECT_NEAR(raise->TotalFill.MaxFillHeight, 4, 1e-6);
}

TEST(DepositionSequence, TwoLikeMaterialsFillAsOneOfTheirSummedThroughput) {
  const double rho = 1.4;
  TCones two({{rho, 300}, {rho, 700}});
  auto split = two.Run(two.Material[0], two.Material[1]);
  TCones one({{rho, 1000}});
  auto whole = one.Run(one.Material[0], one.Material[0]);

  EXPECT_NEAR(split->Volume(), whole->Volume(), 1e-9 * whole->Volume());
  // Over all materials (a sequence's own Tonnage counts each vector's own
  // material only).
  EXPECT_NEAR(split->TotalTonnage(), whole->TotalTonnage(), 1e-9 * whole->TotalTonnage());
  EXPECT_NEAR(split->FillTime(), whole->FillTime(), 1e-9 * whole->FillTime());
  EXPECT_NEAR(split->FillTime(), rho * split->Volume() / 1000, 1e-6 * split->FillTime());
  // Each material discharges its share of the time.
  const double total = split->TotalTonnage();
  EXPECT_NEAR(split->GetMaterialFillRecord(two.Material[0])->Tonnage(), 0.3 * total, 1e-6 * total);
  EXPECT_NEAR(split->GetMaterialFillRecord(two.Material[1])->Tonnage(), 0.7 * total, 1e-6 * total);
}

TEST(DepositionSequence, CycloneSolverDepositsOncePerMaterialFromTheSequenceStart) {
  // Two materials without cyclones: one pass each, both converging at once.
  // The second pass starts from the ground the sequence started on, so the
  // fills are those of a single deposit (deposited on top of the first
  // pass, the vector fills would measure next to nothing).
  TCones once({{1.4, 300}, {1.4, 700}});
  auto expected = once.Run(once.Material[0], once.Material[1]);

  TCones twice({{1.4, 300}, {1.4, 700}});
  auto solver = twice.m.Solver<TSolveCyclone>();
  int vectorRuns = 0;
  solver->OnSetBarrierElements = [&vectorRuns] { ++vectorRuns; };
  auto raise = twice.Run(twice.Material[0], twice.Material[1], solver.get());
  EXPECT_EQ(solver->ConvergeCyclone()->Count(), 2);
  EXPECT_EQ(vectorRuns, 4) << "two vectors, one pass per material";
  ASSERT_EQ(raise->SequenceFillArray.size(), 1u);
  for (int i = 0; i < 2; ++i)
    EXPECT_NEAR(raise->SequenceFillArray[0]->Items(i)->Volume(), expected->SequenceFillArray[0]->Items(i)->Volume(),
                1e-9 * TCones::Cone())
        << i;
  EXPECT_NEAR(raise->FillTime(), expected->FillTime(), 1e-9 * expected->FillTime());
  for (int i = 0; i < twice.m.Terrain.Nodes().Count(); ++i)
    ASSERT_EQ(twice.m.Terrain.At(i)->CoOrd.z, once.m.Terrain.At(i)->CoOrd.z) << i;
}

TEST(ListDepositionSequence, GroupsVectorsByOrder) {
  struct TCase {
    const char* Name;
    std::vector<float> Orders;
    std::vector<std::vector<int>> Groups;  // vector positions per sequence
  };
  const TCase cases[] = {
      {"near orders join, ascending", {2, 1.0f, 2.00005f}, {{1}, {0, 2}}},
      {"orders 0.001 apart at 2 stay apart", {2, 2.001f}, {{0}, {1}}},
      {"near zero the tolerance is 1e-4", {0, 0.00009f, -0.0002f}, {{2}, {0, 1}}},
      {"no vectors", {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRunModel m;
    m.Terrain.Grid(2, 2, 10, 0, 0, [](double, double) { return 0.0; });
    TMaterial* material = m.AddMaterial(1, 100);
    m.SetLifts({4});
    TRaiseElev* record = m.AddRecord({0, 20});
    std::vector<TDepositionVector*> vectors;
    // Vectors alternate between two lists; a list is walked first to last.
    for (size_t i = 0; i < c.Orders.size(); ++i)
      vectors.push_back(m.AddVector(static_cast<int>(i % 2), 5, 5, material, record, c.Orders[i]));
    auto sequences = m.Sequences();
    ASSERT_EQ(sequences->Count(), static_cast<int>(c.Groups.size()));
    for (int s = 0; s < sequences->Count(); ++s) {
      std::vector<TDepositionVector*> expected;
      for (int i : c.Groups[static_cast<size_t>(s)]) expected.push_back(vectors[static_cast<size_t>(i)]);
      std::sort(expected.begin(), expected.end(), [&](auto* a, auto* b) {
        // In list order, then by position in the list.
        const auto ia = std::find(vectors.begin(), vectors.end(), a) - vectors.begin();
        const auto ib = std::find(vectors.begin(), vectors.end(), b) - vectors.begin();
        return std::make_pair(ia % 2, ia) < std::make_pair(ib % 2, ib);
      });
      EXPECT_EQ(sequences->Sequence(s)->Vectors, expected) << s;
    }
    EXPECT_EQ(sequences->VectorCount(), static_cast<int>(c.Orders.size()));
    EXPECT_EQ(sequences->HasValidVector(), !c.Orders.empty());
    if (c.Orders.empty()) {
      EXPECT_TRUE(std::isnan(sequences->MaxRaiseElevation()));
      EXPECT_EQ(sequences->LiftStartIndex(), 4);
    } else {
      EXPECT_EQ(sequences->MaxRaiseElevation(), 20);
      EXPECT_EQ(sequences->LiftStartIndex(), 0);
    }
    EXPECT_EQ(sequences->LiftEndIndex(), 4);
  }
}

}  // namespace DepositionSequenceTest
