// Robust plan predicates of the triangulation: the orientation of three
// points and the in-circle test of a fourth. Each answers with a value whose
// sign is exact, also at map coordinates (x about 500,000, y about
// 7,000,000) and at exact degeneracies (collinear, co-circular), for every
// input whose products neither overflow nor underflow: coordinate
// differences zero or between about 1e-50 and 1e50 in size, which any
// survey meets. The fast floating-point value is returned when an error
// bound shows its sign is certain; otherwise the value is formed again in
// exact expansion arithmetic (sums of non-overlapping doubles).
//
// Kept apart from the mesh code: the mesh only ever asks for signs.
#pragma once

#include <cmath>

namespace Predicates {

// Relative error bounds of the fast forms, in units of the magnitudes summed
// (epsilon = 2^-53, the unit roundoff of a double).
inline constexpr double Epsilon = 1.1102230246251565e-16;
inline constexpr double OrientBound = (3.0 + 16.0 * Epsilon) * Epsilon;
inline constexpr double InCircleBound = (10.0 + 96.0 * Epsilon) * Epsilon;

// The exact forms, called when the fast form is uncertain.
double Orient2DExact(double ax, double ay, double bx, double by, double cx, double cy);
double InCircleExact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

// Twice the signed area of A, B, C: positive when C lies left of the
// directed line A -> B (A, B, C counter-clockwise), negative when right,
// zero when the three are collinear. The sign is exact.
inline double Orient2D(double ax, double ay, double bx, double by, double cx, double cy) {
  const double left = (ax - cx) * (by - cy);
  const double right = (ay - cy) * (bx - cx);
  const double det = left - right;
  const double bound = OrientBound * (std::fabs(left) + std::fabs(right));
  if (det > bound || -det > bound) return det;
  // A product of differences is zero only when a difference is exactly zero.
  if (left == 0 && right == 0) return 0;
  return Orient2DExact(ax, ay, bx, by, cx, cy);
}

// For A, B, C counter-clockwise: positive when D lies strictly inside their
// circle, negative when outside, zero on it. The sign is exact; for A, B, C
// clockwise it is reversed, for collinear A, B, C it is the side of D to
// the line (no circle holds a point).
inline double InCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  const double adx = ax - dx, ady = ay - dy;
  const double bdx = bx - dx, bdy = by - dy;
  const double cdx = cx - dx, cdy = cy - dy;
  const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
  const double cdxady = cdx * ady, adxcdy = adx * cdy;
  const double adxbdy = adx * bdy, bdxady = bdx * ady;
  const double alift = adx * adx + ady * ady;
  const double blift = bdx * bdx + bdy * bdy;
  const double clift = cdx * cdx + cdy * cdy;
  const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
  const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                           (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                           (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
  const double bound = InCircleBound * permanent;
  if (det > bound || -det > bound) return det;
  return InCircleExact(ax, ay, bx, by, cx, cy, dx, dy);
}

}  // namespace Predicates
