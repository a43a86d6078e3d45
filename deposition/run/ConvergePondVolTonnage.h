// The pond-volume convergence of a step. When the supernatant pond is
// controlled by volume, the pond elevation of a step is the one whose pond
// water planes hold the volume that the pond's volume-tonnage table gives
// for the cumulative tonnage at the end of the step. The run repeats the
// step: each pass deposits with a trial pond elevation (written into the
// table, where the pond reads it), measures the planes' volume and keys the
// interpolator with (measured - table volume); a rejected pass restores the
// surface.
//
// A pass is accepted when the step deposited nothing, when the table gives
// no pond for the step's tonnage, when the volume is within the table's
// volume tolerance, or when the trial elevation has moved less than the
// elevation tolerance on six passes in a row. When the interpolator gives
// up, the last pass stands as deposited.
//
// The ponds' volume is the water planes' over the terrain, also where the
// level passes the edge of the terrain: the ponds are held as though the
// terrain were walled there. A volume the ponds cannot hold (more than they
// hold at the highest ground they stand against) is found on the first
// pass: the trials then stay at or below that elevation and aim at the
// ponds' capacity, so the step goes on at the capacity instead of climbing
// to its iteration limit.
//
// TConvergePondVolTonnageSeq converges one sequence, TConvergePondVolTonnageRaise
// a whole raise (the run's disposal procedure frees the rejected raise
// result).
#pragma once

#include <functional>
#include <limits>

#include "deposition/run/ConvergeDeposition.h"

class TDepositionSequence;
class TListPondDefinedVol;
class TListSurfacePlaneVol;
class TRaiseFill;

// How much the ponds of a step can hold: the elevation at which they first
// reach the edge of the terrain (Edge: above it they are held as though
// walled there), and the highest ground they stand against (Elevation:
// above it nothing holds the water) with their volume there. All +infinity
// for ponds that never reach the edge, NaN when there are no ponds to
// measure.
struct TPondCapacity {
  double Edge = std::numeric_limits<double>::infinity();
  double Elevation = std::numeric_limits<double>::infinity();
  double Volume = std::numeric_limits<double>::infinity();
};

class TConvergePondVolTonnage : public TConvergeDeposition {
 public:
  TConvergePondVolTonnage(IInterpolatePtr AInterpolate, TSurface* Surface, TListPondDefinedVol* APondVolTonnage);

  bool Converged() override;
  // The previous trial kept, the interpolator's next value through
  // SetPondElev, and the table's pond elevation set to the trial.
  void SetValue() override;

  // The cumulative tonnage at the end of the step and the step's own.
  virtual double CumulativeTonnage() const = 0;
  virtual double StepTonnage() const = 0;

  // Counts the passes in a row whose trial moved less than the elevation
  // tolerance; True once there are more than five.
  bool ElevationConverged();

  double PondElev() const { return FPondElev; }
  // Taken as it is when there is no trial yet or it is within MaxDelta of
  // the last one; otherwise the trial moves exactly MaxDelta towards it.
  void SetPondElev(double Value);
  double PondVol() const { return FPondVol; }
  // NaN is stored as 0.
  void SetPondVol(double Value);
  double PrevPondElevation() const { return PrevPondElev; }
  // The table's volume for the cumulative tonnage of the last pass.
  double TargetVolume() const;
  // The volume the passes aim at: the table's, or the ponds' capacity when
  // the table asks for more.
  double AimedVolume() const { return FCapped ? FCapacity.Volume : TargetVolume(); }
  // The first pass found the table's volume beyond the ponds' capacity: the
  // trials stay at or below the capacity's elevation and aim at its volume.
  bool Capped() const { return FCapped; }
  const TPondCapacity& Capacity() const { return FCapacity; }

  // Asked on the first pass that deposits and makes ponds (the run
  // measures their capacity on the surface that pass left; NaN while there
  // are no ponds).
  std::function<TPondCapacity()> OnCapacity;
  // The last pass was accepted (not merely the last one the finder allowed).
  bool Accepted() const { return FAccepted; }
  // The passes tried (SetValue calls).
  int Passes() const { return FPasses; }

 protected:
  bool FAccepted = false;
  bool FCapacityChecked = false;
  bool FCapped = false;
  TPondCapacity FCapacity;
  int FPasses = 0;
  int ElevationIterations = 0;
  double FPondElev = std::numeric_limits<double>::quiet_NaN();
  double FPondVol = 0;
  TListPondDefinedVol* PondVolTonnage;
  double PrevPondElev = std::numeric_limits<double>::quiet_NaN();
};

class TConvergePondVolTonnageSeq : public TConvergePondVolTonnage {
 public:
  TConvergePondVolTonnageSeq(IInterpolatePtr AInterpolate, double AInitTonnage, TDepositionSequence* ASequence,
                             TSurface* Surface, TListPondDefinedVol* APondVolTonnage);

  // The sequence's fill is reset.
  void ResetFillData() override;
  double CumulativeTonnage() const override { return FInitTonnage + StepTonnage(); }
  double StepTonnage() const override;

  double InitTonnage() const { return FInitTonnage; }
  // The pond volume becomes the sum of the planes' full volumes (0 for none).
  void SetSeqPonds(const TListSurfacePlaneVol* Ponds);

  TDepositionSequence* Sequence;

 private:
  double FInitTonnage;
};

class TConvergePondVolTonnageRaise : public TConvergePondVolTonnage {
 public:
  using TConvergePondVolTonnage::TConvergePondVolTonnage;

  // OnInitialiseFillData (the rejected raise result is disposed of), then no
  // raise result.
  void ResetFillData() override;
  // Those of the raise result; 0 without one.
  double CumulativeTonnage() const override;
  double StepTonnage() const override;

  TRaiseFill* RaiseFill() const { return FRaiseFill; }
  // Also the pond volume: the raise result's pond volume (0 without ponds).
  void SetRaiseFill(TRaiseFill* Value);

  std::function<void()> OnInitialiseFillData;

 private:
  TRaiseFill* FRaiseFill = nullptr;
};
