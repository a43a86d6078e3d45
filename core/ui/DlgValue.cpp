/*
 * Asks for a single number and hands it back limited to a range. GetValue runs the whole exchange:
 * it builds the dialog, waits for it to close and reads Value(). Closing with OK is checked in
 * accept, while the limits are applied only when the value is read.
 */
#include "core/ui/DlgValue.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "core/ui/DialogButtons.h"
#include "core/ui/NumberBox.h"

TDlgValue::TDlgValue(QWidget* AOwner, const QString& FormCaption, const QString& ValueCaption, double AInitialValue,
                     double AMinValue, double AMaxValue)
    : QDialog(AOwner), MaxValue(AMaxValue), MinValue(AMinValue) {
  setWindowTitle(FormCaption);
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  lblValue = new QLabel(QStringLiteral("Value"), this);
  edtValue = new TNumberBox(this);
  edtValue->SetDecimals(3);
  edtValue->setMinimumWidth(160);
  lblValue->setBuddy(edtValue);
  row->addWidget(lblValue);
  row->addWidget(edtValue, 1);
  layout->addLayout(row);
  AddOkCancelRow(this, layout, QStringLiteral("OK"), btnOk, btnCancel);
  lblValue->setText(ValueCaption);
  edtValue->SetValue(AInitialValue);
  edtValue->setFocus();
}

bool TDlgValue::VerifyData() { return VerifyNumberBox(*edtValue); }

// Overriding accept puts the check on every route that calls it, not just on a button's click.
void TDlgValue::accept() {
  if (VerifyData()) QDialog::accept();
}

double TDlgValue::Value() const {
  const double value = edtValue->Value();
  if (std::isnan(value)) return value;
  // Out-of-range entries are limited without a message: with limits 0 and 100, 120 gives 100 and
  // -5 gives 0.
  if (value < MinValue) return MinValue;
  if (value > MaxValue) return MaxValue;
  return value;
}

double TDlgValue::GetValue(const QString& FormCaption, const QString& ValueCaption, double InitialValue,
                           double MinValue, double MaxValue) {
  TDlgValue dialog(QApplication::activeWindow(), FormCaption, ValueCaption, InitialValue, MinValue, MaxValue);
  if (dialog.exec() == QDialog::Accepted) return dialog.Value();
  // Cancel is told by NaN, so callers must test the result with isnan.
  return std::numeric_limits<double>::quiet_NaN();
}
