// "Default Data Formats": the date pattern and the decimals that new number
// formats take. Changes apply to formats made afterwards and reach the
// settings file when the program ends.
#pragma once

#include "core/ui/DlgFormatData.h"

class TDlgFormatDefault : public TDataFormatDlg {
 public:
  explicit TDlgFormatDefault(QWidget* Parent = nullptr);

  QComboBox* cbxDate;
  QSpinBox* edtGeneral;
  QSpinBox* edtCoOrd;
  QSpinBox* edtXCoOrd;
  QSpinBox* edtYCoOrd;
  QSpinBox* edtZCoOrd;
  QSpinBox* edtElevation;
  QSpinBox* edtArea;
  QSpinBox* edtVolume;
  QSpinBox* edtTonnage;
  QSpinBox* edtTime;

 protected:
  void GetData() override;
  bool SetData() override;

 private:
  struct TBox;
  std::vector<TBox> Boxes() const;
};
