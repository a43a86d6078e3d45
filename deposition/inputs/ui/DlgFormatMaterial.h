// "Material Data Format": the date pattern and the tonnage decimals of a
// material's throughput schedule grid. The pattern is chosen from the
// offered ones: typing into its box is swallowed. The formats change only
// when the user confirms with OK.
#pragma once

#include <QWidget>

#include "core/ui/DlgFormatData.h"

class QComboBox;
class QLabel;
class QSpinBox;
class TFormatMaterial;

class TFmeFormatMaterial : public QWidget {
 public:
  explicit TFmeFormatMaterial(QWidget* Parent = nullptr);

  TFormatMaterial* Formats() const { return FFormats; }
  // Stores the set (not owned) and, when there is one, shows it.
  void SetFormats(TFormatMaterial* Value);
  // The pattern and the offered patterns into the date box, the decimals
  // into the tonnage box.
  void GetData();
  // The boxes into the formats (a negative count of decimals becomes 0);
  // False without a format set.
  bool SetData();

  QLabel* lblDate;
  QComboBox* cbxDate;
  QLabel* lblTonnage;
  QSpinBox* edtTonnage;

 protected:
  // Discards every key pressed in the date box.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  TFormatMaterial* FFormats = nullptr;
};

class TDlgFormatMaterial : public TDataFormatDlg {
 public:
  TDlgFormatMaterial(QWidget* AOwner, TFormatMaterial* AFormats);

  void SetFormats(TFormatMaterial* Value) { FmeFormatMaterial->SetFormats(Value); }
  // Shows the dialog modally over the active window for Formats; True when
  // the user confirmed.
  static bool Edit(TFormatMaterial& Formats);

  TFmeFormatMaterial* FmeFormatMaterial;

 protected:
  void GetData() override { FmeFormatMaterial->GetData(); }
  bool SetData() override { return FmeFormatMaterial->SetData(); }
};

// Makes this dialog the one TFormatMaterial::Edit shows.
void InstallFormatMaterialDialog();
