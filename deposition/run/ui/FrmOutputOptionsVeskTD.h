// "Ouput Options": the user picks the raise result columns. The frame holds
// one check box per column in eight groups; its context menu sets or clears
// them all. OK stores the boxes in the dialog's own column order (see
// TDepositionOutputOptions::StoreChoice); Cancel changes nothing.
#pragma once

#include <QDialog>
#include <QWidget>
#include <array>

#include "deposition/run/DepositionOutputOptions.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QPushButton;

class TFmeOutputOptionsVeskTD : public QWidget {
 public:
  explicit TFmeOutputOptionsVeskTD(QWidget* Parent = nullptr);

  // Unchecks every box, then checks the box of each chosen column.
  void GetOutputOptions(const TDepositionOutputOptions& OutputOptions);
  // The checked boxes (the hidden ones included) become the columns in the
  // dialog's order. With none checked the user is warned and Date and Rate
  // of Rise are checked and chosen.
  void SetOutputOptions(TDepositionOutputOptions& OutputOptions);
  // "Set All" / "Clear All": all 30 boxes, the two hidden ones included.
  void mnuSetAllClick();
  void mnuClearAllClick();

  QCheckBox* Box(TOutputOption Option) const { return FBoxes.at(Option); }
  // The group box titled Caption; nullptr when there is none.
  QGroupBox* Group(const QString& Caption) const;
  QAction* mnuSetAll;
  QAction* mnuClearAll;

 private:
  std::array<QCheckBox*, OutputOptionCount> FBoxes{};
  std::vector<QGroupBox*> FGroups;
};

class TFrmOutputOptionsVeskTD : public QDialog {
 public:
  // Shows AOutputOptions in the boxes.
  TFrmOutputOptionsVeskTD(TDepositionOutputOptions* AOutputOptions, QWidget* AOwner = nullptr);

  // Stores the boxes into the options.
  void OKButtonClick();

  TFmeOutputOptionsVeskTD* FmeOutputOptions;
  QPushButton* OKButton;
  QPushButton* CancelButton;

 private:
  TDepositionOutputOptions* FOutputOptions;
};

// Makes this dialog the one TDepositionOutputOptions::Edit shows (modal over
// the active window).
void InstallOutputOptionsDialog();
