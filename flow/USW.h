// The state holder from which flow cells and nodes derive. Every write of
// the state through SetU passes the velocity cap: no model state moves
// faster than 30 m/s, and a dry state carries no discharge.
#pragma once

#include <cmath>

#include "core/Object.h"
#include "flow/U2D.h"

class TUSW : public TObject {
 public:
  // The largest speed a state may have.
  static constexpr double MaxSpeed = 30;
  // The depth up to which a state carries no discharge. A film a few
  // hundredths of a millimetre thin that kept its discharge would be
  // driven to MaxSpeed by the pressure of its deeper neighbours, and the
  // time step would shrink with it; below a millimetre water moves only
  // as the fluxes carry it.
  static constexpr float DryDepth = 1e-3f;
  // The deepest water a state may hold, either way of 0 (a stored depth
  // below 0 lies under the bed). No tailings storage comes near: a depth
  // beyond it (a damaged file: 3e12 m; a run gone wrong) would shrink the
  // time step until a run of seconds took hours.
  static constexpr float DepthLimit = 1e4f;

  // A state a model may hold: a depth within DepthLimit of 0, discharges
  // within MaxSpeed times DepthLimit, all numbers. Stored and start states
  // are checked with it, and every state a run's step makes.
  static bool Storable(const TU2D& U) {
    const float q = static_cast<float>(MaxSpeed) * DepthLimit;
    return std::fabs(U.h) <= DepthLimit && std::fabs(U.uh) <= q && std::fabs(U.vh) <= q;
  }

  // The state as it is stored by SetU. A depth that is not above DryDepth
  // (also NaN: such a state is dry) keeps its value with zero discharges. A
  // wet state faster than MaxSpeed keeps its direction at MaxSpeed.
  static TU2D CapVelocity(const TU2D& U) {
    if (!(U.h > DryDepth)) return {U.h, 0, 0};
    // Every state of every cell and node passes here in every stage: the
    // test is Single arithmetic, the cap itself (rare) is not inlined.
    const float limit = static_cast<float>(MaxSpeed) * U.h;
    if (!(U.uh * U.uh + U.vh * U.vh > limit * limit)) return U;
    return CapSpeed(U);
  }
  // A wet state faster than MaxSpeed at MaxSpeed in its direction.
  [[gnu::noinline]] static TU2D CapSpeed(const TU2D& U) {
    const double h = U.h, uh = U.uh, vh = U.vh;
    if (std::fabs(vh) < 1e-5) return {U.h, static_cast<float>(std::copysign(MaxSpeed * h, uh)), 0};
    if (std::fabs(uh) < 1e-5) return {U.h, 0, static_cast<float>(std::copysign(MaxSpeed * h, vh))};
    const double r = static_cast<float>(vh / uh);
    const double s = uh > 0 ? 1.0 : -1.0;
    const float uhCapped = static_cast<float>(s * h * std::sqrt(MaxSpeed * MaxSpeed / (r * r + 1)));
    return {U.h, uhCapped, static_cast<float>(r * uhCapped)};
  }

  float h() const { return FU.h; }
  float uh() const { return FU.uh; }
  float vh() const { return FU.vh; }
  void Seth(float Value) { FU.h = Value; }
  void Setuh(float Value) { FU.uh = Value; }
  void Setvh(float Value) { FU.vh = Value; }

  const TU2D& U() const { return FU; }
  void SetU(const TU2D& Value) { FU = CapVelocity(Value); }

  // (h, uh/h, vh/h); all 0 when |h| <= 1e-4.
  THUV HUV() const;
  // Takes the parts that are given (not NaN): the depth first, then the
  // discharges from the velocities and the depth that results.
  void SetHUV(const THUV& Value);
  TVel Vel() const { return FU.Vel(); }
  void SetVel(const TVel& Value) {
    FU.uh = static_cast<float>(static_cast<double>(Value.u) * FU.h);
    FU.vh = static_cast<float>(static_cast<double>(Value.v) * FU.h);
  }

  float Vx() const { return FU.u(); }
  float Vy() const { return FU.v(); }
  float V() const { return FU.Velocity(); }
  float SqrV() const { return FU.SqrVelocity(); }
  float Flux() const { return static_cast<float>(static_cast<double>(V()) * FU.h); }
  float SqrFlux() const { return static_cast<float>(static_cast<double>(SqrV()) * FU.h * FU.h); }
  float FroudeNo() const {
    return FU.h > 0 ? static_cast<float>(V() / std::sqrt(FlowGravity * FU.h)) : 0.0f;
  }
  bool Wet() const { return FU.h > 0; }
  bool Dry() const { return !Wet(); }

  virtual void StreamData(TModeRW Action, TStream& Stream) { FU.StreamData(Action, Stream); }

 protected:
  TU2D FU;
};
