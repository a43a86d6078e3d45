/*
 * Builds a fixed-size dialog of three tickable number rows and a choice of target nodes, and turns
 * the widgets into a TInitialCondition on request. Nothing is applied to the nodes here. IC reads
 * the widgets as they stand and does not look at how the dialog was closed, so the caller has to
 * check for acceptance first.
 */
#include "flow/ui/DlgFDInitialCondition.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "core/ui/NumberBox.h"

TDlgFDInitialCondition::TDlgFDInitialCondition(bool MarkedNodes, QWidget* AOwner) : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Set Initial Values"));
  auto* layout = new QVBoxLayout(this);
  auto* values = new QGridLayout;
  // Check and Box refer to the member pointers themselves, so a call creates the widgets and fills
  // two members.
  auto row = [this, values](int Row, const QString& Caption, const QString& Hint, QCheckBox*& Check,
                            TNumberBox*& Box) {
    Check = new QCheckBox(Caption, this);
    Box = new TNumberBox(this);
    Box->setAlignment(Qt::AlignRight);
    Box->SetDecimals(3);
    Box->SetValue(0);
    Box->setToolTip(Hint);
    values->addWidget(Check, Row, 0);
    values->addWidget(Box, Row, 1);
  };
  row(0, QStringLiteral("Head/Flow Depth"), QStringLiteral("Initial head/flow depth"), chkHead, edtHead);
  row(1, QStringLiteral("X Velocity"), QStringLiteral("Velocity in the X direction"), chkVelX, edtVelX);
  row(2, QStringLiteral("Y Velocity"), QStringLiteral("Velocity in the Y direction"), chkVelY, edtVelY);
  layout->addLayout(values);
  auto* target = new QGroupBox(QStringLiteral("Target"), this);
  auto* targets = new QVBoxLayout(target);
  rbAllNodes = new QRadioButton(QStringLiteral("All Nodes"), target);
  rbIdentifiedNodes = new QRadioButton(QStringLiteral("Identified Nodes"), target);
  rbNonIdentifiedNodes = new QRadioButton(QStringLiteral("Non-identified Nodes"), target);
  // The shared parent makes the three buttons exclusive: checking one clears the others.
  for (QRadioButton* b : {rbAllNodes, rbIdentifiedNodes, rbNonIdentifiedNodes}) targets->addWidget(b);
  rbIdentifiedNodes->setChecked(true);
  layout->addWidget(target);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Has to follow the default set above: checking All Nodes clears Identified Nodes, which would
  // otherwise stay chosen although it is disabled.
  if (!MarkedNodes) {
    rbIdentifiedNodes->setEnabled(false);
    rbNonIdentifiedNodes->setEnabled(false);
    rbAllNodes->setChecked(true);
  }
}

TInitialCondition TDlgFDInitialCondition::IC() const {
  TInitialCondition ic;
  ic.MC = rbIdentifiedNodes->isChecked() ? mcMarked : rbNonIdentifiedNodes->isChecked() ? mcNotMarked : mcDontCare;
  constexpr float none = std::numeric_limits<float>::quiet_NaN();
  // A box without a number gives no value, as an unticked one.
  ic.HUV.h = chkHead->isChecked() ? std::max(float(edtHead->Value()), 0.0f) : none;
  // With the arguments of std::max the other way round, NaN would come out as 0 and the nodes
  // would be set dry; this line keeps NaN in either order.
  if (chkHead->isChecked() && std::isnan(edtHead->Value())) ic.HUV.h = none;
  // Velocities are not clamped, since the sign is the direction: -1.5 stays -1.5, while a depth of
  // -0.2 becomes 0.
  ic.HUV.u = chkVelX->isChecked() ? float(edtVelX->Value()) : none;
  ic.HUV.v = chkVelY->isChecked() ? float(edtVelY->Value()) : none;
  return ic;
}
