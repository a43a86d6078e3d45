/*
 * Works out crossings, nearest points, ranges and elevations for rays, segments and planes. A
 * segment crossing is built in layers: the segment turns itself into a ray, the ray code
 * intersects the two infinite lines, and the segment code then rejects points outside the plan
 * rectangles. Failure travels through these layers as a NaN point, which the segment code tests
 * before using the coordinates. Elevation comes from the object the method is called on, so
 * swapping the two operands can change z.
 */
#include "geometry/Lines.h"

#include <algorithm>
#include <numbers>
#include <utility>

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
// Plan tolerance for moving a crossing onto an end point of the segment.
constexpr double kSideEpsilon = 1e-5;
// Two plan directions are parallel when the sine of their angle is at most this.
constexpr double kParallelSine = 1e-4;
}  // namespace

// ---- rays ----

double TRayBase::t(const TCoOrd& CoOrd) const {
  // x is skipped when it equals the ray's x, because a vertical ray has no x component to divide
  // by. Point (0,0) with Vector (2,0) gives t = 2 for x = 4, whatever the point's y. A vector
  // without plan extent ends at 0.
  if (!SameValue(CoOrd.x, Point.x) && !IsZero(Vector.x)) return (CoOrd.x - Point.x) / Vector.x;
  if (IsZero(Vector.y)) return 0;
  return (CoOrd.y - Point.y) / Vector.y;
}

TClosest TRayBase::Point_Distance(const TCoOrd& CoOrd) const {
  TCoOrd nearest = Point;
  const double s = Vector.SqrLength();
  // k is the projection divided by the squared length, so Vector need not be a unit vector. A zero
  // vector would divide by zero; the answer is then Point itself.
  if (!IsZero(s)) {
    const double k = (Vector * (CoOrd - Point)) / s;
    nearest = Point + k * Vector;
  }
  return {CoOrd.Dist3D(nearest), nearest};
}

void TRay3D::SetRay(const TCoOrd& APoint, double Angle, double Slope) {
  Point = APoint;
  // The plan part has length 1, so t along this ray is plan distance and z changes by Slope per
  // unit of it. The overloads taking two points normalise the vector instead.
  Vector = {std::cos(Angle), std::sin(Angle), Slope};
}

void TRay3D::SetRay(const TCoOrd& StartPoint, const TCoOrd& EndPoint) { SetRay(StartPoint, EndPoint, StartPoint); }

void TRay3D::SetRay(const TCoOrd& StartPoint, const TCoOrd& EndPoint, const TCoOrd& APoint) {
  Point = APoint;
  Vector = TVector3::Create(StartPoint, EndPoint).Normalise();
}

bool TRay3D::ValidRayDirection(double T) const {
  // t = 0, the ray's own point, fails for both directed cases.
  switch (Direction) {
    case rdPos:
      return T > 0;
    case rdNeg:
      return T < 0;
    default:
      return true;
  }
}

double TRay3D::Angle() const {
  if (IsZero(Vector.x)) {
    if (Vector.y > 0) return std::numbers::pi / 2;
    if (Vector.y < 0) return 3 * std::numbers::pi / 2;
    return 0;
  }
  const double a = std::atan2(Vector.y, Vector.x);
  // atan2 returns negative angles below the x axis; a full turn brings them into range, so (1,-1)
  // goes from -pi/4 to 7 pi/4.
  return a < 0 ? a + 2 * std::numbers::pi : a;
}

double TRay3D::Distance(const TCoOrd& CoOrd1, const TCoOrd& CoOrd2, int Planes) {
  double sum = 0;
  for (int i = 0; i < std::min(Planes, 3); ++i) {
    const double d = CoOrd1[i] - CoOrd2[i];
    sum += d * d;
  }
  return std::sqrt(sum);
}

bool TRay3D::PointOnLine(const TCoOrd& CoOrd) const {
  if (SameValue(CoOrd.x, Point.x) && SameValue(CoOrd.y, Point.y)) return true;
  if (IsZero(Vector.x)) return SameValue(CoOrd.x, Point.x);
  if (IsZero(Vector.y)) return SameValue(CoOrd.y, Point.y);
  // Both divisors are non-zero here thanks to the two axis checks above. A point on the line has
  // the same parameter from x and from y: Vector (2,1) and offset (4,2) give 2 - 2 = 0.
  return IsZero((CoOrd.x - Point.x) / Vector.x - (CoOrd.y - Point.y) / Vector.y);
}

void TRay3D::OrderPoints(std::span<TCoOrd> CoOrds) const {
  // Written as i + 1 < size because size() - 1 would wrap round for an empty span.
  for (std::size_t i = 0; i + 1 < CoOrds.size(); ++i)
    for (std::size_t j = i + 1; j < CoOrds.size(); ++j)
      if (CoOrds[i].Dist2D(Point) > CoOrds[j].Dist2D(Point)) std::swap(CoOrds[i], CoOrds[j]);
}

TCoOrd TRay2D::Intersect(const TRay2D& Ray) const {
  const TVector3& v = Vector;
  const TVector3& w = Ray.Vector;
  const TCoOrd& p = Point;
  const TCoOrd& q = Ray.Point;
  const float den = static_cast<float>(v.y * w.x - v.x * w.y);
  // The cross product is measured against the lengths of the two vectors, so
  // short segments still cross and long ones are not taken as parallel
  // because their vectors are large.
  if (std::fabs(den) <= kParallelSine * std::sqrt(v.SqrPlanLength() * w.SqrPlanLength())) return TCoOrd::Invalid();
  // Solves p + t v = q + s w for t. With p (0,0), v (4,0), q (2,-1), w (0,2): den = -8, the
  // numerator is -4, t = 0.5 and the point is (2,0). A zero-length vector never gets here, since 0
  // <= 0 passes the parallel test.
  const float t = static_cast<float>(((q.y - p.y) * w.x + (p.x - q.x) * w.y) / den);
  TCoOrd r = p + t * v;
  // t is rounded to single precision, so the computed point can drift off a line that runs along
  // an axis. Taking that line's own coordinate keeps the point exactly on it, which matters to the
  // later test against a rectangle of no width.
  if (IsZero(v.x))
    r.x = p.x;
  else if (IsZero(w.x))
    r.x = q.x;
  if (IsZero(v.y))
    r.y = p.y;
  else if (IsZero(w.y))
    r.y = q.y;
  return r;
}

// ---- segments ----

bool TSegmentBase::DoesIntersect(const TSegmentBase& Line) const {
  const TCoOrd own[2] = {FStartPoint, FEndPoint};
  return Line.FStartPoint.Intersection(Line.FEndPoint, own);
}

TClosest TSegmentBase::Point_Distance(const TCoOrd& CoOrd) const {
  const TVector3 v = Vector();
  const double s = v.SqrLength();
  if (IsZero(s)) return {CoOrd.Dist3D(FStartPoint), FStartPoint};
  // k is the foot's position as a fraction of the segment. From (0,0,0) to (10,0,0), the point
  // (13,4,0) gives 130 / 100 = 1.3, so the end point is nearest, at distance 5.
  const double k = (v * (CoOrd - FStartPoint)) / s;
  if (k < 0) return {CoOrd.Dist3D(FStartPoint), FStartPoint};
  if (k > 1) return {CoOrd.Dist3D(FEndPoint), FEndPoint};
  const TCoOrd foot = FStartPoint + k * v;
  return {CoOrd.Dist3D(foot), foot};
}

void TSegmentBase::OrderPoints(std::span<TCoOrd> CoOrds) const {
  for (std::size_t i = 0; i + 1 < CoOrds.size(); ++i)
    for (std::size_t j = i + 1; j < CoOrds.size(); ++j)
      if (CoOrds[j].Dist2DSqr(FStartPoint) < CoOrds[i].Dist2DSqr(FStartPoint)) std::swap(CoOrds[i], CoOrds[j]);
}

TLine3D TLine3D::Create(std::span<const TCoOrd> CoOrds) {
  if (CoOrds.size() != 2) return Invalid();
  return {CoOrds[0], CoOrds[1]};
}

namespace {
bool InSingleRange(float Value, double End1, double End2) {
  // The bounds are rounded like Value, or an end point could fall outside its own range: 0.1 in
  // single precision is slightly larger than 0.1 in double.
  const float lo = static_cast<float>(std::min(End1, End2));
  const float hi = static_cast<float>(std::max(End1, End2));
  return lo <= Value && Value <= hi;
}

// The value of the other axis at v along a line, the mean of the ends when
// the line runs across the axis.
float Interpolate(float v, double v1, double v2, double w1, double w2) {
  if (SameValue(v1, v2)) return static_cast<float>((w1 + w2) / 2);
  // Not limited to the ends: a v beyond them extrapolates.
  return static_cast<float>(w1 + (v - v1) / (v2 - v1) * (w2 - w1));
}
}  // namespace

bool TLine3D::InRangeX(float X) const { return InSingleRange(X, FStartPoint.x, FEndPoint.x); }
bool TLine3D::InRangeY(float Y) const { return InSingleRange(Y, FStartPoint.y, FEndPoint.y); }

bool TLine3D::InRangeCoOrd(const TCoOrd& CoOrd) const {
  const TVector3 v = Vector();
  // Comparing the products avoids a division. The point need not lie on the line, just between the
  // planes through the two ends at right angles to it. A zero-length segment accepts any finite
  // point, as both products are 0.
  const float vw = v * (CoOrd - FStartPoint);
  const float vv = v * v;
  return 0 <= vw && vw <= vv;
}

float TLine3D::x(float Y) const { return Interpolate(Y, FStartPoint.y, FEndPoint.y, FStartPoint.x, FEndPoint.x); }
float TLine3D::y(float X) const { return Interpolate(X, FStartPoint.x, FEndPoint.x, FStartPoint.y, FEndPoint.y); }

bool TLine2D::IsPoint() const {
  // z counts too, so a vertical segment is not a point although its plan length is zero.
  return SameValue(FStartPoint.x, FEndPoint.x) && SameValue(FStartPoint.y, FEndPoint.y) &&
         SameValue(FStartPoint.z, FEndPoint.z);
}

double TLine2D::z(const TCoOrd& CoOrd) const {
  // k is the fraction along the segment, from x where the ends differ in x, otherwise from y. From
  // (0,0,10) to (10,0,20), x = 4 gives k = 0.4 and z = 14. Ends that coincide in plan give the
  // mean of their elevations.
  double k;
  if (!SameValue(FStartPoint.x, FEndPoint.x))
    k = (CoOrd.x - FStartPoint.x) / (FEndPoint.x - FStartPoint.x);
  else if (SameValue(FStartPoint.y, FEndPoint.y))
    k = 0.5;
  else
    k = (CoOrd.y - FStartPoint.y) / (FEndPoint.y - FStartPoint.y);
  return FStartPoint.z + k * (FEndPoint.z - FStartPoint.z);
}

TCoOrd TLine2D::Intersect(const TRay2D& Ray) const {
  // The crossing is computed from this segment's ray so that z follows this segment; Ray's
  // Direction plays no part.
  const TCoOrd p = GetRay().Intersect(Ray);
  if (p.IsNan() || !PointInRange(p)) return TCoOrd::Invalid();
  return p;
}

TCoOrd TLine2D::Intersect(const TLine2D& Line) const {
  const TCoOrd crossing = GetRay().Intersect(Line.GetRay());
  if (crossing.IsNan()) return crossing;
  // The unsnapped crossing is kept for the rectangle test below. Snapping copies the whole end
  // point, z included.
  TCoOrd p = crossing;
  if (p.Coincident2D(FStartPoint, kSideEpsilon))
    p = FStartPoint;
  else if (p.Coincident2D(FEndPoint, kSideEpsilon))
    p = FEndPoint;
  // The other segment's rectangle may hold the crossing but not this
  // segment's end it was moved to (a segment along an axis passing just
  // beside that end): it still crosses.
  if (!PointInRange(p) || !(Line.PointInRange(p) || Line.PointInRange(crossing))) return TCoOrd::Invalid();
  return p;
}

// ---- plane ----

TPlane TPlane::Create(const TCoOrd& Point1, const TCoOrd& Point2, const TCoOrd& Point3) {
  const TVector3 n = TVector3::Create(Point1, Point2).CrossProd(TVector3::Create(Point2, Point3));
  // d is chosen so that Point1 satisfies the equation. The normal is not scaled to unit length,
  // and three points in one line give a zero normal, which the elevation methods treat as a
  // vertical plane.
  return {n.x, n.y, n.z, -(n.x * Point1.x + n.y * Point1.y + n.z * Point1.z)};
}

float TPlane::Elevation(double X, double Y) const {
  if (IsZero(c)) return static_cast<float>(kInf);
  return static_cast<float>(-(a * X + b * Y + d) / c);
}

float TPlane::Elevation(const TCoOrd& CoOrd) const {
  if (IsZero(c)) return static_cast<float>(CoOrd.z);
  return static_cast<float>(-(a * CoOrd.x + b * CoOrd.y + d) / c);
}

double TPlane::Slope() const {
  if (IsZero(c)) return kInf;
  // Solved for z, the plane has gradient (-a/c, -b/c), and this is its length: a = -3, b = -4, c =
  // 1 gives 5.
  return std::sqrt((a / c) * (a / c) + (b / c) * (b / c));
}

TCoOrd TPlane::Intersection(const TLine3D& Line) const {
  const TVector3 v = Line.Vector();
  const TVector3 n = Normal();
  const TCoOrd& s = Line.StartPoint();
  // Double precision throughout: at map coordinates n.s and d are large and
  // nearly cancel, so a single-precision product would move the point by
  // metres. The parallel test is relative to the two vectors' lengths.
  const double den = n.DotProduct(v);
  // With <=, a zero normal or zero-length line is caught as well, as both sides are then 0.
  if (std::fabs(den) <= 1e-12 * std::sqrt(n.SqrLength() * v.SqrLength())) return TCoOrd::Invalid();
  // Puts s + t v into the plane equation and solves for t. For the plane z = 5 (c = 1, d = -5) and
  // a line rising from z = 0 to 10, t = 5 / 10 = 0.5. Values outside 0 to 1 are kept, so the point
  // may lie beyond the segment.
  const double t = -((n.x * s.x + n.y * s.y + n.z * s.z) + d) / den;
  return s + t * v;
}
