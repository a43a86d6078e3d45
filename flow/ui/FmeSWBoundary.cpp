/*
 * Keeps a combo box in step with an array of boundary lists, matching them by position. User
 * choices and calls from code both end in SetBoundary, which updates selection and type label
 * together. The array is only pointed to, so it must outlive its use here.
 */
#include "flow/ui/FmeSWBoundary.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "flow/FDBoundary.h"

TFmeSWBoundary::TFmeSWBoundary(QWidget* Parent) : QWidget(Parent) {
  auto* layout = new QGridLayout(this);
  lblBoundary = new QLabel(QStringLiteral("Boundary"), this);
  cbxBoundaries = new QComboBox(this);
  cbxBoundaries->setMinimumWidth(160);
  lblBoundary->setBuddy(cbxBoundaries);
  lblBoundaryType = new QLabel(QStringLiteral("Boundary Type"), this);
  layout->addWidget(lblBoundary, 0, 0);
  layout->addWidget(cbxBoundaries, 0, 1);
  layout->addWidget(lblBoundaryType, 1, 1);
  // activated fires for choices by the user only, not for selections made by code.
  connect(cbxBoundaries, &QComboBox::activated, this, [this] { cbxBoundariesChange(); });
  SetBoundaries(nullptr);
}

void TFmeSWBoundary::SetBoundaries(TFDArrayListBoundary* Value) {
  FBoundaries = Value;
  const QSignalBlocker block(cbxBoundaries);
  cbxBoundaries->clear();
  cbxBoundaries->setEnabled(Value != nullptr);
  if (Value) cbxBoundaries->addItems(Value->GetStrings());
  // Filling an empty combo box selects its first entry, so the selection is taken back.
  cbxBoundaries->setCurrentIndex(-1);
}

TListFDBoundary* TFmeSWBoundary::Boundary() const {
  const int index = cbxBoundaries->currentIndex();
  // The range test covers an array that has become shorter since it was listed.
  return FBoundaries && index >= 0 && index < FBoundaries->Count() ? FBoundaries->GetDataArray(index) : nullptr;
}

void TFmeSWBoundary::SetBoundary(TListFDBoundary* Value) {
  const QSignalBlocker block(cbxBoundaries);
  if (Value && FBoundaries) {
    lblBoundaryType->setText(Value->Descriptor());
    cbxBoundaries->setCurrentIndex(FBoundaries->Position(Value));
  } else {
    lblBoundaryType->clear();
    cbxBoundaries->setCurrentIndex(-1);
  }
}

void TFmeSWBoundary::cbxBoundariesChange() { SetBoundary(Boundary()); }
