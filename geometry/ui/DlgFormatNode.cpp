/*
 * Lets the user edit how many decimals node coordinates have. A frame loads the decimals of a
 * format set into spin boxes through GetData, and SetData writes them back; until then the set
 * stays untouched. The 3D frame extends the 2D one by a z row, and each dialog wraps one frame and
 * forwards to it. The install function registers callbacks that run these dialogs modally.
 */
#include "geometry/ui/DlgFormatNode.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "geometry/NodeFormats.h"

// --- Frames ------------------------------------------------------------------------

TFmeFormatNode2D::TFmeFormatNode2D(QWidget* Parent) : QWidget(Parent) {
  lblXCoOrd = new QLabel(QStringLiteral("X Coordinate"), this);
  lblYCoOrd = new QLabel(QStringLiteral("Y Coordinate"), this);
  edtXCoOrd = NewBox();
  edtYCoOrd = NewBox();
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(lblXCoOrd, 0, 0);
  grid->addWidget(edtXCoOrd, 0, 1);
  grid->addWidget(lblYCoOrd, 1, 0);
  grid->addWidget(edtYCoOrd, 1, 1);
}

QSpinBox* TFmeFormatNode2D::NewBox() {
  auto* box = new QSpinBox(this);
  // QSpinBox clamps setValue to this range, so a set with 12 decimals would show 10 and store 10
  // on SetData.
  box->setRange(0, 10);
  box->setAlignment(Qt::AlignRight);
  return box;
}

void TFmeFormatNode2D::SetDataFormats(T2DNodeDataFormats* Value) {
  FDataFormats = Value;
  GetData();
}

void TFmeFormatNode2D::GetData() {
  if (!FDataFormats) return;
  edtXCoOrd->setValue(FDataFormats->XCoOrd().Decimals());
  edtYCoOrd->setValue(FDataFormats->YCoOrd().Decimals());
}

bool TFmeFormatNode2D::SetData() {
  if (!FDataFormats) return false;
  FDataFormats->XCoOrd().SetDecimals(edtXCoOrd->value());
  FDataFormats->YCoOrd().SetDecimals(edtYCoOrd->value());
  return true;
}

TFmeFormatNode3D::TFmeFormatNode3D(QWidget* Parent) : TFmeFormatNode2D(Parent) {
  lblZCoOrd = new QLabel(QStringLiteral("Z Coordinate"), this);
  edtZCoOrd = NewBox();
  // Relies on the base constructor having installed a QGridLayout with rows 0 and 1 filled.
  auto* grid = static_cast<QGridLayout*>(layout());
  grid->addWidget(lblZCoOrd, 2, 0);
  grid->addWidget(edtZCoOrd, 2, 1);
}

void TFmeFormatNode3D::SetFormats(T3DNodeDataFormats* Value) {
  SetDataFormats(Value);
  FFormats = Value;
  // SetDataFormats already called the overridden GetData, but before FFormats was replaced; this
  // second pass shows z from the new set.
  GetData();
}

void TFmeFormatNode3D::GetData() {
  TFmeFormatNode2D::GetData();
  if (FFormats) edtZCoOrd->setValue(FFormats->ZCoOrd().Decimals());
}

bool TFmeFormatNode3D::SetData() {
  // FFormats is tested first, so without a 3D set x and y are not written either.
  if (!FFormats || !TFmeFormatNode2D::SetData()) return false;
  FFormats->ZCoOrd().SetDecimals(edtZCoOrd->value());
  return true;
}

// --- Dialogs -----------------------------------------------------------------------

TDlgFormatNode2D::TDlgFormatNode2D(QWidget* AOwner, T2DNodeDataFormats* AFormats) : TDataFormatDlg(AOwner) {
  FmeFormatNode2D = new TFmeFormatNode2D(this);
  Body()->addWidget(FmeFormatNode2D);
  // The frame must exist by now, because SetFormats passes the set on to it.
  SetFormats(AFormats);
}

void TDlgFormatNode2D::SetFormats(T2DNodeDataFormats* AFormats) {
  FDataFormats = AFormats;
  FmeFormatNode2D->SetDataFormats(AFormats);
}

TDlgFormatNode3D::TDlgFormatNode3D(QWidget* AOwner, T3DNodeDataFormats* AFormats) : TDataFormatDlg(AOwner) {
  FmeFormatNode3D = new TFmeFormatNode3D(this);
  Body()->addWidget(FmeFormatNode3D);
  SetFormats(AFormats);
}

void TDlgFormatNode3D::SetFormats(T3DNodeDataFormats* AFormats) {
  FDataFormats = AFormats;
  FmeFormatNode3D->SetFormats(AFormats);
}

void InstallNodeFormatDialogs() {
  SetNodeFormats2DEditor([](T2DNodeDataFormats& Formats) {
    // The dialog keeps only a pointer to Formats, which therefore has to outlive exec().
    TDlgFormatNode2D dialog(QApplication::activeWindow(), &Formats);
    return dialog.exec() == QDialog::Accepted;
  });
  SetNodeFormats3DEditor([](T3DNodeDataFormats& Formats) {
    TDlgFormatNode3D dialog(QApplication::activeWindow(), &Formats);
    return dialog.exec() == QDialog::Accepted;
  });
}
