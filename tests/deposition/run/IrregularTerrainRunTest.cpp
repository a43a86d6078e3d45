// Runs over a terrain that is no regular grid: points scattered over a
// 100 m square (each off its grid place by up to 1.4 m, each cell split
// along a random diagonal, every triangle's corners listed from a random
// one, their turn kept: the terrain's point location takes triangles
// counter-clockwise, as its triangulation makes them) on
// a floor of random bumps and a mound, walled as the run tests' box is, so
// that the rises of the nodes differ everywhere and nothing cancels. Three
// vectors: one in the middle, one whose maximum elevation (8 m) lies below
// its manual elevation, one on the mound discharging below the ground.
// Manual raises, then an automatic run that keeps them and starts again
// from the first lift (each vector set back below the deposit), over the
// arrays and over the objects: every raise reports the prisms the terrain
// gained and, for every vector, the terrain's rise at its discharge point
// (RaiseTerrainTesting.h); the vector stopped at its maximum says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "tests/deposition/run/DepositionRunTestSupport.h"
#include "tests/deposition/run/RaiseTerrainTesting.h"

namespace IrregularTerrainRunTest {

using DepositionRunTest::THarness;

// The mound under the third vector.
constexpr double MoundX = 80.4, MoundY = 20.9;

struct TScattered : THarness {
  explicit TScattered(unsigned Seed) {
    Terrain(Seed);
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
  void Terrain(unsigned Seed) {
    std::mt19937 random(Seed);
    std::uniform_real_distribution<double> jitter(-1.4, 1.4), bump(0, 3);
    std::vector<double> at{-0.01};
    for (int k = 0; k <= 20; ++k) at.push_back(5.0 * k);
    at.push_back(100.01);
    const int n = static_cast<int>(at.size());
    TListNodeSurface& nodes = *Surface->Nodes();
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        double x = at[static_cast<size_t>(i)], y = at[static_cast<size_t>(j)];
        if (i == 0 || j == 0 || i == n - 1 || j == n - 1) {
          nodes.AddData({x, y, 1000.0});
          continue;
        }
        // The square's edge stays straight; inside, the points scatter.
        if (i > 1 && j > 1 && i < n - 2 && j < n - 2) {
          x += jitter(random);
          y += jitter(random);
        }
        const double mound = 4 * std::max(0.0, 1 - std::hypot(x - MoundX, y - MoundY) / 12);
        nodes.AddData({x, y, bump(random) + mound});
      }
    TListElementSurface& elements = *Surface->Elements();
    const auto node = [&](int i, int j) { return nodes.GetNode(j * n + i); };
    const auto turns = [](TNode3D* A, TNode3D* B, TNode3D* C) {
      return (B->CoOrd.x - A->CoOrd.x) * (C->CoOrd.y - A->CoOrd.y) - (C->CoOrd.x - A->CoOrd.x) * (B->CoOrd.y - A->CoOrd.y) > 0;
    };
    const auto add = [&](TNode3D* A, TNode3D* B, TNode3D* C) {
      std::array<TNode3D*, 3> corners{A, B, C};
      std::rotate(corners.begin(), corners.begin() + random() % 3, corners.end());
      elements.Add(corners[0], corners[1], corners[2]);
    };
    for (int j = 0; j + 1 < n; ++j)
      for (int i = 0; i + 1 < n; ++i) {
        TNode3D *a = node(i, j), *b = node(i + 1, j), *c = node(i + 1, j + 1), *d = node(i, j + 1);
        const bool ac = turns(a, b, c) && turns(a, c, d), bd = turns(a, b, d) && turns(b, c, d);
        ASSERT_TRUE(ac || bd);
        if (ac && (!bd || random() % 2 == 0)) {
          add(a, b, c);
          add(a, c, d);
        } else {
          add(a, b, d);
          add(b, c, d);
        }
      }
  }
  void Manual(double Middle, double Capped, double Mound) {
    const double levels[] = {Middle, Capped, Mound};
    for (int v = 0; v < 3; ++v) Climbs.Vector(v)->SetManualElevation(static_cast<float>(levels[v]));
    Run(drmManualLift);
  }
};

TEST(IrregularTerrainRun, EveryRaiseReportsWhatTheTerrainGainedAndWhereEachVectorRose) {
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
      EXPECT_GE(h.Results().Count(), 3);
      EXPECT_EQ(watch.Seen.Raises, h.Results().Count());
      EXPECT_GT(watch.Seen.Laid, 0);
      EXPECT_GT(watch.Seen.RoseUnderIdle, 0) << "no vector stood idle where the terrain rose";
    }
  }
}

}  // namespace IrregularTerrainRunTest
