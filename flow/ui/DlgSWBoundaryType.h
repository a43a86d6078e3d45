// "Boundary Type": asked when the user adds a boundary list; the answer is
// the code of the chosen boundary type, 0 when cancelled.
#pragma once

#include <QDialog>

class QAction;
class QPushButton;
class QRadioButton;

class TDlgSWBoundaryType : public QDialog {
 public:
  explicit TDlgSWBoundaryType(QWidget* AOwner);

  // Shows the dialog modally over the application's active window: the code
  // of the chosen type when closed with Ok, 0 otherwise (also when no type
  // is chosen).
  static int BoundaryType();
  // The code the dialog answers as it stands after closing with Result.
  int Answer(int Result) const;

  QRadioButton* rbFlux;
  QRadioButton* rbHead;
  QRadioButton* rbVelocity;
  QRadioButton* rbSuperCritical;
  QRadioButton* rbNoFlow;
  QRadioButton* rbOutfall;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QAction* actOk;
  QAction* actCancel;

 protected:
  // A double click on a type chooses it and closes the dialog with Ok.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QRadioButton* Choice(int Index) const;
};

// Makes TDlgSWBoundaryType the dialog that boundary arrays ask for the type
// of a new list (SetBoundaryTypeDialog).
void InstallBoundaryTypeDialog();
