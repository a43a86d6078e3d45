// Forcing a break line into the triangulation. The swaps run on the triangle
// list's index mesh, from the segment's first node across the edges it
// crosses (what the segment crosses, not the size of the TIN), and the
// triangles follow the mesh. A segment that cannot be honoured (an end that
// is no vertex of the TIN, a segment leaving the TIN, one crossing an edge
// constrained before, crossing edges that cannot be swapped away) is
// reported, never left crossed without a word.
#include <set>
#include <unordered_set>

#include "geometry/Vectors.h"
#include "surface/BreakLine.h"
#include "surface/BreakLineList.h"
#include "surface/ListEdge2D.h"

int TBreakLine::LastSegmentIndex() const {
  if (Count() < 2) return -1;
  if (FClosed && Count() > 2) return Count() - 1;
  return Count() - 2;
}

bool TBreakLine::SegmentIntersectsEdge(int Index, const TTwoDEdge& Edge) const {
  const TNodeSurface* start = Items(Index);
  const TNodeSurface* end = NextNode(Index);
  if (!start || !end || !Edge.Valid()) return false;
  return Edge.TrueIntersection(start->CoOrd, end->CoOrd);
}

bool TBreakLine::IntersectEdge(const TTwoDEdge* Edge) const {
  if (!Edge) return false;
  for (int i = 0; i <= LastSegmentIndex(); ++i)
    if (SegmentIntersectsEdge(i, *Edge)) return true;
  return false;
}

bool TBreakLine::CoOrdsOnSegment(std::span<const TCoOrd> EdgeCoOrds) const {
  const TCoOrdArray coOrds = GetCoOrds();
  return TCoOrdArrayHelper::OnSegment(coOrds, EdgeCoOrds);
}

std::unique_ptr<TListTwoDEdge> TBreakLine::GenerateIntersectionEdges(TListElementSurface& Elements) const {
  auto result = std::make_unique<TListTwoDEdge>(true);
  // The edges held so far by their two nodes, so that the same edge seen
  // from the neighbouring triangle (the other way round) is found at once.
  std::set<std::pair<const TNode3D*, const TNode3D*>> held;
  const auto candidates = Elements.CutByLine(*this);
  for (const TElementSurface* element : candidates->Items)
    for (int k = 0; k < 3; ++k) {
      TNode3D* a = element->Node(k);
      TNode3D* b = element->Node(TElement2D::NextNodeIndex(k));
      if (!a || !b || held.count({b, a}) > 0) continue;
      auto edge = std::make_unique<TTwoDEdge>(a, b);
      if (!IntersectEdge(edge.get())) continue;
      held.insert({a, b});
      result->Add(edge.release());
    }
  return result;
}

std::vector<std::array<TNodeSurface*, 2>> TBreakLine::ConstraintSegments(std::vector<int>* SegmentIndices) const {
  std::vector<std::array<TNodeSurface*, 2>> segments;
  for (int i = 0; i <= LastSegmentIndex(); ++i) {
    TNodeSurface* a = Items(i);
    TNodeSurface* b = NextNode(i);
    if (!a || !b || a == b) continue;
    segments.push_back({a, b});
    if (SegmentIndices) SegmentIndices->push_back(i);
  }
  return segments;
}

std::vector<TSegmentReport> TBreakLine::Constrain() {
  if (!FElements || Count() < 2) return {};
  std::vector<int> indices;
  const auto segments = ConstraintSegments(&indices);
  std::vector<std::array<TNode3D*, 2>> pairs;
  pairs.reserve(segments.size());
  for (const auto& segment : segments) pairs.push_back({segment[0], segment[1]});
  std::vector<TSegmentReport> reports = FElements->ConstrainSegments(pairs, true);
  for (TSegmentReport& report : reports) report.Segment = indices[static_cast<std::size_t>(report.Segment)];
  return reports;
}

QString ConstrainStatusText(TConstrainStatus Status) {
  switch (Status) {
    case csHonoured:
      return QString();
    case csNodeNotInMesh:
      return QStringLiteral("a node of the segment is not a node of the triangulation");
    case csLeavesMesh:
      return QStringLiteral("the segment leaves the triangulated area");
    case csCrossesConstraint:
      return QStringLiteral("the segment crosses another break line");
    case csNotSwappable:
      return QStringLiteral("the triangles across the segment cannot be swapped to follow it");
  }
  return QString();
}
