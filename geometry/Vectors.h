// The vector values of the geometry layer: TVector3 (double precision, 3D)
// and TVector2 (single precision, plan); operations on coordinate arrays
// used as short polylines and small polygons (TCoOrdArrayHelper); and the
// perpendicular foot of a point on a two-point line (TNormalIntersection).
//
// Tolerances: zero within e for a Double means |v| <= e (1e-12 unless told),
// for a Single |v| <= e (1e-4 unless told); same value within e means
// |a - b| <= e, by default max(1e-12 * min(|a|, |b|), 1e-12). A NaN operand
// makes every such test false.
#pragma once

#include <array>
#include <cmath>
#include <limits>
#include <span>

#include "core/SysUtils.h"
#include "core/Vars.h"
#include "geometry/FixedArray.h"

struct TVector3 {
  double x = 0, y = 0, z = 0;

  constexpr TVector3() = default;
  constexpr TVector3(double Ax, double Ay, double Az) : x(Ax), y(Ay), z(Az) {}

  static constexpr TVector3 Create(double Ax, double Ay, double Az) { return {Ax, Ay, Az}; }
  // EndPoint - StartPoint.
  static constexpr TVector3 Create(const TCoOrd& StartPoint, const TCoOrd& EndPoint) {
    return {EndPoint.x - StartPoint.x, EndPoint.y - StartPoint.y, EndPoint.z - StartPoint.z};
  }
  // CoOrds[1] - CoOrds[0]; NaN components when the array holds fewer than two points.
  static TVector3 Create(std::span<const TCoOrd> CoOrds);
  // (cos Angle, sin Angle, Slope), Angle in radians; not normalised.
  static TVector3 Create(float Angle, float Slope);
  static constexpr TVector3 Zero() { return {}; }
  static constexpr TVector3 Invalid() {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan, nan};
  }

  void Invalidate() { *this = Invalid(); }
  bool IsZero() const { return ::IsZero(x) && ::IsZero(y) && ::IsZero(z); }
  double Length() const { return std::sqrt(SqrLength()); }
  double SqrLength() const { return x * x + y * y + z * z; }
  double SqrPlanLength() const { return x * x + y * y; }
  TVector3 PlanVector() const { return {x, y, 0}; }
  // The unit vector; a vector of zero length (within 1e-12) gives the zero vector.
  TVector3 Normalise() const;
  // The plan normal on the given side, of the vector's plan length:
  // wsLeft (-y, x, 0), wsRight (y, -x, 0), otherwise zero.
  TVector3 NormalVector(TWhichSide Side) const;
  TVector3 CrossProd(const TVector3& V) const { return {y * V.z - z * V.y, z * V.x - x * V.z, x * V.y - y * V.x}; }
  double DotProduct(const TVector3& V) const { return x * V.x + y * V.y + z * V.z; }
  // Cosine of the 3D angle; 0 when either vector has zero length. Not clamped.
  double CosAngle(const TVector3& V) const;
  // The plan angle between the two vectors, 0 to pi; pi/2 when either plan
  // vector is zero.
  double Angle(const TVector3& V) const;
  // Each component the same within 1% of this vector's component (the
  // default tolerance where that component is zero).
  bool SameVector(const TVector3& V) const;
  constexpr TCoOrd ToCoOrd() const { return {x, y, z}; }

  explicit constexpr operator TCoOrd() const { return ToCoOrd(); }
  // Each component rounded to single precision; z becomes the third member.
  explicit operator TVector() const { return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}; }
};

// Each component the same value with the default tolerance.
bool operator==(const TVector3& a, const TVector3& b);
inline bool operator>(const TVector3& a, const TVector3& b) { return a.SqrLength() > b.SqrLength(); }
inline bool operator<(const TVector3& a, const TVector3& b) { return a.SqrLength() < b.SqrLength(); }
inline TVector3 operator+(const TVector3& a, const TVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline TVector3 operator-(const TVector3& a, const TVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// The coordinate moved by the vector.
inline TCoOrd operator+(const TCoOrd& a, const TVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline TVector3 operator*(double s, const TVector3& v) { return {s * v.x, s * v.y, s * v.z}; }
// Dot products rounded to single precision.
inline float operator*(const TVector3& a, const TVector3& b) { return static_cast<float>(a.DotProduct(b)); }
inline float operator*(const TVector3& a, const TCoOrd& b) {
  return static_cast<float>(a.x * b.x + a.y * b.y + a.z * b.z);
}
// No test for a zero divisor: IEEE infinities and NaN follow.
inline TVector3 operator/(const TVector3& v, double s) { return {v.x / s, v.y / s, v.z / s}; }

// A plan vector in single precision. Products and sums are formed in double
// precision and rounded once when stored.
struct TVector2 {
  float x = 0, y = 0;

  constexpr TVector2() = default;
  constexpr TVector2(float Ax, float Ay) : x(Ax), y(Ay) {}

  static constexpr TVector2 Create(float Ax, float Ay) { return {Ax, Ay}; }
  static constexpr TVector2 Create(const TCoOrd& StartPt, const TCoOrd& EndPt) {
    return {static_cast<float>(EndPt.x - StartPt.x), static_cast<float>(EndPt.y - StartPt.y)};
  }
  static constexpr TVector2 Zero() { return {}; }
  static constexpr TVector2 Invalid() {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    return {nan, nan};
  }

  float Length() const {
    return static_cast<float>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
  }
  float SqrLength() const { return static_cast<float>(static_cast<double>(x) * x + static_cast<double>(y) * y); }
  // Invalid for a vector of zero length.
  TVector2 Normalise() const;
  // wsLeft (-y, x), wsRight (y, -x), otherwise zero.
  TVector2 Normal(TWhichSide Side) const;
  double CrossProd(const TVector2& V) const { return static_cast<double>(x) * V.y - static_cast<double>(y) * V.x; }
  // The angle between two vectors, 0 when the product of their lengths is
  // zero within 1e-4; NaN when rounding pushes the cosine past +-1.
  static float Angle(const TVector2& Vector1, const TVector2& Vector2);
};

inline TVector2 operator+(const TVector2& a, const TVector2& b) {
  return {static_cast<float>(static_cast<double>(a.x) + b.x), static_cast<float>(static_cast<double>(a.y) + b.y)};
}
inline TVector2 operator-(const TVector2& a, const TVector2& b) {
  return {static_cast<float>(static_cast<double>(a.x) - b.x), static_cast<float>(static_cast<double>(a.y) - b.y)};
}
inline TVector2 operator*(float s, const TVector2& v) {
  return {static_cast<float>(static_cast<double>(s) * v.x), static_cast<float>(static_cast<double>(s) * v.y)};
}
inline TVector2 operator*(const TVector2& v, float s) { return s * v; }
inline float operator*(const TVector2& a, const TVector2& b) {
  return static_cast<float>(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y);
}
// Invalid when the divisor is zero within 1e-4.
TVector2 operator/(const TVector2& v, float s);

// Operations on an array of coordinates used as a polyline or a small
// polygon. Those that read A[0] and A[1] (or A[Index] and A[Index + 1]) give
// an invalid result (NaN, False, empty) when those points do not exist.
namespace TCoOrdArrayHelper {

TCoOrdArray Create(const TCoOrd& CoOrd1, const TCoOrd& CoOrd2);
inline int SegmentCount(std::span<const TCoOrd> A) { return A.size() > 1 ? static_cast<int>(A.size()) - 1 : 0; }
inline int TriangleCount(std::span<const TCoOrd> A) { return A.size() > 2 ? static_cast<int>(A.size()) - 2 : 0; }
// Plan and 3D length, the running sum held in single precision.
float Length2D(std::span<const TCoOrd> A);
float Length3D(std::span<const TCoOrd> A);
// Some point has x and y each within 1e-5 of CoOrd's; z is ignored.
bool Contains(std::span<const TCoOrd> A, const TCoOrd& CoOrd);
void AddUnique(TCoOrdArray& A, const TCoOrd& CoOrd);
// Some point's z is the same value as Elevation (default tolerance).
bool ContainsElevation(std::span<const TCoOrd> A, double Elevation);
// Lowest z <= Elevation <= highest z; False for an empty array.
bool InElevationRange(std::span<const TCoOrd> A, double Elevation);
void SetElevation(std::span<TCoOrd> A, double Elevation);
// The point of the line A[0]-A[1] at the elevation (not limited to the
// segment); the midpoint when the line is level.
TCoOrd ElevationCoOrd(std::span<const TCoOrd> A, double Elevation);
TVector3 UnitVector(std::span<const TCoOrd> A);
// CoOrd in the plan rectangle of A[Index]-A[Index + 1], bounds included.
bool InRange(std::span<const TCoOrd> A, const TCoOrd& CoOrd, int Index);
// InRange and on the line through the segment (side test within 1e-5).
bool PointOnSegment(std::span<const TCoOrd> A, const TCoOrd& CoOrd, int Index);
// Some one segment holds every point of CoOrds.
bool OnSegment(std::span<const TCoOrd> A, std::span<const TCoOrd> CoOrds);
// Corners of fan triangle Index of a polygon of three to five points; empty
// for any other size or index.
TFixedArray<TCoOrd, 3> GetTriangle(std::span<const TCoOrd> A, int Index);

}  // namespace TCoOrdArrayHelper

// The foot of the perpendicular from a point onto the line through two
// points, found in plan. The foot lies on the 3D line, so it carries the
// line's elevation there.
struct TNormalIntersection {
  // Plan distance from the first line point to the foot along the line;
  // negative before the first point.
  double T = 0;
  // The 3D unit vector of the line, first point to second.
  TVector3 Vector = TVector3::Invalid();
  // The projected point with z = 0.
  TCoOrd CoOrdPoint = TCoOrd::Invalid();
  TCoOrd CoOrdIntersection = TCoOrd::Invalid();
  // The two line points given to Create (NaN after Initialise).
  std::array<TCoOrd, 2> Line = {TCoOrd::Invalid(), TCoOrd::Invalid()};

  // ALine must hold two points; with fewer the result is the initialised record.
  static TNormalIntersection Create(const TCoOrd& CoOrd, std::span<const TCoOrd> ALine);
  static TNormalIntersection Create(const TCoOrd& CoOrd, const TCoOrd& LineStart, const TCoOrd& LineEnd);

  void Initialise() { *this = TNormalIntersection(); }
  bool Valid() const { return CoOrdIntersection.Valid(); }
  double Length2D() const { return Line[0].Dist2D(Line[1]); }
  // Valid, and the foot lies between the line points (bounds included).
  bool InRange() const { return Valid() && T >= 0 && T <= Length2D(); }
  // Squared plan distance from the point to the foot, rounded to single precision.
  double Dist2DSqr() const {
    const double dx = CoOrdPoint.x - CoOrdIntersection.x, dy = CoOrdPoint.y - CoOrdIntersection.y;
    return static_cast<float>(dx * dx + dy * dy);
  }
  double Dist2D() const { return std::sqrt(Dist2DSqr()); }
};
