/*
 * Shows environment options on switchable pages and carries them between the controls and the
 * caller's settings object. The constructor builds controls, pages and connections first;
 * Initialise then loads the values and triggers the action of the remembered page. Values travel
 * back only in btnOkClick, so every other way of closing leaves the settings as they were. Without
 * a settings object the dialog still works, but both transfers are skipped.
 */
#include "views/DlgEnvironmentSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/EnvironmentSettings.h"

int& TDlgEnvironmentSettings::LastPage() {
  // One index for the whole run, shared by this dialog and those derived from it.
  static int page = 0;
  return page;
}

TDlgEnvironmentSettings::TDlgEnvironmentSettings(QWidget* AOwner, TEnvironmentSettings* Settings)
    : TDlgEnvironmentSettings(AOwner, Settings, true) {}

TDlgEnvironmentSettings::TDlgEnvironmentSettings(QWidget* AOwner, TEnvironmentSettings* Settings, bool AFill)
    : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Environment Settings"));
  svNav = new QWidget(this);
  auto* navigation = new QVBoxLayout(svNav);
  navigation->setContentsMargins(0, 0, 0, 0);
  navigation->addStretch(1);
  pcOptions = new QStackedWidget(this);

  tsVariables = new QWidget(pcOptions);
  chkAskDeleteList = new QCheckBox(QStringLiteral("Ask Before Deleting Data Lists"), tsVariables);
  chkConfirmSaveOverExistingFile = new QCheckBox(QStringLiteral("Confirm Before Saving Over an Existing File"), tsVariables);
  auto* variables = new QVBoxLayout(tsVariables);
  variables->addWidget(chkAskDeleteList);
  variables->addWidget(chkConfirmSaveOverExistingFile);
  variables->addStretch(1);

  tsCPU = new QWidget(pcOptions);
  cbxCPUOption = new QComboBox(tsCPU);
  cbxCPUOption->addItems({QStringLiteral("Auto"), QStringLiteral("User")});
  cbxCPUOption->setCurrentIndex(0);
  edtCPUCount = new QSpinBox(tsCPU);
  edtCPUCount->setAlignment(Qt::AlignRight);
  // A count below 1 would leave no core to work on: the box refuses it.
  edtCPUCount->setRange(1, TCPU::MaxCount);
  auto* cpu = new QFormLayout(tsCPU);
  cpu->addRow(QStringLiteral("CPU"), cbxCPUOption);
  cpu->addRow(QStringLiteral("Core Count"), edtCPUCount);

  // The order of these calls fixes the page indexes: Variables is 0, which is also the value
  // LastPage starts with, and CPU is 1.
  btnGeneral = AddPage(actVariables, QStringLiteral("Variables"), tsVariables);
  btnCPU = AddPage(actCPU, QStringLiteral("CPU"), tsCPU);
  actVariables->setChecked(true);

  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnHelp = new QPushButton(QStringLiteral("&Help"), this);
  // Buttons in a dialog are auto-default unless told otherwise, and Enter would then press Cancel
  // or Help when one of them has the focus.
  for (QPushButton* button : {btnCancel, btnHelp}) button->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnHelp);
  auto* body = new QHBoxLayout;
  body->addWidget(svNav);
  body->addWidget(pcOptions, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addLayout(buttons);

  connect(cbxCPUOption, &QComboBox::currentIndexChanged, this, [this] { cbxCPUOptionChange(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
  // Virtual calls made here reach only this class's versions, as the derived part does not exist
  // yet. A derived dialog therefore passes false and calls Initialise once its own controls are
  // made.
  if (AFill) Initialise(Settings);
}

// The child widgets are deleted later, by the base destructors, so the stack can still be asked
// here. This runs after Cancel as well as after OK.
TDlgEnvironmentSettings::~TDlgEnvironmentSettings() { LastPage() = pcOptions->currentIndex(); }

QToolButton* TDlgEnvironmentSettings::AddPage(QAction*& Action, const QString& Caption, QWidget* Page) {
  if (pcOptions->indexOf(Page) < 0) pcOptions->addWidget(Page);
  Action = new QAction(Caption, this);
  Action->setCheckable(true);
  auto* button = new QToolButton(svNav);
  button->setDefaultAction(Action);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* layout = static_cast<QVBoxLayout*>(svNav->layout());
  // The constructor put a stretch at the end of the layout. Inserting before it keeps the buttons
  // packed at the top: the first goes to position 0, the second to 1.
  layout->insertWidget(layout->count() - 1, button);
  // Action refers to the caller's pointer, so the connection captures this copy of its value.
  QAction* action = Action;
  connect(action, &QAction::triggered, this, [this, action, Page] {
    pcOptions->setCurrentWidget(Page);
    // Keeps exactly one action checked, pages added by derived dialogs included. It also checks
    // the triggered action again, since a click on the current page's button has just toggled it
    // off.
    for (QAction* other : findChildren<QAction*>()) other->setChecked(other == action);
  });
  return button;
}

void TDlgEnvironmentSettings::Initialise(TEnvironmentSettings* Settings) {
  SetSettings(Settings);
  SettingsToControls();
  if (FSettings) {
    // The box clamps to its range, so a stored count of 0 would show as 1.
    edtCPUCount->setValue(FSettings->CPU.FCount);
    cbxCPUOption->setCurrentIndex(FSettings->CPU.Auto ? 0 : 1);
  }
  // Needed even after setCurrentIndex: with "Auto" the index stays 0, no change is signalled, and
  // the count box would remain enabled.
  cbxCPUOptionChange();
  ShowActivePage();
}

void TDlgEnvironmentSettings::SettingsToControls() {
  if (!FSettings) return;
  chkAskDeleteList->setChecked(FSettings->AskBeforeDeleteList);
  chkConfirmSaveOverExistingFile->setChecked(FSettings->ConfirmSaveOverExistingFile);
}

void TDlgEnvironmentSettings::ShowActivePage() {
  if (LastPage() == pcOptions->indexOf(tsCPU))
    actCPUExecute();
  else
    actVariablesExecute();
}

void TDlgEnvironmentSettings::ControlsToSettings() {
  if (!FSettings) return;
  FSettings->AskBeforeDeleteList = chkAskDeleteList->isChecked();
  FSettings->ConfirmSaveOverExistingFile = chkConfirmSaveOverExistingFile->isChecked();
}

// The page change hangs on the triggered signal, so trigger is needed; setChecked would move only
// the check mark.
void TDlgEnvironmentSettings::actVariablesExecute() { actVariables->trigger(); }

void TDlgEnvironmentSettings::actCPUExecute() { actCPU->trigger(); }

void TDlgEnvironmentSettings::cbxCPUOptionChange() { edtCPUCount->setEnabled(cbxCPUOption->currentIndex() == 1); }

void TDlgEnvironmentSettings::btnOkClick() {
  if (FSettings) {
    ControlsToSettings();
    FSettings->CPU.Auto = cbxCPUOption->currentIndex() == 0;
    // On a machine with 8 processors a box value of 12 is stored as 8 and 4 stays 4. The count is
    // stored under "Auto" too, so it is there when "User" is chosen later.
    FSettings->CPU.FCount = std::max(1, std::min(edtCPUCount->value(), TCPU::MachineCount()));
  }
  accept();
}
