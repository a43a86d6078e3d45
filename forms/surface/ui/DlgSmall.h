// Small dialogs of the surface editor: the surface areas ("Surface Area"),
// the data kinds of scale and translate ("Data Types": strings, nodes) and
// the choice of one item of a list ("Select ...").
#pragma once

#include <QDialog>
#include <QStringList>

#include "views/DlgGetDataTypes.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class TDlgArea : public QDialog {
 public:
  TDlgArea(float AreaPlan, float AreaSloping, QWidget* AOwner);

  // "Plan Area:<tab>..." CR LF "Slope Area:<tab>..." onto the clipboard.
  void btnCopyClpBrdClick();

  QLabel* lblPlanArea;
  QLabel* lblSlopeArea;
  QPushButton* btnCopyClpBrd;
  QPushButton* btnOk;
};

class TDlgGetDataTypesVeskDTM : public TDlgGetDataTypes {
 public:
  explicit TDlgGetDataTypesVeskDTM(QWidget* AOwner);

  // Member 0 strings, member 1 nodes.
  TDataTypes DataTypes() const override;

  QCheckBox* chkStrings;
  QCheckBox* chkNodes;
};

class TDlgGetItemIndex : public QDialog {
 public:
  // Index selects the item (the first when it is past the items).
  TDlgGetItemIndex(QWidget* AOwner, const QString& Description, int Index, const QStringList& Items);

  int ActiveItem() const;
  void SetActiveItem(int Value);

  QLabel* lblItem;
  QComboBox* cbxItem;
  QPushButton* btnOk;
  QPushButton* btnCancel;
};
