// "KML Data": the target file and the styles of a KML export (model
// boundary, contours, surface elements), with the map projection and local
// grid transform of the "Set Map Projection" dialog, which is compulsory here.
#pragma once

#include "exchange/GoogleEarthKML.h"
#include "exchange/ui/FrmSetMapProjection.h"

class QLineEdit;
class QSlider;
class TColourBox;

class TFrmKMLData : public TFrmMapProjection {
 public:
  TFrmKMLData(const QString& ProjectionFileName, QWidget* AOwner);

  // The styles shown and, on OK, set; none is owned.
  void SetElementStyle(TKMLPolygonStyle* Value);
  void SetContourStyle(TKMLContoursStyle* Value);
  void SetBorderStyle(TKMLPolygonStyle* Value);
  QString FileName() const;
  // The project file's name with the extension ".kml"; empty stays empty.
  void SetFileName(const QString& Value);

  // The task dialog's answers when the chosen file exists.
  static constexpr int OverwriteFileResult = 100;
  static constexpr int SelectNewFileResult = 101;

  QAction* actFileName;
  QAction* actBoundary;
  QAction* actContour;
  QAction* actElement;
  QWidget* tsFileName;
  QWidget* tsBoundary;
  QWidget* tsContourData;
  QWidget* tsElementData;
  QTabWidget* pcBoundary;
  QTabWidget* pcContour;
  QTabWidget* pcElement;
  QToolButton* btnFileName;
  QLineEdit* edtFileName;
  QToolButton* btnBrowse;

  QCheckBox* chkBoundaryBorderExport;
  TColourBox* clrbxBoundaryBorderColour;
  QSlider* tbBoundaryBorderTransparency;
  QSpinBox* edtBoundaryBorderWidth;
  QComboBox* cbBoundaryBorderElevationMode;
  QCheckBox* chkBoundaryFillExport;
  TColourBox* clrbxBoundaryFillColour;
  QSlider* tbBoundaryFillTransparency;
  QComboBox* cbBoundaryFillElevationMode;

  QCheckBox* chkMinorContourExport;
  TColourBox* clrbxMinorContourColour;
  QSlider* tbMinorContourTransparency;
  QSpinBox* edtMinorContourWidth;
  QDoubleSpinBox* edtMinorContourInterval;
  QComboBox* cbMinorContourElevationMode;
  QCheckBox* chkMajorContourExport;
  TColourBox* clrbxMajorContourColour;
  QSlider* tbMajorContourTransparency;
  QSpinBox* edtMajorContourWidth;
  QDoubleSpinBox* edtMajorContourInterval;
  QComboBox* cbMajorContourElevationMode;

  QCheckBox* chkElementBorder;
  TColourBox* clrbxElementBorderColour;
  QSlider* tbElementBorderTransparency;
  QSpinBox* edtElementBorderWidth;
  QCheckBox* chkElementFill;
  TColourBox* clrbxElementFillColour;
  QSlider* tbElementFillTransparency;

 protected:
  void HideTabSheets() override;
  void ShowFirstPage() override;
  bool VerifyData() override;
  void SetData() override;

 private:
  void Browse();
  // Shows the error, the page and sub-page, focuses the control; False.
  bool Refuse(const QString& Text, QWidget* Page, QTabWidget* Tabs, int Tab, QWidget* Control);

  TKMLPolygonStyle* FElementStyle = nullptr;
  TKMLContoursStyle* FContourStyle = nullptr;
  TKMLPolygonStyle* FPolygonStyle = nullptr;
};
