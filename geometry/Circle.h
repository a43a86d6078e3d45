// The plan circle: the circumcircle and strict point-in-circle test of the
// terrain triangulation, the crossings of a segment with a circle for string
// offsetting, the crossings of two circles, and (through TDisc) a drawable
// disc. Everything is in plan: z is ignored unless told. Work is done
// relative to a centre or a corner, so that map (UTM-sized) coordinates keep
// their precision.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "core/Vars.h"
#include "geometry/LineIntersection.h"
#include "render/Shape.h"

enum TLineIntersectType : uint8_t { itNone, itMiddle, itPoint };
enum TCircleIntersectType : uint8_t { citNone, citPoint, citIntersection };

// The two x values of a circle at one y.
struct TPointsData {
  bool Valid = false;
  double Points[2] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
};

// Where two circles meet: none, one touching point (both coordinates the
// same) or two points, the one of smaller y first (smaller x on a tie).
struct TCircleIntersectionData {
  TLineIntersectType Intersect = itNone;
  TCoOrd CoOrds[2];
};

// The crossings of a segment with a circle, as parameters along the segment
// from its start (0) to its end (1), in ascending order.
class TLineCircleIntersectionParameters : public IIntersection {
 public:
  TLineCircleIntersectionParameters(const TCoOrd& StartPoint, const TCoOrd& EndPoint);

  // Keeps At only when it lies on the segment (0 <= At <= 1).
  void Add(double At);
  bool Intersection() const override { return !t.empty(); }
  // The points in parameter order, z interpolated along the segment.
  TCoOrdArray IntersectionCoOrd() const override;
  TCircleIntersectType IntersectionType() const;

  TLineVector Line;
  std::vector<double> t;
};

class TCircle : public TDisc {
 public:
  // Centre at the origin, radius 0.
  TCircle() = default;
  TCircle(float AR, const TCoOrd& AP) : TDisc(AR, AP) {}

  // Radius and centre NaN.
  void Invalidate();
  // The squared plan distance from the centre.
  double SqrDistance(const TCoOrd& Point) const;
  // Strictly inside with a margin: R x R x 0.9999999 > the squared plan
  // distance rounded to single precision. A point on the circle is outside,
  // so four points on one circle never count as inside each other's circles.
  // False for every point of an invalid circle.
  bool PointInCircle(const TCoOrd& Point) const;
  // The circle through three points in plan; its centre has z 0. Collinear
  // or coincident points give radius +infinity and a NaN centre.
  void SetCircumCoOrds(const TCoOrd& A, const TCoOrd& B, const TCoOrd& C);
  // The first three points; fewer than three invalidate the circle.
  void SetCircumCoOrds(std::span<const TCoOrd> CoOrds);
  // The two x values at Y; Valid false (and the points NaN) where the
  // circle does not reach Y.
  TPointsData X(double Y) const;
  // Of the four pairs (Data1 value, Data2 value) the Data1 value of the pair
  // closest together, the first on a tie; Data1.Points[0] when no difference
  // is finite. The Valid flags are not looked at.
  static double CoIncidentX(const TPointsData& Data1, const TPointsData& Data2);
  // Where this circle and another meet in plan. Concentric circles meet
  // nowhere (or everywhere): itNone.
  TCircleIntersectionData IntersectCircle(const TCircle& Circle) const;
  // The crossings of the segment with the circle: two, one where the segment
  // ends inside or its line touches the circle, or none.
  std::unique_ptr<TLineCircleIntersectionParameters> IntersectLine(const TCoOrd& StartPoint,
                                                                   const TCoOrd& EndPoint) const;
};
