/*
 * Runs a text importer over small files written to a temporary folder and checks what reaches the
 * list, which lines fail and what the user and the progress reporter are told. Bytes go through a
 * file to the importer, which passes each field to an in-memory list as text. Dialogs are answered
 * from a script shared by the whole process, so an answer has to be queued before the import that
 * asks for it. Two tests subclass the list or the importer, to count a very large import and to
 * make reading fail.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <atomic>
#include <map>

#include "core/Exceptions.h"
#include "core/FileImportText.h"
#include "tests/support/RecordingUpdateUI.h"
#include "core/IList.h"
#include "core/SysUtils.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace {

// A list of records of three number fields. A field given the text "-1"
// refuses it, as a list refuses a value out of range.
class TRecordList : public IListEdit {
 public:
  // The outer index is the record and the inner one the field, both from 0, while StringToData
  // takes its record number from 1.
  std::vector<std::vector<QString>> Records;
  int Fields = 3;

  void StringToData(int Index, int DataIndex, const QString& DataString) override {
    // One past the last record is allowed, as that is how a record is added: with two records
    // held, 3 appends and 4 throws.
    if (Index < 1 || Index > GetCount() + 1) throw EVesk(QStringLiteral("no such record"));
    if (Index == GetCount() + 1) Records.emplace_back(static_cast<size_t>(Fields));
    // The new record already stands when the value is refused, so a refusal leaves a partly filled
    // record behind. The test of failed lines therefore also needs the importer to see that no
    // such record remains.
    if (DataString == QLatin1String("-1")) throw EConvertError(QStringLiteral("out of range"));
    Records[static_cast<size_t>(Index - 1)][static_cast<size_t>(DataIndex)] = DataString;
  }
  int FieldCount() const override { return Fields; }
  int GetCount() const override { return static_cast<int>(Records.size()); }
  void RemoveAll(const TIndexValid& Valid) override {
    // Going from the end keeps the indices still to be visited right after an erase. Valid gets an
    // index from 0, and without a Valid every record goes.
    for (int i = GetCount() - 1; i >= 0; --i)
      if (!Valid || Valid(i)) Records.erase(Records.begin() + i);
  }

  // The rest is not used by an import.
  void Delete(int64_t) override {}
  QString Descriptor() const override { return QStringLiteral("Records"); }
  TObject* GetObject() override { return nullptr; }
  bool HasData() const override { return !Records.empty(); }
  bool Insert(int) override { return false; }
  bool Supports(TDataListFunction) const override { return true; }
  QStringList DataHeadings() const override { return {}; }
  QString DataToString(int, int) override { return {}; }
  QString GetDataHeading(int) const override { return {}; }
  bool InsertRecord(int) override { return false; }
  bool MonitorDataChanged() const override { return false; }
  void ClipboardCopy() override {}
  TUndoPtr ClipboardPaste(int, const QString&, const TOnUndo&) override { return nullptr; }
  QString ClipboardString() override { return {}; }
  int DataImportAction() override { return ImportActionAppend; }
  void EditDataFormats() override {}
  void ExportASCII(const QString&) override {}
  void ExportCSV(const QString&) override {}
  bool GetDataChanged() const override { return false; }
  QString GetDescription() const override { return {}; }
  IUndoPtr GetUndo(int, int, const TOnUndo&) override { return nullptr; }
  TUndoPtr GetUndoDeleteAll(bool, const TOnUndo&, const TIndexValid&) override { return nullptr; }
  TUndoPtr ImportData(int, IImportData&, const TOnUndo&, const IUpdateUIPtr&, TUndoRedo*) override {
    return nullptr;
  }
  void Print() override {}
  void SetDataChanged(bool) override {}
  void SetDescription(const QString&) override {}
};


// Counts the records it is given and keeps none (a million of them).
class TCountList final : public TRecordList {
 public:
  void StringToData(int Index, int DataIndex, const QString&) override {
    // Only the first field of the next record counts, so a line of three fields adds one and not
    // three.
    if (Index == Count + 1 && DataIndex == 0) ++Count;
  }
  int GetCount() const override { return Count; }
  int Count = 0;
};

using TRecords = std::vector<std::vector<QString>>;

}  // namespace

// Each test gets a new fixture, so the list, the reporter and the failed lines start empty; only
// the dialog script outlives a test and has to be reset.
class FileImportText : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }
  void TearDown() override { EXPECT_TRUE(Scripted().AllAnswered()); }

  QString WriteFile(const QByteArray& bytes) {
    const QString name = FDir.File(QStringLiteral("points.txt"));
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The file is closed as it leaves scope here, so its bytes are written out before an importer
    // opens it.
    return name;
  }
  // Imports the text and answers the records; Warned says whether the
  // failed lines were reported.
  bool Import(const QByteArray& bytes, bool Warned = false) {
    const QString name = WriteFile(bytes);
    // TearDown wants every answer used, so Warned also makes the test fail if no dialog appears.
    if (Warned) Scripted().Answer(mrOk);
    TFileImportText importer(name, &List, nullptr);
    const bool ok = importer.Import(UpdateUI);
    Failed = importer.FailedLines();
    return ok;
  }

  TTempDir FDir;
  TRecordList List;
  std::shared_ptr<TRecordingUpdateUI> UpdateUI = std::make_shared<TRecordingUpdateUI>();
  std::vector<int> Failed;
};

TEST_F(FileImportText, OneRecordALineAfterTheLastRecord) {
  List.Records = {{"0", "0", "0"}};
  // Mixes the three line ends (CR LF, LF and CR alone) with tabs and runs of blanks; the 10 is a
  // fourth field and is dropped without failing its line.
  const QByteArray text = "1 2 3\r\n4\t5   6\n7 8 9 10\r11 12 13";
  EXPECT_TRUE(Import(text));
  EXPECT_EQ(List.Records, (TRecords{{"0", "0", "0"}, {"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"11", "12", "13"}}));
  EXPECT_TRUE(Failed.empty());
  EXPECT_EQ(UpdateUI->Status.value(0), QStringLiteral("Importing: ") + FDir.File(QStringLiteral("points.txt")));
  EXPECT_EQ(UpdateUI->Max, text.size());
  EXPECT_EQ(UpdateUI->Progress.back(), text.size());
  EXPECT_TRUE(std::is_sorted(UpdateUI->Progress.begin(), UpdateUI->Progress.end()));
  EXPECT_TRUE(UpdateUI->Finalised);
}

TEST_F(FileImportText, ALineEndEndsTheRecord) {
  // Field 2 of the first line is missing (with a blank before the line end):
  // it stays unset instead of taking 4 from the next line.
  EXPECT_TRUE(Import("1 2 \r\n4 5 6\r\n"));
  EXPECT_EQ(List.Records, (TRecords{{"1", "2", ""}, {"4", "5", "6"}}));
}

TEST_F(FileImportText, AFailedLineStoresNothingAndIsReported) {
  // A sign after a sign is no number: "+-6e2" once read as -600.
  EXPECT_TRUE(Import("x y z\r\n1 2 3\r\n4 abc 6\r\n7 8 -1\r\n1.5e2 -0.25 +3\r\n+-6e2 1 2\r\n", true));
  // What is stored is the number written anew, not the text of the file: 1.5e2 becomes 150 and +3
  // becomes 3.
  EXPECT_EQ(List.Records, (TRecords{{"1", "2", "3"}, {"150", "-0.25", "3"}}));
  EXPECT_EQ(Failed, (std::vector<int>{1, 3, 4, 6}));
  const auto asked = Scripted().Asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Type, mtWarning);
  EXPECT_TRUE(asked[0].Text.contains(QStringLiteral("1, 3, 4, 6"))) << asked[0].Text.toStdString();
}

TEST_F(FileImportText, BlankLinesAndTheEndOfFileMark) {
  // The literal is split after \x1a because the 7 would otherwise be read as another hex digit.
  // Nothing behind that byte is imported.
  EXPECT_TRUE(Import("\r\n1 2 3\r\n   \t\r\n\r\n4 5 6\r\n\x1a" "7 8 9\r\n"));
  EXPECT_EQ(List.Records, (TRecords{{"1", "2", "3"}, {"4", "5", "6"}}));
  EXPECT_TRUE(Failed.empty());
}

TEST_F(FileImportText, NumbersUseThePointWhateverTheLocale) {
  TDecimalSeparatorScope comma(QLatin1Char(','));
  EXPECT_TRUE(Import("1.5 2 3\r\n1,5 2 3\r\n", true));
  // Stored in the program's general number form.
  EXPECT_EQ(List.Records, (TRecords{{"1,5", "2", "3"}}));
  EXPECT_EQ(Failed, std::vector<int>{2});
}

TEST_F(FileImportText, AFileThatCannotBeOpened) {
  Scripted().Answer(mrOk);
  TFileImportText importer(FDir.File(QStringLiteral("missing.txt")), &List, nullptr);
  EXPECT_FALSE(importer.Import(UpdateUI));
  const auto asked = Scripted().Asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Text, QStringLiteral("The file could not be accessed; please ensure that it is not open."));
  EXPECT_EQ(asked[0].Type, mtError);
  EXPECT_TRUE(List.Records.empty());
  EXPECT_FALSE(UpdateUI->Finalised);
}

TEST_F(FileImportText, AnErrorWhileReadingReachesTheCallerAfterTheReporterIsFinalised) {
  // An importer whose reading of a line fails.
  class TBrokenImport final : public TFileImportText {
   public:
    using TFileImportText::TFileImportText;
    // Unlike the EConvertError of a refused field, which only marks its line as failed, this one
    // has to end the import.
    bool ImportLine(int, IListEdit&) override { throw EReadError(QStringLiteral("broken")); }
  };
  TBrokenImport importer(WriteFile("1 2 3\r\n"), &List, nullptr);
  EXPECT_THROW(importer.Import(UpdateUI), EReadError);
  EXPECT_TRUE(UpdateUI->Finalised);
}

// A file of a million lines tells its progress once per percent of its
// bytes, not once per line, ending at its size; a cancel stops it at the next
// line, the reporter finalised.
TEST_F(FileImportText, ProgressIsToldOncePerPercentAndACancelStopsAtTheNextLine) {
  QByteArray text;
  text.reserve(10000000);
  // Six bytes a line make 6,000,000 bytes, so one percent is 60,000 bytes or 10,000 lines.
  for (int i = 0; i < 1000000; ++i) text += "1 2 3\n";
  const QString name = WriteFile(text);
  TCountList counted;
  TFileImportText importer(name, &counted, nullptr);
  EXPECT_TRUE(importer.Import(UpdateUI));
  EXPECT_EQ(counted.Count, 1000000);
  EXPECT_LE(UpdateUI->Progress.size(), 101u);
  EXPECT_GE(UpdateUI->Progress.size(), 100u);
  EXPECT_TRUE(std::is_sorted(UpdateUI->Progress.begin(), UpdateUI->Progress.end()));
  EXPECT_EQ(UpdateUI->Progress.back(), text.size());

  std::atomic<bool> cancel{false};
  auto progress = std::make_shared<TRecordingUpdateUI>();
  progress->OnProgress = [&](int64_t Position) {
    if (Position >= text.size() / 4) cancel = true;
  };
  TCountList stopped;
  TFileImportText cancelled(name, &stopped, nullptr);
  cancelled.SetCancel(&cancel);
  EXPECT_THROW(cancelled.Import(progress), ECancelled);
  EXPECT_EQ(progress->Finalised, 1);
  EXPECT_GT(stopped.Count, 250000 - 10);
  // Progress comes once per percent, so the cancel may be set up to 10,000 lines after the quarter
  // mark; hence 260,000 as the upper bound.
  EXPECT_LT(stopped.Count, 260000) << "it stops at the line after the cancel";
}
