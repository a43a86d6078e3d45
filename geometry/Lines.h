// Straight-line geometry: rays (a point, a direction vector and the allowed
// direction of travel), segments (two end points) and the plane
// a x + b y + c z + d = 0. Plan operations ignore z; those named 3D use all
// three components. Invalid points are (NaN, NaN, NaN).
#pragma once

#include <span>

#include "core/Vars.h"
#include "geometry/Vectors.h"

// What a ray and the two ray records share: the ray point at parameter t is
// Point + t * Vector.
struct TRayBase {
  TRayDirection Direction = rdBoth;
  TCoOrd Point;
  TVector3 Vector;

  // The parameter of a point, taken from x (or from y when the point has the
  // ray's x or the ray runs parallel to the y axis).
  double t(const TCoOrd& CoOrd) const;
  // The nearest point of the whole line (Direction is not applied) and its
  // 3D distance.
  TClosest Point_Distance(const TCoOrd& CoOrd) const;
};

struct TRay3D : TRayBase {
  TRay3D() = default;
  TRay3D(TRayDirection ADirection, const TCoOrd& APoint, const TVector3& AVector) {
    Direction = ADirection, Point = APoint, Vector = AVector;
  }
  static TRay3D Create(TRayDirection ADirection, const TCoOrd& APoint, const TVector3& AVector) {
    return {ADirection, APoint, AVector};
  }

  // Vector := (cos Angle, sin Angle, Slope).
  void SetRay(const TCoOrd& APoint, double Angle, double Slope);
  // Vector := unit vector StartPoint -> EndPoint; Point := StartPoint or APoint.
  void SetRay(const TCoOrd& StartPoint, const TCoOrd& EndPoint);
  void SetRay(const TCoOrd& StartPoint, const TCoOrd& EndPoint, const TCoOrd& APoint);

  TCoOrd GetCoOrd(float T) const { return Point + T * Vector; }
  // rdPos: t > 0; rdNeg: t < 0; rdBoth: any t.
  bool ValidRayDirection(double T) const;
  // Plan direction of Vector, 0 <= angle < 2 pi.
  double Angle() const;
  // Distance over the first Planes components (1: x; 2: x, y; 3: x, y, z).
  static double Distance(const TCoOrd& CoOrd1, const TCoOrd& CoOrd2, int Planes);
  bool ElevationAboveSurface(double SurfaceElevation) const { return Point.z > SurfaceElevation; }
  // CoOrd on the ray's line in plan.
  bool PointOnLine(const TCoOrd& CoOrd) const;
  // Sorts in place by plan distance from Point, nearest first.
  void OrderPoints(std::span<TCoOrd> CoOrds) const;
};

struct TRay2D : TRayBase {
  TRay2D() = default;
  TRay2D(const TCoOrd& APoint, const TVector3& AVector) { Point = APoint, Vector = AVector; }
  TRay2D(TRayDirection ADirection, const TCoOrd& APoint, const TVector3& AVector) {
    Direction = ADirection, Point = APoint, Vector = AVector;
  }
  static TRay2D Create(const TCoOrd& APoint, const TVector3& AVector) { return {APoint, AVector}; }
  static TRay2D Create(TRayDirection ADirection, const TCoOrd& APoint, const TVector3& AVector) {
    return {ADirection, APoint, AVector};
  }

  // Plan crossing of the two rays' lines, z following this ray; the
  // directions are not tested. NaN when the lines are parallel: the sine of
  // the angle between them is at most 1e-4.
  TCoOrd Intersect(const TRay2D& Ray) const;
};

// What the two segment records share: a segment from StartPoint to EndPoint.
class TSegmentBase {
 public:
  const TCoOrd& StartPoint() const { return FStartPoint; }
  const TCoOrd& EndPoint() const { return FEndPoint; }
  TVector3 Vector() const { return TVector3::Create(FStartPoint, FEndPoint); }
  TLocationLimits Limits() const { return TLocationLimits::Create(FStartPoint, FEndPoint); }
  // Plan crossing test: the ends of each segment lie in different side
  // classes (left, right, on within 1e-5) of the other.
  bool DoesIntersect(const TSegmentBase& Line) const;
  // The nearest point of the segment: the foot on its line, or the nearer
  // end point when the foot lies outside the segment.
  TClosest Point_Distance(const TCoOrd& CoOrd) const;
  // Sorts in place by plan distance from the start point (squared
  // distances compared in single precision).
  void OrderPoints(std::span<TCoOrd> CoOrds) const;

 protected:
  TSegmentBase() = default;
  TSegmentBase(const TCoOrd& Start, const TCoOrd& End) : FStartPoint(Start), FEndPoint(End) {}

  TCoOrd FStartPoint, FEndPoint;
};

class TLine3D : public TSegmentBase {
 public:
  TLine3D() = default;
  TLine3D(const TCoOrd& Point1, const TCoOrd& Point2) : TSegmentBase(Point1, Point2) {}
  static TLine3D Create(const TCoOrd& Point1, const TCoOrd& Point2) { return {Point1, Point2}; }
  // Exactly two points make the segment; any other count gives NaN end points.
  static TLine3D Create(std::span<const TCoOrd> CoOrds);
  static TLine3D Invalid() { return {TCoOrd::Invalid(), TCoOrd::Invalid()}; }

  bool Valid() const { return FStartPoint.Valid() && FEndPoint.Valid(); }
  TRay3D GetRay() const { return {rdBoth, FStartPoint, Vector()}; }
  bool InRange2D(const TCoOrd& CoOrd) const { return CoOrd.InRange(FStartPoint, FEndPoint); }
  // Between the end x (y), the bounds rounded to single precision.
  bool InRangeX(float X) const;
  bool InRangeY(float Y) const;
  // 3D projection test 0 <= V.W <= V.V, both products in single precision.
  bool InRangeCoOrd(const TCoOrd& CoOrd) const;
  // x of the line at plan y, and y at plan x, in single precision.
  float x(float Y) const;
  float y(float X) const;
};

class TLine2D : public TSegmentBase {
 public:
  TLine2D() = default;
  TLine2D(const TCoOrd& Point1, const TCoOrd& Point2) : TSegmentBase(Point1, Point2) {}
  static TLine2D Create(const TCoOrd& Point1, const TCoOrd& Point2) { return {Point1, Point2}; }

  TRay2D GetRay() const { return {rdBoth, FStartPoint, Vector()}; }
  bool PointInRange(const TCoOrd& CoOrd) const { return CoOrd.InRange(FStartPoint, FEndPoint); }
  // The plan rectangles overlap, touching included.
  bool BoxIntersection(const TLocationLimits& ALimits) const { return Limits().InRange2D(ALimits); }
  bool IsPoint() const;
  // Elevation of the line at CoOrd's plan position (not limited to the segment).
  double z(const TCoOrd& CoOrd) const;
  // Crossing of this segment's line with Ray; NaN unless in this segment's
  // plan rectangle.
  TCoOrd Intersect(const TRay2D& Ray) const;
  // Crossing of the two segments, snapped to this segment's end points
  // within 1e-5; NaN unless it lies in both plan rectangles.
  TCoOrd Intersect(const TLine2D& Line) const;
};

struct TPlane {
  double a = 0, b = 0, c = 0, d = 0;

  // Normal (P2 - P1) x (P3 - P2): c > 0 for corners anticlockwise in plan.
  static TPlane Create(const TCoOrd& Point1, const TCoOrd& Point2, const TCoOrd& Point3);

  TVector3 Normal() const { return {a, b, c}; }
  // Elevation of the plane, rounded to single precision; +infinity for a
  // vertical plane.
  float Elevation(double X, double Y) const;
  // As above; a vertical plane gives CoOrd's own z.
  float Elevation(const TCoOrd& CoOrd) const;
  // Rise per unit plan distance; +infinity for a vertical plane.
  double Slope() const;
  // Where the infinite line through Line meets the plane; NaN when the line
  // runs parallel to it.
  TCoOrd Intersection(const TLine3D& Line) const;
};
