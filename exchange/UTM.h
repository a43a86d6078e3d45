// The Universal Transverse Mercator projection on any ellipsoid, by the
// Krueger series to order n^8 (the form published by Karney, 2011). Zone 0
// is a plain transverse Mercator on the Greenwich meridian with scale 1 and
// no false origin. The series are summed by Clenshaw's recurrence over the
// complex angle, so a conversion makes a handful of transcendental calls;
// the steps of the inverse's latitude iteration make none (a power series
// in place of exp(e artanh(e q))).
#pragma once

#include "exchange/IMapProjection.h"

class TUTM : public IMapProjection {
 public:
  // The ellipsoid must be real: a major axis that is not a positive number,
  // or a flattening outside [0, 1), raises EVesk. Zone starts at 0.
  TUTM(TTransformCoOrd ACoOrdToUTM, const TProjectionParameters& AProjectionParams);

  TCoOrd GetCoOrd(const TMapLatLong& LatLong) const override;
  TMapLatLong GetLatLong(const TCoOrd& CoOrd) const override;
  TProjectionType GetProjectionType() const override { return mptUTM; }
  TCoOrd LocalGridToUTM(const TCoOrd& CoOrd) const override;

  // 1 to 60 north of the equator, -1 to -60 south, 0 for Greenwich.
  int32_t Zone() const { return FZone; }
  void SetZone(int32_t Value) { FZone = Value; }
  void SetProjectionParams(const TProjectionParameters& ProjectionParams);

  double MajorAxis() const { return FMajorAxis; }
  double MinorAxis() const { return FMinorAxis; }
  // The rectifying radius.
  double R4() const { return FR4; }
  double Flattening() const { return Ff1; }
  double ThirdFlattening() const { return Fn; }
  double Eccentricity() const { return Fe; }
  // alpha j and beta j (j from 1 to 6) of the forward and inverse series.
  double Alpha(int j) const { return FA[j - 1]; }
  double Beta(int j) const { return -FB[j - 1]; }

 private:
  static constexpr int UTMConformalTerms = 14;
  struct TZoneOrigin {
    double CentralMeridian;  // radians
    double FalseEasting, FalseNorthing, Scale;
  };
  TZoneOrigin Origin() const;
  // exp(2 e artanh(e q)) = ((1 + e q) / (1 - e q))^e for q = sin(latitude):
  // the square of the factor between the latitude and the conformal
  // latitude.
  double ConformalSquare(double q) const;

  TTransformCoOrd FLocalGridToUTM;
  int32_t FZone = 0;
  double FA[6] = {};  // alpha 1 to 6 of the forward series
  double FB[6] = {};  // beta 1 to 6 of the inverse series, negated
  double FMajorAxis = 0;
  double FMinorAxis = 0;
  double FR4 = 0;
  double Ff1 = 0;
  double Fn = 0;
  double Fe = 0;
  double FeSqr = 0;
  // The power series of ConformalSquare in q, used where it converges fast.
  double FConformal[UTMConformalTerms] = {};
  bool FConformalSeries = false;
};
