/*
 * Adds an angle row to the x, y and z decimals frame and wraps the frame in a dialog. The dialog
 * passes GetData and SetData on to the frame, which edits a format set owned by the caller.
 * Installing the dialog registers it as the editor for deposition node formats.
 */
#include "deposition/geometry/ui/DlgFormatNodeDeposition.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "core/ui/NumberBox.h"
#include "deposition/geometry/FormatDepositionNode.h"

TFmeFormatDepositionNode::TFmeFormatDepositionNode(QWidget* Parent) : TFmeFormatNode3D(Parent) {
  lblAngle = new QLabel(QStringLiteral("Angle"), this);
  lblAngle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edtAngle = new TNumberBox(this);
  edtAngle->SetDecimals(0);
  edtAngle->SetDisplayFormat(QStringLiteral("0"));
  lblAngle->setBuddy(edtAngle);
  // The cast is unchecked: the base constructor must already have set a QGridLayout, with row 3
  // free for the angle.
  auto* grid = static_cast<QGridLayout*>(layout());
  grid->addWidget(lblAngle, 3, 0);
  grid->addWidget(edtAngle, 3, 1);
  // The angle box comes first when tabbing through the frame.
  setTabOrder(edtAngle, edtXCoOrd);
  setTabOrder(edtXCoOrd, edtYCoOrd);
  setTabOrder(edtYCoOrd, edtZCoOrd);
}

void TFmeFormatDepositionNode::SetFormats(TVectorDepositionNodeDataFormats* Value) {
  // Set before the base call, so that a GetData run from inside it would already find the new set.
  FFormats = Value;
  TFmeFormatNode3D::SetFormats(Value);
}

void TFmeFormatDepositionNode::GetData() {
  TFmeFormatNode3D::GetData();
  if (FFormats) edtAngle->SetValue(FFormats->Angle().Decimals());
}

bool TFmeFormatDepositionNode::SetData() {
  if (!FFormats) return false;
  // The angle is checked before the base part stores anything, so a bad angle leaves x, y and z
  // unchanged too.
  if (!VerifyNumberBox(*edtAngle)) return false;
  if (!TFmeFormatNode3D::SetData()) return false;
  // Fractions are cut, not rounded: 2.9 stores 2, and 25 stores 10. The cap is applied while the
  // value is still a double, because converting one beyond int's range is undefined.
  const double decimals = std::trunc(edtAngle->Value());
  // SetDecimals makes a negative count 0; a count beyond any format is held
  // at the largest the grids show.
  FFormats->Angle().SetDecimals(static_cast<int>(std::min(decimals, 10.0)));
  return true;
}

TDepositionNodeDataFormatDlg::TDepositionNodeDataFormatDlg(QWidget* AOwner, TVectorDepositionNodeDataFormats* AFormats)
    : TDataFormatDlg(AOwner) {
  DepositionNodeFormatFme = new TFmeFormatDepositionNode(this);
  Body()->addWidget(DepositionNodeFormatFme);
  SetFormats(AFormats);
}

void TDepositionNodeDataFormatDlg::SetFormats(TVectorDepositionNodeDataFormats* AFormats) {
  DepositionNodeFormatFme->SetFormats(AFormats);
}

bool TDepositionNodeDataFormatDlg::Edit(TVectorDepositionNodeDataFormats& Formats) {
  TDepositionNodeDataFormatDlg dialog(QApplication::activeWindow(), &Formats);
  return dialog.exec() == QDialog::Accepted;
}

void InstallDepositionNodeFormatsDialog() {
  SetDepositionNodeFormatsEditor(
      [](TVectorDepositionNodeDataFormats& Formats) { return TDepositionNodeDataFormatDlg::Edit(Formats); });
}
