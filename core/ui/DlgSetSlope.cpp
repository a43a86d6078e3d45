/*
 * Asks for an item of a data list and a slope, and closes with OK only when both are usable. The
 * item comes from the index frame and is filtered by the node test; the slope comes from the value
 * frame. Callers read Node() and Slope() after the dialog is accepted.
 */
#include "core/ui/DlgSetSlope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/Data.h"
#include "core/ui/FmeValue.h"
#include "core/ui/NumberBox.h"

TDlgSetSlope::TDlgSetSlope(TListData* DataList, QWidget* AOwner, TIsNode IsNode)
    : QDialog(AOwner), FIsNode(std::move(IsNode)) {
  setWindowTitle(QStringLiteral("Set Slope"));
  // Fills in the test when the caller gave none, so Node() can call FIsNode without checking it.
  // The default accepts items that implement IDataCoOrd.
  if (!FIsNode) FIsNode = [](const TData* Data) { return dynamic_cast<const IDataCoOrd*>(Data) != nullptr; };
  auto* layout = new QVBoxLayout(this);
  DataFme = new TFmeDataIndex(this);
  DataFme->lblData->setText(QStringLiteral("From Node No."));
  SlopeFme = new TFmeValue(this);
  SlopeFme->ValueLabel->setText(QStringLiteral("Slope"));
  SlopeFme->edtValue->SetDecimals(6);
  // The two labels share one column.
  const int labelWidth = std::max(DataFme->lblData->sizeHint().width(), SlopeFme->ValueLabel->sizeHint().width());
  DataFme->lblData->setMinimumWidth(labelWidth);
  SlopeFme->ValueLabel->setMinimumWidth(labelWidth);
  SlopeFme->ValueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->addWidget(DataFme);
  layout->addWidget(SlopeFme);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OkButton = new QPushButton(QStringLiteral("OK"), this);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  OkButton->setDefault(true);
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  DataFme->SetDataList(DataList);
  SlopeFme->edtValue->setFocus();
}

TData* TDlgSetSlope::Node() {
  TData* data = DataFme->Data();
  // The null check comes first, so a caller's test is not handed a null item.
  return data && FIsNode(data) ? data : nullptr;
}

double TDlgSetSlope::Slope() const { return SlopeFme->Value(); }

// A missing number arrives as NaN, which equals nothing, so it needs isnan and not a comparison.
bool TDlgSetSlope::Verify() { return Node() != nullptr && !std::isnan(Slope()); }

void TDlgSetSlope::OkButtonClick() {
  // A failed check shows no message here; the dialog just stays open.
  if (Verify()) accept();
}
