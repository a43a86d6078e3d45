// The beach profiles that end at a minimum elevation: a sub-aerial beach
// ends where it reaches the pond (TProfileDeposition, which asks the pond
// through IPond at every call), a cyclone beach where it reaches the cyclone
// toe elevation (TProfileCyclone, which holds it; the run's cyclone
// convergence writes each trial toe into it). Neither stores anything beyond
// the profile: the class comes back from the type byte the profile array
// stores before it.
#pragma once

#include "core/Vars.h"
#include "deposition/inputs/IPond.h"
#include "deposition/inputs/ProfileLinear.h"

class TProfileMinElev : public TProfileLinear {
 public:
  // The head minus the minimum elevation.
  double MaxFall(double ProfileHeadElevation) const override;
  // The beach length from that head down to the minimum elevation: 0 from a
  // head at or below it; for a linear or master profile the fall over Slope;
  // for a defined profile the chainage where the node curve hung from the
  // head reaches the minimum (+infinity on a level segment, the last segment
  // extended below the last node, NaN for fewer than two nodes).
  double MaxLength(double BeachHeadElevation) const override;
  TProfileType ProfileType() const override { return btSubAerial; }
  // A variable profile starts at the slope whose power-law length covers the
  // whole fall to the minimum.
  void SetInitialVariableSlope(double BeachHeadElevation) override;

  // Elevation > ProfileMinElevation (strictly).
  bool ElevationInRange(double Elevation) const { return Elevation > ProfileMinElevation(); }
  // The point of the segment from DepositionCoOrd to EndCoOrd whose z is the
  // minimum elevation.
  TCoOrd MinElevationCoOrd(const TCoOrd& DepositionCoOrd, const TCoOrd& EndCoOrd) const;
};

// The sub-aerial profile: its beach ends at the pond.
class TProfileDeposition : public TProfileMinElev {
 public:
  // Slope 0.01; APond may be nullptr.
  explicit TProfileDeposition(IPondPtr APond = nullptr);

  std::unique_ptr<TListData> NewList() const override;
  // The pond's elevation now; 0 without a pond.
  double GetProfileMinElevation() const override;
  // "Subaerial".
  QString ProfileDescription() const override;

  const IPondPtr& Pond() const { return FPond; }
  void SetPond(IPondPtr Value) { FPond = std::move(Value); }

 private:
  IPondPtr FPond;
};

// The cyclone profile: its beach ends at the cyclone toe elevation.
class TProfileCyclone : public TProfileMinElev {
 public:
  // Slope 0.05, minimum elevation 0.
  TProfileCyclone();

  std::unique_ptr<TListData> NewList() const override;
  double GetProfileMinElevation() const override { return FProfileMinElevation; }
  void SetProfileMinElevation(double Value) override { FProfileMinElevation = Value; }
  // "Cyclone".
  QString ProfileDescription() const override;
  TProfileType ProfileType() const override { return btCyclone; }

 private:
  double FProfileMinElevation = 0;
};
