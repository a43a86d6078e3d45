// The flow cells: every triangle of the terrain is one control volume whose
// state stands for the water at its centroid. A cell is set up from its
// triangle (area, smallest centroid-to-corner distance, corner nodes,
// initial state, bed slope, faces and neighbours); in every stage it builds
// its gradient from its faces, takes a limited gradient from its neighbours
// and advances through its integrator with the face fluxes and the bed
// slope; friction comes off once per step; after the step it gives its
// stable time step.
//
// Each of the stage operations writes only its own cell and reads what an
// earlier, finished loop wrote, so the cell list runs them in parallel.
#pragma once

#include <array>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "flow/Sf2D.h"
#include "flow/USWNode.h"
#include "flow/Unsteady.h"

class TElementSurface;
class TFVEdge;
class TListUSWElementFV;
class TListUSWNodeFV;

class TUSWElement : public TUSW {
 public:
  explicit TUSWElement(ISf2DPtr ASf2D) : Sf2D(std::move(ASf2D)) {}

  double Area() const { return FArea; }
  // Also sets AreaInv: 1 / Area, or 0 for an area of at most 1e-12.
  void SetArea(double Value) {
    FArea = Value;
    FAreaInv = std::fabs(Value) <= 1e-12 ? 0.0 : 1.0 / Value;
  }
  double AreaInv() const { return FAreaInv; }
  const TU2Vector& DeltaU() const { return FDeltaU; }

  bool HasVolume() const { return FU.h > 0; }
  float hDelta() const { return std::fabs(static_cast<float>(static_cast<double>(FU.h) - hInit)); }
  // The reconstructed state at the point Vec from the centroid: the state
  // plus the limited gradient along Vec when wet; (h, 0, 0) when dry.
  TU2D UVec(const TVector2& Vec) const { return Reconstruct(FU, DeltaULim, Vec); }
  // The same for a state U with the limited gradient DeltaULim.
  static TU2D Reconstruct(const TU2D& U, const TU2Vector& Lim, const TVector2& Vec) {
    if (!(U.h > DryDepth)) return {U.h, 0, 0};
    return FaceState(U + Lim * Vec, U);
  }
  // The state a wet cell of state U gives a face whose reconstruction is R.
  // Depths at or below DryDepth count as dry here as in every state: a wet
  // cell whose gradient would leave the face dry (at a front) gives its own
  // state there, since a dry face would stop all flow out of the cell. A
  // reconstruction passes the velocity cap like any state: the depth and
  // the discharges are reconstructed each along its own gradient, so a face
  // a hair deeper than DryDepth could otherwise carry the cell's discharge
  // at thousands of metres a second, and its flux throw the water beyond
  // it at the cap.
  static TU2D FaceState(const TU2D& R, const TU2D& U) { return R.h > DryDepth ? CapVelocity(R) : U; }

  // The stable time step the cell allows.
  virtual double TimeDelta() const = 0;

  // The depth at the start of the step (set by the cell list).
  float hInit = 0;
  bool Active = false;
  TU2Vector DeltaULim;
  ISf2DPtr Sf2D;
  // The corner nodes, in the triangle's node order.
  std::array<TUSWNode*, 3> UNode{};

 protected:
  double FArea = 0;
  double FAreaInv = 0;
  TU2Vector FDeltaU;
};

// One neighbour inside the limiter.
struct TULimData {
  TU2Vector DeltaU;
  double gw = 0;
  double w = 0;

  TU2Vector wDeltaU() const { return static_cast<float>(w) * DeltaU; }
};

class TUSWElementFV : public TUSWElement, public IIntegrate<TU2D> {
 public:
  // A face of the cell: local face i joins node i and node i + 1. Sign is +1
  // when the cell is the face's first cell (the normal points out of it),
  // -1 when it is the second. Flux is the face's flux as this cell sees it
  // along the normal.
  struct TEdgeEntry {
    TFVEdge* Edge = nullptr;
    int8_t Sign = 1;
    const TU2D* Flux = nullptr;
  };

  explicit TUSWElementFV(ISf2DPtr ASf2D) : TUSWElement(std::move(ASf2D)) {}

  // Sets the cell up against its triangle: area, MinDist, corner nodes, the
  // mean of their states, the bed slope, the faces and the neighbours
  // across them. Faces not yet made by a neighbour are made here, in the
  // face list of UElements, and returned; the flow objects of a triangle or
  // node are those at its list position. Raises EVesk when the triangle
  // lacks a node, or a node or triangle has no flow object.
  std::vector<TFVEdge*> Initialise(const TListUSWNodeFV& UNodes, TListUSWElementFV& UElements,
                                   const TElementSurface& Element);

  // The area-weighted mean of the gradients over the faces' diamonds.
  void SetDeltaU();
  // The neighbours' gradients, each weighted by the smoothness of the
  // others; the cell's own gradient does not enter.
  void SetDeltaULim();
  // The neighbours' gradients (zero where a face has no neighbour) weighted
  // by the smoothness of the others, from their squared magnitudes G
  // (TU2Vector::SqrMagnitude).
  static TU2Vector WeightedGradient(const std::array<TU2Vector, 3>& Neighbours, const std::array<float, 3>& G) {
    const std::array<double, 3> g{G[0], G[1], G[2]};
    const double a = static_cast<float>(1.0 / (g[0] * g[0] + g[1] * g[1] + g[2] * g[2] + 3e-5));
    const float w0 = static_cast<float>(a * (g[1] * g[2] + 1e-5));
    const float w1 = static_cast<float>(a * (g[0] * g[2] + 1e-5));
    const float w2 = static_cast<float>(a * (g[0] * g[1] + 1e-5));
    return w0 * Neighbours[0] + w1 * Neighbours[1] + w2 * Neighbours[2];
  }
  // The limited gradient of a cell of state U: the weighted gradient, which
  // must not draw a face below zero. Where it would, it is scaled down until
  // the shallowest face state is dry, so that no face gives away water the
  // cell does not hold. FaceR and the bits of Faces (bit i: face i exists)
  // give the face midpoints.
  static TU2Vector LimitedGradient(const TU2D& U, const std::array<TU2Vector, 3>& Neighbours,
                                   const std::array<float, 3>& G, const std::array<TVector2, 3>& FaceR,
                                   unsigned Faces) {
    TU2Vector lim = WeightedGradient(Neighbours, G);
    if (!(U.h > 0)) return lim;
    float lowest = U.h;
    for (size_t i = 0; i < 3; ++i)
      if (Faces & (1u << i)) lowest = std::min(lowest, (U + lim * FaceR[i]).h);
    if (lowest < 0) lim = static_cast<float>(U.h / (static_cast<double>(U.h) - lowest)) * lim;
    return lim;
  }
  // The face states (UVec at FaceR) that the limited gradient gives, the
  // same numbers worked out together: the states the limiter tests are
  // those the faces take unless it scales the gradient.
  static std::array<TU2D, 3> LimitedFaceStates(const TU2D& U, const std::array<TU2Vector, 3>& Neighbours,
                                               const std::array<float, 3>& G, const std::array<TVector2, 3>& FaceR,
                                               unsigned Faces) {
    if (!(U.h > DryDepth)) return {TU2D{U.h, 0, 0}, TU2D{U.h, 0, 0}, TU2D{U.h, 0, 0}};
    TU2Vector lim = WeightedGradient(Neighbours, G);
    std::array<TU2D, 3> R;
    float lowest = U.h;
    for (size_t i = 0; i < 3; ++i) {
      R[i] = U + lim * FaceR[i];
      if (Faces & (1u << i)) lowest = std::min(lowest, R[i].h);
    }
    if (lowest < 0) {
      lim = static_cast<float>(U.h / (static_cast<double>(U.h) - lowest)) * lim;
      for (size_t i = 0; i < 3; ++i) R[i] = U + lim * FaceR[i];
    }
    for (TU2D& state : R) state = FaceState(state, U);
    return R;
  }
  void DoIteration(int Iteration, double Dt) { Calc->DoIteration(Iteration, Dt); }
  // The share of its outflow over stage Iteration of a step of Dt that the
  // cell can give without going below zero: 1, or less for a cell that
  // would drain within the stage. Answers whether it is less than 1.
  bool SetDrain(int Iteration, double Dt);

  // The net flux out of the cell across its faces, summed in Double.
  TU2DDouble dU_dt() const {
    TU2DDouble R;
    for (const TEdgeEntry& e : Edge)
      if (e.Flux) R = R + static_cast<double>(e.Sign) * TU2DDouble(*e.Flux);
    return R;
  }
  // The bed-slope source, h gc.
  TU2D So() const { return FU.h * gc; }
  // The depth in Double of which h is the rounding. A step adds its change
  // to it (SetStepState), so that the water of a run is kept to a Double's
  // rounding: the Single depths alone lose their rounding step after step,
  // a random walk of 1e-8 of the water in 1,000 steps of a dam break. A
  // depth set otherwise (h no longer its rounding) starts it again from h.
  double Depth() const { return DoubleDepth(FDepth, FU.h); }
  // The Double depth Depth of a cell whose Single depth is h.
  static double DoubleDepth(double Depth, float h) { return static_cast<float>(Depth) == h ? Depth : static_cast<double>(h); }
  void SetDepth(double Value) { FDepth = Value; }
  // The state with its depth in Double.
  TU2DDouble StateDouble() const { return {Depth(), FU.uh, FU.vh}; }
  // The state a stage made: U its rounding (through the cap, which keeps the
  // depth), the depth kept in Double.
  void SetStepState(const TU2DDouble& Value) {
    SetU(Value.Single());
    FDepth = Value.h;
  }
  // The increment over Dt from the net outflow and the bed slope, in Double
  // (the schemes add it to the state in Double).
  virtual TU2DDouble IncrementOver(double Dt) { return Increment(dU_dt(), -FAreaInv, So(), Dt); }
  // The same rounded to a Single state.
  TU2D Integrate(double Dt) override { return IncrementOver(Dt).Single(); }
  // The increment over Dt from the net outflow R, -1 / area and the
  // bed-slope source, in Double.
  static TU2DDouble Increment(const TU2DDouble& R, double MinusAreaInv, const TU2D& Source, double Dt) {
    return (MinusAreaInv * R + TU2DDouble(Source)) * Dt;
  }
  // The friction decrement of a step of Dt: it has the sign of each
  // discharge and never exceeds it.
  TU2D USf(double Dt) const { return FrictionAmount(*Sf2D, Dt, FU); }
  // The same for the state U under the law Law.
  static TU2D FrictionAmount(const ISf2D& Law, double Dt, const TU2D& U) {
    if (!(U.h > 0) || (U.uh == 0 && U.vh == 0)) return {};
    const TU2D S = Law.S(static_cast<float>(Dt), U);
    return Law.Validate(static_cast<float>(FlowGravity * U.h) * S, U);
  }
  // StepLength over the fastest signal of the cell and its neighbours;
  // +infinity when all of them are dry.
  double TimeDelta() const override;
  // The same from the signal speeds kept by UpdateSignal (the cell list
  // keeps them after each step, so that each is worked out once).
  double SignalTimeDelta() const {
    float fastest = Signal;
    for (int i = 0; i < EdgeElementCount; ++i) fastest = std::max(fastest, UEdgeElements[static_cast<size_t>(i)]->Signal);
    if (!(fastest > 0)) return std::numeric_limits<double>::infinity();
    return StepLength() / fastest;
  }
  // How far the fastest signal may go in a step: the Courant number times
  // MinDist, but no more than HeightShare of half the triangle's thinnest
  // height (HalfHeight). Half the thinnest height is what the water
  // leaving through the longest side at that speed empties in a step (area
  // over longest side); the distance from the centroid to the nearest
  // corner measures no such thing on a long narrow triangle (1 m across,
  // 5 m long: C MinDist 1.19 m against 0.49 m), where steps of C MinDist
  // grew the state without bound. On right isosceles and equilateral
  // triangles C MinDist is the shorter unless HeightShare is below 1. A
  // triangle of no area sets no limit: no flux changes its state.
  double StepLength() const {
    if (FAreaInv == 0) return std::numeric_limits<double>::infinity();
    return std::min(static_cast<double>(C) * MinDist, static_cast<double>(HeightShare) * HalfHeight);
  }
  void UpdateSignal() { Signal = SignalSpeed(FU); }
  // Takes the face into slot Index unless the slot is filled.
  void AddEdge(int Index, int Sign, TFVEdge* AEdge);
  float Volume() const { return static_cast<float>(static_cast<double>(FU.h) * FArea); }
  // End of a run: geometry, state and links cleared, so that a later
  // Initialise starts afresh.
  void Finalise();

  // Speed plus celerity of a state: the fastest signal it carries; 0 when
  // dry.
  static float SignalSpeed(const TU2D& U) {
    // A selection rather than a branch, so that a loop over states runs it
    // in vector registers.
    const float speed = std::sqrt(U.uh * U.uh + U.vh * U.vh) / U.h;
    const float signal = speed + std::sqrt(static_cast<float>(FlowGravity) * U.h);
    return U.h > 0 ? signal : 0.0f;
  }

  float C = 0.7f;
  double EdgeArea = 0;
  double EdgeAreaInv = 0;
  int EdgeElementCount = 0;
  TU2D gc;
  float MinDist = 0;
  // Half the triangle's thinnest height: its plan area over its longest
  // side (+infinity for a triangle of no area, which the fluxes do not
  // change).
  float HalfHeight = std::numeric_limits<float>::infinity();
  // The share of HalfHeight a signal may cross in a step: 1, or C under
  // forward Euler (set by the cell list), whose single stage with the
  // linear reconstruction of the faces needs the margin: at the whole half
  // height a dam break over triangles ten times as long as wide oscillated
  // by 7 % and threw a film ahead of the exact front at the speed cap.
  float HeightShare = 1;
  bool Added = false;
  // The share of the cell's outflow that its faces let out in this stage.
  float Drain = 1;
  // The fastest signal of the state (SignalSpeed), as UpdateSignal left it.
  float Signal = 0;
  std::unique_ptr<ICalcUnsteady<TU2D>> Calc;
  std::array<TEdgeEntry, 3> Edge{};
  // For each face, the cell's centroid to the face's midpoint.
  std::array<TVector2, 3> FaceR{};
  // The neighbours across the faces, in face order, without gaps (the first
  // EdgeElementCount entries).
  std::array<TUSWElementFV*, 3> UEdgeElements{};
  // The position in the cell list.
  int Index = -1;

 private:
  double FDepth = 0;
};
