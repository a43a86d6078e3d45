/*
 * Puts the decimals of a TFormatRaiseElev into one spin box and back. The dialog hands the format
 * to its frame on construction, which fills the box at once; the number returns to the format only
 * through the frame's SetData. InstallFormatRaiseElevDialog registers Edit as the editor, so it
 * has to run before the format's editor is wanted.
 */
#include "deposition/inputs/ui/DlgFormatRaiseElev.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include "deposition/inputs/FormatRaiseElev.h"

TFrmRaiseElevFormats::TFrmRaiseElevFormats(QWidget* Parent) : QWidget(Parent) {
  lblElevation = new QLabel(QStringLiteral("Elevation"), this);
  edtElevation = new QSpinBox(this);
  // The range also clamps setValue: a stored 120 would show as 100.
  edtElevation->setRange(0, 100);
  edtElevation->setAlignment(Qt::AlignRight);
  lblElevation->setBuddy(edtElevation);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(lblElevation, 0, 0);
  grid->addWidget(edtElevation, 0, 1);
}

// Null detaches the format: the box keeps its last number and SetData then answers false.
void TFrmRaiseElevFormats::SetFormats(TFormatRaiseElev* Value) {
  FFormats = Value;
  if (FFormats) GetData();
}

void TFrmRaiseElevFormats::GetData() {
  if (FFormats) edtElevation->setValue(FFormats->RaiseElev().Decimals());
}

bool TFrmRaiseElevFormats::SetData() {
  if (!FFormats) return false;
  FFormats->RaiseElev().SetDecimals(edtElevation->value());
  return true;
}

TDlgFormatRaiseElev::TDlgFormatRaiseElev(QWidget* AOwner, TFormatRaiseElev* AFormats) : TDataFormatDlg(AOwner) {
  setWindowTitle(QStringLiteral("Raise Data Formats"));
  FmeRaiseElevFormats = new TFrmRaiseElevFormats(this);
  Body()->addWidget(FmeRaiseElevFormats);
  FmeRaiseElevFormats->SetFormats(AFormats);
}

bool TDlgFormatRaiseElev::Edit(TFormatRaiseElev& Formats) {
  TDlgFormatRaiseElev dialog(QApplication::activeWindow(), &Formats);
  return dialog.exec() == QDialog::Accepted;
}

void InstallFormatRaiseElevDialog() {
  SetFormatRaiseElevEditor([](TFormatRaiseElev& Formats) { return TDlgFormatRaiseElev::Edit(Formats); });
}
