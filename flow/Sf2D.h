// Bed friction laws of the flow model. A law gives the friction slope of a
// state and its Jacobian; the semi-implicit base turns them into the
// friction amount of one time step, and Validate limits an amount so that
// friction brings a discharge to rest but never reverses it.
//
// Cells share one law through ISf2DPtr and call it from parallel loops: a
// law holds only its parameters and is never written during a run.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/StreamData.h"
#include "flow/Matrix3x3.h"
#include "flow/U2D.h"

class ISf2D {
 public:
  virtual ~ISf2D() = default;
  // 0 Manning, 1 Bingham.
  virtual int FrictionModel() const = 0;
  // The friction amount of a step of DeltaT for the state U.
  virtual TU2D S(float DeltaT, const TU2D& U) const = 0;
  // The law's parameters, without a version gate.
  virtual void StreamData(TModeRW Action, TStream& Stream) = 0;
  virtual TU2D Validate(const TU2D& Sf, const TU2D& U) const = 0;
  // Copies the parameters into a law of the same kind (or a descendant).
  virtual void AssignTo(ISf2D& Sf) const = 0;
};

using ISf2DPtr = std::shared_ptr<ISf2D>;

class TSf2D : public ISf2D {
 public:
  // (0, sign(uh) min(|U.uh|, |Sf.uh|), likewise for vh): each discharge moves
  // towards zero by at most its own size. A NaN amount counts as the whole
  // discharge; a zero discharge (of either sign) gets nothing.
  static TU2D ValidateAmount(const TU2D& Sf, const TU2D& U) {
    const auto limited = [](float Amount, float Discharge) {
      const float size = std::fabs(Discharge);
      const float amount = std::fabs(Amount);
      const float m = std::isnan(amount) || size < amount ? size : amount;
      return Discharge > 0 ? m : (Discharge < 0 ? -m : 0.0f);
    };
    return {0, limited(Sf.uh, U.uh), limited(Sf.vh, U.vh)};
  }
  TU2D Validate(const TU2D& Sf, const TU2D& U) const final { return ValidateAmount(Sf, U); }
};

class TSf2DImplicit : public TSf2D {
 public:
  // Sf dt times (I - dt J)^-1, with the magnitudes turned against the
  // direction of each discharge.
  TU2D S(float DeltaT, const TU2D& U) const override;
  // Rows: slope components (h, x, y); columns: derivatives by h, u, v.
  virtual TMatrix3x3 FrictionJacobian(const TU2D& U) const = 0;
  // (0, Sx, Sy).
  virtual TU2D FrictionSlope(const TU2D& U) const = 0;
};

// Manning's resistance: S = n^2 |V| V / h^(4/3).
class TSf2DManning : public TSf2DImplicit {
 public:
  // The semi-implicit amount as TSf2DImplicit gives it (Amount).
  TU2D S(float DeltaT, const TU2D& U) const override { return Amount(n, DeltaT, U); }
  // The semi-implicit amount with only what the discharges need: the slope
  // has no depth component and the Jacobian's first row is zero, so only
  // the velocity block of I - dt J enters, and that 2 x 2 system has a
  // closed form. With w = dt k, k = n^2 |V| / h^(4/3), and the shares pu =
  // u^2 / |V|^2, pv = v^2 / |V|^2 of the speed:
  //   x = w u (1 - w (1 + 2 pv)) / ((1 - w) (1 - 2 w)), y likewise,
  // the full inverse's numbers to rounding, for a division or two where
  // the inverse takes a dozen (friction is worked out for every cell in
  // every step). No time, no friction; a state at rest gives no number
  // (Validate turns it into none).
  static TU2D Amount(float n, float DeltaT, const TU2D& U) {
    // Without branches, so that a loop over states runs it in vector
    // registers: a selection takes the one of both results that applies.
    const float r = 1.0f / U.h;
    const float u = U.uh * r, v = U.vh * r;
    const float uu = u * u, vv = v * v;
    const float sqrSpeed = uu + vv;
    const float w = DeltaT * (n * n * std::sqrt(sqrSpeed) / Pow43(U.h));
    const float det = (1 - w) * (1 - 2 * w);
    const float inverse = 1.0f / sqrSpeed;
    const float d = 1 / det;
    const float x = det != 0 ? w * u * (1 - w * (1 + 2 * vv * inverse)) * d : w * u;
    const float y = det != 0 ? w * v * (1 - w * (1 + 2 * uu * inverse)) * d : w * v;
    return {0, AgainstDischarge(x, U.uh), AgainstDischarge(y, U.vh)};
  }
  // h^(4/3) of a depth above 0.
  static float Pow43(float h) { return h * CubeRoot(h); }
  // The cube root of a normal number above 0 to about a unit in the last
  // place (within 1.6e-7 of it): a first guess from the exponent's bits a third of the way, then
  // three Newton steps, in Single arithmetic alone (so that it too runs in
  // vector registers).
  static float CubeRoot(float x) {
    int32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = 0x2a5137a0 + static_cast<int32_t>(static_cast<float>(bits) * (1.0f / 3.0f));
    float y;
    std::memcpy(&y, &bits, sizeof y);
    constexpr float third = 1.0f / 3.0f;
    y = (y + y + x / (y * y)) * third;
    y = (y + y + x / (y * y)) * third;
    y = (y + y + x / (y * y)) * third;
    return y;
  }
  // -sign(Discharge) |Amount|: the amount against the discharge's direction.
  static float AgainstDischarge(float Amount, float Discharge) {
    const float size = std::fabs(Amount);
    return Discharge > 0 ? -size : (Discharge < 0 ? size : -0.0f * size);
  }

  void AssignTo(ISf2D& Sf) const override;
  int FrictionModel() const override { return 0; }
  // n (4 bytes).
  void StreamData(TModeRW Action, TStream& Stream) override;
  TMatrix3x3 FrictionJacobian(const TU2D& U) const override;
  TU2D FrictionSlope(const TU2D& U) const override;

  float n = 0.04f;
};

// A Bingham plastic with a Manning term, for slurries: in each direction
// Ty/(rho g h) + 3 mu |u|/(rho g h^2) + n^2 u^2/h^(4/3).
class TSf2DBingham : public TSf2DManning {
 public:
  // The full semi-implicit amount of the Bingham slope (Manning's closed
  // form holds for the Manning slope alone).
  TU2D S(float DeltaT, const TU2D& U) const override { return TSf2DImplicit::S(DeltaT, U); }
  void AssignTo(ISf2D& Sf) const override;
  int FrictionModel() const override { return 1; }
  // n, mu, rho, Ty (4 bytes each).
  void StreamData(TModeRW Action, TStream& Stream) override;
  TMatrix3x3 FrictionJacobian(const TU2D& U) const override;
  TU2D FrictionSlope(const TU2D& U) const override;

  float mu = 1e-6f;
  float rho = 1500;
  float Ty = 1e4f;
};
