/*
 * Asks for a node spacing, and in the audit variant also for a choice about identified nodes. The
 * base dialog lays out its spacing row in a separate body above the buttons, which the variant
 * extends. InstallSurfaceDialogs registers a callback that runs the variant and copies its entries
 * into the caller's answer.
 */
#include "surface/ui/DlgNodeSpacing.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/DialogButtons.h"
#include "core/ui/FormScale.h"
#include "core/ui/NumberBox.h"
#include "surface/SurfaceDialogs.h"

TDlgNodeSpacing::TDlgNodeSpacing(const QString& SpacingLabel, QWidget* AOwner) : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Node Spacing"));
  NodeSpacingLabel = new QLabel(QStringLiteral("Minimum Node Spacing"), this);
  edtSpacing = new TNumberBox(this);
  edtSpacing->SetDecimals(3);
  edtSpacing->setMinimumWidth(FormScale(240));
  NodeSpacingLabel->setBuddy(edtSpacing);
  const TDialogButtons dialogButtons = CreateDialogButtons(this, QStringLiteral("OK"), QStringLiteral("Cancel"));
  btnOk = dialogButtons.Ok;
  btnCancel = dialogButtons.Cancel;
  btnHelp = dialogButtons.Help;
  auto* row = new QHBoxLayout;
  row->addWidget(NodeSpacingLabel);
  row->addWidget(edtSpacing, 1);
  auto* body = new QVBoxLayout;
  body->addLayout(row);
  // Kept so that a derived dialog can add rows below the spacing and still above the buttons.
  FBody = body;
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnHelp);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  NodeSpacingLabel->setText(SpacingLabel);
  edtSpacing->setFocus();
}

double TDlgNodeSpacing::Spacing() const { return edtSpacing->Value(); }

void TDlgNodeSpacing::accept() {
  // The box is checked before closing, so a refused entry leaves the dialog open.
  if (VerifyNumberBox(*edtSpacing)) QDialog::accept();
}

TDlgNodeSpacingAudit::TDlgNodeSpacingAudit(const QString& SpacingLabel, QWidget* AOwner)
    : TDlgNodeSpacing(SpacingLabel, AOwner) {
  setWindowTitle(QStringLiteral("Node Spacing (Node Audit)"));
  chkExcludeIDNodes = new QCheckBox(QStringLiteral("Exclude Identified Nodes"), this);
  // The cast holds because the base constructor sets FBody to a QVBoxLayout; changing that type
  // there breaks this line.
  static_cast<QVBoxLayout*>(FBody)->addWidget(chkExcludeIDNodes);
}

void InstallSurfaceDialogs() {
  SetNodeSpacingAuditDialog([](const QString& Label, const QString& Caption, TNodeSpacingAuditAnswer& Answer) {
    TDlgNodeSpacingAudit dialog(Label, QApplication::activeWindow());
    // Replaces the title the constructor has just set.
    dialog.setWindowTitle(Caption);
    // Cancelling returns before Answer is touched, so the caller's values survive.
    if (dialog.exec() != QDialog::Accepted) return false;
    // The dialog is still alive after exec, so its controls can be read here.
    Answer.Spacing = dialog.Spacing();
    Answer.ExcludeIdentifiedNodes = dialog.chkExcludeIDNodes->isChecked();
    return true;
  });
}
