/*
 * Works on vectors, short polylines and single points: unit vectors, plan normals, angles,
 * lengths, elevations along a line and the foot of a perpendicular. The functions keep no state
 * between calls; IsZero and SameValue decide when a length or difference counts as zero, mostly
 * ahead of a division. Input without an answer comes back as NaN, zero, false or an empty array,
 * so a caller has to test the result. The segment tests build on each other: an index check guards
 * the rectangle test, which guards the side test that OnSegment repeats per segment.
 */
#include "geometry/Vectors.h"

#include <algorithm>

namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kPlanEpsilon = 1e-5;
}  // namespace

// ---- TVector3 ----

TVector3 TVector3::Create(std::span<const TCoOrd> CoOrds) {
  if (CoOrds.size() < 2) return Invalid();
  return Create(CoOrds[0], CoOrds[1]);
}

TVector3 TVector3::Create(float Angle, float Slope) { return {std::cos(Angle), std::sin(Angle), Slope}; }

TVector3 TVector3::Normalise() const {
  const double length = Length();
  // The :: is needed because the member IsZero() hides the global function.
  if (::IsZero(length)) return Zero();
  const double k = 1 / length;
  return {k * x, k * y, k * z};
}

TVector3 TVector3::NormalVector(TWhichSide Side) const {
  switch (Side) {
    case wsLeft:
      return {-y, x, 0};
    case wsRight:
      return {y, -x, 0};
    default:
      return Zero();
  }
}

double TVector3::CosAngle(const TVector3& V) const {
  const double a = SqrLength(), b = V.SqrLength();
  // The tolerance applies to squared lengths, so a vector of length 1e-7 (square 1e-14) already
  // counts as zero.
  if (::IsZero(a) || ::IsZero(b)) return 0;
  return DotProduct(V) / (std::sqrt(a) * std::sqrt(b));
}

double TVector3::Angle(const TVector3& V) const {
  const double a = std::sqrt(SqrPlanLength()), b = std::sqrt(V.SqrPlanLength());
  double c = 0;
  if (!::IsZero(a * b)) c = (x * V.x + y * V.y) / (a * b);
  // Rounding can push c just past 1, which would make the root below NaN. That root is the sine:
  // (1, 0) and (1, 1) give c = 0.7071, sine 0.7071 and the angle pi/4.
  c = std::clamp(c, -1.0, 1.0);
  return std::atan2(std::sqrt((1 + c) * (1 - c)), c);
}

bool TVector3::SameVector(const TVector3& V) const {
  // The tolerance comes from this vector alone, so the test is not symmetric: 100 against 99
  // passes, 99 against 100 fails.
  return SameValue(x, V.x, 0.01 * std::fabs(x)) && SameValue(y, V.y, 0.01 * std::fabs(y)) &&
         SameValue(z, V.z, 0.01 * std::fabs(z));
}

bool operator==(const TVector3& a, const TVector3& b) {
  return SameValue(a.x, b.x) && SameValue(a.y, b.y) && SameValue(a.z, b.z);
}

// ---- TVector2 ----

TVector2 TVector2::Normalise() const {
  const float length = Length();
  // The cast selects the double tolerance of 1e-12, so a vector of length 1e-5 is still
  // normalised.
  if (::IsZero(static_cast<double>(length))) return Invalid();
  const float k = static_cast<float>(1.0 / length);
  return k * *this;
}

TVector2 TVector2::Normal(TWhichSide Side) const {
  switch (Side) {
    case wsLeft:
      return {-y, x};
    case wsRight:
      return {y, -x};
    default:
      return Zero();
  }
}

float TVector2::Angle(const TVector2& Vector1, const TVector2& Vector2) {
  const float p = static_cast<float>(static_cast<double>(Vector1.Length()) * Vector2.Length());
  if (::IsZero(p)) return 0;
  return static_cast<float>(std::acos(static_cast<double>(Vector1 * Vector2) / p));
}

TVector2 operator/(const TVector2& v, float s) {
  if (IsZero(s)) return TVector2::Invalid();
  return static_cast<float>(1.0 / s) * v;
}

// ---- TCoOrdArrayHelper ----

namespace TCoOrdArrayHelper {

TCoOrdArray Create(const TCoOrd& CoOrd1, const TCoOrd& CoOrd2) { return {CoOrd1, CoOrd2}; }

float Length2D(std::span<const TCoOrd> A) {
  float sum = 0;
  for (std::size_t i = 1; i < A.size(); ++i) sum = static_cast<float>(sum + A[i - 1].Dist2D(A[i]));
  return sum;
}

float Length3D(std::span<const TCoOrd> A) {
  float sum = 0;
  for (std::size_t i = 1; i < A.size(); ++i) sum = static_cast<float>(sum + A[i - 1].Dist3D(A[i]));
  return sum;
}

bool Contains(std::span<const TCoOrd> A, const TCoOrd& CoOrd) {
  return std::any_of(A.begin(), A.end(), [&](const TCoOrd& p) { return p.Coincident2D(CoOrd, kPlanEpsilon); });
}

void AddUnique(TCoOrdArray& A, const TCoOrd& CoOrd) {
  // The first point at a plan position wins; a later one there is dropped even when its z differs.
  if (!Contains(A, CoOrd)) A.push_back(CoOrd);
}

bool ContainsElevation(std::span<const TCoOrd> A, double Elevation) {
  return std::any_of(A.begin(), A.end(), [&](const TCoOrd& p) { return SameValue(p.z, Elevation); });
}

bool InElevationRange(std::span<const TCoOrd> A, double Elevation) {
  // These starting values make an empty array fail the test below.
  double lowest = kInfinity, highest = -kInfinity;
  for (const TCoOrd& p : A) {
    lowest = std::min(lowest, p.z);
    highest = std::max(highest, p.z);
  }
  return lowest <= Elevation && Elevation <= highest;
}

void SetElevation(std::span<TCoOrd> A, double Elevation) {
  for (TCoOrd& p : A) p.z = Elevation;
}

TCoOrd ElevationCoOrd(std::span<const TCoOrd> A, double Elevation) {
  if (A.size() < 2) return TCoOrd::Invalid();
  const TCoOrd& p = A[0];
  const TCoOrd& q = A[1];
  // A level line would divide by zero below; its midpoint keeps the line's own z, not Elevation.
  if (SameValue(p.z, q.z)) return 0.5 * (p + q);
  // From z = 10 to z = 20, Elevation 12.5 gives t = 0.25, and 25 gives 1.5, beyond the second
  // point.
  const double t = (Elevation - p.z) / (q.z - p.z);
  return {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), Elevation};
}

TVector3 UnitVector(std::span<const TCoOrd> A) { return TVector3::Create(A).Normalise(); }

namespace {
bool HasSegment(std::span<const TCoOrd> A, int Index) { return Index >= 0 && Index < SegmentCount(A); }
}  // namespace

bool InRange(std::span<const TCoOrd> A, const TCoOrd& CoOrd, int Index) {
  return HasSegment(A, Index) && CoOrd.InRange(A[Index], A[Index + 1]);
}

bool PointOnSegment(std::span<const TCoOrd> A, const TCoOrd& CoOrd, int Index) {
  return InRange(A, CoOrd, Index) && CoOrd.WhichSide(A[Index], A[Index + 1], kPlanEpsilon) == wsOn;
}

bool OnSegment(std::span<const TCoOrd> A, std::span<const TCoOrd> CoOrds) {
  // Points spread over two segments fail, while an empty CoOrds passes as soon as A has one
  // segment.
  for (int i = 0; i < SegmentCount(A); ++i)
    if (std::all_of(CoOrds.begin(), CoOrds.end(), [&](const TCoOrd& c) { return PointOnSegment(A, c, i); }))
      return true;
  return false;
}

// Four points fan out from A[0], five from A[4]; each triangle keeps the polygon's direction of
// turn.
TFixedArray<TCoOrd, 3> GetTriangle(std::span<const TCoOrd> A, int Index) {
  switch (A.size()) {
    case 3:
      return {A[0], A[1], A[2]};
    case 4:
      if (Index == 0) return {A[0], A[1], A[2]};
      if (Index == 1) return {A[0], A[2], A[3]};
      break;
    case 5:
      if (Index == 0) return {A[0], A[1], A[4]};
      if (Index == 1) return {A[1], A[2], A[4]};
      if (Index == 2) return {A[2], A[3], A[4]};
      break;
    default:
      break;
  }
  return {};
}

}  // namespace TCoOrdArrayHelper

// ---- TNormalIntersection ----

TNormalIntersection TNormalIntersection::Create(const TCoOrd& CoOrd, std::span<const TCoOrd> ALine) {
  if (ALine.size() < 2) return {};
  return Create(CoOrd, ALine[0], ALine[1]);
}

TNormalIntersection TNormalIntersection::Create(const TCoOrd& CoOrd, const TCoOrd& LineStart, const TCoOrd& LineEnd) {
  TNormalIntersection r;
  r.Line = {LineStart, LineEnd};
  const TCoOrd p = CoOrd.ZeroZ();
  const TCoOrd plan = (LineEnd - LineStart).ZeroZ();
  const double planLength = plan.Magnitude();
  r.CoOrdPoint = p;
  r.Vector = TVector3::Create(LineStart, LineEnd).Normalise();
  if (::IsZero(planLength)) {
    // A vertical (or zero) line: its foot is its first point.
    r.T = 0;
    r.CoOrdIntersection = LineStart;
    return r;
  }
  // For the line (0, 0, 0) to (10, 0, 5) and the point (4, 3), T = 40 / 10 = 4, k = 0.4 and the
  // foot is (4, 0, 2). T is not limited to the segment.
  r.T = ((p.x - LineStart.x) * plan.x + (p.y - LineStart.y) * plan.y) / planLength;
  // T is a plan distance: the foot is the point of the 3D line whose plan
  // distance from the first point is T, so a sloping line keeps both the
  // plan foot and the line's elevation there.
  const double k = r.T / planLength;
  r.CoOrdIntersection = {LineStart.x + k * (LineEnd.x - LineStart.x), LineStart.y + k * (LineEnd.y - LineStart.y),
                         LineStart.z + k * (LineEnd.z - LineStart.z)};
  return r;
}
