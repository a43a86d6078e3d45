// Rows of Doubles: the stored form (appending, rows of any stored length,
// damaged counts), grid cells and clipboard text in the user's locale; the
// row order, the multiples of a step and the stored form of one array.
#include <gtest/gtest.h>

#include <QByteArray>
#include <cmath>
#include <limits>
#include <vector>

#include "core/Exceptions.h"
#include "core/ListArrayDouble.h"
#include "core/Stream.h"
#include "tests/core/LocaleScope.h"
#include "tests/support/ScriptedPlatform.h"

namespace ListArrayDoubleTest {

std::vector<TArrayDouble> Rows(const TListArrayDouble& List) { return List.ToVector(); }

QByteArray Stored(TListArrayDouble& List) {
  TMemoryStream stream;
  List.StreamData(rwWrite, stream);
  return QByteArray(reinterpret_cast<const char*>(stream.Bytes().data()), static_cast<qsizetype>(stream.Size()));
}

TEST(ListArrayDouble, StoredFormAppendsRowsOfTheirStoredLength) {
  TListArrayDouble list(2);
  list.Add({1, 2});
  list.Add({1234.5, 0});
  // Row count, then per row its value count and the values as Doubles.
  const QByteArray bytes = Stored(list);
  EXPECT_EQ(bytes.toHex(), QByteArray("02000000"
                                      "02000000" "000000000000f03f" "0000000000000040"
                                      "02000000" "00000000004a9340" "0000000000000000"));
  TListArrayDouble back(2);
  back.Add({7, 8});
  TMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  back.StreamData(rwRead, stream);
  EXPECT_EQ(Rows(back), (std::vector<TArrayDouble>{{7, 8}, {1, 2}, {1234.5, 0}}));

  // A row is read with the length it was stored with.
  TMemoryStream odd(std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x24, 0x40});
  TListArrayDouble three(2);
  three.StreamData(rwRead, odd);
  EXPECT_EQ(Rows(three), (std::vector<TArrayDouble>{{10}}));
  EXPECT_EQ(three.EdtToString(1, 1), QString());
}

TEST(ListArrayDouble, DamagedCountsAreRefusedAndNothingIsAdded) {
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Message;
  };
  const TCase cases[] = {
      {"negative row count", {0xff, 0xff, 0xff, 0xff}, "The data is corrupt: the table row count is negative (-1)."},
      {"rows past the end", {3, 0, 0, 0, 0, 0, 0, 0},
       "The data is corrupt or truncated: 3 table row cannot fit in the rest of the data."},
      {"values past the end", {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f},
       "The data is corrupt or truncated: 2 table value cannot fit in the rest of the data."},
      {"second row cut", {2, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0},
       "The data is corrupt or truncated: 9 table value cannot fit in the rest of the data."},
  };
  for (const TCase& c : cases) {
    TListArrayDouble list(2);
    list.Add({5, 6});
    TMemoryStream stream(c.Bytes);
    try {
      list.StreamData(rwRead, stream);
      ADD_FAILURE() << c.Name << ": read";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message)) << c.Name;
    }
    EXPECT_EQ(Rows(list), (std::vector<TArrayDouble>{{5, 6}})) << c.Name;
  }
}

TEST(ListArrayDouble, GridCellsInTheUsersLocale) {
  struct TCase {
    TLocaleCase Locale;
    QString Typed;
    QString Shown;
  };
  const TCase cases[] = {
      {kEnglish, "1,234.5", "1,235"},
      {kGerman, "1.234,5", "1.235"},
      {kEnglish, "-20", "-20"},
  };
  for (const TCase& c : cases) {
    TLocaleScope locale(c.Locale.Decimal, c.Locale.Thousand);
    TListArrayDouble list(2);
    // Typing into row 3 of an empty table first makes rows 1 to 3.
    list.EdtToValue(3, 1, c.Typed);
    ASSERT_EQ(list.Count(), 3) << c.Locale.Name;
    EXPECT_EQ(list.GetItem(0), (TArrayDouble{0, 0}));
    EXPECT_EQ(list.EdtToString(3, 1), c.Shown) << c.Locale.Name;
    EXPECT_EQ(list.EdtToString(4, 0), QString());
    EXPECT_EQ(list.EdtToString(1, 2), QString());
    // A mistyped cell changes nothing, not even the row count.
    try {
      list.EdtToValue(5, 0, QStringLiteral("ten"));
      ADD_FAILURE() << "ten was read";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Invalid data was entered."));
    }
    EXPECT_EQ(list.Count(), 3);
  }
  TListArrayDouble list(2);
  EXPECT_EQ(list.FieldCount(), 2);
  EXPECT_EQ(list.GetDataHeading(1), QStringLiteral("Value"));
  EXPECT_FALSE(list.InsertRecord(0));
  list.Add({1, 1});
  EXPECT_TRUE(list.InsertRecord(0));
  EXPECT_EQ(Rows(list), (std::vector<TArrayDouble>{{0, 0}, {1, 1}}));
}

TEST(ListArrayDouble, ClipboardInTheUsersLocale) {
  struct TCase {
    TLocaleCase Locale;
    QString Copied;
  };
  const TCase cases[] = {
      {kEnglish, "Value\tValue\r\n1.000\t2.000\r\n1,234.500\t0.000\r\n"},
      {kGerman, "Value\tValue\r\n1,000\t2,000\r\n1.234,500\t0,000\r\n"},
  };
  for (const TCase& c : cases) {
    Scripted().Reset();
    TLocaleScope locale(c.Locale.Decimal, c.Locale.Thousand);
    TListArrayDouble list(2);
    list.Add({1, 2});
    list.Add({1234.5, 0});
    list.ClipboardCopy();
    EXPECT_EQ(Scripted().ClipboardText(), c.Copied) << c.Locale.Name;

    // Pasted back at the end, the rows come back; a line with one number
    // sets the first value of its row and keeps the second.
    TListArrayDouble pasted(2);
    ASSERT_NE(pasted.ClipboardPaste(0, c.Copied, nullptr), nullptr);
    EXPECT_EQ(Rows(pasted), Rows(list)) << c.Locale.Name;
    Scripted().Answer(mrOk);  // "Overwrite existing data?"
    pasted.ClipboardPaste(0, QStringLiteral("5\r\n"), nullptr);
    EXPECT_EQ(Rows(pasted), (std::vector<TArrayDouble>{{5, 2}, {1234.5, 0}})) << c.Locale.Name;
    EXPECT_TRUE(Scripted().AllAnswered());
  }
}

}  // namespace ListArrayDoubleTest

namespace ListArrayDoubleTest {

TEST(DoubleArrays, RowOrder) {
  const double nan = std::nan("");
  struct TCase {
    TArrayDouble Left, Right;
    int Expected;
  };
  const TCase cases[] = {
      {{1, 5}, {1, 7}, -1},
      {{2, 0}, {1, 9}, 1},
      {{1, 5}, {1, 5}, 0},
      {{nan, 1}, {0, 2}, -1},  // the NaN pair counts as equal
      // Stored rows keep their length: the values both hold decide, then
      // the shorter row goes first (never a read past the right row).
      {{1, 5, 9}, {1, 5}, 1},
      {{1, 5}, {1, 5, 0}, -1},
      {{1, 6, 0}, {1, 5}, 1},
      {{}, {}, 0},
  };
  for (const TCase& c : cases) EXPECT_EQ(CompareDoubleArray(c.Left, c.Right), c.Expected);

  // Sorting puts rows with a NaN after the numbers in that place and never
  // loses a row.
  TListArrayDouble list(2);
  list.AddElevationsArray({{3, 1}, {nan, 0}, {1, 2}, {1, nan}, {1, 1}, {0}});
  list.SortAscending();
  const std::vector<TArrayDouble> sorted = Rows(list);
  ASSERT_EQ(sorted.size(), 6u);
  EXPECT_EQ(sorted[0], (TArrayDouble{0}));
  EXPECT_EQ(sorted[1], (TArrayDouble{1, 1}));
  EXPECT_EQ(sorted[2], (TArrayDouble{1, 2}));
  EXPECT_TRUE(std::isnan(sorted[3][1]));
  EXPECT_EQ(sorted[4], (TArrayDouble{3, 1}));
  EXPECT_TRUE(std::isnan(sorted[5][0]));
  EXPECT_EQ(list.ValueArray().size(), 11u);
  EXPECT_EQ(list.ValueArray()[3], 1);
}

TEST(DoubleArrays, IntervalValues) {
  struct TCase {
    double Step, Start, End;
    bool IncludeStart, IncludeEnd;
    TArrayDouble Expected;
  };
  const TCase cases[] = {
      {5, 3, 17, true, true, {3, 5, 10, 15, 17}},
      {5, 5, 15, true, true, {5, 10, 15}},
      {5, 3, 17, false, false, {0, 5, 10, 15, 20}},
      {5, 5, 15, false, false, {5, 10, 15}},
      {5, 3, 17, true, false, {3, 5, 10, 15, 20}},
      {0.5, -1.2, 0.3, true, true, {-1.2, -1, -0.5, 0, 0.3}},
      // An end within the tolerance of a multiple is that multiple.
      {5, 10 - 1e-13, 15 + 1e-13, true, true, {10, 15}},
      // Nothing for steps that cannot count.
      {0, 3, 17, true, true, {}},
      {-5, 3, 17, true, true, {}},
      {std::nan(""), 3, 17, true, true, {}},
      {5, 3, std::numeric_limits<double>::infinity(), true, true, {}},
  };
  for (const TCase& c : cases) {
    const TArrayDouble values = IntervalValues(c.Step, c.Start, c.End, c.IncludeStart, c.IncludeEnd);
    ASSERT_EQ(values.size(), c.Expected.size()) << c.Step << " " << c.Start << " " << c.End;
    for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], c.Expected[i], 1e-12) << i;
  }
  EXPECT_THROW(IntervalValues(1e-9, 0, 1000, true, true), EArgumentOutOfRange);
}

TEST(DoubleArrays, StoredArrayAppends) {
  TArrayDouble values{1.5, -2};
  TMemoryStream stream;
  StreamDoubleArray(values, rwWrite, stream);
  // Int32 length, then the Doubles.
  const QByteArray bytes(reinterpret_cast<const char*>(stream.Bytes().data()), static_cast<qsizetype>(stream.Size()));
  EXPECT_EQ(bytes.toHex(), QByteArray("02000000" "000000000000f83f" "00000000000000c0"));
  TArrayDouble back{7};
  stream.SetPosition(0);
  StreamDoubleArray(back, rwRead, stream);
  EXPECT_EQ(back, (TArrayDouble{7, 1.5, -2}));
  TMemoryStream cut(std::vector<uint8_t>{3, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_THROW(StreamDoubleArray(back, rwRead, cut), EReadError);
  EXPECT_EQ(back.size(), 3u);
}

}  // namespace ListArrayDoubleTest
