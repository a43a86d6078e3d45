// "Target Tonnage": the targets of a target-tonnage run in a one-column grid
// (typed cells, inserted and deleted rows, copy and paste), with the switches
// and the search's iteration limit and tolerance. Value edits go straight
// into the list; OK also applies the switches and the two numbers, Cancel
// leaves those. Whichever button closes the dialog, the values are sorted
// ascending, so the last one is the largest.
#pragma once

#include <QDialog>

class QAction;
class QCheckBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QScrollBar;
class TListTonnage;
class TNumberBox;
class TVirtualStringGrid;

class TFrmTargetTonnage : public QDialog {
 public:
  TFrmTargetTonnage(QWidget* AOwner, TListTonnage* AListTonnage);
  ~TFrmTargetTonnage() override;

  TListTonnage* ListTonnage() const { return FListTonnage; }
  // Keeps the list (not owned) and shows its switches and numbers.
  void SetListTonnage(TListTonnage* Value);

  // The commands (the actions run them).
  void chkTargetTonnageClick();
  // The controls into the list; False (with the box reported) when a number
  // box holds no number.
  bool actOkExecute();
  void actInsertRowExecute();
  void actDeleteRowExecute();
  void actClipboardCopyExecute();
  void actClipboardPasteExecute();

  QGroupBox* grpTargetTonnage;
  QCheckBox* chkTargetTonnage;
  QCheckBox* chkMaxTonnage;
  TNumberBox* edtMaxIterations;
  TNumberBox* edtTolerance;
  QWidget* pnlDataGrid;
  QScrollBar* sbData;
  TVirtualStringGrid* DataGrid;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QAction* actOk;
  QAction* actInsertRow;
  QAction* actDeleteRow;
  QAction* actClipboardPaste;
  QAction* actClipboardCopy;
  QMenu* pmGrid;

 protected:
  void showEvent(QShowEvent* Event) override;
  // Sorts the values, whichever way the dialog closes.
  void done(int Result) override;

 private:
  // Shows the list's values again after a change made here.
  void ReloadGrid();
  // Runs Command; an error it raises is shown instead of leaving the event
  // loop.
  void Run(void (TFrmTargetTonnage::*Command)());

  TListTonnage* FListTonnage = nullptr;
  // The tolerance as SetListTonnage showed it.
  QString FShownTolerance;
};

// "Target Tonnage" over the model's list, modal over AOwner (the main
// window's command).
void ShowTargetTonnage(QWidget* AOwner, TListTonnage& ListTonnage);
