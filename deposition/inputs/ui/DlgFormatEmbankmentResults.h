// "Data Format" of the embankment fill stages: the start and end date
// patterns, the decimals of the crest elevations and of the fill area and
// volume. A pattern is chosen from the offered ones: typing into its box is
// swallowed. The formats change only when the user confirms with OK.
#pragma once

#include <QWidget>

#include "core/ui/DlgFormatData.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class TEmbankmentDataFormats;

class TFmeFormatEmbankmentResults : public QWidget {
 public:
  explicit TFmeFormatEmbankmentResults(QWidget* Parent = nullptr);

  TEmbankmentDataFormats* DataFormats() const { return FDataFormats; }
  // Stores the set (not owned) and, when there is one, shows it.
  void SetDataFormats(TEmbankmentDataFormats* Value);
  // The patterns (with the offered ones) and the decimals into the boxes.
  void GetData();
  // The boxes into the formats; False without a format set.
  bool SetData();

  QGroupBox* grpDate;
  QLabel* lblStartDate;
  QComboBox* cbxStartDate;
  QLabel* lblEndDate;
  QComboBox* cbxEndDate;
  QGroupBox* grpElevation;
  QLabel* lblMinElevation;
  QSpinBox* edtMinElevation;
  QLabel* lblMaxElevation;
  QSpinBox* edtMaxElevation;
  QGroupBox* grpFillResults;
  QLabel* lblArea;
  QSpinBox* edtArea;
  QLabel* lblVolume;
  QSpinBox* edtVolume;

 protected:
  // Discards every key pressed in the date boxes.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  TEmbankmentDataFormats* FDataFormats = nullptr;
};

class TDlgFormatEmbankmentResults : public TDataFormatDlg {
 public:
  TDlgFormatEmbankmentResults(QWidget* AOwner, TEmbankmentDataFormats* AFormats);

  // Shows the dialog modally over the active window for Formats; True when
  // the user confirmed.
  static bool Edit(TEmbankmentDataFormats& Formats);

  TFmeFormatEmbankmentResults* FmeFormatEmbankmentResults;

 protected:
  void GetData() override { FmeFormatEmbankmentResults->GetData(); }
  bool SetData() override { return FmeFormatEmbankmentResults->SetData(); }
};

// Makes this dialog the one TEmbankmentDataFormats::Edit shows.
void InstallFormatEmbankmentResultsDialog();
