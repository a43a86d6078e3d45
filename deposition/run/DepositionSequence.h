// A deposition sequence: the deposition vectors that share one sequence
// order and are deposited together in one step of a raise. The sequence
// runs its vectors one after another over the deposition surface (each from
// the surface as the ones before it left it) and then solves their fill in
// time (TSequenceFill). Sequences are rebuilt for every run from the
// surface's vector lists (TListDepositionSequence) and never stored.
//
// The sequence fill is made by the solver for each raise; the sequence holds
// it until the raise result takes it (ReleaseSequenceFill), after which the
// sequence still refers to it until ClearSequenceFill.
#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "core/Data.h"
#include "core/SysUtils.h"
#include "waterplanes/Front.h"

class ISurface;
class TArrayEmbankmentFill;
class TArrayMaterial;
class TDepositionVector;
class TListSurfaceElement;
class TNodeRunArrays;
class TRaiseFill;
class TSequenceFill;

class TDepositionSequence : public TData {
 public:
  // The embankment results, materials and surface are the run's (not owned).
  TDepositionSequence(TArrayEmbankmentFill* AEmbankmentResults, TArrayMaterial* AMaterials, ISurface* ASurface);
  ~TDepositionSequence() override;

  // --- The sequence fill

  TSequenceFill* SequenceFill() const { return FSequenceFill; }
  // The sequence owns Value until it is released.
  void SetSequenceFill(std::unique_ptr<TSequenceFill> Value);
  // Hands the fill over (the raise result owns it from now); the sequence
  // keeps referring to it.
  std::unique_ptr<TSequenceFill> ReleaseSequenceFill();
  // No fill; one still owned is freed.
  void ClearSequenceFill();
  // A new fill appended to Raise (which owns it) becomes the sequence's.
  void SetRaiseFill(TRaiseFill* Raise);
  // Reset of the fill's vector fills, before the sequence runs again.
  void InitialiseForRun();
  // One vector fill per vector, in order, added to the fill.
  void InitialiseVectorFill();

  // --- Running

  // RunVector for each vector in order.
  void Run(const TFrontElementEvent& OnAssessElement, const TFrontElementEvent& OnProcessElement,
           TListSurfaceElement* AssessedElements);
  // A vector that can run (CanRun) runs its node over the surface between
  // the nodes' pre-run elevations being set and cleared, after the barriers
  // are set; the others are passed over. With Arrays the node runs over the
  // surface's flat arrays, and the callbacks then hear of each triangle it
  // assessed and entered once, in the order first met.
  void RunVector(const TFrontElementEvent& OnAssessElement, const TFrontElementEvent& OnProcessElement,
                 TListSurfaceElement* AssessedElements, TDepositionVector* Vector);
  // OnSetBarrierElements when assigned.
  void SetBarrierElements();
  // Vector's sentence joins SourceMisses when its node run had no source.
  void NoteSourceMiss(const TDepositionVector& Vector);
  // SetLiftElevation of every vector.
  void SetLiftElevations(int LiftIndex);
  // The fill solved in time from StartDate (the embankment results booked).
  void SolveSequenceFill(TDateTime StartDate);

  // --- Queries

  // Those of the fill; 0 without one.
  double Tonnage() const;
  double Volume() const;
  // The tonnage's magnitude is beyond 1e-12.
  bool HasTonnage() const;
  // Some vector's raise elevation is valid.
  bool Valid() const;
  // Vectors whose profile iteration gave up in the last Run (their beach was
  // taken back and their fill is zero).
  int NotConvergedCount() const { return FNotConverged; }
  // A sentence for each vector that ran in the last Run without a flow
  // source (it laid nothing): "Vector n deposited nothing: " and why.
  const QStringList& SourceMisses() const { return FSourceMisses; }

  float Order() const { return FOrder; }
  void SetOrder(float Value) { FOrder = Value; }

  // Sequences are never stored.
  void StreamData(TModeRW, TFileVersion, TStream&) override {}

  TArrayEmbankmentFill* EmbankmentResults;
  TArrayMaterial* Materials;
  ISurface* Surface;
  // Called before each vector runs.
  std::function<void()> OnSetBarrierElements;
  // The vectors of this order, in the order of their lists (not owned).
  std::vector<TDepositionVector*> Vectors;
  // The run's flat arrays of the surface, when it runs on them (not owned),
  // and what hears of each node run over them.
  TNodeRunArrays* Arrays = nullptr;
  std::function<void(const TNodeRunArrays&)> OnArraysNodeRun;

 private:
  float FOrder = 0;
  TSequenceFill* FSequenceFill = nullptr;
  std::unique_ptr<TSequenceFill> FOwnedFill;
  int FNotConverged = 0;
  QStringList FSourceMisses;
};
