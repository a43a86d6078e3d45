// The hot data of a flow run in flat arrays. The cells, faces and nodes are
// objects linked by pointers, each a few hundred bytes, of which a stage
// reads a dozen: a pass over them reads several cache lines per cell. A run
// copies what its stages read into arrays indexed by list position (cell k
// of the cell list, face f of the face list, node j of the node list), in
// memory order, with indices in place of pointers, and runs every stage
// there; the states go back to the objects when something reads them (see
// TListUSWElementFV::WriteBack).
//
// The arithmetic is the objects' own (the same inline functions of the
// cells, faces, solver and friction laws), so a step over the arrays gives
// the states the per-object stages give, to the bit. Each pass writes only
// the items of its own indices and reads what an earlier pass wrote, so the
// states do not depend on the number of threads.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "flow/U2D.h"

class ISf2D;
class TFVEdge;
class TListEdgeFV;
class TListUSWElementFV;
class TListUSWNodeFV;

class TFlowArrays {
 public:
  // The time integration schemes a run can have.
  enum class TScheme : uint8_t { Euler, Midpoint, ThirdOrder };

  // The neighbours of a cell without gaps (the first Count), the bits of
  // its faces (bit i: face i exists) and whether a face has boundary lists.
  struct TNeighbours {
    std::array<int32_t, 3> Cell{-1, -1, -1};
    uint8_t Count = 0;
    uint8_t Faces = 0;
    bool Boundary = false;
  };
  // A cell's flux slot of a face it has none (CellSlot).
  static constexpr int32_t NoSlot = INT32_MIN;

  // How the flux of a face is found.
  enum TFaceKind : uint8_t {
    fkInner,     // between two cells, by the solver
    fkExtent,    // one cell, by the default boundary
    fkListed,    // boundary lists laid on it: through the face object
    fkNone       // no direction (too short): no flux
  };

  // The geometry a face's flux needs: the unit normal and the length.
  struct TFaceGeometry {
    TVector2 n;
    float L = 0;
  };

  // Everything the stages read, from the cells, faces and nodes as set up
  // for a run; no item is active.
  void Load(const TListUSWElementFV& Cells, const TListUSWNodeFV& Nodes, TScheme AScheme);
  // The node states again from the nodes.
  void LoadNodeStates(const TListUSWNodeFV& Nodes);
  void Clear();
  bool Loaded() const { return FLoaded; }
  int CellCount() const { return static_cast<int>(U.size()); }

  // One stage, Iteration from 0, of a step of Dt over the active items;
  // Edges gives the boundary time, the default boundary and the solver.
  // Answers -1, or the first cell (list position) whose state the stage
  // left one no model can hold (TUSW::Storable: not a number, infinite, or
  // deeper or faster than any tailings flow): the stage then stops there,
  // and RestoreStepStart takes the items back to the start of the step.
  int32_t Stage(int Iteration, double Dt, const TListEdgeFV& Edges);
  // The active cells and nodes as they were when the step began.
  void RestoreStepStart();
  // The signal speed of every cell from its state.
  void UpdateSignals();
  // The smallest time step of the active cells (+infinity without any),
  // and LimitingCell the first cell that gives it (-1 without any).
  float SmallestTimeDelta();
  void SetHInit();
  float DeltaMax() const;
  // Cell k reached by the water, or with a boundary on a face: it adds its
  // neighbours to the active set.
  bool Spreads(int32_t k) const { return U[static_cast<size_t>(k)].h > 0 || Neighbours[static_cast<size_t>(k)].Boundary; }

  // The states (with hInit and the signal speeds) of the active cells, and
  // those of the active nodes, into their objects.
  void WriteBackCells(const TListUSWElementFV& Cells) const;
  void WriteBackNodes(const TListUSWNodeFV& Nodes) const;

  // --- Cells
  std::vector<TU2D> U;
  std::vector<TU2Vector> DeltaU;
  // The state at the midpoint of each face of a cell (in the cell's face
  // order) from its limited gradient.
  std::vector<std::array<TU2D, 3>> FaceU;
  // The squared magnitude of each DeltaU, for the neighbours' limiters.
  std::vector<float> DeltaUSqr;
  // Each pass reads only the links it needs: the faces (-1 for none), in
  // the cell's face order; the flux slot of each as the cell sees it
  // (s >= 0: slot s along the face's normal; s < 0: slot ~s against it;
  // NoSlot: no face); the neighbours.
  std::vector<std::array<int32_t, 3>> CellFace;
  std::vector<std::array<int32_t, 3>> CellSlot;
  std::vector<TNeighbours> Neighbours;
  std::vector<std::array<TVector2, 3>> FaceR;
  // -1 / area (the increment), 1 / area (the drain share), 1 / the area of
  // the diamonds.
  std::vector<double> MinusAreaInv;
  std::vector<double> AreaInv;
  std::vector<float> EdgeAreaInv;
  std::vector<TU2D> gc;
  // How far a signal may go in a step (the cell's StepLength).
  std::vector<double> StepLength;
  std::vector<float> hInit, Signal, Drain;
  // Each cell's depth in Double, of which its state's is the rounding
  // (TUSWElementFV::Depth).
  std::vector<double> Depth;
  // The stage data of the midpoint and third-order schemes, in Double as
  // the update is formed.
  std::vector<TU2DDouble> UInit, Ft;
  // The states at the start of the step (the first stage keeps them).
  std::vector<TU2D> StepStartU;
  // The friction law of each cell, as an index into Laws.
  std::vector<uint32_t> Law;
  std::vector<const ISf2D*> Laws;
  // Per law: n when it is Manning's law itself (the step then works the
  // amount out inline), NaN otherwise; taken at each step.
  std::vector<float> LawManningN;
  std::vector<uint8_t> CellActive;

  // --- Faces
  std::vector<std::array<int32_t, 2>> FaceCell;  // the second -1 with one cell
  std::vector<std::array<int32_t, 2>> FaceNode;
  std::vector<std::array<TVector2, 3>> FaceVector;
  std::vector<TFaceGeometry> FaceGeometry;
  // The face's position among the faces of its first and second cell.
  std::vector<std::array<uint8_t, 2>> FaceSide;
  std::vector<TFaceKind> FaceKind;
  std::vector<TFVEdge*> FaceObject;
  // Per face its slot of Flux for the second cell: the face's own slot, or
  // one behind the faces for a face with boundary lists and two cells.
  std::vector<int32_t> SecondSlot;
  std::vector<uint8_t> SecondWall;
  std::vector<uint8_t> FaceActive;
  // The fluxes per unit time along each face's normal: the faces' own, then
  // the second sides of faces with boundary lists.
  std::vector<TU2D> Flux;

  // --- Nodes
  std::vector<TU2D> NodeU;
  // The node states at the start of the step (kept by the first stage).
  std::vector<TU2D> StepStartNodeU;
  // The cells of node j: NodeCell[NodeStart[j]] to NodeCell[NodeStart[j + 1]
  // - 1], with their weights.
  std::vector<int32_t> NodeStart, NodeCell;
  std::vector<float> NodeWeight;
  std::vector<uint8_t> NodeActive;

  // --- The active items, in index order.
  std::vector<int32_t> ActiveCells, ActiveFaces, ActiveNodes;
  // The cell that gave the last SmallestTimeDelta.
  int32_t LimitingCell = -1;

 private:
  void Gradients();
  void LimitedGradients();
  void FaceFluxes(const TListEdgeFV& Edges);
  bool Drains(int Iteration, double Dt);
  void LimitDrains();
  int32_t Integrate(int Iteration, double Dt);
  void NodeStates(int Iteration);

  TScheme FScheme = TScheme::Euler;
  bool FLoaded = false;
  // Per block of a pass: a reduction (whether a cell drains, the smallest
  // time step).
  std::vector<uint8_t> FBlockFlags;
  std::vector<float> FBlockLimits;
  std::vector<int32_t> FBlockCells;
  // The first stage of this step kept the node states.
  bool FNodesKept = false;
};
