// "Data Types" of the main window: the terrain kinds (strings, nodes) and
// the deposition kinds scale and translate act on.
#pragma once

#include "forms/surface/ui/DlgSmall.h"

class TDlgGetDataTypesVeskTD : public TDlgGetDataTypesVeskDTM {
 public:
  explicit TDlgGetDataTypesVeskTD(QWidget* AOwner);

  // The terrain kinds, then member 2 deposition lines, 3 deposition nodes,
  // 4 deposition paths.
  TDataTypes DataTypes() const override;

  QCheckBox* chkDepositionBoundary;
  QCheckBox* chkDepositionNodes;
  QCheckBox* chkFlowPath;
};

// The cell drawing of the raise-increment grid: the rectangle filled with
// the painter's brush, Text centred both ways on one line, clipped at the
// cell.
class QPainter;
class QRect;
void DrawCellCentred(QPainter& Canvas, const QRect& Rect, const QString& Text);
