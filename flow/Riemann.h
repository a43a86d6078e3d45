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
    return {static_cast<float>(std::min(qL - cL, uStar - cStar)), static_cast<float>(std::max(qR + cR, uStar + cStar))};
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
