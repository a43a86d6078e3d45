// "Data Formats" of the raise result columns: the date pattern (typed or
// chosen) and the decimals of sixteen number formats, each from 0 to 100.
// The beachhead, beach length, cyclone, underflow and pond formats have no
// control and keep what they hold.
#pragma once

#include <QWidget>
#include <vector>

#include "core/ui/DlgFormatData.h"
#include "deposition/run/FormatsDepositionResults.h"

class QComboBox;
class QGroupBox;
class QSpinBox;

class TResultDataFormatsFme : public QWidget {
 public:
  explicit TResultDataFormatsFme(QWidget* Parent = nullptr);

  TDepositionResultFormats* Formats() const { return FDataFormats; }
  // Keeps Value (not owned) and shows it.
  void SetFormats(TDepositionResultFormats* Value);
  // Nothing without formats; otherwise the date pattern with the offered
  // patterns, and every box from its format's decimals.
  void GetData();
  // False without formats; otherwise the pattern as typed and every box's
  // decimals into its format; True.
  bool SetData();

  // The group box titled Caption; nullptr when there is none.
  QGroupBox* Group(const QString& Caption) const;

  QComboBox* cbbDate;
  QSpinBox* seTimeToFill;
  QSpinBox* seRateOfRise;
  QSpinBox* seMaxDepositionElevation;
  QSpinBox* seMinBeachHead;
  QSpinBox* seMaxBeachHead;
  QSpinBox* seMinElevation;
  QSpinBox* seMaxElevation;
  QSpinBox* seDepositionArea;
  QSpinBox* seSubAerialVolume;
  QSpinBox* seSubAqueousVolume;
  QSpinBox* seTotalVolume;
  QSpinBox* seCumulativeVolume;
  QSpinBox* seSubAerialTonnage;
  QSpinBox* seSubAqueousTonnage;
  QSpinBox* seTotalTonnage;
  QSpinBox* seCumulativeTonnage;

 private:
  struct TBox {
    QSpinBox* Box;
    TDoubleFormat& (*Format)(TDepositionResultFormats&);
    // What GetData put into the box.
    int Shown = 0;
  };
  std::vector<TBox> FBoxes;
  std::vector<QGroupBox*> FGroups;
  TDepositionResultFormats* FDataFormats = nullptr;
};

class TResultDataFormatDlg : public TDataFormatDlg {
 public:
  TResultDataFormatDlg(QWidget* AOwner, TDepositionResultFormats* AFormats);

  void SetFormats(TDepositionResultFormats* Value) { ResultDataFormatsFme->SetFormats(Value); }

  TResultDataFormatsFme* ResultDataFormatsFme;

 protected:
  void GetData() override { ResultDataFormatsFme->GetData(); }
  bool SetData() override { return ResultDataFormatsFme->SetData(); }
};

// Makes this dialog the one TDepositionResultFormats::Edit shows (modal over
// the active window).
void InstallResultDataFormatsDialog();
