// "Deposition Result Detail": the raise and material lists, the grid rows,
// the summary labels, copy and exports (read back by Python's csv module),
// the access message, several windows with their settings, and a result
// block of three raises written to a file, read back and browsed.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include "core/Platform.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "deposition/geometry/VectorFillOutput.h"
#include "deposition/geometry/ui/DlgFormatVectorFillOutput.h"
#include "deposition/run/ui/FmeDepositionResults.h"
#include "deposition/run/ui/FrmDepositionResults.h"
#include "tests/deposition/run/RaiseFillTestSupport.h"
#include "tests/deposition/run/ui/RunDialogTesting.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/TempDir.h"

using namespace RunDialogTesting;
using namespace RaiseFillTesting;

namespace DepositionResultsFormTest {

// Three raises over two materials (1.2 and 2.0 t/m3, 500 t a day each, so
// the run shares every vector's fill between them). In each raise a first
// sequence of three vectors (identifiers 0, 1, 2) and a second of two
// (identifier 3 and none); the first vector of every raise is embankment 0.
class DepositionResults : public RunDialogTest {
 protected:
  void SetUp() override {
    RunDialogTest::SetUp();
    A = Model.AddMaterial(1.2, {{0, 500}});
    A->SetDescription(QStringLiteral("Slimes"));
    B = Model.AddMaterial(2.0, {{0, 500}});
    B->SetDescription(QStringLiteral("Sand"));
    List = std::make_unique<TListRaiseFill>(&Model.Embankments, &Model.Materials);
    for (int r = 0; r < 3; ++r) {
      auto* raise = static_cast<TRaiseFill*>(List->Add());
      raise->Area = 1000;
      const double v = 100.0 * (r + 1);
      raise->SequenceFillArray.push_back(Model.Sequence(A, {{v, 1, 100, 0}, {v + 10, 1, 100, 1}, {v + 20, 1, 100, 2}}));
      raise->SequenceFillArray.push_back(Model.Sequence(B, {{v + 30, 1, 100, 3}, {v + 40, 1, 100, -1}}));
      raise->SequenceFillArray[0]->Items(0)->SetEmbankmentIndex(0);
    }
    List->RunFill();
  }
  void TearDown() override {
    List.reset();
    RunDialogTest::TearDown();
  }

  // The vector fill columns: embankment index, volume, tonnage.
  static void Columns(TFrmDepositionResults& Form) {
    Form.VectorOutputOptions()->Options = {vfooEmbankmentIndex, vfooVolume, vfooTonnage};
    Form.FmeDepositionResults->SetVectorOutputOptions(Form.VectorOutputOptions());
  }

  // The first Count cells of row R (all for -1).
  static QStringList Row(const QTableWidget& Grid, int R, int Count = -1) {
    QStringList cells;
    const int n = Count < 0 ? Grid.columnCount() : Count;
    for (int c = 0; c < n; ++c) cells.append(Grid.item(R, c) ? Grid.item(R, c)->text() : QString());
    return cells;
  }
  // A grid cell or label as a number; an empty one is 0.
  static double Number(const QString& Text) { return QString(Text).remove(QLatin1Char(',')).toDouble(); }
  static double Cell(const QTableWidget& Grid, int R, int C) { return Number(Grid.item(R, C)->text()); }
  // Picks material line Line as the user does.
  static void Pick(TFmeDepositionResults& Frame, int Line) {
    Frame.cbMaterial->setCurrentIndex(Line);
    Frame.cbMaterialChange();
  }

  TRaiseModel Model;
  TMaterial* A = nullptr;
  TMaterial* B = nullptr;
  std::unique_ptr<TListRaiseFill> List;
};

// The rows of a comma-separated file as Python's csv module reads them.
QJsonArray PythonCSV(const QString& FileName, QChar Delimiter) {
  const TProgramResult result =
      RunProgram(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))\n"),
                  FileName, QString(Delimiter)});
  EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  return QJsonDocument::fromJson(result.Output.toUtf8()).array();
}

void DeleteClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace DepositionResultsFormTest

using namespace DepositionResultsFormTest;

TEST_F(DepositionResults, ListsGridAndLabelsFollowRaiseAndMaterial) {
  TFrmDepositionResults form(List.get(), nullptr, nullptr);
  Columns(form);
  TFmeDepositionResults& frame = *form.FmeDepositionResults;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Deposition Result Detail"));
  ASSERT_EQ(frame.cbRaiseElev->count(), 3);
  for (int r = 0; r < 3; ++r)
    EXPECT_EQ(frame.cbRaiseElev->itemText(r),
              QStringLiteral("%1 - %2").arg(r + 1).arg(FormatDateTime(QStringLiteral("dd mmm yyyy"), List->Raise(r)->EndDate)));
  EXPECT_EQ(frame.cbRaiseElev->currentIndex(), 0);
  EXPECT_EQ(frame.cbMaterial->count(), 3);
  EXPECT_EQ(frame.cbMaterial->itemText(0), QStringLiteral("All Materials"));
  EXPECT_EQ(frame.cbMaterial->itemText(2), QStringLiteral("2: Sand"));
  EXPECT_EQ(frame.RaiseFill(), List->Raise(0));

  // Rows: the vector number (identifier + 1, or the row for none); an
  // embankment index 0 shows as an empty cell.
  const QTableWidget& grid = *frame.sgVectorData;
  ASSERT_EQ(grid.rowCount(), 6);
  EXPECT_EQ(Row(grid, 0), (QStringList{"Vector No.", "Embankment Index", "Raise Volume", "Raise Tonnage"}));
  EXPECT_EQ(Row(grid, 1, 3), (QStringList{"1", "", "100.00"}));
  EXPECT_EQ(Row(grid, 4, 3), (QStringList{"4", "-1", "130.00"}));
  EXPECT_EQ(Row(grid, 5, 3), (QStringList{"5", "-1", "140.00"}));
  EXPECT_EQ(frame.lblVolumeValue->text(), QStringLiteral("600.0"));
  EXPECT_EQ(frame.lblDateValue->text(), FormatDateTime(QStringLiteral("dd mmm yy"), List->Raise(0)->EndDate));

  // Raise 2 through the keyboard; typed keys pick no material.
  ASSERT_TRUE(ShowActive(form));
  frame.cbRaiseElev->setFocus();
  QTest::keyClick(frame.cbRaiseElev, Qt::Key_Down);
  EXPECT_EQ(frame.RaiseFill(), List->Raise(1));
  EXPECT_EQ(Row(grid, 1, 3), (QStringList{"1", "", "200.00"}));
  EXPECT_EQ(frame.lblVolumeValue->text(), QStringLiteral("1,100.0"));
  QTest::keyClick(frame.cbMaterial, Qt::Key_S);
  EXPECT_EQ(frame.cbMaterial->currentIndex(), 0);

  // Each material shows its share: the two shares make the total, in every
  // cell and label, and line 0 returns to the totals.
  std::vector<QStringList> shown[3];
  for (int line : {1, 2, 0}) {
    Pick(frame, line);
    EXPECT_EQ(frame.Material(), line == 0 ? nullptr : line == 1 ? A : B);
    for (int r = 1; r < 6; ++r) shown[line].push_back(Row(grid, r));
    shown[line].push_back({frame.lblVolumeValue->text(), frame.lblTonnageValue->text(),
                           frame.lblVolumeCumulativeValue->text(), frame.lblTonnageCumulativeValue->text()});
  }
  EXPECT_NE(shown[1], shown[0]);
  for (size_t r = 0; r < shown[0].size(); ++r)
    for (int c = r < 5 ? 2 : 0; c < shown[0][r].size(); ++c) {
      SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(r).arg(c).toStdString());
      EXPECT_NEAR(Number(shown[1][r][c]) + Number(shown[2][r][c]), Number(shown[0][r][c]), 0.11);
      EXPECT_NE(shown[1][r][c], shown[0][r][c]);
    }

  // The column widths share the grid's width; the vector number 100.
  form.resize(900, 500);
  QApplication::processEvents();
  EXPECT_EQ(grid.columnWidth(0), 100);
  EXPECT_EQ(grid.columnWidth(1), (grid.viewport()->width() - 70) / 3);
  SaveDialogScreenshot(form, QStringLiteral("deposition-result-detail"));
}

TEST_F(DepositionResults, NoColumnsNoRaisesNoList) {
  // Without vector columns the grid is the vector number alone and sizing
  // it divides nothing.
  TVectorFillOutput none;
  none.Options.clear();
  TDepositionOutputOptions lift(QStringLiteral("DetailedLiftOutputOptions"));
  TFmeDepositionResults frame;
  frame.SetLiftOutputOptions(&lift);
  frame.SetVectorOutputOptions(&none);
  frame.SetListRaiseFill(List.get());
  frame.resize(600, 300);
  frame.show();
  frame.pnlSequenceResize();
  EXPECT_EQ(frame.sgVectorData->columnCount(), 1);
  EXPECT_EQ(frame.sgVectorData->columnWidth(0), 100);
  EXPECT_EQ(frame.sgVectorData->rowCount(), 6);

  // An empty list: no raise, empty labels, the active-raise commands do
  // nothing.
  TListRaiseFill empty(&Model.Embankments, &Model.Materials);
  TVectorFillOutput columns;
  frame.SetVectorOutputOptions(&columns);
  frame.SetListRaiseFill(&empty);
  EXPECT_EQ(frame.cbRaiseElev->count(), 0);
  EXPECT_EQ(frame.RaiseFill(), nullptr);
  EXPECT_EQ(frame.lblDateValue->text(), QString());
  Scripted().SetClipboardText(QStringLiteral("before"));
  frame.actCopyActiveRaiseElev->trigger();
  frame.actExportCSVActiveRaiseElev->trigger();  // no save dialog either
  EXPECT_EQ(Scripted().ClipboardText(), QStringLiteral("before"));
  for (int r = 1; r < frame.sgVectorData->rowCount(); ++r)
    for (int c = 1; c < frame.sgVectorData->columnCount(); ++c)
      EXPECT_TRUE(!frame.sgVectorData->item(r, c) || frame.sgVectorData->item(r, c)->text().isEmpty());

  // No list: the choices emptied.
  frame.SetListRaiseFill(nullptr);
  EXPECT_EQ(frame.cbMaterial->count(), 0);
}

TEST_F(DepositionResults, CopyAndExportsReadByCSVReaders) {
  SKIP_WITHOUT_PROGRAM("python3");
  TFrmDepositionResults form(List.get(), nullptr, nullptr);
  Columns(form);
  TFmeDepositionResults& frame = *form.FmeDepositionResults;
  ASSERT_TRUE(ShowActive(form));

  // Ctrl+C: the active raise, tab-separated.
  frame.sgVectorData->setFocus();
  QTest::keyClick(frame.sgVectorData, Qt::Key_C, Qt::ControlModifier);
  const QStringList lines = Scripted().ClipboardText().split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 7);  // headings, five vectors, nothing after the last end
  EXPECT_EQ(lines[0], QStringLiteral("Raise No\tVector No\tEmbankment Index\tRaise Volume\tRaise Tonnage"));
  EXPECT_TRUE(lines[5].startsWith(QStringLiteral("1\t5\t-1\t140.00\t"))) << lines[5].toStdString();
  EXPECT_EQ(lines[6], QString());
  frame.actCopyAllRaiseElev->trigger();
  EXPECT_EQ(Scripted().ClipboardText().count(QStringLiteral("\r\n")), 16);

  struct TCase {
    const char* Name;
    QChar Decimal;
    QChar Delimiter;
  };
  TTempDir dir;
  for (const TCase& c : {TCase{"decimal point", QLatin1Char('.'), QLatin1Char(',')},
                         TCase{"decimal comma", QLatin1Char(','), QLatin1Char(';')}}) {
    SCOPED_TRACE(c.Name);
    const TDecimalSeparatorScope decimal(c.Decimal);
    const QString name = dir.File(QStringLiteral("all-%1.csv").arg(c.Delimiter == QLatin1Char(',') ? 1 : 2));
    Scripted().AnswerSave(name);
    frame.actExportCSVAllRaiseElev->trigger();
    const QJsonArray rows = PythonCSV(name, c.Delimiter);
    ASSERT_EQ(rows.size(), 16);
    EXPECT_EQ(rows[0].toArray().size(), 5);
    EXPECT_EQ(rows[0].toArray()[3].toString(), QStringLiteral("Raise Volume"));
    // Raise 3's second vector: 310 m3.
    const QJsonArray row = rows[12].toArray();
    ASSERT_EQ(row.size(), 5);
    EXPECT_EQ(row[0].toString(), QStringLiteral("3"));
    EXPECT_EQ(row[1].toString(), QStringLiteral("2"));
    EXPECT_EQ(row[3].toString(), QString(QStringLiteral("310.00")).replace(QLatin1Char('.'), c.Decimal));
    EXPECT_TRUE(row[4].toString().contains(c.Decimal));
  }

  // Text export of the active raise (raise 1), cancelled first.
  Scripted().AnswerSave(QString());
  frame.actExportTextActiveRaiseElev->trigger();
  const QString text = dir.File(QStringLiteral("raise.txt"));
  Scripted().AnswerSave(text);
  QTest::keyClick(&form, Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(QString::fromLocal8Bit(ReadFileBytes(text)), lines.join(QStringLiteral("\r\n")));

  // A file that cannot be created: the message, nothing written.
  Scripted().AnswerSave(dir.Path());
  Scripted().Answer(mrOk);
  frame.actExportTextAllRaiseElev->trigger();
  const std::vector<TAskedDialog> asked = Scripted().Asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Text, QStringLiteral("The file could not be accessed; please ensure that it is not open."));
  EXPECT_EQ(asked[0].Type, mtError);
}

TEST_F(DepositionResults, SeveralWindowsEachWriteTheirSettingsWhenTheyClose) {
  std::vector<TFrmDepositionResults*> finalised;
  int initialised = 0;
  const auto init = [&](TFrmDepositionResults*) { ++initialised; };
  const auto fin = [&](TFrmDepositionResults* F) { finalised.push_back(F); };
  TFrmDepositionResults* first = ShowDepositionResultDetail(List.get(), nullptr, init, fin);
  TFrmDepositionResults* second = ShowDepositionResultDetail(List.get(), nullptr, init, fin);
  EXPECT_EQ(initialised, 2);
  EXPECT_TRUE(first->isMaximized() || first->windowState().testFlag(Qt::WindowMaximized));
  EXPECT_EQ(first->LiftOutputOptions()->IniFileSection(), QStringLiteral("DetailedLiftOutputOptions"));

  first->LiftOutputOptions()->Options = {ooDate, ooPondVolume};
  first->VectorOutputOptions()->Options = {vfooXCoOrd};
  first->close();
  DeleteClosed();
  EXPECT_EQ(finalised, std::vector<TFrmDepositionResults*>{first});
  EXPECT_EQ(TDepositionOutputOptions(QStringLiteral("DetailedLiftOutputOptions")).Options,
            (std::vector<TOutputOption>{ooDate, ooPondVolume}));
  EXPECT_EQ(TVectorFillOutput().Options, std::vector<TVectorFillOutputOption>{vfooXCoOrd});
  // The raise list's own section is another.
  EXPECT_NE(TDepositionOutputOptions(QStringLiteral("FillOutputOptions")).Options,
            (std::vector<TOutputOption>{ooDate, ooPondVolume}));

  second->LiftOutputOptions()->Options = {ooRateOfRise};
  second->close();
  DeleteClosed();
  EXPECT_EQ(finalised.size(), 2u);
  EXPECT_EQ(TDepositionOutputOptions(QStringLiteral("DetailedLiftOutputOptions")).Options,
            std::vector<TOutputOption>{ooRateOfRise});
}

TEST_F(DepositionResults, OptionsOfTheGridMenuChangeTheColumns) {
  const TVectorFillOutputEditor saved = SetVectorFillOutputEditor(nullptr);
  InstallVectorFillOutputDialog();
  TFrmDepositionResults form(List.get(), nullptr, nullptr);
  Columns(form);
  TFmeDepositionResults& frame = *form.FmeDepositionResults;
  WhenShown<TDlgFormatVectorFillOutput>([](TDlgFormatVectorFillOutput& D) {
    D.cbxTonnage->click();  // off
    D.cbxZ->click();        // on, at the end
    D.btnOk->click();
  });
  frame.mnuEditVectorOptions->trigger();
  EXPECT_EQ(Row(*frame.sgVectorData, 0), (QStringList{"Vector No.", "Embankment Index", "Raise Volume", "z"}));
  EXPECT_EQ(Row(*frame.sgVectorData, 1), (QStringList{"1", "", "100.00", "100.00"}));
  SetVectorFillOutputEditor(saved);
}

TEST_F(DepositionResults, ThreeRaisesFromAResultFileBrowsedCopiedAndExported) {
  // The raise block written behind other records of a result file and read
  // back into the results of a new model, as a result file is opened.
  TTempDir dir;
  const QString fileName = dir.File(QStringLiteral("run.res"));
  {
    TFileStream file(fileName, TFileMode::fmCreate);
    const QByteArray records(211, '\x3C');
    file.WriteBuffer(records.constData(), records.size());
    List->StreamData(rwWrite, TFileVersion::Create(), file, nullptr);
  }
  TListRaiseFill read(&Model.Embankments, &Model.Materials);
  {
    TFileStream file(fileName, TFileMode::fmOpenRead);
    read.StreamData(rwRead, TFileVersion::Create(), file, nullptr);
  }
  ASSERT_EQ(read.Count(), 3);

  TFrmDepositionResults* form = ShowDepositionResultDetail(&read, nullptr);
  Columns(*form);
  TFmeDepositionResults& frame = *form->FmeDepositionResults;
  ASSERT_TRUE(ShowActive(*form));
  QStringList volumes;
  for (int r = 0; r < 3; ++r) {
    frame.cbRaiseElev->setFocus();
    if (r > 0) QTest::keyClick(frame.cbRaiseElev, Qt::Key_Down);
    EXPECT_EQ(frame.RaiseFill(), read.Raise(r));
    EXPECT_EQ(frame.lblDateValue->text(), FormatDateTime(QStringLiteral("dd mmm yy"), List->Raise(r)->EndDate));
    volumes.append(frame.sgVectorData->item(1, 2)->text());
  }
  EXPECT_EQ(volumes, (QStringList{"100.00", "200.00", "300.00"}));
  Pick(frame, 1);
  const double shareA = Cell(*frame.sgVectorData, 4, 2);
  Pick(frame, 2);
  const double shareB = Cell(*frame.sgVectorData, 4, 2);
  EXPECT_GT(shareB, 0);
  EXPECT_NEAR(shareA + shareB, 330, 0.011);
  SaveDialogScreenshot(*form, QStringLiteral("deposition-result-detail-from-file"));

  // Material B chosen: the copy and the export give B's share.
  const QString b = FormatFloat(QStringLiteral("0.00"), shareB);
  QTest::keyClick(form, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(Scripted().ClipboardText().contains(QStringLiteral("3\t4\t-1\t%1\t").arg(b)));
  const QString csv = dir.File(QStringLiteral("all.csv"));
  Scripted().AnswerSave(csv);
  QTest::keyClick(form, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  const QList<QByteArray> lines = ReadFileBytes(csv).split('\n');
  ASSERT_EQ(lines.size(), 17);
  EXPECT_EQ(lines[0], "Raise No,Vector No,Embankment Index,Raise Volume,Raise Tonnage\r");
  EXPECT_TRUE(lines[1].startsWith("1,1,0,")) << lines[1].toStdString();  // only the grid blanks a 0
  EXPECT_TRUE(lines[14].startsWith(QStringLiteral("3,4,-1,%1,").arg(b).toLatin1())) << lines[14].toStdString();
  form->close();
  DeleteClosed();
}
