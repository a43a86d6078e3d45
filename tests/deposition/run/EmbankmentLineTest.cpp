// A deposition line raised on its centre with a cyclone embankment: the
// vectors' discharge points stand 5 m out along the vector from the line,
// beside a line that has no boundary triangles, so the source of each beach
// comes from the surface; every lift deposits what a level beach must. And
// a raise that lays nothing names the vector and why, in the raise after it
// or, when none follows, at the run's end.
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_map>

#include "deposition/geometry/DepositionLine.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionVectorSlope.h"
#include "deposition/geometry/ListDepositionVectorSlope.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/EmbankmentCyclone.h"
#include "deposition/inputs/FillEmbankment.h"
#include "tests/deposition/run/DepositionRunTestSupport.h"

namespace EmbankmentLineTest {

using DepositionRunTest::THarness;

using TElevations = std::unordered_map<const TNode3D*, double>;

TElevations Elevations(const TListNodeSurface& Nodes) {
  TElevations z;
  for (int i = 0; i < Nodes.Count(); ++i) z[Nodes.GetNode(i)] = Nodes.GetNode(i)->CoOrd.z;
  return z;
}

// The rise of the surface since Before, triangle by triangle from the
// nodes (a node Before lacks rose from the surface it was set into: the
// caller takes Before after the embankments went in).
double SurfaceChange(const TListElementSurface& Elements, const TElevations& Before) {
  double volume = 0;
  for (int t = 0; t < Elements.Count(); ++t) {
    const TElementSurface* e = Elements.GetElement(t);
    const TCoOrd &a = e->Node(0)->CoOrd, &b = e->Node(1)->CoOrd, &c = e->Node(2)->CoOrd;
    const double area = 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    double rise = 0;
    for (int k = 0; k < 3; ++k) rise += e->Node(k)->CoOrd.z - Before.at(e->Node(k));
    volume += area * rise / 3;
  }
  return volume;
}

// A floor at 100, 300 m square in cells of 5 m; a level beach; lifts of
// 1 m from 100 to 106; a straight line across the middle raised on its
// centre, its cyclone embankment one stage a metre from 101 to a crest at
// 103.
struct TCentreLine : THarness {
  static constexpr double Side = 300, Cell = 5, Floor = 100;

  TCentreLine() {
    Doc->RaiseElevs->Intervals->Items(0) = 6;
    Record->Elevations = {Floor, Floor + 6};
    Material->CycloneDeposition = true;
    Material->CycloneEmbankment = true;
    Material->SetUnderflowPercent(20);
    TListNodeSurface& nodes = *Surface->Nodes();
    TListElementSurface& elements = *Surface->Elements();
    const int n = static_cast<int>(Side / Cell);
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) nodes.AddData({i * Cell, j * Cell, Floor});
    const auto node = [&](int i, int j) { return nodes.GetNode(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        elements.Add(node(i, j), node(i + 1, j), node(i + 1, j + 1));
        elements.Add(node(i, j), node(i + 1, j + 1), node(i, j + 1));
      }
    TDepositionLine& line = Line();
    line.Add(TCoOrd(100.3, 150.2, Floor));
    line.Add(TCoOrd(200.3, 150.2, Floor));
    line.AutoDepositionSide = line.AutoVectorDirection = false;
    line.SetDepositionSide(wsLeft);
    line.SetVectorDirection(wsOn);
    line.CycloneEmbankment->RunEmbankment = true;
    line.CycloneEmbankment->RaiseElev->StartElevation = Floor + 1;
    line.CycloneEmbankment->RaiseElev->EndElevation = Floor + 3;
    line.CycloneEmbankment->RaiseElev->RaiseHeight = 1;
    line.UpdateDepositionType();
    line.SetDataChanged(true);
    Doc->GenerateDepositionVectors();
    Doc->InitialiseRunVectors();
  }
  TDepositionLine& Line() const { return *Doc->DepositionLines->Line(0); }
};

// Each lift's beach is level at the lift's elevation over everything lower
// that it reaches. After the third lift the terrain stands at the crest, 103,
// wherever the wall is not already, so the three lifts and the wall together
// raised the whole square by 3 m: lifts 1 to 3 hold 3 x 300 x 300 less the
// wall's volume above the floor. Each lift above the crest raises the whole
// square by 1 m: 300 x 300 = 90,000 m3. Every raise's volume is the change
// of the surface.
TEST(EmbankmentLine, CentreLineLiftsAboveTheCrestDeposit) {
  Scripted().Reset();
  TCentreLine h;
  ASSERT_EQ(h.Line().GetDepositionType(), dtCentreLineEmbankment);
  ASSERT_GT(h.Line().DepositionVectors->Count(), 0);
  TListNodeSurface& nodes = *h.Surface->Nodes();
  TElevations before;
  double wall = 0;
  h.OnInitialised = [&] {
    // The base terrain stood at the floor everywhere.
    TElevations floor;
    for (int i = 0; i < nodes.Count(); ++i) floor[nodes.GetNode(i)] = TCentreLine::Floor;
    wall = SurfaceChange(*h.Surface->Elements(), floor);
    before = Elevations(nodes);
  };
  // The run's start shows the summary too (nothing changed then).
  std::vector<double> changes;
  h.OnUpdate = [&](int) {
    if (const double change = SurfaceChange(*h.Surface->Elements(), before); change != 0) changes.push_back(change);
    before = Elevations(nodes);
  };
  h.Run(drmAutomatic);

  // A stage h m high is a prism 100 m long of a crest 10 m wide and faces
  // of 0.4: 100 (10 h + h^2 / 0.4).
  ASSERT_EQ(h.Surface->EmbankmentResults->Count(), 1);
  const TListFillEmbankment& stages = *h.Surface->EmbankmentResults->GetEmbankmentFill(0);
  ASSERT_EQ(stages.Count(), 3) << "a stage a metre from 101 to 103";
  for (int i = 0; i < 3; ++i) {
    const double height = i + 1, prism = 100 * (10 * height + height * height / 0.4);
    EXPECT_NEAR(static_cast<const TEmbankmentFillData*>(stages.Items(i))->Fill->Volume(), prism, 1e-6 * prism);
  }
  // The prism's ends are open (vertical); set into the terrain's triangles
  // they slope to the next nodes, so the wall on the surface holds a little
  // more than the stage.
  const double crestStage = stages.FinalData()->Fill->Volume();
  EXPECT_GE(wall, crestStage);
  EXPECT_LT(wall, 1.1 * crestStage);

  ASSERT_EQ(h.Results().Count(), 6) << "every lift deposits";
  ASSERT_EQ(changes.size(), 6u);
  const double square = TCentreLine::Side * TCentreLine::Side;
  double belowCrest = 0;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const TRaiseFill& raise = *h.Results().Raise(i);
    EXPECT_TRUE(raise.Notes.isEmpty()) << raise.Notes.join(' ').toStdString();
    EXPECT_NEAR(raise.Volume(), changes[static_cast<size_t>(i)], 1e-9 * square);
    if (i < 3)
      belowCrest += raise.Volume();
    else
      EXPECT_NEAR(raise.Volume(), square, 1e-9 * square);
  }
  EXPECT_NEAR(belowCrest, 3 * square - wall, 1e-9 * square);
  EXPECT_TRUE(h.UnstoredNotes.isEmpty());
}

// Two vectors climbing at points, lifts of 10 from 0: the first discharges
// off the terrain and lays nothing at any lift; the second lies on it but
// starts at 20, so lifts 10 and 20 lay nothing at all and are stored as no
// raise. The raise of lift 30 carries what those said, once; its own
// sequence says it again. With the first vector alone no raise is stored,
// and the run keeps the note for its end.
TEST(EmbankmentLine, ARaiseThatLaysNothingNamesTheVectorAndWhy) {
  const QString miss =
      QStringLiteral("Sequence 1: Vector 1 deposited nothing: its discharge point (-40.50, 50.25) lies outside the "
                     "terrain.");
  for (bool second : {true, false}) {
    SCOPED_TRACE(second ? "with a vector on the terrain" : "alone");
    Scripted().Reset();
    THarness h;
    h.Box(0, 100, 10);
    h.AddVector(-40.5, 50.25);
    if (second) h.AddVector(50.3, 49.8)->SetMinElevation(20);
    h.UseClimbs();
    h.Run(drmAutomatic);
    EXPECT_TRUE(h.Status.contains(miss)) << h.Status.join('\n').toStdString();
    if (!second) {
      EXPECT_EQ(h.Results().Count(), 0);
      EXPECT_EQ(h.UnstoredNotes, QStringList{miss});
      continue;
    }
    ASSERT_EQ(h.Results().Count(), 3);
    EXPECT_EQ(h.Results().Raise(0)->Notes,
              (QStringList{QStringLiteral("A raise before this one deposited nothing: ") + miss, miss}));
    EXPECT_EQ(h.Results().Raise(1)->Notes, QStringList{miss});
    EXPECT_TRUE(h.UnstoredNotes.isEmpty());
  }
}

}  // namespace EmbankmentLineTest
