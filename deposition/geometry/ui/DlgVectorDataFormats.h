// "Data Formats" of the vector-sequence grid: a "Manual" page (the decimals
// of the manual elevation) and an "Automatic" page (the decimals of x and
// y). The dialog opens on the page of the current run mode (a raise mode
// counts as the sequence mode of its kind) and stores that page when the
// user confirms with OK; in the cancel modes it stores nothing and OK keeps
// it open.
#pragma once

#include <QWidget>

#include "core/ui/DlgFormatData.h"

class QLabel;
class QSpinBox;
class QTabWidget;
class TVectorDataFormats;

// The manual page's frame.
class TFmeFormatVectorSequenceManual : public QWidget {
 public:
  explicit TFmeFormatVectorSequenceManual(QWidget* Parent = nullptr);

  TVectorDataFormats* Formats() const { return FFormats; }
  // Stores the set (not owned) and, when there is one, shows it.
  void SetFormats(TVectorDataFormats* Value);
  // Enabled with formats: the decimals of the manual elevation; otherwise
  // an empty box.
  void GetData();
  // The box into the decimals; False when disabled or without formats.
  bool SetData();

  QLabel* ElevationLabel;
  QSpinBox* ElevationEdit;

 private:
  TVectorDataFormats* FFormats = nullptr;
};

// The automatic page's frame.
class TFmeFormatVectorSequenceAutomatic : public QWidget {
 public:
  explicit TFmeFormatVectorSequenceAutomatic(QWidget* Parent = nullptr);

  TVectorDataFormats* Formats() const { return FFormats; }
  void SetFormats(TVectorDataFormats* Value);
  // Enabled with formats: the decimals of x and y; otherwise empty boxes.
  void GetData();
  // The boxes into the decimals; False when disabled or without formats.
  bool SetData();

  QLabel* XLabel;
  QSpinBox* XEdit;
  QLabel* YLabel;
  QSpinBox* YEdit;

 private:
  TVectorDataFormats* FFormats = nullptr;
};

class TVectorSequenceDataFormatsDlg : public TDataFormatDlg {
 public:
  TVectorSequenceDataFormatsDlg(QWidget* AOwner, TVectorDataFormats* AFormats);

  // Shows the dialog modally over the active window for Formats; True when
  // the user confirmed.
  static bool Edit(TVectorDataFormats& Formats);

  QTabWidget* PageControl;
  QWidget* ManualTabSheet;
  QWidget* AutomaticTabSheet;
  TFmeFormatVectorSequenceManual* VectorManualSequenceDataFormatFme;
  TFmeFormatVectorSequenceAutomatic* VectorAutomaticSequenceDataFormatsFme;

 protected:
  // The frame of the current run mode shows the formats again.
  void GetData() override;
  // The frame of the current run mode stores its boxes; False in the cancel
  // modes.
  bool SetData() override;
};

// Makes this dialog the one TVectorDataFormats::Edit shows.
void InstallVectorDataFormatsDialog();
