/*
 * Cuts numbers, dates and lines off pasted text and tests single characters. The Extract functions
 * share one pattern: find the candidate, convert it, and shorten S only once the conversion has
 * succeeded, so a caller can repeat them to walk through a text. Numbers go from FirstNumberPos
 * through NumberRun to NumberText, with the separators taken from FormatSettings.
 */
#include "core/TextHelpers.h"

#include <limits>

namespace {

// Accepts 0 to 9 only, whereas QChar::isDigit also accepts the digits of other scripts.
bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Trims blanks and control characters at both ends.
QString TrimControls(const QString& text) {
  qsizetype first = 0, last = text.size();
  while (first < last && text.at(first).unicode() <= 32) ++first;
  while (last > first && text.at(last - 1).unicode() <= 32) --last;
  return text.mid(first, last - first);
}

// The run of number characters at the start of S: its length, stopping at a
// second decimal separator when DecimalSeparator is set.
qsizetype NumberRun(const QString& S, const QString& NumberChars, QChar DecimalSeparator) {
  qsizetype i = 0;
  bool seenPoint = false;
  while (i < S.size() && NumberChars.contains(S.at(i))) {
    if (!DecimalSeparator.isNull() && S.at(i) == DecimalSeparator) {
      if (seenPoint) break;
      seenPoint = true;
    }
    ++i;
  }
  return i;
}

// The number text: the run and the character that ended it (so "1.2.3" and
// "12x" are no numbers), thousand separators and blanks dropped.
QString NumberText(const QString& rest, qsizetype run) {
  // The character after the run stays unless trimming removes it, and then spoils the conversion:
  // "12x" has a run of 2 and gives "12x", while "12 m" gives "12".
  QString text = TrimControls(rest.left(run + 1));
  text.remove(FormatSettings().ThousandSeparator);
  text.remove(QLatin1Char(' '));
  return text;
}

}  // namespace

QString RemoveChars(const QString& Text, const QString& Chars) {
  QString result;
  result.reserve(Text.size());
  for (QChar c : Text)
    if (!Chars.contains(c)) result += c;
  return result;
}

int FirstNumberPos(const QString& Text) {
  for (qsizetype i = 0; i < Text.size(); ++i) {
    if (!IsAsciiDigit(Text.at(i))) continue;
    // "ab-12" has its first digit at index 3 and the minus at index 2, so the answer is 3, the
    // minus counted from 1.
    if (i > 0 && Text.at(i - 1) == QLatin1Char('-')) return static_cast<int>(i);
    return static_cast<int>(i + 1);
  }
  return 0;
}

double ExtractFloat(QString& S) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const int p = FirstNumberPos(S);
  if (p < 1) return nan;
  const TFormatSettings& fs = FormatSettings();
  const QString chars = QStringLiteral("-0123456789") + fs.ThousandSeparator + fs.DecimalSeparator;
  const QString rest = S.mid(p - 1);
  const qsizetype run = NumberRun(rest, chars, fs.DecimalSeparator);
  double value = 0;
  if (!TryStrToFloat(NumberText(rest, run), value)) return nan;
  S = rest.mid(run + 1);
  return value;
}

int ExtractInteger(QString& S) {
  const int p = FirstNumberPos(S);
  if (p < 1) return -1;
  // The minus is left out, so "-5" gives a run of 0 and the text "-", which the digit check below
  // refuses.
  const QString chars = QStringLiteral("0123456789") + FormatSettings().ThousandSeparator;
  const QString rest = S.mid(p - 1);
  const qsizetype run = NumberRun(rest, chars, QChar());
  const QString text = NumberText(rest, run);
  bool ok = !text.isEmpty();
  for (QChar c : text) ok = ok && IsAsciiDigit(c);
  // toInt clears ok on overflow, so a number too large for int also gives -1 and leaves S alone.
  const int value = ok ? text.toInt(&ok) : 0;
  if (!ok) return -1;
  S = rest.mid(run + 1);
  return value;
}

TDateTime ExtractDateTime(QString& S) {
  const QString text = TrimControls(S);
  qsizetype delimiter = -1;
  int found = 0;
  // "2024-01-05 12:00" has delimiters at 4, 7 and 10, so the first 10 characters are tried as the
  // date and "12:00" is what remains in S.
  for (qsizetype i = 0; i + 1 < text.size() && found < 3; ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\t') || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('/'))
      if (++found == 3) delimiter = i;
  }
  const QString dateText = delimiter < 0 ? text : text.left(delimiter);
  TDateTime value = 0;
  if (!TryStrToDateTime(dateText, value)) return std::numeric_limits<double>::quiet_NaN();
  S = delimiter < 0 ? QString() : text.mid(delimiter + 1);
  return value;
}

QString GetNextLine(int& Pos, const QString& Text) {
  if (Text.isEmpty()) return QString();
  const qsizetype start = std::max(Pos, 1) - 1;
  const qsizetype cr = Text.indexOf(QLatin1Char('\r'), start);
  if (cr < 0) {
    Pos = static_cast<int>(Text.size()) + 1;
    return Text.mid(start);
  }
  // With the text "ab", CR, LF, "cd" and Pos 1, this answers "ab" and sets Pos to 4, the line
  // feed. The next call answers the rest and sets Pos to 7, one past the end.
  Pos = static_cast<int>(cr) + 2;
  return Text.mid(start, cr - start);
}

bool IsTabEnterEscape(QChar Key) {
  return Key == QLatin1Char('\t') || Key == QLatin1Char('\r') || Key.unicode() == 27;
}

bool IsDigit(QChar Key) { return IsAsciiDigit(Key); }

bool HasDigit(const QString& Text) {
  for (QChar c : Text)
    if (IsAsciiDigit(c)) return true;
  return false;
}
