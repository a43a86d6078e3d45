// What a run reports of each raise, checked outside the run's own
// arithmetic: the zone volumes against the prisms between the terrain
// before and after the raise, triangle by triangle from the nodes; each
// vector fill's rise against its vector's (the rise of the vector's raise
// elevation at its last change, whatever the terrain did there); the
// raise's fill heights as the largest of those and its rate of rise as the
// fill height over the fill time. A watch on a run harness checks each raise
// as the run stores it. Also the scattered terrain of the rise tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <unordered_map>
#include <vector>

#include "deposition/geometry/VectorFill.h"
#include "deposition/run/RaiseFill.h"
#include "surface/ListElementSurface.h"
#include "tests/deposition/run/DepositionRunTestSupport.h"

namespace RaiseTerrainTesting {

using TElevations = std::unordered_map<const TNode3D*, double>;

inline TElevations Elevations(const TListNodeSurface& Nodes) {
  TElevations z;
  for (int i = 0; i < Nodes.Count(); ++i) z[Nodes.GetNode(i)] = Nodes.GetNode(i)->CoOrd.z;
  return z;
}

// The volume between the two terrains: each triangle's plan area times the
// mean of its corners' rises.
inline double PrismSum(const TListElementSurface& Elements, const TElevations& Before, const TElevations& After) {
  double volume = 0;
  for (int t = 0; t < Elements.Count(); ++t) {
    const TElementSurface* e = Elements.GetElement(t);
    if (!e->Valid()) continue;
    const TCoOrd &a = e->Node(0)->CoOrd, &b = e->Node(1)->CoOrd, &c = e->Node(2)->CoOrd;
    const double area = 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    double rise = 0;
    for (int k = 0; k < 3; ++k) rise += After.at(e->Node(k)) - Before.at(e->Node(k));
    volume += area * rise / 3;
  }
  return volume;
}

// The vector numbered ID among the run's lists; nullptr when none is.
inline const TDepositionVector* VectorOfID(const TListDepositionVectors& Vectors, int ID) {
  for (const TListDepositionVector* list : Vectors.Lists)
    for (int i = 0; list && i < list->Count(); ++i)
      if (list->Vector(i)->ID == ID) return list->Vector(i);
  return nullptr;
}

// What the checks of the raises met.
struct TSeen {
  int Raises = 0;
  // Vector fills that laid tailings.
  int Laid = 0;
  // Vector fills that laid nothing and report a rise (their vector's).
  int RoseIdle = 0;
};

// The raise reports the prisms between the two terrains and, for each
// vector, the rise of its raise elevation (as the vector holds it while the
// raise is stored); its fill heights are the largest of those (from 0), its
// rate of rise the fill height over the fill time, a year of 365.25 days.
inline void ExpectReports(const TRaiseFill& Raise, const TListElementSurface& Elements,
                          const TListDepositionVectors& Vectors, const TElevations& Before,
                          const TElevations& After, TSeen& Seen) {
  ++Seen.Raises;
  const double prisms = PrismSum(Elements, Before, After);
  EXPECT_NEAR(Raise.Volume(), prisms, 1e-9 * std::fabs(prisms)) << "the zone volumes against the prisms";
  double highest = 0;
  for (const auto& sequence : Raise.SequenceFillArray)
    for (int i = 0; i < sequence->Count(); ++i) {
      const TVectorFill* fill = sequence->Items(i);
      SCOPED_TRACE(testing::Message() << "vector " << fill->VectorID + 1);
      const TDepositionVector* vector = VectorOfID(Vectors, fill->VectorID);
      ASSERT_NE(vector, nullptr);
      EXPECT_EQ(fill->ElevRaise, vector->ElevRaise) << "the fill's rise against its vector's";
      highest = std::max(highest, fill->ElevRaise);
      if (fill->Volume() > 0)
        ++Seen.Laid;
      else if (fill->ElevRaise > 0)
        ++Seen.RoseIdle;
    }
  EXPECT_EQ(Raise.TotalFill.MaxFillHeight, highest);
  for (int m = 0; m < Raise.MaterialRecordCount(); ++m)
    EXPECT_EQ(Raise.MaterialFill[static_cast<size_t>(m)]->MaxFillHeight, highest);
  if (Raise.FillTime() > 0) {
    const double rate = highest / Raise.FillTime() * 365.25;
    EXPECT_NEAR(Raise.ROR(Raise.TotalFill), rate, 1e-12 * (1 + rate));
  }
}

// Checks each raise the harness's runs store, in a raise run mode (the run
// refreshes after each raise), against the terrain as it stood when the
// raise before was stored (or the run began).
struct TWatch {
  explicit TWatch(DepositionRunTest::THarness& AHarness) : H(AHarness) {
    Before = Elevations(*H.Surface->Nodes());
    Stored = H.Results().Count();
    H.OnUpdate = [this](int) { Check(); };
  }
  void Check() {
    if (H.Results().Count() <= Stored) return;
    Stored = H.Results().Count();
    const TElevations after = Elevations(*H.Surface->Nodes());
    SCOPED_TRACE(testing::Message() << "raise " << Stored);
    ExpectReports(*H.Results().FinalRaise(), *H.Surface->Elements(), *H.Surface->Vectors, Before, after, Seen);
    Before = after;
  }
  DepositionRunTest::THarness& H;
  TElevations Before;
  int Stored = 0;
  TSeen Seen;
};

// A terrain that is no regular grid on the harness's deposition surface:
// points scattered over a 100 m square (each off its grid place by up to
// 1.4 m, each cell split along a random diagonal, every triangle's corners
// listed from a random one, their turn kept: the terrain's point location
// takes triangles counter-clockwise, as its triangulation makes them) on a
// floor of random bumps up to 3 m and a mound 4 m high at (MoundX, MoundY),
// walled 0.01 m outside at 1000 m as the run tests' box is.
constexpr double MoundX = 80.4, MoundY = 20.9;

inline void ScatteredTerrain(DepositionRunTest::THarness& H, unsigned Seed) {
  std::mt19937 random(Seed);
  std::uniform_real_distribution<double> jitter(-1.4, 1.4), bump(0, 3);
  std::vector<double> at{-0.01};
  for (int k = 0; k <= 20; ++k) at.push_back(5.0 * k);
  at.push_back(100.01);
  const int n = static_cast<int>(at.size());
  TListNodeSurface& nodes = *H.Surface->Nodes();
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
  TListElementSurface& elements = *H.Surface->Elements();
  const auto node = [&](int i, int j) { return nodes.GetNode(j * n + i); };
  const auto turns = [](TNode3D* A, TNode3D* B, TNode3D* C) {
    return (B->CoOrd.x - A->CoOrd.x) * (C->CoOrd.y - A->CoOrd.y) - (C->CoOrd.x - A->CoOrd.x) * (B->CoOrd.y - A->CoOrd.y) >
           0;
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

}  // namespace RaiseTerrainTesting
