#include "core/SysUtils.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "core/Exceptions.h"

TFormatSettings TFormatSettings::FromLocale() {
  TFormatSettings settings;
  const QLocale locale = QLocale::system();
  const QString decimal = locale.decimalPoint();
  const QString group = locale.groupSeparator();
  if (decimal.size() == 1) settings.DecimalSeparator = decimal.at(0);
  if (group.size() == 1) settings.ThousandSeparator = group.at(0);
  settings.ListSeparator = settings.DecimalSeparator == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');
  return settings;
}

TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

TDecimalSeparatorScope::TDecimalSeparatorScope(QChar separator)
    : FSaved(FormatSettings().DecimalSeparator) {
  FormatSettings().DecimalSeparator = separator;
}

TDecimalSeparatorScope::~TDecimalSeparatorScope() { FormatSettings().DecimalSeparator = FSaved; }

bool SameValue(double a, double b, double epsilon) {
  if (epsilon == 0) epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
  if (a > b) return a - b <= epsilon;
  return b - a <= epsilon;
}

bool SameValue(float a, float b, float epsilon) {
  if (epsilon == 0) epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-4f, 1e-4f);
  if (a > b) return a - b <= epsilon;
  return b - a <= epsilon;
}

bool IsZero(double a, double epsilon) {
  if (epsilon == 0) epsilon = 1e-12;
  return std::fabs(a) <= epsilon;
}

bool IsZero(float a, float epsilon) {
  if (epsilon == 0) epsilon = 1e-4f;
  return std::fabs(a) <= epsilon;
}

int64_t Round(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

namespace {

// A non-negative finite number as decimal digits: value = 0.d1d2d3... * 10^Exponent.
struct TDecimal {
  std::string Digits;  // no leading zeros; empty for zero
  int Exponent = 0;

  static TDecimal From(double value) {
    TDecimal d;
    value = std::fabs(value);
    if (value == 0) return d;
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    const auto e = text.find('e');
    const std::string mantissa = text.substr(0, e);
    const int exponent = std::stoi(text.substr(e + 1));
    for (char c : mantissa)
      if (c != '.') d.Digits += c;
    d.Exponent = exponent + 1;
    d.Trim();
    return d;
  }

  void Trim() {
    while (!Digits.empty() && Digits.back() == '0') Digits.pop_back();
    size_t lead = 0;
    while (lead < Digits.size() && Digits[lead] == '0') ++lead;
    Digits.erase(0, lead);
    Exponent -= static_cast<int>(lead);
    if (Digits.empty()) Exponent = 0;
  }

  bool IsZero() const { return Digits.empty(); }

  // Keeps `count` significant digits, rounding halves away from zero.
  void RoundSignificant(int count) {
    if (count < 0) count = 0;
    if (static_cast<int>(Digits.size()) <= count) return;
    const bool up = Digits[count] >= '5';
    Digits.resize(count);
    if (up) {
      int i = count - 1;
      while (i >= 0 && Digits[i] == '9') {
        Digits[i] = '0';
        --i;
      }
      if (i < 0) {
        Digits.insert(Digits.begin(), '1');
        ++Exponent;
      } else {
        ++Digits[i];
      }
    }
    Trim();
  }

  // Keeps `decimals` digits after the decimal point.
  void RoundDecimals(int decimals) {
    const int keep = Exponent + decimals;
    if (keep < 0) {
      Digits.clear();
      Exponent = 0;
      return;
    }
    if (keep == 0) {
      // Only the rounding of the first digit decides.
      const bool up = !Digits.empty() && Digits[0] >= '5';
      Digits = up ? "1" : "";
      Exponent = up ? Exponent + 1 : 0;
      return;
    }
    RoundSignificant(keep);
  }

  // The digit at position p before (p > 0: 10^(p-1) place) or after (p <= 0) the point.
  char DigitAtPower(int power) const {  // digit of 10^power
    const int index = Exponent - 1 - power;
    if (index < 0 || index >= static_cast<int>(Digits.size())) return '0';
    return Digits[index];
  }
};

struct TSection {
  QString Prefix, Suffix;
  int IntZeros = 0;     // minimum integer digits
  int FracMin = 0;      // minimum decimals (position of the last '0')
  int FracMax = 0;      // maximum decimals
  bool Thousands = false;
  bool Scientific = false;
  bool ExpAlwaysSign = false;
  int ExpDigits = 0;
  bool HasDigits = false;
  QString Literal;  // the whole section as text, for sections without digit places
};

QList<QString> SplitSections(const QString& pattern) {
  QList<QString> sections;
  QString current;
  QChar quote;
  for (QChar c : pattern) {
    if (!quote.isNull()) {
      current += c;
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
      current += c;
    } else if (c == QLatin1Char(';')) {
      sections.append(current);
      current.clear();
    } else {
      current += c;
    }
  }
  sections.append(current);
  return sections;
}

TSection ParseSection(const QString& text) {
  TSection s;
  bool seenDigit = false, seenPoint = false, inIntZeros = false;
  int fracCount = 0;
  QString* literal = &s.Prefix;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      const qsizetype end = text.indexOf(c, i + 1);
      const qsizetype stop = end < 0 ? text.size() : end;
      const QString quoted = text.mid(i + 1, stop - i - 1);
      *literal += quoted;
      s.Literal += quoted;
      i = stop;
      continue;
    }
    if (s.Scientific) {
      if (c == QLatin1Char('0')) {
        ++s.ExpDigits;
        continue;
      }
      literal = &s.Suffix;
      *literal += c;
      s.Literal += c;
      continue;
    }
    if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
      seenDigit = true;
      s.HasDigits = true;
      literal = &s.Suffix;
      s.Suffix.clear();
      if (seenPoint) {
        ++fracCount;
        s.FracMax = fracCount;
        if (c == QLatin1Char('0')) s.FracMin = fracCount;
      } else if (c == QLatin1Char('0') || inIntZeros) {
        // Every place from the first "0" on is a forced digit.
        inIntZeros = true;
        ++s.IntZeros;
      }
      continue;
    }
    if (c == QLatin1Char('.') && !seenPoint) {
      seenPoint = true;
      continue;
    }
    if (c == QLatin1Char(',')) {
      s.Thousands = true;
      continue;
    }
    if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && seenDigit && i + 1 < text.size() &&
        (text.at(i + 1) == QLatin1Char('+') || text.at(i + 1) == QLatin1Char('-'))) {
      s.Scientific = true;
      s.ExpAlwaysSign = text.at(i + 1) == QLatin1Char('+');
      ++i;
      s.Suffix.clear();
      literal = &s.Suffix;
      continue;
    }
    *literal += c;
    s.Literal += c;
  }
  return s;
}

QString GroupThousands(const QString& digits) {
  QString out;
  const qsizetype n = digits.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += FormatSettings().ThousandSeparator;
    out += digits.at(i);
  }
  return out;
}

QString FormatDecimal(const TSection& s, TDecimal d) {
  QString text;
  if (s.Scientific) {
    const int mantissaDigits = std::max(1, s.IntZeros) + s.FracMax;
    int intDigits = std::max(1, s.IntZeros);
    d.RoundSignificant(mantissaDigits);
    int exponent = d.IsZero() ? 0 : d.Exponent - intDigits;
    QString intPart, fracPart;
    for (int i = 0; i < intDigits; ++i) {
      const int index = i;
      intPart += QLatin1Char(index < static_cast<int>(d.Digits.size()) ? d.Digits[index] : '0');
    }
    for (int i = 0; i < s.FracMax; ++i) {
      const int index = intDigits + i;
      fracPart += QLatin1Char(index < static_cast<int>(d.Digits.size()) ? d.Digits[index] : '0');
    }
    while (fracPart.size() > s.FracMin && fracPart.endsWith(QLatin1Char('0'))) fracPart.chop(1);
    text = intPart;
    if (!fracPart.isEmpty()) text += FormatSettings().DecimalSeparator + fracPart;
    QString exp = QString::number(std::abs(exponent));
    while (exp.size() < s.ExpDigits) exp.prepend(QLatin1Char('0'));
    text += QLatin1Char('E');
    if (exponent < 0)
      text += QLatin1Char('-');
    else if (s.ExpAlwaysSign)
      text += QLatin1Char('+');
    return text + exp;
  }
  d.RoundDecimals(s.FracMax);
  QString intPart;
  for (int p = std::max(d.Exponent, s.IntZeros) - 1; p >= 0; --p) intPart += QLatin1Char(d.DigitAtPower(p));
  // Drop leading zeros beyond the forced places.
  while (intPart.size() > s.IntZeros && intPart.startsWith(QLatin1Char('0'))) intPart.remove(0, 1);
  QString fracPart;
  for (int i = 1; i <= s.FracMax; ++i) fracPart += QLatin1Char(d.DigitAtPower(-i));
  while (fracPart.size() > s.FracMin && fracPart.endsWith(QLatin1Char('0'))) fracPart.chop(1);
  text = s.Thousands ? GroupThousands(intPart) : intPart;
  if (!fracPart.isEmpty()) text += FormatSettings().DecimalSeparator + fracPart;
  return text;
}

}  // namespace

QString FormatFloat(const QString& pattern, double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  const QList<QString> sections = SplitSections(pattern);
  TSection section = ParseSection(sections.value(0));
  bool negative = value < 0;
  bool useSign = negative;
  if (negative && sections.size() > 1 && !sections.at(1).isEmpty()) {
    section = ParseSection(sections.at(1));
    useSign = false;
  }
  TDecimal d = TDecimal::From(value);
  if (!section.HasDigits && pattern.isEmpty()) return FloatToStr(value);
  // Zero (after rounding) takes the third section when there is one.
  TDecimal rounded = d;
  if (!section.Scientific) rounded.RoundDecimals(section.FracMax);
  if (rounded.IsZero()) {
    useSign = false;
    if (sections.size() > 2 && !sections.at(2).isEmpty()) section = ParseSection(sections.at(2));
  }
  if (!section.HasDigits) return section.Literal;
  QString body = FormatDecimal(section, d);
  return (useSign ? QStringLiteral("-") : QString()) + section.Prefix + body + section.Suffix;
}

QString FloatToStr(double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  TDecimal d = TDecimal::From(value);
  if (d.IsZero()) return QStringLiteral("0");
  d.RoundSignificant(15);
  const QString sign = value < 0 ? QStringLiteral("-") : QString();
  const QChar point = FormatSettings().DecimalSeparator;
  if (d.Exponent > 15 || d.Exponent < -4) {
    QString text(QLatin1Char(d.Digits[0]));
    if (d.Digits.size() > 1) text += point + QString::fromLatin1(d.Digits.substr(1).c_str());
    return sign + text + QLatin1Char('E') + QString::number(d.Exponent - 1);
  }
  QString intPart, fracPart;
  for (int p = d.Exponent - 1; p >= 0; --p) intPart += QLatin1Char(d.DigitAtPower(p));
  if (intPart.isEmpty()) intPart = QStringLiteral("0");
  for (int i = 1; i <= static_cast<int>(d.Digits.size()) - d.Exponent; ++i) fracPart += QLatin1Char(d.DigitAtPower(-i));
  return sign + intPart + (fracPart.isEmpty() ? QString() : point + fracPart);
}

QString FormatFixed(double value, int decimals) {
  if (std::isnan(value) || std::isinf(value)) return FormatFloat(QString(), value);
  QString pattern = QStringLiteral("0");
  if (decimals > 0) pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
  return FormatFloat(pattern, value);
}

bool TryStrToFloat(const QString& text, double& value) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return false;
  std::string ascii;
  ascii.reserve(trimmed.size());
  const QChar point = FormatSettings().DecimalSeparator;
  for (QChar c : trimmed) {
    if (c == point)
      ascii += '.';
    else if (c.unicode() < 128 && (c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') ||
                                   c == QLatin1Char('e') || c == QLatin1Char('E')))
      ascii += static_cast<char>(c.unicode());
    else
      return false;
  }
  const char* begin = ascii.c_str();
  const char* end = begin + ascii.size();
  if (*begin == '+') ++begin;
  double result = 0;
  auto [ptr, ec] = std::from_chars(begin, end, result, std::chars_format::general);
  if (ec != std::errc() || ptr != end) return false;
  value = result;
  return true;
}

double StrToFloat(const QString& text) {
  double value = 0;
  if (!TryStrToFloat(text, value))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  return value;
}

bool TryStrToInt(const QString& text, int& value) {
  bool ok = false;
  const QString trimmed = text.trimmed();
  int result = 0;
  if (trimmed.startsWith(QLatin1Char('$')))
    result = trimmed.mid(1).toInt(&ok, 16);
  else if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    result = trimmed.mid(2).toInt(&ok, 16);
  else
    result = trimmed.toInt(&ok, 10);
  if (ok) value = result;
  return ok;
}

int StrToInt(const QString& text) {
  int value = 0;
  if (!TryStrToInt(text, value)) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return value;
}

namespace {
// Windows-1252 characters of the bytes 0x80..0x9F; 0 where the byte is unused.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

QByteArray ToAnsi(const QString& text) {
  QByteArray bytes(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text.at(i).unicode();
    char byte = '?';
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      byte = static_cast<char>(u);
    } else if (u >= 0x80 && u < 0xA0) {
      // Control codes 0x80..0x9F have bytes of their own where the code page leaves them unused.
      if (kCp1252High[u - 0x80] == 0) byte = static_cast<char>(u);
    } else {
      for (int k = 0; k < 32; ++k)
        if (kCp1252High[k] == u) {
          byte = static_cast<char>(0x80 + k);
          break;
        }
    }
    bytes[i] = byte;
  }
  return bytes;
}

QString FromAnsi(const char* data, qsizetype length) {
  QString text(length, Qt::Uninitialized);
  for (qsizetype i = 0; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(data[i]);
    char16_t u = byte;
    if (byte >= 0x80 && byte < 0xA0 && kCp1252High[byte - 0x80] != 0) u = kCp1252High[byte - 0x80];
    text[i] = QChar(u);
  }
  return text;
}
