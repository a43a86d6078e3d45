// What a raise reports is what lies on the surface: after every raise of a
// run, the zone volumes of the raise add up to the change of the deposition
// surface since the raise before (the integral of new minus old elevation,
// from the nodes), and where one vector makes the raise its zone areas add up
// to the plan area of the triangles it raised. The table puts the pond at
// levels single precision does not hold, exactly on node elevations and on
// their single-precision roundings, with freeboards from 0.05 to 5 m, over
// flat and sloping floors, below point and line beaches, cyclone beaches
// (their toe converged on the underflow) and lines raised with cyclone
// embankments (the raises measured from the surface the walls were set
// into).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "deposition/geometry/DepositionLine.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/ComplexProfile.h"
#include "deposition/inputs/EmbankmentCyclone.h"
#include "deposition/inputs/VectorSlope.h"
#include "tests/deposition/run/DepositionRunTestSupport.h"

namespace ConservationTest {

using DepositionRunTest::THarness;

double Single(double Value) { return static_cast<float>(Value); }

using TElevations = std::unordered_map<const TNode3D*, double>;

TElevations Elevations(const TListNodeSurface& Nodes) {
  TElevations z;
  for (int i = 0; i < Nodes.Count(); ++i) z[Nodes.GetNode(i)] = Nodes.GetNode(i)->CoOrd.z;
  return z;
}

struct TChange {
  double Volume = 0;      // the integral of new minus old over the surface
  double RaisedArea = 0;  // plan area of the triangles with a raised node
};

// The change of the surface, triangle by triangle from its nodes: the
// prism between the old and the new plane.
TChange SurfaceChange(const TListElementSurface& Elements, const TElevations& Before) {
  TChange change;
  for (int t = 0; t < Elements.Count(); ++t) {
    const TElementSurface* e = Elements.GetElement(t);
    double dz[3];
    for (int c = 0; c < 3; ++c) {
      const TNode3D* n = e->Node(c);
      dz[c] = n->CoOrd.z - Before.at(n);
    }
    const TCoOrd &a = e->Node(0)->CoOrd, &b = e->Node(1)->CoOrd, &c = e->Node(2)->CoOrd;
    const double area = 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    change.Volume += area * (dz[0] + dz[1] + dz[2]) / 3;
    if (dz[0] > 0 || dz[1] > 0 || dz[2] > 0) change.RaisedArea += area;
  }
  return change;
}

// The zone areas of the raise's vector fills.
double ZoneAreas(const TRaiseFill& Raise) {
  double area = 0;
  for (const auto& sequence : Raise.SequenceFillArray)
    for (int i = 0; i < sequence->Count(); ++i) {
      const TVectorFill* fill = sequence->Items(i);
      area += fill->FillCyclone.Fill.AreaPlan + fill->FillSubAerial.Fill.AreaPlan + fill->FillSubAqueous.Fill.AreaPlan;
    }
  return area;
}

enum TBeach { bPoint, bLine };

struct TCase {
  const char* Name;
  std::function<double(double, double)> Floor;
  TBeach Beach;
  std::vector<double> Raises;  // the record's columns, Lifts lifts apart
  int Lifts;
  double Freeboard;
  double SubAerialSlope, SubAqueousSlope;
  // A cyclone beach of this underflow (percent) and fall above the others.
  double Underflow = 0, CycloneSlope = 0;
  // The line's vectors go this way, raising a cyclone embankment a stage a
  // metre from the first raise to the crest (wsNone: no embankment).
  TWhichSide Embankment = wsNone;
  double Crest = 0;
};

// The beach: a sub-aerial zone down to the pond, then a sub-aqueous zone.
struct TBasin : THarness {
  explicit TBasin(const TCase& Case) {
    auto* subAerial = dynamic_cast<TProfileLinear*>(Doc->Profiles->AddNew(bplSubAerial));
    subAerial->Slope = Case.SubAerialSlope;
    Doc->Profiles->GetDataArray(0)->Slope = Case.SubAqueousSlope;
    Material->ComplexBeachProfile()->SetProfileArrayPos(1, Doc->Profiles->Count() - 1);
    Material->ComplexBeachProfile()->SetProfileArrayPos(2, 0);
    if (Case.Underflow > 0) {
      Doc->Profiles->AddCycloneProfile();
      Doc->Profiles->GetDataArray(Doc->Profiles->Count() - 1)->Slope = Case.CycloneSlope;
      Material->ComplexBeachProfile()->SetProfileArrayPos(0, Doc->Profiles->Count() - 1);
      Material->CycloneDeposition = true;
      Material->CycloneEmbankment = false;
      Material->SetUnderflowPercent(Case.Underflow);
      Material->CycloneDensity = 1.7;
    }
    Doc->RaiseElevs->SetIntervalCount(static_cast<int>(Case.Raises.size()));
    for (int i = 0; i + 1 < static_cast<int>(Case.Raises.size()); ++i) Doc->RaiseElevs->Intervals->Items(i) = Case.Lifts;
    Record->Elevations = Case.Raises;
    TDepositionPond& pond = *Doc->DepositionPond();
    pond.SetPondControl(pcMinFreeboard);
    pond.SetMinFreeboard(Case.Freeboard);
    Grid(40, 5, Case.Floor);
    if (Case.Beach == bPoint) {
      AddVector(101.3, 98.7)->SetMinElevation(static_cast<float>(Case.Floor(101.3, 98.7)));
      Climbs.Vector(0)->SetMaxElevation(static_cast<float>(Case.Raises.back()));
      UseClimbs();
    } else {
      Doc->SideSlopes->GetDataArray(0)->SetSlope(0.5);
      TDepositionLine* line = Doc->DepositionLines->Line(0);
      for (const auto& [x, y] : {std::pair{70.0, 70.0}, {130.0, 70.0}, {130.0, 130.0}, {70.0, 130.0}})
        line->Add(TCoOrd(x, y, Case.Floor(x, y)));
      line->SetClosed(true);
      if (Case.Embankment != wsNone) {
        // The walls go round the inside of the square: the tailings go
        // inside, and the vectors outward (downstream) or up the line.
        line->AutoDepositionSide = line->AutoVectorDirection = false;
        line->SetDepositionSide(wsLeft);
        line->SetVectorDirection(Case.Embankment);
        line->CycloneEmbankment->RunEmbankment = true;
        line->CycloneEmbankment->RaiseElev->StartElevation = Case.Raises.front();
        line->CycloneEmbankment->RaiseElev->EndElevation = Case.Crest;
        line->CycloneEmbankment->RaiseElev->RaiseHeight = 1;
        Material->CycloneDeposition = true;
        Material->CycloneEmbankment = true;
        Material->SetUnderflowPercent(20);
      }
      line->UpdateDepositionType();
      Doc->GenerateDepositionVectors();
      Doc->InitialiseRunVectors();
    }
  }
  // Columns x Columns cells of Cell from the origin, z = Floor(x, y).
  void Grid(int Columns, double Cell, const std::function<double(double, double)>& Floor) {
    TListNodeSurface& nodes = *Surface->Nodes();
    TListElementSurface& elements = *Surface->Elements();
    for (int j = 0; j <= Columns; ++j)
      for (int i = 0; i <= Columns; ++i) nodes.AddData({i * Cell, j * Cell, Floor(i * Cell, j * Cell)});
    const auto node = [&](int i, int j) { return nodes.GetNode(j * (Columns + 1) + i); };
    for (int j = 0; j < Columns; ++j)
      for (int i = 0; i < Columns; ++i) {
        elements.Add(node(i, j), node(i + 1, j), node(i + 1, j + 1));
        elements.Add(node(i, j), node(i + 1, j + 1), node(i, j + 1));
      }
  }
};

TEST(Conservation, EveryRaiseReportsWhatLiesOnTheSurface) {
  Scripted().Reset();
  const auto flat = [](double Z) { return [Z](double, double) { return Z; }; };
  const auto sloping = [](double, double y) { return 100.3 + 0.0173 * y; };
  const TCase cases[] = {
      // Lifts of 1.3 m on a flat floor with 1 m freeboard and a level
      // sub-aqueous beach: the beach stands at the pond's single-precision
      // rounding beyond the sub-aerial zone. Ponds at 0.3, 1.6, 2.9 (rounded
      // up), 4.2 (rounded down) and 5.5 (a single-precision value).
      {"lifts of 1.3 m, level sub-aqueous beach", flat(0), bPoint, {0, 6.5}, 5, 1, 0.05, 0},
      {"lifts of 1.3 m, line", flat(0), bLine, {0, 6.5}, 5, 1, 0.05, 0},
      {"flat floor, pond between levels", flat(100), bPoint, {100, 103.9}, 3, 1, 0.02, 0.05},
      // The pond exactly at the floor's nodes (100.8) in the second raise.
      {"pond on the floor's nodes", flat(100.8), bPoint, {100.8, 101.8, 102.8}, 2, 1, 0.02, 0.05},
      // The pond at Single(100.8), which lies above the floor's 100.8.
      {"pond on the nodes' rounding", flat(100.8), bPoint, {Single(100.8) + 1, Single(100.8) + 2}, 1, 1, 0.02, 0.05},
      {"small freeboard", flat(100), bPoint, {100, 101.55}, 1, 0.05, 0.02, 0.05},
      // Lifts below the table's first column continue its line: five raises
      // from 96.1 m, the last with its pond above the floor.
      {"large freeboard", flat(95.7), bPoint, {100, 101.3}, 1, 5, 0.05, 0.05},
      {"sloping floor, point", sloping, bPoint, {101.9, 103.2, 104.5}, 2, 1.15, 0.02, 0.05},
      {"sloping floor, line", sloping, bLine, {101.9, 104.5}, 2, 0.35, 0.02, 0.05},
      // The toe converged on 30 % underflow a little below the head; the
      // cyclone zone falls 0.1 a metre above the beach's 0.02.
      {"cyclone beach, point", flat(100), bPoint, {100, 103.3}, 3, 1, 0.02, 0.05, 30, 0.1},
      {"cyclone beach, line", sloping, bLine, {101.9, 104.5}, 2, 0.35, 0.02, 0.05, 25, 0.08},
      // Walls at 101.2, 102.2, 103.2 and the crest 103.7, then raises above
      // them.
      {"embankment raised downstream", flat(100.2), bLine, {101.2, 106.2}, 5, 0.5, 0.02, 0.05, 0, 0, wsRight,
       103.7},
      {"embankment on the centre line", flat(100.2), bLine, {101.2, 106.2}, 5, 0.5, 0.02, 0.05, 0, 0, wsOn, 103.7},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBasin h(c);
    TListNodeSurface& nodes = *h.Surface->Nodes();
    // From the surface the run starts on: the embankments set in.
    TElevations before;
    h.OnInitialised = [&] { before = Elevations(nodes); };
    // The run's start refreshes the summary too, with nothing changed.
    std::vector<TChange> changes;
    h.OnUpdate = [&](int) {
      const TChange change = SurfaceChange(*h.Surface->Elements(), before);
      if (change.Volume == 0) return;
      changes.push_back(change);
      before = Elevations(nodes);
    };
    h.Run(drmAutomaticLift);
    if (c.Embankment != wsNone) {
      EXPECT_EQ(h.Surface->EmbankmentResults->Count(), 1);
    }
    ASSERT_GE(h.Results().Count(), 1);
    ASSERT_EQ(static_cast<int>(changes.size()), h.Results().Count());
    for (int i = 0; i < h.Results().Count(); ++i) {
      SCOPED_TRACE(testing::Message() << "raise " << i);
      const TRaiseFill& raise = *h.Results().Raise(i);
      const TChange& change = changes[static_cast<size_t>(i)];
      EXPECT_TRUE(raise.Notes.isEmpty()) << raise.Notes.join(' ').toStdString();
      ASSERT_GT(change.Volume, 0);
      EXPECT_NEAR(raise.Volume(), change.Volume, 1e-9 * change.Volume);
      EXPECT_NEAR(raise.TotalFill.Volume(), change.Volume, 1e-9 * change.Volume);
      if (c.Underflow > 0) {
        EXPECT_GT(raise.TotalFill.CycloneVolume, 0);
      }
      if (c.Beach == bPoint) {
        EXPECT_NEAR(ZoneAreas(raise), change.RaisedArea, 1e-9 * change.RaisedArea);
      }
    }
  }
}

}  // namespace ConservationTest
