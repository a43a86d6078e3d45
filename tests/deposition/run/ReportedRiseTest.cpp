// The rise each vector fill reports is the rise of its vector's raise
// elevation at its last change, worked out here by hand from the vector's
// rule for a new raise elevation E over the old one R (Min, Max and Target
// its minimum, maximum and target maximum elevations):
//   below Max: active at E; at or above it: Max when R is not Max already,
//   else R stays and the vector is done (at its maximum when Max is Target,
//   else buried); the rise is (new elevation - R), 0 when that is negative
//   or R lies outside Min - 1e-5 .. Max.
// A raise's fill height is the largest rise of its vectors (from 0), and its
// rate of rise the fill height over its fill time, a year of 365.25 days;
// the fill time is the raise's tonnage (1.5 t a cubic metre) over the
// material's 1000 t a day. None of it depends on what the terrain did at a
// discharge point: a vector that lays nothing, or off the terrain, or over
// another's deposit, reports its own rise. Manual raises on a scattered
// terrain with a beach falling 2 %, and an automatic run of a path climbing
// onto higher ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "deposition/geometry/DepositionVectorPath.h"
#include "geometry/ListNode3DLine.h"
#include "tests/deposition/run/DepositionRunTestSupport.h"
#include "tests/deposition/run/RaiseTerrainTesting.h"

namespace ReportedRiseTest {

using DepositionRunTest::THarness;

// Tonnes a cubic metre, and tonnes a day.
constexpr double Density = 1.5, Throughput = 1000;

struct TVectorRow {
  double X, Y;
  float Order;
  float Max;
  double Target;
};

struct TRow {
  std::string Name;
  std::vector<TVectorRow> Vectors;
  // Each raise: the manual elevation of every vector.
  std::vector<std::vector<float>> Raises;
  // Each raise: the rise every vector's fill reports, worked out by hand.
  std::vector<std::vector<double>> Rises;
  // The status of every vector after the last raise.
  std::vector<TVectorStatus> Status;
};

// The raise's fill height is the largest hand rise; its rate of rise that
// over the fill time its tonnage takes.
void ExpectRaise(const TRaiseFill& Raise, const std::vector<double>& Rises) {
  std::map<int, const TVectorFill*> fills;
  for (const auto& sequence : Raise.SequenceFillArray)
    for (int i = 0; i < sequence->Count(); ++i) fills[sequence->Items(i)->VectorID] = sequence->Items(i);
  ASSERT_EQ(fills.size(), Rises.size());
  double highest = 0;
  for (int v = 0; v < static_cast<int>(Rises.size()); ++v) {
    EXPECT_EQ(fills[v]->ElevRaise, Rises[static_cast<size_t>(v)]) << "vector " << v + 1;
    highest = std::max(highest, Rises[static_cast<size_t>(v)]);
  }
  EXPECT_EQ(Raise.TotalFill.MaxFillHeight, highest);
  ASSERT_EQ(Raise.MaterialRecordCount(), 1);
  EXPECT_EQ(Raise.MaterialFill[0]->MaxFillHeight, highest);
  const double days = Raise.Volume() * Density / Throughput;
  ASSERT_GT(days, 0);
  EXPECT_NEAR(Raise.FillTime(), days, 1e-9 * days);
  EXPECT_NEAR(Raise.ROR(Raise.TotalFill), highest / days * 365.25, 1e-9 * (1 + highest / days * 365.25));
}

TEST(ReportedRise, IsTheRiseOfTheVectorsRaiseElevation) {
  Scripted().Reset();
  // Discharge points inside triangles of the scattered terrain (its nodes
  // lie near multiples of 5 m, off them by up to 1.4 m). The floor is 0 to
  // 3 m high, so every raise below stores some volume.
  constexpr TVectorRow Middle{47.63, 52.18, 0, 50, 50}, Beside{23.41, 71.87, 0, 50, 50};
  const std::vector<TRow> rows{
      // 5.5: below 8, from its minimum 0: 5.5 - 0 = 5.5. 11.25: at or
      // above 8, R = 5.5 is not 8: stops at 8, 8 - 5.5 = 2.5, still active.
      {"at its maximum, stopped there",
       {{47.63, 52.18, 0, 8, 8}},
       {{5.5}, {11.25}},
       {{5.5}, {2.5}},
       {vsActive}},
      // The first vector as above; the third raise finds it at 8 already
      // (R = Max = Target): at its maximum, R stays, 8 - 8 = 0. The second
      // climbs 0 -> 5.5 -> 7.75 -> 9.125: 5.5, 2.25, 1.375.
      {"at its maximum, there already",
       {{47.63, 52.18, 0, 8, 8}, Beside},
       {{5.5, 5.5}, {11.25, 7.75}, {11.25, 9.125}},
       {{5.5, 5.5}, {2.5, 2.25}, {0, 1.375}},
       {vsMaxElev, vsActive}},
      // A vector 10.2 m from the second, under its deposit, whose maximum 7
      // lies below its target 9.5: 6 - 0 = 6; 7.75 passes 7, R = 6: stops
      // at 7, 7 - 6 = 1 (the terrain there rose by the other's deposit
      // too); then R = 7 = Max, not Target: buried, 0. The second: 8.5,
      // 9.75 - 8.5 = 1.25, 10.5 - 9.75 = 0.75.
      {"buried",
       {{31.77, 66.09, 0, 7, 9.5}, Beside},
       {{6, 8.5}, {7.75, 9.75}, {7.75, 10.5}},
       {{6, 8.5}, {1, 1.25}, {0, 0.75}},
       {vsBuried, vsActive}},
      // The second vector (order 2) discharges 5.3 m from the first (order
      // 1), on what the first laid in the same raise: 4.25 - 0, then
      // 9.5 - 4.25 = 5.25; the first 6.5, then 8.75 - 6.5 = 2.25.
      {"over another vector's deposit",
       {{40.37, 45.61, 1, 50, 50}, {44.93, 48.22, 2, 50, 50}},
       {{6.5, 4.25}, {8.75, 9.5}},
       {{6.5, 4.25}, {2.25, 5.25}},
       {vsActive, vsActive}},
      // Set back from 8.5 to 6.25, below its own deposit: 6.25 - 8.5 < 0,
      // so 0; the other 5, then 9.5 - 5 = 4.5 (above the first's beach, 31 m
      // from it).
      {"set back below its own deposit",
       {Middle, Beside},
       {{8.5, 5}, {6.25, 9.5}},
       {{8.5, 5}, {0, 4.5}},
       {vsActive, vsActive}},
      // 31.7 m east of the terrain: it lays nothing, and reports 2 - 0,
      // then 5 - 2 = 3, the raise's fill height; the other 5.25, then
      // 6.75 - 5.25 = 1.5.
      {"off the terrain",
       {{131.7, 52.3, 0, 50, 50}, Beside},
       {{2, 5.25}, {5, 6.75}},
       {{2, 5.25}, {3, 1.5}},
       {vsActive, vsActive}},
      // Inside a triangle of the scattered mesh, on no node: 6.625 - 0,
      // then 7.625 - 6.625 = 1.
      {"inside a triangle",
       {{43.71, 57.29, 0, 50, 50}},
       {{6.625}, {7.625}},
       {{6.625}, {1}},
       {vsActive}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    THarness h;
    RaiseTerrainTesting::ScatteredTerrain(h, 31);
    h.Doc->Profiles->GetDataArray(0)->Slope = 0.02;
    for (const TVectorRow& v : row.Vectors) {
      TDepositionVector* vector = h.AddVector(v.X, v.Y, v.Order);
      vector->SetMaxElevation(v.Max);
      vector->TargetMaxElevation = v.Target;
    }
    h.UseClimbs();
    h.File->SetSaveOption(fsoDontSave);
    for (std::size_t r = 0; r < row.Raises.size(); ++r) {
      SCOPED_TRACE(testing::Message() << "raise " << r + 1);
      for (int v = 0; v < h.Climbs.Count(); ++v) h.Climbs.Vector(v)->SetManualElevation(row.Raises[r][static_cast<size_t>(v)]);
      h.Run(drmManualLift);
      ASSERT_EQ(h.Results().Count(), static_cast<int>(r + 1)) << h.Status.join(QLatin1Char(' ')).toStdString();
      ExpectRaise(*h.Results().FinalRaise(), row.Rises[r]);
    }
    for (int v = 0; v < h.Climbs.Count(); ++v)
      EXPECT_EQ(h.Climbs.Vector(v)->Status, row.Status[static_cast<size_t>(v)]) << "vector " << v + 1;
  }
}

// A path climbing east across the terrain, 1 m up for 2.5 m in plan, its
// discharge point moving onto the beach of the raise before, which falls
// 5 % from it (so the terrain at each new discharge point rises by more
// than the raise's climb). Lifts of 10 m from 0 to 30 in an automatic run:
// lift 0 lays nothing (the floor is above 0) and is not kept; 10, 20 and 30
// each rise 10 m from the lift before (10 - 0, 20 - 10, 30 - 20, the last
// reaching the path's top, its maximum, from below), so every kept raise
// has fill height 10 and rate of rise 10 / its fill time x 365.25.
TEST(ReportedRise, APathMovingOntoHigherGroundRisesByItsClimb) {
  Scripted().Reset();
  for (const bool objects : {false, true}) {
    SCOPED_TRACE(objects ? "objects" : "arrays");
    THarness h;
    h.OnObjects = objects;
    RaiseTerrainTesting::ScatteredTerrain(h, 31);
    h.Doc->Profiles->GetDataArray(0)->Slope = 0.05;
    h.Doc->RaiseElevs->Intervals->Items(0) = 3;
    h.Record->Elevations = {0, 30};
    auto path = std::make_unique<TDepositionVectorPath>();
    path->RaiseElev = h.Record;
    path->SetMaterial(h.Material);
    path->Materials = h.Doc->Materials.get();
    path->Path()->Add(TCoOrd(12.37, 48.91, 0));
    path->Path()->Add(TCoOrd(87.37, 51.43, 30));
    path->SetMinElevation(0);
    path->SetMaxElevation(30);
    path->TargetMaxElevation = 30;
    h.Climbs.Add(std::move(path));
    h.UseClimbs();
    h.File->SetSaveOption(fsoDontSave);
    h.Run(drmAutomatic);
    ASSERT_EQ(h.Results().Count(), 3) << h.Status.join(QLatin1Char(' ')).toStdString();
    for (int r = 0; r < 3; ++r) {
      SCOPED_TRACE(testing::Message() << "raise " << r + 1);
      const TRaiseFill& raise = *h.Results().Raise(r);
      // The discharge point moved east along the path, 2.5 m a metre up.
      ASSERT_EQ(raise.SequenceFillArray.size(), 1u);
      const TVectorFill& fill = *raise.SequenceFillArray[0]->Items(0);
      EXPECT_NEAR(fill.VectorCoOrd.x, 12.37 + 75.0 * (r + 1) / 3, 1e-9);
      ExpectRaise(raise, {10});
    }
  }
}

}  // namespace ReportedRiseTest
