/*
 * Converts numbers, dates and single-byte text to and from strings. A number is first turned into
 * its shortest decimal digits, rounded on those digits, and only then laid out by a pattern. A
 * date is a double that counts days from 30 December 1899 with the time of day as its fraction;
 * formatting splits it into days and milliseconds, and parsing builds it from checked parts. The
 * overloads without a settings argument, and the date formatter and parser, share the one mutable
 * object returned by FormatSettings(), so a change there alters what they write and accept.
 */
#include "core/SysUtils.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cstring>
#include <string>
#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "core/Exceptions.h"
#include "core/Platform.h"

// Starts from the default settings and replaces a value only where the system locale offers a
// usable one, so no field ends up empty because the locale lacks it.
TFormatSettings TFormatSettings::FromLocale() {
  TFormatSettings settings;
  const QLocale locale = QLocale::system();
  const QString decimal = locale.decimalPoint();
  const QString group = locale.groupSeparator();
  // The settings hold one QChar per separator; a locale whose separator is empty or longer than
  // one unit keeps the default.
  if (decimal.size() == 1) settings.DecimalSeparator = decimal.at(0);
  if (group.size() == 1) settings.ThousandSeparator = group.at(0);
  // The list separator must differ from the decimal separator, or "1,5,2,5" could not be split:
  // with a decimal comma the list reads "1,5;2,5".
  settings.ListSeparator = settings.DecimalSeparator == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');
  // Qt's short date ("dd.MM.yy") in the date pattern language ("dd/mm/yy").
  const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
  QString pattern;
  bool separatorFound = false;
  // For "d.M.yyyy" this yields the pattern "d/m/yyyy" and the date separator ".". Only the first
  // separator is remembered, and each one becomes "/" in the pattern, which AppendDateTime turns
  // back into DateSeparator.
  for (QChar c : shortDate) {
    if (c == QLatin1Char('d') || c == QLatin1Char('y')) {
      pattern += c;
    } else if (c == QLatin1Char('M')) {
      pattern += QLatin1Char('m');
    } else if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\'')) {
      if (!separatorFound) settings.DateSeparator = c;
      separatorFound = true;
      pattern += QLatin1Char('/');
    } else if (c.isSpace()) {
      pattern += c;
    }
  }
  // A pattern that lacks the day, month or year is dropped for the default, because DateOrder
  // needs all three.
  if (pattern.contains(QLatin1Char('d')) && pattern.contains(QLatin1Char('m')) && pattern.contains(QLatin1Char('y')))
    settings.ShortDateFormat = pattern;
  const QString time = locale.timeFormat(QLocale::ShortFormat);
  for (QChar c : time)
    if (!c.isLetter() && !c.isSpace()) {
      settings.TimeSeparator = c;
      break;
    }
  for (int i = 0; i < 12; ++i) {
    const QString shortName = locale.monthName(i + 1, QLocale::ShortFormat);
    const QString longName = locale.monthName(i + 1, QLocale::LongFormat);
    if (!shortName.isEmpty()) settings.ShortMonthNames[i] = shortName;
    if (!longName.isEmpty()) settings.LongMonthNames[i] = longName;
  }
  // Index 0 is Sunday, the order in which AppendDateTime looks day names up.
  for (int i = 0; i < 7; ++i) {
    const int qtDay = i == 0 ? 7 : i;  // Qt counts from Monday = 1
    const QString shortName = locale.dayName(qtDay, QLocale::ShortFormat);
    const QString longName = locale.dayName(qtDay, QLocale::LongFormat);
    if (!shortName.isEmpty()) settings.ShortDayNames[i] = shortName;
    if (!longName.isEmpty()) settings.LongDayNames[i] = longName;
  }
  if (!locale.amText().isEmpty()) settings.TimeAMString = locale.amText();
  if (!locale.pmText().isEmpty()) settings.TimePMString = locale.pmText();
  return settings;
}

// Built on first use with the default values; the system locale has no effect until a caller
// assigns it here. The reference is to shared state, so a change is seen by all later calls that
// take no settings.
TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

// Never changed after construction, so text made with it does not depend on the user's settings.
const TFormatSettings& InvariantFormatSettings() {
  static const TFormatSettings settings;
  return settings;
}

// The old separator is saved before the change and put back by the destructor, so nested scopes
// must end in reverse order. The change is to the shared settings, hence the thread check ahead of
// it.
TDecimalSeparatorScope::TDecimalSeparatorScope(QChar separator) : FSaved(FormatSettings().DecimalSeparator) {
  RequireUIThread("The user's decimal separator");
  FormatSettings().DecimalSeparator = separator;
}

TDecimalSeparatorScope::~TDecimalSeparatorScope() { FormatSettings().DecimalSeparator = FSaved; }

// Follows the current rounding mode, by default halves to even: 2.5 gives 2 and 3.5 gives 4. The
// value must be finite and fit in int64_t, as the cast is undefined otherwise.
int64_t Round(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

namespace {

// A non-negative finite number as decimal digits: value = 0.d1d2d3... * 10^Exponent.
struct TDecimal {
  std::string Digits;  // no leading zeros; empty for zero
  // Places the decimal point: 123.45 is "12345" with Exponent 3, and 0.05 is "5" with Exponent -1.
  int Exponent = 0;

  // Takes the shortest digits that read back as the same double, so 0.1 is "1" and not its long
  // binary expansion. The sign is dropped and callers must keep it themselves. The value must be
  // finite, since the text is searched for an exponent.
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
    // Scientific notation has one digit before the point and this form has none, hence the extra
    // one: 1234.5 prints as 1.2345e+03 and becomes "12345" with Exponent 4.
    d.Exponent = exponent + 1;
    d.Trim();
    return d;
  }

  // Brings the digits to their one normal form. Dropping a leading zero lowers Exponent to keep
  // the value: "05" with Exponent 1 becomes "5" with Exponent 0. Zero ends as no digits and
  // Exponent 0, which IsZero relies on.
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
    // Read before the resize cuts this digit off. The decision rests on decimal digits, not on the
    // binary value: 1.005 kept to three digits gives 1.01, although the double lies slightly below
    // 1.005.
    const bool up = Digits[count] >= '5';
    Digits.resize(count);
    if (up) {
      // Carries through a run of nines. If all kept digits were nines, a new leading 1 is needed
      // and the value gains a place: "9996" kept to three digits becomes "1000" with Exponent one
      // higher, which Trim shortens to "1".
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
    // The number of significant digits that survive: 12.345 has Exponent 2, so two decimals keep
    // four digits and give 12.35.
    const int keep = Exponent + decimals;
    // The value is below a tenth of the last kept place, so it cannot round up: 0.004 to one
    // decimal has Exponent -2 and keep -1, and becomes zero.
    if (keep < 0) {
      Digits.clear();
      Exponent = 0;
      return;
    }
    if (keep == 0) {
      // Only the rounding of the first digit decides.
      const bool up = !Digits.empty() && Digits[0] >= '5';
      // Rounding up leaves a single 1 in the last kept place: 0.06 to one decimal has Exponent -1
      // and becomes "1" with Exponent 0, which is 0.1.
      Digits = up ? "1" : "";
      Exponent = up ? Exponent + 1 : 0;
      return;
    }
    RoundSignificant(keep);
  }

  // The digit at position p before (p > 0: 10^(p-1) place) or after (p <= 0) the point.
  char DigitAtPower(int power) const {  // digit of 10^power
    // For 123.45, with Exponent 3, power 0 gives index 2, the "3", and power -1 gives index 3, the
    // "4". Places outside the stored digits read as zero, so callers can pad without a check of
    // their own.
    const int index = Exponent - 1 - power;
    if (index < 0 || index >= static_cast<int>(Digits.size())) return '0';
    return Digits[index];
  }
};

// One section of a number pattern after parsing: the text around the digit places, and how many
// places are forced or allowed. FormatDecimal uses the counts, FormatFloat the texts.
struct TSection {
  QString Prefix, Suffix;
  int IntZeros = 0;     // minimum integer digits
  int FracMin = 0;      // minimum decimals (position of the last '0')
  int FracMax = 0;      // maximum decimals
  bool Thousands = false;
  bool Scientific = false;
  bool ExpAlwaysSign = false;
  // The least number of exponent digits, counted from the zeros after "E+" or "E-"; a longer
  // exponent is not cut.
  int ExpDigits = 0;
  bool HasDigits = false;
  QString Literal;  // the whole section as text, for sections without digit places
};

// Cuts a pattern at its semicolons, except those inside quotes. The quotes stay in the sections
// because ParseSection needs them to tell literal text from pattern characters. An empty pattern
// still gives one empty section.
QList<QString> SplitSections(const QString& pattern) {
  QList<QString> sections;
  QString current;
  // Null while outside quotes; otherwise the character that must close them, so an apostrophe
  // inside double quotes is plain text.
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
  // Where literal text goes at the moment: to the prefix until the first digit place, to the
  // suffix from then on.
  QString* literal = &s.Prefix;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      const qsizetype end = text.indexOf(c, i + 1);
      // An unclosed quote runs to the end of the section. Setting i to stop lets the loop's
      // increment step over the closing quote.
      const qsizetype stop = end < 0 ? text.size() : end;
      const QString quoted = text.mid(i + 1, stop - i - 1);
      *literal += quoted;
      s.Literal += quoted;
      i = stop;
      continue;
    }
    // Once the exponent has begun, only zeros are pattern characters; anything else is literal
    // text for the suffix.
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
      // Only text after the last digit place counts as suffix. What was collected between two
      // places is discarded here, though Literal keeps it.
      s.Suffix.clear();
      if (seenPoint) {
        ++fracCount;
        // FracMax counts every place after the point and FracMin stops at the last "0": "0.0##"
        // gives 3 and 1, so 2.5 prints as 2.5 and 2 as 2.0.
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
      // One comma anywhere in the section before an exponent turns grouping on; its position does
      // not matter and it prints nothing.
      s.Thousands = true;
      continue;
    }
    // An E starts an exponent only after a digit place and directly before a sign. In "0 Eur" it
    // therefore stays literal text.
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

QString GroupThousands(const QString& digits, const TFormatSettings& settings) {
  QString out;
  const qsizetype n = digits.size();
  for (qsizetype i = 0; i < n; ++i) {
    // Counts from the right: in "1234567" a separator goes before index 1, with six digits left,
    // and index 4, with three left, giving 1,234,567.
    if (i > 0 && (n - i) % 3 == 0) out += settings.ThousandSeparator;
    out += digits.at(i);
  }
  return out;
}

// Lays out the digits of a non-negative number without sign, prefix or suffix, which FormatFloat
// adds. The decimal is taken by value because rounding changes it.
QString FormatDecimal(const TSection& s, TDecimal d, const TFormatSettings& settings) {
  QString text;
  if (s.Scientific) {
    const int mantissaDigits = std::max(1, s.IntZeros) + s.FracMax;
    int intDigits = std::max(1, s.IntZeros);
    d.RoundSignificant(mantissaDigits);
    // Computed after rounding, because a carry can raise Exponent. With "0.00E+00", 12345 keeps
    // "123" and prints 1.23E+04, while 9.996 rounds to "1" with Exponent 2 and prints 1.00E+01.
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
    if (!fracPart.isEmpty()) text += settings.DecimalSeparator + fracPart;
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
  // Starts at the highest place that is either present or forced: 7 under "000" runs over three
  // places and gives 007. With no forced place, 0.5 under "#.##" has no integer digits and gives
  // .5.
  for (int p = std::max(d.Exponent, s.IntZeros) - 1; p >= 0; --p) intPart += QLatin1Char(d.DigitAtPower(p));
  // Drop leading zeros beyond the forced places.
  while (intPart.size() > s.IntZeros && intPart.startsWith(QLatin1Char('0'))) intPart.remove(0, 1);
  QString fracPart;
  for (int i = 1; i <= s.FracMax; ++i) fracPart += QLatin1Char(d.DigitAtPower(-i));
  while (fracPart.size() > s.FracMin && fracPart.endsWith(QLatin1Char('0'))) fracPart.chop(1);
  // Grouping comes after the padding, so forced zeros are grouped too: 7 under "0,000" gives
  // 0,007.
  text = s.Thousands ? GroupThousands(intPart, settings) : intPart;
  if (!fracPart.isEmpty()) text += settings.DecimalSeparator + fracPart;
  return text;
}

}  // namespace

QString FormatFloat(const QString& pattern, double value) { return FormatFloat(pattern, value, FormatSettings()); }

// Up to three sections serve positive, negative and zero values. The section is chosen first, then
// the digits are laid out, and the sign is put on last.
QString FormatFloat(const QString& pattern, double value, const TFormatSettings& settings) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  const QList<QString> sections = SplitSections(pattern);
  TSection section = ParseSection(sections.value(0));
  bool negative = value < 0;
  bool useSign = negative;
  // A negative section carries its own marking, so no minus is added: -2.5 under "0.0;(0.0)" gives
  // (2.5). If that section is empty, the first one is used with a minus.
  if (negative && sections.size() > 1 && !sections.at(1).isEmpty()) {
    section = ParseSection(sections.at(1));
    useSign = false;
  }
  TDecimal d = TDecimal::From(value);
  if (!section.HasDigits && pattern.isEmpty()) return FloatToStr(value, settings);
  // Zero (after rounding) takes the third section when there is one.
  TDecimal rounded = d;
  // The zero test works on a copy rounded as the output will be, so -0.04 under "0.0" loses its
  // minus and prints 0.0. A scientific section skips this, since fixed decimals would turn small
  // values into zero.
  if (!section.Scientific) rounded.RoundDecimals(section.FracMax);
  if (rounded.IsZero()) {
    useSign = false;
    if (sections.size() > 2 && !sections.at(2).isEmpty()) section = ParseSection(sections.at(2));
  }
  // A section without digit places prints only its text: zero under "0;-0;none" gives none.
  if (!section.HasDigits) return section.Literal;
  QString body = FormatDecimal(section, d, settings);
  // The minus stands before the prefix: -5 under "$0.00" gives -$5.00.
  return (useSign ? QStringLiteral("-") : QString()) + section.Prefix + body + section.Suffix;
}

QString FloatToStr(double value) { return FloatToStr(value, FormatSettings()); }

QString FloatToStr(double value, const TFormatSettings& settings) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  TDecimal d = TDecimal::From(value);
  if (d.IsZero()) return QStringLiteral("0");
  // Fifteen digits hide the noise of binary arithmetic: 0.1 + 0.2 prints as 0.3. The text may
  // therefore not read back as exactly the same double.
  d.RoundSignificant(15);
  const QString sign = value < 0 ? QStringLiteral("-") : QString();
  const QChar point = settings.DecimalSeparator;
  // Tested after rounding, which may have raised Exponent. 1e14 has Exponent 15 and is written out
  // in full, 1e15 becomes 1E15; 0.00001 stays as it is and 0.000001 becomes 1E-6.
  if (d.Exponent > 15 || d.Exponent < -4) {
    QString text(QLatin1Char(d.Digits[0]));
    if (d.Digits.size() > 1) text += point + QString::fromLatin1(d.Digits.substr(1).c_str());
    return sign + text + QLatin1Char('E') + QString::number(d.Exponent - 1);
  }
  QString intPart, fracPart;
  for (int p = d.Exponent - 1; p >= 0; --p) intPart += QLatin1Char(d.DigitAtPower(p));
  if (intPart.isEmpty()) intPart = QStringLiteral("0");
  // The digits beyond Exponent are the decimals: 12.5 has three digits and Exponent 2, so one;
  // 0.05 has one digit and Exponent -1, so two, the first read as zero. Whole numbers give a count
  // of zero or less and skip the loop.
  for (int i = 1; i <= static_cast<int>(d.Digits.size()) - d.Exponent; ++i) fracPart += QLatin1Char(d.DigitAtPower(-i));
  return sign + intPart + (fracPart.isEmpty() ? QString() : point + fracPart);
}

QString FormatFixed(double value, int decimals) { return FormatFixed(value, decimals, FormatSettings()); }

QString FormatFixed(double value, int decimals, const TFormatSettings& settings) {
  if (std::isnan(value) || std::isinf(value)) return FormatFloat(QString(), value, settings);
  // Two decimals build the pattern "0.00"; zero or a negative count leaves "0", a whole number.
  QString pattern = QStringLiteral("0");
  if (decimals > 0) pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
  return FormatFloat(pattern, value, settings);
}

// Writes ASCII digits into the caller's buffer and returns their count; no terminating zero is
// added. The usual path works in stack arrays and repeats the rounding of TDecimal::RoundDecimals,
// so a change to one must be made in the other. The decimals are held to 0..15.
int FormatFixedAscii(double value, int decimals, char* Buffer, int Size) {
  const auto copy = [&](const QByteArray& text) {
    // Text that does not fit is cut at Size.
    const int n = std::min<int>(text.size(), Size);
    std::memcpy(Buffer, text.constData(), n);
    return n;
  };
  decimals = std::clamp(decimals, 0, 15);
  const double magnitude = std::fabs(value);
  // Written as a negated comparison so that NaN, which compares false, takes the slow path too.
  // Below 1e15 the fast path needs at most 33 characters: a sign, 16 integer digits after a carry,
  // the point and 15 decimals. A buffer of 64 needs no further checks.
  if (!(magnitude < 1e15) || Size < 64) return copy(FormatFixed(value, decimals, InvariantFormatSettings()).toLatin1());
  // The shortest digits that read back as the value, rounded half up at the
  // last decimal, as the pattern formatter does.
  char digits[32];
  int count = 0, exponent = 0;  // value = 0.d1d2... * 10^exponent
  if (magnitude != 0) {
    char text[40];
    const auto result = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
    const char* e = std::find(text, result.ptr, 'e');
    for (const char* c = text; c < e; ++c)
      if (*c != '.') digits[count++] = *c;
    int power = 0;
    // from_chars accepts a minus but no plus, so "e+03" is read from the digit and "e-05" from the
    // minus.
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, result.ptr, power);
    exponent = power + 1;
    while (count > 0 && digits[count - 1] == '0') --count;
  }
  const int keep = exponent + decimals;
  if (keep < 0) {
    count = 0;
  } else if (keep == 0) {
    const bool up = count > 0 && digits[0] >= '5';
    count = up ? 1 : 0;
    if (up) {
      digits[0] = '1';
      exponent += 1;
    }
  } else if (count > keep) {
    const bool up = digits[keep] >= '5';
    count = keep;
    if (up) {
      int i = count - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i < 0) {
        // A carry out of the first digit needs one more place at the front: 9.99 to one decimal
        // turns "99" into "00" and then "100", with the exponent raised to 2, giving 10.0. At most
        // 17 digits were stored, so the array has room.
        std::memmove(digits + 1, digits, count);
        digits[0] = '1';
        ++count;
        ++exponent;
      } else {
        ++digits[i];
      }
    }
    while (count > 0 && digits[count - 1] == '0') --count;
  }
  if (count == 0) exponent = 0;
  const auto digitAt = [&](int power) {  // digit of 10^power
    const int index = exponent - 1 - power;
    return index < 0 || index >= count ? '0' : digits[index];
  };
  int n = 0;
  // The count is zero once the value has rounded away, so -0.001 to two decimals gives 0.00
  // without a minus.
  if (value < 0 && count > 0) Buffer[n++] = '-';
  if (exponent <= 0) {
    Buffer[n++] = '0';
  } else {
    for (int p = exponent - 1; p >= 0; --p) Buffer[n++] = digitAt(p);
  }
  if (decimals > 0) {
    Buffer[n++] = '.';
    for (int p = -1; p >= -decimals; --p) Buffer[n++] = digitAt(p);
  }
  return n;
}

bool TryStrToFloat(const QString& text, double& value) { return TryStrToFloat(text, value, FormatSettings()); }

// Accepts digits, signs, an exponent and the decimal separator of the settings, with spaces
// allowed around the number. Group separators are refused unless they equal the decimal separator.
// On failure value keeps what it held.
bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& settings) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return false;
  std::string ascii;
  ascii.reserve(trimmed.size());
  const QChar point = settings.DecimalSeparator;
  // Letting only these characters through also keeps from_chars from accepting words such as "inf"
  // and "nan". With a decimal comma "1,5" becomes "1.5", while a typed "1.5" is refused.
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
  // One sign at most: "+-5" is no number.
  if (*begin == '+') {
    // from_chars takes a leading minus but not a plus, so the plus is stepped over by hand.
    ++begin;
    if (*begin == '-' || *begin == '+') return false;
  }
  double result = 0;
  auto [ptr, ec] = std::from_chars(begin, end, result, std::chars_format::general);
  // The whole text must be used up, which refuses "1-2"; a value out of range, such as "1e999", is
  // refused through the error code.
  if (ec != std::errc() || ptr != end) return false;
  value = result;
  return true;
}

double StrToFloat(const QString& text) { return StrToFloat(text, FormatSettings()); }

double StrToFloat(const QString& text, const TFormatSettings& settings) {
  double value = 0;
  if (!TryStrToFloat(text, value, settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  return value;
}

// Takes decimal, or hexadecimal after "$" or "0x": "$1F" and "0x1F" both give 31. A number outside
// the int range fails, and value changes only on success.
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

// Gives exactly one byte per UTF-16 unit, so the result is as long as the text. Characters the
// code page lacks become "?", and a surrogate pair becomes two of them.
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
      // The position in the table is the offset from 0x80: the euro sign, entry 0, gives byte
      // 0x80. The zero entries cannot match, as u is at least 0x100 here.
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

// The inverse of ToAnsi. A byte the code page leaves unused becomes the control code of the same
// number, which ToAnsi maps back, so every byte survives a round trip.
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

// ---------------------------------------------------------------------------
// Dates

namespace {

constexpr int64_t kMSecsPerDay = 86400000;

// The Julian day of date value 0, which links TDateTime to QDate: value 2 is 1 January 1900.
int64_t JulianDayOfZero() {
  static const int64_t day = QDate(1899, 12, 30).toJulianDay();
  return day;
}

// Whole days and milliseconds of the day of a date, with the sign rule of
// TDateTime (the fraction counts forward also before day 0).
bool SplitDateTime(TDateTime Value, int64_t& Days, int64_t& MSecs) {
  // Refuses NaN, infinities and values some 8,200 years from day 0, which also keeps the casts
  // below in range.
  if (!std::isfinite(Value) || std::fabs(Value) > 3.0e6) return false;
  // Truncation goes toward zero and the fraction is taken as positive: -1.25 is day -1 at 06:00,
  // not 18:00 of the day before.
  Days = static_cast<int64_t>(std::trunc(Value));
  MSecs = static_cast<int64_t>(std::llround(std::fabs(Value - std::trunc(Value)) * kMSecsPerDay));
  // Rounding to milliseconds can fill the whole day: 1.9999999999 gives 86400000 and becomes day 2
  // at midnight. Before day 0 the step goes the other way, away from zero.
  if (MSecs >= kMSecsPerDay) {
    MSecs -= kMSecsPerDay;
    Days += Value < 0 ? -1 : 1;
  }
  return true;
}

}  // namespace

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Value) {
  // QDate also accepts years outside 1..9999, so the range is checked here. Value is left alone on
  // failure.
  if (Year < 1 || Year > 9999 || !QDate::isValid(Year, Month, Day)) return false;
  Value = static_cast<double>(QDate(Year, Month, Day).toJulianDay() - JulianDayOfZero());
  return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
  TDateTime value = 0;
  if (!TryEncodeDate(Year, Month, Day, value))
    throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  return value;
}

// Gives the time as a fraction of a day, so 18:00 is 0.75. Hour 24 and second 60 are refused, and
// Value is written only on success.
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Value) {
  if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999) return false;
  Value = ((Hour * 60.0 + Min) * 60.0 + Sec + MSec / 1000.0) / 86400.0;
  return true;
}

// The outputs are written only when the date lies in the years 1 to 9999; the time of day is
// ignored, so 2.5 is 1 January 1900.
bool DecodeDate(TDateTime Value, int& Year, int& Month, int& Day) {
  int64_t days = 0, msecs = 0;
  if (!SplitDateTime(Value, days, msecs)) return false;
  const QDate date = QDate::fromJulianDay(days + JulianDayOfZero());
  if (!date.isValid() || date.year() < 1 || date.year() > 9999) return false;
  Year = date.year();
  Month = date.month();
  Day = date.day();
  return true;
}

bool DecodeTime(TDateTime Value, int& Hour, int& Min, int& Sec, int& MSec) {
  int64_t days = 0, msecs = 0;
  if (!SplitDateTime(Value, days, msecs)) return false;
  // Works on whole milliseconds, so no part can round up to 60: 45296789 splits into 12:34:56.789.
  Hour = static_cast<int>(msecs / 3600000);
  Min = static_cast<int>(msecs / 60000 % 60);
  Sec = static_cast<int>(msecs / 1000 % 60);
  MSec = static_cast<int>(msecs % 1000);
  return true;
}

// Before day 0 the time is subtracted, to match SplitDateTime: day -1 at 06:00 is -1.25. Plain
// addition would give -0.75, which reads as day 0 at 18:00.
TDateTime CombineDateTime(TDateTime Date, TDateTime Time) { return Date >= 0 ? Date + Time : Date - Time; }

TDateTime Now() {
  // Date and time come from one reading of the clock, so midnight cannot fall between them.
  const QDateTime now = QDateTime::currentDateTime();
  TDateTime date = 0, time = 0;
  TryEncodeDate(now.date().year(), now.date().month(), now.date().day(), date);
  const QTime t = now.time();
  TryEncodeTime(t.hour(), t.minute(), t.second(), t.msec(), time);
  return CombineDateTime(date, time);
}

TDateTime Today() {
  const QDate today = QDate::currentDate();
  return EncodeDate(today.year(), today.month(), today.day());
}

namespace {

QString Padded(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// Near the end of the text mid() returns fewer characters, which then do not match, so no bounds
// check is needed.
bool StartsWithCI(const QString& text, qsizetype at, QLatin1StringView word) {
  return text.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// The whole pattern is searched before any output, because the hour usually precedes the marker
// that makes it a twelve-hour one, as in "h:nn am/pm".
bool HasAmPm(const QString& pattern) {
  return pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
         pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive) ||
         pattern.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
}

// Walks the pattern once and appends to out. A run of one letter, in either case, is one field
// whose length picks the form. The caller must have checked that the date can be decoded; depth
// tells a nested call from the outer one.
void AppendDateTime(QString& out, const QString& pattern, TDateTime value, int depth) {
  const TFormatSettings& fs = FormatSettings();
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
  const bool twelveHour = HasAmPm(pattern);
  bool afterHour = false;
  for (qsizetype i = 0; i < pattern.size();) {
    const QChar c = pattern.at(i);
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      const qsizetype end = pattern.indexOf(c, i + 1);
      const qsizetype stop = end < 0 ? pattern.size() : end;
      out += pattern.mid(i + 1, stop - i - 1);
      i = stop + 1;
      continue;
    }
    const QChar lower = c.toLower();
    // Handled before the runs of letters are counted, since the "m" inside "am/pm" would otherwise
    // print as a month.
    if (lower == QLatin1Char('a')) {
      const QString& am = fs.TimeAMString;
      const QString& pm = fs.TimePMString;
      if (StartsWithCI(pattern, i, QLatin1String("am/pm"))) {
        out += hour < 12 ? am : pm;
        i += 5;
      } else if (StartsWithCI(pattern, i, QLatin1String("a/p"))) {
        out += hour < 12 ? QStringLiteral("a") : QStringLiteral("p");
        i += 3;
      } else if (StartsWithCI(pattern, i, QLatin1String("ampm"))) {
        out += hour < 12 ? am : pm;
        i += 4;
      } else {
        out += c;
        ++i;
      }
      continue;
    }
    qsizetype run = 1;
    while (i + run < pattern.size() && pattern.at(i + run).toLower() == lower) ++run;
    const int n = static_cast<int>(run);
    bool consumed = true;
    switch (lower.unicode()) {
      case 'y': out += n <= 2 ? Padded(year % 100, 2) : Padded(year, 4); break;
      case 'm':
        // After an hour "m" and "mm" are minutes, so "hh:mm" needs no "n"; three or more are
        // always a month name. In "hh:mm mm" the second run is the month again.
        if (afterHour && n <= 2)
          out += n == 1 ? QString::number(minute) : Padded(minute, 2);
        else if (n <= 2)
          out += n == 1 ? QString::number(month) : Padded(month, 2);
        else
          out += n == 3 ? fs.ShortMonthNames.value(month - 1) : fs.LongMonthNames.value(month - 1);
        break;
      case 'd':
        if (n <= 2) {
          out += n == 1 ? QString::number(day) : Padded(day, 2);
        } else if (n <= 4) {
          // Qt numbers Sunday 7, and the remainder makes it 0, the first entry of the day name
          // lists.
          const int weekDay = static_cast<int>(QDate(year, month, day).dayOfWeek() % 7);  // Sunday 0
          out += n == 3 ? fs.ShortDayNames.value(weekDay) : fs.LongDayNames.value(weekDay);
        } else if (depth == 0) {
          // Five or more "d" stand for the short date pattern. Only the outer call expands them,
          // so a short date pattern that itself holds "ddddd" cannot recurse without end.
          AppendDateTime(out, fs.ShortDateFormat, value, depth + 1);
        }
        break;
      case 'h': {
        int h = hour;
        // On a twelve-hour clock hour 0 prints as 12 and hour 13 as 1.
        if (twelveHour) {
          h %= 12;
          if (h == 0) h = 12;
        }
        out += n == 1 ? QString::number(h) : Padded(h, 2);
        break;
      }
      case 'n': out += n == 1 ? QString::number(minute) : Padded(minute, 2); break;
      case 's': out += n == 1 ? QString::number(second) : Padded(second, 2); break;
      case 'z': out += n < 3 ? QString::number(msec) : Padded(msec, 3); break;
      default: consumed = false; break;
    }
    if (consumed) {
      // "m" right after an hour (literals between do not count) is minutes.
      afterHour = lower == QLatin1Char('h');
      i += run;
      continue;
    }
    // These two characters stand for the user's separators; to print them literally they must be
    // quoted. One character is taken at a time, so afterHour survives the ":" of "h:mm".
    if (c == QLatin1Char('/'))
      out += fs.DateSeparator;
    else if (c == QLatin1Char(':'))
      out += fs.TimeSeparator;
    else
      out += c;
    ++i;
  }
}

// 1..12 for a month name of the settings or of English, else 0.
int MonthOfName(const QString& word) {
  const TFormatSettings& fs = FormatSettings();
  // A second set with the default names, tried after the user's own, so English month names are
  // understood under any locale.
  static const TFormatSettings english;
  for (const TFormatSettings* names : {&fs, &english})
    for (int i = 0; i < 12; ++i)
      if (word.compare(names->ShortMonthNames.value(i), Qt::CaseInsensitive) == 0 ||
          word.compare(names->LongMonthNames.value(i), Qt::CaseInsensitive) == 0)
        return i + 1;
  return 0;
}

// Lets the date parser skip a weekday. The name is not compared with the date it stands beside.
bool IsDayName(const QString& word) {
  const TFormatSettings& fs = FormatSettings();
  static const TFormatSettings english;
  for (const TFormatSettings* names : {&fs, &english})
    for (int i = 0; i < 7; ++i)
      if (word.compare(names->ShortDayNames.value(i), Qt::CaseInsensitive) == 0 ||
          word.compare(names->LongDayNames.value(i), Qt::CaseInsensitive) == 0)
        return true;
  return false;
}

// Places a two-digit year in the hundred years that start fifty years before the current one. If
// the current year is 2024 the window starts at 1974: 80 gives 1980, while 30 first gives 1930 and
// is moved to 2030.
int ExpandTwoDigitYear(int year) {
  const int current = QDate::currentDate().year();
  const int windowStart = current - 50;
  year += windowStart / 100 * 100;
  if (year < windowStart) year += 100;
  return year;
}

// 'd', 'm' and 'y' in the order of the short date pattern.
QString DateOrder() {
  QString order;
  for (QChar c : FormatSettings().ShortDateFormat) {
    const QChar lower = c.toLower();
    if ((lower == QLatin1Char('d') || lower == QLatin1Char('m') || lower == QLatin1Char('y')) && !order.contains(lower))
      order += lower;
  }
  // "dd/mm/yy" gives "dmy", as repeats are skipped. A pattern that lacks one of the letters falls
  // back to month, day, year.
  return order.size() == 3 ? order : QStringLiteral("mdy");
}

// Reads hours and minutes, optional seconds and milliseconds, and an optional am/pm word. A colon
// is accepted beside the user's separator, which is escaped because "." would otherwise match any
// character.
bool TryTimeOfText(const QString& text, TDateTime& time) {
  const TFormatSettings& fs = FormatSettings();
  const QString pattern =
      QStringLiteral("^(\\d{1,2})\\s*(?::|%1)\\s*(\\d{1,2})(?:\\s*(?::|%1)\\s*(\\d{1,2})(?:[.,](\\d{1,3}))?)?\\s*(\\S*)$")
          .arg(QRegularExpression::escape(fs.TimeSeparator));
  const QRegularExpression re(pattern);
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch()) return false;
  int hour = m.captured(1).toInt();
  const int minute = m.captured(2).toInt();
  const int second = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
  int msec = 0;
  // The digits are a decimal fraction of a second, so they are filled up on the right: ".5" is 500
  // milliseconds and ".25" is 250.
  if (!m.captured(4).isEmpty()) msec = (m.captured(4) + QStringLiteral("00")).left(3).toInt();
  const QString suffix = m.captured(5);
  if (!suffix.isEmpty()) {
    const bool am = suffix.compare(fs.TimeAMString, Qt::CaseInsensitive) == 0 ||
                    suffix.compare(QLatin1String("am"), Qt::CaseInsensitive) == 0 ||
                    suffix.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0;
    const bool pm = suffix.compare(fs.TimePMString, Qt::CaseInsensitive) == 0 ||
                    suffix.compare(QLatin1String("pm"), Qt::CaseInsensitive) == 0 ||
                    suffix.compare(QLatin1String("p"), Qt::CaseInsensitive) == 0;
    // Any other trailing word makes the text invalid, and with a marker the hour must lie in
    // 1..12, so "14:00 pm" fails.
    if ((!am && !pm) || hour < 1 || hour > 12) return false;
    // 12 am is midnight, hour 0, and 12 pm stays 12.
    if (am && hour == 12) hour = 0;
    if (pm && hour < 12) hour += 12;
  }
  return TryEncodeTime(hour, minute, second, msec, time);
}

}  // namespace

QString FormatDateTime(const QString& Pattern, TDateTime Value) {
  int year = 0, month = 0, day = 0;
  // A value outside the years 1 to 9999 gives an empty string, and AppendDateTime can then rely on
  // the decoding.
  if (!DecodeDate(Value, year, month, day)) return QString();
  QString out;
  AppendDateTime(out, Pattern, Value, 0);
  return out;
}

// Splits off a time at the end, cuts the rest into tokens, sorts these into numbers and names, and
// then decides which number is the day, month and year. Value is written only on success. A
// missing year is taken as the current one.
bool TryStrToDateTime(const QString& Text, TDateTime& Value) {
  const QString text = Text.trimmed();
  if (text.isEmpty()) return false;
  // A time stands at the end: the first token holding the time separator starts it.
  const TFormatSettings& fs = FormatSettings();
  QString datePart = text;
  TDateTime time = 0;
  bool hasTime = false;
  const QRegularExpression timeStart(
      QStringLiteral("(^|\\s)\\d{1,2}\\s*(?::|%1)").arg(QRegularExpression::escape(fs.TimeSeparator)));
  const QRegularExpressionMatch tm = timeStart.match(text);
  if (tm.hasMatch()) {
    // The match may begin with the space before the time; that space is stepped over. In "1.2.2024
    // 14:30" the time starts at index 9 and the date part is "1.2.2024".
    const qsizetype at = tm.capturedStart() + (tm.captured(1).isEmpty() ? 0 : 1);
    if (!TryTimeOfText(text.mid(at).trimmed(), time)) return false;
    hasTime = true;
    datePart = text.left(at).trimmed();
  }
  // Tokens between runs of separators; the separators are kept to check
  // that numbers are written one way ("1.2.2024", not "1.2 2024").
  const QRegularExpression separator(
      QStringLiteral("(?:\\s|/|-|\\.|,|%1)+").arg(QRegularExpression::escape(fs.DateSeparator)));
  QStringList tokens, between;
  qsizetype at = 0;
  for (auto it = separator.globalMatch(datePart); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.capturedStart() > at) tokens << datePart.mid(at, m.capturedStart() - at);
    // Separators at the very start or end join no two tokens and are not recorded. Trimming makes
    // " . " equal to "."; a plain space is recorded as an empty string.
    if (m.capturedStart() > 0 && m.capturedEnd() < datePart.size()) between << m.captured().trimmed();
    at = m.capturedEnd();
  }
  if (at < datePart.size()) tokens << datePart.mid(at);
  if (tokens.isEmpty()) {
    if (!hasTime) return false;
    // A time alone is a fraction of day 0.
    Value = time;
    return true;
  }
  QList<QString> numbers;
  int namedMonth = 0;
  for (const QString& token : tokens) {
    bool isNumber = !token.isEmpty();
    for (QChar c : token)
      if (c.unicode() > 127 || !c.isDigit()) isNumber = false;
    if (isNumber) {
      // No part of a date has more than four digits, so longer runs such as "20240105" are
      // refused.
      if (token.size() > 4) return false;
      numbers.append(token);
    } else if (const int month = MonthOfName(token); month > 0 && namedMonth == 0) {
      namedMonth = month;
    } else if (!IsDayName(token)) {
      return false;
    }
  }
  // With a month name mixed separators are fine, as in "5 Jan, 2024"; with numbers alone they must
  // all be the same.
  if (namedMonth == 0 && !between.isEmpty() && between.count(between.first()) != between.size()) return false;
  int year = -1, month = -1, day = -1;
  bool yearTyped = true;
  const QString order = DateOrder();
  if (namedMonth > 0) {
    month = namedMonth;
    if (numbers.size() == 2) {
      // A number of more than two digits or above 31 cannot be a day, so "2024 Jan 5" and "5 Jan
      // 2024" give the same date.
      const bool firstIsYear = numbers[0].size() > 2 || numbers[0].toInt() > 31;
      day = numbers[firstIsYear ? 1 : 0].toInt();
      year = numbers[firstIsYear ? 0 : 1].toInt();
      // The typed length decides, not the value: "24" is placed in the century window, while
      // "0024" stays the year 24.
      yearTyped = numbers[firstIsYear ? 0 : 1].size() > 2;
    } else if (numbers.size() == 1) {
      day = numbers[0].toInt();
      year = QDate::currentDate().year();
    } else {
      return false;
    }
  } else if (numbers.size() == 3) {
    // A first number of three or more digits must be a year, so "2024-03-05" is read year first
    // whatever the user's date order.
    QString use = numbers[0].size() > 2 ? QStringLiteral("ymd") : order;
    for (int i = 0; i < 3; ++i) {
      const int v = numbers[i].toInt();
      if (use[i] == QLatin1Char('y')) {
        year = v;
        yearTyped = numbers[i].size() > 2;
      } else if (use[i] == QLatin1Char('m')) {
        month = v;
      } else {
        day = v;
      }
    }
  } else if (numbers.size() == 2) {
    // With two numbers the user's order decides: "5/3" is 5 March where the day comes first and 3
    // May where the month does.
    const bool monthFirst = order.indexOf(QLatin1Char('m')) < order.indexOf(QLatin1Char('d'));
    month = numbers[monthFirst ? 0 : 1].toInt();
    day = numbers[monthFirst ? 1 : 0].toInt();
    year = QDate::currentDate().year();
  } else {
    return false;
  }
  if (!yearTyped) year = ExpandTwoDigitYear(year);
  TDateTime date = 0;
  // The final range check for all the branches above; it refuses dates such as 31 February.
  if (!TryEncodeDate(year, month, day, date)) return false;
  Value = CombineDateTime(date, time);
  return true;
}

// Clears the floating-point flags raised so far and turns the traps off for the calling thread, so
// that a division by zero yields an infinity and an invalid operation a NaN instead of a signal.
void MaskFPUExceptions() {
  std::feclearexcept(FE_ALL_EXCEPT);
  fedisableexcept(FE_ALL_EXCEPT);
#if defined(__x86_64__) || defined(__i386__)
  // The denormal-operand exception is x86's own: mask it in the SSE and x87 units too.
  _mm_setcsr(_mm_getcsr() | 0x1F80u);
  // The control word is read, changed and written back, so its rounding and precision bits stay as
  // they were.
  uint16_t control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  control |= 0x3Fu;
  asm volatile("fldcw %0" : : "m"(control));
#endif
}
