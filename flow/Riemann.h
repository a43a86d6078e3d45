// Face fluxes between two cells: the two reconstructed face states
// (TUHR, TUHRLR), the abstract face-flux solver (TRiemann) and its one
// implementation, the HLL solver of Harten, Lax and van Leer with the
// two-rarefaction wave-speed estimates and the dry-bed front speeds of the
// shallow-water equations (TRiemannHarten).
//
// The flux is in the innermost loop of every step (once per face and
// stage): TRiemannHarten is final and its flux an inline static function,
// so a caller that holds a TRiemannHarten (or calls Flux directly) pays no
// virtual call and no heap.
#pragma once

#include <algorithm>
#include <cmath>

#include "core/Object.h"
#include "flow/U2D.h"
#include "flow/USW.h"

class TUSWElement;

// A reconstructed face state: the state, its physical flux tensor and the
// cell it comes from (not owned; nullptr when none).
struct TUHR {
  TU2Vector E;
  TU2D U;
  TUSWElement* USW = nullptr;

  static TUHR Create(const TU2D& AU, TUSWElement* AUSW = nullptr) { return {TU2Vector::Create(AU), AU, AUSW}; }
  // The speed of the state, 0 when dry.
  float Velocity() const { return U.Velocity(); }
};

// The face states of the first (L) and the second (R) cell.
struct TUHRLR {
  TUHR L, R;

  static TUHRLR Create(const TU2D& UL, const TU2D& UR) { return {TUHR::Create(UL), TUHR::Create(UR)}; }
};

class TRiemann : public TObject {
 public:
  // The flux across a unit length of the face, positive along the unit
  // normal n (out of the first cell).
  virtual TU2D EDotN(const TVector2& n, const TUHRLR& UHRLR) const = 0;
};

// The slowest and fastest signal speeds along a face normal.
struct TWaveSpeeds {
  float SL = 0, SR = 0;
};

class TRiemannHarten final : public TRiemann {
 public:
  TU2D EDotN(const TVector2& n, const TUHRLR& UHRLR) const override { return Flux(n, UHRLR); }

  static TWaveSpeeds WaveSpeeds(const TVector2& n, const TU2D& UL, const TU2D& UR) {
    const bool wetL = UL.h > 0, wetR = UR.h > 0;
    if (!wetL && !wetR) return {0, 0};
    // Velocity, normal velocity and celerity of each wet side, each rounded
    // to Single.
    TVel VL, VR;
    double qL = 0, qR = 0, cL = 0, cR = 0;
    if (wetL) {
      VL = UL.Vel();
      qL = VL * n;
      cL = static_cast<float>(std::sqrt(FlowGravity * UL.h));
    }
    if (wetR) {
      VR = UR.Vel();
      qR = VR * n;
      cR = static_cast<float>(std::sqrt(FlowGravity * UR.h));
    }
    // Towards a dry bed the front runs at q + 2c (into the dry side).
    if (!wetL) return {static_cast<float>(qR - 2 * cR), static_cast<float>(qR + cR)};
    if (!wetR) return {static_cast<float>(qL - cL), static_cast<float>(qL + 2 * cL)};
    const double uStar = 0.5 * (qL + qR) + cL - cR;
    const double cStar = 0.5 * (cL + cR) + 0.25 * static_cast<double>((VL - VR) * n);
    return {static_cast<float>(FMin(qL - cL, uStar - cStar)), static_cast<float>(FMax(qR + cR, uStar + cStar))};
  }

  // What the flux needs of one side of a face: the velocity, its component
  // along n, the celerity and the physical flux along n (all 0 when dry).
  struct TSide {
    float u = 0, v = 0, q = 0, c = 0;
    TU2D F;
    bool Wet = false;
  };
  // std::min and std::max by value.
  template <class T>
  static T FMin(T a, T b) { return b < a ? b : a; }
  template <class T>
  static T FMax(T a, T b) { return a < b ? b : a; }
  static TSide Side(const TVector2& n, const TU2D& U) {
    // A state at most DryDepth deep has no velocity (it carries no
    // discharge either): the reciprocal of a depth of 1e-40 is infinite,
    // and nothing times it would be NaN.
    const float r = U.h > TUSW::DryDepth ? 1.0f / U.h : 0.0f;
    const float u = U.uh * r, v = U.vh * r;
    const float q = u * n.x + v * n.y;
    const float c = std::sqrt(static_cast<float>(FlowGravity) * U.h);
    const float p = static_cast<float>(FlowHalfGravity) * U.h * U.h;
    const bool wet = U.h > 0;
    TSide s;
    s.Wet = wet;
    s.u = wet ? u : 0.0f;
    s.v = wet ? v : 0.0f;
    s.q = wet ? q : 0.0f;
    s.c = wet ? c : 0.0f;
    s.F = {wet ? U.h * q : 0.0f, wet ? U.uh * q + p * n.x : 0.0f, wet ? U.vh * q + p * n.y : 0.0f};
    return s;
  }

  // The HLL flux across a unit length of the face along n from the two face
  // states, as the face loops take it: the flux of each side along n
  // directly (not through its flux tensor) and its velocity from one
  // reciprocal of the depth; Flux's numbers to rounding. Seen from the
  // other side (states swapped, n reversed) it is negated to the last bit.
  // Every case is worked out and the one that applies selected, without
  // branches, so that a loop over faces runs it in vector registers.
  static TU2D FaceFlux(const TVector2& n, const TU2D& UL, const TU2D& UR) {
    const TSide L = Side(n, UL), R = Side(n, UR);
    const float qL = L.q, qR = R.q, cL = L.c, cR = R.c;
    // Both sides wet. Each sum is grouped so that it changes only its sign
    // when the sides are swapped and n reversed.
    const float dq = (L.u - R.u) * n.x + (L.v - R.v) * n.y;
    const float uStar = 0.5f * (qL + qR) + (cL - cR);
    const float cStar = 0.5f * (cL + cR) + 0.25f * dq;
    // Towards a dry bed the front runs at q + 2c (into the dry side).
    float SL = FMin(qL - cL, uStar - cStar);
    float SR = FMax(qR + cR, uStar + cStar);
    SL = UR.h > 0 ? SL : qL - cL;
    SR = UR.h > 0 ? SR : qL + 2 * cL;
    SL = UL.h > 0 ? SL : qR - 2 * cR;
    SR = UL.h > 0 ? SR : qR + cR;
    const float tolerance = FMax(1e-4f * FMin(std::fabs(SL), std::fabs(SR)), 1e-4f);
    const float SLSR = SL * SR;
    const float inverse = 1.0f / (SR - SL);
    TU2D F = inverse * (SR * L.F - SL * R.F + SLSR * (UR - UL));
    const bool left = SL >= 0 || std::fabs(SL - SR) <= tolerance;
    const bool right = !(SR >= 0);
    const bool none = !(UL.h > 0) && !(UR.h > 0);
    const auto pick = [&](float& Value, float FL, float FR) {
      Value = right ? FR : Value;
      Value = left ? FL : Value;
      Value = none ? 0.0f : Value;
    };
    pick(F.h, L.F.h, R.F.h);
    pick(F.uh, L.F.uh, R.F.uh);
    pick(F.vh, L.F.vh, R.F.vh);
    return F;
  }

  // The HLL flux across a unit length of the face along n.
  static TU2D Flux(const TVector2& n, const TUHRLR& UHRLR) {
    const TWaveSpeeds s = WaveSpeeds(n, UHRLR.L.U, UHRLR.R.U);
    const float SL = s.SL, SR = s.SR;
    const float tolerance = std::max(1e-4f * std::min(std::fabs(SL), std::fabs(SR)), 1e-4f);
    if (SL >= 0 || std::fabs(SL - SR) <= tolerance) return UHRLR.L.E * n;
    if (SR >= 0) {
      const TU2D FL = UHRLR.L.E * n, FR = UHRLR.R.E * n;
      const float SLSR = static_cast<float>(static_cast<double>(SL) * SR);
      const float inverse = static_cast<float>(1.0 / (static_cast<double>(SR) - SL));
      return inverse * (SR * FL - SL * FR + SLSR * (UHRLR.R.U - UHRLR.L.U));
    }
    return UHRLR.R.E * n;
  }
};
