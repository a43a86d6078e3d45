/*
 * Adds three deposition check boxes to the data-types page of the base dialog and merges their
 * state into the set the base class answers.
 */
#include "app/ui/DlgGetDataTypesVeskTD.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPainter>

TDlgGetDataTypesVeskTD::TDlgGetDataTypesVeskTD(QWidget* AOwner) : TDlgGetDataTypesVeskDTM(AOwner) {
  // The captions are the program's own, spelling included.
  chkDepositionBoundary = new QCheckBox(QStringLiteral("Depostiion Line"), DataTypesTabSheet);
  chkDepositionNodes = new QCheckBox(QStringLiteral("Deposition Nodes"), DataTypesTabSheet);
  chkFlowPath = new QCheckBox(QStringLiteral("Deposition Path"), DataTypesTabSheet);
  if (auto* grid = qobject_cast<QGridLayout*>(DataTypesTabSheet->layout())) {
    // Taken once before adding, because rowCount grows with the widgets; the boxes thus follow the
    // base class's rows.
    const int row = grid->rowCount();
    grid->addWidget(chkDepositionBoundary, row, 0);
    grid->addWidget(chkDepositionNodes, row + 1, 0);
    grid->addWidget(chkFlowPath, row + 2, 0);
  }
}

TDlgGetDataTypes::TDataTypes TDlgGetDataTypesVeskTD::DataTypes() const {
  // Starts from the base class's set, so its terrain kinds are kept.
  TDataTypes types = TDlgGetDataTypesVeskDTM::DataTypes();
  if (chkDepositionBoundary->isChecked()) types.set(2);
  if (chkDepositionNodes->isChecked()) types.set(3);
  if (chkFlowPath->isChecked()) types.set(4);
  return types;
}

void DrawCellCentred(QPainter& Canvas, const QRect& Rect, const QString& Text) {
  // Paired with restore so that the clip of this cell does not cut off whatever is painted next.
  Canvas.save();
  Canvas.fillRect(Rect, Canvas.brush());
  Canvas.setClipRect(Rect);
  Canvas.drawText(Rect, Qt::AlignCenter | Qt::TextSingleLine, Text);
  Canvas.restore();
}
