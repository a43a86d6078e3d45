// The active list in and out of files through the root form: text and
// comma-separated import as one undo item under each import choice, export
// (read back by Python's csv module), printing, and the format dialogs.
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QTimer>

#include "tests/support/ExternalProgram.h"
#include "tests/support/TempDir.h"
#include "tests/views/ViewsTestSupport.h"

namespace {

// A point list that counts the openings of its format editor.
class TFormattedPoints : public TPointList {
 public:
  void EditDataFormats() override { ++Edited; }
  int Edited = 0;
};

class FrmDataExchangeTest : public TFormTest {
 protected:
  void SetUp() override {
    TFormTest::SetUp();
    ShowPoints({{1, 2}});
  }
  QString File(const QString& Name, const QByteArray& Bytes = {}) const {
    const QString name = Dir.File(Name);
    if (!Bytes.isEmpty()) {
      QFile file(name);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(Bytes);
    }
    return name;
  }
  static void AnswerImport(int Action) {
    TTaskDialogResult result;
    result.Result = static_cast<TModalResult>(Action);
    Scripted().AnswerTask(result);
  }
  TTempDir Dir;
};

// Each choice of the import question, on a list holding 0, 1 and 2 after
// one earlier edit (a row inserted before 1 and 2: one undo item).
TEST_F(FrmDataExchangeTest, ImportChoicesAndTheirUndo) {
  const QString csv = File(QStringLiteral("more.csv"), "x,y,z\r\n5,50,5\r\n6,60,6\r\n");
  struct TCase {
    int Action;
    std::vector<double> After;
    int UndoItems;
  };
  const std::vector<double> before{0, 1, 2};
  const TCase cases[] = {
      {ImportActionAppend, {0, 1, 2, 5, 6}, 2},
      {ImportActionDeleteWithUndo, {5, 6}, 2},
      // The old data and every undo item naming the list go; nothing to undo.
      {ImportActionDeleteWithoutUndo, {5, 6}, 0},
      {ImportActionCancel, before, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Action);
    Form->UndoRedo->Clear();
    PointsList(0)->RemoveAll(nullptr);
    for (double x : {1.0, 2.0}) PointsList(0)->AddPoint(x, 10 * x, 0);
    Form->DataGrid->SetActiveRecord(1);
    Form->InsertRow();
    ASSERT_EQ(PointsList(0)->Xs(), before);
    AnswerImport(c.Action);
    Scripted().AnswerOpen({csv});
    Form->actImportCSVExecute();
    EXPECT_EQ(PointsList(0)->Xs(), c.After);
    EXPECT_EQ(Form->UndoRedo->UndoStack().Count(), c.UndoItems);
    if (c.UndoItems == 2) {
      Form->actEditUndoExecute();
      EXPECT_EQ(PointsList(0)->Xs(), before) << "one undo: the whole import";
    }
    EXPECT_TRUE(Form->actImportCSV->isEnabled()) << "the file operation has ended";
  }
}

// Into an empty list there is no question: the data are appended; a text
// file goes through the text reader; a cancelled dialog changes nothing.
TEST_F(FrmDataExchangeTest, ImportIntoAnEmptyListAsksNothing) {
  PointsList(0)->RemoveAll(nullptr);
  Scripted().AnswerOpen({File(QStringLiteral("a.txt"), "7 70 7\r\n8 80 8\r\n")});
  Form->actImportASCIIExecute();
  EXPECT_EQ(PointsList(0)->Xs(), (std::vector<double>{7, 8}));
  Scripted().AnswerOpen({});
  Form->actImportCSVExecute();
  EXPECT_EQ(PointsList(0)->Xs(), (std::vector<double>{7, 8}));
  EXPECT_EQ(Form->UndoRedo->UndoStack().Count(), 1);
}

// An empty list has nothing to export: the message, no dialog. A file that
// exists is replaced without a question; other tools read what is written.
TEST_F(FrmDataExchangeTest, ExportWritesOrSaysThereIsNoData) {
  PointsList(0)->RemoveAll(nullptr);
  for (const auto& command : {&TFrmData::actExportASCIIExecute, &TFrmData::actExportCSVExecute}) {
    Scripted().Answer(mrOk);
    (Form.get()->*command)();
    ASSERT_FALSE(Scripted().Asked().empty());
    EXPECT_EQ(Scripted().Asked().back().Text, QStringLiteral("There is no data to export. "));
    EXPECT_EQ(Scripted().Asked().back().Type, mtInformation);
  }
  for (double x : {1.5, 2.0}) PointsList(0)->AddPoint(x, 10 * x, -x);
  const QString csv = File(QStringLiteral("out.csv"), "old contents\r\n");
  Scripted().AnswerSave(csv);
  Form->actExportCSVExecute();
  const QString python = PythonWith("csv");
  if (python.isEmpty()) GTEST_SKIP() << "no python3";
  const TProgramResult result = RunProgram(
      python, {QStringLiteral("-c"),
               QStringLiteral("import csv, sys\nfor row in csv.reader(open(sys.argv[1], newline='')): print('|'.join(row))"),
               csv});
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  EXPECT_FALSE(result.Output.contains(QStringLiteral("old"))) << "replaced without a question";
  EXPECT_TRUE(result.Output.contains(QStringLiteral("1.5|15|-1.5"))) << result.Output.toStdString();
  const QString text = File(QStringLiteral("out.txt"));
  Scripted().AnswerSave(text);
  Form->actExportASCIIExecute();
  EXPECT_EQ(ReadFileBytes(text), QByteArray("1.5 15 -1.5\r\n2 20 -2\r\n"));
  EXPECT_FALSE(Form->GetWorking());
}

// Print asks first; the list is printed only when the dialog is confirmed.
TEST_F(FrmDataExchangeTest, PrintAfterTheDialog) {
  Scripted().Answer(mrCancel);
  Form->actPrint->trigger();
  EXPECT_TRUE(Scripted().PrintJobs().empty());
  Scripted().Answer(mrOk);
  Form->actPrint->trigger();
  ASSERT_EQ(Scripted().PrintJobs().size(), 1u);
  EXPECT_TRUE(Scripted().PrintJobs()[0].Ended);
  EXPECT_FALSE(Scripted().PrintJobs()[0].Texts.empty());
}

// "Format" opens the default formats; "Data Formats" the list's own editor.
TEST_F(FrmDataExchangeTest, FormatDialogs) {
  QString shown;
  QTimer::singleShot(0, [&shown] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    shown = dialog->windowTitle();
    SaveDialogScreenshot(*dialog, QStringLiteral("default-data-formats"));
    static_cast<QDialog*>(dialog)->reject();
  });
  Form->actDataFormats->trigger();
  EXPECT_EQ(shown, QStringLiteral("Default Data Formats"));
  TFormattedPoints list;
  Form->SetDataArray(nullptr);
  Form->SetDataList(&list);
  Form->mniDataFormats->trigger();
  EXPECT_EQ(list.Edited, 1);
  Form->SetDataList(nullptr);
}

}  // namespace
