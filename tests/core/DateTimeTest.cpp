/*
 * Checks the calendar arithmetic on day numbers, the formatting of dates by pattern and the
 * reading of typed dates. A date is a double: whole days counted from 30 December 1899, with the
 * time of day as the fraction. Formatting and reading depend on shared settings for the short date
 * pattern and the separator, which the tests replace through a scope object. The last test checks
 * that floating-point exceptions are masked, so that a division by zero yields a value instead of
 * stopping the program.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <cfenv>
#include <cmath>
#include <limits>
#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "core/Exceptions.h"
#include "core/SysUtils.h"

namespace {

// Sets the date settings of a test and restores them.
class TDateSettingsScope {
 public:
  // FSaved copies the whole settings record before the body changes two of its fields, so the
  // destructor can put everything back, also when a test returns early.
  explicit TDateSettingsScope(const QString& ShortDateFormat, QChar DateSeparator = QLatin1Char('/'))
      : FSaved(FormatSettings()) {
    FormatSettings().ShortDateFormat = ShortDateFormat;
    FormatSettings().DateSeparator = DateSeparator;
  }
  ~TDateSettingsScope() { FormatSettings() = FSaved; }

 private:
  TFormatSettings FSaved;
};

// CombineDateTime is needed because the sum of day and time is wrong before day 0: 29 December
// 1899 at 6:00 is -1.25, while -1 + 0.25 would give -0.75.
TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
  TDateTime time = 0;
  EXPECT_TRUE(TryEncodeTime(h, n, s, 0, time));
  return CombineDateTime(EncodeDate(y, m, d), time);
}

}  // namespace

TEST(DateTime, DaysCountFromTheLastDaysOf1899) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(2024, 3, 31), 45382);
  EXPECT_EQ(EncodeDate(1899, 12, 29), -1);
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  TDateTime v = 0;
  EXPECT_FALSE(TryEncodeDate(10000, 1, 1, v));
  // Before day 0 the fraction still counts forward from midnight.
  const TDateTime before = At(1899, 12, 29, 6);
  EXPECT_EQ(before, -1.25);
  int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
  ASSERT_TRUE(DecodeDate(before, y, m, d));
  ASSERT_TRUE(DecodeTime(before, h, n, s, ms));
  EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}), (std::vector<int>{1899, 12, 29, 6, 0, 0, 0}));
  // A time a hair before midnight rounds to the next day, not to 24:00.
  ASSERT_TRUE(DecodeDate(45382.9999999999, y, m, d));
  ASSERT_TRUE(DecodeTime(45382.9999999999, h, n, s, ms));
  EXPECT_EQ((std::vector<int>{y, m, d, h}), (std::vector<int>{2024, 4, 1, 0}));
  EXPECT_FALSE(DecodeDate(std::numeric_limits<double>::quiet_NaN(), y, m, d));
  EXPECT_FALSE(DecodeDate(1e300, y, m, d));
  EXPECT_EQ(Today(), std::floor(Now()));
}

// "mm" means minutes when it follows the hours, as in "hh:mm:ss", and months elsewhere, as in
// "hh:nn dd/mm"; "nn" is minutes in either place. "ddddd" stands for the short date pattern of the
// settings, and quoted text is copied as it is. Letter case doesn't matter: "YYYY-MM-DD" works
// like its lower-case form.
TEST(DateTime, FormatDateTimePatterns) {
  TDateSettingsScope settings(QStringLiteral("dd/mm/yyyy"));
  const TDateTime value = At(2024, 3, 5, 14, 7, 9);  // a Tuesday
  struct Case {
    const char* pattern;
    const char* text;
  } cases[] = {
      {"yyyy/mm/dd", "2024/03/05"},   {"dd/mm/yyyy", "05/03/2024"},     {"dd mmm yyyy", "05 Mar 2024"},
      {"dd mmm yy", "05 Mar 24"},     {"dd mmmm yyyy", "05 March 2024"}, {"mmm dd, yy", "Mar 05, 24"},
      {"mmmm dd, yyyy", "March 05, 2024"}, {"d/m/yy", "5/3/24"},         {"hh:mm:ss", "14:07:09"},
      {"h:nn am/pm", "2:07 PM"},      {"dddd d", "Tuesday 5"},           {"ddd", "Tue"},
      {"\"Day\" d", "Day 5"},         {"YYYY-MM-DD", "2024-03-05"},      {"ddddd", "05/03/2024"},
      {"hh:nn dd/mm", "14:07 05/03"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.pattern), value), QString::fromUtf8(c.text)) << c.pattern;
  EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy"), std::numeric_limits<double>::quiet_NaN()), QString());
}

TEST(DateTime, SlashesBecomeTheLocaleDateSeparator) {
  TDateSettingsScope settings(QStringLiteral("dd/mm/yyyy"), QLatin1Char('.'));
  EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy"), At(2024, 3, 31)), QStringLiteral("31.03.2024"));
}

// The locale's pattern settles the order of day and month, so "03/04/2024" is 3 April or March 4.
// A leading four-digit year or a month name overrides it. The order isn't swapped to rescue a bad
// date: "31/03/2024" fails under "m/d/yyyy".
TEST(DateTime, TextIsReadAsTheLocaleWritesDates) {
  // A date typed without a year, such as "2/3", takes the current one, so the expected value has
  // to be worked out at run time.
  const int year = QDate::currentDate().year();
  struct Case {
    const char* locale;  // short date pattern
    const char* text;
    TDateTime value;  // NaN: no date
  } cases[] = {
      {"dd/mm/yyyy", "2024/03/31", At(2024, 3, 31)},
      {"m/d/yyyy", "2024/03/31", At(2024, 3, 31)},
      {"dd/mm/yyyy", "03/04/2024", At(2024, 4, 3)},
      {"m/d/yyyy", "03/04/2024", At(2024, 3, 4)},
      {"m/d/yyyy", "31/03/2024", NAN},
      {"dd/mm/yyyy", "31.03.2024", At(2024, 3, 31)},
      {"dd/mm/yyyy", "31/03/24", At(2024, 3, 31)},
      {"dd/mm/yyyy", "31 Mar 2024", At(2024, 3, 31)},
      {"dd/mm/yyyy", "March 31, 2024", At(2024, 3, 31)},
      {"m/d/yyyy", "31 march 24", At(2024, 3, 31)},
      {"dd/mm/yyyy", "2024 Mar 31", At(2024, 3, 31)},
      {"dd/mm/yyyy", "Sunday, March 31, 2024", At(2024, 3, 31)},
      {"dd/mm/yyyy", "2024-03-31 14:30", At(2024, 3, 31, 14, 30)},
      {"dd/mm/yyyy", "31/03/2024 2:30:15 pm", At(2024, 3, 31, 14, 30, 15)},
      {"dd/mm/yyyy", "12:00 am", 0},
      {"dd/mm/yyyy", "2/3", At(year, 3, 2)},
      {"dd/mm/yyyy", "31/02/2024", NAN},
      {"dd/mm/yyyy", "12.5 7", NAN},
      {"dd/mm/yyyy", "1,234.5", NAN},
      {"dd/mm/yyyy", "25:00", NAN},
      {"dd/mm/yyyy", "13:00 pm", NAN},
      {"dd/mm/yyyy", "abc", NAN},
      {"dd/mm/yyyy", "", NAN},
      {"dd/mm/yyyy", "12345/1/1", NAN},
  };
  for (const Case& c : cases) {
    TDateSettingsScope settings(QString::fromUtf8(c.locale));
    // A value that no case expects. After a failed read it must still be there, which shows that
    // the output is left untouched.
    TDateTime value = -999;
    const bool ok = TryStrToDateTime(QString::fromUtf8(c.text), value);
    if (std::isnan(c.value)) {
      EXPECT_FALSE(ok) << c.text;
      EXPECT_EQ(value, -999) << c.text;
    } else {
      EXPECT_TRUE(ok) << c.text;
      // The tolerance is in days: 1e-9 is under a tenth of a millisecond, enough for the rounding
      // of time fractions.
      EXPECT_NEAR(value, c.value, 1e-9) << c.locale << " " << c.text;
    }
  }
}

// One exception is unmasked first so that MaskFPUExceptions has something to undo.
TEST(FloatingPoint, AllExceptionsMaskedAtStartUp) {
  feenableexcept(FE_DIVBYZERO);
  MaskFPUExceptions();
  EXPECT_EQ(fegetexcept(), 0);
#if defined(__x86_64__) || defined(__i386__)
  // On x86 the SSE unit and the older x87 unit each have their own mask bits: bits 7 to 12 of
  // MXCSR and the low six bits of the control word. A set bit means masked, and both units are
  // checked.
  EXPECT_EQ(_mm_getcsr() & 0x1F80u, 0x1F80u);
  uint16_t control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  EXPECT_EQ(control & 0x3Fu, 0x3Fu);
#endif
  // volatile keeps the compiler from working out the divisions itself, so they happen at run time
  // under the masks just set.
  volatile double zero = 0;
  EXPECT_TRUE(std::isnan(zero / zero));
  EXPECT_TRUE(std::isinf(1 / zero));
}
