#include "core/ui/DialogButtons.h"

#include <QPushButton>
#include <QString>

TDialogButtons CreateDialogButtons(QWidget* Owner, const QString& OkCaption, const QString& CancelCaption) {
  TDialogButtons buttons;
  buttons.Ok = new QPushButton(OkCaption, Owner);
  buttons.Cancel = new QPushButton(CancelCaption, Owner);
  buttons.Help = new QPushButton(QStringLiteral("&Help"), Owner);
  buttons.Ok->setDefault(true);
  buttons.Cancel->setAutoDefault(false);
  buttons.Help->setAutoDefault(false);
  buttons.Help->setEnabled(false);
  return buttons;
}
