// The surface editor as a user drives it: a LandXML TIN as other programs
// write it imported, shown in plan and 3-D, zoomed and orbited, a node's
// elevation edited, a node deleted with undo and redo, the surface saved as
// a surface file and as LandXML and both read back; the modules and what
// they show; the refusals of the open command and of a damaged surface file.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressBar>
#include <QStatusBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/FileVerify.h"
#include "core/Parallel.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "core/VeskIniFile.h"
#include "exchange/GoogleEarthKML.h"
#include "exchange/ProjectionDatabase.h"
#include "exchange/UTM.h"
#include "forms/surface/FrmSurface.h"
#include "render/GLRenderSphere.h"
#include "render/Sphere.h"
#include "surface/ArraySurface.h"
#include "surface/BreakLineList.h"
#include "surface/DTMStrings.h"
#include "surface/ListElementSurface.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/UserDriver.h"
#include "views/DlgDataFileVersion.h"
#include "views/View.h"
#include "waterplanes/ModelDataSurface.h"

namespace {

// The window as the display shows it, when VESK_SCREENSHOT_DIR names a folder.
void SaveWindowScreenshot(QWidget& Window, const QString& Name) {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  const QImage picture = Window.screen()->grabWindow(Window.winId()).toImage();
  EXPECT_FALSE(picture.isNull());
  QDir().mkpath(folder);
  EXPECT_TRUE(picture.save(QDir(folder).filePath(Name + QStringLiteral(".png"))));
}

// The editor over a document of its own, as the main window holds it.
class TFrmTestSurface : public TFrmSurface {
 public:
  void InitialiseModelData() override {
    FModel = TModelData::Create<TModelDataSurfaceDocument>(&GetProjectionParams);
    Surfaces = FModel->Surfaces.get();
    StringArray = FModel->Strings.get();
    PondArray = FModel->Ponds.get();
    Surfaces->Add();
  }
  void StreamProject(TModeRW, TFileVersion, TStream&) override { throw EVesk(QStringLiteral("no projects")); }
};

// Five points and four faces of a square with a raised centre, written as
// another program writes LandXML: its own namespace prefix-free root,
// point names, a "Definition" with "surfType", faces over point ids.
const char* LandXMLTin = R"(<?xml version="1.0" encoding="UTF-8"?>
<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2" version="1.2" date="2024-01-01" time="10:00:00">
  <Units><Metric linearUnit="meter" areaUnit="squareMeter" volumeUnit="cubicMeter"/></Units>
  <Surfaces>
    <Surface name="Ground">
      <Definition surfType="TIN">
        <Pnts>
          <P id="1">1000.0 2000.0 10.0</P>
          <P id="2">1000.0 2100.0 11.0</P>
          <P id="3">1100.0 2100.0 12.0</P>
          <P id="4">1100.0 2000.0 13.0</P>
          <P id="5">1050.0 2050.0 30.0</P>
        </Pnts>
        <Faces>
          <F>1 2 5</F>
          <F>2 3 5</F>
          <F>3 4 5</F>
          <F>4 1 5</F>
        </Faces>
      </Definition>
    </Surface>
  </Surfaces>
</LandXML>
)";

// The header of a file of another kind, as the program writes it.
QByteArray Header(const char* VerifyText) {
  TMemoryStream stream;
  TFileVerify::Stream(QString::fromLatin1(VerifyText), TFileVersion::Create(), &stream);
  const std::vector<uint8_t> bytes = stream.Bytes();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

using TNodeSet = std::multiset<std::tuple<double, double, double>>;
using TTriangleSet = std::multiset<std::multiset<std::tuple<double, double, double>>>;

TNodeSet Nodes(const ISurfacePtr& Surface) {
  TNodeSet nodes;
  TListNodeSurface* list = Surface->GetNodesSurface();
  for (int i = 0; i < list->Count(); ++i) {
    const TCoOrd p = list->GetNode(i)->CoOrd;
    nodes.insert({p.x, p.y, p.z});
  }
  return nodes;
}

TTriangleSet Triangles(const ISurfacePtr& Surface) {
  TTriangleSet triangles;
  TListElementSurface* list = Surface->GetElements();
  for (int i = 0; i < list->Count(); ++i) {
    std::multiset<std::tuple<double, double, double>> corners;
    for (int k = 0; k < 3; ++k) {
      const TCoOrd p = list->GetElement(i)->GetNode(k)->CoOrd;
      corners.insert({p.x, p.y, p.z});
    }
    triangles.insert(corners);
  }
  return triangles;
}

class SurfaceEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    ASSERT_TRUE(Folder.isValid());
    Form.reset(TFrmData::Create<TFrmTestSurface>());
    Form->resize(1100, 760);
    Form->show();
    ASSERT_TRUE(User::WaitExposed(Form.get()));
    QTest::qWait(20);
    QApplication::processEvents();
  }
  void TearDown() override {
    Form.reset();
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  QString Path(const QString& Name) const { return Folder.filePath(Name); }
  QString WriteFile(const QString& Name, const QByteArray& Bytes) const {
    QFile file(Path(Name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
    return file.fileName();
  }
  // Pixels of the view that differ from its background.
  int DrawnPixels() {
    Form->GLView->Render();
    QApplication::processEvents();
    const QImage image = Form->GLView->CopyToBitmap();
    const QColor background = image.pixelColor(2, image.height() - 2);
    int drawn = 0;
    for (int y = 0; y < image.height(); y += 4)
      for (int x = 0; x < image.width(); x += 4)
        if (image.pixelColor(x, y) != background) ++drawn;
    return drawn;
  }

  QTemporaryDir Folder;
  std::unique_ptr<TFrmTestSurface> Form;
};

TEST_F(SurfaceEditorTest, ImportViewEditSaveAndReopen) {
  ASSERT_TRUE(User::Choose(*Form->cbxModule, QStringLiteral("Digitial Terrain Model")));

  // File | Import | LandXML: the file dialog answers the file.
  const QString tin = WriteFile("ground.xml", LandXMLTin);
  Scripted().AnswerOpen({tin});
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Import"), QStringLiteral("LandXML")}));
  Form->WaitForSurfaceTasks();
  ASSERT_EQ(Form->Surfaces->Count(), 1) << "the empty start surface goes, the imported one stays";
  const ISurfacePtr surface = Form->GetActiveSurface();
  ASSERT_TRUE(surface);
  EXPECT_EQ(surface->GetNodesSurface()->Count(), 5);
  EXPECT_EQ(surface->GetElements()->Count(), 4);
  EXPECT_EQ(Form->DataList(), surface->GetNodesSurface()) << "the grid shows the imported nodes";
  EXPECT_TRUE(Form->GetDataChanged());
  EXPECT_FALSE(Form->ProgressBar->isVisible()) << "the progress bar goes when the import ends";

  // Plan view, then 3-D, orbited and zoomed with the wheel: drawn each time.
  EXPECT_GT(DrawnPixels(), 100);
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("View"), QStringLiteral("View"), QStringLiteral("Three Dimensional View")}));
  // Orbit with the rotate tool, shown with the 3-D view: a drag across
  // the view.
  QTRY_VERIFY_WITH_TIMEOUT(User::ToolButtonShown(*Form, QStringLiteral("Rotate")), 30000);
  ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Rotate")));
  ASSERT_TRUE(Form->Action("actRotate")->isChecked());
  const QPoint middle(Form->GLView->width() / 2, Form->GLView->height() / 2);
  DrawnPixels();
  const QImage before = Form->GLView->CopyToBitmap();
  ASSERT_TRUE(User::Drag(*Form->GLView, middle, middle + QPoint(80, 40)));
  const int orbited = DrawnPixels();
  EXPECT_NE(Form->GLView->CopyToBitmap(), before) << "the drag orbits the view";
  EXPECT_GT(orbited, 100);
  const float radius = Form->SphereView->GetRadius();
  ASSERT_TRUE(User::Wheel(*Form->GLView, 1));
  EXPECT_FLOAT_EQ(Form->SphereView->GetRadius(), radius * 0.95f);
  EXPECT_GT(DrawnPixels(), 100);
  SaveWindowScreenshot(*Form, QStringLiteral("surface-editor-3d"));
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("View"), QStringLiteral("View"), QStringLiteral("Plan View")}));
  QString why;
  EXPECT_FALSE(User::ToolButtonShown(*Form, QStringLiteral("Rotate"), &why)) << "no orbit in plan";

  // The raised centre's elevation typed into its cell of the node grid.
  TListNodeSurface* nodes = surface->GetNodesSurface();
  int centre = -1;
  for (int i = 0; i < nodes->Count(); ++i)
    if (nodes->GetNode(i)->CoOrd.z == 30.0) centre = i;
  ASSERT_GE(centre, 0);
  ASSERT_TRUE(User::TypeCell(*Form->DataGrid, centre + 1, 2, QStringLiteral("25")));
  EXPECT_EQ(Form->DataGrid->ActiveIndex(), centre);
  EXPECT_DOUBLE_EQ(nodes->GetNode(centre)->CoOrd.z, 25.0);

  // "Delete Row" on the data tool bar takes it with its triangles; undo
  // brings both back, redo takes them.
  const TNodeSet edited = Nodes(surface);
  const TTriangleSet editedTriangles = Triangles(surface);
  ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Delete Row")));
  EXPECT_EQ(nodes->Count(), 4);
  EXPECT_EQ(surface->GetElements()->Count(), 0);
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Undo")}));
  EXPECT_EQ(Nodes(surface), edited);
  EXPECT_EQ(Triangles(surface), editedTriangles);
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Redo")}));
  EXPECT_EQ(nodes->Count(), 4);
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Undo")}));

  // Save both ways, read both back into new surfaces and compare.
  const QString vdtm = Path("ground.VDTM"), xml = Path("ground-out.xml");
  Scripted().AnswerSave(vdtm);
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Export"), QStringLiteral("Vesk Surface File")}));
  Scripted().AnswerSave(xml);
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Export"), QStringLiteral("LandXML")}));
  ASSERT_TRUE(QFile::exists(vdtm));
  ASSERT_TRUE(QFile::exists(xml));
  EXPECT_FALSE(QFile::exists(vdtm + ".part"));

  ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Nodes")));
  ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("New Data List")));
  ASSERT_EQ(Form->Surfaces->Count(), 2);
  // The new surface made the active one on the "Surface" sheet.
  ASSERT_TRUE(User::Tab(*Form, QStringLiteral("Surface")));
  ASSERT_EQ(Form->cbxActiveSurface->count(), 2);
  ASSERT_TRUE(User::Choose(*Form->cbxActiveSurface, Form->cbxActiveSurface->itemText(1)));
  ASSERT_EQ(Form->Surfaces->ActiveIndex(), 1);
  Scripted().AnswerOpen({vdtm});  // an empty surface is loaded without asking
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Import"), QStringLiteral("Vesk Surface File")}));
  const ISurfacePtr fromFile = Form->GetActiveSurface();
  ASSERT_NE(fromFile, surface);
  EXPECT_EQ(Nodes(fromFile), edited);
  EXPECT_EQ(Triangles(fromFile), editedTriangles);

  Scripted().AnswerOpen({xml});
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Import"), QStringLiteral("LandXML")}));
  Form->WaitForSurfaceTasks();
  const ISurfacePtr fromXML = Form->Surfaces->LastSurface();
  EXPECT_EQ(Nodes(fromXML), edited);
  EXPECT_EQ(Triangles(fromXML), editedTriangles);
  SaveWindowScreenshot(*Form, QStringLiteral("surface-editor-plan"));
}

// A LandXML TIN over an n x n grid of spacing 10 m from (X0, Y0), each
// cell cut into two faces, the elevations given by Z(x, y).
QByteArray LandXMLGrid(int N, double X0, double Y0, const std::function<double(double, double)>& Z) {
  QByteArray text = R"(<?xml version="1.0" encoding="UTF-8"?>
<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2" version="1.2">
  <Surfaces><Surface name="Ground"><Definition surfType="TIN"><Pnts>
)";
  const auto id = [N](int i, int j) { return j * N + i + 1; };
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) {
      const double x = X0 + 10.0 * i, y = Y0 + 10.0 * j;
      // LandXML writes northing before easting.
      text += QStringLiteral("<P id=\"%1\">%2 %3 %4</P>\n")
                  .arg(id(i, j))
                  .arg(y, 0, 'f', 3)
                  .arg(x, 0, 'f', 3)
                  .arg(Z(x, y), 0, 'f', 3)
                  .toUtf8();
    }
  text += "</Pnts><Faces>\n";
  for (int j = 0; j + 1 < N; ++j)
    for (int i = 0; i + 1 < N; ++i) {
      text += QStringLiteral("<F>%1 %2 %3</F>\n<F>%1 %3 %4</F>\n")
                  .arg(id(i, j))
                  .arg(id(i + 1, j))
                  .arg(id(i + 1, j + 1))
                  .arg(id(i, j + 1))
                  .toUtf8();
    }
  text += "</Faces></Definition></Surface></Surfaces>\n</LandXML>\n";
  return text;
}

// Zoom Extents in the 3-D view frames the whole model whatever its
// elevations: a pit (a cone 100 m deep under a flat rim) and a valley
// between 1150 and 1260 m. Every node of the surface lands inside the view
// after File | Import | LandXML, View | Three Dimensional View and the Zoom
// Extents button, and the model fills a fair part of the view; the surface
// is drawn (depth written) at the view's centre.
TEST_F(SurfaceEditorTest, ZoomExtentsFramesTheModelIn3D) {
  struct TCase {
    const char* Name;
    double X0, Y0;
    std::function<double(double, double)> Z;
  };
  const TCase cases[] = {
      {"pit", 500000, 7000000,
       [](double x, double y) {
         const double r = std::hypot(x - 500100, y - 7000100);
         return std::min(100.0, r);
       }},
      {"valley", 320000, 6100000,
       [](double x, double y) {
         return 1150 + 110 * std::abs(x - 320100) / 100 + 0.05 * (y - 6100000);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (&c != cases) {
      // Each model in an editor of its own.
      Form.reset(TFrmData::Create<TFrmTestSurface>());
      Form->resize(1100, 760);
      Form->show();
      ASSERT_TRUE(User::WaitExposed(Form.get()));
    }
    Form->SetActiveModule(TFrmSurface::ModuleTerrain);
    const QString file = WriteFile(QString::fromLatin1(c.Name) + QStringLiteral(".xml"), LandXMLGrid(21, c.X0, c.Y0, c.Z));
    Scripted().AnswerOpen({file});
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Import"), QStringLiteral("LandXML")}));
    Form->WaitForSurfaceTasks();
    const ISurfacePtr surface = Form->Surfaces->LastSurface();
    ASSERT_TRUE(surface);
    ASSERT_EQ(Form->Surfaces->Count(), 1);
    ASSERT_EQ(surface->GetNodesSurface()->Count(), 21 * 21);
    if (!Form->Action("actView3D")->isChecked()) {
      ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("View"), QStringLiteral("View"), QStringLiteral("Three Dimensional View")}));
    }
    ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Zoom Extents")));
    Form->GLView->Render();
    QApplication::processEvents();

    const int w = Form->GLView->width(), h = Form->GLView->height();
    int left = w, right = -1, top = h, bottom = -1;
    TListNodeSurface* nodes = surface->GetNodesSurface();
    for (int i = 0; i < nodes->Count(); ++i) {
      const TPoint p = Form->GLView->ScreenLocation(nodes->GetNode(i)->CoOrd.GLCoOrd());
      left = std::min(left, p.X), right = std::max(right, p.X);
      top = std::min(top, p.Y), bottom = std::max(bottom, p.Y);
    }
    EXPECT_GE(left, 0);
    EXPECT_LE(right, w);
    EXPECT_GE(top, 0);
    EXPECT_LE(bottom, h);
    EXPECT_GT(std::max(double(right - left) / w, double(bottom - top) / h), 0.4) << "the model fills the view";
    EXPECT_LT(Form->GLView->ScreenZ((left + right) / 2, (top + bottom) / 2), 1.0f) << "the surface is drawn";
    SaveWindowScreenshot(*Form, QStringLiteral("surface-editor-3d-extents-") + QString::fromLatin1(c.Name));
  }
}

// What the export commands write passes outside tools: LandXML and KML are
// well formed to xmllint, the DXF has no errors in ezdxf's audit and holds
// what the view shows, fastkml reads the boundary and the four triangles.
TEST_F(SurfaceEditorTest, ExportsPassOutsideTools) {
  Form->SetActiveModule(TFrmSurface::ModuleTerrain);
  ASSERT_TRUE(Form->XMLImport(WriteFile("ground.xml", LandXMLTin)));
  Form->WaitForSurfaceTasks();
  const ISurfacePtr surface = Form->Surfaces->LastSurface();
  TListElementSurface* elements = surface->GetElements();
  ASSERT_EQ(elements->Count(), 4);
  const QString xml = Path("out.xml"), dxf = Path("out.dxf"), kml = Path("out.kml");
  Scripted().AnswerSave(xml);
  Form->Action("actXMLExport")->trigger();
  Scripted().AnswerSave(dxf);
  Form->Action("actExportDXF")->trigger();
  elements->KMLBoundaryStyle->SetRender(true);
  elements->KMLContourStyle->MajorContour->SetRender(true);
  elements->KMLElementStyle->SetRender(true);
  auto utm = std::make_shared<TUTM>(nullptr, TProjectionParameters{6378137.0, 298.257223563});
  utm->SetZone(31);
  Form->Model()->Projection->Projection = utm;
  Form->ExportKML(-1, kml);
  for (const QString& file : {xml, dxf, kml}) ASSERT_TRUE(QFile::exists(file)) << file.toStdString();

  if (!FindProgram(QStringLiteral("xmllint")).isEmpty())
    for (const QString& file : {xml, kml}) {
      const TProgramResult lint = RunProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
      EXPECT_EQ(lint.ExitCode, 0) << file.toStdString() << lint.Errors.toStdString();
    }

  if (const QString python = PythonWith("ezdxf"); !python.isEmpty()) {
    const char* script = R"(
import json, sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
kinds = {}
for e in doc.modelspace():
    kinds[e.dxftype() + " " + e.dxf.layer] = kinds.get(e.dxftype() + " " + e.dxf.layer, 0) + 1
print(json.dumps({"errors": [str(e.message) for e in auditor.errors], "kinds": kinds}))
)";
    const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script), dxf});
    ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
    const QJsonObject audit = QJsonDocument::fromJson(result.Output.toUtf8()).object();
    EXPECT_EQ(audit[QStringLiteral("errors")].toArray(), QJsonArray()) << result.Output.toStdString();
    // What the view shows: the five nodes and the contours, one line a level
    // (the minor ones every metre from 11 to 29 between the lowest corner and
    // the raised centre).
    const QJsonObject kinds = audit[QStringLiteral("kinds")].toObject();
    EXPECT_EQ(kinds[QStringLiteral("POINT NODES")].toInt(), 5) << result.Output.toStdString();
    EXPECT_EQ(kinds[QStringLiteral("POLYLINE MINOR_CONTOURS")].toInt(), 19) << result.Output.toStdString();
  }

  const QString python = PythonWith("fastkml");
  if (python.isEmpty()) GTEST_SKIP() << "python3-fastkml is not installed; scripts/install-deps.sh --test installs it";
  const char* script = R"(
import json, sys, warnings
warnings.simplefilter("ignore")
from fastkml import kml
k = kml.KML()
k.from_string(open(sys.argv[1], "rb").read())
out = {}
def walk(container):
    for f in container.features():
        if hasattr(f, "features"):
            walk(f)
        elif f.geometry is not None:
            parts = list(getattr(f.geometry, "geoms", [f.geometry]))
            out[f.name.strip()] = sorted(type(p).__name__ for p in parts)
walk(k)
print(json.dumps(out))
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script), kml});
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QJsonObject placemarks = QJsonDocument::fromJson(result.Output.toUtf8()).object();
  EXPECT_EQ(placemarks[QStringLiteral("Elements")].toArray().size(), 4) << result.Output.toStdString();
  EXPECT_TRUE(placemarks.contains(QStringLiteral("Model-Boundary"))) << result.Output.toStdString();
}

// Loading a surface file into a surface that has data asks first; No
// leaves it. The undo items naming the surface's lists go before a read
// (a whole read frees those lists); a damaged file raises its error and
// leaves the surface whole; a file of another kind is refused with a
// message; a good file is read into the active surface at its place, the
// grid and the set of surfaces showing its new lists.
TEST_F(SurfaceEditorTest, SurfaceFileRefusalsLeaveTheSurface) {
  Form->SetActiveModule(TFrmSurface::ModuleTerrain);
  ASSERT_TRUE(Form->XMLImport(WriteFile("ground.xml", LandXMLTin)));
  Form->WaitForSurfaceTasks();
  Form->actDataListNewExecute();
  Form->SetSurfaceIndex(0);
  const ISurfacePtr surface = Form->GetActiveSurface();
  const TNodeSet before = Nodes(surface);
  const QString good = Path("good.VDTM");
  Form->SaveSurfaceFile(good);

  Scripted().Answer(mrNo);
  Form->actLoadVeskSurfaceFileExecute();
  EXPECT_EQ(Nodes(surface), before);

  QFile file(good);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const QString damaged = WriteFile("damaged.VDTM", bytes.left(bytes.size() - 40));
  Form->UndoRedo->Add(Form->GetUndoDeleteRow(0));
  ASSERT_EQ(surface->GetNodesSurface()->Count(), 4);
  EXPECT_ANY_THROW(Form->LoadSurfaceFile(damaged));
  EXPECT_FALSE(Form->GetWorking()) << "the working state ends";
  EXPECT_EQ(Form->GetActiveSurface(), surface);
  EXPECT_EQ(surface->GetNodesSurface()->Count(), 4);
  EXPECT_EQ(Form->DataList(), surface->GetNodesSurface()) << "the grid shows the surface again";
  Form->actEditUndoExecute();
  EXPECT_EQ(surface->GetNodesSurface()->Count(), 4) << "no undo item names the lists a read would free";

  Scripted().Answer(mrOk);
  EXPECT_FALSE(Form->LoadSurfaceFile(WriteFile("other.VDTM", Header("Vesk Pond/Dam Data File"))));
  ASSERT_FALSE(Scripted().Asked().empty());
  EXPECT_EQ(Scripted().Asked().back().Text, QStringLiteral("The selected file is not a valid Vesk Surface File."));
  EXPECT_EQ(surface->GetNodesSurface()->Count(), 4);

  ASSERT_TRUE(Form->LoadSurfaceFile(good));
  ASSERT_EQ(Form->Surfaces->Count(), 2);
  EXPECT_EQ(Form->Surfaces->GetSurface(0), surface) << "read at its place";
  EXPECT_EQ(Form->Surfaces->GetNodes(0), surface->GetNodesSurface());
  EXPECT_EQ(Form->DataList(), surface->GetNodesSurface());
  EXPECT_EQ(Nodes(surface), before);
  EXPECT_TRUE(Form->GetDataChanged());
  EXPECT_GT(DrawnPixels(), 100);
}

// A surface file read in place of the shown surface frees the lists it
// replaces, shading and all. The view and the grid may paint at any moment of
// the read (here when the progress bar goes away, after the lists were
// swapped): the legend never draws a shading that is gone, the grid never
// draws rows of a node list that is gone, and both show the new ones after.
TEST_F(SurfaceEditorTest, SurfaceFileReadPaintsNoFreedShading) {
  Form->SetActiveModule(TFrmSurface::ModuleTerrain);
  ASSERT_TRUE(Form->XMLImport(WriteFile("ground.xml", LandXMLTin)));
  Form->WaitForSurfaceTasks();
  Form->SetSurfaceIndex(0);
  ASSERT_EQ(Form->DataList(), Form->GetActiveSurface()->GetNodesSurface()) << "the grid shows the nodes";
  const QString good = Path("good.VDTM");
  Form->SaveSurfaceFile(good);
  ASSERT_GT(DrawnPixels(), 100);

  struct TPaintOnHide : QObject {
    TFrmSurface* Form;
    int Paints = 0;
    explicit TPaintOnHide(TFrmSurface* AForm) : Form(AForm) {}
    bool eventFilter(QObject*, QEvent* Event) override {
      if (Event->type() == QEvent::Hide) {
        Form->GLView->Render();
        Form->DataGrid->viewport()->repaint();
        ++Paints;
      }
      return false;
    }
  } paint(Form.get());
  Form->ProgressBar->installEventFilter(&paint);
  ASSERT_TRUE(Form->LoadSurfaceFile(good));
  EXPECT_GT(paint.Paints, 0) << "the view painted during the read";
  const auto legendShowsTheSurface = [&] {
    const std::vector<TIntervalRender*> shading = Form->GetActiveSurface()->GetNodesSurface()->GLInterval();
    ASSERT_FALSE(shading.empty());
    EXPECT_EQ(Form->RDDTM->LegendElevationBar->GetGLInterval(), shading[0]);
    EXPECT_EQ(Form->DataList(), Form->GetActiveSurface()->GetNodesSurface());
    EXPECT_EQ(Form->DataGrid->ListGrid(), Form->GetActiveSurface()->GetNodesSurface());
    EXPECT_GT(DrawnPixels(), 100);
  };
  legendShowsTheSurface();

  // A file cut short is refused: the legend shows the surface's shading
  // again, as before the read.
  QFile file(good);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_ANY_THROW(Form->LoadSurfaceFile(WriteFile("damaged.VDTM", bytes.left(bytes.size() - 40))));
  Form->ProgressBar->removeEventFilter(&paint);
  legendShowsTheSurface();
}

// Import | LandXML takes a file whole or not at all: a file that is no
// LandXML, one cut short after two faces (the surfaces read so far go again)
// and one without surfaces each say so, and the surfaces and the changed mark
// stay as they were.
TEST_F(SurfaceEditorTest, LandXMLImportRefusesWhatItCannotTakeWhole) {
  Form->SetActiveModule(TFrmSurface::ModuleTerrain);
  const QByteArray tin(LandXMLTin);
  const qsizetype cut = tin.indexOf("<F>3 4 5</F>");
  ASSERT_GT(cut, 0);
  struct TRow {
    const char* Name;
    QByteArray Bytes;
    const char* Message;
    TMsgDlgType Type;
  };
  const TRow rows[] = {
      {"notes.xml", "just text, no markup", "The file is not a LandXML file: notes.xml", mtError},
      {"other.xml", "<?xml version=\"1.0\"?>\n<kml><Document/></kml>\n", "The file is not a LandXML file: other.xml",
       mtError},
      {"cut.xml", tin.left(cut),
       "The LandXML file \"cut.xml\" is cut short: it ends before its last element is closed, after 5 points and 2 "
       "triangles of 1 surface(s) were read. Nothing was imported.",
       mtError},
      {"empty.xml", "<?xml version=\"1.0\"?>\n<LandXML version=\"1.2\"><Units/></LandXML>\n",
       "The LandXML file \"empty.xml\" holds no surfaces: nothing was imported.", mtInformation},
  };
  const int surfaces = Form->Surfaces->Count();
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    Scripted().Reset();
    Form->SetDataChanged(false);
    Scripted().AnswerOpen({WriteFile(QString::fromLatin1(row.Name), row.Bytes)});
    Scripted().Answer(mrOk);
    Form->Action("actXMLImport")->trigger();
    Form->WaitForSurfaceTasks();
    ASSERT_EQ(Scripted().Asked().size(), 1u);
    EXPECT_EQ(Scripted().Asked()[0].Text, QString::fromLatin1(row.Message)) << Scripted().Asked()[0].Text.toStdString();
    EXPECT_EQ(Scripted().Asked()[0].Type, row.Type);
    EXPECT_EQ(Form->Surfaces->Count(), surfaces);
    EXPECT_FALSE(Form->GetDataChanged());
  }
  // The whole file still imports.
  Scripted().Reset();
  Scripted().AnswerOpen({WriteFile(QStringLiteral("ground.xml"), tin)});
  Form->Action("actXMLImport")->trigger();
  Form->WaitForSurfaceTasks();
  EXPECT_TRUE(Scripted().Asked().empty());
  const ISurfacePtr ground = Form->Surfaces->GetSurface(Form->Surfaces->Count() - 1);
  EXPECT_EQ(ground->GetNodes()->Count(), 5);
  EXPECT_EQ(ground->GetElements()->Count(), 4);
  EXPECT_TRUE(Form->GetDataChanged());
}

// The open command refuses files of no kind it knows (flow result and pond
// files open in their own windows and modules).
TEST_F(SurfaceEditorTest, OpenRefusesOtherFiles) {
  struct TRow {
    const char* Name;
    QByteArray Bytes;
    const char* Message;
  };
  const TRow rows[] = {
      {"notes.txt", "just text", "The file is not a valid data file: notes.txt"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    Scripted().Answer(mrOk);
    EXPECT_FALSE(Form->FileOpen(WriteFile(QString::fromLatin1(row.Name), row.Bytes)));
    ASSERT_FALSE(Scripted().Asked().empty());
    EXPECT_EQ(Scripted().Asked().back().Text, QString::fromLatin1(row.Message));
    EXPECT_EQ(Scripted().Asked().back().Type, mtError);
  }
}

// The modules: the Viewer hides the terrain commands and tool sheets, the
// terrain module shows them on the Node sheet; both end on the Nodes page.
TEST_F(SurfaceEditorTest, ModulesShowAndHideTheTerrainCommands) {
  struct TRow {
    int Module;
    bool TerrainShown;
  };
  for (const TRow row : {TRow{TFrmSurface::ModuleViewer, false}, TRow{TFrmSurface::ModuleTerrain, true},
                         TRow{TFrmSurface::ModuleViewer, false}}) {
    Form->actStringsExecute();
    Form->SetActiveModule(row.Module);
    SCOPED_TRACE(row.Module);
    EXPECT_EQ(Form->cbxModule->currentText(),
              row.Module == 0 ? QStringLiteral("Viewer") : QStringLiteral("Digitial Terrain Model"));
    EXPECT_EQ(Form->Action("actXMLImport")->isVisible(), true) << "LandXML follows the import menu";
    EXPECT_EQ(Form->Action("actImportDXF")->isVisible(), row.TerrainShown);
    EXPECT_EQ(Form->Action("actLoadVeskSurfaceFile")->isVisible(), row.TerrainShown);
    EXPECT_EQ(Form->pcDataType->isTabVisible(Form->pcDataType->indexOf(Form->tsNode)), row.TerrainShown);
    EXPECT_TRUE(Form->Action("actNodes")->isChecked());
    EXPECT_EQ(Form->DataArray(), static_cast<IContainerDataList*>(Form->Surfaces));
    if (row.TerrainShown) {
      EXPECT_EQ(Form->pcDataType->currentWidget(), Form->tsNode);
    }
  }
  for (const QString& name : Form->UnbuiltActions()) EXPECT_FALSE(Form->Action(name)->isVisible()) << name.toStdString();
}

// Every command reads as a word a user knows, never its internal name; the
// view-type buttons read "2-D" and "3-D", their menu items the full names.
TEST_F(SurfaceEditorTest, CommandsShowCaptionsNotNames) {
  for (const QAction* action : Form->findChildren<QAction*>()) {
    if (!action->objectName().isEmpty()) {
      EXPECT_NE(action->text(), action->objectName()) << action->objectName().toStdString();
    }
  }
  struct TRow {
    const char* Name;
    QString Button, MenuItem;
  };
  for (const TRow& row : {TRow{"actViewPlan", "2-D", "Plan View"}, TRow{"actView3D", "3-D", "Three Dimensional View"}}) {
    SCOPED_TRACE(row.Name);
    const auto* button = qobject_cast<QToolButton*>(Form->GraphToolBar->widgetForAction(Form->Action(row.Name)));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), row.Button);
    EXPECT_EQ(Form->Action(row.Name)->text(), row.MenuItem);
  }
}

// The data file version asked before a save in an older layout comes from
// the "Data File Version" dialog over the form; a cancel gives no version.
// The task pool follows the processor setting.
TEST_F(SurfaceEditorTest, DataFileVersionAndTaskPoolSize) {
  for (const bool confirm : {true, false}) {
    SCOPED_TRACE(confirm);
    bool shown = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = dynamic_cast<TDlgDataFileVersion*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      shown = true;
      EXPECT_EQ(dialog->parentWidget(), Form.get());
      dialog->rbVersion255->click();
      (confirm ? dialog->btnOk : dialog->btnCancel)->click();
    });
    const TFileVersion version = Form->GetDataFileVersion();
    EXPECT_TRUE(shown);
    EXPECT_EQ(std::pair(version.Major, version.Minor), confirm ? std::pair(1, 9) : std::pair(-1, -1));
  }

  EXPECT_EQ(Form->ThreadPool->Size(), CPUCount());
  SetCPUCount(2);
  Form->SetThreadPoolSize();
  EXPECT_EQ(Form->ThreadPool->Size(), 2);
  SetCPUCount(0);  // back to all processors
}

// The status bar shows the active surface's elevation under the pointer,
// read on the UI thread when the worker's answer is shown.
TEST_F(SurfaceEditorTest, StatusShowsTheSurfaceElevation) {
  Form->SetActiveModule(TFrmSurface::ModuleTerrain);
  ASSERT_TRUE(Form->XMLImport(WriteFile("ground.xml", LandXMLTin)));
  Form->WaitForSurfaceTasks();
  const ISurfacePtr surface = Form->GetActiveSurface();
  Form->Repaint();
  QApplication::processEvents();
  // The view is fitted to the surface: its middle and a point beside it lie
  // on triangles.
  const int w = Form->GLView->width(), h = Form->GLView->height();
  for (const TPoint pixel : {TPoint{w / 2, h / 2}, TPoint{w / 2 + w / 12, h / 2 + h / 10}}) {
    Form->ClearStatusCoOrds();
    Form->GLView->MouseMove({}, pixel.X, pixel.Y);
    bool shown = false;
    for (QDeadlineTimer deadline(60000); !shown && !deadline.hasExpired();) {
      Platform().ProcessMessages();
      QApplication::processEvents();
      shown = Form->StatusCoOrdsIdle() && !Form->StatusCoOrdText(1).isEmpty();
      if (!shown) QThread::msleep(2);
    }
    ASSERT_TRUE(shown);
    // Easting, northing, elevation, with thousands separators.
    const auto panel = [this](int Index) { return Form->StatusCoOrdText(Index).remove(QLatin1Char(',')).toDouble(); };
    const TCoOrd read{panel(1), panel(2), 0};
    const double z = surface->Elevation(read);
    ASSERT_FALSE(std::isnan(z)) << read.x << " " << read.y;
    EXPECT_GT(z, 10.0);
    EXPECT_NEAR(panel(3), z, 0.05);
  }
}

// Nodes imported into a triangulated surface with a break line, by each
// choice of the import question: retained data keep triangles and line;
// deleting with undo takes both and gives both back with the nodes on
// undo; deleting without undo leaves nothing naming the old lists on the
// undo stack.
TEST_F(SurfaceEditorTest, NodeImportChoicesOnATriangulatedSurface) {
  Form->SetActiveModule(TFrmSurface::ModuleTerrain);
  const QString tin = WriteFile("ground.xml", LandXMLTin);
  const QString csv = WriteFile("more.csv", "x,y,z\r\n5000,6000,7\r\n5010,6000,8\r\n");
  struct TCase {
    int Action;
    int Nodes, Triangles;
    bool Lines;
    bool Undoes;
  };
  const TCase cases[] = {
      {ImportActionAppend, 7, 4, true, true},
      {ImportActionDeleteWithUndo, 2, 0, false, true},
      {ImportActionDeleteWithoutUndo, 2, 0, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Action);
    ASSERT_TRUE(Form->XMLImport(tin));
    Form->WaitForSurfaceTasks();
    const ISurfacePtr surface = Form->Surfaces->LastSurface();
    Form->SetSurfaceIndex(Form->Surfaces->Count() - 1);
    ASSERT_EQ(Form->GetActiveSurface(), surface);
    ASSERT_EQ(Form->DataList(), surface->GetNodesSurface());
    TBreakLine* line = surface->AddBreakLine(bltCrest, false);
    line->Add(surface->GetNodesSurface()->GetNodeSurface(0));
    line->Add(surface->GetNodesSurface()->GetNodeSurface(1));
    Form->UndoRedo->Clear();
    const int lines = surface->GetBreakLines()->Count();
    const TNodeSet nodes = Nodes(surface);
    const TTriangleSet triangles = Triangles(surface);

    TTaskDialogResult answer;
    answer.Result = static_cast<TModalResult>(c.Action);
    Scripted().AnswerTask(answer);
    Scripted().AnswerOpen({csv});
    Form->actImportCSVExecute();
    Form->WaitForSurfaceTasks();
    EXPECT_EQ(surface->GetNodesSurface()->Count(), c.Nodes);
    EXPECT_EQ(surface->GetElements()->Count(), c.Triangles);
    EXPECT_EQ(surface->GetBreakLines()->Count(), c.Lines ? lines : 0);
    if (!c.Undoes) {
      for (int i = 0; i < Form->UndoRedo->UndoStack().Count(); ++i)
        for (TObject* list : surface->UndoRedoItems())
          EXPECT_FALSE(Form->UndoRedo->UndoStack().Item(i)->Dependent(list));
      continue;
    }
    Form->actEditUndoExecute();
    EXPECT_EQ(Nodes(surface), nodes);
    EXPECT_EQ(Triangles(surface), triangles);
    ASSERT_EQ(surface->GetBreakLines()->Count(), lines);
    EXPECT_EQ(surface->GetBreakLines()->Items(lines - 1)->Count(), 2);
    EXPECT_FALSE(Form->UndoRedo->Redo()) << "an import is not redone";
  }
}

// A page change is one undo item that goes back to the previous page.
TEST_F(SurfaceEditorTest, PageChangesUndo) {
  Form->SetActiveModule(TFrmSurface::ModuleTerrain);
  Form->actStringsExecute();
  EXPECT_EQ(Form->DataArray(), dynamic_cast<IContainerDataList*>(Form->StringArray));
  EXPECT_EQ(Form->pcData->tabText(0), QStringLiteral("Strings"));
  Form->actEditUndoExecute();
  EXPECT_TRUE(Form->Action("actNodes")->isChecked());
  EXPECT_EQ(Form->DataArray(), static_cast<IContainerDataList*>(Form->Surfaces));
  EXPECT_EQ(Form->pcData->tabText(0), QStringLiteral("Nodes / Surface"));
  Form->actLinesExecute();
  EXPECT_EQ(Form->pcData->tabText(0), QStringLiteral("Lines"));
}

}  // namespace

// The three co-ordinate panels share what the message panel leaves: none
// below 200 pixels, 200 each from 800 on, a third of the width less 200
// between; a resized window lays them out so.
TEST(SurfaceEditorStatusBar, CoOrdinatePanelWidths) {
  const struct {
    int Bar, Panel;
  } rows[] = {{0, 0}, {199, 0}, {200, 0}, {201, 0}, {203, 1}, {500, 100}, {799, 199}, {800, 200}, {1600, 200}};
  for (const auto& row : rows) EXPECT_EQ(TFrmSurface::StatusCoOrdPanelWidth(row.Bar), row.Panel) << row.Bar;
}

TEST_F(SurfaceEditorTest, StatusBarPanelsFollowTheWindowWidth) {
  for (const int width : {1100, 700}) {
    Form->resize(width, 700);
    QApplication::processEvents();
    const int bar = Form->StatusBar->width();
    const int side = TFrmSurface::StatusCoOrdPanelWidth(bar);
    for (const QLabel* panel : Form->StatusCoOrds) {
      EXPECT_EQ(panel->width(), side) << bar;
      EXPECT_TRUE(panel->isVisible());
    }
  }
}
