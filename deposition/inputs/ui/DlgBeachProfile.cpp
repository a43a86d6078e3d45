/*
 * Asks for a profile kind with three radio buttons and hands the choice back as a list-type code.
 * The constructor checks the button of the remembered code, Run shows the dialog and reads the
 * buttons, and the destructor writes the selection back to that one shared value. Execute joins
 * these steps in a single call, which InstallBeachProfileDialog registers as a callback.
 */
#include "deposition/inputs/ui/DlgBeachProfile.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/ui/DialogButtons.h"
#include "deposition/inputs/ArrayBeachProfile.h"

namespace DlgBeachProfile {
// The kind last left selected, for the whole program run.
int& Remembered() {
  // The initialiser runs at the first call only. The reference returned below lets the destructor
  // assign a new value through it.
  static int type = bplGeneral;
  return type;
}
}  // namespace DlgBeachProfile

TBeachProfileDialog::TBeachProfileDialog(QWidget* AOwner) : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Profile Type"));
  rbCyclone = new QRadioButton(QStringLiteral("Cyclone"), this);
  rbSubAerial = new QRadioButton(QStringLiteral("Sub-Aerial"), this);
  rbSubAqueous = new QRadioButton(QStringLiteral("Sub-Aqueous (General)"), this);
  const TDialogButtons dialogButtons = CreateDialogButtons(this, QStringLiteral("OK"), QStringLiteral("Cancel"));
  btnOk = dialogButtons.Ok;
  btnCancel = dialogButtons.Cancel;
  btnHelp = dialogButtons.Help;

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(rbCyclone);
  layout->addWidget(rbSubAerial);
  layout->addWidget(rbSubAqueous);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnHelp);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  switch (DlgBeachProfile::Remembered()) {
    case bplCyclone:
      rbCyclone->setChecked(true);
      break;
    case bplSubAerial:
      rbSubAerial->setChecked(true);
      break;
    // bplGeneral lands here, as would any unexpected code, so the dialog cannot open without a
    // selection.
    default:
      rbSubAqueous->setChecked(true);
  }
}

// This body runs before QWidget deletes the child buttons, so their state can still be read.
TBeachProfileDialog::~TBeachProfileDialog() { DlgBeachProfile::Remembered() = SelectedType(); }

int TBeachProfileDialog::SelectedType() const {
  if (rbCyclone->isChecked()) return bplCyclone;
  if (rbSubAerial->isChecked()) return bplSubAerial;
  return bplGeneral;
}

int TBeachProfileDialog::Run() { return exec() == QDialog::Accepted ? SelectedType() : bplAsk; }

int TBeachProfileDialog::Execute() {
  // Qt centres a dialog over its parent, the screen when it has none.
  TBeachProfileDialog dialog(QApplication::activeWindow());
  return dialog.Run();
}

void InstallBeachProfileDialog() { SetBeachProfileTypeDialog([] { return TBeachProfileDialog::Execute(); }); }
