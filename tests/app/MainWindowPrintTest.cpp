// File | Print of the main window: which list "Data" prints on each page
// (and the refusal on the others), the dialog each item asks and what a
// cancel leaves, the items the submenu offers on each page, "Print Setup";
// then end to end: snapping, scale and translate through their dialogs, a
// run, and its results and stage-capacity graph printed to PDF files read
// back by pdftotext and pdfinfo.
#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QFileInfo>
#include <QMenu>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>

#include "app/ui/DlgGetDataTypesVeskTD.h"
#include "core/PrinterSetup.h"
#include "core/ui/NumberBox.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "forms/surface/ui/DlgNodeElevation.h"
#include "surface/DTMStrings.h"
#include "core/ui/QtPlatform.h"
#include "deposition/run/DepositionOutputOptions.h"
#include "render/GLRender2D.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/ExternalProgram.h"

namespace MainWindowRun {
namespace {

class MainWindowPrint : public MainWindowRunTest {
 protected:
  QAction* Page(const char* Name) {
    QAction* page = Form->Action(QString::fromLatin1(Name));
    if (!page) page = Form->TDAction(QString::fromLatin1(Name));
    return page;
  }
  // All the text a job put on paper.
  static QString JobText(const TPrintJob& Job) {
    QStringList texts;
    for (const TPrintedText& text : Job.Texts) texts << text.Text;
    return texts.join(QLatin1Char(' '));
  }
};

// After the print dialog "Data" prints the list of the page shown; a page
// without a report is refused after the dialog; a cancelled dialog prints
// nothing and refuses nothing.
TEST_F(MainWindowPrint, DataPrintsTheListOfThePageShown) {
  struct TCase {
    const char* Name;
    const char* Page;
    TModalResult Answer;
    QString Printed;  // a text of the report; empty: no job
    bool Refused;
  };
  const TCase cases[] = {
      {"strings", "actStrings", mrOk, QString(), true},
      {"strings, cancelled", "actStrings", mrCancel, QString(), false},
      {"nodes", "actNodes", mrOk, QStringLiteral("200"), false},
      {"nodes, cancelled", "actNodes", mrCancel, QString(), false},
      {"deposition line", "actDepositionLine", mrOk, QStringLiteral("140"), false},
      {"raise elevations", "actRaiseElev", mrOk, QStringLiteral("113"), false},
      {"materials", "actMaterials", mrOk, QStringLiteral("Deposition Rate"), false},
      {"deposition paths", "actDepositionPath", mrOk, QString(), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Scripted().Reset();
    QAction* page = Page(c.Page);
    ASSERT_NE(page, nullptr);
    page->trigger();
    ASSERT_TRUE(page->isChecked());
    Scripted().Answer(c.Answer);
    if (c.Refused) Scripted().Answer(mrOk);
    Form->mnuPrintData->trigger();
    const std::vector<TAskedDialog> asked = Scripted().Asked();
    ASSERT_EQ(asked.size(), c.Refused ? 2u : 1u);
    EXPECT_EQ(asked[0].Title, QStringLiteral("Print"));
    if (c.Refused) {
      EXPECT_EQ(asked[1].Text, QStringLiteral("This data type cannot be printed."));
      EXPECT_EQ(asked[1].Type, mtWarning);
    }
    const std::vector<TPrintJob> jobs = Scripted().PrintJobs();
    if (c.Printed.isEmpty()) {
      EXPECT_TRUE(jobs.empty());
    } else {
      ASSERT_EQ(jobs.size(), 1u);
      EXPECT_TRUE(jobs[0].Ended);
      EXPECT_TRUE(JobText(jobs[0]).contains(c.Printed)) << JobText(jobs[0]).left(300).toStdString();
    }
  }
}

// "DTM" prints the view at once (to a printer that writes a file only after
// the print dialog); the others ask first and print nothing
// when cancelled. "Beach Profile" and "Side Slope" are offered only where
// the 2D graph shows, "Stage Capacity Curve" in the deposition module.
TEST_F(MainWindowPrint, ViewItemsAskFirstAndAreOfferedWhereTheyApply) {
  Form->mnuPrintDTM->trigger();
  ASSERT_EQ(Scripted().PrintJobs().size(), 1u);
  EXPECT_TRUE(Scripted().Asked().empty()) << "no dialog";
  EXPECT_EQ(Scripted().PrintJobs()[0].Title, QStringLiteral("Vesk TD Image"));
  ASSERT_EQ(Scripted().PrintJobs()[0].Images.size(), 1u);

  // A printer that writes a file: "DTM" asks the print dialog first, so the
  // file of the print before is not written over unasked.
  Scripted().SetPrinterWritesFile(true);
  for (const TModalResult answer : {mrCancel, mrOk}) {
    Scripted().Answer(answer);
    Form->mnuPrintDTM->trigger();
    ASSERT_FALSE(Scripted().Asked().empty());
    EXPECT_EQ(Scripted().Asked().back().Title, QStringLiteral("Print"));
    EXPECT_EQ(Scripted().PrintJobs().size(), answer == mrOk ? 2u : 1u);
  }
  Scripted().SetPrinterWritesFile(false);
  Scripted().Reset();

  struct TOffer {
    const char* Page;
    bool Graph2D;
  };
  for (const TOffer& o : {TOffer{"actNodes", false}, TOffer{"actVectorSlopes", true}, TOffer{"actBeachProfiles", true}}) {
    SCOPED_TRACE(o.Page);
    Page(o.Page)->trigger();
    Q_EMIT Form->Printe1->aboutToShow();
    EXPECT_EQ(Form->mnuPrintSideSlope->isEnabled(), o.Graph2D);
    EXPECT_EQ(Form->mnuPrintBeachProfile->isEnabled(), o.Graph2D);
    EXPECT_TRUE(Form->mnuPrintStageCapacity->isEnabled());
    EXPECT_TRUE(Form->mnuPrintData->isEnabled());
  }
  Form->SetActiveModule(TFrmSurface::ModuleTerrain);
  Q_EMIT Form->Printe1->aboutToShow();
  EXPECT_FALSE(Form->mnuPrintStageCapacity->isEnabled());
  Form->SetActiveModule(TFrmVeskTD::ModuleDeposition);

  // On the side-slope page (the 2D graph shown) each item asks first.
  Page("actNodes")->trigger();
  Page("actVectorSlopes")->trigger();
  ASSERT_TRUE(Form->RD2DView->GetVisible());
  for (QAction* item : {Form->mnuPrintSideSlope, Form->mnuPrintBeachProfile, Form->mnuPrintStageCapacity}) {
    SCOPED_TRACE(item->text().toStdString());
    Form->actViewDTMExecute();
    // As the submenu opens.
    Q_EMIT Form->Printe1->aboutToShow();
    ASSERT_TRUE(item->isEnabled());
    Scripted().Reset();
    Scripted().Answer(mrCancel);
    item->trigger();
    EXPECT_TRUE(Scripted().PrintJobs().empty());
    EXPECT_TRUE(Form->actViewDTM->isChecked()) << "nothing changed";
    Scripted().Answer(mrOk);
    item->trigger();
    ASSERT_EQ(Scripted().PrintJobs().size(), 1u);
    EXPECT_EQ(Scripted().PrintJobs()[0].Images.size(), 1u);
    EXPECT_EQ(Scripted().Asked().size(), 2u) << "one dialog per print";
  }
  EXPECT_TRUE(Form->actViewResults->isChecked()) << "the stage-capacity graph is printed from the results view";
}

// "Print Setup" is the platform's set-up dialog over the printer the prints
// go to.
TEST_F(MainWindowPrint, PrintSetupOpensThePlatformDialog) {
  Scripted().Answer(mrOk);
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Print Setup...")}));
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Title, QStringLiteral("Print Setup"));
  EXPECT_TRUE(Scripted().PrintJobs().empty()) << "setting up prints nothing";
  EXPECT_EQ(Form->actPrinterSetUp->text(), QStringLiteral("Print Set&up..."));
  // In the File menu, with the Print submenu.
  const QList<QAction*> file = Form->mnuFile->actions();
  EXPECT_TRUE(file.contains(Form->actPrinterSetUp));
  EXPECT_TRUE(file.contains(Form->Printe1->menuAction()));
}

// Acts on the next modal dialog of type T once it shows (polled every 20 ms).
template <class T>
void WhenModal(std::function<void(T&)> Act) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, Act] {
    if (auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      Act(*dialog);
    }
  });
  timer->start(20);
}

void Type(TNumberBox* Box, const QString& Text) {
  Box->clear();
  QTest::keyClicks(Box, Text);
}

// End to end, as a user works: a string digitised with "Snap" on, its
// vertices landing on the deposition line; Edit | Translate of the line and
// the string, Edit | Scale of the deposition nodes alone, through their
// dialogs; a run; then File | Print of the results and of the
// stage-capacity graph to PDF files, read back by pdftotext and pdfinfo.
TEST_F(MainWindowPrint, EndToEndSnapTransformRunAndPrintToPDF) {
  for (const char* program : {"pdfinfo", "pdftotext", "pdftoppm"})
    if (FindProgram(QString::fromLatin1(program)).isEmpty()) GTEST_SKIP() << program << " is not installed";
  TModelDataVeskTD& doc = *Form->ModelTD();
  TDepositionLine* line = doc.DepositionLines->Line(0);
  doc.DepositionNodes->Add(TCoOrd(30, 170, 107));
  Form->Action(QStringLiteral("actViewPlan"))->trigger();
  Form->ZoomExtentsKeepDistance();

  // A new string, two clicks beside the line's south side with "Snap" on.
  Form->Action(QStringLiteral("actStrings"))->trigger();
  const int strings = Form->StringArray->Count();
  Form->actDataListNew->trigger();
  ASSERT_EQ(Form->StringArray->Count(), strings + 1);
  TDTMString* string = Form->StringArray->GetDataArray(strings);
  Form->actGraphSnap->trigger();
  Form->actGraphAdd->trigger();
  for (const TCoOrd& beside : {TCoOrd(75, 61.5, 104), TCoOrd(125, 58.5, 104)}) {
    const TPoint p = Form->GLView->ScreenLocation(TPoint3D{float(beside.x), float(beside.y), float(beside.z)});
    QTest::mouseClick(Form->GLView, Qt::LeftButton, {}, QPoint(p.X, p.Y));
  }
  Form->actGraphAdd->trigger();
  ASSERT_EQ(string->Count(), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(string->Node(i)->CoOrd.y, 60, 1e-6) << "on the deposition line";
    EXPECT_NEAR(string->Node(i)->CoOrd.z, 104, 1e-6);
  }
  SaveScreenshot(*Form, QStringLiteral("snapped-string"));

  // Edit | Translate: the line and the strings 5 m north-east.
  const TCoOrd line0 = line->Node(0)->CoOrd, string0 = string->Node(0)->CoOrd;
  WhenModal<TDlgGetDataTypesVeskTD>([](TDlgGetDataTypesVeskTD& Dialog) {
    Dialog.chkDepositionBoundary->setChecked(true);
    Dialog.chkStrings->setChecked(true);
    Dialog.OkButton->click();
  });
  WhenModal<TDlgCoOrd>([](TDlgCoOrd& Dialog) {
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Translate Data"));
    Type(Dialog.XCoOrdEdit, QStringLiteral("5"));
    Type(Dialog.YCoOrdEdit, QStringLiteral("5"));
    Dialog.btnOk->click();
  });
  Form->Action(QStringLiteral("actDataTranslate"))->trigger();
  EXPECT_NEAR(line->Node(0)->CoOrd.x, line0.x + 5, 1e-9);
  EXPECT_NEAR(line->Node(0)->CoOrd.y, line0.y + 5, 1e-9);
  EXPECT_NEAR(string->Node(0)->CoOrd.x, string0.x + 5, 1e-9);
  EXPECT_NEAR(doc.DepositionNodes->Node(0)->CoOrd.x, 30, 1e-9) << "not chosen";

  // Edit | Scale: the deposition nodes alone, to half their height.
  WhenModal<TDlgGetDataTypesVeskTD>([](TDlgGetDataTypesVeskTD& Dialog) {
    Dialog.chkDepositionNodes->setChecked(true);
    Dialog.OkButton->click();
  });
  WhenModal<TDlgCoOrd>([](TDlgCoOrd& Dialog) {
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Scale Data"));
    Type(Dialog.ZCoOrdEdit, QStringLiteral("0.5"));
    Dialog.btnOk->click();
  });
  Form->Action(QStringLiteral("actDataScale"))->trigger();
  EXPECT_NEAR(doc.DepositionNodes->Node(0)->CoOrd.z, 53.5, 1e-9);
  EXPECT_NEAR(line->Node(0)->CoOrd.x, line0.x + 5, 1e-9) << "lines stay";
  EXPECT_TRUE(line->VectorDataChanged()) << "the moved line's vectors are made again by the run";

  // The deposition nodes go (a point under the basin floor would stop the
  // run's check) and the run goes to its end; its check makes the line's
  // vectors again, so it offers to save first: "Don't Save".
  doc.DepositionNodes->RemoveAll({});
  SetMode(drmAutomatic);
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmData::SaveAnswerDontSave)});
  RunAndWait();
  ASSERT_GT(Results().Count(), 0);
  EXPECT_FALSE(line->VectorDataChanged());

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  Scripted().SetPrinterFactory([&] { return QtPrinterJob(printer); });

  // File | Print | Data on the results page: the raise table.
  const QString resultsPdf = Dir.File(QStringLiteral("results.pdf"));
  printer.setOutputFileName(resultsPdf);
  Form->actTDResults->trigger();
  Q_EMIT Form->Printe1->aboutToShow();
  Scripted().Answer(mrOk);
  Form->mnuPrintData->trigger();
  ASSERT_TRUE(QFileInfo::exists(resultsPdf));
  const TProgramResult text =
      RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), resultsPdf, QStringLiteral("-")});
  ASSERT_EQ(text.ExitCode, 0) << text.Errors.toStdString();
  const TPrintTable table = Results().PrintStrings();
  ASSERT_EQ(table.size(), 1u + static_cast<size_t>(Results().Count()));
  for (const QString& heading : table[0]) EXPECT_TRUE(text.Output.contains(heading)) << heading.toStdString();
  for (size_t row = 1; row < table.size(); ++row)
    for (const QString& cell : table[row]) EXPECT_TRUE(text.Output.contains(cell)) << "raise row " << row;

  // File | Print | Stage Capacity Curve: one page, the view's picture.
  const QString graphPdf = Dir.File(QStringLiteral("stage-capacity.pdf"));
  printer.setOutputFileName(graphPdf);
  Form->actViewDTMExecute();
  Scripted().Answer(mrOk);
  Form->mnuPrintStageCapacity->trigger();
  EXPECT_TRUE(Form->actViewResults->isChecked());
  const TProgramResult info = RunProgram(QStringLiteral("pdfinfo"), {graphPdf});
  ASSERT_EQ(info.ExitCode, 0) << info.Errors.toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")).match(info.Output).hasMatch())
      << info.Output.toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("Title:\\s+Vesk TD Image")).match(info.Output).hasMatch());
  SaveScreenshot(*Form, QStringLiteral("print-stage-capacity-window"));

  // The page drawn: the graph's cream background fills a good part of it.
  const QString png = Dir.File(QStringLiteral("page"));
  const TProgramResult render =
      RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                                              QStringLiteral("-singlefile"), graphPdf, png});
  ASSERT_EQ(render.ExitCode, 0) << render.Errors.toStdString();
  const QImage page(png + QStringLiteral(".png"));
  ASSERT_FALSE(page.isNull());
  int cream = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      if (c.red() > 245 && c.green() > 240 && c.blue() > 225 && c.blue() < 250) ++cream;
    }
  EXPECT_GT(cream, page.width() * page.height() / 10);
  const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
  if (!folder.isEmpty()) page.save(QDir(folder).filePath(QStringLiteral("print-stage-capacity-page.png")));
}

}  // namespace
}  // namespace MainWindowRun
