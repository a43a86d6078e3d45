// "Node Spacing": one spacing asked under a label the caller chooses; the
// audit's variant ("Node Spacing (Node Audit)") also asks whether
// identified nodes are left alone. OK closes only when the box holds a
// number.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class TNumberBox;

class TDlgNodeSpacing : public QDialog {
 public:
  TDlgNodeSpacing(const QString& SpacingLabel, QWidget* AOwner);

  // The box's value; NaN without a number.
  double Spacing() const;
  double SqrSpacing() const { return Spacing() * Spacing(); }
  void accept() override;

  QLabel* NodeSpacingLabel;
  TNumberBox* edtSpacing;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

 protected:
  QLayout* FBody;
};

class TDlgNodeSpacingAudit : public TDlgNodeSpacing {
 public:
  TDlgNodeSpacingAudit(const QString& SpacingLabel, QWidget* AOwner);

  QCheckBox* chkExcludeIDNodes;
};

// Installs the audit's dialog behind the surface's node audit.
void InstallSurfaceDialogs();
