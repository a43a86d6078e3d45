// The flow state at a node of the terrain. A node carries the initial
// condition from which the cells start, enters the gradients that the faces
// reconstruct, and keeps the model's results: its current state, the state
// at the greatest depth it has seen and the state at the greatest speed.
//
// TUSWNodeFV takes its state from the cells around it after every stage,
// with pseudo-Laplacian weights (Holmes and Connell) that reproduce a linear
// field from the cell centroids exactly.
#pragma once

#include <vector>

#include "flow/USW.h"

class TFileVerify;
class TNode3D;
class TListUSWElementFV;
class TUSWElementFV;

class TUSWNode : public TUSW {
 public:
  float DeltaH() const { return static_cast<float>(static_cast<double>(FU.h) - H0); }
  // State and maxima to zero.
  void InitialiseResults();
  void InitialiseMaxDepth() { MaxDepth.U = FU; }
  // The two maxima from the current state: the deepest state, and the
  // fastest state at least 0.05 deep and not faster than the cap. The times
  // of the records are left alone.
  void SetMaxValues();

  // The state (h a Double before 1.27), then H0 := h; from 1.27 (the
  // program's file checker) the two maxima.
  void StreamData(TModeRW Action, TStream& Stream) override;
  // One node of a result record: the state, and from FileVerify's 1.27 the
  // maxima. H0 stays.
  void ReadResults(const TFileVerify& FileVerify, TStream& Stream);
  void WriteResults(const TFileVerify& FileVerify, TStream& Stream);

  // The speed of a recorded state; 0 when its depth is exactly 0.
  static float RecordedSpeed(const TU2D& U);

  // Taking part in the computation (set by the node list).
  bool Active = false;
  // The depth when the node was last read or written.
  float H0 = 0;
  TTimeU2D MaxDepth;
  TTimeU2D MaxVel;

 private:
  void StreamMaxima(TModeRW Action, TStream& Stream);
};

class TUSWNodeFV : public TUSWNode {
 public:
  explicit TUSWNodeFV(int AIndex = 0) : Index(AIndex) {}

  // The bed under the water: the surface node's z less the current depth.
  // The node's z holds the water surface as hElev gives it, so a depth
  // below zero (interpolation can give a node a trace of one) counts as
  // none, as it did when z was written.
  void SetElev(const TNode3D& Node);
  // The water surface: Elev + h when wet, else Elev.
  float hElev() const { return FU.h > 0 ? static_cast<float>(static_cast<double>(Elev) + FU.h) : Elev; }

  // Bed elevation, the cells of the node's triangles (in the order the
  // surface lists them at the node; the cell of a triangle is the one at its
  // list position) and their weights; then the deepest state is the current
  // one. Raises EVesk when a triangle of the node has no cell.
  void Initialise(const TListUSWElementFV& UElements, const TNode3D& Node);
  // The weighted sum of the cells' states, capped once.
  void SetU();
  using TUSW::SetU;

  const std::vector<float>& Weights() const { return w; }
  // The pseudo-Laplacian weights of cells whose centroids lie at the plan
  // offsets (Dx[i], Dy[i]) from the node. Where the offsets do not span the
  // plane (one cell: a corner of the mesh; centroids in line with the node)
  // or the weights sum to about 0, every cell weighs the same.
  static std::vector<float> PseudoLaplacianWeights(const std::vector<float>& Dx, const std::vector<float>& Dy);

  float Elev = 0;
  int Index;
  std::vector<TUSWElementFV*> UElement;

 private:
  std::vector<float> w;
};
