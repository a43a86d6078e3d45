#include "geometry/Circle.h"

#include <algorithm>
#include <cmath>

#include "core/SysUtils.h"

TLineCircleIntersectionParameters::TLineCircleIntersectionParameters(const TCoOrd& StartPoint,
                                                                     const TCoOrd& EndPoint) {
  Line.SetData(StartPoint, EndPoint);
}

void TLineCircleIntersectionParameters::Add(double At) {
  if (0 <= At && At <= 1) t.push_back(At);
}

TCoOrdArray TLineCircleIntersectionParameters::IntersectionCoOrd() const {
  TCoOrdArray points;
  points.reserve(t.size());
  for (double at : t) points.push_back(Line.CoOrd(at));
  return points;
}

TCircleIntersectType TLineCircleIntersectionParameters::IntersectionType() const {
  switch (t.size()) {
    case 0:
      return citNone;
    case 1:
      return citPoint;
    default:
      return citIntersection;
  }
}

void TCircle::Invalidate() {
  FR = std::numeric_limits<double>::quiet_NaN();
  FP.SetNaN();
}

double TCircle::SqrDistance(const TCoOrd& Point) const {
  const double dx = FP.x - Point.x, dy = FP.y - Point.y;
  return dx * dx + dy * dy;
}

bool TCircle::PointInCircle(const TCoOrd& Point) const {
  return FR * FR * 0.9999999 > static_cast<float>(SqrDistance(Point));
}

void TCircle::SetCircumCoOrds(const TCoOrd& A, const TCoOrd& B, const TCoOrd& C) {
  // Relative to A: the weights of the centre formula are large and of mixed
  // sign for thin triangles, and applied to map coordinates they would
  // cancel away the centimetres.
  const double bx = B.x - A.x, by = B.y - A.y, cx = C.x - A.x, cy = C.y - A.y;
  const double d1 = cx * bx + cy * by;
  const double d2 = (cx - bx) * -bx + (cy - by) * -by;
  const double d3 = -cx * (bx - cx) + -cy * (by - cy);
  const double c = d2 * d3 + d3 * d1 + d1 * d2;
  if (IsZero(c, 1e-12)) {
    FR = std::numeric_limits<double>::infinity();
    FP.SetNaN();
    return;
  }
  FR = std::sqrt((d1 + d2) * (d2 + d3) * (d3 + d1) / (4 * c));
  const double wb = d2 * (d3 + d1), wc = d3 * (d1 + d2);
  FP = TCoOrd(A.x + (wb * bx + wc * cx) / (2 * c), A.y + (wb * by + wc * cy) / (2 * c), 0);
}

void TCircle::SetCircumCoOrds(std::span<const TCoOrd> CoOrds) {
  if (CoOrds.size() < 3) {
    Invalidate();
    return;
  }
  SetCircumCoOrds(CoOrds[0], CoOrds[1], CoOrds[2]);
}

TPointsData TCircle::X(double Y) const {
  TPointsData data;
  const double dy = Y - FP.y;
  if (FR * FR >= dy * dy) {
    const double s = std::sqrt(FR * FR - dy * dy);
    data.Valid = true;
    data.Points[0] = FP.x - s;
    data.Points[1] = FP.x + s;
  }
  return data;
}

double TCircle::CoIncidentX(const TPointsData& Data1, const TPointsData& Data2) {
  double result = Data1.Points[0];
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const double difference = std::fabs(Data1.Points[i] - Data2.Points[j]);
      if (difference < best) {
        best = difference;
        result = Data1.Points[i];
      }
    }
  return result;
}

TCircleIntersectionData TCircle::IntersectCircle(const TCircle& Circle) const {
  // Along the line between the centres: the chord through the meeting points
  // crosses it at distance a from this centre and reaches h either side.
  // Unlike a quadratic in y this holds for centres on one vertical line too.
  TCircleIntersectionData data;
  const double dx = Circle.FP.x - FP.x, dy = Circle.FP.y - FP.y;
  const double d = std::hypot(dx, dy);
  if (!(d > 0)) return data;
  const double ux = dx / d, uy = dy / d;
  const double a = (FR * FR - Circle.FR * Circle.FR + d * d) / (2 * d);
  const double h2 = FR * FR - a * a;
  if (!(h2 >= -1e-12 * FR * FR)) return data;
  const double mx = FP.x + a * ux, my = FP.y + a * uy;
  if (h2 <= 1e-12 * FR * FR) {
    data.Intersect = itPoint;
    data.CoOrds[0] = data.CoOrds[1] = TCoOrd(mx, my, 0);
    return data;
  }
  const double h = std::sqrt(h2);
  TCoOrd p(mx - h * uy, my + h * ux, 0), q(mx + h * uy, my - h * ux, 0);
  if (q.y < p.y || (q.y == p.y && q.x < p.x)) std::swap(p, q);
  data.Intersect = itMiddle;
  data.CoOrds[0] = p;
  data.CoOrds[1] = q;
  return data;
}

std::unique_ptr<TLineCircleIntersectionParameters> TCircle::IntersectLine(const TCoOrd& StartPoint,
                                                                          const TCoOrd& EndPoint) const {
  auto result = std::make_unique<TLineCircleIntersectionParameters>(StartPoint, EndPoint);
  const double fx = StartPoint.x - FP.x, fy = StartPoint.y - FP.y;
  const double dx = EndPoint.x - StartPoint.x, dy = EndPoint.y - StartPoint.y;
  const double b = dx * fx + dy * fy;
  const double dd = dx * dx + dy * dy;
  const double q = b * b - dd * (fx * fx + fy * fy - FR * FR);
  // q is the segment's squared length times the squared half chord h^2,
  // and h^2 = (R - p)(R + p) for a line at distance p from the centre. The
  // line touches when it passes within Gap of the circle: a ten-millionth of
  // the radius, or what the coordinates' own rounding can hide (at map
  // coordinates a point offset onto the circle is off it by a nanometre or
  // so). A tolerance on q itself would call a short segment through a small
  // circle a touching line.
  const double gap = 1e-7 * FR + 1e-14 * (std::fabs(FP.x) + std::fabs(FP.y));
  if (std::fabs(q) <= dd * 2 * FR * gap) {
    result->Add(-b / dd);
  } else if (q > 0) {
    const double s = std::sqrt(q);
    result->Add(-(b + s) / dd);
    result->Add(-(b - s) / dd);
  }
  std::sort(result->t.begin(), result->t.end());
  return result;
}
