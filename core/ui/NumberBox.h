// A number box: a right-aligned edit of one floating-point number that also
// takes arithmetic expressions ("2*3", "(10 - 4) / 3"), evaluated when the
// value is read and when the user leaves the box.
#pragma once

#include <QLineEdit>

class TNumberBox : public QLineEdit {
 public:
  explicit TNumberBox(QWidget* Parent = nullptr);

  // The number or expression in the box; NaN when it holds neither. While
  // the box shows the text it made for a value (SetValue, or a typed value
  // formatted as the box lost the focus) and nobody typed since, that value
  // itself: the display rounds, the value does not.
  double Value() const;
  // Shows Value in the display format (NaN shows an empty box).
  void SetValue(double Value);
  int Decimals() const { return FDecimals; }
  // The display format becomes fixed with that many decimals.
  void SetDecimals(int Value);
  // A number-format pattern ("#,##0.000", ",0.000;-,0.000").
  void SetDisplayFormat(const QString& Pattern) { FDisplayFormat = Pattern; }
  bool AcceptExpressions = true;

 protected:
  void focusOutEvent(QFocusEvent* Event) override;

 private:
  int FDecimals = 2;
  QString FDisplayFormat = QStringLiteral("0.00");
  // The value behind the text the box made last.
  double FShownValue = 0;
  QString FShownText;
  bool FShown = false;
};

// The check of a dialog's OK: True when Box holds a number or an expression;
// otherwise shows why as an error, puts the focus into Box with its text
// selected and answers False, so that the dialog stays open.
bool VerifyNumberBox(TNumberBox& Box);

// Evaluates a number or an arithmetic expression of numbers, + - * /,
// parentheses and signs, with the program's decimal separator (thousand
// separators are ignored). False for anything else.
bool EvaluateNumberText(const QString& Text, double& Value);
