// "KML Line Data" and "KML Boundary Data": before a line or a boundary is
// written as KML, the user chooses the file, the map projection (compulsory)
// and the look: the border line of one KML polygon style, and for a boundary
// also its fill. Nothing is written into the style before OK, so Cancel
// leaves it as it was.
#pragma once

#include "exchange/GoogleEarthKML.h"
#include "exchange/ui/FrmSetMapProjection.h"

class QLineEdit;
class QSlider;
class TColourBox;

class TFrmKMLLine : public TFrmMapProjection {
 public:
  TFrmKMLLine(const QString& ProjectionFileName, QWidget* AOwner);

  QString FileName() const;
  void SetFileName(const QString& Value);
  // Keeps the style (not owned) and shows it.
  void SetLineStyle(TKMLPolygonStyle* Value) { DoSetLineStyle(Value); }
  TKMLPolygonStyle* LineStyle() const { return FLineStyle; }

  // The task dialog's answers when the chosen file exists.
  static constexpr int OverwriteFileResult = 100;
  static constexpr int SelectNewFileResult = 101;

  QAction* actFileName;
  QAction* actLines;
  QWidget* tsFileName;
  QWidget* tsLineData;
  QTabWidget* pcLineData;
  QWidget* tsBorder;
  QLineEdit* edtFileName;
  QToolButton* btnFileName;
  QToolButton* btnLines;
  QToolButton* btnBrowse;
  TColourBox* clrbxBoundaryBorderColour;
  QSpinBox* edtBoundaryBorderWidth;
  QSlider* tbBoundaryBorderTransparency;
  QComboBox* cbBoundaryBorderElevationMode;
  QCheckBox* chkBoundaryBorderExport;

 protected:
  virtual void DoSetLineStyle(TKMLPolygonStyle* Value);
  bool VerifyData() override;
  void SetData() override;
  void HideTabSheets() override;
  void ShowFirstPage() override;

  TKMLPolygonStyle* FLineStyle = nullptr;
  // The combo item shown over a mode it cannot show (-1: none such).
  int FBorderModeKept = -1;

 private:
  void Browse();
};

class TFrmKMLBoundary : public TFrmKMLLine {
 public:
  TFrmKMLBoundary(const QString& ProjectionFileName, QWidget* AOwner);

  QWidget* tsFill;
  TColourBox* clrbxBoundaryFillColour;
  QSlider* tbBoundaryFillTransparency;
  QComboBox* cbBoundaryFillElevationMode;
  QCheckBox* chkBoundaryFillExport;

 protected:
  void DoSetLineStyle(TKMLPolygonStyle* Value) override;
  void SetData() override;

 private:
  int FFillModeKept = -1;
};
