// "Enter Value": asks for one number within a minimum and a maximum. The box
// takes arithmetic expressions.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TNumberBox;

class TDlgValue : public QDialog {
 public:
  static constexpr int HelpContext = 315;

  TDlgValue(QWidget* AOwner, const QString& FormCaption, const QString& ValueCaption, double AInitialValue,
            double AMinValue, double AMaxValue);

  // The box's value limited to MinValue ... MaxValue; NaN without a number.
  double Value() const;
  // Shows the dialog modally: Value on OK, NaN on Cancel, Escape or the
  // close box.
  static double GetValue(const QString& FormCaption, const QString& ValueCaption, double InitialValue, double MinValue,
                         double MaxValue);

  // OK closes the dialog only when the box holds a number; otherwise an
  // error is shown and the box keeps the focus.
  bool VerifyData();
  void accept() override;

  QPushButton* btnOk;
  QPushButton* btnCancel;
  QLabel* lblValue;
  TNumberBox* edtValue;
  double MaxValue;
  double MinValue;
};
