// The results of a run in the main window: the result file reopened and
// its raises stepped through, the stage-capacity graph drawn (its pixels
// read back) with its zoom and pan tools; a damaged result file leaving the
// open project as it was; a file without raise records; the result file
// saved, loaded into the project, reset and cleared; the detail window; the
// check of the deposition data.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QMenu>
#include <QScreen>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <functional>

#include "app/ui/TDEnvironmentSettings.h"
#include "core/FileLock.h"
#include "core/FileVerify.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/ui/FmeDepositionResults.h"
#include "deposition/run/ui/FrmDepositionResults.h"
#include "forms/surface/FrmPondVolElev.h"
#include "surface/ListElementSurface.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/FileChanges.h"
#include "views/FrmVerifyResults.h"
#include "views/GLRenderSC.h"
#include "views/MAZoomQuad.h"
#include "render/Axis.h"
#include "render/GLGrid.h"
#include "render/GLTextList.h"
#include "waterplanes/ArraySurfacePlaneVol.h"
#include "waterplanes/SurfacePlaneVol.h"

using namespace MainWindowRun;

namespace {

class MainWindowResultsTest : public MainWindowRunTest {
 protected:
  // The run to its end, then its result file opened again.
  void RunToTheEnd() {
    SetMode(drmAutomatic);
    RunAndWait();
    ASSERT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
    ASSERT_TRUE(QFile::exists(ResultFile()));
  }
  double CentreElevation() const {
    TNode3D* node = Form->SurfaceModel()->Nodes()->ClosestNode(TCoOrd(100, 100, 0));
    return node ? node->CoOrd.z : std::nan("");
  }
  QStringList RaiseEntries() const {
    QStringList entries;
    for (int i = 0; i < Form->cbxRaise->count(); ++i) entries << Form->cbxRaise->itemText(i);
    return entries;
  }
  void ChooseRaise(int Entry) {
    Form->cbxRaise->setCurrentIndex(Entry);
    Q_EMIT Form->cbxRaise->activated(Entry);
  }
};

// Blue ink (the results' pen, set blue below) within the quadrant's part of
// the picture: upper right 0, upper left 1, lower left 2, lower right 3.
int BluePixels(const QImage& Picture, int Quadrant) {
  const int w = Picture.width() / 2, h = Picture.height() / 2;
  const int x0 = Quadrant == 0 || Quadrant == 3 ? w : 0, y0 = Quadrant <= 1 ? 0 : h;
  int count = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const QColor c = Picture.pixelColor(x, y);
      if (c.blue() > 200 && c.red() < 80 && c.green() < 80) ++count;
    }
  return count;
}

}  // namespace

// The result file reopened lists "0" and each raise, the last one shown;
// "0" shows the base surface and each entry its raise, read from the file.
// The stage-capacity view draws the raises in all four quadrants; its zoom
// tools toggle and replace each other and leave the terrain's tools alone.
TEST_F(MainWindowResultsTest, ReopenedResultFileStepsRaisesAndDrawsTheStageCapacityGraph) {
  RunToTheEnd();
  const double top = CentreElevation();
  ASSERT_TRUE(Form->OpenResultFile(ResultFile()));
  EXPECT_EQ(RaiseEntries(), (QStringList{"0", "1", "2", "3", "4"}));
  EXPECT_EQ(Form->cbxRaise->currentIndex(), 4);
  EXPECT_TRUE(Form->actTDVideo->isEnabled());
  EXPECT_TRUE(Form->actTDResults->isChecked());
  EXPECT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  EXPECT_NEAR(CentreElevation(), top, 1e-6);
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD - basin.res"));

  ChooseRaise(0);
  EXPECT_NEAR(CentreElevation(), 100, 1e-6) << "the base surface";
  EXPECT_EQ(Results().RaiseIndex(), -1);
  double previous = 100;
  for (int entry = 1; entry <= 4; ++entry) {
    SCOPED_TRACE(entry);
    ChooseRaise(entry);
    EXPECT_EQ(Results().RaiseIndex(), entry - 1);
    EXPECT_GE(CentreElevation(), previous);
    previous = CentreElevation();
  }
  EXPECT_NEAR(previous, top, 1e-6);
  Form->actViewDTM->trigger();
  EXPECT_TRUE(Form->GLView->HasRenderData(Form->RDView.get()));
  SaveScreenshot(*Form, QStringLiteral("result-file-raise-4"));

  // The stage-capacity graph: the raises in blue in every quadrant.
  TDepositionPaintOptions& paint = *Results().RenderData();
  paint.Pen.Color = 0xFF0000;
  paint.Size = 7;
  Form->actViewResults->trigger();
  ASSERT_TRUE(Form->GLView->HasRenderData(Form->RDStageCapacity.get()));
  EXPECT_FALSE(Form->actViewDTM->isChecked());
  Form->BindStageCapacity();
  const QImage graph = ViewPicture();
  for (int quadrant = 0; quadrant < 4; ++quadrant) EXPECT_GT(BluePixels(graph, quadrant), 0) << quadrant;
  SaveScreenshot(*Form, QStringLiteral("stage-capacity"));

  // Zoom in twice takes the tool off again; zoom out replaces zoom in.
  const auto quadTool = [&] { return dynamic_cast<TMAZoomQuad*>(Form->GLView->MouseAction().get()); };
  Form->actGraphZoomIn->trigger();
  EXPECT_TRUE(Form->actGraphZoomIn->isChecked());
  EXPECT_NE(dynamic_cast<TMAZoomQuadIn*>(quadTool()), nullptr);
  Form->actGraphZoomIn->trigger();
  EXPECT_FALSE(Form->actGraphZoomIn->isChecked());
  EXPECT_EQ(quadTool(), nullptr);
  Form->actGraphZoomIn->trigger();
  Form->actGraphZoomOut->trigger();
  EXPECT_FALSE(Form->actGraphZoomIn->isChecked());
  EXPECT_TRUE(Form->actGraphZoomOut->isChecked());
  EXPECT_NE(dynamic_cast<TMAZoomQuadOut*>(quadTool()), nullptr);
  // A click zooms the quadrant under it: the previous limits are kept.
  EXPECT_FALSE(Form->GetZoomPrevInitialised());
  QTest::mouseClick(Form->GLView, Qt::LeftButton, {}, QPoint(Form->GLView->width() * 3 / 4, Form->GLView->height() / 4));
  EXPECT_TRUE(Form->GetZoomPrevInitialised());
  Form->actGraphZoomOut->trigger();
  Form->actGraphPan->trigger();
  EXPECT_NE(dynamic_cast<TMAPanQuad*>(quadTool()), nullptr);
  Form->actGraphPan->trigger();

  // Back on the terrain the same tools are the terrain's.
  Form->actViewDTM->trigger();
  EXPECT_TRUE(Form->GLView->HasRenderData(Form->RDView.get()));
  Form->actGraphZoomIn->trigger();
  EXPECT_TRUE(Form->actGraphZoomIn->isChecked());
  EXPECT_EQ(quadTool(), nullptr);
  ASSERT_NE(Form->GLView->MouseAction(), nullptr);
  Form->actGraphZoomIn->trigger();
}

// A damaged result file is refused with a message; the project open before
// stays as it was, raises and all.
TEST_F(MainWindowResultsTest, DamagedResultFileLeavesTheOpenProject) {
  RunToTheEnd();
  const int nodes = Form->SurfaceModel()->Nodes()->Count();
  const TModelDataVeskTD* open = Form->ModelTD();
  const QString title = Form->windowTitle();
  QByteArray bytes = ReadFileBytes(ResultFile());
  const QString damaged = Dir.File(QStringLiteral("damaged.res"));
  {
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(bytes.size() / 2));
  }
  Scripted().Answer(mrOk);
  EXPECT_FALSE(Form->OpenResultFile(damaged));
  const std::vector<TAskedDialog> asked = Scripted().Asked();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().Type, mtError);
  EXPECT_TRUE(asked.back().Text.contains(QStringLiteral("damaged.res")));
  EXPECT_EQ(Form->ModelTD(), open);
  EXPECT_EQ(Form->SurfaceModel()->Nodes()->Count(), nodes);
  EXPECT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  EXPECT_TRUE(Form->ModelTD()->HasVectors());
  EXPECT_EQ(Form->FileResultTD()->FileName(), ResultFile());
  EXPECT_EQ(Form->windowTitle(), title);
  // The raises stay readable from the result file the project has.
  Form->SetResultOptions();
  EXPECT_EQ(RaiseEntries(), (QStringList{"0", "1", "2", "3", "4"}));
  ChooseRaise(1);
  EXPECT_EQ(Results().RaiseIndex(), 0);
}

// Saved as a result file and opened: the same raises. Loaded into the
// project: the raises, the results view. Cleared: no results, no raise
// entries, the detail windows closed. Saving without results refuses.
TEST_F(MainWindowResultsTest, SaveLoadClearAndDetail) {
  RunToTheEnd();
  const double tonnage = Results().FinalRaise()->TonnageCumulative();
  const QString saved = Dir.File(QStringLiteral("saved.res"));
  ASSERT_TRUE(Form->SaveResultFile(saved));
  EXPECT_FALSE(QFile::exists(saved + QStringLiteral(".tmp")));
  ASSERT_TRUE(Form->OpenResultFile(saved));
  EXPECT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  EXPECT_NEAR(Results().FinalRaise()->TonnageCumulative(), tonnage, 1e-6 * tonnage);

  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"), QStringLiteral("Result Detail")}));
  const auto details = [&] {
    int count = 0;
    for (const QPointer<QWidget>& window : Form->Windows())
      if (dynamic_cast<TFrmDepositionResults*>(window.data())) ++count;
    return count;
  };
  EXPECT_EQ(details(), 1);
  SaveScreenshot(*Form, QStringLiteral("result-detail-open"));

  ASSERT_TRUE(User::Menu(
      *Form, {QStringLiteral("Deposition"), QStringLiteral("Results"), QStringLiteral("Clear Deposition Results")}));
  QApplication::processEvents();
  EXPECT_EQ(Results().Count(), 0);
  EXPECT_EQ(Form->cbxRaise->count(), 0);
  EXPECT_FALSE(Form->cbxRaise->isEnabled());
  EXPECT_FALSE(Form->actTDClearResults->isEnabled());
  EXPECT_EQ(details(), 0);

  Scripted().Answer(mrOk);
  EXPECT_FALSE(Form->SaveResultFile(saved));
  EXPECT_EQ(Scripted().Asked().back().Text, QStringLiteral("There are no results."));

  ASSERT_TRUE(Form->LoadResults(ResultFile()));
  EXPECT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  EXPECT_TRUE(Form->actViewResults->isChecked());
  EXPECT_TRUE(Form->actTDClearResults->isEnabled());

  // Reset: the window lets go of the result file; its results stay shown.
  ASSERT_TRUE(Form->OpenResultFile(ResultFile()));
  ASSERT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD - basin.res"));
  ASSERT_TRUE(User::Menu(
      *Form, {QStringLiteral("Deposition"), QStringLiteral("Results"), QStringLiteral("Reset Deposition Result File")}));
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD"));
  EXPECT_TRUE(Form->FileResultTD()->FileName().isEmpty());
  EXPECT_FALSE(User::MenuState(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"),
                                       QStringLiteral("Reset Deposition Result File")})
                   .Enabled);
}

// The result file the window holds written over by another program (here
// the same project's results saved without their raises' records) before a
// raise is chosen: none of its records is read as the window's own. The user
// is told; Yes reads the file again whole (its raises, none listed), No lets
// go of it (the results stay, no file is named).
TEST_F(MainWindowResultsTest, AResultFileChangedOnDiskIsReadAgainOrLetGo) {
  const QString ask = QStringLiteral("The result file \"basin.res\" was changed on disk since it was read. Do you want "
                                     "to read it again? No lets go of it: the results shown stay, with no file named "
                                     "for them.");
  for (const TModalResult answer : {mrYes, mrNo}) {
    SCOPED_TRACE(answer);
    QFile::remove(ResultFile());
    Form->Session().LetGoOfResultFile();
    Form->ModelTD()->ClearDepositionResults();
    Scripted().Reset();
    RunToTheEnd();
    ASSERT_EQ(RaiseEntries(), (QStringList{"0", "1", "2", "3", "4"}));
    const QString other = Dir.File(QStringLiteral("other.res"));
    ASSERT_TRUE(Form->SaveResultFile(other));
    QFile::remove(ResultFile());
    ASSERT_TRUE(QFile::copy(other, ResultFile()));
    Scripted().Reset();
    Scripted().Answer(answer);
    ASSERT_TRUE(User::Choose(*Form->cbxRaise, QStringLiteral("2")));
    QStringList asked;
    for (const TAskedDialog& dialog : Scripted().Asked()) asked << dialog.Text;
    EXPECT_EQ(asked, QStringList{ask});
    EXPECT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
    if (answer == mrYes) {
      EXPECT_EQ(Form->Session().ResultFile(), ResultFile());
      EXPECT_EQ(RaiseEntries(), QStringList()) << "the file read again holds no records";
    } else {
      EXPECT_TRUE(Form->Session().ResultFile().isEmpty());
      EXPECT_EQ(RaiseEntries(), QStringList());
      EXPECT_FALSE(Form->cbxRaise->isEnabled());
    }
  }
}

// The result file the window holds, its metadata changed by another program
// but not its bytes: a raise chosen is read from it without a question.
TEST_F(MainWindowResultsTest, AResultFileWhoseMetadataAloneChangedIsStillTheWindows) {
  RunToTheEnd();
  ASSERT_EQ(Form->Session().ResultFile(), ResultFile());
  using namespace FileChanges;
  const QString file = ResultFile();
  struct TCase {
    const char* Name;
    std::function<void()> Change;
  };
  const TCase cases[] = {
      {"mode changed and back", [&] { ModeChangedAndBack(file); }},
      {"access time (touch -a)", [&] { AccessTimeTouched(file); }},
      {"the same bytes copied back (cp -p)", [&] { WrittenBackWithItsTimes(file, ReadWhole(file)); }},
      {"an identical copy moved into its place (mv)", [&] { MovedIntoPlace(file, ReadWhole(file)); }},
  };
  int entry = 1;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Change();
    Scripted().Reset();
    ASSERT_TRUE(User::Choose(*Form->cbxRaise, QString::number(entry)));
    EXPECT_TRUE(Scripted().Asked().empty()) << Scripted().Asked().front().Text.toStdString();
    EXPECT_EQ(Form->Session().ResultFile(), ResultFile());
    EXPECT_EQ(Results().RaiseIndex(), entry - 1);
    entry = entry % 3 + 1;
  }
}

// Save Deposition Result File claims the file it writes: one another window
// holds (here under another name, a hard link in another folder) is refused
// with nothing written; one no window holds is written, and then free.
TEST_F(MainWindowResultsTest, SaveResultFileClaimsTheFileItWrites) {
  RunToTheEnd();
  ASSERT_TRUE(QDir(Dir.Path()).mkpath(QStringLiteral("shared")));
  const QString target = Dir.File(QStringLiteral("kept.res"));
  ASSERT_TRUE(Form->SaveResultFile(target));
  const QByteArray before = ReadFileBytes(target);
  const QString other = Dir.File(QStringLiteral("shared/kept.res"));
  ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(other).constData()), 0);
  const QStringList save = {QStringLiteral("Deposition"), QStringLiteral("Results"),
                            QStringLiteral("Save Deposition Result File")};
  const auto asked = [] {
    QStringList texts;
    for (const TAskedDialog& dialog : Scripted().Asked()) texts << dialog.Text;
    return texts;
  };
  {
    // Another window's hold on it.
    QString why;
    const std::unique_ptr<TFileLock> held = TFileLock::Claim(other, fuOpen, why);
    ASSERT_NE(held, nullptr);
    Scripted().Reset();
    Scripted().AnswerSave(target);
    Scripted().Answer(mrOk);
    ASSERT_TRUE(User::Menu(*Form, save));
    EXPECT_EQ(asked(), QStringList{QStringLiteral("The file \"kept.res\" is open in another window of the program.")});
    EXPECT_EQ(ReadFileBytes(target), before);
    EXPECT_EQ(ReadFileBytes(other), before);
  }
  Scripted().Reset();
  Scripted().AnswerSave(target);
  ASSERT_TRUE(User::Menu(*Form, save));
  EXPECT_TRUE(asked().isEmpty()) << asked().join(QLatin1Char('\n')).toStdString();
  QString why;
  EXPECT_NE(TFileLock::Claim(target, fuOpen, why), nullptr) << "let go of once written";
}

// "View Active Pond": refused while the raise shown has no ponds; with ponds
// it opens the one "Volume Elevation" window over their curves, which
// follows the raise shown (and so lets go of ponds that are freed).
TEST_F(MainWindowResultsTest, ViewActivePondShowsTheCurvesOfTheShownRaise) {
  RunToTheEnd();
  ASSERT_TRUE(Form->OpenResultFile(ResultFile()));
  ChooseRaise(0);
  const QStringList view = {QStringLiteral("Deposition"), QStringLiteral("Ponds"), QStringLiteral("View Active Pond")};
  EXPECT_FALSE(User::MenuState(*Form, view).Enabled);
  Scripted().Answer(mrOk);
  Form->actTDPondViewExecute();
  ASSERT_FALSE(Scripted().Asked().empty());
  EXPECT_EQ(Scripted().Asked().back().Type, mtWarning);
  EXPECT_EQ(Scripted().Asked().back().Text, QStringLiteral("There is no deposition pond"));
  EXPECT_EQ(Form->PondVolumeElevationWindow(), nullptr);

  // A pond in the bowl of the base surface, as a run leaves a raise's ponds.
  TSurfaceDeposition* surface = Form->SurfaceModel();
  auto pond = std::make_shared<TSurfacePlaneVol>(std::vector<TColor>{clAqua, clNavy});
  ASSERT_TRUE(pond->Generate(102, surface->Elements()->GetElementCoOrd(TCoOrd(100, 100, 0)), surface));
  pond->PopulateVolumeElevation(0.5, nullptr);
  auto ponds = std::make_unique<TListSurfacePlaneVol>(std::vector<TColor>{clAqua, clNavy});
  ponds->Add(pond);
  Results().SetActivePonds(std::move(ponds));
  ASSERT_TRUE(User::Menu(*Form, view));
  TFrmVolElev* window = Form->PondVolumeElevationWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Volume Elevation"));
  EXPECT_EQ(window->DataList(), pond->GetVolumeElevation());
  SaveScreenshot(*window, QStringLiteral("active-pond-curve"));
  ASSERT_TRUE(User::Menu(*Form, view));
  EXPECT_EQ(Form->PondVolumeElevationWindow(), window) << "one window, shown again";

  // Another raise: its own ponds (none) replace the freed ones.
  ChooseRaise(1);
  EXPECT_EQ(Results().ActivePonds(), nullptr);
  EXPECT_EQ(window->DataList(), nullptr);
  EXPECT_FALSE(Form->actTDPondView->isEnabled());
}

// Deposition | Results | Video over a reopened result file: the "Video
// Parameters" dialog over the raise box's entries, then the file the
// frames go to: an animation of one frame per entry, read back by
// gifsicle. Cancelled, it writes nothing.
TEST_F(MainWindowResultsTest, VideoOfTheRaises) {
  RunToTheEnd();
  ASSERT_TRUE(Form->OpenResultFile(ResultFile()));
  const QStringList video = {QStringLiteral("Deposition"), QStringLiteral("Results"), QStringLiteral("Video")};
  QStringList entries;
  {
    User::TNextDialog parameters([&](QWidget& Dialog) {
      EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Video Parameters"));
      // "Start Index" first, then "End Index".
      const QList<QComboBox*> boxes = Dialog.findChildren<QComboBox*>();
      if (!boxes.isEmpty())
        for (int i = 0; i < boxes.first()->count(); ++i) entries << boxes.first()->itemText(i);
      EXPECT_TRUE(User::Button(Dialog, QStringLiteral("Cancel")));
    });
    ASSERT_TRUE(User::Menu(*Form, video));
  }
  EXPECT_EQ(entries, (QStringList{"0", "1", "2", "3", "4"}));
  EXPECT_TRUE(Scripted().SaveDialogs().empty()) << "cancelled: no file asked";
  const QString gif = Dir.File(QStringLiteral("raises.gif"));
  Scripted().AnswerSave(gif);
  {
    User::TNextDialog parameters([](QWidget& Dialog) { EXPECT_TRUE(User::Button(Dialog, QStringLiteral("Ok"))); });
    ASSERT_TRUE(User::Menu(*Form, video));
  }
  ASSERT_TRUE(QFile::exists(gif));
  if (!FindProgram(QStringLiteral("gifsicle")).isEmpty()) {
    const TProgramResult info = RunProgram(QStringLiteral("gifsicle"), {QStringLiteral("--info"), gif});
    ASSERT_EQ(info.ExitCode, 0) << info.Errors.toStdString();
    EXPECT_TRUE(info.Output.contains(QStringLiteral("%1 images").arg(Form->cbxRaise->count()))) << info.Output.toStdString();
  }
  EXPECT_EQ(Form->cbxRaise->currentIndex(), Form->cbxRaise->count() - 1) << "the raise shown before the video";
}

// Deposition | Deposition Boundary | Show draws the deposited areas' outline
// into one frame of the terrain view.
TEST_F(MainWindowResultsTest, DepositionBoundaryShown) {
  RunToTheEnd();
  const int renders = Form->GLView->RenderCount();
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Deposition Boundary"), QStringLiteral("Show")}));
  QApplication::processEvents();
  EXPECT_GT(Form->GLView->RenderCount(), renders);
  EXPECT_FALSE(Form->GetDataChanged());
}

// Opening a result file shows the results view when the environment says
// so, except in the manual mode (which comes with the file).
TEST_F(MainWindowResultsTest, ResultViewAfterOpeningFollowsTheEnvironment) {
  RunToTheEnd();
  const QString manual = Dir.File(QStringLiteral("manual.res"));
  Form->SetRunMode(drmManual);
  ASSERT_TRUE(Form->SaveResultFile(manual));
  Form->SetDataChanged(false);
  struct TCase {
    bool AutoShow;
    QString File;
    bool ResultsView;
  };
  for (const TCase& c : {TCase{true, ResultFile(), true}, TCase{false, ResultFile(), false}, TCase{true, manual, false}}) {
    SCOPED_TRACE(testing::Message() << c.AutoShow << ' ' << c.File.toStdString());
    Form->actViewDTMExecute();
    Form->EnvironmentOptionsTD()->AutoShowResultView = c.AutoShow;
    ASSERT_TRUE(Form->OpenResultFile(c.File));
    EXPECT_EQ(Form->actViewResults->isChecked(), c.ResultsView);
  }
  EXPECT_EQ(Form->RunData()->RunMode(), drmManual);
}

// A result file without raise records: no raise entries, the box and the
// video command disabled.
TEST_F(MainWindowResultsTest, ResultFileWithoutRaises) {
  auto file = TFileResult::Create<TFileResultVeskTD>(Form->ModelTD());
  file->SetFileName(ResultFile());
  file->CreateResultFile(*FileVerifier, Form->ProjectBodyParts(), nullptr);
  file->WriteResultsTail();
  file->CloseFile();
  ASSERT_TRUE(Form->OpenResultFile(ResultFile()));
  EXPECT_EQ(Form->cbxRaise->count(), 0);
  EXPECT_FALSE(Form->cbxRaise->isEnabled());
  EXPECT_FALSE(Form->actTDVideo->isEnabled());
  EXPECT_EQ(Results().Count(), 0);
}

// The checks run only in the deposition module; there the window lists the
// document's messages.
TEST_F(MainWindowResultsTest, VerificationCommands) {
  Form->SetActiveModule(TFrmVeskTD::ModuleTerrain);
  Form->actVerifyAllData->trigger();
  EXPECT_EQ(TFrmVerifyResults::Current(), nullptr);
  Form->SetActiveModule(TFrmVeskTD::ModuleDeposition);
  TVerifyNode expected;
  const int severity = Form->ModelTD()->Verify(static_cast<TVerifyScope>(1), expected);
  EXPECT_EQ(Form->VerifyData(1), severity);
  TFrmVerifyResults* window = TFrmVerifyResults::Current();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->tvVerify->topLevelItemCount(), static_cast<int>(expected.Children.size()));
  Form->actVerify->trigger();
  EXPECT_TRUE(window->isVisible());
  SaveScreenshot(*Form, QStringLiteral("verification"));
}


// The date axis of the stage-capacity graph labels several of its ticks,
// as many as its texts draw, each apart from the next: read back from the
// band under the axis in the right half of the picture.
TEST_F(MainWindowResultsTest, DateAxisOfTheStageCapacityGraphShowsSeveralLabels) {
  RunToTheEnd();
  Form->actViewResults->trigger();
  Form->BindStageCapacity();
  const QImage graph = ViewPicture();
  SaveScreenshot(*Form, QStringLiteral("stage-capacity-dates"));
  auto* axis = dynamic_cast<TAxis*>(Form->RDStageCapacity->Grid(0)->XAxis());
  ASSERT_NE(axis, nullptr);
  auto* texts = dynamic_cast<TGLAxisText*>(axis->AxisValues().get());
  ASSERT_NE(texts, nullptr);
  ASSERT_EQ(texts->GetAxisType(), vtDateTime);
  const int drawn = texts->Count() / texts->RenderCount();
  EXPECT_GE(drawn, 2);

  // Columns with dark ink in the band just under the middle line; labels
  // are runs of such columns more than a few pixels apart.
  const int w = graph.width(), h = graph.height();
  std::vector<bool> ink(static_cast<size_t>(w), false);
  for (int x = w / 2 + 8; x < w; ++x)
    for (int y = h / 2 + 2; y < h / 2 + 24 && !ink[static_cast<size_t>(x)]; ++y) {
      const QColor c = graph.pixelColor(x, y);
      ink[static_cast<size_t>(x)] = c.red() < 90 && c.green() < 90 && c.blue() < 90;
    }
  int labels = 0, gap = 1000;
  for (int x = 0; x < w; ++x) {
    if (ink[static_cast<size_t>(x)]) {
      if (gap > 10) ++labels;
      gap = 0;
    } else {
      ++gap;
    }
  }
  EXPECT_EQ(labels, drawn);
}

// A run of one raise: every quadrant of the stage-capacity graph shows its
// point amid a range of the point's size, not a unit either side of it
// (the date axis then spans weeks, not two days labelled twice each).
TEST_F(MainWindowResultsTest, StageCapacityGraphOfOneRaise) {
  Form->ModelTD()->RaiseElevs->Intervals->Items(0) = 1;
  SetMode(drmAutomatic);
  RunAndWait();
  ASSERT_EQ(Results().Count(), 1);
  const TRaiseFill& raise = *Results().Raise(0);
  Form->actViewResults->trigger();
  Form->BindStageCapacity();
  ViewPicture();
  SaveScreenshot(*Form, QStringLiteral("stage-capacity-one-raise"));
  const TLocationLimits& q0 = Form->RDStageCapacity->GetLimitsQuad()[0];
  const TLocationLimits& q2 = Form->RDStageCapacity->GetLimitsQuad()[2];
  const struct {
    const char* Axis;
    double Min, Max, Value, Least;
  } axes[] = {
      {"date", q0.Minimum.x, q0.Maximum.x, raise.EndDate, 30},
      {"max deposition elevation", q0.Minimum.y, q0.Maximum.y, raise.GetDataValue(ooMaxDepElevation),
       0.2 * raise.GetDataValue(ooMaxDepElevation)},
      {"cumulative tonnage", q2.Minimum.y, q2.Maximum.y, raise.GetDataValue(ooCumulativeTons),
       0.2 * raise.GetDataValue(ooCumulativeTons)},
  };
  for (const auto& a : axes) {
    SCOPED_TRACE(a.Axis);
    EXPECT_LT(a.Min, a.Value);
    EXPECT_GT(a.Max, a.Value);
    EXPECT_GE(a.Max - a.Min, a.Least);
  }
}

// The results' views and boxes belong to the deposition module: the other
// modules show the terrain and offer neither "Results" nor its short cut,
// even where the results graph was shown as the module changed (it drew
// the deposition results, or an empty graph dated 1899, under "Dam Breach").
TEST_F(MainWindowResultsTest, OtherModulesShowTheTerrainNotTheResultsGraph) {
  const auto graphShown = [this] { return Form->GLView->HasRenderData(Form->RDStageCapacity.get()); };
  const auto offered = [this, &graphShown](bool Deposition) {
    QApplication::processEvents();
    for (const char* button : {"View Deposition Results", "View Terrain"})
      EXPECT_EQ(User::ToolButtonShown(*Form, QString::fromLatin1(button)), Deposition) << button;
    // The boxes and "Result Detail" of the same tool bar (which may stand
    // behind its overflow in a narrow window).
    EXPECT_EQ(Form->tbResults->isVisible(), Deposition);
    EXPECT_EQ(Form->actTDResultDetail->isVisible(), Deposition);
    // Ctrl+R, the results view's short cut.
    ASSERT_TRUE(User::Activate(*Form));
    User::Keys(*Form, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(graphShown(), Deposition);
  };
  for (const char* module : {"Dam Breach", "Digitial Terrain Model", "Viewer"}) {
    SCOPED_TRACE(module);
    // The results graph on show as the module changes.
    ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("View Deposition Results")));
    ASSERT_TRUE(graphShown());
    ASSERT_TRUE(User::Choose(*Form->cbxModule, QString::fromLatin1(module)));
    EXPECT_FALSE(graphShown()) << "the results graph stays in another module";
    EXPECT_TRUE(Form->GLView->HasRenderData(Form->RDView.get()));
    EXPECT_TRUE(Form->actViewDTM->isChecked());
    offered(false);
    SaveScreenshot(*Form, QStringLiteral("module-") + QString::fromLatin1(module).section(QLatin1Char(' '), 0, 0));
    // Back in the deposition module both views are offered again.
    ASSERT_TRUE(User::Choose(*Form->cbxModule, QStringLiteral("Tailings Deposition")));
    offered(true);
  }
}

// "Result Detail" opens maximised (as its window is made to); every heading
// and value of its grid reads whole in its column: the columns share the
// width where that holds their texts and scroll sideways where it does not
// (an equal share cut "Sub-Aerial Volume" to "ub-Aerial Volum").
TEST_F(MainWindowResultsTest, ResultDetailReadsEveryHeadingAndValueWhole) {
  RunToTheEnd();
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Results"), QStringLiteral("Result Detail")}));
  TFrmDepositionResults* detail = nullptr;
  for (const QPointer<QWidget>& window : Form->Windows())
    if (auto* found = dynamic_cast<TFrmDepositionResults*>(window.data())) detail = found;
  ASSERT_NE(detail, nullptr);
  ASSERT_TRUE(User::WaitExposed(detail));
  const QRect area = detail->screen()->availableGeometry();
  ASSERT_TRUE(QTest::qWaitFor([&] { return detail->isMaximized() && detail->width() >= area.width() * 9 / 10; },
                              User::Patience));
  QApplication::processEvents();
  QTableWidget& grid = *detail->FmeDepositionResults->sgVectorData;
  ASSERT_GT(grid.columnCount(), 6);
  ASSERT_GT(grid.rowCount(), 1);
  const QFontMetrics metrics(grid.font());
  for (int c = 0; c < grid.columnCount(); ++c)
    for (int r = 0; r < grid.rowCount(); ++r) {
      const QTableWidgetItem* item = grid.item(r, c);
      if (!item || item->text().isEmpty()) continue;
      EXPECT_GE(grid.columnWidth(c), metrics.horizontalAdvance(item->text()))
          << "\"" << item->text().toStdString() << "\" in a column " << grid.columnWidth(c) << " px wide";
    }
  User::Screenshot(*detail, QStringLiteral("result-detail-maximised"));
  detail->close();
  QApplication::processEvents();
}
