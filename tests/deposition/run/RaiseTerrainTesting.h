// What a run reports of each raise, checked against the terrain outside the
// run's own arithmetic: the zone volumes against the prisms between the
// terrain before and after the raise, triangle by triangle from the nodes,
// and each vector fill's rise against the terrain's rise at its discharge
// point (each triangle's plane through its corners, found by testing every
// triangle). A watch on a run harness checks each raise as the run stores
// it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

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

// The terrain's elevation at (X, Y) with its nodes at Z; NaN off it.
inline double TerrainAt(const TListElementSurface& Elements, const TElevations& Z, double X, double Y) {
  for (int t = 0; t < Elements.Count(); ++t) {
    const TElementSurface* e = Elements.GetElement(t);
    if (!e->Valid()) continue;
    const TCoOrd &a = e->Node(0)->CoOrd, &b = e->Node(1)->CoOrd, &c = e->Node(2)->CoOrd;
    const double d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (d == 0) continue;
    const double wb = ((X - a.x) * (c.y - a.y) - (c.x - a.x) * (Y - a.y)) / d;
    const double wc = ((b.x - a.x) * (Y - a.y) - (X - a.x) * (b.y - a.y)) / d;
    const double wa = 1 - wb - wc;
    constexpr double Edge = -1e-12;
    if (wa < Edge || wb < Edge || wc < Edge) continue;
    return wa * Z.at(e->Node(0)) + wb * Z.at(e->Node(1)) + wc * Z.at(e->Node(2));
  }
  return std::numeric_limits<double>::quiet_NaN();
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

// What the checks of the raises met.
struct TSeen {
  int Raises = 0;
  // Vector fills that laid nothing where the terrain rose (others laid it).
  int RoseUnderIdle = 0;
  // Vector fills that laid tailings.
  int Laid = 0;
};

// The raise reports the prisms between the two terrains and, for each
// vector, the terrain's rise at its discharge point (0 off the terrain);
// its fill heights are the largest of those, its rate of rise follows.
inline void ExpectReportsTerrain(const TRaiseFill& Raise, const TListElementSurface& Elements,
                                 const TElevations& Before, const TElevations& After, TSeen& Seen) {
  ++Seen.Raises;
  const double prisms = PrismSum(Elements, Before, After);
  EXPECT_NEAR(Raise.Volume(), prisms, 1e-9 * std::fabs(prisms)) << "the zone volumes against the prisms";
  double highest = 0;
  for (const auto& sequence : Raise.SequenceFillArray)
    for (int i = 0; i < sequence->Count(); ++i) {
      const TVectorFill* fill = sequence->Items(i);
      SCOPED_TRACE(testing::Message() << "vector " << fill->VectorID + 1);
      const double x = fill->VectorCoOrd.x, y = fill->VectorCoOrd.y;
      double rise = TerrainAt(Elements, After, x, y) - TerrainAt(Elements, Before, x, y);
      if (!(rise > 0)) rise = 0;
      EXPECT_NEAR(fill->ElevRaise, rise, 1e-9) << "the reported rise against the terrain's at (" << x << ", " << y << ")";
      highest = std::max(highest, rise);
      if (fill->Volume() > 0)
        ++Seen.Laid;
      else if (rise > 1e-6)
        ++Seen.RoseUnderIdle;
    }
  EXPECT_NEAR(Raise.TotalFill.MaxFillHeight, highest, 1e-9);
  for (int m = 0; m < Raise.MaterialRecordCount(); ++m) EXPECT_NEAR(Raise.MaterialFill[static_cast<size_t>(m)]->MaxFillHeight, highest, 1e-9);
  if (Raise.FillTime() > 0) {
    EXPECT_NEAR(Raise.ROR(Raise.TotalFill), highest / Raise.FillTime() * 365.25, 1e-9 * (1 + highest / Raise.FillTime() * 365.25));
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
    ExpectReportsTerrain(*H.Results().FinalRaise(), *H.Surface->Elements(), Before, after, Seen);
    Before = after;
  }
  DepositionRunTest::THarness& H;
  TElevations Before;
  int Stored = 0;
  TSeen Seen;
};

}  // namespace RaiseTerrainTesting
