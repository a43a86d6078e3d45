// "Set Map Projection": the projection type, UTM zone and ellipsoid of a
// model, and the translation and rotation of its local grid onto the
// projection's grid. The ellipsoid names come from the projection database.
#pragma once

#include <QDialog>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class TNavigationPanel;
class TProjectionData;

class TFrmMapProjection : public QDialog {
 public:
  // Reads the projection names from the database file; a database that
  // cannot be read raises EProjectionDatabase and no dialog is made.
  TFrmMapProjection(const QString& ProjectionFileName, QWidget* AOwner);

  // Shows the data; not owned.
  void SetProjectionData(TProjectionData* Value);
  TProjectionData* ProjectionData() const { return FProjectionData; }

  // The result of the Help button, which closes without storing.
  static constexpr int HelpResult = 9;
  static constexpr int HelpTopic = 347;

  // OK runs VerifyData and, when it passes, SetData; an entry error keeps
  // the dialog open.
  void accept() override;

  QAction* actTranslate;
  QAction* actProjection;
  QStackedWidget* pcPages;
  TNavigationPanel* pnlNavigation;
  QWidget* tsLocalGrid;
  QWidget* tsMapProjection;
  QTabWidget* pcLocalGrid;
  QCheckBox* chkTranslate;
  QDoubleSpinBox* edtTranslateX;
  QDoubleSpinBox* edtTranslateY;
  QDoubleSpinBox* edtTranslateZ;
  QCheckBox* chkRotate;
  QGroupBox* rgRotationDirection;
  QRadioButton* rbClockwise;
  QRadioButton* rbAntiClockwise;
  QDoubleSpinBox* edtRotation;
  QDoubleSpinBox* edtRotationOriginX;
  QDoubleSpinBox* edtRotationOriginY;
  QComboBox* cbxProjectionType;
  QStackedWidget* pcProjectionData;
  QWidget* tsUTMData;
  QWidget* tsPolarData;
  QComboBox* cbxUTMProjection;
  QSpinBox* edtZone;
  QGroupBox* rgHemisphere;
  QRadioButton* rbNorthern;
  QRadioButton* rbSouthern;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnHelp;
  QToolButton* btnTranslate;
  QToolButton* btnProjection;

 protected:
  // Lays out the pages and shows the first; descendants add theirs.
  virtual void HideTabSheets();
  virtual void ShowFirstPage();
  virtual bool VerifyData();
  virtual void SetData();
  void ShowProjectionType();
  // Adds a page (with its navigation button) to the dialog.
  QToolButton* AddPage(QAction* Action, QWidget* Page);

  bool RequireProjection = false;

 private:
  TProjectionData* FProjectionData = nullptr;
};

// A number box with three decimals over a wide range.
QDoubleSpinBox* NewNumberBox(QWidget* Parent, int Decimals = 3);
