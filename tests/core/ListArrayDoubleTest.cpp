// Rows of Doubles: the stored form (appending, rows of any stored length,
// damaged counts), grid cells and clipboard text in the user's locale.
#include <gtest/gtest.h>

#include <QByteArray>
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
