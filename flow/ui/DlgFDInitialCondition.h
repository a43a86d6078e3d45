// "Set Initial Values": a depth and velocities for all nodes, the
// identified nodes or the others. A value whose box is not ticked is left
// as the nodes have it (NaN in the condition).
#pragma once

#include <QDialog>

#include "flow/U2D.h"

class QCheckBox;
class QPushButton;
class QRadioButton;
class TNumberBox;

class TDlgFDInitialCondition : public QDialog {
 public:
  // Without identified nodes the condition is for all nodes.
  TDlgFDInitialCondition(bool MarkedNodes, QWidget* AOwner);

  // The target and the values; a negative depth becomes 0.
  TInitialCondition IC() const;

  QCheckBox* chkHead;
  TNumberBox* edtHead;
  QCheckBox* chkVelX;
  TNumberBox* edtVelX;
  QCheckBox* chkVelY;
  TNumberBox* edtVelY;
  QRadioButton* rbAllNodes;
  QRadioButton* rbIdentifiedNodes;
  QRadioButton* rbNonIdentifiedNodes;
  QPushButton* btnOk;
  QPushButton* btnCancel;
};
