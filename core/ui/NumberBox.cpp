/*
 * Evaluates typed numbers and arithmetic, and keeps the exact value behind a rounded display.
 * EvaluateNumberText strips the thousand separators and runs the parser, which computes the result
 * while it reads. TNumberBox::Value takes that path, or plain conversion without expressions,
 * unless the box still shows text it made itself. SetValue records value and text as a pair,
 * typing invalidates the pair, and losing the focus records a new one.
 */
#include "core/ui/NumberBox.h"

#include <QFocusEvent>
#include <cmath>
#include <limits>

#include "core/Platform.h"
#include "core/SysUtils.h"

namespace NumberBox {

// Recursive descent over expr := term {(+|-) term}, term := factor {(*|/)
// factor}, factor := (+|-) factor | "(" expr ")" | number.
class TExpressionParser {
 public:
  explicit TExpressionParser(const QString& Text) : FText(Text) {}

  // Value counts only on success: "2*3x" leaves 6 in it but returns false, because the x is left
  // over.
  bool Parse(double& Value) {
    if (!Expression(Value)) return false;
    SkipBlanks();
    return FPos == FText.size();
  }

 private:
  void SkipBlanks() {
    while (FPos < FText.size() && FText.at(FPos).isSpace()) ++FPos;
  }
  bool Take(QChar c) {
    SkipBlanks();
    if (FPos < FText.size() && FText.at(FPos) == c) {
      ++FPos;
      return true;
    }
    return false;
  }
  // Folds from left to right, so "10-4-3" gives 3 and not 9. Term does the same for * and /.
  bool Expression(double& Value) {
    if (!Term(Value)) return false;
    for (;;) {
      double right = 0;
      if (Take(QLatin1Char('+'))) {
        if (!Term(right)) return false;
        Value += right;
      } else if (Take(QLatin1Char('-'))) {
        if (!Term(right)) return false;
        Value -= right;
      } else {
        return true;
      }
    }
  }
  bool Term(double& Value) {
    if (!Factor(Value)) return false;
    for (;;) {
      double right = 0;
      if (Take(QLatin1Char('*'))) {
        if (!Factor(right)) return false;
        Value *= right;
      } else if (Take(QLatin1Char('/'))) {
        if (!Factor(right)) return false;
        Value /= right;
      } else {
        return true;
      }
    }
  }
  bool Factor(double& Value) {
    // Parentheses and stacked signs both recurse through here; the limit makes a very long run of
    // them fail instead of exhausting the stack. The guard object lowers the count again on each
    // return below.
    if (++FDepth > 200) return false;
    struct TDepth {
      int& Depth;
      ~TDepth() { --Depth; }
    } depth{FDepth};
    if (Take(QLatin1Char('-'))) {
      if (!Factor(Value)) return false;
      Value = -Value;
      return true;
    }
    if (Take(QLatin1Char('+'))) return Factor(Value);
    if (Take(QLatin1Char('('))) return Expression(Value) && Take(QLatin1Char(')'));
    return Number(Value);
  }
  bool Number(double& Value) {
    SkipBlanks();
    const QChar decimal = FormatSettings().DecimalSeparator;
    const qsizetype start = FPos;
    const auto digits = [this] {
      const qsizetype from = FPos;
      while (FPos < FText.size() && FText.at(FPos).isDigit()) ++FPos;
      return FPos > from;
    };
    bool any = digits();
    if (FPos < FText.size() && FText.at(FPos) == decimal) {
      ++FPos;
      // digits() stands first because it must consume the fraction even when any is already true.
      // With a point as separator, "5." and ".5" pass this check and "." alone does not.
      any = digits() || any;
    }
    if (!any) return false;
    if (FPos < FText.size() && (FText.at(FPos) == QLatin1Char('e') || FText.at(FPos) == QLatin1Char('E'))) {
      const qsizetype mark = FPos++;
      if (FPos < FText.size() && (FText.at(FPos) == QLatin1Char('+') || FText.at(FPos) == QLatin1Char('-'))) ++FPos;
      // An "e" without digits is given back: "2e+" reads as 2, and the leftover "e+" then makes
      // Parse fail.
      if (!digits()) FPos = mark;
    }
    return TryStrToFloat(FText.mid(start, FPos - start), Value);
  }

  // A reference, so the string must outlive the parser.
  const QString& FText;
  qsizetype FPos = 0;
  int FDepth = 0;
};

}  // namespace NumberBox

bool EvaluateNumberText(const QString& Text, double& Value) {
  QString text = Text;
  // When both separators are the same character, removing it would take out the decimal separator
  // too.
  if (FormatSettings().ThousandSeparator != FormatSettings().DecimalSeparator)
    text.remove(FormatSettings().ThousandSeparator);
  if (text.trimmed().isEmpty()) return false;
  // Parsed into a local, so the caller's Value stays untouched on failure.
  double value = 0;
  if (!NumberBox::TExpressionParser(text).Parse(value)) return false;
  Value = value;
  return true;
}

TNumberBox::TNumberBox(QWidget* Parent) : QLineEdit(Parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setMinimumWidth(100);
  // What the user types is the value from then on.
  connect(this, &QLineEdit::textEdited, this, [this] { FShown = false; });
}

double TNumberBox::Value() const {
  // The text comparison also notices a setText from code, which does not clear FShown.
  if (FShown && text() == FShownText) return FShownValue;
  double value = 0;
  if (AcceptExpressions) {
    if (EvaluateNumberText(text(), value)) return value;
  } else {
    QString plain = text();
    plain.remove(FormatSettings().ThousandSeparator);
    if (TryStrToFloat(plain, value)) return value;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

void TNumberBox::SetValue(double Value) {
  setText(std::isnan(Value) ? QString() : FormatFloat(FDisplayFormat, Value));
  // setText does not emit textEdited, so the flag holds until the user types. With the format
  // "0.00", 1.236 shows as "1.24" while Value() still returns 1.236.
  FShown = !std::isnan(Value);
  FShownValue = Value;
  FShownText = text();
}

void TNumberBox::SetDecimals(int Value) {
  // A negative count becomes 0; 3 gives the format "0.000". Text already in the box keeps its old
  // format until the next SetValue.
  FDecimals = std::max(0, Value);
  FDisplayFormat = FDecimals > 0 ? QStringLiteral("0.") + QString(FDecimals, QLatin1Char('0')) : QStringLiteral("0");
}

void TNumberBox::focusOutEvent(QFocusEvent* Event) {
  QLineEdit::focusOutEvent(Event);
  const double value = Value();
  // A typed "10/4" turns into 2.5 in the display format; text that gives no number stays as typed.
  if (!std::isnan(value)) SetValue(value);
}

bool VerifyNumberBox(TNumberBox& Box) {
  if (!std::isnan(Box.Value())) return true;
  const QString text = Box.text().trimmed();
  ShowError(text.isEmpty() ? QStringLiteral("A number is required.")
                           : QStringLiteral("'%1' is not a valid number.").arg(text));
  Box.setFocus(Qt::OtherFocusReason);
  Box.selectAll();
  return false;
}
