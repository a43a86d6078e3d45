// A new user builds a deposition model with the wizard, as a user works:
// survey nodes imported from a CSV file, the terrain triangulated by the
// wizard, a material rate and the raise elevations typed into the grid, a
// volume-controlled pond, a deposition line drawn in the view, the run
// mode; Finish makes the vectors. Then the run from the Deposition menu
// limited by a boundary string drawn in the view, a result pond's curve,
// and the results and stage-capacity graph printed to PDF files read back
// by pdftotext and pdfinfo. Screenshots at the main steps when
// VESK_SCREENSHOT_DIR names a folder.
#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "app/ui/DlgGetDTMString.h"
#include "app/ui/FrmWizardTD.h"
#include "app/ui/PageDepositionLine.h"
#include "app/ui/PagesPond.h"
#include "core/FilesMenu.h"
#include "core/ui/QtPlatform.h"
#include "core/ui/VirtualStringGrid.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/DTMStringCollection.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/RaiseFill.h"
#include "deposition/run/ResultPondData.h"
#include "deposition/run/SurfaceDeposition.h"
#include "forms/surface/FrmPondVolElev.h"
#include "surface/ArraySurface.h"
#include "surface/ListElementSurface.h"
#include "tests/app/BowlSurvey.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/UserDriver.h"
#include "views/View.h"

namespace {


class MainWindowWizardEndToEnd : public MainWindowFixture {
 protected:
  void TearDown() override {
    if (Form) Form->WaitForRun();
    Scripted().SetServingUIThread(false);
    MainWindowFixture::TearDown();
  }
  void TypeCell(int Record, int Field, const QString& Text) {
    ASSERT_TRUE(User::TypeCell(*Form->DataGrid, Record, Field, Text));
  }
  // Left clicks in the terrain view at the points' places on screen, then
  // each point's coordinates typed over the nodes the clicks made, in the
  // grid of the string being drawn: a click lands on the nearest pixel, and
  // the run's outcome must not follow where the view sits in the window.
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
  // The string's nodes are exactly Points.
  template <class String>
  static void ExpectNodes(const String& Drawn, std::initializer_list<TCoOrd> Points) {
    ASSERT_EQ(Drawn.Count(), int(Points.size()));
    int i = 0;
    for (const TCoOrd& c : Points) {
      const TCoOrd n = Drawn.Node(i++)->CoOrd;
      EXPECT_TRUE(n.x == c.x && n.y == c.y && n.z == c.z) << i << ": " << n.x << " " << n.y << " " << n.z;
    }
  }
  // The wizard's Next, the window's tasks served until they have ended.
  void Next(TFrmWizardTD& Wizard) {
    ASSERT_TRUE(User::WizardStep(Wizard, [this] { Form->WaitForSurfaceTasks(); }));
  }
};

TEST_F(MainWindowWizardEndToEnd, NewModelThroughTheWizardRunAndPrint) {
  for (const char* program : {"pdfinfo", "pdftotext"})
    if (FindProgram(QString::fromLatin1(program)).isEmpty()) GTEST_SKIP() << program << " is not installed";
  Open();
  const QString survey = Dir.File(QStringLiteral("survey.csv"));
  ASSERT_TRUE(WriteBowlSurvey(survey));

  // Tools | Wizards | Deposition Wizard.
  ASSERT_TRUE(User::Menu(*Form, {"Tools", "Wizards", "Deposition Wizard"}));
  TFrmWizardTD* wizard = Form->DepositionWizard();
  ASSERT_NE(wizard, nullptr);
  ASSERT_TRUE(User::WaitExposed(wizard));
  wizard->move(Form->geometry().topRight() - QPoint(wizard->width() + 20, -80));
  TModelDataVeskTD& doc = *Form->ModelTD();
  TSurfaceDeposition& terrain = *doc.DepositionSurface();

  // 1. Import Nodes: "CSV (Comma Delimited)".
  Scripted().AnswerOpen({survey});
  wizard->btnImportCSV->click();
  EXPECT_TRUE(wizard->isVisible()) << "shown again after the import";
  // The import runs as the terrain's task.
  Form->WaitForSurfaceTasks();
  ASSERT_EQ(terrain.GetNodesSurface()->Count(), 441);
  SaveWindowScreenshot(*Form, QStringLiteral("wizard-1-nodes-imported"));
  SaveWindowScreenshot(*wizard, QStringLiteral("wizard-1-page"));

  // 2. Audit Nodes; 3. Refine Elements triangulates the new nodes.
  Next(*wizard);
  Next(*wizard);
  ASSERT_EQ(wizard->ActivePage(), int(TFrmWizardTD::pgRefineElements));
  EXPECT_EQ(terrain.GetElements()->Count(), 800);
  Form->Action(QStringLiteral("actViewPlan"))->trigger();
  Form->ZoomExtentsKeepDistance();
  SaveWindowScreenshot(*Form, QStringLiteral("wizard-3-triangulated"));

  // 4. Beach Profile: the default linear profile (no shape to edit).
  Next(*wizard);
  EXPECT_FALSE(wizard->btnBeachEditShape->isEnabled());
  // 5. Material: "Edit Throughpt" and a rate typed in.
  Next(*wizard);
  wizard->btnMaterialEditThroughput->click();
  ASSERT_EQ(Form->pcData->currentWidget(), Form->tsData);
  TypeCell(1, 1, QStringLiteral("2000"));
  TMaterial* material = doc.Materials->GetDataArray(0);
  ASSERT_EQ(material->Count(), 1);
  // 6. Vector Slope: two points of a 1 in 2 slope typed in; 7. Raise
  // Elevations typed in.
  Next(*wizard);
  wizard->btnVectorSlopeEdit->click();
  TypeCell(1, 0, QStringLiteral("0"));
  TypeCell(1, 1, QStringLiteral("0"));
  TypeCell(2, 0, QStringLiteral("10"));
  TypeCell(2, 1, QStringLiteral("5"));
  SaveWindowScreenshot(*Form, QStringLiteral("wizard-6-vector-slope"));
  Next(*wizard);
  wizard->btnRaiseElevEdit->click();
  TypeCell(1, 0, QStringLiteral("103"));
  TypeCell(1, 1, QStringLiteral("113"));
  ASSERT_EQ(doc.RaiseElevs->Record(0)->Elevations, (std::vector<double>{103, 113}));
  SaveWindowScreenshot(*Form, QStringLiteral("wizard-7-raise-elevations"));

  // 8. Supernatant Pond: controlled by volume, 5000 m3 at any elevation,
  // its boundary and curve made at each raise.
  Next(*wizard);
  wizard->rbPondVolume->click();
  TDepositionPond& pond = *doc.DepositionPond();
  ASSERT_EQ(pond.PondControl(), pcVolume);
  EXPECT_TRUE(Form->GetDataChanged());
  EXPECT_EQ(wizard->btnPondData->text(), QStringLiteral("Edit Pond Volume"));
  wizard->btnPondData->click();
  ASSERT_EQ(Form->pcData->currentWidget(), Form->tsData);
  TypeCell(1, 0, QStringLiteral("0"));
  TypeCell(1, 1, QStringLiteral("5000"));
  TypeCell(2, 0, QStringLiteral("1000"));
  TypeCell(2, 1, QStringLiteral("5000"));
  ASSERT_EQ(pond.DefinedVol->Count(), 2);
  wizard->btnPondGeneration->click();
  ASSERT_EQ(Form->pcData->currentWidget(), Form->PondPages->tsPondGeneration);
  EXPECT_TRUE(Form->PondPages->chkGenPondRaise->isChecked());
  for (QCheckBox* box : {Form->PondPages->chkGenPondRaiseBoundary, Form->PondPages->chkGenPondRaiseVolElev})
    if (!box->isChecked()) box->click();
  EXPECT_TRUE(pond.RaisePond.Boundary);
  EXPECT_TRUE(pond.RaisePond.VolElev);
  SaveWindowScreenshot(*wizard, QStringLiteral("wizard-8-pond"));

  // 9. Deposition Nodes: none. 10. Deposition Lines: a square drawn round
  // the middle, closed on its page; leaving the page ends the drawing.
  Next(*wizard);
  Next(*wizard);
  wizard->btnDepositionLineDraw->click();
  EXPECT_TRUE(wizard->Minimised());
  ASSERT_TRUE(Form->actGraphAdd->isChecked());
  TDepositionLine* line = doc.DepositionLines->Line(0);
  // On the ground (z = 100 + r^2 / 400).
  PlaceInView({TCoOrd(60, 60, 108), TCoOrd(140, 60, 108), TCoOrd(140, 140, 108), TCoOrd(60, 140, 108)});
  ExpectNodes(*line, {{60, 60, 108}, {140, 60, 108}, {140, 140, 108}, {60, 140, 108}});
  SaveWindowScreenshot(*Form, QStringLiteral("wizard-10-line-drawn"));
  wizard->btnExpand->click();
  wizard->btnDepositionLineEditDefinition->click();
  ASSERT_EQ(Form->pcData->currentWidget(), Form->tsDepositionLine);
  Form->tsDepositionLine->chkClosedBoundary->click();
  EXPECT_TRUE(line->Closed());
  Next(*wizard);
  EXPECT_FALSE(Form->actGraphAdd->isChecked()) << "the add tool is off after the page change";

  // 11. Deposition Path: none. 12. Run: automatic sequence; Finish.
  Next(*wizard);
  ASSERT_EQ(wizard->ActivePage(), int(TFrmWizardTD::pgRun));
  wizard->rbAutomaticSequence->click();
  EXPECT_EQ(Form->RunData()->RunMode(), drmAutomatic);
  ASSERT_EQ(wizard->btnNext->text(), QStringLiteral("Finish"));
  SaveWindowScreenshot(*wizard, QStringLiteral("wizard-12-run"));
  EXPECT_FALSE(doc.HasVectors());
  ASSERT_TRUE(User::Button(*wizard, QStringLiteral("Finish")));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  EXPECT_EQ(Form->DepositionWizard(), nullptr);
  ASSERT_TRUE(doc.HasVectors()) << "Finish generated the vectors";
  EXPECT_TRUE(Form->mniViewDataGrid->isEnabled());
  SaveWindowScreenshot(*Form, QStringLiteral("wizard-finished-vectors"));

  // A barrier string drawn in the view (a closed square in the middle of
  // the deposition line), chosen in Deposition | Boundary String.
  Form->Action(QStringLiteral("actStrings"))->trigger();
  const int b = doc.StringArray()->Count();
  Form->actDataListNew->trigger();
  ASSERT_EQ(doc.StringArray()->Count(), b + 1);
  TDTMString* barrier = doc.StringArray()->GetDataArray(b);
  // Named as a user names it, to find it in the string chooser.
  Form->edtListDescription->setFocus();
  Form->edtListDescription->selectAll();
  QTest::keyClicks(Form->edtListDescription, QStringLiteral("Barrier"));
  ASSERT_EQ(barrier->GetDescription(), QStringLiteral("Barrier"));
  Form->actGraphAdd->trigger();
  PlaceInView({TCoOrd(95, 95, 101), TCoOrd(105, 95, 101), TCoOrd(105, 105, 101), TCoOrd(95, 105, 101)});
  Form->actGraphAdd->trigger();
  ExpectNodes(*barrier, {{95, 95, 101}, {105, 95, 101}, {105, 105, 101}, {95, 105, 101}});
  Form->Action(QStringLiteral("actStringClosed"))->trigger();
  ASSERT_TRUE(barrier->Closed());
  {
    User::TNextDialog chooser([&](QWidget& Shown) {
      auto* dialog = dynamic_cast<TDlgGetDTMString*>(&Shown);
      ASSERT_NE(dialog, nullptr);
      ASSERT_TRUE(User::Choose(*dialog->StringsComboBox, QStringLiteral("Barrier")));
      User::Button(*dialog, QStringLiteral("OK"));
    });
    ASSERT_TRUE(User::Menu(*Form, {"Deposition", "Boundary String", "Select from List"}));
  }
  ASSERT_EQ(doc.BoundaryStrings->GetString(0), barrier);

  // Saved, then Deposition | Run.
  const QString project = Dir.File(QStringLiteral("new-model.vsk"));
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), project));
  Form->NameProjectFile(project);
  Form->SetDataChanged(false);
  MainWindowRun::PressRunAndWait(*Form, [this] { ASSERT_TRUE(User::Menu(*Form, {"Deposition", "Run"})); });
  TListRaiseFill& results = *Form->SurfaceModel()->DepositionResults;
  ASSERT_GT(results.Count(), 0);
  SaveWindowScreenshot(*Form, QStringLiteral("wizard-run-ended"));

  // Where the tailings go, by hand. The vectors climb the 1 in 2 slope from
  // the line at 108 to the raise at 113, so their nodes, and the boundary
  // through them, lie 10 m inside the line, on the grid lines 70 and 130;
  // the boundary's triangles are the cells on both sides (60 to 80). The
  // barrier's sides run through the middle of the cells 90 to 110, which
  // are its triangles. The beach fills the cells from 80 to 90 all round
  // it: every survey node from 80 to 120 is raised, no higher than the
  // raise, except the one inside the barrier, (100, 100), which keeps its
  // surveyed 100 (the lowest, where the pond stands).
  const TListNodeSurface& nodes = *terrain.GetNodesSurface();
  int raised = 0;
  for (int i = 0; i < nodes.Count(); ++i) {
    const TCoOrd c = nodes.GetNode(i)->CoOrd;
    const double ground = 100 + ((c.x - 100) * (c.x - 100) + (c.y - 100) * (c.y - 100)) / 400;
    const double from = std::max(std::abs(c.x - 100), std::abs(c.y - 100));
    if (from < 5) {
      EXPECT_NEAR(c.z, ground, 1e-3) << "inside the barrier: " << c.x << " " << c.y;
    } else if (from <= 20) {
      EXPECT_GT(c.z, ground + 1e-3) << c.x << " " << c.y;
      EXPECT_LE(c.z, 113 + 1e-6) << c.x << " " << c.y;
      ++raised;
    }
  }
  EXPECT_EQ(raised, 24) << "the 5 x 5 survey nodes from 80 to 120 but the middle one";
  // One deposited area, round the barrier: the triangles holding a raised
  // node, out to the cells between 70 and 80 whose inner nodes are raised,
  // so its outline runs along the grid lines 70 and 130.
  const int before = doc.StringArray()->Count();
  ASSERT_TRUE(User::Menu(*Form, {"Deposition", "Deposition Boundary", "Copy to String"}));
  ASSERT_EQ(doc.StringArray()->Count(), before + 1);
  const TDTMString* outline = doc.StringArray()->GetDataArray(before);
  ASSERT_GT(outline->Count(), 2);
  for (int i = 0; i < outline->Count(); ++i) {
    const TCoOrd c = outline->Node(i)->CoOrd;
    EXPECT_NEAR(std::max(std::abs(c.x - 100), std::abs(c.y - 100)), 30, 1e-6) << c.x << " " << c.y;
  }

  // A result pond's curve from the grid's pop-up on the results.
  Form->actTDResults->trigger();
  Form->DataGrid->SetActiveRecord(1);
  ASSERT_NE(Form->GetActiveRaiseFill(), nullptr);
  ASSERT_TRUE(Form->GetActiveRaiseFill()->HasPondData());
  Q_EMIT Form->pmDataGrid->aboutToShow();
  Q_EMIT Form->mnpPond->aboutToShow();
  ASSERT_TRUE(Form->mnpPondVolumeElevation->isEnabled());
  Form->mnpPondVolumeElevation->trigger();
  ASSERT_NE(Form->FResultPondCurves, nullptr);
  EXPECT_TRUE(Form->FResultPondCurves->isVisible());
  SaveWindowScreenshot(*Form->FResultPondCurves, QStringLiteral("wizard-result-pond-curve"));
  Form->FResultPondCurves->close();
  QApplication::processEvents();

  // File | Print | Data on the results page and the stage-capacity graph,
  // to PDF files.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  Scripted().SetPrinterFactory([&] { return QtPrinterJob(printer); });
  const QString resultsPdf = Dir.File(QStringLiteral("results.pdf"));
  printer.setOutputFileName(resultsPdf);
  Scripted().Answer(mrOk);
  ASSERT_TRUE(User::Menu(*Form, {"File", "Print", "Data"}));
  const TProgramResult text =
      RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), resultsPdf, QStringLiteral("-")});
  ASSERT_EQ(text.ExitCode, 0) << text.Errors.toStdString();
  const TPrintTable table = results.PrintStrings();
  ASSERT_EQ(table.size(), 1u + static_cast<size_t>(results.Count()));
  for (const QString& heading : table[0]) EXPECT_TRUE(text.Output.contains(heading)) << heading.toStdString();
  for (size_t row = 1; row < table.size(); ++row)
    for (const QString& cell : table[row]) EXPECT_TRUE(text.Output.contains(cell)) << "raise row " << row;

  const QString graphPdf = Dir.File(QStringLiteral("stage-capacity.pdf"));
  printer.setOutputFileName(graphPdf);
  Scripted().Answer(mrOk);
  ASSERT_TRUE(User::Menu(*Form, {"File", "Print", "Stage Capacity Curve"}));
  const TProgramResult info = RunProgram(QStringLiteral("pdfinfo"), {graphPdf});
  ASSERT_EQ(info.ExitCode, 0) << info.Errors.toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")).match(info.Output).hasMatch())
      << info.Output.toStdString();
  EXPECT_TRUE(Form->actViewResults->isChecked());
  SaveWindowScreenshot(*Form, QStringLiteral("wizard-stage-capacity-printed"));
}

}  // namespace
