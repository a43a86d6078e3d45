// The deposition sequences of a run: every deposition vector of the
// surface's vector lists grouped by its sequence order (orders equal within
// max(1e-4, 1e-4 x the smaller magnitude) share a sequence), in ascending
// order. Built once when a run is initialised; the sequences' fills belong
// to the raise results. Not stored; changes do not mark the model changed.
#pragma once

#include <memory>

#include "core/ListData.h"
#include "deposition/run/DepositionSequence.h"

class TListDepositionVectors;
class TListElementSurface;
class TListNodeSurface;
class TListRaiseElev;
class TSurface;

class TListDepositionSequence : public TListData {
 public:
  // The vectors of AVectors (the surface's lists; not owned) are grouped
  // into sequences at once. ARaiseElevs is the model's raise table (for the
  // last lift); the others are the run's.
  TListDepositionSequence(TArrayEmbankmentFill* AEmbankmentFill, TArrayMaterial* AMaterials, TSurface* ASurface,
                          TListDepositionVectors* AVectors, TListRaiseElev* ARaiseElevs);

  std::unique_ptr<TListData> NewList() const override;
  // A sequence over the list's embankment fill, materials and surface.
  std::unique_ptr<TData> NewData() override;
  // "x", "y", "Order".
  QString GetColHeading(int Col) const override;
  bool GetGlobalData() const override { return false; }

  TDepositionSequence* Sequence(int Index) const { return static_cast<TDepositionSequence*>(Items(Index)); }
  TDepositionSequence* BaseSequence() const { return static_cast<TDepositionSequence*>(BaseData()); }
  TDepositionSequence* FinalSequence() const { return static_cast<TDepositionSequence*>(FinalData()); }
  TListElementSurface* Elements() const;
  TListNodeSurface* Nodes() const;

  // Each vector of each list (first to last) joins the sequence of its
  // order; then the sequences are sorted ascending.
  void AddVectors();
  // The first sequence of that order (see above); a new one is appended
  // when there is none.
  TDepositionSequence* GetSequence(float Order);
  void SortAscending();
  // Every sequence lets go of its fill.
  void ClearSequenceFill();
  // Some list has a valid raise elevation.
  bool HasValidVector() const;
  // SetLiftElevation of every vector.
  void SetLiftElevations(int LiftIndex);
  // The raise table's last lift; 0 without a table.
  int LiftEndIndex() const;
  // The smallest MinLiftIndex of the vectors, from LiftEndIndex (never
  // above it).
  int LiftStartIndex() const;
  // The largest top elevation of the vectors' raise records; NaN without
  // vectors.
  double MaxRaiseElevation() const;
  // The largest order of the lists, from 0.
  double GetMaxOrder() const;
  int VectorCount() const;

  TArrayEmbankmentFill* EmbankmentFill;
  TArrayMaterial* Materials;
  TListRaiseElev* RaiseElevs;
  TSurface* SurfaceModel;
  TListDepositionVectors* ListVectors;
};
