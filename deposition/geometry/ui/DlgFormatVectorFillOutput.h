// "Output Options": the user switches the common columns of the vector fill
// results on and off. The options change only when the user closes the
// dialog with "Ok"; a newly ticked column goes to the end. Columns without a
// box (embankment index, material, beach heads and lengths) are switched in
// the settings file only and are left as they are.
#pragma once

#include <QDialog>
#include <vector>

#include "deposition/geometry/VectorFillOutput.h"

class QCheckBox;
class QGroupBox;
class QPushButton;

class TDlgFormatVectorFillOutput : public QDialog {
 public:
  TDlgFormatVectorFillOutput(QWidget* AOwner, TVectorFillOutput* AOutput);

  // Each box ticked when its option is present.
  void GetData();
  // "Ok": through the boxes in a fixed order (x, y, z, fill time, elevation
  // raise, beachhead elevation, the volumes, percent underflow, the
  // tonnages), a ticked box adds its option (at the end when new), an
  // unticked one removes it. False without options.
  bool SetData();
  // Shows the dialog modally over the active window; True when the user
  // closed it with "Ok".
  static bool Edit(TVectorFillOutput& Output);

  QGroupBox* gbxVolume;
  QCheckBox* cbxCycloneVolume;
  QCheckBox* cbxSubAerialVolume;
  QCheckBox* cbxSubAqueousVolume;
  QCheckBox* cbxVolume;
  QGroupBox* gbxTonnage;
  QCheckBox* cbxCycloneTonnage;
  QCheckBox* cbxSubAerialTonnage;
  QCheckBox* cbxSubAqueousTonnage;
  QCheckBox* cbxTonnage;
  QCheckBox* cbxPercentUnderflow;
  QGroupBox* gbxTime;
  QCheckBox* cbxFillTime;
  QGroupBox* gbxCoOrds;
  QCheckBox* cbxX;
  QCheckBox* cbxY;
  QCheckBox* cbxZ;
  QGroupBox* gbxElevation;
  QCheckBox* cbxElevRaise;
  QCheckBox* cbxBeachHeadElevation;
  QPushButton* btnOk;
  QPushButton* btnCancel;

 private:
  struct TBox {
    QCheckBox* Box;
    TVectorFillOutputOption Option;
  };
  // The boxes in the order SetData goes through them.
  std::vector<TBox> FBoxes;
  TVectorFillOutput* FOutput;
};

// Makes this dialog the one TVectorFillOutput::Edit shows.
void InstallVectorFillOutputDialog();
