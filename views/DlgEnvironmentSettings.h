// "Environment Settings": a form's environment options (whether deleting a
// data list and saving over a file are confirmed, how many processor cores
// the program uses). OK writes every control into the settings at once;
// Cancel leaves them alone. The page shown when the dialog last closed
// comes back at the next opening (within one run of the program). The
// terrain editor's dialog derives from it and adds its controls through the
// virtual steps, calling Initialise at the end of its own constructor.
#pragma once

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class TEnvironmentSettings;

class TDlgEnvironmentSettings : public QDialog {
 public:
  static constexpr int HelpContext = 137;

  // Settings is the calling form's (not owned; may be nullptr).
  TDlgEnvironmentSettings(QWidget* AOwner, TEnvironmentSettings* Settings);
  // Remembers the page shown.
  ~TDlgEnvironmentSettings() override;

  // --- Virtual steps, in order
  virtual void SettingsToControls();
  // The navigation of the page shown last: CPU for the CPU page, Variables
  // for anything else.
  virtual void ShowActivePage();
  virtual void SetSettings(TEnvironmentSettings* Settings) { FSettings = Settings; }
  virtual void ControlsToSettings();

  void actVariablesExecute();
  void actCPUExecute();
  // The count box is on exactly when "User" is chosen.
  void cbxCPUOptionChange();
  // The controls into the settings, then the processor choice: automatic
  // exactly for "Auto", the count the smaller of the box and the machine's
  // processors (the box refuses counts below 1). Closes with OK.
  void btnOkClick();
  void btnHelpClick() { ++HelpShown; }

  // The page index remembered between openings (0 at program start).
  static int& LastPage();

  TEnvironmentSettings* Settings() const { return FSettings; }

  QAction* actVariables;
  QAction* actCPU;
  QToolButton* btnGeneral;
  QToolButton* btnCPU;
  QStackedWidget* pcOptions;
  QWidget* tsVariables;
  QWidget* tsCPU;
  QCheckBox* chkAskDeleteList;
  QCheckBox* chkConfirmSaveOverExistingFile;
  QComboBox* cbxCPUOption;
  QSpinBox* edtCPUCount;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnHelp;
  // No help viewer is installed: the requests are counted.
  int HelpShown = 0;

 protected:
  // The controls only; Initialise fills them.
  TDlgEnvironmentSettings(QWidget* AOwner, TEnvironmentSettings* Settings, bool AFill);
  // SetSettings, SettingsToControls, the CPU controls, ShowActivePage.
  void Initialise(TEnvironmentSettings* Settings);
  // Adds a page with its navigation button (below the others).
  QToolButton* AddPage(QAction*& Action, const QString& Caption, QWidget* Page);

  TEnvironmentSettings* FSettings = nullptr;
  QWidget* svNav;
};
