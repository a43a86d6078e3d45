// Runs over a terrain that is no regular grid (RaiseTerrainTesting.h's
// scattered terrain), so that the rises of the nodes differ everywhere and
// nothing cancels. Three vectors: one in the middle, one whose maximum
// elevation (8 m) lies below its manual elevation, one on the mound
// discharging below the ground. Manual raises, then an automatic run that
// keeps them and starts again from the first lift (each vector set back
// below the deposit), over the arrays and over the objects: every raise
// reports the prisms the terrain gained, and each vector the rise of its
// raise elevation (worked out by hand below), also where it laid nothing;
// the vector stopped at its maximum says so.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "tests/deposition/run/DepositionRunTestSupport.h"
#include "tests/deposition/run/RaiseTerrainTesting.h"

namespace IrregularTerrainRunTest {

using DepositionRunTest::THarness;

using RaiseTerrainTesting::MoundX;
using RaiseTerrainTesting::MoundY;

struct TScattered : THarness {
  explicit TScattered(unsigned Seed) {
    RaiseTerrainTesting::ScatteredTerrain(*this, Seed);
    // A beach falling 1 %; lifts of 10 m to 30 m.
    Doc->Profiles->GetDataArray(0)->Slope = 0.01;
    Doc->RaiseElevs->Intervals->Items(0) = 3;
    Record->Elevations = {0, 30};
    AddVector(50.3, 49.7)->SetMaxElevation(30);
    AddVector(20.7, 75.2)->SetMaxElevation(8);
    AddVector(MoundX, MoundY)->SetMaxElevation(30);
    UseClimbs();
    File->SetSaveOption(fsoDontSave);
  }
  void Manual(double Middle, double Capped, double Mound) {
    const double levels[] = {Middle, Capped, Mound};
    for (int v = 0; v < 3; ++v) Climbs.Vector(v)->SetManualElevation(static_cast<float>(levels[v]));
    Run(drmManualLift);
  }
};

// Each stored raise's rises, vector by vector, by the elevation vector 1
// was raised to. Manual elevations are Singles: 12.3 is
// 12.30000019073486328125 and 14.1 is 14.1000003814697265625. The
// vectors start at their minimum, 0. Vector 2's maximum is 8 and its
// target none (0), so at its maximum it ends buried.
//   12.3 (manual 12.3, 25, 2): 1: 12.3 - 0; 2: 25 passes the maximum, so
//     8 - 0 = 8; 3: 2 - 0.
//   14.1 (manual 14.1, 25, 2): 1: 14.1 - 12.3 = 1.80000019073486328125;
//     2: already at 8, buried, 8 - 8 = 0; 3: 2 - 2 = 0.
//   Then lifts of 10 from 0 (lifts 0 and 10 lay nothing: the first beach
//   falls 1 % from 14.1, so the terrain stands above 13 everywhere; they are
//   not kept, but set the elevations the next lift rises from):
//   0: 1: 0 - 14.1 < 0, so 0; 2: below its maximum again, 0 - 8 < 0, so 0;
//     3: 0 - 2 < 0, so 0.
//   10: 1: 10 - 0; 2: 10 passes 8: 8 - 0 = 8; 3: 10 - 0.
//   20: 1: 20 - 10; 2: at 8 already, buried, 0; 3: 20 - 10.
//   30: 1 and 3 reach their maximum 30 from 20: 10; 2: 0.
const std::map<double, std::vector<double>> Rises{
    {12.30000019073486328125, {12.30000019073486328125, 8, 2}},
    {14.1000003814697265625, {1.80000019073486328125, 0, 0}},
    {20, {10, 0, 10}},
    {30, {10, 0, 10}},
};

void ExpectRises(const TListRaiseFill& Results) {
  for (int r = 0; r < Results.Count(); ++r) {
    SCOPED_TRACE(testing::Message() << "raise " << r + 1);
    std::map<int, const TVectorFill*> fills;
    for (const auto& sequence : Results.Raise(r)->SequenceFillArray)
      for (int i = 0; i < sequence->Count(); ++i) fills[sequence->Items(i)->VectorID] = sequence->Items(i);
    ASSERT_EQ(fills.size(), 3u);
    const auto expected = Rises.find(fills[0]->VectorCoOrd.z);
    ASSERT_NE(expected, Rises.end()) << "vector 1 at " << fills[0]->VectorCoOrd.z;
    double highest = 0;
    for (int v = 0; v < 3; ++v) {
      EXPECT_EQ(fills[v]->ElevRaise, expected->second[static_cast<size_t>(v)]) << "vector " << v + 1;
      highest = std::max(highest, expected->second[static_cast<size_t>(v)]);
    }
    EXPECT_EQ(Results.Raise(r)->TotalFill.MaxFillHeight, highest);
  }
}

TEST(IrregularTerrainRun, EveryRaiseReportsWhatTheTerrainGainedAndEachVectorItsRise) {
  Scripted().Reset();
  for (const unsigned seed : {7u, 1234u}) {
    for (const bool objects : {false, true}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << (objects ? ", objects" : ", arrays"));
      TScattered h(seed);
      h.OnObjects = objects;
      RaiseTerrainTesting::TWatch watch(h);
      // The second vector stops at its maximum, then stands there; the third
      // discharges 2 m up on a mound 4 m high.
      h.Manual(12.3, 25, 2);
      ASSERT_EQ(h.Results().Count(), 1) << h.Status.join(QLatin1Char(' ')).toStdString();
      EXPECT_TRUE(h.Results().Raise(0)->Notes.contains(
          QStringLiteral("Vector 2 was raised to its maximum elevation 8.00, not to its manual elevation 25.00.")))
          << h.Results().Raise(0)->Notes.join(' ').toStdString();
      h.Manual(14.1, 25, 2);
      ASSERT_EQ(h.Results().Count(), 2);
      EXPECT_TRUE(h.Results().Raise(1)->Notes.contains(
          QStringLiteral("Vector 2 stands at its maximum elevation 8.00 and was not raised to its manual elevation "
                         "25.00: it deposits no more.")))
          << h.Results().Raise(1)->Notes.join(' ').toStdString();
      // The results kept, from the first lift again.
      h.Run(drmAutomaticLift);
      EXPECT_EQ(h.Results().Count(), 4) << "lifts 20 and 30 kept after the manual raises";
      EXPECT_EQ(watch.Seen.Raises, h.Results().Count());
      EXPECT_GT(watch.Seen.Laid, 0);
      EXPECT_GT(watch.Seen.RoseIdle, 0) << "no vector that laid nothing reported its rise";
      ExpectRises(h.Results());
    }
  }
}

}  // namespace IrregularTerrainRunTest
