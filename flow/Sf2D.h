// Bed friction laws of the flow model. A law gives the friction slope of a
// state and its Jacobian; the semi-implicit base turns them into the
// friction amount of one time step, and Validate limits an amount so that
// friction brings a discharge to rest but never reverses it.
//
// Cells share one law through ISf2DPtr and call it from parallel loops: a
// law holds only its parameters and is never written during a run.
#pragma once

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
  // The semi-implicit amount as TSf2DImplicit gives it, with only what the
  // discharges need: the slope has no depth component and the Jacobian's
  // first row is zero, so only the velocity block of I - dt J is inverted
  // (the same numbers as the full inverse wherever the Jacobian's depth
  // column is finite).
  TU2D S(float DeltaT, const TU2D& U) const override;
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
