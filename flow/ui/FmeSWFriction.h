// The friction frame: the parameters of one friction law. Manning's n for
// every law; density, dynamic viscosity and yield stress for a Bingham law
// only. Every box writes into the law it is given as it changes (the flow
// settings hand it a copy).
#pragma once

#include <QWidget>

#include "flow/Sf2D.h"

class QLabel;
class TNumberBox;

class TFmeSWFriction : public QWidget {
 public:
  explicit TFmeSWFriction(QWidget* Parent = nullptr);

  const ISf2DPtr& Friction() const { return FFriction; }
  // Keeps the law; shows the Bingham boxes for a Bingham law only.
  void SetFriction(const ISf2DPtr& Value);
  // The boxes from the law.
  void GetData();
  // The boxes into the law (a box without a number is left out).
  void SetData();

  QLabel* lblManning;
  TNumberBox* edtManning;
  QLabel* lblDensity;
  TNumberBox* edtDensity;
  QLabel* lblDensityUnit;
  QLabel* lblViscosity;
  TNumberBox* edtViscosity;
  QLabel* lblViscosityUnit;
  QLabel* lblYieldStress;
  TNumberBox* edtYieldStress;
  QLabel* lblYieldStressUnit;

 private:
  // The box's value within its bounds; NaN when it holds no number.
  static double Bounded(const TNumberBox& Box, double Low, double High);
  void StoreManning();
  void StoreBingham();

  ISf2DPtr FFriction;
  bool FLoading = false;
};
