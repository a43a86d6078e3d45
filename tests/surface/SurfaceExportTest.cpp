// A surface written to KML and DXF, read back by outside tools: GDAL's and
// fastkml's KML readers, PROJ for the longitudes and latitudes, ezdxf for
// the drawing.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>
#include <memory>

#include "core/SysUtils.h"
#include "core/ValueArray.h"
#include "exchange/DXF.h"
#include "exchange/GoogleEarthKML.h"
#include "exchange/UTM.h"
#include "render/RenderOptions.h"
#include "surface/Surface.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/TempDir.h"

namespace {

IMapProjectionPtr Zone31() {
  auto utm = std::make_shared<TUTM>(nullptr, TProjectionParameters{6378137.0, 298.257223563});
  utm->SetZone(31);
  return utm;
}

// Zone 31 near 45 degrees north: a 50 m square of 5 m cells whose elevation
// rises 0.5 per metre eastwards from 100.5, so the contours 101 ... 125 are
// straight open lines (110 and 120 major at the default interval of 10).
constexpr double X0 = 500000;
constexpr double Y0 = 4983000;

std::shared_ptr<TSurface> Slope() {
  auto surface = std::make_shared<TSurface>();
  for (int j = 0; j <= 10; ++j)
    for (int i = 0; i <= 10; ++i) surface->Nodes()->AddData({X0 + 5 * i, Y0 + 5 * j, 100.5 + 2.5 * i});
  surface->Triangulate(nullptr);
  return surface;
}

void RenderAllKML(TListElementSurface& Elements) {
  Elements.KMLBoundaryStyle->SetRender(true);
  Elements.KMLContourStyle->MinorContour->SetRender(true);
  Elements.KMLContourStyle->MajorContour->SetRender(true);
  Elements.KMLElementStyle->SetRender(true);
}

QString WriteKML(const TTempDir& Dir, TListElementSurface& Elements, int ValueIndex) {
  const QString file = Dir.File(QStringLiteral("surface.kml"));
  TKMLDocument doc(Zone31(), file, nullptr);
  doc.WriteIni();
  Elements.ExportKML(ValueIndex, doc, nullptr);
  doc.WriteFin();
  doc.Close();
  return file;
}

QString Text(const QString& File) { return QString::fromUtf8(ReadFileBytes(File)); }

// The placemark names in document order.
QStringList Placemarks(const QString& Kml) {
  QStringList names;
  const QRegularExpression name(QStringLiteral("<Placemark>\\s*<name>\\s*([^<]*?)\\s*</name>"));
  for (auto it = name.globalMatch(Kml); it.hasNext();) names << it.next().captured(1);
  return names;
}

// The text of one placemark.
QString Placemark(const QString& Kml, const QString& Name) {
  const QRegularExpression name(QStringLiteral("<name>\\s*") + QRegularExpression::escape(Name) +
                                QStringLiteral("\\s*</name>"));
  const int start = static_cast<int>(Kml.indexOf(name));
  if (start < 0) return {};
  return Kml.mid(start, Kml.indexOf(QStringLiteral("</Placemark>"), start) - start);
}

int CountOf(const QString& Text, const QString& What) { return static_cast<int>(Text.count(What)); }

}  // namespace

// Which groups a surface writes, in which order, and how each group's style
// and the value index decide it.
TEST(SurfaceKML, GroupsTheirOrderAndWhatDecidesThem) {
  TTempDir dir;
  {
    // An empty triangle list writes nothing, not even its boundary.
    TSurface empty;
    RenderAllKML(*empty.Elements());
    EXPECT_TRUE(Placemarks(Text(WriteKML(dir, *empty.Elements(), -1))).isEmpty());
  }
  const auto surface = Slope();
  TListElementSurface& elements = *surface->Elements();
  const int triangles = elements.Count();
  ASSERT_EQ(triangles, 200);
  // Nothing renders by default.
  EXPECT_TRUE(Placemarks(Text(WriteKML(dir, elements, -1))).isEmpty());

  RenderAllKML(elements);
  QString kml = Text(WriteKML(dir, elements, -1));
  EXPECT_EQ(Placemarks(kml), QStringList({"Model-Boundary", "MINOR_CONTOURS", "MAJOR_CONTOURS", "Elements"}));
  // Every triangle a closed ring of four points; no "ID" attribute beside
  // the styles' ids, which are unique.
  const QString triangleGroup = Placemark(kml, QStringLiteral("Elements"));
  EXPECT_EQ(CountOf(triangleGroup, QStringLiteral("<Polygon>")), triangles);
  EXPECT_FALSE(kml.contains(QStringLiteral(" ID=")));
  for (const char* id : {"Model-Boundary", "MINOR_CONTOURS", "MAJOR_CONTOURS", "Elements"})
    EXPECT_EQ(CountOf(kml, QStringLiteral("id=\"%1\"").arg(QLatin1String(id))), 1) << id;
  // Open contours stay open lines; the contour at 110 is both minor and
  // major.
  const QString minor = Placemark(kml, QStringLiteral("MINOR_CONTOURS"));
  const QString major = Placemark(kml, QStringLiteral("MAJOR_CONTOURS"));
  EXPECT_EQ(CountOf(minor, QStringLiteral("<LineString>")), 25);
  EXPECT_EQ(CountOf(minor, QStringLiteral("<Polygon>")), 0);
  EXPECT_EQ(CountOf(major, QStringLiteral("<LineString>")), 2);
  EXPECT_TRUE(major.contains(QStringLiteral(",110 "))) << major.toStdString();
  EXPECT_TRUE(minor.contains(QStringLiteral(",110 ")));
  // The boundary: one closed ring, clamped to the ground.
  const QString boundary = Placemark(kml, QStringLiteral("Model-Boundary"));
  EXPECT_EQ(CountOf(boundary, QStringLiteral("<Polygon>")), 1);
  const auto altitude = [](const QString& Mode) {
    return QRegularExpression(QStringLiteral("<altitudeMode>\\s*%1\\s*</altitudeMode>").arg(Mode));
  };
  EXPECT_TRUE(boundary.contains(altitude(QStringLiteral("clampToGround"))));
  EXPECT_TRUE(triangleGroup.contains(altitude(QStringLiteral("absolute"))));

  // The boundary style off: that placemark alone goes.
  elements.KMLBoundaryStyle->InitialiseBorder();
  elements.KMLBoundaryStyle->InitialiseFill();
  kml = Text(WriteKML(dir, elements, -1));
  EXPECT_EQ(Placemarks(kml), QStringList({"MINOR_CONTOURS", "MAJOR_CONTOURS", "Elements"}));

  // A value set on which no node differs from its elevation: the triangle
  // group is there with an empty geometry.
  TListNodeSurface& nodes = *surface->Nodes();
  nodes.ValueArray->Add(QStringLiteral("Depth"), ValueArray::vtNone);
  for (int i = 0; i < nodes.Count(); ++i) {
    nodes.SetValueArray(nodes.GetNode(i));
    nodes.GetNode(i)->SetValue(0, static_cast<float>(nodes.GetNode(i)->CoOrd.z));
  }
  kml = Text(WriteKML(dir, elements, 0));
  const QString valueGroup = Placemark(kml, QStringLiteral("Elements"));
  ASSERT_FALSE(valueGroup.isEmpty());
  EXPECT_EQ(CountOf(valueGroup, QStringLiteral("<Polygon>")), 0);
  EXPECT_TRUE(valueGroup.contains(QStringLiteral("<MultiGeometry>")));
}

// GDAL and fastkml read the document; its first triangle corner lies where
// PROJ puts the node.
TEST(SurfaceKML, ReadByOutsideTools) {
  TTempDir dir;
  TDecimalSeparatorScope comma(QLatin1Char(','));
  const auto surface = Slope();
  RenderAllKML(*surface->Elements());
  const QString file = WriteKML(dir, *surface->Elements(), -1);
  const QString kml = Text(file);
  EXPECT_FALSE(kml.contains(QRegularExpression(QStringLiteral("\\d,\\d+,\\d+,")))) << "numbers with decimal commas";

  if (!FindProgram(QStringLiteral("xmllint")).isEmpty()) {
    const TProgramResult lint = RunProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    EXPECT_EQ(lint.ExitCode, 0) << lint.Errors.toStdString();
  }

  if (!FindProgram(QStringLiteral("ogrinfo")).isEmpty()) {
    const TProgramResult info =
        RunProgram(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), file});
    ASSERT_EQ(info.ExitCode, 0) << info.Errors.toStdString();
    EXPECT_TRUE(info.Output.contains(QStringLiteral("Feature Count: 4"))) << info.Output.toStdString();
    EXPECT_EQ(CountOf(info.Output, QStringLiteral("MULTILINESTRING")), 2);
  }

  const QString python = PythonWith("fastkml");
  if (!python.isEmpty()) {
    const char* script = R"(
import json, sys, warnings
warnings.simplefilter("ignore")
from fastkml import kml
k = kml.KML()
k.from_string(open(sys.argv[1], "rb").read())
doc = list(k.features())[0]
out = []
for pm in doc.features():
    g = pm.geometry
    parts = list(getattr(g, "geoms", [g]))
    out.append({"name": pm.name.strip(), "style": pm.styleUrl.strip(), "parts": len(parts), "kinds": sorted({type(p).__name__ for p in parts})})
print(json.dumps(out))
)";
    const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script), file});
    ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
    const QJsonArray placemarks = QJsonDocument::fromJson(result.Output.toUtf8()).array();
    ASSERT_EQ(placemarks.size(), 4) << result.Output.toStdString();
    const struct {
      const char* Name;
      int Parts;
      const char* Kind;
    } expected[] = {{"Model-Boundary", 1, "Polygon"},
                    {"MINOR_CONTOURS", 25, "LineString"},
                    {"MAJOR_CONTOURS", 2, "LineString"},
                    {"Elements", 200, "Polygon"}};
    for (int i = 0; i < 4; ++i) {
      const QJsonObject p = placemarks[i].toObject();
      EXPECT_EQ(p[QStringLiteral("name")].toString(), QLatin1String(expected[i].Name));
      EXPECT_EQ(p[QStringLiteral("style")].toString(), QStringLiteral("#") + QLatin1String(expected[i].Name));
      EXPECT_EQ(p[QStringLiteral("parts")].toInt(), expected[i].Parts) << expected[i].Name;
      EXPECT_EQ(p[QStringLiteral("kinds")].toArray(), QJsonArray({QLatin1String(expected[i].Kind)}));
    }
  }

  SKIP_WITHOUT_PROGRAM("cs2cs");
  // The first corner of the first triangle as written.
  const QString group = Placemark(kml, QStringLiteral("Elements"));
  const QRegularExpression tuple(QStringLiteral("<coordinates>\\s*([-0-9.]+),([-0-9.]+),([-0-9.]+) "));
  const QRegularExpressionMatch match = tuple.match(group);
  ASSERT_TRUE(match.hasMatch());
  const TCoOrd corner = surface->Elements()->GetElement(0)->NodeCoOrd(0);
  EXPECT_EQ(match.captured(3).toDouble(), corner.z);
  const TProgramResult proj =
      RunProgram(QStringLiteral("cs2cs"),
                 {QStringLiteral("-f"), QStringLiteral("%.10f"), QStringLiteral("+proj=utm"), QStringLiteral("+zone=31"),
                  QStringLiteral("+ellps=WGS84"), QStringLiteral("+to"), QStringLiteral("+proj=longlat"),
                  QStringLiteral("+ellps=WGS84")},
                 QStringLiteral("%1 %2\n").arg(corner.x, 0, 'f', 6).arg(corner.y, 0, 'f', 6).toUtf8());
  ASSERT_EQ(proj.ExitCode, 0) << proj.Errors.toStdString();
  const QStringList lonLat = proj.Output.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  ASSERT_GE(lonLat.size(), 2);
  EXPECT_NEAR(match.captured(1).toDouble(), lonLat[0].toDouble(), 1e-8);
  EXPECT_NEAR(match.captured(2).toDouble(), lonLat[1].toDouble(), 1e-8);
}

namespace {

// The entities per layer and kind, as ezdxf reads them, and what its audit
// found.
struct TDrawing {
  QJsonObject Counts;
  int AuditErrors = -1;
  int Count(const char* Layer, const char* Kind) const {
    return Counts[QLatin1String(Layer) + QLatin1Char('/') + QLatin1String(Kind)].toInt();
  }
};

TDrawing ReadDrawing(const QString& File) {
  const QString python = PythonWith("ezdxf");
  if (python.isEmpty()) return {};
  const char* script = R"(
import json, sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
counts = {}
for e in doc.modelspace():
    key = e.dxf.layer.upper() + "/" + e.dxftype()
    counts[key] = counts.get(key, 0) + 1
print(json.dumps({"counts": counts, "audit": len(doc.audit().errors)}))
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script), File});
  EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QJsonObject out = QJsonDocument::fromJson(result.Output.toUtf8()).object();
  return {out[QStringLiteral("counts")].toObject(), out[QStringLiteral("audit")].toInt(-1)};
}

QString WriteDXF(const TTempDir& Dir, const std::function<void(TDXF&)>& Export) {
  const QString file = Dir.File(QStringLiteral("surface.dxf"));
  TDXF dxf;
  EXPECT_TRUE(dxf.OpenFile(file, rwWrite));
  TLocationLimits limits;
  limits.SetValues(X0, Y0, 100, X0 + 50, Y0 + 50, 125);
  dxf.Initialise(limits);
  Export(dxf);
  dxf.Finalise();
  return file;
}

}  // namespace

// Triangles as 3D faces, contours as 3D polylines, majors on both contour
// layers; the element and contour options decide what is written.
TEST(SurfaceDXF, FacesAndContoursByTheOptions) {
  if (PythonWith("ezdxf").isEmpty()) GTEST_SKIP() << "python3-ezdxf is not installed";
  TTempDir dir;
  const auto surface = Slope();
  surface->Nodes()->SetVisible(false);
  TRenderOptionsElement& options = *surface->Elements()->ElementOptions();
  options.ContourData->SetMinorInterval(1);
  options.ContourData->SetMajorInterval(10);
  const struct {
    const char* Case;
    bool Element;
    bool Contour;
    int Faces;
    int Minor;
    int Major;
  } rows[] = {{"faces and contours", true, true, 200, 25, 2},
              {"no element borders", false, true, 0, 25, 2},
              {"no contours", true, false, 200, 0, 0}};
  for (const auto& row : rows) {
    options.Options.Set(epElement, row.Element);
    options.Options.Set(epContour, row.Contour);
    for (bool activeValue : {false, true}) {
      const QString file = WriteDXF(dir, [&](TDXF& dxf) {
        if (activeValue)
          surface->ExportDXFActiveValue(dxf);
        else
          surface->ExportDXF(dxf);
      });
      const TDrawing drawing = ReadDrawing(file);
      EXPECT_EQ(drawing.AuditErrors, 0) << row.Case;
      EXPECT_EQ(drawing.Count("ELEMENTS", "3DFACE"), row.Faces) << row.Case << activeValue;
      EXPECT_EQ(drawing.Count("MINOR_CONTOURS", "POLYLINE"), row.Minor) << row.Case << activeValue;
      EXPECT_EQ(drawing.Count("MAJOR_CONTOURS", "POLYLINE"), row.Major) << row.Case << activeValue;
      EXPECT_EQ(drawing.Counts.size(), (row.Faces > 0) + (row.Minor > 0) + (row.Major > 0)) << row.Case;
    }
  }
  // A hidden triangle list writes nothing of its own.
  options.Options.Set(epElement, true);
  surface->Elements()->SetVisible(false);
  EXPECT_TRUE(ReadDrawing(WriteDXF(dir, [&](TDXF& dxf) { surface->ExportDXF(dxf); })).Counts.isEmpty());
}

// Only triangles whose three nodes carry a value of their own are written for
// a value index.
TEST(SurfaceDXF, ActiveValueTriangles) {
  if (PythonWith("ezdxf").isEmpty()) GTEST_SKIP() << "python3-ezdxf is not installed";
  TTempDir dir;
  const auto surface = Slope();
  TListNodeSurface& nodes = *surface->Nodes();
  nodes.ValueArray->Add(QStringLiteral("Depth"), ValueArray::vtNone);
  // Values equal to the elevation except on the first two columns of nodes:
  // the triangles of the first strip of cells have a value at every node.
  for (int i = 0; i < nodes.Count(); ++i) {
    TNode3D* node = nodes.GetNode(i);
    nodes.SetValueArray(node);
    node->SetValue(0, static_cast<float>(node->CoOrd.z + (node->CoOrd.x <= X0 + 5 ? 1 : 0)));
  }
  surface->Elements()->ElementOptions()->Options.Set(epElement, true);
  surface->Elements()->ElementOptions()->Options.Set(epContour, false);
  int expected = 0;
  for (int t = 0; t < surface->Elements()->Count(); ++t) expected += surface->Elements()->GetElement(t)->ValueActive(0);
  EXPECT_EQ(expected, 20);
  const TDrawing drawing =
      ReadDrawing(WriteDXF(dir, [&](TDXF& dxf) { surface->Elements()->DXFExportActiveValue(0, dxf); }));
  EXPECT_EQ(drawing.Count("ELEMENTS", "3DFACE"), 20);
  const TDrawing all =
      ReadDrawing(WriteDXF(dir, [&](TDXF& dxf) { surface->Elements()->DXFExportActiveValue(-1, dxf); }));
  EXPECT_EQ(all.Count("ELEMENTS", "3DFACE"), 200);
}
