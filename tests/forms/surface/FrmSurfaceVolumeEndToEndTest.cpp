// A user's volume work end to end: a LandXML file with a valley TIN and a
// level datum imported through the menu, "TIN Volume" asked through its
// dialog for the ground above the datum (one report) and for the valley's
// volume-elevation curve (a cut/fill window), each checked against a
// midpoint integration of the same triangles written here; screenshots of
// the editor and the curves.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cmath>

#include "core/Parallel.h"
#include "core/Platform.h"
#include "core/ui/NumberBox.h"
#include "exchange/ProjectionDatabase.h"
#include "forms/surface/FrmCutFill.h"
#include "forms/surface/FrmSurface.h"
#include "forms/surface/ui/DlgDataVolElev.h"
#include "forms/surface/ui/DlgVolume.h"
#include "surface/ArraySurface.h"
#include "surface/FillData.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/UserDriver.h"
#include "waterplanes/ModelDataSurface.h"
#include "waterplanes/VolElevCurve.h"

namespace SurfaceVolumeEndToEnd {

void Screenshot(QWidget& Window, const QString& Name) {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  const QImage picture = Window.screen()->grabWindow(Window.winId()).toImage();
  EXPECT_FALSE(picture.isNull());
  QDir().mkpath(folder);
  EXPECT_TRUE(picture.save(QDir(folder).filePath(Name + QStringLiteral(".png"))));
}

class TEndToEndForm : public TFrmSurface {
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

// The valley: a 20 x 20 grid of 5 m cells, each cut along the diagonal
// from its lower left to its upper right corner.
constexpr int Cells = 20;
constexpr double Cell = 5;
constexpr double Datum = 12;
double Valley(double x, double y) { return 0.004 * (x - 50) * (x - 50) + 0.05 * y + 5; }

// The TIN's height at (x, y), from its corners as the file writes them.
double Tin(double x, double y) {
  const int i = std::min(static_cast<int>(x / Cell), Cells - 1), j = std::min(static_cast<int>(y / Cell), Cells - 1);
  const double u = x / Cell - i, v = y / Cell - j;
  const double z00 = Valley(i * Cell, j * Cell), z10 = Valley((i + 1) * Cell, j * Cell);
  const double z01 = Valley(i * Cell, (j + 1) * Cell), z11 = Valley((i + 1) * Cell, (j + 1) * Cell);
  return u >= v ? z00 + u * (z10 - z00) + v * (z11 - z10) : z00 + v * (z01 - z00) + u * (z11 - z01);
}

// Midpoint sums of f(TIN height) over the square, 400 x 400 samples.
double Integrate(const std::function<double(double)>& F) {
  constexpr int N = 400;
  const double h = Cells * Cell / N;
  double sum = 0;
  for (int a = 0; a < N; ++a)
    for (int b = 0; b < N; ++b) sum += F(Tin((a + 0.5) * h, (b + 0.5) * h));
  return sum * h * h;
}

QByteArray LandXML() {
  QByteArray xml = "<?xml version=\"1.0\"?>\n<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\n"
                   "<Surfaces>\n<Surface name=\"Valley\"><Definition surfType=\"TIN\"><Pnts>\n";
  const auto id = [](int i, int j) { return j * (Cells + 1) + i + 1; };
  // LandXML points are "northing easting elevation".
  for (int j = 0; j <= Cells; ++j)
    for (int i = 0; i <= Cells; ++i)
      xml += QStringLiteral("<P id=\"%1\">%2 %3 %4</P>\n")
                 .arg(id(i, j))
                 .arg(j * Cell)
                 .arg(i * Cell)
                 .arg(Valley(i * Cell, j * Cell), 0, 'f', 6)
                 .toUtf8();
  xml += "</Pnts><Faces>\n";
  for (int j = 0; j < Cells; ++j)
    for (int i = 0; i < Cells; ++i) {
      xml += QStringLiteral("<F>%1 %2 %3</F>\n").arg(id(i, j)).arg(id(i + 1, j)).arg(id(i + 1, j + 1)).toUtf8();
      xml += QStringLiteral("<F>%1 %2 %3</F>\n").arg(id(i, j)).arg(id(i + 1, j + 1)).arg(id(i, j + 1)).toUtf8();
    }
  xml += "</Faces></Definition></Surface>\n<Surface name=\"Datum\"><Definition surfType=\"TIN\"><Pnts>\n";
  const double far = Cells * Cell;
  xml += QStringLiteral("<P id=\"1\">0 0 %1</P><P id=\"2\">0 %2 %1</P><P id=\"3\">%2 %2 %1</P><P id=\"4\">%2 0 %1</P>\n")
             .arg(Datum)
             .arg(far)
             .toUtf8();
  xml += "</Pnts><Faces><F>1 2 3</F><F>1 3 4</F></Faces></Definition></Surface>\n</Surfaces>\n</LandXML>\n";
  return xml;
}

// Runs Answer on the first modal dialog of type T that comes up.
template <class T>
void WhenShown(std::function<void(T&)> Answer) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, Answer] {
    if (auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      Answer(*dialog);
    }
  });
  timer->start();
}

TEST(SurfaceVolumeEndToEnd, ValleyVolumeAboveADatumAndItsVolumeElevationCurve) {
  Scripted().Reset();
  QTemporaryDir folder;
  std::unique_ptr<TEndToEndForm> form(TFrmData::Create<TEndToEndForm>());
  form->resize(1100, 760);
  form->show();
  ASSERT_TRUE(User::WaitExposed(form.get()));
  form->SetActiveModule(TFrmSurface::ModuleTerrain);

  QFile file(folder.filePath("valley.xml"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(LandXML());
  file.close();
  Scripted().AnswerOpen({file.fileName()});
  form->Action("actXMLImport")->trigger();
  form->WaitForSurfaceTasks();
  ASSERT_EQ(form->Surfaces->Count(), 2);
  form->SetSurfaceIndex(0);
  Screenshot(*form, "volume-e2e-editor");

  QAction* tin = form->Action("actTINVolume");
  ASSERT_TRUE(tin->isVisible());
  ASSERT_TRUE(tin->isEnabled());
  // The command runs as the UI thread runs it, serving the task's calls.
  const auto run = [&] {
    Scripted().RunOnWorker([&] {
      std::atomic<bool> queued{false};
      Platform().Queue([&] {
        tin->trigger();
        queued = true;
      });
      while (!queued) QThread::msleep(1);
      form->ThreadPool->Wait();
    });
    Scripted().ProcessMessages();
  };
  const auto choose = [](TDlgDataVolElev& Dialog, int Volume, int Base, bool Incremental, const char* Increment) {
    Dialog.cbxSurface1->setCurrentIndex(Volume);
    Dialog.cbxSurface2->setCurrentIndex(Base);
    (Incremental ? Dialog.rbIncrementalVol : Dialog.rbFinalVol)->setChecked(true);
    Dialog.edtElevIncrements->setText(QString::fromLatin1(Increment));
    QTest::mouseClick(Dialog.btnOk, Qt::LeftButton);
  };

  // The ground above the datum, and the room below it, in one report.
  WhenShown<TDlgDataVolElev>([&](TDlgDataVolElev& D) { choose(D, 0, 1, false, "1"); });
  QString fillShown;
  WhenShown<TDlgVolume>([&](TDlgVolume& D) {
    fillShown = D.lblFillVolumeValue->text();
    Screenshot(D, "volume-e2e-report");
    QTest::mouseClick(D.btnOk, Qt::LeftButton);
  });
  run();
  ASSERT_EQ(form->LastVolumeResults.size(), 1u);
  const double above = Integrate([](double z) { return std::max(0.0, z - Datum); });
  const double below = Integrate([](double z) { return std::max(0.0, Datum - z); });
  EXPECT_NEAR(form->LastVolumeResults[0]->Fill.Volume, above, 0.002 * above);
  EXPECT_NEAR(form->LastVolumeResults[0]->Cut.Volume, below, 0.002 * below);
  EXPECT_FALSE(fillShown.isEmpty());

  // The datum over the valley every 1 m: the fill below each elevation.
  WhenShown<TDlgDataVolElev>([&](TDlgDataVolElev& D) { choose(D, 1, 0, true, "1"); });
  run();
  TFrmCutFill* curves = nullptr;
  for (TFrmCutFill* w : form->findChildren<TFrmCutFill*>())
    if (w->isVisible()) curves = w;
  ASSERT_NE(curves, nullptr);
  ASSERT_GT(curves->Fill()->Count(), 5);
  int checked = 0;
  for (int k = 0; k < curves->Fill()->Count(); ++k) {
    const TVolElevData* point = curves->Fill()->Point(k);
    const double e = point->Elevation();
    if (e > Datum) break;
    const double expected = Integrate([e](double z) { return std::max(0.0, e - z); });
    EXPECT_NEAR(point->Volume(), expected, 0.002 * expected + 1) << e;
    ++checked;
  }
  EXPECT_GE(checked, 6);
  curves->resize(900, 600);
  curves->actCutExecute();
  curves->actFillExecute();
  Screenshot(*curves, "volume-e2e-curves");

  // The curves saved and opened again through the editor's open command.
  const QString saved = folder.filePath("valley.vskcfv");
  ASSERT_TRUE(curves->FileSave(TFileVersion::Create(1, 27), saved));
  curves->close();
  QApplication::processEvents();
  ASSERT_TRUE(form->FileOpen(saved));
  form.reset();
  EXPECT_TRUE(Scripted().AllAnswered());
  Scripted().Reset();
}

}  // namespace SurfaceVolumeEndToEnd
