// The value records of the shallow-water model: the conserved state of a
// cell or node (TU2D), a pair of states that is a flux tensor or a gradient
// (TU2Vector), a plan velocity (TVel), depth and velocity as the user enters
// them (THUV, TInitialCondition) and a time-stamped state (TTimeU2D).
//
// Values are Singles. Every operation widens its operands to Double,
// computes, and rounds the result to Single once, so results do not depend
// on how the compiler keeps intermediates; a division by a scalar multiplies
// by the Single reciprocal, as the stored results of earlier runs were made
// that way. A state is wet when its depth is above 0 and dry otherwise
// (0, negative or NaN): dry states have no velocity and no flux.
//
// For one addition, subtraction, multiplication, division or square root
// of two Singles, the Double result rounded to Single is the Single
// operation's own result (Double carries more than twice the digits plus
// two), so those are written as Single arithmetic; an expression of
// several operations rounded once (a dot product, a sum of squares) is
// computed in Double.
//
// These records sit in the innermost loops of the flow model: everything
// here is inline and touches no heap.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/StreamData.h"
#include "core/Vars.h"
#include "geometry/Vectors.h"

// Gravity of the flow model (SI units) and its half.
inline constexpr double FlowGravity = 9.81;
inline constexpr double FlowHalfGravity = 4.905;

struct TMatrix3x3;

// A plan velocity.
struct TVel {
  float u = 0, v = 0;

  static constexpr TVel Create(float Vx, float Vy) { return {Vx, Vy}; }
  static constexpr TVel Zero() { return {}; }

  TVel Abs() const { return {std::fabs(u), std::fabs(v)}; }
  bool IsZero() const { return std::fabs(u) <= 1e-4f && std::fabs(v) <= 1e-4f; }
  float Magnitude() const { return static_cast<float>(std::sqrt(static_cast<double>(u) * u + static_cast<double>(v) * v)); }
  float MagnitudeSqr() const { return static_cast<float>(static_cast<double>(u) * u + static_cast<double>(v) * v); }
  float uv() const { return static_cast<float>(static_cast<double>(u) * v); }
};

inline TVel operator+(const TVel& a, const TVel& b) { return {a.u + b.u, a.v + b.v}; }
inline TVel operator-(const TVel& a, const TVel& b) { return {a.u - b.u, a.v - b.v}; }
inline TVel operator*(float s, const TVel& a) { return {s * a.u, s * a.v}; }
inline TVel operator/(const TVel& a, float s) { return (1.0f / s) * a; }
// The dot product with a plan vector.
inline float operator*(const TVel& a, const TVector2& b) {
  return static_cast<float>(static_cast<double>(a.u) * b.x + static_cast<double>(a.v) * b.y);
}

// The conserved state: depth and the unit discharges along x and y.
struct TU2D {
  float h = 0, uh = 0, vh = 0;

  static constexpr TU2D Create(float Ah, float Auh, float Avh) { return {Ah, Auh, Avh}; }
  static constexpr TU2D Zero() { return {}; }

  void Initialise() { h = uh = vh = 0; }
  TU2D Neg() const { return {-h, -uh, -vh}; }
  TU2D Abs() const { return {std::fabs(h), std::fabs(uh), std::fabs(vh)}; }
  bool HasDepth() const { return h > 0; }
  // Each component within 1e-4 of zero.
  bool IsZero() const { return std::fabs(h) <= 1e-4f && std::fabs(uh) <= 1e-4f && std::fabs(vh) <= 1e-4f; }
  // No component is NaN.
  bool Valid() const { return !std::isnan(h) && !std::isnan(uh) && !std::isnan(vh); }
  float SqrMagnitude() const {
    return static_cast<float>(static_cast<double>(h) * h + static_cast<double>(uh) * uh +
                              static_cast<double>(vh) * vh);
  }
  float Magnitude() const {
    return static_cast<float>(std::sqrt(static_cast<double>(h) * h + static_cast<double>(uh) * uh +
                                        static_cast<double>(vh) * vh));
  }
  float SqrMomentum() const { return static_cast<float>(static_cast<double>(uh) * uh + static_cast<double>(vh) * vh); }

  // Velocities, 0 when dry.
  float u() const { return h > 0 ? uh / h : 0.0f; }
  float v() const { return h > 0 ? vh / h : 0.0f; }
  float uv() const {
    return h > 0 ? static_cast<float>(static_cast<double>(uh) * vh / (static_cast<double>(h) * h)) : 0.0f;
  }
  TVel Vel() const { return {u(), v()}; }
  TVector2 VelVector() const { return {u(), v()}; }
  float SqrVelocity() const {
    return h > 0 ? static_cast<float>((static_cast<double>(uh) * uh + static_cast<double>(vh) * vh) /
                                      (static_cast<double>(h) * h))
                 : 0.0f;
  }
  // The speed, 0 when dry.
  float Velocity() const {
    if (!(h > 0)) return 0.0f;
    const double a = static_cast<double>(uh) / h, b = static_cast<double>(vh) / h;
    return static_cast<float>(std::sqrt(a * a + b * b));
  }
  float uvMagnitude() const { return Velocity(); }
  // The speed of a surface wave, sqrt(g h); 0 when dry.
  float Celerity() const { return h > 0 ? static_cast<float>(std::sqrt(FlowGravity * h)) : 0.0f; }

  // The stored state; the version is that of the program's file checker
  // (FileVerifier): h as a Double before 1.27, a Single from 1.27; then uh
  // and vh as Singles.
  void StreamData(TModeRW Action, TStream& Stream);
};

inline TU2D operator+(const TU2D& a, const TU2D& b) { return {a.h + b.h, a.uh + b.uh, a.vh + b.vh}; }
inline TU2D operator-(const TU2D& a, const TU2D& b) { return {a.h - b.h, a.uh - b.uh, a.vh - b.vh}; }
inline TU2D operator*(float s, const TU2D& a) { return {s * a.h, s * a.uh, s * a.vh}; }
inline TU2D operator*(const TU2D& a, float s) { return s * a; }
// Component by component.
inline TU2D operator*(const TU2D& a, const TU2D& b) { return {a.h * b.h, a.uh * b.uh, a.vh * b.vh}; }
inline TU2D operator/(const TU2D& a, float s) { return (1.0f / s) * a; }
// The state as a row vector times the matrix.
TU2D operator*(const TU2D& a, const TMatrix3x3& m);
inline bool operator==(const TU2D& a, const TU2D& b) { return a.h == b.h && a.uh == b.uh && a.vh == b.vh; }

// A state, or a change of one, in Double. A step's update is formed in it
// (the net outflow over the faces, -1 / area, the bed slope, the step
// length and the sum with the state it starts from) and rounded to a Single
// state once: a cell then takes in what its neighbours give out to a
// Double's rounding, not to a Single's. (With the update in Singles, -1 /
// area among them, the water of a dam break drifted by up to 7e-8 in 1,000
// steps.)
struct TU2DDouble {
  double h = 0, uh = 0, vh = 0;

  TU2DDouble() = default;
  constexpr TU2DDouble(double Ah, double Auh, double Avh) : h(Ah), uh(Auh), vh(Avh) {}
  constexpr explicit TU2DDouble(const TU2D& U) : h(U.h), uh(U.uh), vh(U.vh) {}
  // Rounded to a Single state.
  TU2D Single() const { return {static_cast<float>(h), static_cast<float>(uh), static_cast<float>(vh)}; }
};

inline TU2DDouble operator+(const TU2DDouble& a, const TU2DDouble& b) { return {a.h + b.h, a.uh + b.uh, a.vh + b.vh}; }
inline TU2DDouble operator*(double s, const TU2DDouble& a) { return {s * a.h, s * a.uh, s * a.vh}; }
inline TU2DDouble operator*(const TU2DDouble& a, double s) { return s * a; }

// A pair of states along x and y: the flux tensor of a state, or the plan
// gradient of a state.
struct TU2Vector {
  TU2D x, y;

  // The physical flux tensor of U2; zero when U2 is dry.
  static TU2Vector Create(const TU2D& U2) {
    if (!(U2.h > 0)) return {};
    const float uf = U2.uh / U2.h, vf = U2.vh / U2.h;
    const double u = uf, v = vf;
    const double p = static_cast<float>(FlowHalfGravity * U2.h * U2.h);
    const double uh = U2.uh, vh = U2.vh;
    const float cross = U2.uh * vf;
    return {{U2.uh, static_cast<float>(uh * u + p), cross}, {U2.vh, cross, static_cast<float>(vh * v + p)}};
  }
  // The outer product: x = U2 Vector.x, y = U2 Vector.y.
  static TU2Vector Create(const TU2D& U2, const TVector2& Vector) { return {Vector.x * U2, Vector.y * U2}; }
  static constexpr TU2Vector Zero() { return {}; }

  TU2Vector Neg() const { return {x.Neg(), y.Neg()}; }
  bool IsZero() const { return x.IsZero() && y.IsZero(); }
  bool Valid() const { return x.Valid() && y.Valid(); }
  // The squares of each member summed in Single, then added.
  float SqrMagnitude() const {
    return x.SqrMagnitude() + y.SqrMagnitude();
  }
};

inline TU2Vector operator+(const TU2Vector& a, const TU2Vector& b) { return {a.x + b.x, a.y + b.y}; }
inline TU2Vector operator*(float s, const TU2Vector& a) { return {s * a.x, s * a.y}; }
inline TU2Vector operator*(const TU2Vector& a, float s) { return s * a; }
inline TU2Vector operator/(const TU2Vector& a, float s) { return (1.0f / s) * a; }
// x Vector.x + y Vector.y: a flux tensor dotted with a unit normal is the
// flux across a unit length; a gradient dotted with a displacement is the
// change of the state over it.
inline TU2D operator*(const TU2Vector& a, const TVector2& n) {
  const double nx = n.x, ny = n.y;
  return {static_cast<float>(a.x.h * nx + a.y.h * ny), static_cast<float>(a.x.uh * nx + a.y.uh * ny),
          static_cast<float>(a.x.vh * nx + a.y.vh * ny)};
}
inline TU2D operator*(const TVector2& n, const TU2Vector& a) { return a * n; }

// Depth and velocity as the user gives them for initial and boundary values.
// NaN means "not given".
struct THUV {
  bool FhValid = false;  // carried along; nothing sets or reads it
  float h = 0;
  float u = 0, v = 0;

  static THUV Create(float Ah, const TVel& UV) { return {false, Ah, UV.u, UV.v}; }

  TVel GetVel() const { return {u, v}; }
  void SetVel(const TVel& Value) {
    u = Value.u;
    v = Value.v;
  }
  float GetUh() const { return static_cast<float>(static_cast<double>(u) * h); }
  float GetVh() const { return static_cast<float>(static_cast<double>(v) * h); }
  // A depth is given: a number of at least 0.
  bool GethValid() const { return h >= 0; }
  void Zero() { h = u = v = 0; }
};

// An initial condition: the nodes it applies to, and the values.
struct TInitialCondition {
  TMarkedCondition MC = mcDontCare;
  THUV HUV;
};

// A state with the model time at which it was recorded.
struct TTimeU2D {
  float Time = 0;
  TU2D U;

  void Initialise() {
    Time = 0;
    U.Initialise();
  }
  // Time (4 bytes), then the state as TU2D stores it.
  void ReadData(TStream& Stream);
  void WriteData(TStream& Stream);
};
