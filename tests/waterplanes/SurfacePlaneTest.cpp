// The water plane: which triangles a flood reaches, areas and volumes
// against closed forms and an outside integration, the display surface, the
// stored form and the sampling of the plane's volume-elevation curve.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <limits>
#include <set>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "surface/FillData.h"
#include "tests/support/ExternalProgram.h"
#include "tests/waterplanes/PlaneTestSupport.h"
#include "waterplanes/SurfacePlaneVol.h"

using namespace PlaneTest;

namespace {


std::shared_ptr<TSurfacePlaneVol> Flood(TTerrain& Terrain, double Elevation, TElementSurface* Seed) {
  auto plane = std::make_shared<TSurfacePlaneVol>(Colours);
  plane->Generate(Elevation, Seed, Terrain.Surface.get());
  return plane;
}

// --- Closed forms

TEST(PlaneVolume, PyramidPitAtEveryCurveStep) {
  TTerrain pit;
  PyramidPit(pit);
  const auto plane = Flood(pit, 30, pit.At(1, 2));
  ASSERT_EQ(plane->GetPlaneElementList()->Count(), 2 * 14 * 14) << "the triangles with a node at or below 30";
  plane->PopulateVolumeElevation(5, nullptr);
  const TVolElevCurvePlane& curve = *plane->GetVolumeElevation();
  ASSERT_EQ(curve.Count(), 7);
  const double faceSlope = std::sqrt(1 + 0.25);
  for (int i = 0; i < curve.Count(); ++i) {
    const TVolElevData& p = *curve.Point(i);
    const double h = 5.0 * i;
    EXPECT_EQ(p.Elevation(), h);
    EXPECT_NEAR(p.AreaPlan(), 16 * h * h, 1e-9 * (1 + 16 * h * h)) << h;
    EXPECT_NEAR(p.Volume(), 16 * h * h * h / 3, 1e-9 * (1 + 16 * h * h * h / 3)) << h;
    EXPECT_NEAR(p.AreaSlopeBase, 16 * h * h * faceSlope, 1e-9 * (1 + 16 * h * h)) << h;
    EXPECT_NEAR(p.AreaSlopeModel, p.AreaPlan(), 1e-9 * (1 + p.AreaPlan())) << "the water surface is level";
  }
  EXPECT_NEAR(plane->MaxVolume(), 144000, 1e-7);
}

// A V valley whose floor rises 0.1 per metre up x from a dam at x = 0:
// z = 0.5 |y| + 0.1 x. The dam is a face 1 mm wide up to 60 m, so the
// water stands against it; every other triangle lies in one side of the V.
void DammedValley(TTerrain& Valley) {
  constexpr double a = 0.5, b = 0.1;
  std::vector<double> xs{-1e-3};
  for (int i = 0; i <= 20; ++i) xs.push_back(20.0 * i);
  const int rows = 20;
  for (int j = 0; j <= rows; ++j)
    for (double x : xs) {
      const double y = -100 + 10.0 * j;
      Valley.Node(x, y, x < 0 ? 60 : a * std::fabs(y) + b * x);
    }
  const int columns = static_cast<int>(xs.size());
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i + 1 < columns; ++i) {
      const int n = j * columns + i;
      Valley.Triangle(n, n + 1, n + columns + 1);
      Valley.Triangle(n, n + columns + 1, n + columns);
    }
}

TEST(PlaneVolume, DammedValleyAgainstIntegration) {
  const QString python = PythonWith("scipy");
  if (python.isEmpty()) GTEST_SKIP() << "python3-scipy is not installed; scripts/install-deps.sh --test installs it";
  TTerrain valley;
  DammedValley(valley);
  const std::vector<double> levels{10, 20, 30};
  const char* script = R"(
import json, sys
from scipy import integrate
a, b = 0.5, 0.1
out = []
for e in map(float, sys.argv[1:]):
    depth = lambda y, x: max(e - a * abs(y) - b * x, 0.0)
    reach = e / b
    v, _ = integrate.dblquad(depth, 0, reach, lambda x: -(e - b * x) / a, lambda x: (e - b * x) / a, epsabs=1e-9, epsrel=1e-11)
    w, _ = integrate.quad(lambda x: 2 * (e - b * x) / a, 0, reach, epsabs=1e-9, epsrel=1e-12)
    out.append([v, w])
print(json.dumps(out))
)";
  QStringList arguments{QStringLiteral("-c"), QString::fromUtf8(script)};
  for (double e : levels) arguments << QString::number(e);
  const TProgramResult result = RunProgram(python, arguments);
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QJsonArray reference = QJsonDocument::fromJson(result.Output.toUtf8()).array();
  ASSERT_EQ(reference.size(), 3);
  const auto plane = Flood(valley, 30, valley.At(100, 1));
  for (int k = 0; k < 3; ++k) {
    const std::unique_ptr<TFillData> fill = plane->GetPlaneFill(levels[k]);
    const double volume = reference[k].toArray()[0].toDouble();
    const double area = reference[k].toArray()[1].toDouble();
    // The dam face, 1 mm wide, holds a sliver the integration leaves out.
    EXPECT_NEAR(fill->Fill.Volume, volume, 2e-5 * volume) << levels[k];
    EXPECT_NEAR(fill->Fill.AreaPlan, area, 2e-5 * area) << levels[k];
    EXPECT_NEAR(volume, levels[k] * levels[k] * levels[k] / (3 * 0.5 * 0.1), 1e-6 * volume) << "the reference itself";
  }
}

TEST(PlaneVolume, VolumeBetweenTwoLevelsIsTheIntegralOfTheArea) {
  // The valley's area grows with the square of the level, so Simpson's rule
  // over three levels is exact: V(E2) - V(E1) = (E2 - E1) (A1 + 4 Am + A2) / 6.
  TTerrain valley;
  DammedValley(valley);
  const auto plane = Flood(valley, 30, valley.At(100, 1));
  const auto area = [&](double e) { return plane->GetPlaneFill(e)->Fill.AreaPlan; };
  for (const auto& [e1, e2] : {std::pair{5.0, 25.0}, std::pair{12.5, 13.0}, std::pair{0.5, 30.0}}) {
    const double between = plane->Volume(e2) - plane->Volume(e1);
    const double integral = (e2 - e1) * (area(e1) + 4 * area((e1 + e2) / 2) + area(e2)) / 6;
    // The dam face's sliver is no quadratic: round-off and a few 1e-9.
    EXPECT_NEAR(between, integral, 1e-8 * between) << e1 << " to " << e2;
  }

  // A flat floor of 100 x 100 m between walls 1 micrometre wide: A dE, and
  // the walls' wedges of water, 400 m of w E^2 / 200 each.
  TTerrain box;
  const double w = 1e-6;
  const std::vector<double> at{-w, 0, 50, 100, 100 + w};
  for (double y : at)
    for (double x : at) box.Node(x, y, (x < 0 || y < 0 || x > 100 || y > 100) ? 100 : 0);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      const int n = j * 5 + i;
      box.Triangle(n, n + 1, n + 6);
      box.Triangle(n, n + 6, n + 5);
    }
  const auto flat = Flood(box, 80, box.At(25, 25));
  const auto wedges = [w](double e) { return 2 * w * e * e; };
  EXPECT_NEAR(flat->Volume(80) - flat->Volume(30), 1e4 * 50 + wedges(80) - wedges(30), 1e-6);
  EXPECT_NEAR(flat->Volume(7.25), 1e4 * 7.25 + wedges(7.25), 1e-6);
}

// --- What the flood reaches

// Columns x = 0 .. 4 of two rows of unit cells; z by column: a hollow at
// x = 1 and one at x = 3, between them the saddle column x = 2.
TTerrain TwoHollows(double Saddle) {
  TTerrain t;
  const double z[] = {5, 1, Saddle, 1, 5};
  t.Grid(4, 2, 1, 0, 0, [&z](double x, double) { return z[static_cast<int>(std::lround(x))]; });
  t.Marks();
  return t;
}

TEST(PlaneFlood, ANodeAtTheLevelCarriesWater) {
  const struct {
    double Saddle;
    int Triangles;
  } rows[] = {{3, 16}, {3 + 1e-9, 8}, {2, 16}};
  for (const auto& row : rows) {
    TTerrain t = TwoHollows(row.Saddle);
    const auto plane = Flood(t, 3, t.At(0.8, 0.5));
    EXPECT_EQ(plane->GetPlaneElementList()->Count(), row.Triangles) << "saddle at " << row.Saddle;
  }
  TTerrain apart = TwoHollows(4);
  const auto left = Flood(apart, 3, apart.At(0.8, 0.5));
  const auto right = Flood(apart, 3, apart.At(3.2, 0.5));
  EXPECT_EQ(left->GetPlaneElementList()->Count(), 8);
  EXPECT_EQ(right->GetPlaneElementList()->Count(), 8);
  EXPECT_NEAR(left->MaxVolume() + right->MaxVolume(), 2 * right->MaxVolume(), 1e-12) << "two equal hollows";
}

TEST(PlaneFlood, SeedsAndTheirFlag) {
  TTerrain t = TwoHollows(5);
  TElementSurface* seed = t.At(0.2, 0.8);  // nodes at z 5 and 1

  TSurfacePlaneVol none(Colours);
  EXPECT_FALSE(none.Generate(3, nullptr, t.Surface.get()));

  TSurfacePlaneVol refused(Colours);
  refused.SetOnIsElementValid([seed](TElementSurface* e) { return e != seed; });
  EXPECT_FALSE(refused.Generate(3, seed, t.Surface.get()));
  EXPECT_EQ(refused.GetPlaneElementList()->Count(), 0);
  EXPECT_TRUE(seed->GetFlagVal(FlagPlaneSeed)) << "a refused seed is not taken again";

  // A seed with no node at or below the level: the plane is that triangle.
  TTerrain high;
  high.Triangle(high.Node(0, 0, 4), high.Node(1, 0, 4), high.Node(0, 1, 5));
  high.Marks();
  TSurfacePlaneVol dryPlane(Colours);
  EXPECT_TRUE(dryPlane.Generate(3, high.Elements().GetElement(0), high.Surface.get()));
  EXPECT_EQ(dryPlane.GetPlaneElementList()->Count(), 1);
  EXPECT_EQ(dryPlane.Volume(3), 0);

  // Every triangle the flood reached is reported, the seed on each call.
  std::multiset<TElementSurface*> reported;
  TSurfacePlaneVol marked(Colours);
  marked.SetOnSetPlaneElement([&](TElementSurface* e) { reported.insert(e); });
  TElementSurface* wet = t.At(0.8, 0.5);
  marked.Generate(3, wet, t.Surface.get());
  EXPECT_EQ(reported.count(wet), 2u);
  EXPECT_EQ(static_cast<int>(reported.size()), marked.GetPlaneElementList()->Count() + 1);
}

// Two rows of unit cells, x = 0 .. 4, all at 0 but node (2, 1) at 10: the
// left and the right part meet only at node (2, 0).
TTerrain Bottleneck() {
  TTerrain t;
  t.Grid(4, 1, 1, 0, 0, [](double, double) { return 0.0; });
  t.At(7)->CoOrd.z = 10;
  t.Elements().CoOrdsChanged();
  t.Marks();
  return t;
}

TEST(PlaneFlood, ASecondFloodPassesTheFirstOnesRoot) {
  TTerrain t = Bottleneck();
  TNode3D* neck = t.At(2);
  TElementSurface* atNeck = t.At(2.7, 0.2);
  ASSERT_EQ(atNeck->Node(0), neck) << "a flood from this seed takes the neck as its root";
  EXPECT_EQ(Flood(t, 1, atNeck)->GetPlaneElementList()->Count(), 8);
  EXPECT_EQ(neck->RunState, rsNone);
  EXPECT_EQ(Flood(t, 1, t.At(0.7, 0.2))->GetPlaneElementList()->Count(), 8) << "through the neck";

  neck->RunState = rsFront;  // held by someone else: neither added nor passed
  EXPECT_EQ(Flood(t, 1, t.At(0.7, 0.2))->GetPlaneElementList()->Count(), 4);
  neck->RunState = rsNone;
}

TEST(PlaneFlood, AFirstRingOfOneNodeSpreads) {
  // Corner node 0 is the root; its two triangles hold one other wet node,
  // (1, 1): the flood goes on from there over the whole grid.
  TTerrain t;
  t.Grid(4, 4, 1, 0, 0, [](double x, double y) { return (x == 1 && y == 0) || (x == 0 && y == 1) ? 10.0 : 0.0; });
  t.Marks();
  TElementSurface* seed = t.At(0.7, 0.2);
  ASSERT_EQ(seed->Node(0), t.At(0));
  EXPECT_EQ(Flood(t, 1, seed)->GetPlaneElementList()->Count(), 32);
}

TEST(PlaneFlood, ThePlaneOwnsItsCopiesAndLeavesTheTerrainIndexed) {
  TTerrain t = TwoHollows(3);
  const auto plane = Flood(t, 3, t.At(0.8, 0.5));
  EXPECT_EQ(plane->Nodes()->Count(), 15) << "every node of the 16 triangles once";
  std::set<TNode3D*> distinct;
  for (int i = 0; i < plane->Nodes()->Count(); ++i) distinct.insert(plane->Nodes()->GetNode(i));
  for (int i = 0; i < plane->GetPlaneElementList()->Count(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(distinct.count(plane->GetPlaneElementList()->GetElement(i)->Node(k)));
  for (int i = 0; i < t.Nodes().Count(); ++i) EXPECT_EQ(t.At(i)->DataIndex(), i);
  for (int i = 0; i < t.Elements().Count(); ++i) {
    EXPECT_EQ(t.Elements().GetElement(i)->DataIndex(), i);
    const TElementSurface* e = t.Elements().GetElement(i);
    EXPECT_TRUE(!e->ElementStatus || !e->IsProcessed(nullptr)) << "no processed marks";
  }
  t.Surface.reset();
  EXPECT_GT(plane->Volume(3), 0) << "nothing of the terrain is needed any more";
}

TEST(PlaneFlood, AStraddlingTriangleCountsItsWetPart) {
  TTerrain t;
  t.Triangle(t.Node(0, 0, 0), t.Node(1, 0, 2), t.Node(0, 1, 2));
  t.Marks();
  const auto plane = Flood(t, 1, t.Elements().GetElement(0));
  ASSERT_EQ(plane->GetPlaneElementList()->Count(), 1) << "stored whole";
  const std::unique_ptr<TFillData> fill = plane->GetPlaneFill(1);
  EXPECT_DOUBLE_EQ(fill->Fill.AreaPlan, 0.125);
  EXPECT_DOUBLE_EQ(fill->Fill.Volume, 0.125 / 3);
  EXPECT_EQ(plane->Volume(-0.5), 0);
  // The display surface: only the part under water, laid at the level.
  TListElementSurface& shown = *plane->GetPlaneElements();
  EXPECT_NEAR(shown.Area2D(), 0.125, 1e-12);
  for (int i = 0; i < plane->GetPlaneNodes()->Count(); ++i) EXPECT_EQ(plane->GetPlaneNodes()->GetNode(i)->CoOrd.z, 1);
}

TEST(PlaneLevel, MovingTheLevelKeepsTheTriangles) {
  TTerrain pit;
  PyramidPit(pit);
  const auto plane = Flood(pit, 30, pit.At(1, 2));
  const int triangles = plane->GetPlaneElementList()->Count();
  plane->SetElevationPlane(10);
  EXPECT_EQ(plane->GetElevationPlane(), 10);
  EXPECT_EQ(plane->GetElevationPlaneMax(), 30);
  EXPECT_EQ(plane->GetPlaneElementList()->Count(), triangles);
  EXPECT_EQ(plane->GetPlaneElementList()->PlaneElement(3)->ElevationPlane, 10);
  EXPECT_NEAR(plane->GetPlaneElements()->Area2D(), 1600, 1e-9) << "the display follows the level";
  EXPECT_NEAR(plane->MaxVolume(), 16000.0 / 3, 1e-9) << "the pond's volume at its level";
  plane->PopulateVolumeElevation(5, nullptr);
  EXPECT_NEAR(plane->MaxVolume(), 16000.0 / 3, 1e-9);
  plane->SetElevationPlane(20);
  EXPECT_NEAR(plane->MaxVolume(), 16 * 8000.0 / 3, 1e-9) << "never the curve of the old level";

  const struct {
    double Interval, From, Next;
  } steps[] = {{2, 10, 12}, {15, 10, 20}, {2, 20, 22}, {2, 20 + 1e-13, 22 + 1e-13}};
  for (const auto& s : steps) EXPECT_EQ(plane->GetNextElevation(s.Interval, s.From), s.Next) << s.From;
}

// A plane's triangles read back are plane triangles carrying the plane's
// levels: the list's code reads their own fields, which a plain surface
// triangle does not have.
TEST(PlaneStream, ReadTrianglesAreThePlanesOwnKind) {
  TTerrain pit;
  PyramidPit(pit);
  const auto plane = Flood(pit, 30, pit.At(1, 2));
  TMemoryStream stream;
  plane->StreamData(rwWrite, CurrentFileVersion(), stream, nullptr);
  stream.SetPosition(0);
  TSurfacePlaneVol read(Colours);
  read.StreamData(rwRead, CurrentFileVersion(), stream, nullptr);
  const TListElementPlane* elements = read.GetPlaneElementList();
  ASSERT_GT(elements->Count(), 0);
  for (int i = 0; i < elements->Count(); ++i) {
    const auto* element = dynamic_cast<const TElementPlane*>(elements->Items(i));
    ASSERT_NE(element, nullptr) << i;
    EXPECT_EQ(element->ElevationPlane, elements->ElevationPlane()) << i;
    EXPECT_EQ(element->MaxElevationPlane, elements->ElevationPlaneMax()) << i;
  }
}

TEST(PlaneStream, ReadBackAtTheGenerationLevel) {
  TTerrain pit;
  PyramidPit(pit);
  const auto plane = Flood(pit, 30, pit.At(1, 2));
  plane->PopulateVolumeElevation(10, nullptr);
  plane->GetPlaneElementList()->SetVisible(false);
  plane->SetElevationPlane(12);
  const struct {
    TFileVersion Version;
    bool DisplayVisible;
  } rows[] = {{TFileVersion::Create(1, 24), true}, {TFileVersion::Create(1, 23), false}};
  for (const auto& row : rows) {
    TMemoryStream stream;
    plane->StreamData(rwWrite, row.Version, stream, nullptr);
    stream.SetPosition(0);
    TSurfacePlaneVol read(Colours);
    read.StreamData(rwRead, row.Version, stream, nullptr);
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(read.GetElevationPlane(), 30);
    EXPECT_EQ(read.GetElevationPlaneMax(), 30);
    EXPECT_EQ(read.GetPlaneElementList()->Count(), plane->GetPlaneElementList()->Count());
    EXPECT_EQ(read.GetPlaneElements()->GetVisible(), row.DisplayVisible)
        << "before 1.24 the display takes the triangle list's visibility";
    ASSERT_EQ(read.GetVolumeElevation()->Count(), 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(read.GetVolumeElevation()->Point(i)->Volume(), plane->GetVolumeElevation()->Point(i)->Volume());
      EXPECT_EQ(read.GetVolumeElevation()->Point(i)->AreaSlopeModel, 0) << "never stored";
    }
    EXPECT_EQ(read.Volume(30), plane->Volume(30));
  }
}

// --- Sampling the curve

// A fan of triangles about a node at Lowest, the rim at Lowest + 20.
std::shared_ptr<TSurfacePlaneVol> Hollow(double Lowest, double Level) {
  TTerrain t;
  t.Grid(2, 2, 10, -10, -10, [Lowest](double x, double y) { return x == 0 && y == 0 ? Lowest : Lowest + 20; });
  t.Marks();
  return Flood(t, Level, t.At(-1, -2));
}

TEST(PlaneCurve, SamplingSteps) {
  const struct {
    double Lowest, Level, Interval;
    std::vector<double> Elevations;
    std::vector<int> Progress;
  } rows[] = {
      {3.7, 9, 2, {2, 4, 6, 8, 9}, {29, 57, 86, 100, 129}},
      {3.7, 10, 2, {2, 4, 6, 8, 10}, {25, 50, 75, 100, 125}},
      {4, 9, 2, {4, 6, 8, 9}, {40, 80, 100, 140}},
      {-3.7, 0, 2, {-4, -2, 0}, {50, 100, 150}},
      {4, 4, 2, {4}, {100}},
  };
  for (const auto& row : rows) {
    const auto plane = Hollow(row.Lowest, row.Level);
    std::vector<int> progress;
    plane->PopulateVolumeElevation(row.Interval, [&](int p) { progress.push_back(p); });
    const TVolElevCurvePlane& curve = *plane->GetVolumeElevation();
    std::vector<double> elevations;
    for (int i = 0; i < curve.Count(); ++i) elevations.push_back(curve.Point(i)->Elevation());
    EXPECT_EQ(elevations, row.Elevations) << row.Lowest << " to " << row.Level;
    EXPECT_EQ(progress, row.Progress) << row.Lowest << " to " << row.Level;
  }
}

TEST(PlaneCurve, SeriesAndCopies) {
  const auto plane = Hollow(3.7, 9);
  plane->PopulateVolumeElevation(2, nullptr);
  plane->PopulateVolumeElevation(2, nullptr);
  EXPECT_EQ(plane->GetVolumeElevation()->Count(), 5) << "one series, not two";
  const std::unique_ptr<TVolElevCurvePlane> copy = plane->GenerateVolElev(1, nullptr);
  EXPECT_EQ(copy->Count(), 7);
  EXPECT_EQ(plane->GetVolumeElevation()->Count(), 5) << "the plane's own curve is left alone";
  EXPECT_EQ(copy->GetFinalData()->Volume(), plane->GetVolumeElevation()->GetFinalData()->Volume());

  TSurfacePlaneVol empty(Colours);
  EXPECT_EQ(empty.GenerateVolElev(1, nullptr)->Count(), 0);
  EXPECT_EQ(empty.MaxVolume(), 0);
}

TEST(PlaneCurve, IntervalsThatCannotEndAreRefused) {
  const auto plane = Hollow(3.7, 9);
  plane->PopulateVolumeElevation(2, nullptr);
  for (double interval : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), 1e-300}) {
    EXPECT_THROW(plane->PopulateVolumeElevation(interval, nullptr), EVesk) << interval;
    EXPECT_EQ(plane->GetVolumeElevation()->Count(), 5) << "the curve is kept: " << interval;
  }
  // A step that no longer moves the elevation.
  const auto high = Hollow(1e9, 1e9 + 20);
  EXPECT_THROW(high->PopulateVolumeElevation(1e-8, nullptr), EVesk);
}

// A curve is bounded to 10000 points: an interval that would make more is
// refused before any is made, the message naming the count; the bound
// itself is made (2^-13 steps are exact, so the count is too).
TEST(PlaneCurve, IntervalsOfTooManyPointsAreRefusedWithTheCount) {
  const struct {
    double Level, Interval;
    int Points;  // 0: refused
    const char* Message;
  } rows[] = {
      {9999.0 / 8192, 1.0 / 8192, 10000, nullptr},
      {10000.0 / 8192, 1.0 / 8192, 0,
       "The elevation interval 0.00012207 would make 10001 volume-elevation points for this pond; at most 10000 are "
       "allowed. Please choose a larger interval."},
      {1, 0.0001, 0,
       "The elevation interval 0.0001 would make 10001 volume-elevation points for this pond; at most 10000 are "
       "allowed. Please choose a larger interval."},
      {19, 1e-5, 0,
       "The elevation interval 1e-05 would make 1900001 volume-elevation points for this pond; at most 10000 are "
       "allowed. Please choose a larger interval."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Interval);
    const auto plane = Hollow(0, row.Level);
    plane->PopulateVolumeElevation(2, nullptr);
    const int before = plane->GetVolumeElevation()->Count();
    int calls = 0;
    try {
      plane->PopulateVolumeElevation(row.Interval, [&](int) { ++calls; });
      EXPECT_EQ(plane->GetVolumeElevation()->Count(), row.Points);
      EXPECT_EQ(plane->GetVolumeElevation()->GetFinalData()->Elevation(), row.Level);
    } catch (const EVesk& e) {
      EXPECT_EQ(row.Points, 0) << e.Message().toStdString();
      if (row.Message) {
        EXPECT_EQ(e.Message(), QString::fromLatin1(row.Message));
      }
      EXPECT_EQ(calls, 0) << "refused before the first point";
      EXPECT_EQ(plane->GetVolumeElevation()->Count(), before);
    }
  }
}

// A progress callback that raises stops the sampling there; the plane's
// curve stays as it was.
TEST(PlaneCurve, ARaisingProgressStopsTheCurve) {
  const auto plane = Hollow(3.7, 9);
  plane->PopulateVolumeElevation(2, nullptr);
  int calls = 0;
  EXPECT_THROW(plane->PopulateVolumeElevation(0.5, [&](int) {
    if (++calls == 3) throw EVesk(QStringLiteral("stopped"));
  }),
               EVesk);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(plane->GetVolumeElevation()->Count(), 5);
}

}  // namespace
