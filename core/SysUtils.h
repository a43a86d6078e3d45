// Number tolerances, rounding, number text and the process-wide number
// format settings shared by all text the program reads and writes.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>

// Dates and times: days since 30 December 1899, the time of day as the
// fraction (6:00 is .25). Before that day the whole days count down and the
// fraction still counts forward (-1.25 is 29 December 1899 6:00). NaN
// stands for no date.
using TDateTime = double;

// Separators and names used when numbers and dates become text and back.
// The process-wide settings (FormatSettings()) are the user's: taken from the
// locale at start-up and changed only on the UI thread. Exchange files (DXF,
// KML) pass InvariantFormatSettings() to the overloads that take settings,
// so text written or read on any thread never depends on the user's locale.
struct TFormatSettings {
  QChar DecimalSeparator = QLatin1Char('.');
  QChar ThousandSeparator = QLatin1Char(',');
  QChar ListSeparator = QLatin1Char(',');
  QChar DateSeparator = QLatin1Char('/');
  QChar TimeSeparator = QLatin1Char(':');
  // The locale's short date in the date pattern language below ("m/d/yyyy");
  // its order of day, month and year decides how "1/2/2024" is read.
  QString ShortDateFormat = QStringLiteral("m/d/yyyy");
  QStringList ShortMonthNames{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                              QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                              QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                              QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
  QStringList LongMonthNames{QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                             QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
                             QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
                             QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
  // Sunday first.
  QStringList ShortDayNames{QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                            QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")};
  QStringList LongDayNames{QStringLiteral("Sunday"),   QStringLiteral("Monday"), QStringLiteral("Tuesday"),
                           QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
                           QStringLiteral("Saturday")};
  QString TimeAMString = QStringLiteral("AM");
  QString TimePMString = QStringLiteral("PM");

  // The separators of the user's locale.
  static TFormatSettings FromLocale();
};

TFormatSettings& FormatSettings();
// "." as the decimal separator and "," between thousands, whatever the locale.
const TFormatSettings& InvariantFormatSettings();

// Changes the user's decimal separator and restores the one it replaced when
// it goes out of scope: UI thread only (tests use it to stand for a locale).
class TDecimalSeparatorScope {
 public:
  explicit TDecimalSeparatorScope(QChar separator);
  ~TDecimalSeparatorScope();
  TDecimalSeparatorScope(const TDecimalSeparatorScope&) = delete;
  TDecimalSeparatorScope& operator=(const TDecimalSeparatorScope&) = delete;

 private:
  QChar FSaved;
};

// Two Doubles are the same when they differ by at most the tolerance; an
// epsilon of 0 means max(min(|a|, |b|) * 1e-12, 1e-12). Inline: the geometry
// code calls these in its innermost loops.
inline bool SameValue(double a, double b, double epsilon = 0) {
  if (epsilon == 0) epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
  if (a > b) return a - b <= epsilon;
  return b - a <= epsilon;
}
inline bool SameValue(float a, float b, float epsilon = 0) {
  if (epsilon == 0) epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-4f, 1e-4f);
  if (a > b) return a - b <= epsilon;
  return b - a <= epsilon;
}
// Zero within epsilon; an epsilon of 0 means 1e-12 for Doubles, 1e-4 for Singles.
inline bool IsZero(double a, double epsilon = 0) { return std::fabs(a) <= (epsilon == 0 ? 1e-12 : epsilon); }
inline bool IsZero(float a, float epsilon = 0) { return std::fabs(a) <= (epsilon == 0 ? 1e-4f : epsilon); }

// Rounds to the nearest integer, ties to even.
int64_t Round(double value);

// Number text in the pattern language of number formats: sections for
// positive;negative;zero values, "0" and "#" digit places, "." the decimal
// point, "," thousand grouping, "E+"/"E-" exponents, quoted literals. Halves
// round away from zero on the shortest decimal form of the value.
// Each takes the separators of the given settings, or the user's.
QString FormatFloat(const QString& pattern, double value);
QString FormatFloat(const QString& pattern, double value, const TFormatSettings& settings);
// Shortest text of up to 15 significant digits, no trailing zeros; scientific
// form ("1E20", "1.5E-6") for very large or small magnitudes.
QString FloatToStr(double value);
QString FloatToStr(double value, const TFormatSettings& settings);
// Fixed form with the given number of decimals, no grouping ("%.4f").
QString FormatFixed(double value, int decimals);
QString FormatFixed(double value, int decimals, const TFormatSettings& settings);
// The same text as FormatFixed with "." as the separator, written as ASCII
// into Buffer with no allocation, for writers of many numbers; returns its
// length. Decimals 0..15; Size at least 64; magnitudes of 1e15 and more take
// the general path.
int FormatFixedAscii(double value, int decimals, char* Buffer, int Size);

// Text to number with the decimal separator of the given settings, or the
// user's; blanks around the number are ignored. StrToFloat raises
// EConvertError on bad text.
bool TryStrToFloat(const QString& text, double& value);
bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& settings);
double StrToFloat(const QString& text);
double StrToFloat(const QString& text, const TFormatSettings& settings);
bool TryStrToInt(const QString& text, int& value);
int StrToInt(const QString& text);

// Conversion between text and the single-byte code page of stored strings and
// exported text files (Windows-1252; "?" where a character has no byte).
QByteArray ToAnsi(const QString& text);
QString FromAnsi(const char* data, qsizetype length);
inline QString FromAnsi(const QByteArray& bytes) { return FromAnsi(bytes.constData(), bytes.size()); }

// Dates. EncodeDate raises EConvertError for a day that does not exist
// (years 1 to 9999); TryEncodeDate answers False instead.
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Value);
TDateTime EncodeDate(int Year, int Month, int Day);
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Value);
// False (and the values untouched) for NaN, infinities and dates outside
// years 1 to 9999.
bool DecodeDate(TDateTime Value, int& Year, int& Month, int& Day);
bool DecodeTime(TDateTime Value, int& Hour, int& Min, int& Sec, int& MSec);
// Joins a date and a time of day with the sign rule above.
TDateTime CombineDateTime(TDateTime Date, TDateTime Time);
TDateTime Now();
// The current date at midnight.
TDateTime Today();

// A date as text in the date pattern language: "yyyy" or "yy"; "m", "mm"
// (month number), "mmm", "mmmm" (short and long month names; "m" and "mm"
// right after an hour are minutes); "d", "dd", "ddd", "dddd" (day names);
// "h", "hh", "n", "nn", "s", "ss", "z", "zzz"; "am/pm", "a/p", "ampm"; "/"
// and ":" give the date and time separators of FormatSettings(); text in
// quotes is copied. Letters match in either case. NaN gives the empty text.
QString FormatDateTime(const QString& Pattern, TDateTime Value);
// Text to date the way users type dates in their locale: day, month and
// year as numbers in the order of FormatSettings().ShortDateFormat (a first
// number of three or four digits is always the year), or with a month name
// ("31 Mar 2024", "March 31, 2024"); a missing year is the current one; two
// digit years fall within 50 years of now; an optional time
// ("14:30", "2:30:15 pm") may follow, or stand alone. False on anything else.
bool TryStrToDateTime(const QString& Text, TDateTime& Value);

// Masks every floating-point exception of the processor (invalid operation,
// denormal operand, divide by zero, overflow, underflow, precision) so that
// invalid operations give NaN and divisions by zero infinities. Threads made
// afterwards inherit the mask.
void MaskFPUExceptions();
