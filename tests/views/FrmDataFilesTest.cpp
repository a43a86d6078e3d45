// File commands: Open, Save, Save As, New Project, the recent-files menu,
// the questions they ask, and the progress of whole-file streams.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProgressBar>

#include "core/EnvironmentSettings.h"
#include "core/FilesMenu.h"
#include "core/FileVerify.h"
#include "tests/support/TempDir.h"
#include "tests/views/ViewsTestSupport.h"

namespace {

class FrmDataFilesTest : public TFormTest {
 protected:
  void SetUp() override {
    TFormTest::SetUp();
    ShowPoints({{1, 2}});
    Form->SetDataChanged(true);
  }
  QString File(const QString& Name) const { return Dir.File(Name); }
  static void Write(const QString& FileName, const QByteArray& Bytes) {
    QFile file(FileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
  }
  // The "File Exists" answer: Overwrite (100) or Cancel, and the check box.
  static void AnswerOverwrite(int Answer, bool KeepAsking = true) {
    TTaskDialogResult result;
    result.Result = static_cast<TModalResult>(Answer);
    result.VerificationChecked = KeepAsking;
    Scripted().AnswerTask(result);
  }
  QStringList RecentFiles() const {
    QStringList names;
    for (int i = 0; i < Form->FilesMenu()->Count(); ++i) names << Form->FilesMenu()->Entry(i).Name;
    return names;
  }

  TTempDir Dir;
};

// Without a data file Save asks for a name; the file saved becomes the data
// file and the project is no longer changed.
TEST_F(FrmDataFilesTest, SaveWithoutADataFileAsksForAName) {
  const QString file = File(QStringLiteral("points.txt"));
  Scripted().AnswerSave(file);
  Form->actFileSaveExecute();
  EXPECT_EQ(ReadFileBytes(file), QByteArray("1 10 0\r\n2 20 0\r\n"));
  EXPECT_EQ(Form->FilesMenu()->DataFileName(), file);
  EXPECT_EQ(RecentFiles(), QStringList{file});
  EXPECT_EQ(Form->windowTitle(), QStringLiteral(" - points.txt"));
  EXPECT_FALSE(Form->GetDataChanged());
  EXPECT_TRUE(Form->actFileSave->isEnabled()) << "the file operation has ended";
}

// With a data file Save writes the data file's name with the form's own
// extension, and asks about that file, the one it overwrites.
TEST_F(FrmDataFilesTest, SaveAsksAboutTheFileItWrites) {
  const QString data = File(QStringLiteral("survey.xyz"));
  const QString target = File(QStringLiteral("survey.txt"));
  Write(data, "keep me\r\n");
  Form->FilesMenu()->SetDataFileName(data);
  Form->actFileSaveExecute();
  EXPECT_TRUE(Scripted().Asked().empty()) << "the file written does not exist yet: nothing to ask";
  EXPECT_EQ(ReadFileBytes(target), QByteArray("1 10 0\r\n2 20 0\r\n"));
  EXPECT_EQ(ReadFileBytes(data), QByteArray("keep me\r\n"));

  PointsList(0)->AddPoint(3, 30, 0);
  Form->FilesMenu()->SetDataFileName(data);
  AnswerOverwrite(mrCancel);
  Form->actFileSaveExecute();
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Caption, QStringLiteral("File Exists"));
  EXPECT_EQ(Scripted().Asked()[0].Text, target);
  EXPECT_EQ(ReadFileBytes(target), QByteArray("1 10 0\r\n2 20 0\r\n")) << "declined: nothing written";

  // Clearing the check box turns the question off for the next Save.
  Scripted().Reset();
  AnswerOverwrite(TFrmData::SaveAnswerSave, false);
  Form->actFileSaveExecute();
  EXPECT_EQ(ReadFileBytes(target), QByteArray("1 10 0\r\n2 20 0\r\n3 30 0\r\n"));
  EXPECT_FALSE(Form->EnvironmentOptions()->ConfirmSaveOverExistingFile);
  PointsList(0)->AddPoint(4, 40, 0);
  Form->actFileSaveExecute();
  EXPECT_EQ(Scripted().Asked().size(), 1u) << "no second question";
  EXPECT_TRUE(ReadFileBytes(target).endsWith("4 40 0\r\n"));
}

// A save that fails says so: the old file stays, the project stays changed
// and the file is not taken as saved.
TEST_F(FrmDataFilesTest, FailedSaveKeepsTheOldFileAndTheChangedFlag) {
  // A name just short of the longest a file may have: the file written
  // beside it first cannot be made.
  const QString target = File(QString(250, QLatin1Char('p')));
  Write(target, "old\r\n");
  Scripted().Answer(mrOk);  // the error message
  EXPECT_FALSE(Form->SaveDataFile(target));
  EXPECT_EQ(ReadFileBytes(target), QByteArray("old\r\n"));
  EXPECT_TRUE(Form->GetDataChanged());
  EXPECT_TRUE(RecentFiles().isEmpty());
  EXPECT_TRUE(Form->FilesMenu()->DataFileName().isEmpty());

  Scripted().Answer(mrOk);
  EXPECT_FALSE(Form->FileSave(TFileVersion::Create(1, 27), File(QStringLiteral("no/such/folder/points.txt"))));
  Form->SetDataArray(nullptr);
  EXPECT_FALSE(Form->FileSave(TFileVersion::Create(1, 27), target)) << "no list, nothing saved";
}

TEST_F(FrmDataFilesTest, SaveAs) {
  Scripted().AnswerSave(QString());
  Form->actFileSaveAsExecute();  // cancelled
  EXPECT_TRUE(Scripted().Asked().empty());

  const QString target = File(QStringLiteral("other.txt"));
  Write(target, "old\r\n");
  Scripted().AnswerSave(target);
  AnswerOverwrite(mrCancel);
  Form->actFileSaveAsExecute();
  EXPECT_EQ(ReadFileBytes(target), QByteArray("old\r\n"));
  Scripted().AnswerSave(target);
  AnswerOverwrite(TFrmData::SaveAnswerSave);
  Form->actFileSaveAsExecute();
  EXPECT_EQ(ReadFileBytes(target), QByteArray("1 10 0\r\n2 20 0\r\n"));
  EXPECT_EQ(Form->FilesMenu()->DataFileName(), target);
  EXPECT_FALSE(Form->GetWorking());

  Scripted().AnswerSave(QStringLiteral(" "));
  Scripted().Answer(mrOk);
  Form->actFileSaveAsExecute();
  EXPECT_EQ(Scripted().Asked().back().Text, QStringLiteral("An invalid file name was provided."));
}

// Open reads a text file into the active list; the file becomes the data
// file without changing the caption; New Project forgets it, so the next
// Save asks for a name.
TEST_F(FrmDataFilesTest, OpenAndNewProject) {
  const QString source = File(QStringLiteral("more.xyz"));
  Write(source, "5 50 5\r\n6 60 6\r\n");
  TTaskDialogResult append;
  append.Result = static_cast<TModalResult>(ImportActionAppend);
  Scripted().AnswerOpen({source});
  Scripted().AnswerTask(append);  // the list has data: how to import
  Form->actFileOpenExecute();
  EXPECT_EQ(PointsList(0)->Xs(), (std::vector<double>{1, 2, 5, 6}));
  EXPECT_EQ(Form->FilesMenu()->DataFileName(), source);
  EXPECT_EQ(RecentFiles(), QStringList{source});
  EXPECT_EQ(Form->windowTitle(), QString());
  EXPECT_EQ(Form->UndoRedo->UndoStack().Count(), 1) << "the import is one undo item";
  Form->actEditUndoExecute();
  EXPECT_EQ(PointsList(0)->Xs(), (std::vector<double>{1, 2}));

  Form->actNewProjectExecute();
  EXPECT_TRUE(Form->FilesMenu()->DataFileName().isEmpty());
  Scripted().AnswerSave(QString());
  Form->actFileSaveExecute();  // asks for a name; cancelled
  EXPECT_TRUE(Scripted().AllAnswered());
}

// A file opened from the recent-files menu becomes the data file, as with
// Open: Save then writes to it, not to the file open before.
TEST_F(FrmDataFilesTest, RecentFiles) {
  const QString first = File(QStringLiteral("first.txt"));
  const QString second = File(QStringLiteral("second.txt"));
  for (const QString& name : {first, second}) {
    Write(name, "9 90 9\r\n");
    Form->AddRecentFile(name);
  }
  EXPECT_EQ(RecentFiles(), (QStringList{second, first}));
  EXPECT_EQ(Form->FilesMenu()->DataFileName(), second);

  Form->SetDataArray(nullptr);
  TPointList empty;
  Form->SetDataList(&empty);
  Form->RecentFileClick(first);
  EXPECT_EQ(RecentFiles(), (QStringList{first, second})) << "the file opened goes to the top";
  EXPECT_EQ(Form->FilesMenu()->DataFileName(), first);
  EXPECT_EQ(empty.Xs(), std::vector<double>{9});
  empty.AddPoint(8, 80, 8);
  AnswerOverwrite(mrCancel);
  Form->actFileSaveExecute();
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, first) << "Save overwrites the file reopened";
  Form->SetDataList(nullptr);

  // A file that went away: the entry stays.
  Scripted().Reset();
  QFile::remove(second);
  Scripted().Answer(mrOk);
  Form->RecentFileClick(second);
  EXPECT_EQ(Scripted().Asked().back().Text, QStringLiteral("The file was not found."));
  EXPECT_TRUE(RecentFiles().contains(second));

  // A file the form cannot take: the warning.
  Scripted().Answer(mrOk);
  Form->RecentFileClick(first);
  EXPECT_EQ(Scripted().Asked().back().Text, QStringLiteral("An error occurred while attempting to open the file."));

  // The eleventh file pushes out the oldest.
  for (int i = 0; i < 10; ++i) Form->AddRecentFile(File(QStringLiteral("f%1.txt").arg(i)));
  EXPECT_EQ(Form->FilesMenu()->Count(), 10);
  EXPECT_FALSE(RecentFiles().contains(second));
  EXPECT_EQ(Form->mnuRecentFiles->actions().size(), 10);
}

TEST_F(FrmDataFilesTest, DataChangedQuestion) {
  const TTaskDialogParams params = TFrmData::GetSaveChangesDialog(QStringLiteral("Save the project?"));
  EXPECT_EQ(params.Caption, QStringLiteral("Data Changed"));
  ASSERT_EQ(params.Buttons.size(), 4u);
  EXPECT_EQ(params.Buttons[0].Caption, QStringLiteral("Save File"));
  EXPECT_EQ(params.Buttons[0].Result, TFrmData::SaveAnswerSave);
  EXPECT_EQ(params.Buttons[2].Caption, QStringLiteral("Don't Save"));
  EXPECT_EQ(params.Buttons[3].Result, mrCancel);

  Scripted().Answer(mrCancel);
  EXPECT_FALSE(Form->QuerySaveChanges(QStringLiteral("Close?")));
  Scripted().Answer(static_cast<TModalResult>(TFrmData::SaveAnswerDontSave));
  EXPECT_TRUE(Form->QuerySaveChanges(QStringLiteral("Close?")));
  Scripted().Answer(static_cast<TModalResult>(TFrmData::SaveAnswerSave));
  Scripted().AnswerSave(QString());  // no data file: the name is asked, then cancelled
  EXPECT_FALSE(Form->QuerySaveChanges(QStringLiteral("Close?"))) << "not saved: the changes are not to be dropped";
  Scripted().Answer(static_cast<TModalResult>(TFrmData::SaveAnswerSave));
  Scripted().AnswerSave(File(QStringLiteral("saved.txt")));
  EXPECT_TRUE(Form->QuerySaveChanges(QStringLiteral("Close?")));
  Scripted().Reset();
  EXPECT_TRUE(Form->QuerySaveChanges(QStringLiteral("Close?"))) << "nothing changed: nothing asked";
}

// A whole-file stream reports its progress over the file's size when read
// and over the items when written.
TEST_F(FrmDataFilesTest, StreamFileProgress) {
  class TTestFile : public TFileData {
   public:
    QString GetDefaultExt() const override { return QStringLiteral("tst"); }
    QString GetFilter() const override { return QStringLiteral("Test|*.tst"); }
    QString VerifyString() const override { return QStringLiteral("Vesk Test File"); }
  } data;
  const QString file = File(QStringLiteral("a.tst"));
  Form->show();
  data.StreamInitialise(TFileMode::fmCreate, file);
  IUpdateUIPtr write = Form->StreamFile(rwWrite, data);
  EXPECT_EQ(Form->StatusMessage(), QStringLiteral("Saving Data File..."));
  write->Finalise();
  data.StreamFinalise(file);
  const int64_t size = QFileInfo(file).size();
  ASSERT_GT(size, 0);

  data.StreamInitialise(TFileMode::fmOpenRead, file);
  IUpdateUIPtr read = Form->StreamFile(rwRead, data);
  EXPECT_EQ(Form->StatusMessage(), QStringLiteral("Opening Data File..."));
  read->SetProgress(size);
  EXPECT_EQ(Form->ProgressBar->value(), 100);
  read->Finalise();
  data.StreamFinalise(file);
}

}  // namespace
