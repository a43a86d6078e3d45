// The surface editor's volume commands and their windows: the volume-
// elevation request's elevations, TIN volumes run as a task (a prism of
// 100,000 and a bowl whose incremental curve follows pi h^2 / 2), the
// cut/fill window and its file byte for byte, the slope analysis's text
// and clipboard, and the small dialogs.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <numbers>

#include "core/FileVerify.h"
#include "core/Parallel.h"
#include "core/Platform.h"
#include "core/Stream.h"
#include "exchange/ProjectionDatabase.h"
#include "forms/surface/ui/DataVolElev.h"
#include "forms/surface/ui/DlgSmall.h"
#include "forms/surface/FrmCutFill.h"
#include "forms/surface/FrmSurface.h"
#include "forms/surface/ui/DlgVolume.h"
#include "render/RenderOptionsLine.h"
#include "surface/ArraySurface.h"
#include "surface/BoundData.h"
#include "surface/FillData.h"
#include "surface/ListElementSurface.h"
#include "core/ui/QtPlatform.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/UserDriver.h"
#include "waterplanes/ModelDataSurface.h"
#include "waterplanes/VolElevCurve.h"

namespace SurfaceVolumesTests {

class TVolumeForm : public TFrmSurface {
 public:
  void InitialiseModelData() override {
    FModel = TModelData::Create<TModelDataSurfaceDocument>(&GetProjectionParams);
    Surfaces = FModel->Surfaces.get();
    StringArray = FModel->Strings.get();
    PondArray = FModel->Ponds.get();
    Surfaces->Add();
  }
  void StreamProject(TModeRW, TFileVersion, TStream&) override {}
};

// Surface Index of the form (made when missing) triangulated over Nodes.
ISurfacePtr Fill(TFrmSurface& Form, int Index, const std::vector<TCoOrd>& Nodes) {
  while (Form.Surfaces->Count() <= Index) Form.Surfaces->Add();
  ISurfacePtr surface = Form.Surfaces->GetSurface(Index);
  auto* terrain = dynamic_cast<TSurface*>(surface.get());
  for (const TCoOrd& p : Nodes) terrain->Nodes()->AddData(p);
  terrain->Triangulate(nullptr);
  return surface;
}

std::vector<TCoOrd> Grid(double X0, double Y0, double Size, int N, const std::function<double(double, double)>& Z) {
  std::vector<TCoOrd> nodes;
  for (int j = 0; j <= N; ++j)
    for (int i = 0; i <= N; ++i) {
      const double x = X0 + Size * i, y = Y0 + Size * j;
      nodes.push_back({x, y, Z(x, y)});
    }
  return nodes;
}

std::vector<uint8_t> Bytes(const QString& FileName) {
  QFile file(FileName);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray b = file.readAll();
  return {b.begin(), b.end()};
}

class SurfaceVolumesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    Form.reset(TFrmData::Create<TVolumeForm>());
    Form->resize(1000, 700);
    Form->show();
    ASSERT_TRUE(User::WaitExposed(Form.get()));
    Form->SetActiveModule(TFrmSurface::ModuleTerrain);
  }
  void TearDown() override {
    // Cut/fill windows are the editor's children and go with it.
    Form.reset();
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  // Runs the volume command as the UI thread does, serving the task's
  // calls to the UI thread until it has handed its results over.
  bool RunVolume(std::unique_ptr<TDataVolElev> Data) {
    bool started = false;
    Scripted().RunOnWorker([&] {
      std::atomic<bool> queued{false};
      Platform().Queue([&] {
        started = Form->TINVolume(std::move(Data));
        queued = true;
      });
      while (!queued) QThread::msleep(1);
      Form->ThreadPool->Wait();
    });
    Scripted().ProcessMessages();
    EXPECT_FALSE(Form->GetWorking());
    return started;
  }
  TFrmCutFill* CutFillWindow() {
    for (TFrmCutFill* form : Form->findChildren<TFrmCutFill*>())
      if (form->isVisible()) return form;
    return nullptr;
  }
  std::unique_ptr<TDataVolElev> Request(TVolType Type, double Increment) {
    auto data = std::make_unique<TDataVolElev>();
    data->Surface = {Form->Surfaces->GetSurface(0), Form->Surfaces->GetSurface(1)};
    data->FVolType = Type;
    data->ElevIncrement = Increment;
    return data;
  }

  QTemporaryDir Folder;
  std::unique_ptr<TVolumeForm> Form;
};

TEST(VolElevRequest, ElevationsOfTheRun) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* Name;
    TVolType Type;
    double Increment, Low, High;
    std::vector<double> Expected;
  } rows[] = {
      {"final, whatever the increment", vtFinal, 0.5, 100.2, 104.6, {inf}},
      {"incremental, increment zero", vtIncremental, 0, 100.2, 104.6, {inf}},
      {"ends between multiples",
       vtIncremental,
       0.5,
       100.2,
       104.6,
       {100.2f, 100.5, 101, 101.5, 102, 102.5, 103, 103.5, 104, 104.5, 104.6f}},
      {"an end on a multiple is not listed twice", vtIncremental, 0.5, 100, 101, {100, 100.5, 101}},
  };
  for (const auto& row : rows) {
    const std::vector<double> got = TDataVolElev::Elevations(row.Type, row.Increment, row.Low, row.High);
    ASSERT_EQ(got.size(), row.Expected.size()) << row.Name;
    for (size_t k = 0; k < got.size(); ++k) EXPECT_DOUBLE_EQ(got[k], row.Expected[k]) << row.Name << " " << k;
  }
  // The type read back: incremental only with a positive increment.
  TDataVolElev data;
  EXPECT_EQ(data.VolType(), vtIncremental);
  data.ElevIncrement = 0;
  EXPECT_EQ(data.VolType(), vtFinal);
}

TEST_F(SurfaceVolumesTest, TheRangeIsTheBaseInsideTheVolumeSurfaceWidenedToTheVolumeSurface) {
  // Volume surface 101 .. 104.6 over (10, 10) - (20, 20); the base rises
  // from 100.2 to 103.9 inside it and goes on to 150 outside.
  Fill(*Form, 0, Grid(10, 10, 10, 1, [](double x, double y) { return x == 10 && y == 10 ? 101 : x == 20 && y == 20 ? 104.6 : 102; }));
  Fill(*Form, 1, Grid(10, 10, 10, 2, [](double x, double y) {
    if (x > 20 || y > 20) return 150.0;
    return x == 10 && y == 10 ? 100.2 : x == 20 && y == 20 ? 103.9 : 101.0;
  }));
  const std::vector<double> elevations = Request(vtIncremental, 0.5)->GetElevations();
  ASSERT_FALSE(elevations.empty());
  EXPECT_DOUBLE_EQ(elevations.front(), static_cast<float>(100.2));
  EXPECT_DOUBLE_EQ(elevations[1], 100.5);
  EXPECT_DOUBLE_EQ(elevations.back(), static_cast<float>(104.6));
  EXPECT_EQ(elevations.size(), 11u);
}

TEST_F(SurfaceVolumesTest, TinVolumeOfAPrismIsOneReport) {
  // One surface: refused with the message, nothing started.
  Scripted().Answer(mrOk);
  EXPECT_FALSE(Form->TINVolume(std::make_unique<TDataVolElev>()));
  EXPECT_EQ(Scripted().Asked().back().Text, QStringLiteral("Two surfaces are required to calculate fill volumes."));

  Fill(*Form, 0, Grid(0, 0, 25, 4, [](double, double) { return 10.0; }));
  Fill(*Form, 1, Grid(0, 0, 20, 5, [](double, double) { return 0.0; }));
  // The one result in the "Cut/Fill" report.
  QString shown;
  auto* timer = new QTimer(Form.get());
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [&shown, timer] {
    if (auto* dialog = dynamic_cast<TDlgVolume*>(QApplication::activeModalWidget())) {
      timer->stop();
      shown = dialog->lblFillVolumeValue->text();
      dialog->accept();
    }
  });
  timer->start();
  ASSERT_TRUE(RunVolume(Request(vtFinal, 0.5)));
  ASSERT_EQ(Form->LastVolumeResults.size(), 1u);
  EXPECT_NEAR(Form->LastVolumeResults[0]->Fill.Volume, 100000, 1e-6);
  EXPECT_NEAR(Form->LastVolumeResults[0]->Cut.Volume, 0, 1e-6);
  EXPECT_TRUE(shown.contains(QStringLiteral("100,000"))) << shown.toStdString();
  EXPECT_EQ(CutFillWindow(), nullptr);
}

TEST_F(SurfaceVolumesTest, IncrementalTinVolumeOfABowlOpensTheCutFillWindow) {
  // A level surface at 4 over the bowl z = x^2 + y^2: below elevation h the
  // fill is pi h^2 / 2 (the TIN's faceted bowl a little less).
  Fill(*Form, 0, Grid(-3, -3, 1, 6, [](double, double) { return 4.0; }));
  Fill(*Form, 1, Grid(-3, -3, 0.125, 48, [](double x, double y) { return x * x + y * y; }));
  ASSERT_TRUE(RunVolume(Request(vtIncremental, 1)));
  ASSERT_GT(Form->LastVolumeResults.size(), 4u);
  TFrmCutFill* window = CutFillWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->Fill()->Count(), static_cast<int>(Form->LastVolumeResults.size()));
  EXPECT_EQ(window->Cut()->Count(), window->Fill()->Count());
  for (int k = 0; k < window->Fill()->Count(); ++k) {
    const TVolElevData* point = window->Fill()->Point(k);
    const double h = point->Elevation();
    if (h > 4) break;
    EXPECT_NEAR(point->Volume(), std::numbers::pi * h * h / 2, 0.01 * std::numbers::pi * 8 + 1e-9) << h;
  }
}

TEST_F(SurfaceVolumesTest, CutFillFileByteForByteAndByName) {
  auto cut = std::make_unique<TVolElevCurve>();
  auto fill = std::make_unique<TVolElevCurve>();
  TFillData data;
  data.Fill.Volume = 7;
  data.Fill.AreaPlan = 3;
  data.Cut.Volume = 2;
  data.Cut.AreaPlan = 1;
  cut->AddFill(100, data);
  fill->AddFill(100, data);
  fill->AddFill(101, data);
  // The expected file: header, cut curve (drawn red, 3 wide), fill curve
  // (green, 3 wide), in that order; the pens are part of a curve's stream.
  cut->LinePaintOptions()->Pen.Color = 0x0000FF;
  fill->LinePaintOptions()->Pen.Color = 0x008000;
  cut->LinePaintOptions()->Pen.Width = fill->LinePaintOptions()->Pen.Width = 3;
  TMemoryStream expected;
  TFileVerify::Stream(QStringLiteral("Vesk DTM VolCutFill"), TFileVersion::Create(1, 27), &expected);
  cut->StreamData(rwWrite, TFileVersion::Create(1, 27), expected, nullptr);
  fill->StreamData(rwWrite, TFileVersion::Create(1, 27), expected, nullptr);

  TFrmCutFill* window = Form->ShowCutFill(std::move(cut), std::move(fill));
  // The extension in any letter case.
  for (const char* name : {"result.vskcfv", "RESULT.VSKCFV"}) {
    const QString file = Folder.filePath(QString::fromLatin1(name));
    ASSERT_TRUE(window->FileSave(TFileVersion::Create(1, 27), file)) << name;
    EXPECT_EQ(Bytes(file), expected.Bytes()) << name;
  }
  // Another name: the curve in the grid (the fill) as text.
  const QString text = Folder.filePath("result.txt");
  ASSERT_TRUE(window->FileSave(TFileVersion::Create(1, 27), text));
  QFile t(text);
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  EXPECT_EQ(t.readAll().count('\n'), 2) << "the two fill rows";

  // Opened through the editor's open command in a new window.
  window->close();
  QApplication::processEvents();
  ASSERT_TRUE(Form->FileOpen(Folder.filePath("result.vskcfv")));
  TFrmCutFill* opened = CutFillWindow();
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->Cut()->Count(), 1);
  ASSERT_EQ(opened->Fill()->Count(), 2);
  EXPECT_EQ(opened->Fill()->Point(1)->Elevation(), 101);
  EXPECT_EQ(opened->DataList(), opened->Fill());
  opened->actCutExecute();
  EXPECT_EQ(opened->DataList(), opened->Cut());

  // A file cut short: the window that could not read it does not stay.
  const std::vector<uint8_t> whole = Bytes(Folder.filePath("result.vskcfv"));
  QFile part(Folder.filePath("short.vskcfv"));
  ASSERT_TRUE(part.open(QIODevice::WriteOnly));
  part.write(reinterpret_cast<const char*>(whole.data()), static_cast<qint64>(whole.size() - 9));
  part.close();
  opened->close();
  QApplication::processEvents();
  EXPECT_ANY_THROW(Form->FileOpen(part.fileName()));
  QApplication::processEvents();
  EXPECT_EQ(CutFillWindow(), nullptr);

  // A cut/fill file of a newer version: the user is told to upgrade, and the
  // file is not read as text into the curve in the grid.
  TMemoryStream newer;
  TFileVerify::Stream(QStringLiteral("Vesk DTM VolCutFill"), TFileVersion::Create(1, 28), &newer);
  {
    QFile file(Folder.filePath("newer.vskcfv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::vector<uint8_t> bytes = newer.Bytes();
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  }
  auto keep = std::make_unique<TVolElevCurve>();
  TFillData kept;
  kept.Fill.Volume = 5;
  keep->AddFill(100, kept);
  TFrmCutFill* shown = Form->ShowCutFill(std::make_unique<TVolElevCurve>(), std::move(keep));
  const size_t asked = Scripted().Asked().size();
  Scripted().Answer(mrOk);
  EXPECT_FALSE(shown->FileOpen(Folder.filePath("newer.vskcfv")));
  ASSERT_EQ(Scripted().Asked().size(), asked + 1);
  EXPECT_EQ(Scripted().Asked().back().Text, MsgNewerFileVersion);
  EXPECT_EQ(shown->Fill()->Count(), 1) << "the grid's curve is as it was";
  EXPECT_EQ(shown->Cut()->Count(), 0);
  shown->close();
  QApplication::processEvents();
}

// The graph as the user saves it as a picture and prints it to PDF: the
// fill curve green, the cut red, each as far as its own volumes reach (the
// cut's are a tenth of the fill's over the same elevations); read back by
// PIL from the picture and from the page poppler draws.
TEST_F(SurfaceVolumesTest, CutFillGraphAsImageAndPdf) {
  SKIP_WITHOUT_PROGRAM("pdftoppm");
  SKIP_WITHOUT_PROGRAM("pdfinfo");
  const QString python = PythonWith("PIL");
  if (python.isEmpty()) GTEST_SKIP() << "python3-pil is not installed";
  auto cut = std::make_unique<TVolElevCurve>();
  auto fill = std::make_unique<TVolElevCurve>();
  for (int e = 0; e <= 10; ++e) {
    TFillData data;
    data.Fill.AreaPlan = 10;
    data.Fill.Volume = 100.0 * e;
    fill->AddFill(100 + e, data);
    data.Fill.Volume = 10.0 * e;
    cut->AddFill(100 + e, data);
  }
  TFrmCutFill* window = Form->ShowCutFill(std::move(cut), std::move(fill));
  ASSERT_TRUE(User::WaitExposed(window));
  QApplication::processEvents();

  const QString picture = Folder.filePath("graph.png");
  Scripted().AnswerSave(picture);
  window->actGraphSaveImage->trigger();
  ASSERT_TRUE(QFileInfo::exists(picture));

  const QString pdf = Folder.filePath("graph.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setFullPage(true);
  Scripted().SetPrinterFactory([&] { return QtPrinterJob(printer); });
  Scripted().Answer(mrOk);
  window->actGraphPrint->trigger();
  ASSERT_TRUE(QFileInfo::exists(pdf));
  const TProgramResult info = RunProgram(QStringLiteral("pdfinfo"), {pdf});
  ASSERT_EQ(info.ExitCode, 0) << info.Errors.toStdString();
  EXPECT_TRUE(info.Output.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")))) << info.Output.toStdString();
  const TProgramResult page = RunProgram(QStringLiteral("pdftoppm"),
                                         {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                          QStringLiteral("-singlefile"), pdf, Folder.filePath("page")});
  ASSERT_EQ(page.ExitCode, 0) << page.Errors.toStdString();

  // Per picture: the extents of the green and of the red pixels.
  const QString script = QStringLiteral(
      "import sys\nfrom PIL import Image\n"
      "for name in sys.argv[1:]:\n"
      "    im = Image.open(name).convert('RGB')\n"
      "    w, h = im.size\n"
      "    px = im.load()\n"
      "    boxes = []\n"
      "    for test in (lambda r, g, b: g > 90 and r < 70 and b < 70, lambda r, g, b: r > 150 and g < 70 and b < 70):\n"
      "        xs = [x for x in range(w) for y in range(0, h, 2) if test(*px[x, y])]\n"
      "        ys = [y for y in range(h) for x in range(0, w, 2) if test(*px[x, y])]\n"
      "        boxes += [max(xs) - min(xs) + 1, max(ys) - min(ys) + 1] if xs and ys else [0, 0]\n"
      "    print(*boxes)\n");
  const TProgramResult boxes =
      RunProgram(python, {QStringLiteral("-c"), script, picture, Folder.filePath("page.png")});
  ASSERT_EQ(boxes.ExitCode, 0) << boxes.Errors.toStdString();
  const QStringList lines = boxes.Output.trimmed().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 2);
  for (const QString& line : lines) {
    SCOPED_TRACE(line.toStdString());
    const QStringList f = line.simplified().split(QLatin1Char(' '));
    ASSERT_EQ(f.size(), 4);
    const double fillW = f[0].toDouble(), fillH = f[1].toDouble(), cutW = f[2].toDouble(), cutH = f[3].toDouble();
    ASSERT_GT(fillW * fillH, 0) << "the fill curve is drawn green";
    ASSERT_GT(cutW * cutH, 0) << "the cut curve is drawn red";
    // Along the volumes the fill reaches about ten times as far; along the
    // elevations both span the same.
    const double volumes = std::max(fillW / cutW, fillH / cutH), elevations = std::min(fillW / cutW, fillH / cutH);
    EXPECT_GT(volumes, 4);
    EXPECT_NEAR(elevations, 1, 0.25);
  }
}

TEST_F(SurfaceVolumesTest, SlopeAnalysisOfAPlaneOfKnownSlope) {
  // A plane of slope 5 % over 12.3456 x 100: bounds in percent.
  Fill(*Form, 0, {{0, 0, 0}, {12.3456, 0, 0.61728}, {12.3456, 100, 0.61728}, {0, 100, 0}});
  const struct {
    double Lower, Upper;
    const char* Area;
  } rows[] = {{2, 10, "1,234.6"}, {6, 10, "0.0"}, {0, 5, "0.0"}};
  for (const auto& row : rows) {
    TBoundData bounds;
    bounds.LowerBound = row.Lower;
    bounds.UpperBound = row.Upper;
    const QString text = Form->SlopeAnalysis(bounds, true);
    EXPECT_EQ(text, QStringLiteral("The model plan area based on the defined slope bounds is %1. \nThe value has been "
                                   "copied to the clipboard. ")
                        .arg(QString::fromLatin1(row.Area)))
        << row.Lower;
    EXPECT_EQ(Scripted().ClipboardText(), QString::fromLatin1(row.Area));
  }
}

TEST_F(SurfaceVolumesTest, SmallDialogs) {
  TDlgArea area(1234.56f, 2000.04f, Form.get());
  EXPECT_EQ(area.lblPlanArea->text(), QStringLiteral("1,234.6"));
  area.btnCopyClpBrdClick();
  EXPECT_EQ(Scripted().ClipboardText(), QStringLiteral("Plan Area:\t1,234.6\r\nSlope Area:\t2,000.0"));

  const struct {
    int Index, Expected;
  } rows[] = {{1, 1}, {5, 0}, {-1, 0}};
  for (const auto& row : rows) {
    TDlgGetItemIndex chooser(Form.get(), QStringLiteral("String"), row.Index, {"a", "b", "c"});
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Select String"));
    EXPECT_EQ(chooser.lblItem->text(), QStringLiteral("String Index"));
    EXPECT_EQ(chooser.ActiveItem(), row.Expected) << row.Index;
  }

  std::unique_ptr<TDlgGetDataTypes> kinds(Form->CreateDataTypesDialog());
  auto* dtm = dynamic_cast<TDlgGetDataTypesVeskDTM*>(kinds.get());
  ASSERT_NE(dtm, nullptr);
  EXPECT_TRUE(kinds->DataTypes().none());
  dtm->chkNodes->setChecked(true);
  EXPECT_EQ(kinds->DataTypes().to_ulong(), 2u);
  kinds->btnSelectAllClick();
  EXPECT_EQ(kinds->DataTypes().to_ulong(), 3u);
}

}  // namespace SurfaceVolumesTests
