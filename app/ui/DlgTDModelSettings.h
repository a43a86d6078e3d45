// "Settings" of the deposition model: the model options dialog's surface and
// result-file pages with four pages of the deposition document: the default
// raise elevations (with the raise table's column count), the elevation of
// new deposition nodes, the elevation of new nodes of each deposition line,
// and the run settings (result summary, run images, run video).
//
// Nothing reaches the document before "Ok": the line settings are edited on
// copies, the other pages are read from their controls on confirmation.
// "Ok" marks the project changed whenever it stored a value that differs
// from the document's (the raise, summary and folder boxes included), and
// refuses a count outside its box's range with a message. No undo item.
#pragma once

#include <memory>
#include <vector>

#include "views/DlgOptions.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class TDefaultRaiseElev;
class TFileResult;
class TFmeVideoParams;
class TModelDataVeskTD;
class TSettingsTDRun;

class TDlgOptionsTD : public TDlgOptionsModel {
 public:
  // The limits of the two count boxes of the raise page.
  static constexpr int MinRaiseElevationCount = 2;
  static constexpr int MaxRaiseElevationCount = 100000;
  static constexpr int MinRaiseIncrement = 1;
  static constexpr int MaxRaiseIncrement = 10000;

  TDlgOptionsTD(QWidget* AOwner, TFileResult* AFileResult, TModelDataVeskTD* AModelData);
  ~TDlgOptionsTD() override;

  TArraySurface* GetSurfaces() const override;
  void GetData() override;
  void SetData() override;
  // The two count boxes hold whole numbers within their ranges.
  bool CanConfirm() override;

  TModelDataVeskTD* ModelData() const { return FModelData; }
  // The document's default raise settings; nullptr without a raise table.
  TDefaultRaiseElev* RaiseElev() const;
  // The run settings of the deposition surface; nullptr without one.
  TSettingsTDRun* RunOptions() const;

  // The deposition-line page: the chosen line's copy into the controls, and
  // the controls into it.
  void cbxDepositionLineNoChange();
  void rbDepositionLineElevClick();
  // The run page's enabling rule.
  void SetRunEnabled();

  // Copies of every deposition line's node settings, in line order.
  std::vector<std::unique_ptr<TDataGenerate>> DataGenerateDepositionLine;

  int tsRaiseElev, tsDepositionNodes, tsDepositionLines, tsRun;
  // Navigation actions of the four pages.
  QAction* actNavRaiseElev;
  QAction* actNavDepositionNodes;
  QAction* actNavDepositionLines;
  QAction* actNavRun;

  TNumberBox* edtElevMinRaise;
  TNumberBox* edtElevMaxRaise;
  TNumberBox* edtCountRaiseElevation;
  TNumberBox* edtCountRaiseIncrement;

  QRadioButton* rbDepositionNodeElevSurface;
  QRadioButton* rbDepositionNodeElevFixed;
  TNumberBox* edtElevDepositionNode;

  QComboBox* cbxDepositionLineNo;
  QRadioButton* rbDepositionLineElevSurface;
  QRadioButton* rbDepositionLineElevFixed;
  TNumberBox* edtDepositionLineElev;

  QCheckBox* chkResultSummaryShow;
  QCheckBox* chkImageSave;
  QCheckBox* chkImageConfirm;
  QLineEdit* edtImageSaveDirectory;
  QCheckBox* chkVideoSave;
  QCheckBox* chkVideoConfirm;
  QLineEdit* edtVideoSaveDirectory;
  TFmeVideoParams* FmeVideoParams;

 private:
  void GetRaiseElev();
  void GetDepositionNodes();
  void GetDepositionLines();
  void GetRun();
  void SetRaiseElev();
  void SetDepositionNodes();
  void SetDepositionLines();
  void SetRun();
  // The copy of the line shown, nullptr when none.
  TDataGenerate* ShownLineCopy() const;

  TModelDataVeskTD* FModelData;
  // The line whose copy the controls show; -1 when none.
  int FLineShown = -1;
  // Set by SetData's parts when a stored value differed from the document's.
  bool FStoredChange = false;
};
