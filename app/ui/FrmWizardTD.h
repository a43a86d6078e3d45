// "Deposition Model Wizard": a small modeless window on top of the main
// window that walks a new model through twelve steps, from importing the
// terrain nodes to choosing the run mode. It holds no model data: each
// button executes one or two of the main window's commands (the record
// TWizardActionsTD), so that the window's grids, views and dialogs do the
// work and undo it, while the wizard keeps the order.
//
// Every page change goes through the page's navigation action (the Edit
// menu, one radio group): the DTM view's add tool is switched off, the
// page's command of the main window runs, the page shows and the buttons
// follow. Finish (Next on the last page) closes with result 1: the data are
// checked and, without errors, every deposition vector is generated; Cancel
// (result 2) and the close box generate nothing. The window frees itself
// when closed. UI thread only.
#pragma once

#include <QWidget>

#include "app/ui/WizardActionsTD.h"

class QAction;
class QActionGroup;
class QButtonGroup;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

class TFrmWizardTD : public QWidget {
 public:
  // The pages in step order.
  enum TPage {
    pgImportNodes,
    pgAuditNodes,
    pgRefineElements,
    pgBeachProfile,
    pgMaterial,
    pgVectorSlope,
    pgRaiseElev,
    pgPond,
    pgDepositionNode,
    pgDepositionLine,
    pgDepositionPath,
    pgRun,
    PageCount
  };
  // The results the window closes with.
  enum { mrNone = 0, mrFinish = 1, mrCancel = 2 };
  // The wizard's own help topic, and the topic of the run page's help.
  static constexpr int HelpContext = 0;
  static constexpr int RunHelpContext = 41;

  // A top-level tool window over AOwner (the main window), on the first page.
  TFrmWizardTD(const TWizardActionsTD& AActions, QWidget* AOwner);
  ~TFrmWizardTD() override;

  // The page of step Index opened through its navigation action.
  void OpenPage(int Index);
  int ActivePage() const;
  // The help topic of step Index (F1); HelpContext for steps without one.
  static int PageHelpContext(int Index);
  void btnNextClick();
  void btnPreviousClick();
  void btnCancelClick();
  void btnHelpClick();
  // Pages and buttons hidden, only the strip with the expand button shown,
  // the window as low as that allows; Restore undoes it.
  void Minimise();
  void Restore();
  bool Minimised() const { return FMinimised; }
  int ModalResult() const { return FModalResult; }
  // "Edit Shape" and "Define Non-linear Profile" enabled only while the
  // active beach profile is non-linear.
  void SetBeachProfileActions();
  // The pond page from the pond: the radio of its control type, the pond
  // data button's caption and state.
  void RefreshPondPage();
  // The run-mode radio of the current run mode checked; cancel states leave
  // the radios as they are.
  void SetRunModeRadios();
  // A pond radio clicked: the control type set (one undo item, project
  // changed), the pond control page opened, the pond pages filled again.
  void PondControlClick(TPondControlType Control);
  void RunModeClick(TDepositionRunMode Mode);

  // Pages.
  QTabWidget* pcWizard;
  QWidget* Pages[PageCount];
  // The navigation actions of the Edit menu, in page order.
  QAction* NavActions[PageCount];
  QActionGroup* agNavigation;
  QMenuBar* MainMenu;

  QPushButton* btnImportASCII;
  QPushButton* btnImportDXF;
  QPushButton* btnImportSurface;
  QPushButton* btnImportCSV;
  QPushButton* btnAuditInsideArea;
  QPushButton* btnAuditOutsideArea;
  QPushButton* btnAuditAll;
  QPushButton* btnIDInsideArea;
  QPushButton* btnIDOutsideArea;
  QPushButton* btnIDElevation;
  QPushButton* btnIDDelete;
  QPushButton* btnRefineAll;
  QPushButton* btnRefineArea;
  QPushButton* btnTriangulate;
  QPushButton* btnBeachEditShape;
  QPushButton* btnBeachEditDefinition;
  QPushButton* btnBeachAdd;
  QPushButton* btnBeachNonLinear;
  QPushButton* btnMaterialEditDefinition;
  QPushButton* btnMaterialEditThroughput;
  QPushButton* btnMaterialAdd;
  QPushButton* btnVectorSlopeEdit;
  QPushButton* btnVectorSlopeAdd;
  QPushButton* btnRaiseElevEdit;
  QPushButton* btnRaiseElevIntervals;
  QGroupBox* gbPondGeneration;
  QRadioButton* rbPondFreeboard;
  QRadioButton* rbPondElevation;
  QRadioButton* rbPondVolume;
  QPushButton* btnPondData;
  QPushButton* btnPondControl;
  QPushButton* btnPondGeneration;
  QPushButton* btnDepositionNodeDraw;
  QPushButton* btnDepositionNodeEdit;
  QPushButton* btnDepositionLineEditDefinition;
  QPushButton* btnDepositionLineEditNodes;
  QPushButton* btnDepositionLineDraw;
  QPushButton* btnDepositionLineAdd;
  QPushButton* btnDepositionPathEditDefinition;
  QPushButton* btnDepositionPathEditNodes;
  QPushButton* btnDepositionPathDraw;
  QPushButton* btnDepositionPathAdd;
  QGroupBox* gbRunMode;
  QRadioButton* rbManualSequence;
  QRadioButton* rbAutomaticSequence;
  QRadioButton* rbManualRaise;
  QRadioButton* rbAutomaticRaise;
  QPushButton* btnViewOptions;
  QPushButton* btnModelOptions;
  QPushButton* btnRunHelp;
  QToolButton* btnRunPicture;

  // The button panel and the minimise strip.
  QWidget* pnlButtons;
  QPushButton* btnPrevious;
  QPushButton* btnNext;
  QPushButton* btnCancel;
  QPushButton* btnHelp;
  QToolButton* btnContract;
  QWidget* pnlMinimised;
  QToolButton* btnExpand;

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void changeEvent(QEvent* Event) override;

 private:
  void CreatePages();
  void CreateMenu();
  // The navigation action of page Index: the add tool off, the page's own
  // command of the main window, the page shown, the buttons.
  void NavigationExecute(int Index);
  void UpdateButtons();
  // The add tool of the DTM view switched off when it is on.
  void ViewAddOff();
  // Action executed as a menu click would (nothing for nullptr).
  static void Execute(QAction* Action);
  // Action executed with the wizard hidden; shown again afterwards.
  void ExecuteHidden(QAction* Action);
  // Action, then the data page activated and its grid focused.
  void ExecuteGrid(QAction* Action);
  // The window activated: the beach profile buttons, the pond page while
  // it is the step, the run-mode radios.
  void Activated();

  TWizardActionsTD FActions;
  int FHeightRestore = 0;
  bool FMinimised = false;
  int FModalResult = mrNone;
  bool FClosing = false;
};
