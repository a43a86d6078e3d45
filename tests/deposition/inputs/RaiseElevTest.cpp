// Raise elevation tables: lift and elevation both ways (the table's own
// rows, numpy.interp on random tables), records that cannot place a lift,
// the column count of each table, interpolated records, pastes and their
// undo, the checks, the grid and the stored layouts at 1.22 and 1.23.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "core/Exceptions.h"
#include "deposition/inputs/ElevationsMinMax.h"
#include "deposition/inputs/FormatRaiseElev.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/RaiseElevUndo.h"
#include "geometry/DataNavigate.h"
#include "tests/core/LocaleScope.h"
#include "tests/deposition/inputs/InputsTestSupport.h"
#include "tests/support/ExternalProgram.h"

namespace RaiseElevTest {

// A table of one record per elevation row, with the given lift counts.
struct TTable {
  TTable(std::vector<int32_t> Counts, std::vector<std::vector<double>> Rows) {
    Table.SetIntervalCount(static_cast<int>(Counts.size()) + 1);
    for (size_t k = 0; k < Counts.size(); ++k) Table.Intervals->Items(static_cast<int>(k)) = Counts[k];
    for (const auto& row : Rows) static_cast<TRaiseElev*>(Table.Add())->Elevations = row;
  }
  TRaiseElev& Record(int Index) const { return *Table.Record(Index); }
  TListRaiseElev Table;
};

TEST(RaiseElev, LiftsAndElevations) {
  // Columns 100, 110, 115 with 10 and 5 lifts between them.
  TTable t({10, 5}, {{100, 110, 115}});
  const TRaiseElev& r = t.Record(0);
  struct TLift {
    int Lift;
    double Elevation;
  };
  // Lifts beyond the ends continue the end intervals' lines.
  for (const TLift& c : {TLift{0, 100}, {4, 104}, {10, 110}, {12, 112}, {15, 115}, {20, 120}, {-5, 95}})
    EXPECT_EQ(r.RaiseElevation(c.Lift), c.Elevation) << c.Lift;
  struct TIndex {
    double Elevation;
    int Lift;
  };
  for (const TIndex& c : {TIndex{104.5, 5}, {110, 10}, {112.2, 13}, {130, 30}, {100, 0}, {90, -10}})
    EXPECT_EQ(r.RaiseIndex(c.Elevation), c.Lift) << c.Elevation;
  EXPECT_EQ(t.Table.LiftEndIndex(), 15);
  EXPECT_EQ(r.IntervalIndex(10), 1);
  EXPECT_EQ(r.LiftCountBefore(1), 10);

  // The first lift reaching an elevation, over random elevations.
  std::mt19937_64 engine(43);
  std::uniform_real_distribution<double> within(100, 115);
  for (int i = 0; i < 200; ++i) {
    const double e = within(engine);
    const int lift = r.RaiseIndex(e);
    EXPECT_GE(r.RaiseElevation(lift), e - 1e-9) << e;
    EXPECT_LT(r.RaiseElevation(lift - 1), e) << e;
  }
}

TEST(RaiseElev, LiftElevationsAgreeWithNumpyInterp) {
  const QString python = PythonWith("numpy");
  if (python.isEmpty()) GTEST_SKIP() << "python3-numpy is not installed; scripts/install-deps.sh --test installs it";
  std::mt19937_64 engine(112);
  std::uniform_int_distribution<int> columns(2, 7), lifts(1, 25);
  std::uniform_real_distribution<double> rise(0.5, 12);
  std::vector<std::unique_ptr<TTable>> tables;
  QJsonArray cases;
  for (int c = 0; c < 25; ++c) {
    const int n = columns(engine);
    std::vector<int32_t> counts;
    std::vector<double> elevations{90 + rise(engine)};
    QJsonArray xs{0}, ys{elevations[0]};
    int sum = 0;
    for (int k = 1; k < n; ++k) {
      counts.push_back(lifts(engine));
      sum += counts.back();
      elevations.push_back(elevations.back() + rise(engine));
      xs.append(sum);
      ys.append(elevations.back());
    }
    tables.push_back(std::make_unique<TTable>(counts, std::vector<std::vector<double>>{elevations}));
    cases.append(QJsonArray{xs, ys, sum});
  }
  const char* script = R"(
import json, sys
import numpy as np
print(json.dumps([list(np.interp(np.arange(end + 1), x, y)) for x, y, end in json.load(sys.stdin)]))
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script)},
                                           QJsonDocument(cases).toJson(QJsonDocument::Compact));
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QJsonArray expected = QJsonDocument::fromJson(result.Output.toUtf8()).array();
  ASSERT_EQ(expected.size(), static_cast<qsizetype>(tables.size()));
  for (size_t c = 0; c < tables.size(); ++c) {
    const QJsonArray elevations = expected[static_cast<qsizetype>(c)].toArray();
    ASSERT_EQ(elevations.size(), tables[c]->Table.LiftEndIndex() + 1);
    for (int lift = 0; lift < elevations.size(); ++lift)
      EXPECT_NEAR(tables[c]->Record(0).RaiseElevation(lift), elevations[lift].toDouble(), 1e-9) << c << " " << lift;
  }
}

TEST(RaiseElev, RecordsThatCannotPlaceALift) {
  // A lift count of 0, a stored record shorter than the lift counts, a
  // record in no table: no lift elevation (never a division by zero or a
  // read past the elevations).
  TTable t({10, 5, 0}, {{100, 110, 115, 115}, {100, 110}});
  const TRaiseElev& full = t.Record(0);
  EXPECT_EQ(full.RaiseElevation(5), 105);
  EXPECT_EQ(full.RaiseElevation(12), 112);
  EXPECT_TRUE(std::isnan(full.RaiseElevation(16))) << "beyond the end, in the interval without lifts";
  EXPECT_EQ(full.RaiseIndex(115), 15);
  EXPECT_EQ(full.RaiseIndex(120), 15) << "the first lift of the interval without lifts";
  const TRaiseElev& shorter = t.Record(1);
  EXPECT_EQ(shorter.RaiseElevation(3), 103);
  EXPECT_TRUE(std::isnan(shorter.RaiseElevation(12))) << "no upper column in this record";
  EXPECT_EQ(shorter.RaiseIndex(200), 100);
  const TRaiseElev alone;
  EXPECT_TRUE(std::isnan(alone.RaiseElevation(0)));
  EXPECT_EQ(alone.RaiseIndex(50), 0);
  // A level interval: its first lift reaches its elevation; nothing above it
  // is ever reached.
  TTable level({4}, {{100, 100}});
  EXPECT_EQ(level.Record(0).RaiseIndex(100), 0);
  EXPECT_EQ(level.Record(0).RaiseIndex(101), std::numeric_limits<int>::max());

  // A lift count of 0 or below leaves its interval without lifts: refused
  // by the check before a run.
  for (int count : {0, -5}) {
    SCOPED_TRACE(count);
    TTable checked({10, count}, {{100, 110, 115}});
    TVerifyNode tree;
    EXPECT_EQ(checked.Table.Verify(nullptr, tree), 2);
    const TVerifyNode& root = *tree.Children[0];
    ASSERT_GE(root.Children.size(), 1u);
    EXPECT_EQ(root.Children[0]->Text, QStringLiteral("Raise increments must be greater than zero"));
    EXPECT_EQ(root.Children[0]->Data->DataType(), 500);
  }
}

TEST(RaiseElev, ColumnCountBelongsToEachTable) {
  TTable a({10}, {{100, 120}, {50, 60}});
  a.Table.DefaultData.Intervals = 3;
  a.Table.SetDataChanged(false);
  a.Table.SetIntervalCount(1);
  a.Table.SetIntervalCount(2);
  EXPECT_EQ(a.Table.IntervalCount(), 2);
  EXPECT_FALSE(a.Table.GetDataChanged()) << "a count refused or unchanged changes nothing";
  a.Table.SetIntervalCount(4);
  EXPECT_EQ(a.Table.IntervalCount(), 4);
  // Every record gained columns: the table is changed (the project is
  // offered for saving and the vectors are made again).
  EXPECT_TRUE(a.Table.GetDataChanged());
  EXPECT_EQ(a.Table.Intervals->ToVector(), (std::vector<int32_t>{10, 3, 3}));
  EXPECT_EQ(a.Record(0).Elevations, (std::vector<double>{100, 120, 120, 120}));
  EXPECT_EQ(a.Record(1).Elevations, (std::vector<double>{50, 60, 60, 60}));
  EXPECT_EQ(a.Table.DataHeadings(), (QStringList{"El. 1", "El. 2", "El. 3", "El. 4"}));
  EXPECT_EQ(a.Table.FieldCount(), 4);

  // A second table (a document opened beside the first, a copy) starts
  // with two columns of its own and leaves the first table's alone.
  TListRaiseElev second;
  EXPECT_EQ(second.IntervalCount(), 2);
  EXPECT_EQ(a.Table.IntervalCount(), 4);
  EXPECT_EQ(a.Table.FieldCount(), 4);
  EXPECT_EQ(static_cast<TRaiseElev*>(a.Table.Add())->Elevations.size(), 4u);

  // Fewer columns drop the last ones; kept lift counts stay.
  a.Table.SetIntervalCount(3);
  EXPECT_EQ(a.Table.Intervals->ToVector(), (std::vector<int32_t>{10, 3}));
  EXPECT_EQ(a.Record(0).Elevations, (std::vector<double>{100, 120, 120}));
  // A lift count deleted from the strip leaves the column count; growing
  // again gives the missing lift counts the default.
  EXPECT_TRUE(a.Table.DeleteIntervalData(1));
  EXPECT_FALSE(a.Table.DeleteIntervalData(1));
  a.Table.SetIntervalCount(4);
  EXPECT_EQ(a.Table.Intervals->ToVector(), (std::vector<int32_t>{10, 3, 3}));
}

TEST(RaiseElev, InterpolatedRecords) {
  TTable t({10, 10}, {{100, 110, 120}, {200, 210, 240}, {100, 130}});
  TRaiseElev& a = t.Record(0);
  TRaiseElev& b = t.Record(1);
  EXPECT_EQ(TRaiseElev::InterpolateRaiseElev(0.25, &a, &a), &a);
  EXPECT_EQ(TRaiseElev::InterpolateRaiseElev(0.25, &a, nullptr), nullptr);
  EXPECT_EQ(TRaiseElev::InterpolateRaiseElev(0.25, nullptr, &b), &b);

  a.ElevationsMinMax.Add({105, 115});
  b.ElevationsMinMax.Add({220, 230});
  std::unique_ptr<TRaiseElev> mid(TRaiseElev::InterpolateRaiseElev(0.25, &a, &b));
  EXPECT_TRUE(mid->Interpolated);
  EXPECT_EQ(mid->Intervals, a.Intervals);
  EXPECT_EQ(mid->Elevations, (std::vector<double>{125, 135, 150}));
  // A band keeps its place between the first and last elevation of its
  // record and moves Ratio (a's) or 1 - Ratio (b's) towards that place in
  // the other: 105 sits a quarter up a (100..120), a quarter up b is 210,
  // so 105 + 0.25 (210 - 105); 220 sits half way up b, half way up a is
  // 110, so 220 + 0.75 (110 - 220).
  EXPECT_EQ(mid->ElevationsMinMax.ToVector(),
            (std::vector<TArrayDouble>{{131.25, 143.75}, {137.5, 143.75}}));
  EXPECT_EQ(mid->RaiseElevation(15), 142.5);
  // A record of a level range carries its bands from the middle.
  TRaiseElev flat;
  flat.Elevations = {100, 100};
  EXPECT_EQ(flat.InterpolateValue(1, 100, &b), 220);
  // Columns the end record lacks are NaN.
  std::unique_ptr<TRaiseElev> shorter(TRaiseElev::InterpolateRaiseElev(0.5, &a, &t.Record(2)));
  ASSERT_EQ(shorter->Elevations.size(), 3u);
  EXPECT_EQ(shorter->Elevations[1], 120);
  EXPECT_TRUE(std::isnan(shorter->Elevations[2]));
}

TEST(RaiseElev, BandsOfARecord) {
  TElevationsMinMax bands;
  EXPECT_FALSE(bands.ElevationValid(100));
  bands.AddElevationsArray({{100, 110}, {120, 130}, {140}});
  for (float e : {100.0f, 110.0f, 125.0f}) EXPECT_TRUE(bands.ElevationValid(e)) << e;
  for (float e : {115.0f, 140.0f, 99.99f}) EXPECT_FALSE(bands.ElevationValid(e)) << e;
  EXPECT_EQ(bands.Descriptor(), QStringLiteral("Min/Max Elevations"));
  EXPECT_EQ(bands.GetDataHeading(0), QStringLiteral("Min Elev"));
  EXPECT_EQ(bands.GetDataHeading(1), QStringLiteral("Max Elev"));
  EXPECT_EQ(bands.GetDataHeading(2), QStringLiteral("Value"));
  TRaiseElev record;
  EXPECT_TRUE(record.ElevationValid(-1e6f)) << "no bands: every elevation";
  record.ElevationsMinMax.Add({100, 110});
  EXPECT_FALSE(record.ElevationValid(111));
}

TEST(RaiseElev, PasteEditsAndTheirUndo) {
  const TLocaleScope locale(QLatin1Char('.'), QLatin1Char(','));
  TTable t({10, 5}, {{100, 110, 115}});
  TRaiseElev& r = t.Record(0);
  // What OnUndo finds: it is called once per undo, after the values are back.
  std::vector<std::vector<double>> seen;
  QString text = QStringLiteral("101.5\t103");
  const TUndoPtr paste = r.ClipboardPaste(true, text, [&] { seen.push_back(r.Elevations); });
  EXPECT_EQ(r.Elevations, (std::vector<double>{101.5, 103, 115}));
  ASSERT_NE(paste, nullptr);
  const IUndoPtr redo = paste->Undo();
  EXPECT_EQ(seen, (std::vector<std::vector<double>>{{100, 110, 115}}));
  ASSERT_NE(redo, nullptr);
  redo->Undo();
  EXPECT_EQ(r.Elevations, (std::vector<double>{101.5, 103, 115}));
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_TRUE(paste->Dependent(&r));

  // A column edit: its undo puts the value back and answers the redo; once
  // the table has lost the column, it does nothing and answers nothing.
  const IUndoPtr edit = r.GetUndo(2, nullptr);
  t.Table.StringToField(1, 2, QStringLiteral("1,200"));
  EXPECT_EQ(r.Elevations[2], 1200);
  const IUndoPtr again = edit->Undo();
  EXPECT_EQ(r.Elevations[2], 115);
  again->Undo();
  EXPECT_EQ(r.Elevations[2], 1200);
  EXPECT_EQ(r.GetUndo(3, nullptr), nullptr);
  t.Table.SetIntervalCount(2);
  EXPECT_EQ(edit->Undo(), nullptr);
  EXPECT_EQ(r.Elevations, (std::vector<double>{101.5, 103}));

  // Column edits of a record: insert copies, delete removes; outside the
  // record nothing happens.
  r.Elevations = {1, 2, 3};
  r.InsertElev(2);
  EXPECT_EQ(r.Elevations, (std::vector<double>{1, 2, 2, 3}));
  r.DeleteData(1);
  r.DeleteData(5);
  r.InsertElev(0);
  EXPECT_EQ(r.Elevations, (std::vector<double>{2, 2, 3}));
}

TEST(RaiseElev, ChecksOfRecordsAndTables) {
  const QString increase = QStringLiteral("Raise elevations must increase");
  struct TCase {
    const char* Name;
    std::vector<double> Elevations;
    bool Fails;
  };
  const TCase cases[] = {
      {"first and last the same", {100, 100}, true},
      {"equal neighbours, rising overall", {100, 100, 120}, false},
      {"a column falling", {100, 120, 110, 130}, true},
      {"one column", {100}, false},
      {"no columns", {}, false},
  };
  for (const TCase& c : cases) {
    TRaiseElev record;
    record.Elevations = c.Elevations;
    TVerifyNode root;
    EXPECT_EQ(record.Verify(root), c.Fails ? 2 : 0) << c.Name;
    ASSERT_EQ(root.Children.size(), c.Fails ? 1u : 0u) << c.Name;
    if (c.Fails) {
      EXPECT_EQ(root.Children[0]->Text, increase) << c.Name;
    }
  }

  TListRaiseElev empty;
  TVerifyNode none;
  EXPECT_EQ(empty.Verify(nullptr, none), 2);
  EXPECT_EQ(none.Children[0]->Text, QStringLiteral("Raise Elevations"));
  EXPECT_EQ(none.Children[0]->Children[0]->Text, QStringLiteral("Raise Elevations are required"));

  // The messages take the user to the record's row.
  TTable t({10}, {{100, 120}, {100, 100}, {130, 90}});
  TVerifyNode tree;
  EXPECT_EQ(t.Table.Verify([&](TRaiseElev* R) { return R != &t.Record(2); }, tree), 2);
  const TVerifyNode& root = *tree.Children[0];
  EXPECT_EQ(root.ImageIndex, 2);
  ASSERT_EQ(root.Children.size(), 2u);
  EXPECT_EQ(root.Children[0]->Text, QStringLiteral("Raise Elevations 1"));
  EXPECT_EQ(root.Children[0]->ImageIndex, 0);
  EXPECT_EQ(root.Children[1]->Text, QStringLiteral("Raise Elevations 2"));
  EXPECT_EQ(root.Children[1]->ImageIndex, 2);
  const TDataNavigate& target = *root.Children[1]->Children[0]->Data;
  EXPECT_EQ(target.DataType(), 500);
  EXPECT_EQ(target.ListData.DataIndex, 1);
  EXPECT_EQ(target.ListData.ListIndex, -1);
}

TEST(RaiseElev, GridTextsAndCopies) {
  const TLocaleScope locale(QLatin1Char('.'), QLatin1Char(','));
  TListRaiseElev table;
  table.DefaultData.MinElevation = 100;
  table.DefaultData.MaxElevation = 150;
  table.Formats()->RaiseElev().SetDecimals(2);
  // Typing into row 2 of an empty table makes rows 1 and 2 from the
  // defaults; a mistyped cell changes nothing.
  table.StringToField(2, 1, QStringLiteral("1,234.5"));
  ASSERT_EQ(table.Count(), 2);
  EXPECT_EQ(table.Record(0)->Elevations, (std::vector<double>{100, 150}));
  EXPECT_EQ(table.FieldToString(2, 1), QStringLiteral("1,234.50"));
  EXPECT_EQ(table.FieldToString(3, 0), QString());
  EXPECT_THROW(table.StringToField(4, 0, QStringLiteral("high")), EConvertError);
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(table.Record(1)->GetText(), QStringLiteral("100\t1234.5"));
  EXPECT_EQ(table.Record(1)->PrintText(), (QStringList{"100.000", "1,234.500"}));
  EXPECT_EQ(table.MinElevation(), 100);
  EXPECT_EQ(table.MaxElevation(), 1234.5);

  table.SetDataChanged(false);
  EXPECT_FALSE(table.GetDataChanged());
  table.Record(0)->ElevationChanged = true;
  EXPECT_TRUE(table.GetDataChanged());

  table.SetMaxElevations();
  EXPECT_EQ(table.Record(0)->MaxElevation(), 1234.5);
  table.RestoreMaxElevations();
  EXPECT_EQ(table.Record(0)->MaxElevation(), 150);

  // A copy of the table holds the records' elevations, and the original
  // keeps its own.
  const std::unique_ptr<TListData> copy = table.Clone();
  ASSERT_EQ(copy->Count(), 2);
  EXPECT_EQ(static_cast<TRaiseElev*>(copy->Items(1))->Elevations, (std::vector<double>{100, 1234.5}));
  EXPECT_EQ(table.Record(1)->Elevations, (std::vector<double>{100, 1234.5}));
}

// The stored table: lift-count count and counts, DefaultData (Intervals,
// MinElevation, MaxElevation), the list part (description, the formats,
// record count, records: elevation count, elevations, changed byte, from
// 1.23 the bands), then two reserved bytes. Formats: one elevation format
// (kind byte, Int64 decimals before 1.27) per column up to 1.22, once from
// 1.23.
std::vector<uint8_t> ExpectedTable(TFileVersion Version) {
  const bool once = Version >= TFileVersion::Create(1, 23);
  TBytes b;
  b.Add(int32_t{2}).Add(int32_t{10}).Add(int32_t{5});
  b.Add(int32_t{4}).Add(100.0).Add(130.0);
  b.String("Raises");
  for (int i = 0; i < (once ? 1 : 3); ++i) b.Add(uint8_t{0}).Add(int64_t{3});
  b.Add(int32_t{1});
  b.Add(int32_t{3}).Add(100.0).Add(110.0).Add(115.0).Add(uint8_t{1});
  if (once) b.Add(int32_t{1}).Add(int32_t{2}).Add(102.0).Add(108.0);
  b.Add(uint8_t{0}).Add(uint8_t{0});
  return b.Bytes;
}

TEST(RaiseElev, StoredLayoutsAt122And123) {
  for (const int minor : {22, 23}) {
    SCOPED_TRACE(minor);
    const TFileVersion version = TFileVersion::Create(1, minor);
    TTable t({10, 5}, {{100, 110, 115}});
    t.Table.SetDescription(QStringLiteral("Raises"));
    t.Table.DefaultData = {4, 100, 130};
    t.Table.Formats()->RaiseElev().SetDecimals(3);
    t.Record(0).ElevationsMinMax.Add({102, 108});
    const auto bytes = StoredBytes([&](TStream& S) { t.Table.StreamData(rwWrite, version, S, nullptr); });
    EXPECT_EQ(bytes, ExpectedTable(version));

    // Read into a table of other columns and records: replaced, with the
    // stored lift counts' column count.
    TTable back({1, 1, 1, 1}, {{1, 2, 3, 4, 5}});
    TMemoryStream stream(bytes);
    back.Table.StreamData(rwRead, version, stream, nullptr);
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(back.Table.IntervalCount(), 3);
    EXPECT_EQ(back.Table.FieldCount(), 3);
    EXPECT_EQ(back.Table.Intervals->ToVector(), (std::vector<int32_t>{10, 5}));
    EXPECT_EQ(back.Table.DefaultData.MaxElevation, 130);
    ASSERT_EQ(back.Table.Count(), 1);
    EXPECT_EQ(back.Record(0).Elevations, (std::vector<double>{100, 110, 115}));
    EXPECT_EQ(back.Record(0).RaiseElevation(12), 112);
    EXPECT_EQ(back.Table.Formats()->RaiseElev().Decimals(), 3);
    EXPECT_EQ(back.Record(0).ElevationsMinMax.Count(), minor >= 23 ? 1 : 0);
  }

  // A 1.22 table of four columns holds four formats; the last one read
  // counts.
  TBytes old;
  old.Add(int32_t{3}).Add(int32_t{1}).Add(int32_t{1}).Add(int32_t{1});
  old.Add(int32_t{1}).Add(0.0).Add(0.0).String("");
  for (int64_t decimals : {1, 2, 3, 4}) old.Add(uint8_t{6}).Add(decimals);
  old.Add(int32_t{0}).Add(uint8_t{0}).Add(uint8_t{0});
  TListRaiseElev table;
  TMemoryStream stream(old.Bytes);
  table.StreamData(rwRead, TFileVersion::Create(1, 22), stream, nullptr);
  EXPECT_EQ(table.IntervalCount(), 4);
  EXPECT_EQ(table.Formats()->RaiseElev().Decimals(), 4);
  EXPECT_EQ(stream.Position(), stream.Size());

  // A record's own form keeps the stored length, whatever the columns.
  TRaiseElev record;
  const auto recordBytes = TBytes().Add(int32_t{1}).Add(7.5).Add(uint8_t{0}).Bytes;
  TMemoryStream recordStream(recordBytes);
  record.StreamData(rwRead, TFileVersion::Create(1, 22), recordStream);
  EXPECT_EQ(record.Elevations, (std::vector<double>{7.5}));
  EXPECT_FALSE(record.ElevationChanged);
  const auto damaged = TBytes().Add(int32_t{2}).Add(int32_t{5}).Bytes;
  TMemoryStream damagedStream(damaged);
  EXPECT_THROW(table.StreamData(rwRead, TFileVersion::Create(1, 23), damagedStream, nullptr), EReadError);
}

}  // namespace RaiseElevTest
