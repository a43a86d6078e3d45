// "Target Tonnage": the targets of a target-tonnage run in a one-column grid
// (typed cells, inserted and deleted rows, copy and paste), with the switches
// and the search's iteration limit and tolerance. Value edits go straight
// into the list; OK also applies the switches and the two numbers, Cancel
// leaves those. Whichever button closes the dialog, the values are sorted
// ascending, so the last one is the largest.
#pragma once

#include <memory>

#include "core/ui/DlgListGrid.h"

class IListClipboard;
class QAction;
class QCheckBox;
class QGroupBox;
class QPushButton;
class TListTonnage;
class TNumberBox;

class TFrmTargetTonnage : public TDlgListGrid {
 public:
  TFrmTargetTonnage(QWidget* AOwner, TListTonnage* AListTonnage);
  ~TFrmTargetTonnage() override;

  TListTonnage* ListTonnage() const { return FListTonnage; }
  // Keeps the list (not owned) and shows its switches and numbers.
  void SetListTonnage(TListTonnage* Value);

  // The commands (the actions run them; the grid's come with
  // TDlgListGrid).
  void chkTargetTonnageClick();
  // The controls into the list; False (with the box reported) when a number
  // box holds no number.
  bool actOkExecute();

  QGroupBox* grpTargetTonnage;
  QCheckBox* chkTargetTonnage;
  QCheckBox* chkMaxTonnage;
  TNumberBox* edtMaxIterations;
  TNumberBox* edtTolerance;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QAction* actOk;

 protected:
  // Sorts the values, whichever way the dialog closes.
  void done(int Result) override;

 private:
  TListTonnage* FListTonnage = nullptr;
  // Copy and paste in the list's own clipboard text.
  std::unique_ptr<IListClipboard> FClipboard;
  // The tolerance as SetListTonnage showed it.
  QString FShownTolerance;
};

// "Target Tonnage" over the model's list, modal over AOwner (the main
// window's command).
void ShowTargetTonnage(QWidget* AOwner, TListTonnage& ListTonnage);
