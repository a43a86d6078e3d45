// A new user's whole walk through the program as one run, from the
// program's start-up (app/StartUp.h, installed for this test program) to
// the second project: a survey imported from LandXML, the deposition model
// built with the wizard, a run and a second run, the results stepped
// through, a video of the raises, a print to PDF, the project saved, a new
// project with another import, and the saved project opened again with its
// results. Every step is taken through the menus, tool bars and dialogs and
// must change what the user sees; the walk fails on a crash, a Qt warning
// (the test main's check) or a step that changes nothing. Screenshots of
// each step go to VESK_SCREENSHOT_DIR when it names a folder.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <cmath>

#include "app/ui/FrmWizardTD.h"
#include "app/ui/PagesPond.h"
#include "app/ui/PageDepositionLine.h"
#include "core/FilesMenu.h"
#include "core/ui/QtPlatform.h"
#include "core/ui/VirtualStringGrid.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/SurfaceDeposition.h"
#include "surface/ArraySurface.h"
#include "surface/ListElementSurface.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/BasinLandXML.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/UserDriver.h"
#include "views/View.h"

namespace ProgramWalkTest {

class ProgramWalk : public MainWindowFixture {
 protected:
  void TearDown() override {
    if (Form) Form->WaitForRun();
    Scripted().SetServingUIThread(false);
    MainWindowFixture::TearDown();
  }
  // The window as the display shows it after a step.
  void Shot(const QString& Name) { User::Screenshot(*Form, QStringLiteral("walk-") + Name); }
  TModelDataVeskTD& Doc() { return *Form->ModelTD(); }
  TSurfaceDeposition* Terrain() { return Doc().DepositionSurface(); }
  int TerrainNodes() { return Terrain() && Terrain()->GetNodesSurface() ? Terrain()->GetNodesSurface()->Count() : 0; }
  int TerrainElements() { return Terrain() && Terrain()->GetElements() ? Terrain()->GetElements()->Count() : 0; }
  // A menu command whose work may go to the window's tasks: the UI thread
  // is served until they have ended, as the program's event loop serves it.
  bool Command(const QStringList& Path) {
    Scripted().SetServingUIThread(true);
    const bool ran = User::Menu(*Form, Path);
    Form->WaitForSurfaceTasks();
    Scripted().SetServingUIThread(false);
    QApplication::processEvents();
    return ran;
  }
  void TypeCell(int Record, int Field, const QString& Text) {
    ASSERT_TRUE(User::TypeCell(*Form->DataGrid, Record, Field, Text));
  }
  void Next(TFrmWizardTD& Wizard) {
    ASSERT_TRUE(User::WizardStep(Wizard, [this] { Form->WaitForSurfaceTasks(); }));
  }
  // Left clicks in the terrain view at the points' places on screen, then
  // each point's coordinates typed over the nodes the clicks made, in the
  // grid of the string being drawn (a click lands on the nearest pixel).
  void PlaceInView(std::initializer_list<TCoOrd> Points) {
    for (const TCoOrd& c : Points) {
      const TPoint p = Form->GLView->ScreenLocation(TPoint3D{float(c.x), float(c.y), float(c.z)});
      QTest::mouseClick(Form->GLView, Qt::LeftButton, {}, QPoint(p.X, p.Y));
    }
    int record = 1;
    for (const TCoOrd& c : Points) {
      TypeCell(record, 0, QString::number(c.x, 'g', 15));
      TypeCell(record, 1, QString::number(c.y, 'g', 15));
      TypeCell(record, 2, QString::number(c.z, 'g', 15));
      ++record;
    }
  }
  // Deposition | Run as a user starts it; the window's events are served
  // until the run has ended.
  void Run() {
    MainWindowRun::PressRunAndWait(*Form, [this] { ASSERT_TRUE(User::Menu(*Form, {"Deposition", "Run"})); });
  }
  // Where the deposition line discharges (the vectors climb inward from
  // it, at 60 and 140), on the terrain shown.
  double CentreOfLineElevation() {
    TNode3D* node = Terrain()->Nodes()->ClosestNode(TCoOrd(80, 100, 0));
    return node ? node->CoOrd.z : std::nan("");
  }
  // The shown top-level window of that title, waited for.
  static QWidget* ShownWindow(const QString& Title) {
    QWidget* shown = nullptr;
    (void)QTest::qWaitFor(
        [&] {
          for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == Title) shown = top;
          return shown != nullptr;
        },
        User::Patience);
    return shown;
  }
  void ImportBasin(const QString& Xml) {
    Scripted().AnswerOpen({Xml});
    ASSERT_TRUE(Command({"File", "Import", "LandXML"}));
  }
};

TEST_F(ProgramWalk, FromAnImportedSurveyToTheSavedProjectWithItsResults) {
  Open();
  const QString xml = Dir.File(QStringLiteral("basin.xml"));
  WriteBasinLandXML(xml);
  Shot(QStringLiteral("00-started"));

  // 1. File | Import | LandXML: the basin's 441 points and 800 triangles
  // become the deposition surface.
  ImportBasin(xml);
  ASSERT_EQ(TerrainNodes(), 441);
  ASSERT_EQ(TerrainElements(), 800);
  EXPECT_TRUE(Form->GetDataChanged());
  Shot(QStringLiteral("01-imported"));

  // 2. Tools | Wizards | Deposition Wizard: the imported terrain kept, a
  // material rate, a 1 in 2 vector slope and the raises typed in, a pond
  // of 5000 m3, a deposition line drawn round the middle, the automatic
  // sequence mode; Finish makes the vectors.
  ASSERT_TRUE(User::Menu(*Form, {"Tools", "Wizards", "Deposition Wizard"}));
  TFrmWizardTD* wizard = Form->DepositionWizard();
  ASSERT_NE(wizard, nullptr);
  ASSERT_TRUE(User::WaitExposed(wizard));
  Shot(QStringLiteral("02-wizard"));
  Next(*wizard);  // past "Import Nodes": the nodes are there
  Next(*wizard);  // past "Audit Nodes"
  ASSERT_EQ(wizard->ActivePage(), int(TFrmWizardTD::pgRefineElements));
  EXPECT_EQ(TerrainElements(), 800) << "the imported triangles kept";
  Next(*wizard);
  Next(*wizard);
  ASSERT_EQ(wizard->ActivePage(), int(TFrmWizardTD::pgMaterial));
  ASSERT_TRUE(User::Button(*wizard, QStringLiteral("Edit Throughpt")));
  TypeCell(1, 1, QStringLiteral("2000"));
  ASSERT_EQ(Doc().Materials->GetDataArray(0)->Count(), 1);
  Next(*wizard);
  ASSERT_TRUE(User::Button(*wizard, QStringLiteral("Edit")));
  TypeCell(1, 0, QStringLiteral("0"));
  TypeCell(1, 1, QStringLiteral("0"));
  TypeCell(2, 0, QStringLiteral("10"));
  TypeCell(2, 1, QStringLiteral("5"));
  Next(*wizard);
  ASSERT_TRUE(User::Button(*wizard, QStringLiteral("Edit")));
  TypeCell(1, 0, QStringLiteral("103"));
  TypeCell(1, 1, QStringLiteral("113"));
  ASSERT_EQ(Doc().RaiseElevs->Record(0)->Elevations, (std::vector<double>{103, 113}));
  Next(*wizard);
  ASSERT_TRUE(User::Button(*wizard, QStringLiteral("Defined Pond Volume")));
  ASSERT_TRUE(User::Button(*wizard, QStringLiteral("Edit Pond Volume")));
  TypeCell(1, 0, QStringLiteral("0"));
  TypeCell(1, 1, QStringLiteral("5000"));
  TypeCell(2, 0, QStringLiteral("1000"));
  TypeCell(2, 1, QStringLiteral("5000"));
  ASSERT_EQ(Doc().DepositionPond()->DefinedVol->Count(), 2);
  Shot(QStringLiteral("03-wizard-pond"));
  Next(*wizard);
  Next(*wizard);
  ASSERT_EQ(wizard->ActivePage(), int(TFrmWizardTD::pgDepositionLine));
  ASSERT_TRUE(User::Button(*wizard, QStringLiteral("Draw")));
  TDepositionLine* line = Doc().DepositionLines->Line(0);
  PlaceInView({TCoOrd(60, 60, 108), TCoOrd(140, 60, 108), TCoOrd(140, 140, 108), TCoOrd(60, 140, 108)});
  ASSERT_EQ(line->Count(), 4);
  Shot(QStringLiteral("04-line-drawn"));
  ASSERT_TRUE(User::Button(*wizard, QStringLiteral("Restore")));
  ASSERT_TRUE(User::Button(*wizard, QStringLiteral("Edit Definition")));
  ASSERT_EQ(Form->pcData->currentWidget(), Form->tsDepositionLine);
  ASSERT_TRUE(User::Button(*Form->tsDepositionLine, QStringLiteral("Boundary Closed")));
  EXPECT_TRUE(line->Closed());
  Next(*wizard);
  Next(*wizard);
  ASSERT_EQ(wizard->ActivePage(), int(TFrmWizardTD::pgRun));
  ASSERT_TRUE(User::Button(*wizard, QStringLiteral("Automatic Sequence")));
  EXPECT_EQ(Form->RunData()->RunMode(), drmAutomatic);
  ASSERT_TRUE(User::WizardStep(*wizard, [this] { Form->WaitForSurfaceTasks(); }, QStringLiteral("Finish")));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  EXPECT_EQ(Form->DepositionWizard(), nullptr);
  ASSERT_TRUE(Doc().HasVectors()) << "Finish generated the vectors";
  Shot(QStringLiteral("05-wizard-finished"));

  // 3. Deposition | Run over the never saved project: the data are saved
  // first, as the question offers, under the name the user gives; the run
  // writes its result file beside the project.
  const QString project = Dir.File(QStringLiteral("walk.vsk"));
  const QString resultFile = Dir.File(QStringLiteral("walk.res"));
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerSave)});
  Scripted().AnswerSave(project);
  const double ground = CentreOfLineElevation();
  Run();
  EXPECT_EQ(AskedTexts(), QStringList{QStringLiteral("The data have changed; do you want to save the data prior to the "
                                                     "model run?")});
  ASSERT_TRUE(QFileInfo::exists(project));
  ASSERT_TRUE(QFileInfo::exists(resultFile));
  ASSERT_NE(Form->DepositionResults(), nullptr);
  const int raises = Form->DepositionResults()->Count();
  ASSERT_GT(raises, 0);
  EXPECT_GT(CentreOfLineElevation(), ground + 0.1) << "the run deposited where the line discharges";
  EXPECT_FALSE(Form->GetDataChanged());
  Shot(QStringLiteral("06-first-run"));

  // 4. Deposition | Run again, the earlier results not retained: the second
  // run deposits over the surveyed terrain again, as much as the first, and
  // writes its result file over the first run's ("File Exists", "Overwrite
  // file").
  const double afterFirst = CentreOfLineElevation();
  Scripted().Reset();
  Scripted().Answer(mrNo);  // "Do you want to retain the existing deposition results?"
  Scripted().AnswerTask({TFileResult::mrOverwrite});
  Run();
  EXPECT_EQ(AskedTexts(), (QStringList{QStringLiteral("Do you want to retain the existing deposition results?"),
                                       QStringLiteral("The selected result file already exists. How do you want to "
                                                      "proceed?")}));
  ASSERT_NE(Form->DepositionResults(), nullptr);
  EXPECT_EQ(Form->DepositionResults()->Count(), raises) << "the second run deposits the raises again";
  EXPECT_NEAR(CentreOfLineElevation(), afterFirst, 1e-6) << "the same deposit over the same terrain";
  Shot(QStringLiteral("07-second-run"));
  Scripted().Reset();

  // 5. The results: the raise box steps from the base surface to the last
  // raise, and Deposition | Results | Result Detail shows its window.
  ASSERT_GE(Form->cbxRaise->count(), 2);
  ASSERT_TRUE(User::Choose(*Form->cbxRaise, Form->cbxRaise->itemText(0)));
  EXPECT_NEAR(CentreOfLineElevation(), ground, 1e-6) << "entry 0 is the surveyed terrain";
  Shot(QStringLiteral("08-raise-0"));
  ASSERT_TRUE(User::Choose(*Form->cbxRaise, Form->cbxRaise->itemText(Form->cbxRaise->count() - 1)));
  EXPECT_NEAR(CentreOfLineElevation(), afterFirst, 1e-6) << "the last entry is the last raise";
  ASSERT_TRUE(User::Menu(*Form, {"Deposition", "Results", "Result Detail"}));
  QWidget* detail = ShownWindow(QStringLiteral("Deposition Result Detail"));
  ASSERT_NE(detail, nullptr);
  ASSERT_TRUE(User::WaitExposed(detail));
  User::Screenshot(*detail, QStringLiteral("walk-09-result-detail"));
  detail->close();
  QApplication::processEvents();

  // 6. Deposition | Results | Video: the "Video Parameters" dialog over
  // the raises, then the file the frames go to.
  const QString video = Dir.File(QStringLiteral("walk.gif"));
  Scripted().AnswerSave(video);
  {
    User::TNextDialog parameters([](QWidget& Dialog) {
      EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Video Parameters"));
      EXPECT_TRUE(User::Button(Dialog, QStringLiteral("Ok")));
    });
    ASSERT_TRUE(User::Menu(*Form, {"Deposition", "Results", "Video"}));
  }
  ASSERT_TRUE(QFileInfo::exists(video)) << "the video was written";
  EXPECT_GT(QFileInfo(video).size(), 0);
  if (!FindProgram(QStringLiteral("gifsicle")).isEmpty()) {
    const TProgramResult info = RunProgram(QStringLiteral("gifsicle"), {QStringLiteral("--info"), video});
    ASSERT_EQ(info.ExitCode, 0) << info.Errors.toStdString();
    EXPECT_TRUE(info.Output.contains(QStringLiteral("%1 images").arg(Form->cbxRaise->count())))
        << "a frame per entry of the raise box: " << info.Output.toStdString();
  }
  Shot(QStringLiteral("10-video"));

  // 7. File | Print | DTM to a PDF file: one page.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  const QString pdf = Dir.File(QStringLiteral("walk.pdf"));
  printer.setOutputFileName(pdf);
  Scripted().SetPrinterFactory([&] { return QtPrinterJob(printer); });
  Scripted().SetPrinterWritesFile(true);
  Scripted().Answer(mrOk);  // the print dialog, which chooses the file
  ASSERT_TRUE(User::Menu(*Form, {"File", "Print", "DTM"}));
  ASSERT_TRUE(QFileInfo::exists(pdf));
  if (!FindProgram(QStringLiteral("pdfinfo")).isEmpty()) {
    const TProgramResult info = RunProgram(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_EQ(info.ExitCode, 0) << info.Errors.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")).match(info.Output).hasMatch())
        << info.Output.toStdString();
  }
  Scripted().Reset();

  // 8. File | Save: after a run the data file is the result file, so the
  // save asks where the project goes; over the project saved before the
  // first run.
  Scripted().AnswerSave(project);
  Scripted().Answer(mrYes);  // "File Exists"
  // Another program added to it and dated it back, so that the save shows
  // by the date of the file: a change on disk since the window wrote it,
  // which the save asks about.
  Scripted().Answer(mrYes);
  const QDateTime before(QDate(2001, 1, 1), QTime(12, 0));
  {
    QFile old(project);
    ASSERT_TRUE(old.open(QIODevice::Append));
    ASSERT_EQ(old.write("\n", 1), 1);
    ASSERT_TRUE(old.flush());
    ASSERT_TRUE(old.setFileTime(before, QFileDevice::FileModificationTime));
  }
  ASSERT_TRUE(User::Menu(*Form, {"File", "Save"}));
  EXPECT_EQ(Scripted().SaveDialogs().size(), 1u);
  EXPECT_EQ(AskedTexts(), (QStringList{QStringLiteral("File Exists"),
                                       QStringLiteral("The file \"walk.vsk\" was changed on disk since it was read. Do "
                                                      "you want to overwrite it?")}));
  EXPECT_GT(QFileInfo(project).lastModified(), before) << "the project was written";
  EXPECT_FALSE(Form->GetDataChanged());
  EXPECT_TRUE(Form->windowTitle().contains(QStringLiteral("walk.vsk"))) << Form->windowTitle().toStdString();
  Shot(QStringLiteral("11-saved"));
  Scripted().Reset();

  // 9. File | New Project: an empty project, no results, no video.
  // The question before a new project is answered Yes when it is asked.
  Scripted().Answer(mrYes);
  ASSERT_TRUE(User::Menu(*Form, {"File", "New Project"}));
  Scripted().Reset();
  EXPECT_EQ(TerrainNodes(), 0);
  EXPECT_EQ(Form->cbxRaise->count(), 0) << "the raise box names no raise of the old project";
  EXPECT_FALSE(Form->cbxRaise->isEnabled());
  EXPECT_FALSE(User::MenuState(*Form, {"Deposition", "Results", "Video"}).Enabled);
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD"));
  Shot(QStringLiteral("12-new-project"));

  // 10. File | Import | LandXML into the new project.
  ImportBasin(xml);
  ASSERT_EQ(TerrainNodes(), 441);
  ASSERT_EQ(TerrainElements(), 800);
  Shot(QStringLiteral("13-imported-again"));

  // 11. File | Open the saved project, its results loaded when offered:
  // the raise list, the video, the deposit, and views that show the model.
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerDontSave)});
  Scripted().AnswerOpen({project});
  Scripted().Answer(mrYes);  // load the results beside it
  ASSERT_TRUE(Command({"File", "Open"}));
  EXPECT_TRUE(Form->windowTitle().contains(QStringLiteral("walk"))) << Form->windowTitle().toStdString();
  ASSERT_NE(Form->DepositionResults(), nullptr);
  EXPECT_EQ(Form->DepositionResults()->Count(), raises);
  EXPECT_EQ(Form->cbxRaise->count(), raises + 1);
  EXPECT_TRUE(User::MenuState(*Form, {"Deposition", "Results", "Video"}).Enabled);
  EXPECT_NEAR(CentreOfLineElevation(), afterFirst, 1e-6);
  // The terrain view (the "DTM" button of the view's tool bar) shows the
  // whole model, as it did before, without a zoom of the user's.
  ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("DTM")));
  QApplication::processEvents();
  for (const TCoOrd& corner : {TCoOrd(0, 0, 100), TCoOrd(200, 200, 150)}) {
    const TPoint at = Form->GLView->ScreenLocation(TPoint3D{float(corner.x), float(corner.y), float(corner.z)});
    EXPECT_TRUE(Form->GLView->rect().contains(QPoint(at.X, at.Y)))
        << "the terrain view shows the model's corner " << corner.x << " " << corner.y << " at " << at.X << " "
        << at.Y;
  }
  Shot(QStringLiteral("14-opened-with-results"));
}

}  // namespace ProgramWalkTest
