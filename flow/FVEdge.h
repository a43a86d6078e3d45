// The faces of the finite-volume model: every side of a terrain triangle.
// A face knows its geometry (unit normal and tangent, length, the vectors
// from the cell centroids to its midpoint, the diamond it spans), the
// integral of the state's gradient over that diamond (from which the cells
// build their gradients) and its flux per unit time, which comes from a
// boundary applying on the face, from the default boundary on a face of the
// model extent without one, and from the Riemann solver between two cells
// otherwise.
//
// The face list owns the faces of one model, holds its default boundary,
// its solver and the boundary time, keeps the set of active faces and runs
// the per-face operations as parallel loops. A face writes only its own
// gradient integral or flux and reads node and cell states, which those
// loops do not write.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/Object.h"
#include "core/StreamData.h"
#include "flow/FlowArena.h"
#include "flow/Riemann.h"
#include "flow/SWBoundary.h"
#include "flow/USWElement.h"

class TElementSurface;
class TFileVerify;
class TListEdgeFV;
class TListFDBoundary;
class TNode3D;

class TFVEdge : public TObject {
 public:
  // Between one or two cells (the first made the face; its triangle lists
  // ANodes[0] before ANodes[1], anticlockwise, so the normal points out of
  // it). The nodes, flow nodes and cells are not owned.
  TFVEdge(const std::array<TNode3D*, 2>& ANodes, const std::array<TUSWNode*, 2>& UNodes,
          const std::vector<const TElementSurface*>& Elements, const std::vector<TUSWElementFV*>& UElements);

  void AddBoundary(TListFDBoundary* ListBoundary) { Boundaries.push_back(ListBoundary); }
  // A face of the model extent: one cell only.
  bool OnBoundary() const { return UElementCount == 1; }
  int ElementCount() const { return UElementCount; }
  // The velocity of U (0 when dry) along the normal.
  float NormalVelocity(const TU2D& U) const { return U.Vel() * n; }
  std::array<TCoOrd, 2> CoOrds() const;

  // The gradient integral over the diamond from the current node and cell
  // states.
  void SetDeltaUArea() {
    DeltaUArea = DiamondIntegral(UNode[0]->U(), UNode[1]->U(), UElement[0]->U(),
                                 UElementCount == 2 ? &UElement[1]->U() : nullptr, Vector);
  }
  // The gradient integral over the diamond of a face with node states UN0
  // and UN1, first cell state UE0, second cell state *UE1 (nullptr for a
  // face of one cell) and the face's Vector.
  static TU2Vector DiamondIntegral(const TU2D& UN0, const TU2D& UN1, const TU2D& UE0, const TU2D* UE1,
                                   const std::array<TVector2, 3>& Vector) {
    TU2Vector D;
    if (UE1) {
      const TVector2 e = Vector[0], d = Vector[1];
      D.x = 0.5f * ((*UE1 - UE0) * e.y + (UN0 - UN1) * d.y);
      D.y = 0.5f * ((UE0 - *UE1) * e.x + (UN1 - UN0) * d.x);
    } else {
      const TVector2 s1 = Vector[0], s2 = Vector[1], s3 = Vector[2];
      D.x = 0.5f * (UN0 * s1.y + UE0 * s2.y + UN1 * s3.y);
      D.y = -0.5f * (UN0 * s1.x + UE0 * s2.x + UN1 * s3.x);
    }
    return D;
  }
  // The flux across the face per unit time from the current cell states,
  // with the boundaries, the default boundary, the solver and the boundary
  // time of List.
  void SetEDotNL(const TListEdgeFV& List);
  // The flux along n out of the first cell (First) and as the second cell
  // sees it (Second), each per unit time, from the face states UL of the
  // first cell and *UR of the second (nullptr with one cell); answers
  // whether the second cell meets a wall (a boundary applies on a face
  // between two cells).
  bool Fluxes(const TListEdgeFV& List, const TU2D& UL, const TU2D* UR, TU2D& First, TU2D& Second) const;
  // The flux scaled by the drain share of the cell the water leaves.
  void LimitDrain() {
    float share = 1;
    if (EDotNL.h > 0)
      share = UElement[0]->Drain;
    else if (EDotNL.h < 0 && UElementCount == 2 && !FSecondWall)
      share = UElement[1]->Drain;
    if (share < 1) {
      EDotNL = share * EDotNL;
      if (!FSecondWall) EDotNLSecond = EDotNL;
    }
  }

  // Unit normal, out of the first cell; unit tangent from the first node to
  // the second. Both NaN for a face shorter than 1e-4.
  TVector2 n, t;
  std::array<TUSWNode*, 2> UNode{};
  // One cell: C -> N1, N1 -> N0, N0 -> C; two: N0 -> N1, C0 -> C1.
  std::array<TVector2, 3> Vector{};
  TU2Vector DeltaUArea;
  bool Active = false;
  // The plan area of the diamond (of the half-diamond with one cell).
  float Area = 0;
  // The boundary lists laid onto the face, in the order laid (not owned).
  std::vector<TListFDBoundary*> Boundaries;
  // The flux of h, uh and vh per unit time along n, out of the first cell.
  TU2D EDotNL;
  // The flux along n as the second cell sees it: EDotNL, except where a
  // boundary applies on a face between two cells. The boundary then acts on
  // the first cell alone, and the second meets a wall.
  TU2D EDotNLSecond;
  float L = 0;
  std::array<TNode3D*, 2> Nodes{};
  // For each cell, its centroid to the face's midpoint.
  std::array<TVector2, 2> r{};
  std::array<TUSWElementFV*, 2> UElement{};
  // The position in the face list.
  int Index = -1;

 private:
  int UElementCount = 0;
  // A boundary applies on the face between two cells: the second meets a
  // wall.
  bool FSecondWall = false;
};

class TListEdgeFV : public TObject {
 public:
  // No Flow as the default boundary, the HLL solver.
  TListEdgeFV();
  ~TListEdgeFV() override;
  TListEdgeFV(const TListEdgeFV&) = delete;
  TListEdgeFV& operator=(const TListEdgeFV&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TFVEdge* Items(int Index) const { return FItems[static_cast<size_t>(Index)]; }
  // Room for Capacity faces made one after another (so that they lie in
  // order in memory).
  void Reserve(size_t Capacity) {
    FArena.Reserve(Capacity);
    FItems.reserve(Capacity);
  }
  // A new face of the list (TFVEdge's constructor), appended.
  TFVEdge* NewEdge(const std::array<TNode3D*, 2>& ANodes, const std::array<TUSWNode*, 2>& UNodes,
                   const std::vector<const TElementSurface*>& Elements, const std::vector<TUSWElementFV*>& UElements) {
    TFVEdge* edge = FArena.New(ANodes, UNodes, Elements, UElements);
    edge->Index = static_cast<int>(FItems.size());
    FItems.push_back(edge);
    return edge;
  }

  const TSWBoundary& BoundaryDefault() const { return *FBoundaryDefault; }
  int BoundaryDefaultType() const { return FBoundaryDefault->BoundaryType(); }
  // A new boundary of that type becomes the default; a type that has no
  // boundary leaves the default as it is.
  void SetBoundaryDefaultType(int Value);
  // The wall that the second cell of a face meets where a boundary applies
  // on the face.
  const TSWBoundary& Wall() const { return *FWall; }
  const TRiemann& Riemann() const { return *FRiemann; }
  // The solver as the HLL solver, nullptr for another one (the face loop
  // then calls the HLL flux without a virtual call).
  const TRiemannHarten* RiemannHarten() const { return FRiemannHarten; }
  void SetRiemann(std::unique_ptr<TRiemann> Value);

  // The model time at which the faces pick the boundary in force; set before
  // the stages of a step.
  float BoundaryTime = 0;

  // Gradient integrals and fluxes of the active faces, in parallel.
  void SetDeltaU();
  void SetEDotNL();
  void LimitDrain();
  // Active emptied, every face freed.
  void Finalise();
  // Some active face has a single cell: the flow has reached the model
  // extent.
  bool BoundaryDelta() const;
  // From 1.26 (FileVerify's version): Int32 default type, then the default
  // boundary's own data. Reading refuses a type that has no boundary.
  void StreamData(TModeRW Action, const TFileVerify& FileVerify, TStream& Stream);

  std::vector<TFVEdge*> Active;

 private:
  TFlowArena<TFVEdge> FArena;
  std::vector<TFVEdge*> FItems;
  std::unique_ptr<TSWBoundary> FBoundaryDefault;
  std::unique_ptr<TSWBoundary> FWall;
  std::unique_ptr<TRiemann> FRiemann;
  const TRiemannHarten* FRiemannHarten = nullptr;
};
