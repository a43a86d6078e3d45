// The plane's triangles: depths, the list's elevations, the outline of the
// water against shapely's union of the wet triangle parts, and the KML of
// the plane's boundary read by xmllint and fastkml.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

#include "exchange/GoogleEarthKML.h"
#include "exchange/UTM.h"
#include "core/SysUtils.h"
#include "geometry/PolyLine.h"
#include "surface/FillData.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/TempDir.h"
#include "tests/waterplanes/PlaneTestSupport.h"
#include "waterplanes/SurfacePlane.h"

using namespace PlaneTest;

namespace {


// A bare list of plane triangles with no flood behind it, so that a test can choose corner
// elevations and levels by hand.
struct TPlaneList {
  TPlaneList() : Elements(&Nodes) {}
  // Adds one triangle over the plan points (0, 0), (1, 0) and (0, 1). The casts are unchecked, so
  // they hold only while these lists create TNode3D and TElementPlane objects.
  TElementPlane* Triangle(double z0, double z1, double z2) {
    TNode3D* a = static_cast<TNode3D*>(Nodes.AddData({0, 0, z0}));
    TNode3D* b = static_cast<TNode3D*>(Nodes.AddData({1, 0, z1}));
    TNode3D* c = static_cast<TNode3D*>(Nodes.AddData({0, 1, z2}));
    return static_cast<TElementPlane*>(Elements.Add(a, b, c));
  }
  // Nodes has to be declared before Elements: members are built in declaration order, and the
  // constructor hands the address of Nodes to Elements.
  TListNodePlane Nodes;
  TListElementPlane Elements;
};

TEST(PlaneElements, Depths) {
  // MaxDepth is the plane less the highest corner and MinDepth the plane less the lowest, so
  // MaxDepth is the smaller number. For 4, 6, 7 under a plane at 5 they are 5 - 7 = -2 and 5 - 4 =
  // 1; a negative value means the corner stands out of the water. The third row has the same
  // corners in another order.
  const struct {
    double z0, z1, z2, Plane, MaxDepth, MinDepth;
  } rows[] = {
      {1, 2, 3, 5, 2, 4},
      {4, 6, 7, 5, -2, 1},
      {7, 4, 6, 5, -2, 1},
      {100.1, 150, 120, 200, 50, 200 - static_cast<double>(100.1f)},
  };
  for (const auto& row : rows) {
    TPlaneList list;
    // The level is set before the triangle exists, so the depths below also depend on the list
    // handing its level to new triangles.
    list.Elements.SetElevationPlane(row.Plane);
    const TElementPlane* t = list.Triangle(row.z0, row.z1, row.z2);
    EXPECT_EQ(t->MaxDepth(), row.MaxDepth) << row.z0;
    EXPECT_EQ(t->MinDepth(), row.MinDepth) << row.z0 << ": the least elevation is held in single precision";
  }
  TPlaneList list;
  // With no triangle to take a depth from, both answers are 0.
  EXPECT_EQ(list.Elements.MaxPlaneDepth(), 0);
  EXPECT_EQ(list.Elements.MinPlaneDepth(), 0);
  list.Elements.SetElevationPlane(5);
  list.Triangle(1, 2, 3);
  list.Triangle(4, 6, 7);
  // The list takes the greatest MaxDepth and the least MinDepth. The first triangle has 2 and 4,
  // the second -2 and 1, which gives 2 and 1 from different triangles.
  EXPECT_EQ(list.Elements.MaxPlaneDepth(), 2);
  EXPECT_EQ(list.Elements.MinPlaneDepth(), 1);
  list.Elements.AutoShade();
  // The shading range runs from the list's MinPlaneDepth to its MaxPlaneDepth.
  EXPECT_EQ(list.Elements.ElementOptions()->IntervalData->StartElevation(), 1.0f);
  EXPECT_EQ(list.Elements.ElementOptions()->IntervalData->EndElevation(), 2.0f);

  // Both levels have to reach triangles already in the list, such as number 0, which was added at
  // level 5, as well as the one added afterwards.
  list.Elements.SetElevationPlane(7.5);
  list.Elements.SetElevationPlaneMax(9);
  const TElementPlane* late = list.Triangle(0, 0, 0);
  EXPECT_EQ(late->ElevationPlane, 7.5);
  EXPECT_EQ(late->MaxElevationPlane, 9);
  EXPECT_EQ(list.Elements.PlaneElement(0)->ElevationPlane, 7.5);
  // The value is the depth at the given point's own z, 7.5 - 1.5 = 6. The triangle lies at 0, so a
  // depth taken from its surface would be 7.5.
  EXPECT_EQ(late->GetCoOrdValue({0.2, 0.2, 1.5}), 6.0f);
  EXPECT_FALSE(list.Elements.ElementOptions()->Options.Contains(epContour));
  EXPECT_EQ(list.Elements.ElementOptions()->IntervalData->IntervalCount(), 20);
}

// The outline as rings: each closed polyline with its holes.
struct TRings {
  int Outer = 0;
  int Holes = 0;
  double Area = 0;
  // Starts true, so an empty list also counts as all closed; check Outer as well.
  bool AllClosed = true;
};

TRings Rings(const TListPolyLine& Lines) {
  TRings rings;
  for (int i = 0; i < Lines.Count(); ++i) {
    const TPolyLine* line = Lines.Items(i);
    rings.AllClosed = rings.AllClosed && line->Closed();
    ++rings.Outer;
    rings.Holes += static_cast<int>(line->InnerLines.size());
    // The sum is compared with the wet area, island left out, so Area2D has to be net of the inner
    // lines.
    rings.Area += line->Area2D();
  }
  return rings;
}

// A moat: z = (r - 5)^2 / 5 on a 20 m square of 0.5 m cells. At 3 m the
// water is a ring about a dry island.
std::shared_ptr<TSurfacePlane> Moat(TTerrain& Terrain) {
  // At level 3 the ground is wet where |r - 5| <= sqrt(15), about 3.87, so the ring runs from r =
  // 1.13 to r = 8.87. It stays inside the square, whose sides are 10 from the centre, and the
  // outline is shore alone.
  Terrain.Grid(40, 40, 0.5, -10, -10, [](double x, double y) {
    const double r = std::hypot(x, y);
    return (r - 5) * (r - 5) / 5;
  });
  Terrain.Marks();
  auto plane = std::make_shared<TSurfacePlane>(Colours);
  // The seed has to lie in the ring: at (5.1, 0.1) the ground is near 0, while a seed at the
  // centre would start on the dry island, at 5.
  plane->Generate(3, Terrain.At(5.1, 0.1), Terrain.Surface.get());
  return plane;
}

TEST(PlaneOutline, AgreesWithTheUnionOfTheWetParts) {
  const QString python = PythonWith("shapely");
  // The skip leaves the whole test, including the checks below that need no Python.
  if (python.isEmpty()) GTEST_SKIP() << "python3-shapely is not installed; scripts/install-deps.sh --test installs it";
  TTerrain terrain;
  const auto plane = Moat(terrain);
  const std::unique_ptr<TListPolyLine> outline = plane->GetBoundary();
  const TRings rings = Rings(*outline);
  EXPECT_TRUE(rings.AllClosed);
  EXPECT_EQ(rings.Outer, 1);
  EXPECT_EQ(rings.Holes, 1) << "the island";
  // Asking again gives one outline again: the first call neither used it up nor added to it.
  EXPECT_EQ(plane->GetBoundary()->Count(), 1);

  // shapely cuts every stored triangle at the level and unites the parts.
  QJsonArray triangles;
  const TListElementPlane& elements = *plane->GetPlaneElementList();
  for (int i = 0; i < elements.Count(); ++i) {
    QJsonArray t;
    for (int k = 0; k < 3; ++k) {
      const TCoOrd& p = elements.GetElement(i)->NodeCoOrd(k);
      t.append(QJsonArray{p.x, p.y, p.z});
    }
    triangles.append(t);
  }
  // Walking round a triangle, the script keeps corners at or below the level and adds a point
  // where a side crosses it. A side from z = 2 to z = 4 gives f = (3 - 2) / (4 - 2) = 0.5, its
  // midpoint. The product test is strict, so a corner exactly at the level is added once and a
  // level side never divides by zero. The level written here has to match the one Moat floods to.
  const char* script = R"(
import json, sys
from shapely.geometry import Polygon
from shapely.ops import unary_union
level = 3.0
parts = []
for t in json.loads(sys.stdin.read()):
    ring = []
    for k in range(3):
        p, q = t[k], t[(k + 1) % 3]
        if p[2] <= level:
            ring.append((p[0], p[1]))
        if (p[2] - level) * (q[2] - level) < 0:
            f = (level - p[2]) / (q[2] - p[2])
            ring.append((p[0] + f * (q[0] - p[0]), p[1] + f * (q[1] - p[1])))
    if len(ring) >= 3 and Polygon(ring).area > 0:
        parts.append(Polygon(ring))
u = unary_union(parts)
polys = list(getattr(u, "geoms", [u]))
print(json.dumps({"area": u.area, "outer": len(polys), "holes": sum(len(p.interiors) for p in polys)}))
)";
  const TProgramResult result =
      RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script)}, QJsonDocument(triangles).toJson());
  // Stop here on failure: unreadable output would parse to an empty object, whose numbers all read
  // as 0.
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QJsonObject reference = QJsonDocument::fromJson(result.Output.toUtf8()).object();
  EXPECT_EQ(reference[QStringLiteral("outer")].toInt(), rings.Outer);
  EXPECT_EQ(reference[QStringLiteral("holes")].toInt(), rings.Holes);
  EXPECT_NEAR(rings.Area, reference[QStringLiteral("area")].toDouble(), 1e-9 * rings.Area);
  EXPECT_NEAR(rings.Area, plane->GetPlaneFill(3)->Fill.AreaPlan, 1e-9 * rings.Area) << "the outline holds the wet area";
}

TEST(PlaneOutline, ShoreAloneOrWithTheRim) {
  // A closed hollow: shore segments only.
  TTerrain pit;
  PyramidPit(pit);
  pit.Marks();
  TSurfacePlane hollow(Colours);
  hollow.Generate(20, pit.At(1, 2), pit.Surface.get());
  // The raw segments are fetched beside the joined outline because their z tells shore from rim: a
  // submerged rim piece would have an end below 20.
  const std::unique_ptr<TListEdgeCoOrds> segments = hollow.GetPlaneElementList()->GetBoundaryEdges();
  const std::unique_ptr<TListPolyLine> shore = hollow.GetBoundary();
  ASSERT_EQ(shore->Count(), 1);
  EXPECT_TRUE(shore->Items(0)->Closed());
  EXPECT_NEAR(shore->Items(0)->Area2D(), 16 * 400, 1e-9);
  for (int i = 0; i < segments->Count(); ++i)
    for (const TCoOrd& p : segments->Items(i)) EXPECT_NEAR(p.z, 20, 1e-9) << "every segment a shore segment";

  // A slope z = x over 4 x 2: at 2 the water meets the model's edge on
  // three sides, cut where the edge leaves the water; shore and rim close.
  TTerrain slope;
  // The water covers 0 <= x <= 2 over the full width of 2, hence the area of 4 below.
  slope.Grid(4, 2, 1, 0, 0, [](double x, double) { return x; });
  slope.Marks();
  TSurfacePlane edge(Colours);
  edge.Generate(2, slope.At(0.5, 0.5), slope.Surface.get());
  const std::unique_ptr<TListPolyLine> outline = edge.GetBoundary();
  ASSERT_EQ(outline->Count(), 1);
  EXPECT_TRUE(outline->Items(0)->Closed());
  EXPECT_NEAR(outline->Items(0)->Area2D(), 4, 1e-12);
  int rim = 0;
  const std::unique_ptr<TListEdgeCoOrds> pieces = edge.GetPlaneElementList()->GetBoundaryEdges();
  for (int i = 0; i < pieces->Count(); ++i) {
    const auto& s = pieces->Items(i);
    // Shore pieces have both ends at x = 2, so an end short of that marks a rim piece. The
    // tolerance keeps rounding at the shore from being counted.
    if (s[0].x < 2 - 1e-12 || s[1].x < 2 - 1e-12) ++rim;
    EXPECT_LE(std::max(s[0].x, s[1].x), 2 + 1e-12) << "no piece above the water";
  }
  EXPECT_EQ(rim, 6) << "two pieces along each of the three wet sides of the model";

  // A plane that was never generated answers with empty lists, not null ones.
  TSurfacePlane empty(Colours);
  EXPECT_EQ(empty.GetBoundary()->Count(), 0);
  EXPECT_EQ(empty.GetPlaneElementList()->GetBoundaryEdges()->Count(), 0);
}

// The plane's own passes (the fill at a level, the curve's corners, the
// outline segments) skip what cannot hold water and read corners flat; they
// must give the sums and segments of the triangles' own arithmetic to the
// bit. A rough terrain with levels that are not single-precision numbers,
// levels exactly on nodes, and a flat triangle lying at a level.
TEST(PlaneFastPaths, AgreeToTheBitWithTheTrianglesOwnPasses) {
  TTerrain terrain;
  // u and v are measured from the middle of the grid, which makes a bowl with ripples. The large
  // plan coordinates leave fewer digits for the fractions, so a different order of arithmetic
  // shows up in the last bits.
  terrain.Grid(12, 9, 3.7, 500000.3, 7000000.1, [](double x, double y) {
    const double u = x - 500022.5, v = y - 7000016.7;
    return 100.1 + (u * u + v * v) / 97 + 0.7 * std::sin(u / 3.1) * std::cos(v / 2.3);
  });
  // A level patch at 101.3: the nodes of one cell.
  for (int k : {44, 45, 57, 58}) terrain.At(k)->CoOrd.z = 101.3;
  terrain.Marks();
  const double flood = 106.123456789;
  TSurfacePlane plane(Colours);
  ASSERT_TRUE(plane.Generate(flood, terrain.At(500022.5, 7000016.7), terrain.Surface.get()));
  const TListElementPlane& elements = *plane.GetPlaneElementList();
  // Guards against a comparison that passes because hardly anything was flooded.
  ASSERT_GT(elements.Count(), 100);

  // At 110.0 every corner is under water, since the ground stays below 100.1 + 7.96 + 0.7 =
  // 108.76.
  std::vector<double> levels{99.9, 101.3, 102.71828, flood, 110.0};
  // Levels copied from nodes hit a corner exactly, where wet and dry are decided by equality. Node
  // 44 belongs to the patch and repeats 101.3.
  for (int k : {3, 44, 60, 71}) levels.push_back(terrain.At(k)->CoOrd.z);
  const std::vector<double> lowest = elements.GetLowestCorners();
  // One vector serves all levels, which do not rise steadily: lower node elevations follow 110.0.
  // Anything left from an earlier call must not change a later sum.
  std::vector<int32_t> wet;
  for (const double level : levels) {
    const std::unique_ptr<TFillData> reference = elements.GetPlaneFillVolume(level);
    // Both quick passes are held to the same reference. Floating-point sums depend on the order of
    // adding, so exact equality also requires the triangles to be taken in the same order.
    for (const auto& fill : {plane.GetPlaneFill(level), elements.GetPlaneFill(lowest, level, wet)}) {
      EXPECT_EQ(fill->Fill.Volume, reference->Fill.Volume) << level;
      EXPECT_EQ(fill->Fill.AreaPlan, reference->Fill.AreaPlan) << level;
      EXPECT_EQ(fill->Fill.AreaSlopeBase, reference->Fill.AreaSlopeBase) << level;
      EXPECT_EQ(fill->Cut.Volume, reference->Cut.Volume) << level;
      EXPECT_EQ(fill->AreaSlopeBase, reference->AreaSlopeBase) << level;
      EXPECT_EQ(fill->AreaSlopeModel, reference->AreaSlopeModel) << level;
    }
  }

  // The outline at each level: the shore segments of every triangle in
  // list order, then the submerged open edges.
  for (const double level : levels) {
    // This moves the level without flooding again: the triangles stay those reached at the flood
    // level, and GetBoundaryEdges, which takes no level, uses the one set here.
    plane.SetElevationPlane(level);
    const std::unique_ptr<TListEdgeCoOrds> ours = elements.GetBoundaryEdges();
    std::vector<TSegmentCoOrds> expected = elements.GetElevationEdges(-1, level);
    const std::vector<TSegmentCoOrds> rim =
        elements.GetElevationOpenEdges(level, [level](double z) { return z < level || SameValue(z, level); });
    expected.insert(expected.end(), rim.begin(), rim.end());
    // The loop below indexes the expected segments by our count, so a difference has to stop the
    // test.
    ASSERT_EQ(ours->Count(), static_cast<int>(expected.size())) << level;
    for (int i = 0; i < ours->Count(); ++i)
      for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(ours->Items(i)[k].x, expected[static_cast<std::size_t>(i)][k].x) << level << " " << i;
        EXPECT_EQ(ours->Items(i)[k].y, expected[static_cast<std::size_t>(i)][k].y) << level << " " << i;
        EXPECT_EQ(ours->Items(i)[k].z, expected[static_cast<std::size_t>(i)][k].z) << level << " " << i;
      }
  }
}

TEST(PlaneOutline, KMLHoldsTheBoundaryAlone) {
  TTempDir dir;
  TTerrain terrain;
  // The ground rises by 1 per column of cells, from 0 to 4, so the level of 2 falls exactly on a
  // line of nodes.
  terrain.Grid(4, 4, 5, 500000, 4983000, [](double x, double) { return (x - 500000) / 5; });
  terrain.Marks();
  TSurfacePlane plane(Colours);
  plane.Generate(2, terrain.At(500001, 4983001), terrain.Surface.get());
  TListElementPlane& elements = *plane.GetPlaneElementList();
  // All three styles are switched on, so the single placemark counted below shows that triangles
  // and contours are left out even when their styles would draw them.
  elements.KMLBoundaryStyle->SetRender(true);
  elements.KMLElementStyle->SetRender(true);
  elements.KMLContourStyle->MinorContour->SetRender(true);
  const QString file = dir.File(QStringLiteral("pond.kml"));
  {
    auto utm = std::make_shared<TUTM>(nullptr, TProjectionParameters{6378137.0, 298.257223563});
    utm->SetZone(31);
    TKMLDocument doc(utm, file, nullptr);
    // The calls go in this order, and the document is closed before the file is read back.
    doc.WriteIni();
    elements.ExportKML(-1, doc, nullptr);
    doc.WriteFin();
    doc.Close();
  }
  const QString kml = QString::fromUtf8(ReadFileBytes(file));
  EXPECT_EQ(kml.count(QStringLiteral("<Placemark>")), 1);
  // KML orders a colour as alpha, blue, green, red, so FFFF0000 is opaque blue; read as alpha,
  // red, green, blue it would be red.
  EXPECT_EQ(kml.count(QRegularExpression(QStringLiteral("<color>\\s*FFFF0000\\s*</color>"))), 2)
      << "border and fill blue, as KML writes them";

  // Without xmllint just this check is dropped, while a missing fastkml skips the rest of the
  // test.
  if (!FindProgram(QStringLiteral("xmllint")).isEmpty()) {
    const TProgramResult lint = RunProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    EXPECT_EQ(lint.ExitCode, 0) << lint.Errors.toStdString();
  }
  const QString python = PythonWith("fastkml");
  if (python.isEmpty()) GTEST_SKIP() << "python3-fastkml is not installed; scripts/install-deps.sh --test installs it";
  // Each placemark is reduced to its name, style, the distinct kinds of its parts and the number
  // of points on their outer rings. A geometry without parts is treated as a list of one.
  const char* script = R"(
import json, sys, warnings
warnings.simplefilter("ignore")
from fastkml import kml
k = kml.KML()
k.from_string(open(sys.argv[1], "rb").read())
doc = list(k.features())[0]
out = []
for pm in doc.features():
    parts = list(getattr(pm.geometry, "geoms", [pm.geometry]))
    out.append({"name": pm.name.strip(), "style": pm.styleUrl.strip(), "kinds": sorted({type(p).__name__ for p in parts}),
                "points": sum(len(p.exterior.coords) for p in parts)})
print(json.dumps(out))
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script), file});
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QJsonArray placemarks = QJsonDocument::fromJson(result.Output.toUtf8()).array();
  ASSERT_EQ(placemarks.size(), 1) << result.Output.toStdString();
  const QJsonObject p = placemarks[0].toObject();
  EXPECT_EQ(p[QStringLiteral("name")].toString(), QStringLiteral("Model-Boundary"));
  EXPECT_EQ(p[QStringLiteral("style")].toString(), QStringLiteral("#Model-Boundary"));
  EXPECT_EQ(p[QStringLiteral("kinds")].toArray(), QJsonArray({QStringLiteral("Polygon")}));
  // The boundary follows whole triangles, not the shoreline. Nodes at the level count as wet, so
  // the flood also takes the third column of cells: 2 * (3 + 4) = 14 edges, and the first point
  // repeated makes 15.
  EXPECT_EQ(p[QStringLiteral("points")].toInt(), 15) << "the flooded triangles' outline, 3 x 4 cells: fourteen edges, closed";
}

}  // namespace
