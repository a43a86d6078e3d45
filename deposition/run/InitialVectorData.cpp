/*
 * Takes a snapshot of the raise elevation and status of each non-null vector in the sequences,
 * then moves the vectors to a fraction of a lift or puts them back. The records hold plain
 * pointers, so the vectors must outlive them.
 */
#include "deposition/run/InitialVectorData.h"

#include "deposition/run/ListDepositionSequence.h"

void TInitialVectorData::Initialise(TDepositionVector* AVector) {
  Vector = AVector;
  Elevation = AVector->RaiseElevation();
  Status = AVector->Status;
}

void TInitialVectorData::Restore() const {
  Vector->Status = Status;
  Vector->SetRaiseElevation(Elevation);
  // Written a second time so that the saved status stands even if setting the elevation changed
  // it.
  Vector->Status = Status;
  Vector->SetNodeCoOrd();
}

void TInitialVectorData::SetRaiseElevation(int LiftIndex, double Ratio) const {
  Vector->SetLiftElevation(LiftIndex, Elevation, Ratio);
}

void TListInitialVectorData::SetListSequence(const TListDepositionSequence& ListSequence) {
  Items.clear();
  for (int i = 0; i < ListSequence.Count(); ++i)
    for (TDepositionVector* vector : ListSequence.Sequence(i)->Vectors) {
      if (!vector) continue;
      TInitialVectorData data;
      data.Initialise(vector);
      Items.push_back(data);
    }
}

void TListInitialVectorData::RestoreVectors() const {
  for (const TInitialVectorData& data : Items) data.Restore();
}

void TListInitialVectorData::SetRaiseElevations(int LiftIndex, double Ratio) const {
  for (const TInitialVectorData& data : Items) data.SetRaiseElevation(LiftIndex, Ratio);
}
