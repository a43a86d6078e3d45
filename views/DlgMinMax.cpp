/*
 * Asks the user for a range in a modal dialog and hands it back as two ordered doubles. The static
 * entry points build the dialog on the stack, run it and read the boxes after an accepted close.
 * An accepted close passes through the overridden done(), which keeps the dialog open while
 * CanConfirm refuses. Dates travel as day counts from DateOrigin; DateOf and ValueOf turn them
 * into QDate and back.
 */
#include "views/DlgMinMax.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/Platform.h"
#include "core/ui/DialogButtons.h"
#include "core/ui/NumberBox.h"

namespace DlgMinMaxDetail {
const QDate DateOrigin(1899, 12, 30);

// The whole day of a date value; today for one that is no date.
QDate DateOf(double Value) {
  // Tested before the cast below, since converting a NaN, an infinity or a huge double to an
  // integer is undefined.
  if (!std::isfinite(Value) || std::fabs(Value) > 3e6) return QDate::currentDate();
  // Floor, not truncation, keeps days before the origin right: 2.75 gives 1 January 1900, and
  // -0.25 gives 29 December 1899 rather than the origin itself.
  return DateOrigin.addDays(static_cast<qint64>(std::floor(Value)));
}

double ValueOf(const QDate& Date) { return static_cast<double>(DateOrigin.daysTo(Date)); }

const QString SameBounds = QStringLiteral("The minimum and the maximum must differ.");

// The two labelled boxes above the Ok and Cancel row.
void LayOut(QDialog* Dialog, QLabel* MinLabel, QWidget* MinBox, QLabel* MaxLabel, QWidget* MaxBox, QPushButton*& Ok,
            QPushButton*& Cancel) {
  MinLabel->setBuddy(MinBox);
  MaxLabel->setBuddy(MaxBox);
  auto* boxes = new QGridLayout;
  boxes->addWidget(MinLabel, 0, 0);
  boxes->addWidget(MinBox, 0, 1);
  boxes->addWidget(MaxLabel, 1, 0);
  boxes->addWidget(MaxBox, 1, 1);
  auto* layout = new QVBoxLayout(Dialog);
  layout->addLayout(boxes);
  // Ok and Cancel are references to the dialog's own button pointers, which get their values here.
  AddOkCancelRow(Dialog, layout, QStringLiteral("Ok"), Ok, Cancel);
}
}  // namespace DlgMinMaxDetail

using namespace DlgMinMaxDetail;

// ---------------------------------------------------------------------------
// Numbers

TDlgMinMaxValue::TDlgMinMaxValue(QWidget* AOwner, const std::array<double, 2>& AMinMaxValues) : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Min/Max Value"));
  lblMinValue = new QLabel(QStringLiteral("Minimum Value"), this);
  lblMaxValue = new QLabel(QStringLiteral("Maximum Value"), this);
  edtMinValue = new TNumberBox(this);
  edtMaxValue = new TNumberBox(this);
  for (TNumberBox* box : {edtMinValue, edtMaxValue}) {
    box->SetDisplayFormat(QStringLiteral("0.######"));
    box->setMinimumWidth(140);
  }
  edtMinValue->SetValue(AMinMaxValues[0]);
  edtMaxValue->SetValue(AMinMaxValues[1]);
  LayOut(this, lblMinValue, edtMinValue, lblMaxValue, edtMaxValue, btnOk, btnCancel);
}

std::array<double, 2> TDlgMinMaxValue::MinMaxValues() const {
  const double a = edtMinValue->Value(), b = edtMaxValue->Value();
  // The boxes may be filled in either order: 9 and 4 come back as {4, 9}.
  return {std::min(a, b), std::max(a, b)};
}

bool TDlgMinMaxValue::CanConfirm() {
  // Both boxes must hold numbers before they are compared. The test stops at the first box that
  // fails, so the second is not checked then.
  if (!VerifyNumberBox(*edtMinValue) || !VerifyNumberBox(*edtMaxValue)) return false;
  if (edtMinValue->Value() != edtMaxValue->Value()) return true;
  ShowError(SameBounds);
  edtMaxValue->setFocus(Qt::OtherFocusReason);
  edtMaxValue->selectAll();
  return false;
}

void TDlgMinMaxValue::done(int Result) {
  // QDialog::accept() ends in done(), so returning here without calling the base leaves the dialog
  // open. A rejected result skips the check, so Cancel works whatever the boxes hold.
  if (Result == QDialog::Accepted && !CanConfirm()) return;
  QDialog::done(Result);
}

std::vector<double> TDlgMinMaxValue::ValueRange(const std::array<double, 2>& AMinMaxValues, QWidget* AOwner) {
  TDlgMinMaxValue dialog(AOwner, AMinMaxValues);
  if (dialog.exec() != QDialog::Accepted) return {};
  const std::array<double, 2> values = dialog.MinMaxValues();
  return {values[0], values[1]};
}

// ---------------------------------------------------------------------------
// Dates

TDlgMinMaxDate::TDlgMinMaxDate(QWidget* AOwner, const std::array<double, 2>& AMinMaxDates) : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Date"));
  lblMinValue = new QLabel(QStringLiteral("Minimum Value"), this);
  lblMaxValue = new QLabel(QStringLiteral("Maximum Value"), this);
  edtMinValue = new QDateEdit(DateOf(AMinMaxDates[0]), this);
  edtMaxValue = new QDateEdit(DateOf(AMinMaxDates[1]), this);
  for (QDateEdit* box : {edtMinValue, edtMaxValue}) {
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("dd MMM yyyy"));
    box->setAlignment(Qt::AlignRight);
  }
  LayOut(this, lblMinValue, edtMinValue, lblMaxValue, edtMaxValue, btnOk, btnCancel);
}

std::array<double, 2> TDlgMinMaxDate::MinMaxDates() const {
  // Whole days come back even if the caller passed a time: 2.75 is shown as its day and returned
  // as 2.0.
  const double a = ValueOf(edtMinValue->date()), b = ValueOf(edtMaxValue->date());
  return {std::min(a, b), std::max(a, b)};
}

bool TDlgMinMaxDate::CanConfirm() {
  if (edtMinValue->date() != edtMaxValue->date()) return true;
  ShowError(SameBounds);
  edtMaxValue->setFocus(Qt::OtherFocusReason);
  return false;
}

void TDlgMinMaxDate::done(int Result) {
  if (Result == QDialog::Accepted && !CanConfirm()) return;
  QDialog::done(Result);
}

std::vector<double> TDlgMinMaxDate::DateRange(const std::array<double, 2>& AMinMaxDates, QWidget* AOwner) {
  TDlgMinMaxDate dialog(AOwner, AMinMaxDates);
  // An empty vector means cancelled; callers can tell it from a range by its size.
  if (dialog.exec() != QDialog::Accepted) return {};
  const std::array<double, 2> dates = dialog.MinMaxDates();
  return {dates[0], dates[1]};
}
