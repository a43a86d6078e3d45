// The pond volume-tonnage table: the lookup against numpy, the row texts in
// the user's locale (the CSV export read back by Python's csv module under a
// decimal comma), paste with its undo and redo, cells, and the stored form.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <cmath>
#include <random>
#include <vector>

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/Stream.h"
#include "deposition/run/FormatPondDefinedVol.h"
#include "deposition/run/PondDefinedVol.h"
#include "deposition/run/UndoPondDefinedVol.h"
#include "tests/core/LocaleScope.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace PondDefinedVolTest {

using TRows = std::vector<std::pair<double, double>>;

// Replaces the whole table. Each pair is tonnage first, then volume, and rows keep the order
// given; the table takes ownership of the new row objects.
void SetRows(TListPondDefinedVol& Table, const TRows& Rows) {
  Table.RemoveAll(nullptr);
  for (auto [tonnage, volume] : Rows) Table.Add(std::make_unique<TPondDefinedVol>(tonnage, volume));
}

// Copies the rows out as pairs, so one EXPECT_EQ checks count, order and exact values together.
// GetRow counts from 0, unlike the cell calls FieldToString and StringToField, which count rows
// from 1.
TRows Rows(const TListPondDefinedVol& Table) {
  TRows rows;
  for (int i = 0; i < Table.Count(); ++i) rows.emplace_back(Table.GetRow(i)->Tonnage, Table.GetRow(i)->PondVol);
  return rows;
}

// The table is not const here because StreamData serves both directions, chosen by rwWrite or
// rwRead. The bytes are copied into the result before the local stream goes away.
QByteArray Stored(TListPondDefinedVol& Table, TFileVersion Version) {
  TMemoryStream stream;
  Table.StreamData(rwWrite, Version, stream, nullptr);
  return QByteArray(reinterpret_cast<const char*>(stream.Bytes().data()), static_cast<qsizetype>(stream.Size()));
}

// 17 significant digits bring a double back unchanged from text, so numpy works on exactly the
// numbers the table holds.
QByteArray Number(double Value) { return QByteArray::number(Value, 'g', 17); }

TEST(PondDefinedVol, NewTable) {
  TListPondDefinedVol table;
  EXPECT_EQ(table.MaxIterations(), 20);
  EXPECT_EQ(table.ToleranceVol(), 1000.0);
  EXPECT_EQ(table.ToleranceElev(), 0.01);
  // NaN marks an elevation not yet tried. It equals nothing, itself included, so EXPECT_EQ could
  // not check it.
  EXPECT_TRUE(std::isnan(table.PondElev()));
  EXPECT_TRUE(table.Converged());
  EXPECT_EQ(table.FieldHeadings(), (QStringList{"Tonnage", "Pond Volume"}));
  // Columns count from 0, so 2 is the first one past the two headings and gives an empty text.
  EXPECT_EQ(table.GetColHeading(2), QString());
  EXPECT_EQ(table.GetPondVol(123), 0.0);

  // The finder of the pond elevation: keys are volume differences, target
  // 0, a step of 1 from the first guess.
  table.SetMaxIterations(3);
  const IInterpolatePtr finder = table.GetInterpolate(1249.5);
  EXPECT_EQ(finder->GetTargetValue(), 0.0f);
  EXPECT_EQ(finder->GetValue(), 1249.5);
  // One pair alone cannot be interpolated, so the next value is the last one plus the step: 1249.5
  // + 1 = 1250.5.
  finder->AddData(-500, 1249.5);
  EXPECT_EQ(finder->GetValue(), 1250.5);
  // The third GetValue with the limit at 3; its result is not needed, only that the finder then
  // reports NotConverging.
  finder->GetValue();
  EXPECT_TRUE(finder->NotConverging());
}

// Each table goes to Python as one input line and comes back as one line of results, matched by
// position. tables[k], queries[k] and lines[k] must therefore stay in step.
TEST(PondDefinedVol, LookupAgreesWithNumpyInterp) {
  const QString python = PythonWith("numpy");
  if (python.isEmpty()) GTEST_SKIP() << "python3-numpy is not installed; scripts/install-deps.sh --test installs it";
  // The fixed seed gives the same tables and queries on each run, so a failure can be repeated.
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> unit(0, 1);
  // The second table has a single row: with no segment to interpolate on, each query must give its
  // volume, 25.
  std::vector<TRows> tables = {{{0, 0}, {100, 50}, {300, 90}}, {{10, 25}}};
  TRows grown;
  double tonnage = 1e5 * unit(random);
  for (int i = 0; i < 12; ++i) {
    grown.emplace_back(tonnage, 1e6 * unit(random));
    // The added 1 keeps tonnages strictly rising even when the random part is 0; numpy.interp
    // needs rising x values to give a meaningful result.
    tonnage += 1 + 1e5 * unit(random);
  }
  tables.push_back(grown);
  std::vector<std::vector<double>> queries = {{200, -5, 400, 0, 100, 300, 150}, {-1, 10, 1e9}, {}};
  // Spreads the queries from -1e5 to 1e5 past the final tonnage, which itself lies beyond the last
  // row, so both ends outside the table can be hit as well as the segments.
  for (int i = 0; i < 60; ++i) queries[2].push_back(-1e5 + (tonnage + 2e5) * unit(random));
  for (auto [t, v] : grown) queries[2].push_back(t);  // exactly on the rows

  QByteArray input;
  for (size_t k = 0; k < tables.size(); ++k) {
    // Builds lines such as "0,0 100,50 300,90 ;200 -5 400 ...": a comma inside a row, spaces
    // between rows, and a semicolon before the queries. The script splits on the same marks.
    for (auto [t, v] : tables[k]) input += Number(t) + ',' + Number(v) + ' ';
    input += ';';
    for (double q : queries[k]) input += Number(q) + ' ';
    input += '\n';
  }
  const char* script = R"(
import sys, numpy
for line in sys.stdin:
    rows, queries = line.split(';')
    rows = [tuple(map(float, r.split(','))) for r in rows.split()]
    xp = [r[0] for r in rows]; fp = [r[1] for r in rows]
    print(' '.join(repr(float(v)) for v in numpy.interp([float(q) for q in queries.split()], xp, fp)))
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script)}, input);
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QStringList lines = result.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // An ASSERT, since the loop below indexes lines by table and a short output would run past the
  // end.
  ASSERT_EQ(lines.size(), static_cast<int>(tables.size()));
  for (size_t k = 0; k < tables.size(); ++k) {
    TListPondDefinedVol table;
    SetRows(table, tables[k]);
    const QStringList expected = lines[static_cast<int>(k)].split(QLatin1Char(' '));
    ASSERT_EQ(expected.size(), static_cast<int>(queries[k].size()));
    for (size_t i = 0; i < queries[k].size(); ++i) {
      const double e = expected[static_cast<int>(i)].toDouble();
      // The tolerance is relative above 1 and absolute below it: an expected 500000 allows 0.0005,
      // an expected 0 allows 1e-9.
      EXPECT_NEAR(table.GetPondVol(queries[k][i]), e, 1e-9 * std::max(1.0, std::fabs(e))) << k << " at " << queries[k][i];
    }
  }
  // The hand values.
  TListPondDefinedVol table;
  SetRows(table, tables[0]);
  // 200 is halfway from 100 to 300, so the volume is 50 + 0.5 * (90 - 50) = 70. Outside the rows
  // the lookup holds the end volumes, 0 and 90, and does not extrapolate.
  EXPECT_EQ(table.GetPondVol(200), 70);
  EXPECT_EQ(table.GetPondVol(-5), 0);
  EXPECT_EQ(table.GetPondVol(400), 90);
}

TEST(PondDefinedVol, RowTexts) {
  TPondDefinedVol row(12345.5, 678.25);
  EXPECT_EQ(row.GetCoOrd(), (TCoOrd{12345.5, 678.25, 0}));
  struct TCase {
    TLocaleCase Locale;
    const char* ASCII;
    const char* CSV;
    const char* Text;
    QStringList Print;
  };
  // Only the printed form groups thousands. The CSV separator turns into a semicolon when the
  // decimal mark is a comma, while the tab-separated text needs no such change. GetText drops the
  // trailing zeros that the fixed four decimals add.
  const TCase cases[] = {
      {kEnglish, "12345.5000\t678.2500", "12345.5000,678.2500", "12345.5\t678.25", {"12,345.500", "678.250"}},
      {kGerman, "12345,5000\t678,2500", "12345,5000;678,2500", "12345,5\t678,25", {"12.345,500", "678,250"}},
  };
  for (const TCase& c : cases) {
    const TLocaleScope scope(c.Locale.Decimal, c.Locale.Thousand);
    EXPECT_EQ(row.ASCIIText(), c.ASCII) << c.Locale.Name;
    EXPECT_EQ(row.CSVText(), c.CSV) << c.Locale.Name;
    EXPECT_EQ(row.GetText(), c.Text) << c.Locale.Name;
    EXPECT_EQ(row.PrintText(), c.Print) << c.Locale.Name;
    EXPECT_EQ(row.ClipboardString(), QString::fromLatin1(c.ASCII) + "\r\n") << c.Locale.Name;
  }
}

TEST(PondDefinedVol, CSVExportReadsBackUnderADecimalComma) {
  const QString python = PythonWith("csv");
  if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
  const TLocaleScope german(kGerman.Decimal, kGerman.Thousand);
  TListPondDefinedVol table;
  // The fractions are exact in binary and fit the four decimals of the export, so the values read
  // back can be compared with EXPECT_EQ.
  const TRows rows = {{0, 0}, {1500.25, 10000.5}, {123456.75, 98765.125}};
  SetRows(table, rows);
  TTempDir dir;
  table.ExportCSV(dir.File(QStringLiteral("pond.csv")));
  // Read as spreadsheets of decimal-comma locales write it: fields between
  // semicolons, so the comma of a number never splits a field.
  const char* script = R"(
import csv, sys
with open(sys.argv[1], newline='') as f:
  for row in csv.reader(f, delimiter=';'):
    print(len(row), ' '.join(repr(float(v.replace(',', '.'))) for v in row))
)";
  const TProgramResult result =
      RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script), dir.File(QStringLiteral("pond.csv"))});
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QStringList lines = result.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  for (int i = 0; i < 3; ++i) {
    const QStringList fields = lines[i].split(QLatin1Char(' '));
    // Three fields per line: the script prints the column count, then the two values, as in "2
    // 1500.25 10000.5".
    ASSERT_EQ(fields.size(), 3) << i;
    EXPECT_EQ(fields[0], "2") << i;
    EXPECT_EQ(fields[1].toDouble(), rows[static_cast<size_t>(i)].first) << i;
    EXPECT_EQ(fields[2].toDouble(), rows[static_cast<size_t>(i)].second) << i;
  }
}

TEST(PondDefinedVol, PasteUndoAndRedo) {
  TListPondDefinedVol table;
  SetRows(table, {{1, 2}, {3, 4}});
  // The flag is global, so it is cleared before each paste; otherwise a change made earlier would
  // satisfy the check.
  ModelDataChanged = false;
  struct TCase {
    const char* Name;
    QString Text;
    std::pair<double, double> After;
  };
  // A missing or unreadable value leaves its field alone: "12.5" keeps the volume 4. Even a paste
  // that changes nothing returns an undo item and sets the changed flag.
  const TCase cases[] = {
      {"both values", QStringLiteral("12.5\t678"), {12.5, 678}},
      {"tonnage alone", QStringLiteral("12.5"), {12.5, 4}},
      {"no number", QStringLiteral("x\ty"), {3, 4}},
  };
  for (const TCase& c : cases) {
    TPondDefinedVol& row = *table.GetRow(1);
    row.Tonnage = 3;
    row.PondVol = 4;
    QString text = c.Text;
    const TUndoPtr undo = row.ClipboardPaste(true, text, nullptr);
    EXPECT_EQ(std::make_pair(row.Tonnage, row.PondVol), c.After) << c.Name;
    ASSERT_NE(undo, nullptr) << c.Name;
    EXPECT_TRUE(ModelDataChanged) << c.Name;
    ModelDataChanged = false;
    EXPECT_TRUE(undo->Dependent(&row) && undo->Dependent(&table)) << c.Name;
    EXPECT_FALSE(undo->Dependent(table.GetRow(0))) << c.Name;
    EXPECT_TRUE(undo->GetDisposeData().empty()) << c.Name;
    // Undo restores the old values and returns its counterpart, whose own Undo puts the pasted
    // values back.
    const IUndoPtr redo = undo->Undo();
    EXPECT_EQ(std::make_pair(row.Tonnage, row.PondVol), std::make_pair(3.0, 4.0)) << c.Name;
    ASSERT_NE(redo, nullptr) << c.Name;
    redo->Undo();
    EXPECT_EQ(std::make_pair(row.Tonnage, row.PondVol), c.After) << c.Name;
  }
  // Without asking for one there is no undo item.
  QString text = QStringLiteral("7 8");
  EXPECT_EQ(table.GetRow(0)->ClipboardPaste(false, text, nullptr), nullptr);
  EXPECT_EQ(Rows(table)[0], std::make_pair(7.0, 8.0));

  // The list's paste: the rows overwritten (after asking) and one appended,
  // one undo step for all.
  Scripted().Answer(mrOk);
  // Pasting starts at row index 1, which holds {3, 4} after the loop. The heading line is skipped,
  // 10 and 20 overwrite that row, and 30 and 40 become a new one. The answer must be queued before
  // this call.
  const TUndoPtr paste = table.ClipboardPaste(1, QStringLiteral("Tonnage\tPond Volume\n10\t20\n30\t40\n"), nullptr);
  EXPECT_EQ(Rows(table), (TRows{{7, 8}, {10, 20}, {30, 40}}));
  // The undone paste's redo holds the appended row until it is dropped.
  paste->Undo()->FreeData();
  EXPECT_EQ(Rows(table), (TRows{{7, 8}, {3, 4}}));
  Scripted().Reset();
  ModelDataChanged = false;
}

TEST(PondDefinedVol, CellsAndFormats) {
  const TLocaleScope english(kEnglish.Decimal, kEnglish.Thousand);
  TListPondDefinedVol table;
  table.Formats()->Tonnage().SetDecimals(1);
  table.Formats()->Volume().SetDecimals(0);
  SetRows(table, {{1234.56, 789.6}});
  // Rows count from 1 here and columns from 0. The formats round what is shown: 1234.56 at one
  // decimal gives 1,234.6, and 789.6 at none gives 790.
  EXPECT_EQ(table.FieldToString(1, 0), "1,234.6");
  EXPECT_EQ(table.FieldToString(1, 1), "790");
  // Reading past the last row or column gives an empty text and, unlike typing, appends nothing.
  EXPECT_EQ(table.FieldToString(2, 0), QString());
  EXPECT_EQ(table.FieldToString(1, 2), QString());
  // Typing into a row past the last appends rows up to it.
  table.StringToField(3, 1, QStringLiteral("2,500.5"));
  // The thousands separator is accepted on input, and 2500.5 is kept in full although the volume
  // format shows no decimals.
  EXPECT_EQ(Rows(table), (TRows{{1234.56, 789.6}, {0, 0}, {0, 2500.5}}));
  EXPECT_THROW(table.StringToField(1, 0, QStringLiteral("abc")), EConvertError);
  // A column that does not exist is ignored without an exception. The check below covers both this
  // call and the failed conversion before it: row 0 is unchanged.
  table.StringToField(1, 5, QStringLiteral("9"));
  EXPECT_EQ(Rows(table)[0], std::make_pair(1234.56, 789.6));

  Scripted().Reset();
  Scripted().Answer(mrOk);
  table.EditDataFormats();
  const std::vector<TAskedDialog> asked = Scripted().Asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Text, "Pond data formats can't be edited");
  EXPECT_EQ(asked[0].Type, mtInformation);
  Scripted().Reset();
}

TEST(PondDefinedVol, StoredForm) {
  TListPondDefinedVol table;
  // The values differ from a new table's defaults and from each other, so a field that is skipped
  // or swapped shows up in the bytes or after reading.
  table.SetDescription(QStringLiteral("P"));
  table.Formats()->Tonnage().SetDecimals(2);
  table.Formats()->Volume().SetDecimals(0);
  SetRows(table, {{100, 50}});
  table.SetMaxIterations(7);
  table.SetToleranceVol(250);
  table.SetToleranceElev(0.5);
  table.SetPondElev(1200);
  // Description (count, bytes); tonnage and volume formats (kind byte, then
  // the decimals: Int64 before 1.27, Int32 from it); row count; per row the
  // tonnage and the volume; visible and graphic flags; iterations (Int32);
  // volume and elevation tolerances (Doubles).
  const QByteArray tail = "01000000" "0000000000005940" "0000000000004940" "01" "00"
                          "07000000" "0000000000406f40" "000000000000e03f";
  // Numbers are stored lowest byte first: the count 1 is 01000000, and the double 100 ends in
  // 5940.
  EXPECT_EQ(Stored(table, TFileVersion::Create(1, 21)).toHex(),
            QByteArray("0100000050" "00" "0200000000000000" "00" "0000000000000000") + tail);
  const QByteArray current = Stored(table, TFileVersion::Create(1, 27));
  // Only the two decimals fields differ from 1.21, each shrinking from 8 bytes to 4; the tail is
  // the same.
  EXPECT_EQ(current.toHex(), QByteArray("0100000050" "00" "02000000" "00" "00000000") + tail);
  // Before 1.21 there is no table at all.
  EXPECT_TRUE(Stored(table, TFileVersion::Create(1, 20)).isEmpty());
  TListPondDefinedVol old;
  TMemoryStream none(std::vector<uint8_t>(current.begin(), current.end()));
  // The stream does hold bytes, yet a 1.20 read must take none of them, or whatever follows the
  // table in an old file would be read from the wrong place.
  old.StreamData(rwRead, TFileVersion::Create(1, 20), none, nullptr);
  EXPECT_EQ(none.Position(), 0);
  EXPECT_EQ(old.MaxIterations(), 20);

  // Reading replaces the rows; the trial elevation is not stored.
  TListPondDefinedVol back;
  SetRows(back, {{1, 1}, {2, 2}});
  TMemoryStream stream(std::vector<uint8_t>(current.begin(), current.end()));
  // The bytes were written at 1.27 and are read at the current version, so this holds only while
  // both share one layout.
  back.StreamData(rwRead, CurrentFileVersion(), stream, nullptr);
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(Rows(back), (TRows{{100, 50}}));
  EXPECT_EQ(back.GetDescription(), "P");
  EXPECT_EQ(back.Formats()->Tonnage().Decimals(), 2);
  EXPECT_EQ(back.MaxIterations(), 7);
  EXPECT_EQ(back.ToleranceVol(), 250);
  EXPECT_EQ(back.ToleranceElev(), 0.5);
  EXPECT_TRUE(std::isnan(back.PondElev()));
  // Writing the table again also covers what is not checked singly above, such as the volume
  // format and the two flags.
  EXPECT_EQ(Stored(back, CurrentFileVersion()), current);
}

}  // namespace PondDefinedVolTest
