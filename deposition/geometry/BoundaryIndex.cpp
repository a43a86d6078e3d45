#include "deposition/geometry/BoundaryIndex.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/Node3D.h"
#include "waterplanes/FrontEdge.h"

namespace BoundaryIndexText {

constexpr double kPi = std::numbers::pi;
// The side test's bound on the cross product (1e-5), with room for the
// rounding of the cross product of coordinates far from the origin.
constexpr double kCrossBound = 4e-5;
// Room for the rounding of the angles themselves.
constexpr double kAngleSlack = 1e-9;
constexpr int kFirstBuckets = 64;

// The plan distance from Point to the segment A-B.
double SegmentDistance(const TCoOrd& Point, const TCoOrd& A, const TCoOrd& B) {
  const double dx = B.x - A.x, dy = B.y - A.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((Point.x - A.x) * dx + (Point.y - A.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(Point.x - (A.x + t * dx), Point.y - (A.y + t * dy));
}

// An angle brought into [0, pi).
double ModPi(double Angle) {
  double a = std::fmod(Angle, kPi);
  if (a < 0) a += kPi;
  return a >= kPi ? 0 : a;
}

}  // namespace BoundaryIndexText

TFrontBoundaryIndex::TFrontBoundaryIndex(const TFrontBoundaries& AEdges, const TNode3D* ASource)
    : FEdges(AEdges),
      FSource(ASource),
      FOrigin(ASource ? ASource->CoOrd : TCoOrd()),
      FOriginValid(ASource && std::isfinite(FOrigin.x) && std::isfinite(FOrigin.y)),
      FBuckets(BoundaryIndexText::kFirstBuckets) {}

int TFrontBoundaryIndex::Bucket(double Angle) const {
  const int count = static_cast<int>(FBuckets.size());
  const int b = static_cast<int>(Angle / BoundaryIndexText::kPi * count);
  return std::clamp(b, 0, count - 1);
}

void TFrontBoundaryIndex::Place(const TSpan& Span) {
  const int count = static_cast<int>(FBuckets.size());
  const int first = static_cast<int>(std::floor(Span.Start / BoundaryIndexText::kPi * count));
  const int last = static_cast<int>(std::floor((Span.Start + Span.Width) / BoundaryIndexText::kPi * count));
  for (int b = first; b <= last && b - first < count; ++b) FBuckets[static_cast<std::size_t>(((b % count) + count) % count)].push_back(Span.Edge);
}

void TFrontBoundaryIndex::Insert(const TEdgeConnection* Edge) {
  using namespace BoundaryIndexText;
  const TCoOrd& a = Edge->GetNode(0)->CoOrd;
  const TCoOrd& b = Edge->GetNode(1)->CoOrd;
  const double near = SegmentDistance(FOrigin, a, b);
  // Close to the source (or without a position) an edge's directions are
  // wide; it is asked by every query.
  if (!(near > kNearDistance)) {
    FNear.push_back(Edge);
    return;
  }
  const double a1 = std::atan2(a.y - FOrigin.y, a.x - FOrigin.x);
  const double a2 = std::atan2(b.y - FOrigin.y, b.x - FOrigin.x);
  const double turn = std::remainder(a2 - a1, 2 * kPi);
  const double start = turn >= 0 ? a1 : a2;
  // A node at least kNearDistance from the source lies within this angle of
  // the edge's directions whenever the edge can answer yes.
  const double widen = std::asin(std::min(1.0, kCrossBound / (kNearDistance * near))) + kAngleSlack;
  const double spanWidth = std::fabs(turn) + 2 * widen;
  if (!(spanWidth < kPi)) {
    FNear.push_back(Edge);
    return;
  }
  FSpans.push_back({Edge, ModPi(start - widen), spanWidth});
  Place(FSpans.back());
}

void TFrontBoundaryIndex::Update() {
  if (FIndexed >= FEdges.Count()) return;
  for (; FIndexed < FEdges.Count(); ++FIndexed) Insert(FEdges[FIndexed]);
  // About as many buckets as edges keeps each bucket short; grown by
  // doubling, so the edges are placed again a bounded number of times.
  if (FSpans.size() > 4 * FBuckets.size()) {
    std::size_t count = FBuckets.size();
    while (count < FSpans.size()) count *= 2;
    FBuckets.assign(count, {});
    for (const TSpan& span : FSpans) Place(span);
  }
}

bool TFrontBoundaryIndex::Intersection(const TNode3D* EndNode) {
  using namespace BoundaryIndexText;
  const double dx = EndNode->CoOrd.x - FOrigin.x, dy = EndNode->CoOrd.y - FOrigin.y;
  const double length = std::hypot(dx, dy);
  if (!FOriginValid || !(length >= kNearDistance) || !std::isfinite(length))
    return FEdges.Intersection(FSource, EndNode);
  Update();
  for (const TEdgeConnection* edge : FNear)
    if (edge->Intersection(FSource, EndNode)) return true;
  for (const TEdgeConnection* edge : FBuckets[static_cast<std::size_t>(Bucket(ModPi(std::atan2(dy, dx))))])
    if (edge->Intersection(FSource, EndNode)) return true;
  return false;
}
