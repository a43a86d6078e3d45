/*
 * Checks the conversions between numbers and text, and between Unicode and the Windows-1252 code
 * page. FormatFloat follows a pattern, FormatFixed and FormatFixedAscii write a fixed number of
 * decimals, and FloatToStr gives the shortest text; each is held against tables of expected
 * results. Separators come from process-wide settings unless invariant settings are passed, so
 * tests that change them must put them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <thread>

#include "core/Exceptions.h"
#include "core/SysUtils.h"

// Patterns may have up to three sections, for positive, negative and zero values. A negative
// section brings its own marking, so -3.456 under "0.00;(0.00)" gives "(3.46)" without a minus.
// "#" drops a digit that is not needed (0.25 gives ".25"), "0" pads (7 under "000" gives "007"),
// quoted text is copied as it stands, and "%" is a plain character that does not multiply by 100.
TEST(FormatFloat, PatternsOfTheNumberFormats) {
  struct Case {
    const char* pattern;
    double value;
    const char* text;
  } cases[] = {
      {"0.000", 1.2345, "1.235"},        // half away from zero on the shortest form
      {"0.000", 2.6745, "2.675"},        {"0.00", 2.675, "2.68"},
      {"0.000", -0.0004, "0.000"},       // no sign on a value that rounds to zero
      {"0.000", -12.5, "-12.500"},       {"#,##0.000", 1234567.891, "1,234,567.891"},
      {"#,##0.000", 0.5, "0.500"},       {"#,##0", 999.5, "1,000"},
      {"#,##0.###", 12.5, "12.5"},       {"0", 0.5, "1"},
      {"0", 1e15, "1000000000000000"},   {"0.0000", 100, "100.0000"},
      {"#.##", 0.25, ".25"},             {"000", 7, "007"},
      {"0.00E+00", 12345, "1.23E+04"},   {"0.00E-00", 0.000123, "1.23E-04"},
      {"0.###E+0", 1, "1E+0"},           {"0.00;(0.00)", -3.456, "(3.46)"},
      {"0.00;(0.00);\"zero\"", 0, "zero"}, {"\"x=\"0.0\" m\"", 2, "x=2.0 m"},
      {"0.0%", 12.34, "12.3%"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.text))
        << c.pattern << " " << c.value;
}

// The allocation-free fixed form the file writers use gives the pattern
// formatter's text: hand rows where rounding carries, ties on the shortest
// form, signs of values rounding to zero and large magnitudes, then a sweep
// of random values and decimals at exact equality, under a comma separator
// for the user (the fixed form always writes ".").
TEST(FormatFloat, FixedAsciiMatchesThePatternFormatter) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {0.03125, 4, "0.0313"},     {2.00005, 4, "2.0001"},   {-0.00004, 4, "0.0000"},
      {9.99995, 4, "10.0000"},    {-9.9996, 3, "-10.000"},  {0.5, 0, "1"},
      {0.4, 0, "0"},              {-0.6, 0, "-1"},          {0, 3, "0.000"},
      {-0.0, 3, "0.000"},         {1e-20, 4, "0.0000"},     {123456789.123456, 3, "123456789.123"},
      {999999999999999.9, 1, "999999999999999.9"},         {1e15, 2, "1000000000000000.00"},
      {-2.5e17, 0, "-250000000000000000"},                   {0.000049, 4, "0.0000"},
      {0.00005, 4, "0.0001"},     {7, 15, "7.000000000000000"},
  };
  char text[64];
  // FormatFixedAscii returns the number of characters it put into the buffer, and the string is
  // built from that length. Rounding works on the shortest decimal text: 2.00005 is a tie at four
  // decimals and goes up to 2.0001, whatever its binary value is.
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(text, FormatFixedAscii(c.value, c.decimals, text, sizeof text)), c.text)
        << c.value << " " << c.decimals;
    EXPECT_EQ(FormatFixed(c.value, c.decimals, InvariantFormatSettings()), QString::fromLatin1(c.text));
  }
  // Values that are not finite ignore the number of decimals and come out as words.
  EXPECT_EQ(std::string(text, FormatFixedAscii(std::numeric_limits<double>::quiet_NaN(), 3, text, sizeof text)),
            "NAN");
  EXPECT_EQ(std::string(text, FormatFixedAscii(-std::numeric_limits<double>::infinity(), 3, text, sizeof text)),
            "-INF");
  // With a comma set for the user, a formatter that looked at the process settings instead of the
  // invariant ones would show up as a mismatch in the sweep.
  TDecimalSeparatorScope comma(QLatin1Char(','));
  // The fixed seed gives the same sequence of engine values in each run, which helps to repeat a
  // failure.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> scale(-8, 14), decimals(0, 6);
  for (int i = 0; i < 20000; ++i) {
    // A mantissa up to 10 and powers from -8 to 14 give magnitudes up to about 1e15, many of which
    // round to zero at few decimals.
    const double value = mantissa(random) * std::pow(10.0, scale(random));
    const int places = decimals(random);
    // ASSERT rather than EXPECT ends the sweep at the first mismatch instead of reporting
    // thousands.
    ASSERT_EQ(QString::fromLatin1(text, FormatFixedAscii(value, places, text, sizeof text)),
              FormatFixed(value, places, InvariantFormatSettings()))
        << value << " " << places;
  }
}

TEST(FormatFloat, UsesTheProcessSeparators) {
  TDecimalSeparatorScope comma(QLatin1Char(','));
  // The scope object looks after the decimal separator only, so the thousand separator is saved
  // and restored by hand. The checks in between are EXPECTs, which carry on after a failure, so
  // the restoring line is still reached.
  const QChar savedGroup = FormatSettings().ThousandSeparator;
  FormatSettings().ThousandSeparator = QLatin1Char('.');
  EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.000"), 1234.5), QStringLiteral("1.234,500"));
  EXPECT_EQ(FloatToStr(0.25), QStringLiteral("0,25"));
  double v = 0;
  EXPECT_TRUE(TryStrToFloat(QStringLiteral(" 3,5 "), v));
  EXPECT_EQ(v, 3.5);
  // While the comma is the decimal separator, a point is not accepted in its place.
  EXPECT_FALSE(TryStrToFloat(QStringLiteral("3.5"), v));
  FormatSettings().ThousandSeparator = savedGroup;
}

// The user's separator is the UI thread's: another thread may not switch it
// (exchange files pass the invariant settings instead).
TEST(FormatFloat, OnlyTheUIThreadSwitchesTheUserSeparator) {
  const QChar user = FormatSettings().DecimalSeparator;
  bool refused = false;
  std::thread other([&] {
    // The exception has to be caught inside the thread, since one that leaves a thread function
    // ends the process. The flag is read after join, so the two threads do not race on it.
    try {
      // Picks whichever separator is not in force, so that the attempt would be a real change on
      // any system.
      TDecimalSeparatorScope comma(user == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(','));
    } catch (const EVesk& e) {
      refused = e.Message().contains(QStringLiteral("belongs to the UI thread"));
    }
  });
  other.join();
  EXPECT_TRUE(refused);
  EXPECT_EQ(FormatSettings().DecimalSeparator, user);
  EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), 2.5, InvariantFormatSettings()), QStringLiteral("2.50"));
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 is stored as 0.30000000000000004 and
// gives "0.3". Large and small magnitudes switch to an exponent without a plus sign or padding, as
// in 1E20 and 1.5E-6, while 0.0001 stays in plain form.
TEST(FloatToStr, ShortestTextOfFifteenDigits) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {1234.5, "1234.5"}, {100, "100"},     {0, "0"},          {-0.1, "-0.1"},
      {0.1 + 0.2, "0.3"}, {1e20, "1E20"},   {1.5e-6, "1.5E-6"}, {0.0001, "0.0001"},
      {123456789012345678.0, "1.23456789012346E17"},            {1.0 / 3, "0.333333333333333"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), QString::fromUtf8(c.text)) << c.value;
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NAN"));
  EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity()), QStringLiteral("-INF"));
}

// The Try form reports failure through its result, the plain form by raising EConvertError. Blanks
// around an integer are ignored, and a leading "$" marks hexadecimal: $1F is 16 + 15 = 31.
// Thousand separators are refused, so "1,000" is not a number here.
TEST(StrToFloat, AcceptsNumbersAndRejectsEverythingElse) {
  double v = 0;
  EXPECT_TRUE(TryStrToFloat(QStringLiteral("-1.5e3"), v));
  EXPECT_EQ(v, -1500);
  EXPECT_TRUE(TryStrToFloat(QStringLiteral("+2"), v));
  EXPECT_EQ(v, 2);
  // One sign at most: "+-5" once read as -5.
  for (const char* bad : {"", "  ", "abc", "1,000", "1.2.3", "--1", "1e", "0x10", "+-5", "-+5", "++5", "+", "-"})
    EXPECT_FALSE(TryStrToFloat(QString::fromUtf8(bad), v)) << bad;
  EXPECT_THROW(StrToFloat(QStringLiteral("x")), EConvertError);
  EXPECT_EQ(StrToInt(QStringLiteral(" 42 ")), 42);
  EXPECT_EQ(StrToInt(QStringLiteral("$1F")), 31);
  EXPECT_THROW(StrToInt(QStringLiteral("4.2")), EConvertError);
}

TEST(AnsiCodePage, RoundTripsWindows1252AndMarksTheRest) {
  const QString text = QStringLiteral("a\u00e9\u20ac\u2014\u00ff");
  const QByteArray bytes = ToAnsi(text);
  // In Windows-1252 the euro sign is 0x80 and the long dash 0x97, although their Unicode values
  // lie far above 0xFF; the other characters keep their values.
  EXPECT_EQ(bytes, QByteArray("a\xe9\x80\x97\xff"));
  EXPECT_EQ(FromAnsi(bytes), text);
  // A character outside the code page turns into a question mark, so this direction loses
  // information.
  EXPECT_EQ(ToAnsi(QStringLiteral("\u4e2d")), QByteArray("?"));
  // Bytes the code page leaves unused come back as themselves.
  EXPECT_EQ(FromAnsi(QByteArray("\x81")).at(0).unicode(), 0x81);
}
