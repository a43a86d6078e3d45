// The base of the run's convergers: it saves the deposition surface's node
// elevations before a step and writes them back (with the nodes' run state
// and the triangles' processed marks cleared) when a pass is rejected, so
// the next pass starts from the same ground. The trial values come from an
// inverse interpolator (IInterpolate) shared by reference; MaxDelta bounds
// how far a trial may move from the last one (see the pond convergers).
//
// A converger lives for one step and is used on the run's worker thread.
#pragma once

#include <limits>
#include <vector>

#include "deposition/run/IConverge.h"
#include "deposition/run/IInterpolate.h"

class TListElementSurface;
class TListNodeSurface;
class TNodeRunArrays;
class TSurface;

class TConvergeDeposition : public IConverge {
 public:
  // Surface is the deposition surface (not owned); its lists are taken now.
  TConvergeDeposition(TSurface* Surface, IInterpolatePtr AInterpolate);
  ~TConvergeDeposition() override;
  TConvergeDeposition(const TConvergeDeposition&) = delete;
  TConvergeDeposition& operator=(const TConvergeDeposition&) = delete;

  // Resets the fill data of the step before a repeated pass.
  virtual void ResetFillData() = 0;
  // The saved elevations back on the nodes, the nodes' run state and the
  // triangles' processed data cleared, then ResetFillData. With Arrays the
  // arrays restore the elevations changed since Initialise.
  virtual void Reset();
  // The interpolator's Reset (and the arrays' mark released).
  void Finalise() override;
  // Saves the node elevations (with Arrays: a mark of the arrays).
  void Initialise() override;
  bool NotConverging() override;
  // Converged, else NotConverging.
  bool Complete() override { return Converged() || NotConverging(); }

  double MaxDelta() const { return FMaxChange; }
  // Stores the magnitude.
  void SetMaxDelta(double Value);

  const std::vector<double>& SavedElevations() const { return Elevations; }
  // The lowest saved elevation of a corner of a triangle with a node whose
  // elevation changed since Initialise: the ground under what the pass
  // laid down (+infinity when it laid nothing). Objects and arrays answer
  // alike.
  double LowestGround() const;

  // The run's flat arrays of the surface, when the node runs go over them
  // (not owned); set before Initialise.
  TNodeRunArrays* Arrays = nullptr;

 protected:
  TListElementSurface* Elements;
  std::vector<double> Elevations;
  double FMaxChange = std::numeric_limits<double>::infinity();
  TListNodeSurface* Nodes;
  IInterpolatePtr Interpolate;

 private:
  int FMark = -1;
  void ReleaseMark();
};
