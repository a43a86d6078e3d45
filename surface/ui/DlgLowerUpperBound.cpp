/*
 * Asks for a lower and an upper bound, each with an open or closed end, and keeps them in the
 * dialog's own BoundData. OK runs SetData, which passes each box through BoundValue and then
 * compares the two results; the dialog closes only if every step succeeds. After a refusal it
 * stays open for correction. The clipboard variant reuses all of this and adds one check box to
 * the finished layout.
 */
#include "surface/ui/DlgLowerUpperBound.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/Platform.h"
#include "core/ui/DialogButtons.h"
#include "core/ui/FormScale.h"
#include "core/ui/NumberBox.h"

namespace DlgLowerUpperBoundDetail {

// A group of two radio buttons above a number box.
QGroupBox* BoundGroup(QWidget* Parent, const QString& Title, QRadioButton*& Open, const QString& OpenText,
                      QRadioButton*& Closed, const QString& ClosedText, TNumberBox*& Box) {
  auto* group = new QGroupBox(Title, Parent);
  // Radio buttons with the same parent exclude one another, so giving each pair its own group
  // keeps the lower choice independent of the upper one.
  Open = new QRadioButton(OpenText, group);
  Closed = new QRadioButton(ClosedText, group);
  Box = new TNumberBox(group);
  Box->SetDecimals(4);
  Box->SetDisplayFormat(QStringLiteral("0.####"));
  Box->setMinimumWidth(FormScale(240));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Open);
  buttons->addWidget(Closed);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(group);
  layout->addLayout(buttons);
  layout->addWidget(Box);
  return group;
}

}  // namespace DlgLowerUpperBoundDetail

TDlgLowerUpperBound::TDlgLowerUpperBound(QWidget* AOwner) : QDialog(AOwner), BoundData(std::make_unique<TBoundData>()) {
  using DlgLowerUpperBoundDetail::BoundGroup;
  setWindowTitle(QStringLiteral("Lower/Upper Bounds"));
  grpLowerBound = BoundGroup(this, QStringLiteral("Lower Bound"), rbLBGreater, QStringLiteral(">"), rbLBGreaterEqual,
                             QStringLiteral(">="), edtLowerBound);
  grpUpperBound = BoundGroup(this, QStringLiteral("Upper Bound"), rbUBLess, QStringLiteral("<"), rbUBLessEqual,
                             QStringLiteral("<="), edtUpperBound);
  const TDialogButtons dialogButtons = CreateDialogButtons(this, QStringLiteral("&Ok"), QStringLiteral("&Cancel"));
  btnOk = dialogButtons.Ok;
  btnCancel = dialogButtons.Cancel;
  btnHelp = dialogButtons.Help;
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnHelp);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grpLowerBound);
  layout->addWidget(grpUpperBound);
  layout->addLayout(buttons);
  // The window follows its layout's size hint, so it grows by itself when the derived dialog
  // inserts a check box.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // BoundData was created in the initializer list and the controls above, and GetData needs both.
  GetData();
  edtLowerBound->setFocus();
}

TDlgLowerUpperBound::~TDlgLowerUpperBound() = default;

// A type other than the strict one selects the closed button, so one button of each pair is always
// checked.
void TDlgLowerUpperBound::GetData() {
  (BoundData->LowerBoundType == btGreaterThan ? rbLBGreater : rbLBGreaterEqual)->setChecked(true);
  (BoundData->UpperBoundType == btLessThan ? rbUBLess : rbUBLessEqual)->setChecked(true);
  edtLowerBound->SetValue(BoundData->LowerBound);
  edtUpperBound->SetValue(BoundData->UpperBound);
}

bool TDlgLowerUpperBound::BoundValue(TNumberBox& Box, const QString& Negative, const QString& Invalid, double& Value) {
  // Value is written before the checks and holds the refused number on False, so callers must
  // store it only after True.
  Value = Box.Value();
  // NaN has to be caught first: it fails the >= 0 test below and would otherwise bring up the
  // question about negative values.
  if (std::isnan(Value)) {
    MessageDlg(Invalid, mtError, {mbOK});
    Box.setFocus();
    Box.selectAll();
    return false;
  }
  // Zero passes as it stands.
  if (Value >= 0) return true;
  if (MessageDlg(Negative + QLatin1Char('\n') + QStringLiteral("Convert to positive?"), mtWarning, {mbYes, mbNo}) != mrYes)
    return false;
  // After Yes, -2.5 becomes 2.5 both in the box and in the answer, so what is shown matches what
  // is stored.
  Value = std::fabs(Value);
  Box.SetValue(Value);
  return true;
}

bool TDlgLowerUpperBound::SetData() {
  BoundData->LowerBoundType = rbLBGreater->isChecked() ? btGreaterThan : btGreaterThanEqual;
  double lower = 0;
  if (!BoundValue(*edtLowerBound, QStringLiteral("The lower bound must be a positive value. "),
                  QStringLiteral("An invalid lower bound value was entered."), lower))
    return false;
  // Stored before the upper bound is looked at, so BoundData can hold a new lower bound beside the
  // old upper one if the next step fails.
  BoundData->LowerBound = lower;
  BoundData->UpperBoundType = rbUBLess->isChecked() ? btLessThan : btLessThanEqual;
  double upper = 0;
  if (!BoundValue(*edtUpperBound, QStringLiteral("The upper bound must be a positive value. "),
                  QStringLiteral("An invalid upper bound value was entered."), upper))
    return false;
  BoundData->UpperBound = upper;
  // Compared after any conversion to positive: -8 accepted as 8 is refused against an upper bound
  // of 5, while 5 and 5 pass.
  if (BoundData->LowerBound > BoundData->UpperBound) {
    MessageDlg(QStringLiteral("The lower bound must be less than or equal to the upper bound. "), mtWarning, {mbOK});
    return false;
  }
  return true;
}

void TDlgLowerUpperBound::btnOkClick() {
  if (SetData()) accept();
}

TDlgLowerUpperBoundClipBrd::TDlgLowerUpperBoundClipBrd(QWidget* AOwner) : TDlgLowerUpperBound(AOwner) {
  chkCopyToClipboard = new QCheckBox(QStringLiteral("Copy Result to Clipboard"), this);
  // The cast relies on the base constructor having installed a QVBoxLayout.
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  // The base layout holds the lower group at 0, the upper group at 1 and the buttons at 2, so
  // index 2 places the box just above the buttons. Reordering the base layout means changing this
  // index.
  layout->insertWidget(2, chkCopyToClipboard);
}
