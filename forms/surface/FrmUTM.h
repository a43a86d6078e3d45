// The two coordinate windows of the Survey menu: "UTM Coordinate" turns a
// latitude and longitude into UTM grid coordinates, "Get
// Lattitude/Longitude" turns grid coordinates back, both on the ellipsoid of
// the document's map projection. They change no model data, stay on top and
// free themselves when closed; several may be open at once.
#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QSpinBox;
class TNumberBox;
class TProjectionData;
class TUTM;

class TFrmUTMBase : public QDialog {
 public:
  // The ellipsoid of the projection data's named projection. When it cannot
  // be had (no projection named, no database, an unknown name) the reason is
  // kept and "Calculate" says it instead of converting.
  TFrmUTMBase(QWidget* AOwner, TProjectionData* AProjectionData);
  ~TFrmUTMBase() override;

  TUTM* UTM() const { return FUTM.get(); }
  // Why there is no conversion; empty when there is one.
  const QString& UTMError() const { return FUTMError; }

  TProjectionData* ProjectionData;
  QSpinBox* edtZone;
  QPushButton* btnCalculate;

  virtual void btnCalculateClick() = 0;

 protected:
  // False (after an error box) when there is no conversion.
  bool HaveUTM();

 private:
  std::unique_ptr<TUTM> FUTM;
  QString FUTMError;
};

// Latitude and longitude (degrees) to grid x and y.
class TFrmUTMCoOrd : public TFrmUTMBase {
 public:
  TFrmUTMCoOrd(QWidget* AOwner, TProjectionData* AProjectionData);
  void btnCalculateClick() override;

  TNumberBox* edtLongitude;
  TNumberBox* edtLattitude;
  QLabel* lblXCoOrdValue;
  QLabel* lblYCoOrdValue;
};

// Grid x and y to longitude and latitude (degrees).
class TFrmUTMLatLong : public TFrmUTMBase {
 public:
  TFrmUTMLatLong(QWidget* AOwner, TProjectionData* AProjectionData);
  void btnCalculateClick() override;

  TNumberBox* edtXCoOrd;
  TNumberBox* edtYCoOrd;
  QLabel* lblLongitudeValue;
  QLabel* lblLattitudeValue;
};
