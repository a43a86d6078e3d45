// Where two TINs cross: every pair of triangles, one of each surface, whose
// plan boxes meet is intersected (TElement2D::Intersect) and the segments
// are joined into strings. The pairs come from a bucket grid over the
// second surface's triangles, so the work grows with the triangles and the
// crossings, not with their product; the first surface's triangles are
// shared out over the parallel loop and the segments kept in its order, so
// the answer does not depend on the threads.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "core/GenericList.h"
#include "core/IUpdateUI.h"
#include "geometry/Lines.h"

class TListElementSurface;
class TDTMString;

namespace SurfaceIntersection {

// The crossing segments of A's triangles with B's, in A's triangle order
// (the triangles of A within B's box, each with those of B it meets).
// Progress: "Calculating Surface Intersections..." over 0 to 100, reported
// when the percentage changes. Stops early, with what it has, when Cancel
// is set.
std::vector<TLine3D> Segments(const TListElementSurface& A, const TListElementSurface& B, const IUpdateUIPtr& UpdateUI,
                              const std::atomic<bool>* Cancel = nullptr);

// The segments joined into strings whose ends meet within MinOffset in plan
// (strings that shrink to a point dropped, loops closed).
std::vector<std::unique_ptr<TDTMString>> Strings(std::vector<TLine3D> Segments, float MinOffset);

}  // namespace SurfaceIntersection
