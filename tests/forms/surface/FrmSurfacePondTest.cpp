// The pond wizard and the pond window, driven as a user would: a seed picked
// in the view of a bowl z = r^2, "Pond" answered, the pond's curve against
// its closed form (area pi h, volume pi h^2 / 2 at each level h), its
// outline made strings on the circle r = sqrt(h), the curve on the
// clipboard and in the pond window; the pond saved as a pond/dam file and
// read back, its outline written as KML and read by xmllint and fastkml.
// Then the window's commands and refusals, and the wizard's follow-ups
// after a flood that made nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "core/CancelOp.h"
#include "core/EnvironmentSettings.h"
#include "core/FileVerify.h"
#include "core/PrinterSetup.h"
#include "core/Stream.h"
#include "core/VeskIniFile.h"
#include "core/ui/NumberBox.h"
#include "core/ui/QtPlatform.h"
#include "core/ui/VirtualStringGrid.h"
#include "exchange/MapProjectionData.h"
#include "exchange/UTM.h"
#include "exchange/ui/FrmKMLLine.h"
#include "forms/surface/FrmPondVolElev.h"
#include "forms/surface/ui/DlgPondVolElevData.h"
#include "geometry/PolyLine.h"
#include "tests/forms/surface/SurfaceCommandFixture.h"
#include "tests/support/DisplayInput.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserDriver.h"
#include "waterplanes/ArraySurfacePlaneVol.h"
#include "waterplanes/ElementPlane.h"
#include "waterplanes/SurfacePlaneVol.h"
#include "waterplanes/VolElevCurve.h"

namespace SurfacePondTest {

using namespace SurfaceCommandTest;

constexpr double Centre = 15;
constexpr double Spacing = 1;
double Bowl(double x, double y) { return (x - Centre) * (x - Centre) + (y - Centre) * (y - Centre); }

struct TPondAnswer {
  QString X;  // empty: the picked seed
  QString Elevation, Interval;
  bool Strings = false, View = false, Copy = false;
  bool Cancel = false;
};

class PondWizardTest : public SurfaceCommandFixture {
 protected:
  void TearDown() override {
    if (TFrmPondVolElev* window = TFrmPondVolElev::Instance()) delete window;
    SurfaceCommandFixture::TearDown();
  }
  // The bowl over [0, 30]^2, nodes every Spacing.
  void LoadBowl() { Load(Lattice(30, 30, Spacing, Bowl), true); }
  // The wizard: a click at Seed, then "Pond" answered.
  void RunPondWizard(const TCoOrd& Seed, const TPondAnswer& Answer) {
    Form->OnPondDialogShown = [this, Answer](TDlgPondVolElevData& Dialog) {
      QTimer::singleShot(0, &Dialog, [this, &Dialog, Answer] {
        if (!Answer.X.isEmpty()) Dialog.edtXCoOrd->setText(Answer.X);
        Dialog.edtMaxElevation->setText(Answer.Elevation);
        Dialog.edtInterval->setText(Answer.Interval);
        Dialog.chkGenerateBoundaryStrings->setChecked(Answer.Strings);
        Dialog.chkViewCurve->setChecked(Answer.View);
        Dialog.chkCopyToClipboard->setChecked(Answer.Copy);
        SaveDialogScreenshot(Dialog);
        (Answer.Cancel ? Dialog.btnCancel : Dialog.btnOk)->click();
      });
    };
    WhilePicking([this, Seed] {
      const QPoint p = Pixel(Seed);
      Click(p.x(), p.y());
    });
    Form->Action("actPondWizard")->trigger();
    Form->OnPondDialogShown = nullptr;
  }
  void SaveDialogScreenshot(QWidget& Dialog) {
    const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    QApplication::processEvents();
    QDir().mkpath(folder);
    Dialog.grab().save(QDir(folder).filePath(QStringLiteral("pond-dialog.png")));
  }
  static std::vector<TVolElevData*> Rows(TVolElevCurve* Curve) {
    std::vector<TVolElevData*> rows;
    for (int i = 0; i < Curve->Count(); ++i) rows.push_back(dynamic_cast<TVolElevData*>(Curve->GetData(i)));
    return rows;
  }
  TTempDir Temp;
};

TEST_F(PondWizardTest, BowlFloodsToItsClosedFormCurveAndItsFilesReadBack) {
  LoadBowl();
  const int strings = Form->StringArray->Count();
  Scripted().SetClipboardText(QString());
  RunPondWizard(TCoOrd(Centre + 0.3, Centre + 0.2, 0), {QString(), "36", "4", true, true, true});
  ASSERT_EQ(Form->PondArray->PlaneCount(), 1);
  const ISurfacePlaneVolPtr pond = Form->PondArray->GetActivePlane();
  EXPECT_NEAR(pond->GetElevationPlane(), 36, 1e-9);
  EXPECT_TRUE(Form->GetDataChanged());

  // Each level h of the curve (every 4 m from the floor to 36) against the
  // bowl's pi h and pi h^2 / 2. Between its nodes the TIN lies above the
  // bowl, on average by s^2 / 3 over the lattice's right triangles of legs
  // s (for a quadratic with Hessian 2I the linear interpolant's mean
  // excess over a triangle is the sum of its squared edges over 12): the
  // water of the TIN is the bowl's at h - s^2 / 3.
  constexpr double Lift = Spacing * Spacing / 3;
  const std::vector<TVolElevData*> rows = Rows(pond->GetVolumeElevation());
  ASSERT_EQ(rows.size(), 10u);
  for (const TVolElevData* row : rows) {
    const double h = row->Elevation();
    const double wet = std::max(0.0, h - Lift);
    EXPECT_NEAR(row->AreaPlan(), M_PI * wet, 0.002 * M_PI * h + 0.05) << h;
    EXPECT_NEAR(row->Volume(), M_PI * wet * wet / 2, 0.002 * M_PI * h * h / 2 + 0.05) << h;
  }
  EXPECT_NEAR(rows.back()->Elevation(), 36, 1e-9);

  // The outline became one closed string on the circle r = 6.
  ASSERT_EQ(Form->StringArray->Count(), strings + 1);
  TDTMString* outline = Form->StringArray->GetDataArray(strings);
  ASSERT_GT(outline->Count(), 20);
  for (int i = 0; i < outline->Count(); ++i) {
    const TCoOrd p = outline->GetNode(i)->CoOrd;
    EXPECT_NEAR(std::hypot(p.x - Centre, p.y - Centre), 6, 0.05) << i;
  }
  // The curve on the clipboard, the window showing it.
  EXPECT_TRUE(Scripted().ClipboardText().contains(QStringLiteral("36"))) << Scripted().ClipboardText().toStdString();
  TFrmPondVolElev* window = TFrmPondVolElev::Instance();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->DataList(), pond->GetVolumeElevation());
  EXPECT_TRUE(window->isVisible());
  window->hide();
  Form->GLView->MakeCurrent();
  Form->RDDTM->ZoomExtents();
  Form->RDDTM->SetViews();
  // The view fits the bowl's height too: closer in to see the water.
  for (int i = 0; i < 40; ++i) Form->MouseWheel(true);
  SaveWindowScreenshot(QStringLiteral("pond-editor"));
  window->show();
  window->resize(700, 500);
  ASSERT_TRUE(User::WaitExposed(window));
  window->GLView->Render();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  if (const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR"); !folder.isEmpty())
    window->screen()->grabWindow(window->winId()).save(QDir(folder).filePath(QStringLiteral("pond-window.png")));

  // Saved and read back as a second pond: the same curve; its drawing joins
  // the editor's view.
  const QString file = Temp.Path() + QStringLiteral("/bowl.pnd");
  ASSERT_TRUE(window->FileSave(CurrentFileVersion(), file));
  TFileVerify verify;
  EXPECT_TRUE(verify.Verify(PondDamVerifyText, file));
  ASSERT_TRUE(window->FileOpen(file));
  ASSERT_EQ(Form->PondArray->PlaneCount(), 2);
  const ISurfacePlaneVolPtr read = Form->PondArray->GetActivePlane();
  EXPECT_NE(read, pond);
  EXPECT_EQ(window->DataList(), read->GetVolumeElevation());
  EXPECT_EQ(window->cbxList->currentIndex(), 1);
  const std::vector<TVolElevData*> again = Rows(read->GetVolumeElevation());
  ASSERT_EQ(again.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(again[i]->Elevation(), rows[i]->Elevation()) << i;
    EXPECT_EQ(again[i]->Volume(), rows[i]->Volume()) << i;
    EXPECT_EQ(again[i]->AreaPlan(), rows[i]->AreaPlan()) << i;
  }
  EXPECT_NEAR(read->Volume(36), pond->Volume(36), 1e-9);
  // The editor's open command reads pond/dam files too; a damaged one is
  // reported and adds nothing.
  ASSERT_TRUE(Form->FileOpen(file));
  EXPECT_EQ(Form->PondArray->PlaneCount(), 3);
  EXPECT_EQ(window->DataList(), Form->PondArray->GetActivePlane()->GetVolumeElevation());
  QFile whole(file);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  const QString damaged = Temp.Path() + QStringLiteral("/damaged.pnd");
  QFile cut(damaged);
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  cut.write(bytes.left(bytes.size() / 2));
  cut.close();
  Scripted().Answer(mrOk);
  EXPECT_FALSE(Form->FileOpen(damaged));
  ASSERT_FALSE(Scripted().Asked().empty());
  EXPECT_EQ(Scripted().Asked().back().Type, mtError);
  EXPECT_EQ(Form->PondArray->PlaneCount(), 3);
  EXPECT_FALSE(Form->GetWorking());
  Scripted().Reset();
  Form->PondArray->SetActivePlane(read);
  window->UpdatePonds();

  // KML of the read pond's outline over a UTM projection; the form proposes
  // "Pond 2.kml" and the user asks for the boundary.
  TProjectionData& projection = *Form->Model()->Projection;
  projection.ProjectionType = mptUTM;
  projection.Zone = 31;
  projection.SetProjectionName(QStringLiteral("WGS 84"));
  const QString kml = Temp.Path() + QStringLiteral("/pond.kml");
  QString proposed;
  window->ExecuteKMLForm = [&](TFrmKMLBoundary& KMLForm) {
    proposed = KMLForm.FileName();
    KMLForm.SetFileName(kml);
    KMLForm.chkBoundaryBorderExport->setChecked(true);
    KMLForm.btnOk->click();
    return KMLForm.result();
  };
  EXPECT_TRUE(window->actExportKML->isVisible());
  EXPECT_TRUE(window->actExportKML->isEnabled());
  window->actExportKMLExecute();
  EXPECT_TRUE(proposed.endsWith(QStringLiteral("Pond 2.kml"))) << proposed.toStdString();
  ASSERT_TRUE(QFile::exists(kml));
  if (!FindProgram(QStringLiteral("xmllint")).isEmpty()) {
    const TProgramResult lint = RunProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), kml});
    EXPECT_EQ(lint.ExitCode, 0) << lint.Errors.toStdString();
  }
  const QString python = PythonWith("fastkml");
  if (python.isEmpty()) GTEST_SKIP() << "python3-fastkml is not installed; scripts/install-deps.sh --test installs it";
  // The polygon's outer ring in degrees: its points, and its area through an
  // equirectangular projection about its centre (metres).
  const char* script = R"(
import json, math, sys, warnings
warnings.simplefilter("ignore")
from fastkml import kml
k = kml.KML()
k.from_string(open(sys.argv[1], "rb").read())
out = []
def walk(container):
    for f in container.features():
        if hasattr(f, "features"):
            walk(f)
        elif f.geometry is not None:
            for g in getattr(f.geometry, "geoms", [f.geometry]):
                if type(g).__name__ == "Polygon":
                    ring = list(g.exterior.coords)
                    lat0 = sum(p[1] for p in ring) / len(ring)
                    r = 6378137.0
                    xy = [(math.radians(p[0]) * r * math.cos(math.radians(lat0)), math.radians(p[1]) * r) for p in ring]
                    a = sum(xy[i][0] * xy[i + 1][1] - xy[i + 1][0] * xy[i][1] for i in range(len(xy) - 1)) / 2
                    out.append({"name": f.name.strip(), "points": len(ring), "area": abs(a)})
walk(k)
print(json.dumps(out))
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script), kml});
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QJsonArray polygons = QJsonDocument::fromJson(result.Output.toUtf8()).array();
  ASSERT_EQ(polygons.size(), 1) << result.Output.toStdString();
  const QJsonObject polygon = polygons[0].toObject();
  EXPECT_EQ(polygon[QStringLiteral("name")].toString(), QStringLiteral("Model-Boundary"));
  // The outline of the pond's triangles (every triangle the water reached),
  // in plan; the UTM scale this far from the central meridian is within a
  // per cent of 1.
  double triangles = 0;
  const TListElementPlane* elements = read->GetPlaneElementList();
  for (int i = 0; i < elements->Count(); ++i) triangles += elements->GetElement(i)->Area2D();
  EXPECT_GT(triangles, rows.back()->AreaPlan());
  EXPECT_NEAR(polygon[QStringLiteral("area")].toDouble(), triangles, 0.01 * triangles) << result.Output.toStdString();
}

// The window's commands: "Export KML" and "Boundary Strings" hidden until
// their services are given; "Apply Pond Elevation" on a curve row; "Pond
// Visible"; saving without a name, opening a missing file or a file of
// another kind; deleting the last pond empties grid and graph and takes its
// drawing out of the editor; a second request shows the same window.
TEST_F(PondWizardTest, PondWindowCommandsAndRefusals) {
  LoadBowl();
  ISurfacePlaneVolPtr pond = Form->GeneratePond(TCoOrd(Centre, Centre, 0), 25, 5);
  ASSERT_TRUE(pond);
  Form->AddGraphData(0, pond);
  bool changed = false;
  TFrmPondVolElev* bare = TFrmData::Create<TFrmPondVolElev>([&] { changed = true; }, nullptr, Form->PondArray, Form.get());
  EXPECT_FALSE(bare->actExportKML->isVisible());
  EXPECT_FALSE(bare->actBondaryStrings->isVisible());
  bare->SetProjection(Form->Model()->Projection.get());
  EXPECT_FALSE(bare->actExportKML->isVisible()) << "the database's name is missing";
  bare->SetProjectionFileName([] { return QString(); });
  EXPECT_TRUE(bare->actExportKML->isVisible());
  delete bare;
  ASSERT_EQ(TFrmPondVolElev::Instance(), nullptr);

  TFrmPondVolElev* window = Form->ViewPondCurves();
  EXPECT_EQ(Form->ViewPondCurves(), window) << "one window, shown again";
  EXPECT_TRUE(window->actBondaryStrings->isVisible());
  EXPECT_EQ(window->KMLFileName(), QStringLiteral("Pond 1.kml"));
  pond->GetVolumeElevation()->SetDescription(QStringLiteral("North"));
  EXPECT_EQ(window->KMLFileName(), QStringLiteral("North.kml"));

  // A curve row's level becomes the water's.
  TVolElevCurve* curve = pond->GetVolumeElevation();
  ASSERT_GE(curve->Count(), 3);
  curve->SetActiveIndex(2);
  const double level = dynamic_cast<TVolElevData*>(curve->GetData(2))->Elevation();
  window->UpdatePopupItems();
  EXPECT_TRUE(window->actPondElevation->isEnabled());
  window->actPondElevationExecute();
  EXPECT_NEAR(pond->GetElevationPlane(), level, 1e-6);
  EXPECT_NEAR(pond->Volume(pond->GetElevationPlane()), dynamic_cast<TVolElevData*>(curve->GetData(2))->Volume(), 1e-6);
  EXPECT_TRUE(pond->GetVisible());
  window->actPondVisibleExecute();
  EXPECT_FALSE(pond->GetVisible());
  window->UpdatePopupItems();
  EXPECT_FALSE(window->actPondVisible->isChecked());

  // Refusals: each its message, nothing written or read.
  const QString surfaceFile = Temp.Path() + QStringLiteral("/ground.VDTM");
  {
    TFileStream stream(surfaceFile, TFileMode::fmCreate);
    TFileVerify::Stream(TSurface::VerifyText, CurrentFileVersion(), &stream);
  }
  struct TCase {
    const char* Name;
    std::function<bool()> Act;
    QString Message;
  };
  const TCase cases[] = {
      {"save without a name", [&] { return window->FileSave(CurrentFileVersion(), QString()); },
       "The specified file name is not valid."},
      {"open a missing file", [&] { return window->FileOpen(Temp.Path() + QStringLiteral("/none.pnd")); },
       "The file does not exist"},
      {"open a surface file", [&] { return window->FileOpen(surfaceFile); },
       "The file is not a valid Vesk Pond/Dam file"},
  };
  for (const TCase& c : cases) {
    Scripted().Answer(mrOk);
    EXPECT_FALSE(c.Act()) << c.Name;
    ASSERT_FALSE(Scripted().Asked().empty()) << c.Name;
    EXPECT_EQ(Scripted().Asked().back().Text, c.Message) << c.Name;
    EXPECT_EQ(Form->PondArray->PlaneCount(), 1) << c.Name;
    EXPECT_FALSE(window->GetWorking()) << c.Name;
    Scripted().Reset();
  }

  // The last pond deleted: nothing left to show, the editor's drawing gone
  // with it (the plane is freed).
  std::weak_ptr<ISurfacePlaneVol> gone = pond;
  pond.reset();
  curve = nullptr;
  ASSERT_NE(window->EnvironmentOptions(), nullptr);
  window->EnvironmentOptions()->AskBeforeDeleteList = true;
  Scripted().AnswerTask({mrOk, true});
  window->DeleteDataList();
  EXPECT_EQ(Form->PondArray->PlaneCount(), 0);
  EXPECT_EQ(window->DataList(), nullptr);
  EXPECT_EQ(window->cbxList->count(), 0);
  EXPECT_TRUE(gone.expired()) << "the editor's view let go of the pond";
}

// The "Pond Wizard" item needs triangles; a flood that makes nothing (a seed
// typed off the ground) does nothing more, though an older pond is active:
// no strings of it, no curve copied, no window. Cancel makes nothing.
TEST_F(PondWizardTest, WizardFollowUpsOnlyForThePondJustMade) {
  Load(Lattice(30, 30, Spacing, Bowl), false);
  Form->mnuSurfacePondClick();
  EXPECT_FALSE(Form->mniPondWizard->isEnabled());
  Form->GetActiveSurface()->Triangulate(nullptr);
  Fit();
  Form->mnuSurfacePondClick();
  EXPECT_TRUE(Form->mniPondWizard->isEnabled());

  ASSERT_TRUE(Form->GeneratePond(TCoOrd(Centre, Centre, 0), 16, 2));
  const int strings = Form->StringArray->Count();
  Scripted().SetClipboardText(QStringLiteral("before"));
  Scripted().Answer(mrOk);  // the seed is outside the model
  RunPondWizard(TCoOrd(Centre, Centre, 0), {"500", "20", "1", true, true, true});
  ASSERT_FALSE(Scripted().Asked().empty());
  EXPECT_EQ(Scripted().Asked().back().Text,
            QStringLiteral("The point that you have selected does not fall within the model area."));
  EXPECT_EQ(Form->PondArray->PlaneCount(), 1);
  EXPECT_EQ(Form->StringArray->Count(), strings);
  EXPECT_EQ(Scripted().ClipboardText(), QStringLiteral("before"));
  EXPECT_EQ(TFrmPondVolElev::Instance(), nullptr);
  EXPECT_FALSE(Form->GetWorking());

  RunPondWizard(TCoOrd(Centre, Centre, 0), {QString(), "20", "1", true, true, true, true});
  EXPECT_EQ(Form->PondArray->PlaneCount(), 1);
  EXPECT_EQ(TFrmPondVolElev::Instance(), nullptr);
  EXPECT_FALSE(Form->GetWorking());
}

// The curve's points are bounded: an interval that would make more than
// 10000 is refused with the count before any is made. A long curve shows
// its progress and stops on Escape once the user confirms; no pond is made
// and nothing follows.
TEST_F(PondWizardTest, CurveOfTooManyPointsIsRefusedAndALongOneStopsOnEscape) {
  LoadBowl();
  Scripted().Answer(mrOk);
  RunPondWizard(TCoOrd(Centre, Centre, 0), {QString(), "25", "0.001", true, true, false});
  ASSERT_FALSE(Scripted().Asked().empty());
  EXPECT_EQ(Scripted().Asked().back().Text,
            QStringLiteral("The elevation interval 0.001 would make 25001 volume-elevation points for this pond; at "
                           "most 10000 are allowed. Please choose a larger interval."));
  EXPECT_EQ(Form->PondArray->PlaneCount(), 0);
  EXPECT_EQ(TFrmPondVolElev::Instance(), nullptr);
  EXPECT_FALSE(Form->GetWorking());

  // 8334 points. The worker goes on while the window takes its reports:
  // it is held at its first one (the first per cent) until Escape has been
  // answered, so the stop lands while the curve is being made however fast
  // the machine (a fast one made the whole curve before the window took
  // the key). It lets go by itself after a minute.
  const int strings = Form->StringArray->Count();
  const size_t asked = Scripted().Asked().size();
  Scripted().SetServingUIThread(true);
  Scripted().Answer(mrYes);
  std::mutex escapeLock;
  std::condition_variable escapeChanged;
  bool escaped = false;
  Scripted().SetWorkerGate([&] {
    std::unique_lock lock(escapeLock);
    escapeChanged.wait_for(lock, std::chrono::minutes(1), [&] { return escaped; });
  });
  bool progressShown = false;
  QTimer escape;
  QObject::connect(&escape, &QTimer::timeout, [&] {
    if (!CancelOp.IsInitialised()) return;
    progressShown = Form->ProgressBar->isVisible();
    escape.stop();
    if (const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR"); !folder.isEmpty()) {
      QDir().mkpath(folder);
      Form->grab().save(QDir(folder).filePath(QStringLiteral("pond-curve-progress.png")));
    }
    Escape();
    std::lock_guard lock(escapeLock);
    escaped = true;
    escapeChanged.notify_all();
  });
  escape.start(0);
  RunPondWizard(TCoOrd(Centre, Centre, 0), {QString(), "25", "0.003", true, true, false});
  Scripted().SetWorkerGate(nullptr);
  Scripted().SetServingUIThread(false);
  ASSERT_EQ(Scripted().Asked().size(), asked + 1);
  EXPECT_EQ(Scripted().Asked().back().Text, QStringLiteral("Do you want to stop generating the volume-elevation curve?"));
  EXPECT_TRUE(progressShown);
  EXPECT_FALSE(Form->ProgressBar->isVisible());
  EXPECT_EQ(Form->PondArray->PlaneCount(), 0);
  EXPECT_EQ(Form->StringArray->Count(), strings);
  EXPECT_EQ(TFrmPondVolElev::Instance(), nullptr);
  EXPECT_FALSE(Form->GetWorking());
  EXPECT_FALSE(CancelOp.IsInitialised());
}

// Calls Act once, from the event loop, after the next Show of a widget that
// Is picks.
class TAfterShow final : public QObject {
 public:
  TAfterShow(std::function<bool(QObject*)> AIs, std::function<void()> AAct)
      : FIs(std::move(AIs)), FAct(std::move(AAct)) {
    qApp->installEventFilter(this);
  }
  ~TAfterShow() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (FAct && Event->type() == QEvent::Show && FIs(Watched)) QTimer::singleShot(0, std::exchange(FAct, nullptr));
    return false;
  }

 private:
  std::function<bool(QObject*)> FIs;
  std::function<void()> FAct;
};

// Where a click ticks Box: its box and caption, not the rest of its row.
QPoint ClickPoint(const QCheckBox& Box) {
  QStyleOptionButton option;
  option.initFrom(&Box);
  option.text = Box.text();
  return Box.style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, &Box).center();
}

// "Pond" answers its buttons at once after its check boxes were clicked,
// with the program's own platform and the user's input given through the
// display: Pond | Pond Wizard, the seed clicked in the view, the maximum
// elevation typed, each check box clicked, then Ok, Cancel, Esc or the
// window manager's close box; each step is sent when the window has
// answered the one before, and nothing but the window's own event loop
// runs meanwhile. The command's wait for the dialog once took the user's
// input off the display's queue and held it for a pass that came only when
// something else woke the window: the elevation box's blinking caret did,
// twice a second, but once a check box had the focus nothing did, and the
// buttons, Esc and the close box did nothing until the user clicked the
// main window.
TEST_F(PondWizardTest, AnswersItsButtonsAtOnceAfterItsCheckBoxesAreClicked) {
  QString why;
  ASSERT_TRUE(DisplayInput::Available(&why)) << why.toStdString();
  LoadBowl();
  TVeskIniFile(DefaultIniName()).EraseSection(TDlgPondVolElevData::Section);
  // The scripted platform and its page set-up come back once the
  // program's own platform has gone.
  struct TRestore {
    TFrmSurface& Form;
    TScriptedPlatform& Scripted;
    std::function<bool()> PrinterSetup;
    ~TRestore() {
      Form.OnPondDialogShown = nullptr;
      SetPlatform(&Scripted);
      SetPrinterSetupDialog(std::move(PrinterSetup));
      TVeskIniFile(DefaultIniName()).EraseSection(TDlgPondVolElevData::Section);
    }
  } restore{*Form, Scripted(), SetPrinterSetupDialog(nullptr)};
  TQtPlatform desktop;
  SetPlatform(&desktop);
  const TCoOrd seed(Centre + 0.3, Centre + 0.2, 0);
  const QString elevation = QStringLiteral("36");

  enum class TEnd { Ok, Cancel, Escape, CloseBox };
  struct TCase {
    const char* Name;
    TEnd End;
  };
  // Ok first: the boxes, all clear as the settings start, are then all
  // ticked, so every follow-up of the pond runs.
  const TCase cases[] = {{"Ok", TEnd::Ok}, {"Cancel", TEnd::Cancel}, {"Esc", TEnd::Escape},
                         {"the close box", TEnd::CloseBox}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const int planes = Form->PondArray->PlaneCount();
    const int strings = Form->StringArray->Count();
    QString waiting = QStringLiteral("the seed clicked in the view");  // what the window has not answered yet
    bool typing = false, ended = false;
    std::vector<bool> before, after;
    QPointer<TDlgPondVolElevData> dialog;

    // The dialog's steps, each sent from the answer to the one before.
    std::function<void(int)> clickBox = [&](int Index) {
      const std::vector<QCheckBox*> boxes{dialog->chkGenerateBoundaryStrings, dialog->chkViewCurve,
                                          dialog->chkCopyToClipboard};
      if (Index == static_cast<int>(boxes.size())) {
        for (QCheckBox* box : boxes) after.push_back(box->isChecked());
        waiting = QStringLiteral("the dialog's end by ") + QString::fromUtf8(c.Name);
        ended = true;
        switch (c.End) {
          case TEnd::Ok: EXPECT_TRUE(DisplayInput::Click(*dialog->btnOk)); break;
          case TEnd::Cancel: EXPECT_TRUE(DisplayInput::Click(*dialog->btnCancel)); break;
          case TEnd::Escape: EXPECT_TRUE(DisplayInput::Key("Escape")); break;
          case TEnd::CloseBox: EXPECT_TRUE(DisplayInput::CloseByWindowManager(*dialog)); break;
        }
        return;
      }
      QCheckBox* box = boxes[Index];
      waiting = QStringLiteral("a click of \"") + box->text() + QStringLiteral("\"");
      QObject::connect(box, &QCheckBox::toggled, box, [&clickBox, Index] { clickBox(Index + 1); },
                       Qt::SingleShotConnection);
      EXPECT_TRUE(DisplayInput::Click(*box, ClickPoint(*box)));
    };
    Form->OnPondDialogShown = [&](TDlgPondVolElevData& Dialog) {
      dialog = &Dialog;
      waiting = QStringLiteral("the dialog shown and given the focus");
      QTimer::singleShot(0, &Dialog, [&] {
        // The test's own waits, before any input goes to the dialog.
        if (!User::WaitExposed(dialog) || !User::Activate(*dialog)) return;
        for (QCheckBox* box : {dialog->chkGenerateBoundaryStrings, dialog->chkViewCurve, dialog->chkCopyToClipboard})
          before.push_back(box->isChecked());
        waiting = QStringLiteral("the maximum elevation typed");
        typing = true;
        QObject::connect(dialog->edtMaxElevation, &QLineEdit::textChanged, dialog, [&](const QString& Text) {
          if (typing && Text == elevation) {
            typing = false;
            clickBox(0);
          }
        });
        EXPECT_TRUE(DisplayInput::Chord({"Control_L", "a"}));
        EXPECT_TRUE(DisplayInput::Type(elevation));
      });
    };
    // The seed, clicked once the pick shows its prompt beside the view.
    TAfterShow seedClick([&](QObject* Shown) { return Form->Picking() && Shown == Form->HintWindow(); },
                         [&] { EXPECT_TRUE(DisplayInput::Click(*Form->GLView, Pixel(seed))); });
    // Only when the window never answers: the command is ended so that the
    // case can say where it stuck.
    bool late = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] {
      late = true;
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      if (dialog && dialog->isVisible())
        dialog->done(mrCancel);
      else if (Form->Picking())
        QTest::keyClick(Form->GLView, Qt::Key_Escape);
    });
    deadline.start(User::Patience);
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Pond"), QStringLiteral("Pond Wizard")}));
    deadline.stop();
    Form->OnPondDialogShown = nullptr;
    ASSERT_FALSE(late) << "the window did not answer " << waiting.toStdString();
    ASSERT_TRUE(ended);
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(after.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NE(after[i], before[i]) << "box " << i << " did not take its click";
    EXPECT_TRUE(dialog.isNull()) << "the command ended without freeing the dialog";
    EXPECT_FALSE(Form->GetWorking());
    if (c.End != TEnd::Ok) {
      EXPECT_EQ(Form->PondArray->PlaneCount(), planes);
      EXPECT_EQ(Form->StringArray->Count(), strings);
      continue;
    }
    ASSERT_EQ(after, (std::vector<bool>{true, true, true}));
    ASSERT_EQ(Form->PondArray->PlaneCount(), planes + 1);
    EXPECT_NEAR(Form->PondArray->GetActivePlane()->GetElevationPlane(), 36, 1e-9);
    EXPECT_EQ(Form->StringArray->Count(), strings + 1) << "no boundary string";
    EXPECT_TRUE(desktop.ClipboardText().contains(elevation)) << desktop.ClipboardText().toStdString();
    TFrmPondVolElev* curves = TFrmPondVolElev::Instance();
    ASSERT_NE(curves, nullptr);
    EXPECT_TRUE(curves->isVisible());
    // Out of the way of the next seed's click.
    delete curves;
  }
}

}  // namespace SurfacePondTest
