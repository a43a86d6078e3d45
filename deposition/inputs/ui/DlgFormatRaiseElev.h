// "Raise Data Formats": the decimals of the raise elevation table's
// elevations. The format changes only when the user confirms with OK.
#pragma once

#include <QWidget>

#include "core/ui/DlgFormatData.h"

class QLabel;
class QSpinBox;
class TFormatRaiseElev;

class TFrmRaiseElevFormats : public QWidget {
 public:
  explicit TFrmRaiseElevFormats(QWidget* Parent = nullptr);

  TFormatRaiseElev* Formats() const { return FFormats; }
  // Stores the set (not owned) and, when there is one, shows it.
  void SetFormats(TFormatRaiseElev* Value);
  // The decimals into the box.
  void GetData();
  // The box into the decimals; False without a format set.
  bool SetData();

  QLabel* lblElevation;
  QSpinBox* edtElevation;

 private:
  TFormatRaiseElev* FFormats = nullptr;
};

class TDlgFormatRaiseElev : public TDataFormatDlg {
 public:
  TDlgFormatRaiseElev(QWidget* AOwner, TFormatRaiseElev* AFormats);

  // Shows the dialog modally over the active window for Formats; True when
  // the user confirmed.
  static bool Edit(TFormatRaiseElev& Formats);

  TFrmRaiseElevFormats* FmeRaiseElevFormats;

 protected:
  void GetData() override { FmeRaiseElevFormats->GetData(); }
  bool SetData() override { return FmeRaiseElevFormats->SetData(); }
};

// Makes this dialog the one TFormatRaiseElev::Edit shows.
void InstallFormatRaiseElevDialog();
