// "Data File Version": which version of the project file to write. Three
// presets for earlier program builds and a version chosen freely; the
// preset that is checked when the dialog opens is applied at once, so OK
// always has a version to answer.
#pragma once

#include <QDialog>

#include "core/StreamData.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TDlgDataFileVersion : public QDialog {
 public:
  explicit TDlgDataFileVersion(QWidget* AOwner);

  // The version chosen; an unset part (no minor chosen) reads as -1.
  TFileVersion DataFileVersion() const;
  // The dialog shown modally: the version after OK, -1.-1 after Cancel.
  static TFileVersion Execute(QWidget* AOwner);

  QRadioButton* rbVersion005;
  QRadioButton* rbVersion255;
  QRadioButton* rbVersion256;
  QRadioButton* rbUserDefined;
  QComboBox* cbxMajorVersion;
  QComboBox* cbxMinorVersion;
  QLabel* lblNativeMajor;
  QLabel* lblNativeMinor;
  QPushButton* btnOk;
  QPushButton* btnCancel;

 private:
  // A preset: the lists show it and are locked.
  void Preset(int Minor);
};
