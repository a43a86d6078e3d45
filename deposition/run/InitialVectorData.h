// What a target-tonnage run saves of each vector before a raise (its raise
// elevation and status), so that the raise can be tried again at a fraction
// of its lift.
#pragma once

#include <vector>

#include "deposition/geometry/DepositionVector.h"

class TListDepositionSequence;

struct TInitialVectorData {
  double Elevation = 0;
  TVectorStatus Status = vsActive;
  TDepositionVector* Vector = nullptr;

  // The vector, its raise elevation and status kept.
  void Initialise(TDepositionVector* AVector);
  // Status and raise elevation written back (its discharge point with them).
  void Restore() const;
  // The vector raised from the kept elevation towards the lift's elevation
  // by Ratio.
  void SetRaiseElevation(int LiftIndex, double Ratio) const;
};

class TListInitialVectorData {
 public:
  // One record per vector of every sequence, sequences in order.
  void SetListSequence(const TListDepositionSequence& ListSequence);
  void RestoreVectors() const;
  void SetRaiseElevations(int LiftIndex, double Ratio) const;

  std::vector<TInitialVectorData> Items;
};
