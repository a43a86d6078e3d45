/*
 * Turns the bed friction of a flow state into the amount its discharges lose in one time step. The
 * semi-implicit step combines a law's slope with its Jacobian, then sets each component against
 * its own discharge. Manning slopes carry the velocity's signs, while Bingham slopes are built
 * from speeds alone and get their direction only from that last step. The laws divide by powers of
 * the depth, so they need a state with h above 0.
 */
#include "flow/Sf2D.h"

#include <cmath>

namespace Sf2D {

float SignOf(float Value) { return Value > 0 ? 1.0f : (Value < 0 ? -1.0f : 0.0f); }

// -sign(Discharge) |Amount|: the amount against the discharge's direction.
float AgainstDischarge(float Amount, float Discharge) {
  // A zero discharge has sign 0, so a finite amount becomes zero and friction cannot set still
  // water moving.
  return static_cast<float>(-static_cast<double>(SignOf(Discharge)) * std::fabs(Amount));
}

}  // namespace Sf2D

TU2D TSf2DImplicit::S(float DeltaT, const TU2D& U) const {
  const TU2D b = DeltaT * FrictionSlope(U);
  const TMatrix3x3 M = TMatrix3x3::Identity() - DeltaT * FrictionJacobian(U);
  const TU2D x = b * M.Inverse();
  return {0, Sf2D::AgainstDischarge(x.uh, U.uh), Sf2D::AgainstDischarge(x.vh, U.vh)};
}

void TSf2DManning::AssignTo(ISf2D& Sf) const {
  // A Bingham target passes this cast too and receives n alone; a law outside this family stays
  // unchanged.
  if (auto* manning = dynamic_cast<TSf2DManning*>(&Sf)) manning->n = n;
}

void TSf2DManning::StreamData(TModeRW Action, TStream& Stream) {
  if (Action != rwRead && Action != rwWrite) return;
  StreamValue(Action, Stream, n);
}

TU2D TSf2DManning::FrictionSlope(const TU2D& U) const {
  const TVel V = U.Vel();
  const double n2 = static_cast<double>(n) * n;
  // With n = 0.04, h = 1 and V = (3, 4), the speed is 5 and k = 0.0016 * 5 = 0.008, giving slopes
  // 0.024 and 0.032.
  const double k = static_cast<float>(n2 * V.Magnitude() / std::pow(static_cast<double>(U.h), 4.0 / 3.0));
  return {0, static_cast<float>(k * V.u), static_cast<float>(k * V.v)};
}

TMatrix3x3 TSf2DManning::FrictionJacobian(const TU2D& U) const {
  const TVel V = U.Vel();
  const double u = V.u, v = V.v, speed = V.Magnitude(), h = U.h;
  const double n2 = static_cast<double>(n) * n;
  const double A = static_cast<float>(-4 * n2 * speed / (3 * std::pow(h, 7.0 / 3.0)));
  // At rest the speed is 0 and B infinite, so the velocity entries become NaN.
  const double B = static_cast<float>(1 / (std::pow(h, 4.0 / 3.0) * speed));
  TMatrix3x3 J = TMatrix3x3::Zero();
  J.m[1][0] = static_cast<float>(A * u);
  J.m[1][1] = static_cast<float>(n2 * (2 * u * u + v * v) * B);
  J.m[1][2] = static_cast<float>(-n2 * (u * v) * B);
  J.m[2][0] = static_cast<float>(A * v);
  J.m[2][1] = static_cast<float>(-n2 * (u * v) * B);
  J.m[2][2] = static_cast<float>(n2 * (u * u + 2 * v * v) * B);
  return J;
}

void TSf2DBingham::AssignTo(ISf2D& Sf) const {
  TSf2DManning::AssignTo(Sf);
  if (auto* bingham = dynamic_cast<TSf2DBingham*>(&Sf)) {
    bingham->mu = mu;
    bingham->rho = rho;
    bingham->Ty = Ty;
  }
}

void TSf2DBingham::StreamData(TModeRW Action, TStream& Stream) {
  if (Action != rwRead && Action != rwWrite) return;
  // The base writes n first; reading relies on this same order of fields.
  TSf2DManning::StreamData(Action, Stream);
  StreamValue(Action, Stream, mu);
  StreamValue(Action, Stream, rho);
  StreamValue(Action, Stream, Ty);
}

TU2D TSf2DBingham::FrictionSlope(const TU2D& U) const {
  const TVel V = U.Vel();
  const double h = U.h;
  const double rhoG = static_cast<float>(static_cast<double>(rho) * FlowGravity);
  const double a = static_cast<float>(3 * static_cast<double>(mu) / (rhoG * h * h));
  const double b = static_cast<float>(Ty / (rhoG * h));
  const double k = static_cast<float>(static_cast<double>(n) * n / std::pow(h, 4.0 / 3.0));
  const double u = V.u, v = V.v;
  // The yield term b does not depend on speed, so it remains in a direction without motion.
  return {0, static_cast<float>(b + a * std::fabs(u) + k * u * u), static_cast<float>(b + a * std::fabs(v) + k * v * v)};
}

TMatrix3x3 TSf2DBingham::FrictionJacobian(const TU2D& U) const {
  const TVel V = U.Vel();
  const double h = U.h, nn = n, m = mu;
  const double rhoG = static_cast<float>(static_cast<double>(rho) * FlowGravity);
  const double h23 = std::pow(h, 2.0 / 3.0);
  const double P = static_cast<float>(4 * rhoG * h23);
  const double T = static_cast<float>(3 * h * Ty);
  // Common denominator of the depth derivatives: over it, T gives Ty / (rho g h^2), the viscous
  // term 6 mu s / (rho g h^3) and the Manning term 4 n^2 s^2 / (3 h^(7/3)), for a speed s.
  const double W = static_cast<float>(1 / (3 * rhoG * powf(U.h, 3.0f)));
  const double R = static_cast<float>(1 / (rhoG * h * h));
  const double Q = static_cast<float>(2 * h23 * rhoG * nn * nn);
  const auto dSdh = [&](double Speed) {
    const double nSpeed = nn * Speed;
    return static_cast<float>((-T - 18 * m * Speed - P * nSpeed * nSpeed) * W);
  };
  const auto dSdSpeed = [&](double Speed) { return static_cast<float>((3 * m + Q * Speed) * R); };
  const double su = std::fabs(V.u), sv = std::fabs(V.v);
  TMatrix3x3 J = TMatrix3x3::Zero();
  J.m[1][0] = dSdh(su);
  // Each direction depends on its own speed alone, so the cross terms J.m[1][2] and J.m[2][1] stay
  // zero.
  J.m[1][1] = dSdSpeed(su);
  J.m[2][0] = dSdh(sv);
  J.m[2][2] = dSdSpeed(sv);
  return J;
}
