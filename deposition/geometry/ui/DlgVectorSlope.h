// "Vector Slope": picks one of the model's side-slope templates from a grid
// of number, description and slope, and through the grid's pop-up menu sets
// the slope of the selected template or appends a new one. Templates added
// here stay in the model's array whether the dialog ends with OK or Cancel.
#pragma once

#include <QDialog>

class QAction;
class QMenu;
class QPushButton;
class QTableWidget;
class QTabWidget;
class TVectorSlope;
class TVectorSlopeArray;

class TDlgVectorSlope : public QDialog {
 public:
  static constexpr int HelpContext = 54;

  // An empty array first gets one template of slope 0.4. The row of
  // AVectorSlope is selected; the first row when it is nullptr or not in the
  // array.
  TDlgVectorSlope(QWidget* Owner, TVectorSlope* AVectorSlope, TVectorSlopeArray* ASideSlopes);

  // Shows the dialog modally over the active window: the selected template
  // on OK, VectorSlope otherwise.
  static TVectorSlope* GetSlope(TVectorSlope* VectorSlope, TVectorSlopeArray* VectorSlopes);

  void SetVectorSlopes(TVectorSlopeArray* Value);
  // The template of the current row; nullptr without one.
  TVectorSlope* SelectedSlope() const;

  // The pop-up menu's commands: each asks for a slope ("Slope"), and does
  // nothing when no template is selected or the question is cancelled.
  void mniSetSlopeClick();
  void mniNewSlopeClick();

  QTableWidget* grdVectorSlope;
  QTabWidget* pgcButtons;
  QWidget* tsButtons;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnHelp;
  QMenu* pmVectorSlope;
  QAction* mniSetSlope;
  QAction* mniNewSlope;

 private:
  // The row count and column widths of the array.
  void SizeGrid();
  void FillSlopes();
  TVectorSlopeArray* FVectorSlopes = nullptr;
};

// Makes this dialog the one a deposition line asks for a vector slope.
void InstallVectorSlopeDialog();
