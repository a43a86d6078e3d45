// The cyclone underflow convergence of a sequence. A material deposited
// through cyclones prescribes the share of its tonnage that forms the
// cyclone beach (its underflow percentage); the deposit yields that share
// only when the cyclone beach starts from the right toe elevation. The
// converger of a material tries toe elevations (from the highest discharge
// elevation of its vectors downwards, by the shared bracketing finder,
// InterpolateBracket.h) until the cyclone share of the material's vector
// fills is within min(0.5, 5 % of the prescribed percentage) percentage
// points.
//
// The underflow falls as the toe rises, and every toe at or below the
// lowest ground the beach covers makes the whole deposit cyclone beach
// (100 %): after each rejected pass the finder's lower bound is that
// ground (the lowest the passes so far covered), so no pass is spent on a
// toe that only repeats 100 %.
//
// TListConvergeCyclone keeps one converger per material of the solver's
// sequences, in the order the materials are met; its convergers share one
// finder. Worker thread, one raise.
#pragma once

#include <memory>
#include <vector>

#include "deposition/run/ConvergeDeposition.h"

class TMaterial;
class TVectorFill;

class TConvergeCyclone : public TConvergeDeposition {
 public:
  TConvergeCyclone(IInterpolatePtr AInterpolate, TSurface* Surface);

  bool Converged() override;
  // Reset of every vector fill held.
  void ResetFillData() override;
  // ResetFillData, then the surface restored (which resets them again).
  void Reset() override;
  // The finder reset; the vector fills let go.
  void Finalise() override;
  // The surface saved; the finder set for the material: target its
  // underflow percentage, first guess and upper bound the highest
  // discharge elevation of the fills, no lower bound until a pass has
  // covered ground.
  void Initialise() override;
  // The toe elevation is the finder's next value; the material's cyclone
  // profile (when it has one) starts there.
  void SetValue() override;
  // The finder's stop first, then Converged: a converger that has stopped
  // ends without another restore.
  bool Complete() override { return NotConverging() || Converged(); }

  void Add(TVectorFill* VectorFill) { ListVectorFill.push_back(VectorFill); }
  int VectorFillCount() const { return static_cast<int>(ListVectorFill.size()); }
  // Cyclone over total tonnage of the material in the fills, x 100, in
  // single precision; 0 when the total is within 1e-4 of zero.
  float UnderflowPercent() const;
  // Some fill holds a volume: a pass whose vectors laid nothing is accepted
  // as it is.
  bool Deposited() const;
  // Percentage points: min(0.5, 0.05 x the prescribed percentage).
  double Tolerance() const;
  // The fills hold the prescribed underflow within the tolerance (always
  // for a material without a cyclone beach, or when they hold none of it).
  bool Reached() const;

  double CycloneToeElevation = 0;
  TMaterial* Material = nullptr;

 protected:
  // The fills belong to the sequence fill.
  std::vector<TVectorFill*> ListVectorFill;

 private:
  // The ground under the pass just made lowers the finder's lower bound.
  void LowerFloor();
  double FFloor = 0;
};

class TListConvergeCyclone {
 public:
  TListConvergeCyclone(IInterpolatePtr AInterpolate, TSurface* ASurface);

  // The converger of the fill's material (by identity) takes the fill; a
  // new one is appended when there is none yet.
  void AddVectorFill(TVectorFill* VectorFill);
  // Initialise of every converger in order.
  void Initialise();

  int Count() const { return static_cast<int>(FItems.size()); }
  TConvergeCyclone* Items(int Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }

  IInterpolatePtr Interpolate;
  TSurface* Surface;
  // Handed to every converger (see TConvergeDeposition).
  TNodeRunArrays* Arrays = nullptr;

 private:
  std::vector<std::unique_ptr<TConvergeCyclone>> FItems;
};
