/*
 * Edits one date pattern and one decimal count of a material format set, which the frame refers to
 * by a plain pointer. SetFormats stores the pointer and loads the boxes through GetData; SetData
 * carries their contents back. The dialog only hosts the frame and passes its calls on, and Edit
 * runs it on the stack for the length of one modal session.
 */
#include "deposition/inputs/ui/DlgFormatMaterial.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringList>
#include <algorithm>

#include "deposition/inputs/FormatMaterial.h"

TFmeFormatMaterial::TFmeFormatMaterial(QWidget* Parent) : QWidget(Parent) {
  lblDate = new QLabel(QStringLiteral("Date"), this);
  cbxDate = new QComboBox(this);
  // The box shows the pattern in force even when it is not one of those
  // offered; it is changed only by choosing from the list.
  cbxDate->setEditable(true);
  cbxDate->lineEdit()->setReadOnly(true);
  cbxDate->installEventFilter(this);
  // cbxDate is assigned before the filters are installed, because eventFilter dereferences it for
  // whatever event arrives.
  cbxDate->lineEdit()->installEventFilter(this);
  lblDate->setBuddy(cbxDate);
  lblTonnage = new QLabel(QStringLiteral("Tonnage"), this);
  edtTonnage = new QSpinBox(this);
  edtTonnage->setRange(0, 100);
  edtTonnage->setAlignment(Qt::AlignRight);
  lblTonnage->setBuddy(edtTonnage);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(lblDate, 0, 0);
  grid->addWidget(cbxDate, 0, 1);
  grid->addWidget(lblTonnage, 1, 0);
  grid->addWidget(edtTonnage, 1, 1);
}

bool TFmeFormatMaterial::eventFilter(QObject* Watched, QEvent* Event) {
  if ((Watched == cbxDate || Watched == cbxDate->lineEdit()) && Event->type() == QEvent::KeyPress) return true;
  return QWidget::eventFilter(Watched, Event);
}

void TFmeFormatMaterial::SetFormats(TFormatMaterial* Value) {
  FFormats = Value;
  if (FFormats) GetData();
}

void TFmeFormatMaterial::GetData() {
  if (!FFormats) return;
  QStringList patterns;
  TDateTimeFormat::PopulateStrings(patterns);
  cbxDate->clear();
  cbxDate->addItems(patterns);
  // Comes after addItems, which selects the first pattern in the emptied box and would replace
  // this text.
  cbxDate->setEditText(FFormats->StartDate().FormatString);
  edtTonnage->setValue(FFormats->Tonnage().Decimals());
}

bool TFmeFormatMaterial::SetData() {
  // Without a set there is nowhere to write, and the result tells the caller so.
  if (!FFormats) return false;
  FFormats->StartDate().FormatString = cbxDate->currentText();
  // The box's range already starts at 0, so the lower bound takes effect only if that range is
  // ever widened.
  FFormats->Tonnage().SetDecimals(std::max(0, edtTonnage->value()));
  return true;
}

TDlgFormatMaterial::TDlgFormatMaterial(QWidget* AOwner, TFormatMaterial* AFormats) : TDataFormatDlg(AOwner) {
  setWindowTitle(QStringLiteral("Material Data Format"));
  FmeFormatMaterial = new TFmeFormatMaterial(this);
  Body()->addWidget(FmeFormatMaterial);
  // Forwards to the frame, so it has to follow the frame's creation.
  SetFormats(AFormats);
}

bool TDlgFormatMaterial::Edit(TFormatMaterial& Formats) {
  TDlgFormatMaterial dialog(QApplication::activeWindow(), &Formats);
  return dialog.exec() == QDialog::Accepted;
}

void InstallFormatMaterialDialog() {
  // The lambda captures nothing, so it stays valid for as long as the editor is registered.
  SetFormatMaterialEditor([](TFormatMaterial& Formats) { return TDlgFormatMaterial::Edit(Formats); });
}
