// The shadow test of a deposition front: does the straight line from the
// front's source to a node cross the outer edges the front has collected?
// TFrontBoundaries::Intersection answers by asking every edge; a front asks
// for each of its boundary nodes in every generation, so on a large front
// that walks every edge again and again. This index answers the same
// question with the same result while asking only the edges that can
// answer yes.
//
// The edge test (TEdgeConnection::Intersection) can only hold when the line
// through the source and the node passes within 1e-5 / |node - source| of
// some point of the edge (its ends must lie on different sides of that line,
// "on the line" within 1e-5 of the cross product counting as a side). Seen
// from the source, that confines the line's direction (modulo pi) to the
// edge's angular span, widened by the angle of that distance. The index
// keeps each edge in the buckets of its widened span; a query asks the edges
// of its direction's bucket, plus the edges that pass close to the source
// (whose span is wide). A node closer to the source than the widening allows
// for is tested against every edge.
#pragma once

#include <vector>

#include "core/Vars.h"

class TEdgeConnection;
class TFrontBoundaries;
class TNode3D;

class TFrontBoundaryIndex {
 public:
  // Over Edges (which may grow at its end; never shrinks while the index
  // lives), as seen from Source; neither is owned.
  TFrontBoundaryIndex(const TFrontBoundaries& AEdges, const TNode3D* ASource);

  // Edges.Intersection(Source, EndNode): edges added since the last call
  // join the index first.
  bool Intersection(const TNode3D* EndNode);

  // Nodes closer to the source than this are tested against every edge;
  // edges closer than this are asked by every query.
  static constexpr double kNearDistance = 0.05;

 private:
  // An edge's widened span of directions modulo pi: from Start, Width long.
  struct TSpan {
    const TEdgeConnection* Edge;
    double Start;
    double Width;
  };

  void Update();
  void Insert(const TEdgeConnection* Edge);
  void Place(const TSpan& Span);
  int Bucket(double Angle) const;

  const TFrontBoundaries& FEdges;
  const TNode3D* FSource;
  TCoOrd FOrigin;
  bool FOriginValid;
  int FIndexed = 0;
  std::vector<TSpan> FSpans;
  std::vector<std::vector<const TEdgeConnection*>> FBuckets;
  std::vector<const TEdgeConnection*> FNear;
};
