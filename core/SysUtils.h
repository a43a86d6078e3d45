// Number tolerances, rounding, number text and the process-wide number
// format settings shared by all text the program reads and writes.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <cmath>
#include <cstdint>

// Process-wide separators used when numbers become text and back. Taken from
// the user's locale at start-up; the DXF writer and DXF import switch the
// decimal separator to "." while they run.
struct TFormatSettings {
  QChar DecimalSeparator = QLatin1Char('.');
  QChar ThousandSeparator = QLatin1Char(',');
  QChar ListSeparator = QLatin1Char(',');

  // The separators of the user's locale.
  static TFormatSettings FromLocale();
};

TFormatSettings& FormatSettings();

// Restores the decimal separator it replaced when it goes out of scope.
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
// epsilon of 0 means max(min(|a|, |b|) * 1e-12, 1e-12).
bool SameValue(double a, double b, double epsilon = 0);
bool SameValue(float a, float b, float epsilon = 0);
// Zero within epsilon; an epsilon of 0 means 1e-12 for Doubles, 1e-4 for Singles.
bool IsZero(double a, double epsilon = 0);
bool IsZero(float a, float epsilon = 0);

// Rounds to the nearest integer, ties to even.
int64_t Round(double value);

// Number text in the pattern language of number formats: sections for
// positive;negative;zero values, "0" and "#" digit places, "." the decimal
// point, "," thousand grouping, "E+"/"E-" exponents, quoted literals. Halves
// round away from zero on the shortest decimal form of the value.
QString FormatFloat(const QString& pattern, double value);
// Shortest text of up to 15 significant digits, no trailing zeros; scientific
// form ("1E20", "1.5E-6") for very large or small magnitudes.
QString FloatToStr(double value);
// Fixed form with the given number of decimals, no grouping ("%.4f").
QString FormatFixed(double value, int decimals);

// Text to number with the process-wide decimal separator; blanks around the
// number are ignored. StrToFloat raises EConvertError on bad text.
bool TryStrToFloat(const QString& text, double& value);
double StrToFloat(const QString& text);
bool TryStrToInt(const QString& text, int& value);
int StrToInt(const QString& text);

// Conversion between text and the single-byte code page of stored strings and
// exported text files (Windows-1252; "?" where a character has no byte).
QByteArray ToAnsi(const QString& text);
QString FromAnsi(const char* data, qsizetype length);
inline QString FromAnsi(const QByteArray& bytes) { return FromAnsi(bytes.constData(), bytes.size()); }
