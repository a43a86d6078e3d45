// The even-odd test of a point against a closed polygon, one edge at a time.
#pragma once

#include <algorithm>

#include "core/SysUtils.h"
#include "core/Vars.h"

// Edge A-B against the ray from P towards +x: ieBoundary when P lies on the
// edge (a vertex, a point on a level edge, or the crossing at P itself), ieIn
// when the edge crosses the ray to the right of P (one crossing to count),
// ieOut otherwise. A level edge never straddles the ray, so it is met only
// through the boundary tests.
template <class TEdgePoint, class TPoint>
TInElement EdgeRayTest(const TEdgePoint& A, const TEdgePoint& B, const TPoint& P) {
  if (SameValue(A.x, P.x) && SameValue(A.y, P.y)) return ieBoundary;
  if (SameValue(A.y, B.y) && SameValue(P.y, A.y) && std::min(A.x, B.x) <= P.x && P.x <= std::max(A.x, B.x))
    return ieBoundary;
  if ((P.y > A.y) == (P.y > B.y)) return ieOut;
  const double x = A.x + (P.y - A.y) * (B.x - A.x) / (B.y - A.y);
  if (SameValue(x, P.x)) return ieBoundary;
  return x > P.x ? ieIn : ieOut;
}
