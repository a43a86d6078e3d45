// The run's convergers: the pond-volume decision of a pass (what it hands
// the interpolator, when it takes the step back), the bound on a trial's
// move, the elevation stall, a pond in a pyramid pit converged on a real
// deposit to the volume its table gives, and the cyclone underflow
// convergence (tolerance, materials that need none, a real cyclone beach).
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "deposition/geometry/DepositionNodeLine.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/inputs/ProfileMinElev.h"
#include "deposition/run/ConvergeCyclone.h"
#include "deposition/run/ConvergePondVolTonnage.h"
#include "deposition/run/PondDefinedVol.h"
#include "tests/deposition/run/RunTestSupport.h"
#include "waterplanes/ArraySurfacePlaneVol.h"
#include "waterplanes/SurfacePlaneVol.h"

namespace ConvergeTest {

using namespace RunTest;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// An interpolator that answers scripted guesses and records what it is told.
class TScriptedInterpolate final : public IInterpolate {
 public:
  double GetValue() override {
    const double value = Values.front();
    if (Values.size() > 1) Values.pop_front();
    return value;
  }
  bool NotConverging() override { return Stop; }
  void AddData(double Key, double Value) override {
    Added.push_back({Key, Value});
    Stop = Stop || StopOnData;
  }
  float GetMaxValue() const override { return Max; }
  float GetMinValue() const override { return Min; }
  float GetTargetValue() const override { return Target; }
  void Reset() override { ++Resets; }
  void SetInitialValue(float Value) override { Initial = Value; }
  void SetMaxValue(float Value) override { Max = Value; }
  void SetMinValue(float Value) override { Min = Value; }
  void SetTargetValue(float Value) override { Target = Value; }

  std::deque<double> Values{0};
  bool Stop = false;
  // The data given close the search (its bracket narrows below its
  // tolerance): it gives up from then on.
  bool StopOnData = false;
  std::vector<std::pair<double, double>> Added;
  int Resets = 0;
  float Initial = NAN, Max = NAN, Min = NAN, Target = NAN;
};

// A pond-volume step whose tonnages the test sets.
class TStep final : public TConvergePondVolTonnage {
 public:
  using TConvergePondVolTonnage::TConvergePondVolTonnage;
  void ResetFillData() override { ++FillResets; }
  double CumulativeTonnage() const override { return Cumulative; }
  double StepTonnage() const override { return Step; }
  double Cumulative = 0, Step = 0;
  int FillResets = 0;
};

// A small terrain, a table of 1000 m3 at 0 t rising to 3000 m3 at 2000 t
// (tolerance 1000 by default), and a step over them.
struct TStepFixture {
  TStepFixture() {
    Terrain.Grid(2, 2, 10, 0, 0, [](double, double) { return 5.0; });
    Terrain.Elements().InitialiseElementStatus();
    Table.Add(std::make_unique<TPondDefinedVol>(0, 1000));
    Table.Add(std::make_unique<TPondDefinedVol>(2000, 3000));
    Step = std::make_unique<TStep>(Interpolate, Terrain.Surface.get(), &Table);
    Step->Initialise();
  }
  TTerrain Terrain;
  TListPondDefinedVol Table;
  std::shared_ptr<TScriptedInterpolate> Interpolate = std::make_shared<TScriptedInterpolate>();
  std::unique_ptr<TStep> Step;
};

TEST(ConvergePondVolTonnage, DecidesAPass) {
  // Cumulative 1000 t: the table gives 2000 m3.
  struct TCase {
    const char* Name;
    double Step, Volume;
    bool Stop;
    bool Converged, Recorded, Restored;
    bool StopOnData = false;
  };
  const TCase cases[] = {
      {"nothing deposited", 0, 9999, false, true, false, false},
      {"tonnage below 1e-12", 1e-13, 9999, false, true, false, false},
      {"within the volume tolerance", 500, 2999, false, true, false, false},
      {"beyond it: recorded and taken back", 500, 3001, false, false, true, true},
      {"below it likewise", 500, 500, false, false, true, true},
      {"the interpolator gave up: the pass stands", 500, 3001, true, false, false, false},
      // The loop ends on this pass: taken back, it would leave the raise
      // the pass reported on a terrain that no longer holds it.
      {"this pass's data end the search: recorded, the pass stands", 500, 3001, false, false, true, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStepFixture f;
    f.Interpolate->Stop = c.Stop;
    f.Interpolate->StopOnData = c.StopOnData;
    f.Interpolate->Values = {42.25};
    f.Step->SetValue();
    f.Step->Step = c.Step;
    f.Step->Cumulative = 1000;
    f.Step->SetPondVol(c.Volume);
    f.Terrain.At(4)->CoOrd.z = 7;  // the pass's deposit
    EXPECT_EQ(f.Step->Converged(), c.Converged);
    EXPECT_EQ(f.Step->Complete(), c.Converged || c.Stop || c.StopOnData);
    if (c.Recorded) {
      ASSERT_FALSE(f.Interpolate->Added.empty());
      EXPECT_EQ(f.Interpolate->Added[0], std::make_pair(c.Volume - 2000, 42.25));
    } else {
      EXPECT_TRUE(f.Interpolate->Added.empty());
    }
    EXPECT_EQ(f.Terrain.At(4)->CoOrd.z, c.Restored ? 5 : 7);
    EXPECT_EQ(f.Step->FillResets > 0, c.Restored);
    if (c.Converged && c.Step > 1e-12) {
      EXPECT_GE(f.Interpolate->Resets, 1);
      EXPECT_EQ(f.Interpolate->Initial, 42.25f) << "the next step starts here";
    }
  }
}

TEST(ConvergePondVolTonnage, ZeroPondForTheStepsTonnageConvergesAtOnce) {
  TStepFixture f;
  f.Table.GetRow(0)->PondVol = 0;
  f.Table.GetRow(1)->Tonnage = 1e6;  // 500 t gives ~1.5 m3: not zero
  f.Step->Step = 500;
  f.Step->Cumulative = 100000;
  f.Step->SetPondVol(1e9);
  EXPECT_FALSE(f.Step->Converged());
  TStepFixture g;
  g.Table.GetRow(0)->PondVol = 0;
  g.Table.GetRow(1)->PondVol = 0;
  g.Step->Step = 500;
  g.Step->SetPondVol(1e9);
  EXPECT_TRUE(g.Step->Converged());
  EXPECT_TRUE(g.Interpolate->Added.empty());
}

TEST(ConvergePondVolTonnage, TrialsMoveAtMostMaxDelta) {
  TStepFixture f;
  f.Step->SetMaxDelta(-50);
  EXPECT_EQ(f.Step->MaxDelta(), 50);
  f.Interpolate->Values = {80, 160, 150, -10, 95};
  const double expected[] = {80, 130, 150, 100, 95};
  double previous = NaN;
  for (double trial : expected) {
    f.Step->SetValue();
    EXPECT_EQ(f.Step->PondElev(), trial);
    EXPECT_EQ(f.Table.PondElev(), trial) << "the pond reads the trial";
    if (std::isnan(previous))
      EXPECT_TRUE(std::isnan(f.Step->PrevPondElevation()));
    else
      EXPECT_EQ(f.Step->PrevPondElevation(), previous);
    previous = trial;
  }
  f.Step->SetPondVol(NaN);
  EXPECT_EQ(f.Step->PondVol(), 0);
}

TEST(ConvergePondVolTonnage, SixSmallMovesInARowEndTheLoop) {
  // The volume never comes within tolerance; trials move 0.005 (below the
  // 0.01 tolerance) but for one move of 0.02, which starts the count again.
  TStepFixture f;
  f.Interpolate->Values = {10, 10.005, 10.01, 10.03, 10.035, 10.04, 10.045, 10.05, 10.055, 10.06};
  f.Step->Step = 500;
  f.Step->Cumulative = 1000;
  int passes = 0;
  do {
    ++passes;
    f.Step->SetValue();
    f.Step->SetPondVol(10000);
  } while (!f.Step->Complete() && passes < 20);
  // Pass 1 has no previous trial; passes 2-3 count 1-2; pass 4 moves 0.02
  // (count 0); passes 5-10 count 1-6: the sixth small move ends it.
  EXPECT_EQ(passes, 10);
  EXPECT_EQ(f.Interpolate->Added.size(), 9u);
}

// A pyramid pit 200 m wide and 50 m deep (16 h^3 / 3 at depth h) and, on
// its own, a plateau at 60 where a cone of 4 m at a fall of 0.1 is
// deposited; the table asks 10^5 m3 at every tonnage. Each pass floods the
// pit from its bottom at the trial elevation; the loop ends with the
// planes' volume within the table's tolerance, at h = (3 V / 16)^(1/3).
TEST(ConvergePondVolTonnage, PondInAPitEndsAtTheTablesVolume) {
  TRunModel m;
  PlaneTest::PyramidPit(m.Terrain);
  m.Terrain.Grid(20, 20, 5, 200, 0, [](double, double) { return 60.0; });
  TMaterial* material = m.AddMaterial(1.5, 1000);
  m.SetSlope(0.1);
  TRaiseElev* record = m.AddRecord({60, 100});
  m.AddVector(0, 250.3, 49.6, material, record, 0, 60);
  m.Prepare();
  m.SetRaiseElevation(64);
  auto sequences = m.Sequences();
  auto solver = m.Solver();
  TListPondDefinedVol table;
  table.Add(std::make_unique<TPondDefinedVol>(0, 1e5));
  table.Add(std::make_unique<TPondDefinedVol>(1e9, 1e5));

  TDepositionSequence* sequence = sequences->Sequence(0);
  solver->Initialise(sequence);
  TConvergePondVolTonnageSeq converge(table.GetInterpolate(40), 0, sequence, m.Terrain.Surface.get(), &table);
  converge.SetMaxDelta(50);
  converge.Initialise();
  std::unique_ptr<TListSurfacePlaneVol> ponds;
  int passes = 0;
  do {
    ++passes;
    ponds.reset();
    converge.SetValue();
    solver->Execute(Start);
    ponds = std::make_unique<TListSurfacePlaneVol>(PlaneTest::Colours);
    auto plane = std::make_shared<TSurfacePlaneVol>(PlaneTest::Colours);
    if (plane->Generate(table.PondElev(), m.Terrain.At(0.5, 0.3), m.Terrain.Surface.get())) ponds->Add(plane);
    m.Terrain.Elements().ClearFlag(8);
    converge.SetSeqPonds(ponds.get());
  } while (!converge.Complete());
  converge.Finalise();
  solver->Finalise();

  EXPECT_NEAR(sequence->Volume(), std::numbers::pi * 64 / (3 * 0.01), 0.02 * std::numbers::pi * 64 / 0.03)
      << "the cone on the plateau stands";
  EXPECT_LE(passes, table.MaxIterations());
  const double h = std::cbrt(3 * 1e5 / 16);
  EXPECT_NEAR(converge.PondVol(), 1e5, table.ToleranceVol());
  EXPECT_NEAR(converge.PondElev(), h, table.ToleranceVol() / (16 * h * h));
  ASSERT_EQ(ponds->Count(), 1);
  EXPECT_NEAR(ponds->Plane(0)->MaxVolume(), 16 * std::pow(converge.PondElev(), 3) / 3, 1);
}

// --- Cyclone underflow

TEST(ConvergeCyclone, ToleranceAndMaterialsThatNeedNoConvergence) {
  struct TCase {
    double Underflow;
    double Tolerance;
  };
  for (const TCase& c : {TCase{4, 0.2}, TCase{20, 0.5}, TCase{60, 0.5}, TCase{1, 0.05}}) {
    TMaterial material(nullptr);
    material.CycloneDeposition = true;
    material.SetUnderflowPercent(c.Underflow);
    TTerrain terrain;
    terrain.Grid(1, 1, 10, 0, 0, [](double, double) { return 0.0; });
    TConvergeCyclone converge(std::make_shared<TScriptedInterpolate>(), terrain.Surface.get());
    converge.Material = &material;
    EXPECT_DOUBLE_EQ(converge.Tolerance(), c.Tolerance) << c.Underflow;
  }
  // Without cyclones, with the underflow building an embankment, or when
  // the material's vectors laid nothing (no toe lays more): the first pass
  // stands, nothing recorded. A cyclone beach that laid a volume of no
  // underflow is taken back and its pair recorded.
  struct TMaterialCase {
    bool Cyclone, Embankment;
    double Laid;
    bool Converged;
  };
  for (const TMaterialCase& c : {TMaterialCase{false, false, 0, true}, TMaterialCase{true, true, 0, true},
                                 TMaterialCase{true, false, 0, true}, TMaterialCase{true, false, 10, false}}) {
    TTerrain terrain;
    terrain.Grid(1, 1, 10, 0, 0, [](double, double) { return 0.0; });
    terrain.Elements().InitialiseElementStatus();
    TMaterial material(nullptr);
    material.CycloneDeposition = c.Cyclone;
    material.CycloneEmbankment = c.Embankment;
    auto interpolate = std::make_shared<TScriptedInterpolate>();
    TConvergeCyclone converge(interpolate, terrain.Surface.get());
    converge.Material = &material;
    TVectorFill fill;  // no tonnage: 0 %
    fill.SetMaterial(&material);
    fill.FillSubAerial.Fill.Volume = c.Laid;
    converge.Add(&fill);
    converge.Initialise();
    EXPECT_EQ(converge.UnderflowPercent(), 0);
    EXPECT_EQ(converge.Converged(), c.Converged);
    EXPECT_EQ(interpolate->Added.size(), c.Converged ? 0u : 1u);
  }
}

TEST(ConvergeCyclone, CycloneBeachReachesItsUnderflow) {
  // A cone from 6 m on flat ground: a cyclone zone at 0.1 down to the toe,
  // then the general beach at 0.02. The toe that gives 35 % underflow is
  // searched from the discharge elevation downwards.
  TRunModel m;
  m.Terrain.Grid(60, 60, 5, 0, 0, [](double, double) { return 0.0; });
  m.Profiles.AddCycloneProfile();
  m.Profiles.GetDataArray(0)->Slope = 0.1;
  TMaterial* material = m.AddMaterial(1.5, 1000);
  material->CycloneDeposition = true;
  material->CycloneEmbankment = false;
  material->SetUnderflowPercent(35);
  material->CycloneDensity = 1.7;
  ASSERT_NE(material->CycloneProfile(), nullptr);
  m.Profiles.GetDataArray(1)->Slope = 0.02;  // the general beach below the toe
  TRaiseElev* record = m.AddRecord({0, 20});
  m.AddVector(0, 150.3, 149.8, material, record);
  m.Prepare();
  m.SetRaiseElevation(6);
  auto sequences = m.Sequences();
  auto solver = m.Solver<TSolveCyclone>();
  auto raise = m.Raise(*sequences, *solver);

  const TVectorFill* fill = raise->SequenceFillArray.at(0)->Items(0);
  EXPECT_GT(fill->VolumeCyclone(), 0);
  EXPECT_NEAR(fill->PercentUnderflow(material), 35, 0.5);
  EXPECT_LT(material->CycloneProfile()->ProfileMinElevation(), 6);
  EXPECT_EQ(solver->ConvergeCyclone()->Count(), 1);
  EXPECT_EQ(solver->ConvergeCyclone()->Items(0)->VectorFillCount(), 0) << "let go after the sequence";
}

// What a cyclone beach laid on a terrain whose ground is Ground(x, y), from
// the nodes alone: the volume between the surface and the ground, and the
// part of it under the surface at or above the toe (each triangle clipped
// at the toe, the depth integrated over what remains).
struct TCycloneSplit {
  double Volume = 0, Cyclone = 0;
};

TCycloneSplit MeasureSplit(const TListElementSurface& Elements, const std::function<double(double, double)>& Ground,
                           double Toe) {
  struct TCorner {
    double X, Y, Z, Depth;
  };
  // The integral of a linear depth over a convex polygon: a fan of
  // triangles, each its area times the mean of its corners' depths.
  const auto integral = [](const std::vector<TCorner>& P) {
    double sum = 0;
    for (size_t i = 1; i + 1 < P.size(); ++i) {
      const TCorner &a = P[0], &b = P[i], &c = P[i + 1];
      const double area = 0.5 * std::fabs((b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X));
      sum += area * (a.Depth + b.Depth + c.Depth) / 3;
    }
    return sum;
  };
  TCycloneSplit split;
  for (int t = 0; t < Elements.Count(); ++t) {
    const TElementSurface* e = Elements.GetElement(t);
    std::vector<TCorner> corners;
    for (int k = 0; k < 3; ++k) {
      const TCoOrd& p = e->Node(k)->CoOrd;
      corners.push_back({p.x, p.y, p.z, p.z - Ground(p.x, p.y)});
    }
    split.Volume += integral(corners);
    std::vector<TCorner> kept;
    for (size_t i = 0; i < 3; ++i) {
      const TCorner &p = corners[i], &q = corners[(i + 1) % 3];
      if (p.Z >= Toe) kept.push_back(p);
      if ((p.Z >= Toe) != (q.Z >= Toe)) {
        const double f = (Toe - p.Z) / (q.Z - p.Z);
        kept.push_back({p.X + f * (q.X - p.X), p.Y + f * (q.Y - p.Y), Toe, p.Depth + f * (q.Depth - p.Depth)});
      }
    }
    if (kept.size() >= 3) split.Cyclone += integral(kept);
  }
  return split;
}

// The underflow of a cone of head H above a level floor with a cyclone zone
// of fall S1 down to the toe T (above the floor) and a beach of fall S2 on
// to the floor, by hand: r1 = (H - T) / S1 and, with depths d above the
// floor,
//   cyclone = 2 pi (H r1^2 / 2 - S1 r1^3 / 3),
//   beach   = 2 pi (T^3 / (6 S2^2) + r1 T^2 / (2 S2)),
// each volume weighed by its density.
double ConeUnderflow(double H, double T, double S1, double S2, double CycloneDensity, double BeachDensity) {
  const double r1 = (H - T) / S1;
  const double cyclone = 2 * std::numbers::pi * (H * r1 * r1 / 2 - S1 * r1 * r1 * r1 / 3);
  const double beach = 2 * std::numbers::pi * (T * T * T / (6 * S2 * S2) + r1 * T * T / (2 * S2));
  return 100 * CycloneDensity * cyclone / (CycloneDensity * cyclone + BeachDensity * beach);
}

// Heads from 0.5 to 6 m above the floor, on a level floor and one falling
// 1 in 100: the underflow falls as the toe rises and is 100 % for every toe
// at or below the ground, and the finder's first step from the head is 5 m
// down. Every target converges: the fills hold it within the tolerance, the
// surface itself (clipped at the toe) agrees, what the fills report is what
// lies on the ground, and on the level floor the toe gives the cone's
// underflow worked out by hand (the grid's contour at the toe is a polygon,
// not a circle: within 1.5 points).
TEST(ConvergeCyclone, EveryHeadReachesEveryTarget) {
  constexpr double CycloneFall = 0.2, BeachFall = 0.05, CycloneDensity = 1.7, BeachDensity = 1.5;
  for (double slope : {0.0, 0.01})
    for (double head : {0.5, 1.0, 2.0, 3.0, 6.0})
      for (double target : {5.0, 20.0, 50.0, 80.0}) {
        SCOPED_TRACE(testing::Message() << "floor falling " << slope << ", head " << head << ", target " << target);
        // 120 cells a side over 60 head heights: the beach runs 20 heads
        // on the level floor, 25 down the slope.
        const auto ground = [slope](double x, double) { return 100.15 - slope * x; };
        TRunModel m;
        const double cell = head / 2;
        m.Terrain.Grid(120, 120, cell, -30 * head, -30 * head, ground);
        m.Profiles.AddCycloneProfile();
        TMaterial* material = m.AddMaterial(BeachDensity, 1000);
        material->CycloneDeposition = true;
        material->CycloneEmbankment = false;
        material->SetUnderflowPercent(target);
        material->CycloneDensity = CycloneDensity;
        material->CycloneProfile()->Slope = CycloneFall;
        m.Profiles.GetDataArray(1)->Slope = BeachFall;
        // The discharge point off the nodes, the head at no single-precision
        // value.
        const double x = 0.3 * cell, y = -0.2 * cell, floor = ground(x, y);
        TRaiseElev* record = m.AddRecord({floor, floor + 20});
        m.AddVector(0, x, y, material, record, 0, floor);
        m.Prepare();
        m.SetRaiseElevation(floor + head);
        auto sequences = m.Sequences();
        auto solver = m.Solver<TSolveCyclone>();
        auto raise = m.Raise(*sequences, *solver);

        EXPECT_TRUE(solver->Notes.isEmpty()) << solver->Notes.join(' ').toStdString();
        const TVectorFill* fill = raise->SequenceFillArray.at(0)->Items(0);
        const double tolerance = std::min(0.5, 0.05 * target);
        EXPECT_NEAR(fill->PercentUnderflow(material), target, tolerance);
        const double toe = material->CycloneProfile()->ProfileMinElevation();
        EXPECT_LT(toe, floor + head);
        EXPECT_GT(toe, ground(30 * head, 0)) << "never below the ground";
        const TCycloneSplit split = MeasureSplit(m.Terrain.Elements(), ground, toe);
        EXPECT_NEAR(fill->Volume(), split.Volume, 1e-9 * split.Volume);
        EXPECT_NEAR(fill->VolumeCyclone(), split.Cyclone, 1e-9 * split.Volume);
        const double measured =
            100 * CycloneDensity * split.Cyclone /
            (CycloneDensity * split.Cyclone + BeachDensity * (split.Volume - split.Cyclone));
        EXPECT_NEAR(measured, target, tolerance + 1e-6);
        if (slope == 0) {
          EXPECT_NEAR(ConeUnderflow(head, toe - floor, CycloneFall, BeachFall, CycloneDensity, BeachDensity), target,
                      1.5);
        }
      }
}

}  // namespace ConvergeTest

namespace ConvergeTest {

// A cyclone beach whose underflow weighs nothing (a cyclone density of 0)
// never yields the prescribed 35 %: the finder gives up, the last pass
// stands and the solver says which material missed and by how much; a
// material that reaches its underflow leaves no note.
TEST(ConvergeCyclone, SolverSaysWhenTheUnderflowIsNotReached) {
  for (double density : {1.7, 0.0}) {
    SCOPED_TRACE(density);
    TRunModel m;
    m.Terrain.Grid(30, 30, 5, 0, 0, [](double, double) { return 0.0; });
    m.Profiles.AddCycloneProfile();
    m.Profiles.GetDataArray(0)->Slope = 0.1;
    TMaterial* material = m.AddMaterial(1.5, 1000);
    material->CycloneDeposition = true;
    material->CycloneEmbankment = false;
    material->SetUnderflowPercent(35);
    material->CycloneDensity = density;
    m.Profiles.GetDataArray(1)->Slope = 0.02;
    TRaiseElev* record = m.AddRecord({0, 20});
    m.AddVector(0, 75.3, 74.8, material, record);
    m.Prepare();
    m.SetRaiseElevation(6);
    auto sequences = m.Sequences();
    auto solver = m.Solver<TSolveCyclone>();
    auto raise = m.Raise(*sequences, *solver);
    if (density > 0) {
      EXPECT_TRUE(solver->Notes.isEmpty());
      continue;
    }
    ASSERT_EQ(solver->Notes.size(), 1);
    const QString& note = solver->Notes.first();
    EXPECT_TRUE(note.startsWith(QStringLiteral("Cyclone underflow of material %1 not reached in ")
                                    .arg(DepositionRefs::MaterialNo(&m.Materials, material))))
        << note.toStdString();
    EXPECT_TRUE(note.endsWith(QStringLiteral(" passes: 0.0 % against 35.0 % (the last pass is kept).")))
        << note.toStdString();
    EXPECT_GT(raise->Volume(), 0) << "the last pass stands";
  }
}

}  // namespace ConvergeTest
