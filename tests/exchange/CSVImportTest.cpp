// Comma-separated import into an editable list: quoted fields, short and
// long lines, the heading line, the user's locale, malformed lines reported
// by number, and the import as one undo step.
#include <gtest/gtest.h>

#include <QFile>
#include <vector>

#include "core/Undo.h"
#include "exchange/FileImportCSV.h"
#include "tests/core/LocaleScope.h"
#include "tests/core/PointList.h"
#include "tests/support/RecordingUpdateUI.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace {

// Each test writes its own bytes to a file in a temporary folder, imports them, and then compares
// the rows of the list and the failed lines that Import leaves in Failed.
class CSVImport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The count is static and so outlives a test. LargeImportIsOneUndoStep compares it with an
    // absolute 1, which holds only if counting starts from zero here.
    TPointItem::Live = 0;
    Scripted().Reset();
  }
  // An answer still queued at this point means that a dialog the test counted on was not shown.
  void TearDown() override { EXPECT_TRUE(Scripted().AllAnswered()); }

  // Writes the same name each time, so a later case replaces the file of the one before. The local
  // QFile closes on return, which puts the bytes on disk before the importer opens the name.
  QString WriteFile(const QByteArray& Bytes) {
    const QString name = FDir.File(QStringLiteral("points.csv"));
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Bytes);
    return name;
  }
  // Imports Bytes into List; a warning about failed lines is expected when
  // some line fails.
  void Import(const QByteArray& Bytes, TPointList& List, bool Warned) {
    // The answer has to be queued before the import runs, because the warning is asked from inside
    // it.
    if (Warned) Scripted().Answer(mrOk);
    TFileImportCSV importer(WriteFile(Bytes), &List, nullptr);
    // Import returns true even when lines failed; failed lines show only in the warning and in
    // FailedLines.
    EXPECT_TRUE(importer.Import(UpdateUI));
    Failed = importer.FailedLines();
  }

  TTempDir FDir;
  std::shared_ptr<TRecordingUpdateUI> UpdateUI = std::make_shared<TRecordingUpdateUI>();
  std::vector<int> Failed;
};

// Failed holds line numbers counted from 1. Blank fields at the end of a line leave zeros ("4,,"
// gives 4, 0, 0), but a blank before a number fails the line ("1,,3"). A line with nothing in it,
// or only separators, is skipped without counting as failed.
TEST_F(CSVImport, LinesBecomeRows) {
  struct TCase {
    const char* Name;
    QByteArray Text;
    TRows Rows;
    std::vector<int> Failed;
  };
  const std::vector<TCase> cases{
      {"plain", "1.5,2,3\r\n4,5,6\r\n", {{1.5, 2, 3}, {4, 5, 6}}, {}},
      {"heading line", "x,y,z\n1,2,3\n", {{1, 2, 3}}, {}},
      {"heading with a byte-order mark", "\xEF\xBB\xBFX (m),Y (m),Elevation\r\n1,2,3\r\n", {{1, 2, 3}}, {}},
      {"short line leaves the rest unset", "1,2\r\n", {{1, 2, 0}}, {}},
      {"blank trailing fields", "1,2,\r\n4,,\r\n", {{1, 2, 0}, {4, 0, 0}}, {}},
      {"more fields than columns", "1,2,3,4,Pump station\r\n", {{1, 2, 3}}, {}},
      {"quoted fields", "\"1.5\",\"-2\", 3 \r\n\"4\",\"5\",\"6\"\r\n", {{1.5, -2, 3}, {4, 5, 6}}, {}},
      {"blank lines and empty rows", "\r\n1,2,3\r\n,,\r\n  \r\n4,5,6", {{1, 2, 3}, {4, 5, 6}}, {}},
      {"blank first field", ",2,3\r\n4,5,6\r\n", {{4, 5, 6}}, {1}},
      {"blank field before a number", "1,,3\r\n", {}, {1}},
      {"text in a field", "1,2,3\r\n4,abc,6\r\n7,8,9\r\n", {{1, 2, 3}, {7, 8, 9}}, {2}},
      {"unclosed quote", "\"1,2,3\r\n", {}, {1}},
      {"text after a closing quote", "\"1\"x,2,3\r\n", {}, {1}},
      {"a heading after the first line", "1,2,3\r\nx,y,z\r\n", {{1, 2, 3}}, {2}},
      {"a value the list refuses", "1,2,-1\r\n4,5,6\r\n", {{4, 5, 6}}, {1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPointList list;
    // The expected warning follows from the case itself: it is asked exactly when some line is
    // listed as failed.
    Import(c.Text, list, !c.Failed.empty());
    EXPECT_EQ(list.Rows(), c.Rows);
    EXPECT_EQ(Failed, c.Failed);
    Scripted().Reset();
  }
}

TEST_F(CSVImport, FailedLinesAreReportedByNumber) {
  TPointList list;
  list.AddPoint(9, 9, 9);
  Import("x,y,z\r\n1,2,3\r\n1,two,3\r\n4,5,6\r\n,5,6\r\n", list, true);
  EXPECT_EQ(list.Rows(), (TRows{{9, 9, 9}, {1, 2, 3}, {4, 5, 6}})) << "rows follow the list's last";
  const auto asked = Scripted().Asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Type, mtWarning);
  EXPECT_EQ(asked[0].Text, QStringLiteral("2 line(s) of %1 could not be read and were not imported: line 3, 5.")
                               .arg(FDir.File(QStringLiteral("points.csv"))));
  // The progress display is closed although lines failed.
  EXPECT_TRUE(UpdateUI->Finalised);
}

// With a decimal comma the fields are separated by semicolons; quotes keep a
// comma inside a field either way.
TEST_F(CSVImport, NumbersAndSeparatorsOfTheUsersLocale) {
  struct TCase {
    const char* Name;
    TLocaleCase Locale;
    QByteArray Text;
    TRows Rows;
    std::vector<int> Failed;
  };
  const std::vector<TCase> cases{
      {"decimal comma", kGerman, "1,5;2;3\r\n\"4,25\";5;6\r\n", {{1.5, 2, 3}, {4.25, 5, 6}}, {}},
      {"point in a comma locale", kGerman, "1.5;2;3\r\n", {}, {1}},
      {"commas between fields in a comma locale", kGerman, "1,5,2,3\r\n", {}, {1}},
      {"quoted comma in a point locale", kEnglish, "\"1,5\",2,3\r\n", {}, {1}},
      {"point locale", kEnglish, "1.5,2,3\r\n", {{1.5, 2, 3}}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLocaleScope scope(c.Locale.Decimal, c.Locale.Thousand);
    // Set after the scope, from the same decimal separator: a comma cannot both mark decimals and
    // part the fields.
    FormatSettings().ListSeparator = c.Locale.Decimal == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');
    TPointList list;
    Import(c.Text, list, !c.Failed.empty());
    EXPECT_EQ(list.Rows(), c.Rows);
    EXPECT_EQ(Failed, c.Failed);
    Scripted().Reset();
  }
}

// An empty line splits into one empty field, not into none. A doubled quote inside quotes stands
// for one quote, and blanks around a quoted field are dropped. When the split fails, the fields
// are not looked at.
TEST_F(CSVImport, SplitsQuotedFields) {
  struct TCase {
    QString Line;
    bool Split;
    QStringList Fields;
  };
  const std::vector<TCase> cases{
      {QStringLiteral("a,b,c"), true, {"a", "b", "c"}},
      {QStringLiteral("a,,"), true, {"a", "", ""}},
      {QStringLiteral(""), true, {""}},
      {QStringLiteral("\"a,b\",c"), true, {"a,b", "c"}},
      {QStringLiteral("\"say \"\"hi\"\"\",x"), true, {"say \"hi\"", "x"}},
      {QStringLiteral("  \"a\"  ,b"), true, {"a", "b"}},
      {QStringLiteral("\"a"), false, {}},
      {QStringLiteral("\"a\"b,c"), false, {}},
  };
  for (const TCase& c : cases) {
    std::vector<QString> fields;
    EXPECT_EQ(TFileImportCSV::SplitFields(c.Line, QLatin1Char(','), fields), c.Split) << c.Line.toStdString();
    if (c.Split) {
      EXPECT_EQ(QStringList(fields.begin(), fields.end()), c.Fields) << c.Line.toStdString();
    }
  }
}

// 100,000 rows imported through the list's import as one undo step; an
// import that renumbered or searched the list per row would not finish in
// the test's time.
TEST_F(CSVImport, LargeImportIsOneUndoStep) {
  constexpr int count = 100000;
  QByteArray text = "Easting,Northing,Elevation\r\n";
  for (int i = 0; i < count; ++i) text += QByteArray::number(i) + ',' + QByteArray::number(2 * i) + ",1.25\r\n";
  TPointList list;
  // This row is there before the import, so the test can tell replacing from appending and has
  // something for the undo to bring back.
  list.AddPoint(-1, -1, -1);
  TFileImportCSV importer(WriteFile(text), &list, nullptr);
  TUndoRedo undo;
  undo.Add(list.ImportData(ImportActionDeleteWithUndo, importer, nullptr, UpdateUI, &undo));
  // Exactly the imported rows: the row added before is gone from the list, but the undo step can
  // still restore it.
  ASSERT_EQ(list.Count(), count);
  // The last row comes from i = 99,999 and reads 99999, 199998, 1.25.
  EXPECT_EQ(list.At(count - 1)->Values(), (std::vector<double>{count - 1, 2.0 * (count - 1), 1.25}));
  // Progress is counted in bytes of the file, so the last value reported equals its full size.
  EXPECT_EQ(UpdateUI->Progress.back(), text.size());
  EXPECT_EQ(undo.UndoStack().Count(), 1);
  undo.DoUndo();
  EXPECT_EQ(list.Rows(), (TRows{{-1, -1, -1}}));
  EXPECT_EQ(TPointItem::Live, 1) << "the imported points are freed when the import is undone";
}

}  // namespace
