/*
 * Covers the helpers that pick numbers, dates and lines out of pasted text, and the layout of
 * printed tables. The Extract functions take the string by reference: on success they return a
 * value and cut the string down to what follows it, on failure they return a marker (NaN or -1)
 * and leave the string whole. Results depend on the separators and date format in force, so the
 * tests set these first. Printing goes to a scripted platform that records jobs, pages and text
 * positions for comparison.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/Exceptions.h"
#include "core/PrinterHelper.h"
#include "core/TextHelpers.h"
#include "tests/core/LocaleScope.h"
#include "tests/support/ScriptedPlatform.h"

// A number counts only if it stands as a whole: "12m", "5-3" and "1.2.3" give nothing, though text
// before it may be skipped, as in "x-3.25 y". One separator after the number is taken with it, so
// "a -7\r\nb" loses the CR and keeps "\nb". Under the German separators "1.234,5" is 1234.5.
TEST(TextHelpers, ExtractFloatTakesTheFirstNumberOfPastedText) {
  struct Case {
    TLocaleCase locale;
    const char* text;
    double value;  // NaN: no number
    const char* rest;
  } cases[] = {
      {kEnglish, "Elev: 12.5 m", 12.5, "m"},
      {kEnglish, "x-3.25 y", -3.25, "y"},
      {kEnglish, "none", NAN, "none"},
      {kEnglish, "1.2.3", NAN, "1.2.3"},  // no number, and nothing taken
      {kEnglish, "12m", NAN, "12m"},
      {kEnglish, "1,234.5\t7", 1234.5, "7"},  // thousand separators go
      {kEnglish, "42", 42, ""},
      {kEnglish, "a -7\r\nb", -7, "\nb"},
      {kEnglish, "5-3", NAN, "5-3"},
      {kGerman, "Tonnage 1.234,5 t", 1234.5, "t"},
      {kGerman, "2,5 3,5", 2.5, "3,5"},
  };
  for (const Case& c : cases) {
    TLocaleScope locale(c.locale.Decimal, c.locale.Thousand);
    QString s = QString::fromUtf8(c.text);
    const double value = ExtractFloat(s);
    // NaN is unequal even to itself, so the rows without a number need isnan instead of EXPECT_EQ.
    if (std::isnan(c.value))
      EXPECT_TRUE(std::isnan(value)) << c.text << " gave " << value;
    else
      EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(s, QString::fromUtf8(c.rest)) << c.locale.Name << " " << c.text;
  }
}

// -1 means that nothing was found, which is unambiguous because only unsigned integers are
// accepted: "-5" fails too. A thousand separator is dropped, a decimal fraction is refused, and so
// is 99999999999, which does not fit an int.
TEST(TextHelpers, ExtractIntegerTakesTheFirstUnsignedInteger) {
  struct Case {
    const char* text;
    int value;
    const char* rest;
  } cases[] = {
      {"12 34", 12, "34"}, {"-5", -1, "-5"}, {"no digits", -1, "no digits"}, {"Raise 3 of 7", 3, "of 7"},
      {"1,000 t", 1000, "t"}, {"7.5", -1, "7.5"}, {"99999999999", -1, "99999999999"},
  };
  TLocaleScope locale(kEnglish.Decimal, kEnglish.Thousand);
  for (const Case& c : cases) {
    QString s = QString::fromUtf8(c.text);
    EXPECT_EQ(ExtractInteger(s), c.value) << c.text;
    EXPECT_EQ(s, QString::fromUtf8(c.rest)) << c.text;
  }
}

TEST(TextHelpers, ExtractDateTimeReadsTheDateAtTheStart) {
  TLocaleScope locale(kEnglish.Decimal, kEnglish.Thousand);
  const TFormatSettings saved = FormatSettings();
  // The day comes first in this format, so 01/02/2024 must be read as 1 February. Dates that start
  // with the year or name the month are understood alongside it.
  FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  struct Case {
    const char* text;
    int year, month, day;  // 0: no date
    const char* rest;
  } cases[] = {
      {"2024/03/31\t5.5", 2024, 3, 31, "5.5"},
      {"  31 Mar 2024 1200 t", 2024, 3, 31, "1200 t"},
      {"01/02/2024 7", 2024, 2, 1, "7"},
      {"2024-03-31", 2024, 3, 31, ""},  // a date that ends the text
      {"31 Feb 2024 5", 0, 0, 0, "31 Feb 2024 5"},
      {"12.5 7", 0, 0, 0, "12.5 7"},
      {"abc", 0, 0, 0, "abc"},
  };
  // 31 Feb 2024 has the form of a date but no such day exists, so it must fail instead of rolling
  // over into March.
  for (const Case& c : cases) {
    QString s = QString::fromUtf8(c.text);
    const TDateTime date = ExtractDateTime(s);
    if (c.year == 0) {
      // A failure is no date (NaN), never a made-up one such as today.
      EXPECT_TRUE(std::isnan(date)) << c.text;
    } else {
      EXPECT_EQ(date, EncodeDate(c.year, c.month, c.day)) << c.text;
    }
    EXPECT_EQ(s, QString::fromUtf8(c.rest)) << c.text;
  }
  // The whole settings record is put back, since the date format is shared by the process.
  FormatSettings() = saved;
}

// Positions count from 1 and move to just behind the CR. In "A\r\nB" the first call returns "A"
// and moves to 3, the LF, which is not skipped and so begins the next line. At the end the
// position is the length plus one, here 5, and further calls return an empty string; a position
// beyond the text is left unchanged.
TEST(TextHelpers, GetNextLineSplitsAtCarriageReturns) {
  const QString text = QStringLiteral("A\r\nB");
  int pos = 1;
  EXPECT_EQ(GetNextLine(pos, text), QStringLiteral("A"));
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(GetNextLine(pos, text), QStringLiteral("\nB"));
  EXPECT_EQ(pos, 5);
  EXPECT_EQ(GetNextLine(pos, text), QString());
  pos = 7;
  EXPECT_EQ(GetNextLine(pos, QString()), QString());
  EXPECT_EQ(pos, 7);
  pos = 1;
  // A CR at the very end closes "b" and leaves the position at 5, one past the 4 characters.
  EXPECT_EQ(GetNextLine(pos, QStringLiteral("a\rb\r")), QStringLiteral("a"));
  EXPECT_EQ(GetNextLine(pos, QStringLiteral("a\rb\r")), QStringLiteral("b"));
  EXPECT_EQ(pos, 5);
}

TEST(TextHelpers, CharacterTests) {
  EXPECT_EQ(RemoveChars(QStringLiteral("1,234,567.8"), QStringLiteral(",")), QStringLiteral("1234567.8"));
  EXPECT_EQ(RemoveChars(QStringLiteral("a b\tc"), QStringLiteral(" \t")), QStringLiteral("abc"));
  // The result counts from 1 and includes a minus directly before the digit: 3 in "ab-3", but 4 in
  // "a-b3", where a letter comes between. 0 means no number.
  EXPECT_EQ(FirstNumberPos(QStringLiteral("ab-3")), 3);
  EXPECT_EQ(FirstNumberPos(QStringLiteral("a-b3")), 4);
  EXPECT_EQ(FirstNumberPos(QStringLiteral("none")), 0);
  for (QChar key : {QChar(9), QChar(13), QChar(27)}) EXPECT_TRUE(IsTabEnterEscape(key));
  for (QChar key : {QChar(10), QChar(32), QChar('a')}) EXPECT_FALSE(IsTabEnterEscape(key));
  EXPECT_TRUE(IsDigit(QLatin1Char('7')));
  EXPECT_FALSE(IsDigit(QChar(0x0663)));  // an Arabic-Indic digit is no number here
  EXPECT_TRUE(HasDigit(QStringLiteral("Raise 2")));
  EXPECT_FALSE(HasDigit(QStringLiteral("Raise")));
}

class PrintTable : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }
  void TearDown() override {
    // One test shrinks the page to 350; the height is set back here so that the next one does not
    // inherit it.
    Scripted().SetPrinterPageHeight(3000);
    Scripted().Reset();
  }
  static constexpr int W = TScriptedPlatform::PrinterCharWidth;
  static constexpr int H = TScriptedPlatform::PrinterTextHeight;
};

TEST_F(PrintTable, ColumnsAreCentredInTheWidestText) {
  // The rows have different lengths: the empty one must not print, and the last one has a third
  // column that the first row lacks.
  TPrinterHelper::PrintTable({{QStringLiteral("X"), QStringLiteral("Elevation")},
                              {},
                              {QStringLiteral("1000.5"), QStringLiteral("7"), QStringLiteral("extra")}});
  const auto jobs = Scripted().PrintJobs();
  // An ASSERT, because jobs[0] is used below and must exist.
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].Ended);
  EXPECT_EQ(jobs[0].Pages, 1);
  // Column 0 is 60 wide (1000.5), column 1 90 (Elevation), column 2 50.
  const int col1 = 100 + 6 * W + 100, col2 = col1 + 9 * W + 100;
  const int row2 = 100 + H + 30;  // the empty row takes no room
  // A text starts at the column's left edge plus half the column width minus half its own width.
  // "X" is 10 wide in a column of 60, so it starts at 100 + 30 - 5 = 125; "7" starts at 260 + 45 -
  // 5 = 300. The widest text of a column starts right at its edge.
  const std::vector<TPrintedText> expected = {
      {0, 100 + 30 - 5, 100, QStringLiteral("X")},
      {0, col1, 100, QStringLiteral("Elevation")},
      {0, 100, row2, QStringLiteral("1000.5")},
      {0, col1 + 45 - 5, row2, QStringLiteral("7")},
      {0, col2, row2, QStringLiteral("extra")},
  };
  ASSERT_EQ(jobs[0].Texts.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(jobs[0].Texts[i].X, expected[i].X) << i;
    EXPECT_EQ(jobs[0].Texts[i].Y, expected[i].Y) << i;
    EXPECT_EQ(jobs[0].Texts[i].Text, expected[i].Text) << i;
  }
}

TEST_F(PrintTable, RowsGoOnToNewPagesWithoutABlankLastPage) {
  // Rows at 100, 150 and 200: another row follows the row at y on its page
  // while 2 x 20 + y + 30 <= 350 - 100.
  Scripted().SetPrinterPageHeight(350);
  TPrintTable table;
  // Six rows fill two pages of three exactly. After the row at 150 the sum is 220, within 250, so
  // another follows; after the row at 200 it is 270, so a new page is due, but only if there is
  // another row to print.
  for (int i = 0; i < 6; ++i) table.push_back({QString::number(i)});
  TPrinterHelper::PrintTable(table);
  const auto jobs = Scripted().PrintJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].Pages, 2);
  ASSERT_EQ(jobs[0].Texts.size(), 6u);
  const int pages[] = {0, 0, 0, 1, 1, 1}, ys[] = {100, 150, 200, 100, 150, 200};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(jobs[0].Texts[i].Page, pages[i]) << i;
    EXPECT_EQ(jobs[0].Texts[i].Y, ys[i]) << i;
  }
}

// No job may be started at all, not even one with a blank page.
TEST_F(PrintTable, AnEmptyTablePrintsNothing) {
  TPrinterHelper::PrintTable({});
  EXPECT_TRUE(Scripted().PrintJobs().empty());
}
