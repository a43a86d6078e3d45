// The format dialogs of data lists: the base "Data Formats" dialog and the
// dialog that edits any list's format set, one row per number or date field.
#pragma once

#include <QDialog>
#include <QStringList>
#include <vector>

class QComboBox;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class TDateTimeFormat;
class TFormatData;

// The base of the format dialogs: descendants fill Body() with their
// controls and call GetData() at the end of their constructor; "&Ok" stores
// the controls through SetData() and closes when it answers True.
class TDataFormatDlg : public QDialog {
 public:
  explicit TDataFormatDlg(QWidget* Parent = nullptr);

  QPushButton* btnOk;
  QPushButton* btnCancel;

 protected:
  // Shows the formats in the controls.
  virtual void GetData() = 0;
  // Stores the controls into the formats; False keeps the dialog open.
  virtual bool SetData() = 0;
  QVBoxLayout* Body() const { return FBody; }

  // A box of decimals from 0 to 10.
  static QSpinBox* NewDecimalsBox(QWidget* Parent);
  // A drop-down of the offered date patterns showing Pattern (added to the
  // list when it is not offered); the pattern is chosen, not typed.
  static QComboBox* NewDatePatternBox(QWidget* Parent);
  static void ShowPattern(QComboBox& Box, const QString& Pattern);

 private:
  void btnOkClick();
  QVBoxLayout* FBody;
};

// Edits the number and date formats of a format set: a decimals box for
// each number field and a pattern for each date field, labelled with the
// field names. Other fields have nothing to edit and are not shown.
class TDlgFormatData : public TDataFormatDlg {
 public:
  TDlgFormatData(TFormatData& Formats, const QStringList& FieldNames, QWidget* Parent = nullptr);

  // The control of a field, or nullptr when the field has none of that kind.
  QSpinBox* DecimalsBox(int Field) const;
  QComboBox* PatternBox(int Field) const;

 protected:
  void GetData() override;
  bool SetData() override;

 private:
  TFormatData& FFormats;
  std::vector<QSpinBox*> FDecimals;
  std::vector<QComboBox*> FPatterns;
};

// Lets TFormatData::Edit of model code show TDlgFormatData modally over the
// active window. Called once by the program at start-up.
void InstallFormatDataEditor();
