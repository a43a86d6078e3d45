// "Snap Settings": what the snapping of a graph (TDlgSnap) or of the
// terrain view (TDlgSnapDTM) looks for. The boxes are filled from the
// snapper when the dialog opens and written back by OK; Cancel changes
// nothing. Both dialogs share one remembered page index for the run of the
// program: General 0 and View 1 in the graph dialog, General 0, DTM 1 and
// View 2 in the terrain dialog.
#pragma once

#include <QDialog>

class QAction;
class QCheckBox;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TSnapDTM;
class TSnapGraph;

class TDlgSnap : public QDialog {
 public:
  static constexpr int HelpContext = 282;

  // The boxes filled from ASnapGraph (not owned), the remembered page shown.
  TDlgSnap(QWidget* AOwner, TSnapGraph* ASnapGraph);

  // Every box from its setting.
  virtual void GetData();
  // Every setting from its box (the OK button).
  virtual void SetData();
  // The page of the remembered index.
  virtual void ShowPage();
  // Remembers the page shown (run when the dialog closes, whichever way).
  void FormClose();
  void btnOKClick();
  void btnHelpClick() { ++HelpShown; }

  // The index shared by both dialogs (0 when the program starts).
  static int& RememberedPage();

  TSnapGraph* SnapGraph() const { return FSnapGraph; }

  QStackedWidget* pcSnap;
  QWidget* tsGeneral;
  QWidget* tsView;
  QAction* actGeneral;
  QAction* actView;
  QToolButton* btnGeneral;
  QToolButton* btnView;
  QCheckBox* chkGeneralNodes;
  QCheckBox* chkTwoDLineNodes;
  QCheckBox* chkTwoDLineNormal;
  QCheckBox* chkThreeDLineNodes;
  QCheckBox* chkThreeDLineNormal;
  QCheckBox* chkZoomIn;
  QCheckBox* chkZoomOut;
  QCheckBox* chkZoomWindow;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QPushButton* btnHelp;
  // No help viewer is installed: the requests are counted.
  int HelpShown = 0;

 protected:
  // The controls only; a descendant fills them (GetData, ShowPage) at the
  // end of its own constructor.
  TDlgSnap(QWidget* AOwner, TSnapGraph* ASnapGraph, bool AFill);
  void done(int Result) override;
  // Makes a navigation button over its action that shows Page; it joins the
  // strip before the stretch.
  QToolButton* AddNavigation(QAction*& Action, const QString& Caption, QWidget* Page);

  TSnapGraph* FSnapGraph;
  QWidget* FNavigation;
};

class TDlgSnapDTM : public TDlgSnap {
 public:
  TDlgSnapDTM(QWidget* AOwner, TSnapDTM* ASnapDTM);

  void GetData() override;
  void SetData() override;
  void ShowPage() override;

  QWidget* tsDTM;
  QAction* actDTM;
  QToolButton* btnDTM;
  QCheckBox* chkStringNode;
  QCheckBox* chkStringNormal;
  QCheckBox* chkSurfaceNodesNode;

 private:
  TSnapDTM* FSnapDTM;
};
