/*
 * Makes push buttons as children of the dialog, which deletes them; one function leaves layout and
 * connections to its caller, the other does both.
 */
#include "core/ui/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QString>

TDialogButtons CreateDialogButtons(QWidget* Owner, const QString& OkCaption, const QString& CancelCaption) {
  TDialogButtons buttons;
  buttons.Ok = new QPushButton(OkCaption, Owner);
  buttons.Cancel = new QPushButton(CancelCaption, Owner);
  buttons.Help = new QPushButton(QStringLiteral("&Help"), Owner);
  buttons.Ok->setDefault(true);
  // Without auto-default, Cancel does not take over as default when it gets the focus, so Enter
  // still presses Ok.
  buttons.Cancel->setAutoDefault(false);
  buttons.Help->setAutoDefault(false);
  buttons.Help->setEnabled(false);
  return buttons;
}

void AddOkCancelRow(QDialog* Owner, QBoxLayout* Layout, const QString& OkCaption, QPushButton*& Ok,
                    QPushButton*& Cancel) {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  Ok = new QPushButton(OkCaption, Owner);
  Cancel = new QPushButton(QStringLiteral("Cancel"), Owner);
  Ok->setDefault(true);
  buttons->addWidget(Ok);
  buttons->addWidget(Cancel);
  Layout->addLayout(buttons);
  // Fixes the dialog's size only when Layout is its top-level layout; the user cannot resize it
  // then.
  Layout->setSizeConstraint(QLayout::SetFixedSize);
  QObject::connect(Ok, &QPushButton::clicked, Owner, &QDialog::accept);
  QObject::connect(Cancel, &QPushButton::clicked, Owner, &QDialog::reject);
}
