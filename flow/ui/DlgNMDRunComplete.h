// "Model Run": shown when a run's control is complete or the user asked to
// stop. The user finalises the run, or resumes it under the same control
// with a new value or under another control.
#pragma once

#include <QDialog>

#include "flow/NMRunControl.h"

class QAction;
class QPushButton;
class QRadioButton;
class TFmeRunControl;

class TDlgNMDRunComplete : public QDialog {
 public:
  TDlgNMDRunComplete(QWidget* AOwner, const INMRunControlPtr& RC, INumericalMethodDynamic* NM);

  // Shows the dialog modally: on resume the control to go on with (the
  // edited control, or a new one when the type was changed); nullptr when
  // the user finalises or closes the dialog.
  static INMRunControlPtr RunComplete(QWidget* AOwner, const INMRunControlPtr& RunControl,
                                      INumericalMethodDynamic* NumericalMethod);

  const INMRunControlPtr& RunControl() const;
  // The value box into the control.
  void SetData();

  QAction* actFinalise;
  QAction* actResume;
  QRadioButton* rbComplete;
  QRadioButton* rbResume;
  TFmeRunControl* FmeRunControl;
  QPushButton* btnRunResume;
  INumericalMethodDynamic* NumericalMethod;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void actFinaliseExecute();
  void actResumeExecute();
  void btnRunResumeClick();
  // Chooses Resume as a click on it would, when it is not yet chosen.
  void SelectResume();
};

// Makes TDlgNMDRunComplete the end-of-run dialog of flow runs
// (SetRunCompleteDialog), owned by the application's active window.
void InstallRunCompleteDialog();
