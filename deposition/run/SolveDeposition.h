// The solver of one deposition sequence: it deposits the sequence's vectors
// once (each vector's node run over the surface as the vectors before it
// left it) and solves the sequence fill in time. The cyclone solver
// (SolveCyclone.h) repeats the sequence per material.
//
// The run driver makes one solver per raise: per sequence Initialise, one or
// more Execute passes, Finalise. Worker thread.
#pragma once

#include <QStringList>
#include <functional>
#include <memory>

#include "deposition/run/ISolve.h"
#include "waterplanes/Front.h"

class TArrayMaterial;
class TDTMStringCollection;
class TDepositionPond;
class TDepositionSequence;
class TListDepositionVectors;
class TListElementSurface;
class TListNodeSurface;
class TListSurfaceElement;
class TNodeRunArrays;
class TSurface;

class TSolveDeposition : public ISolve {
 public:
  // All the run's (not owned). The barrier lines and the pond are kept for
  // the callers; the solver does not use them.
  TSolveDeposition(TDTMStringCollection* ABarrierLines, TDepositionPond* APond, TListDepositionVectors* AVectorList,
                   TArrayMaterial* AMaterials, TSurface* ASurface);
  ~TSolveDeposition() override;
  TSolveDeposition(const TSolveDeposition&) = delete;
  TSolveDeposition& operator=(const TSolveDeposition&) = delete;

  // The sequence's vectors run in order, then its fill solved from Date.
  void Execute(TDateTime Date) override;
  // The sequence gets a new fill with one vector fill per vector, the
  // solver's barrier procedure and arrays; on the objects every node's
  // sequence elevation becomes its elevation.
  virtual void Initialise(TDepositionSequence* ASequence);
  // On the objects the nodes' sequence elevations and the triangles' status
  // cleared; on the arrays (which keep the run's marks themselves) the
  // barriers' status (OnClearBarrierElements).
  void Finalise();
  // Those of the sequence.
  bool HasTonnage() const;
  double Tonnage() const;
  double Volume() const;

  TDepositionSequence* Sequence() const { return FSequence; }
  TListElementSurface* Elements() const;
  TListNodeSurface* Nodes() const;

  TDTMStringCollection* BarrierLines;
  TDepositionPond* DepositionPond;
  // Where the vectors' node runs list the triangles they assess.
  TListSurfaceElement* AssessedElements = nullptr;
  TFrontElementEvent OnAssessElement;
  TFrontElementEvent OnProcessElement;
  std::function<void()> OnSetBarrierElements;
  std::function<void()> OnClearBarrierElements;
  // The run's flat arrays of the surface, when the node runs go over them
  // (not owned), and what hears of each vector's node run over them (the
  // triangles it assessed and entered are the arrays' until the next).
  TNodeRunArrays* Arrays = nullptr;
  std::function<void(const TNodeRunArrays&)> OnArraysNodeRun;
  TArrayMaterial* Materials;
  TSurface* SurfaceModel;
  TListDepositionVectors* VectorList;
  // What the last Execute could not reach (a material's cyclone underflow),
  // one sentence each.
  QStringList Notes;

 protected:
  TDepositionSequence* FSequence = nullptr;
};
