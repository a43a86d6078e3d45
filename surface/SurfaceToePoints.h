// The rules of toe-point generation that callers and tests ask for on their
// own; the generation itself is ISurface3D::AddToeNodes.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/Vectors.h"

class TListNode3DLine;
class TNode3D;
class TToePointData;

namespace SurfaceToePoints {

// Zero slope within 1e-4 (the slope is a Single).
inline constexpr double ZeroSlope = 1e-4;
// The most rays one corner casts.
inline constexpr int MaxCornerSteps = 100000;

// The fan steps k at a convex corner from the normal InNormal to OutNormal
// (k + 1 rays): with zero slope one per 10 degrees of the turn, else the
// length of the toe's arc round the corner (|dh / slope| times the angle)
// over the spacing; rounded (ties to even), at least 3. A height difference
// or spacing that gives no number gives 3.
int ObtuseToeIncrements(double HeightDifference, const TVector3& InNormal, const TVector3& OutNormal,
                        const TToePointData& ToeData);

// Whether a toe is kept: the closest part of the toe line to it (by the
// line's ClosestEdge rule, segments taken in string order) must be one the
// ray was cast from. A pass over every segment per toe would cost the
// line's length per ray; instead the segments are filed in a grid, and a
// toe is kept at once when no other segment comes within the rule's
// distance of the nearest own one, plus a margin that covers the rule's tolerances (a foot
// taken as on a segment 1e-4 beyond its end) and the ties it settles in
// string order (1e-5 each). Only where another segment comes that near is
// the whole rule asked, so the answer is the rule's.
class TToeLineIndex {
 public:
  explicit TToeLineIndex(const TListNode3DLine& ALine);
  // Every node of the line's closest edge to Hit is one of Nodes.
  bool Accepts(const TCoOrd& Hit, const std::vector<TNode3D*>& Nodes) const;

 private:
  struct TSegment {
    const TNode3D* A;
    const TNode3D* B;
    bool Degenerate;  // the rule passes over it
  };
  static constexpr double CoincidentEpsilon = 1e-4;
  static constexpr double Margin = 2e-3;
  static constexpr int64_t MaxCells = 4096;

  int Column(double x) const;
  int Row(double y) const;
  static double PlanDistance(const TCoOrd& P, const TCoOrd& A, const TCoOrd& B);
  // The distance the rule gives the segment A-B (never below its plan
  // distance less the 1e-4 the foot may stray).
  static double RuleDistance(const TCoOrd& P, const TCoOrd& A, const TCoOrd& B);

  const TListNode3DLine& Line;
  std::vector<TSegment> Segments;
  std::unordered_map<const TNode3D*, int32_t> First;  // the segment a node starts
  std::vector<std::vector<int32_t>> Cells;
  TCoOrd Origin;
  double CellSize = 1;
  int Columns = 0, Rows = 0;
  bool Indexed = false;
};

}  // namespace SurfaceToePoints
