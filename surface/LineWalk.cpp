#include "surface/LineWalk.h"

#include <algorithm>

#include "surface/Predicates.h"
#include "surface/TriangleLocator.h"

namespace LineWalkImpl {

class TWalker {
 public:
  TWalker(const TTinMesh& AMesh, std::span<const TCoOrd> ANodes, const TCoOrd& AStart, const TCoOrd& AEnd,
          std::vector<TLineStep>& ASteps)
      : Mesh(AMesh), Nodes(ANodes), P(AStart), Q(AEnd), Steps(ASteps) {
    dx = Q.x - P.x, dy = Q.y - P.y;
    length2 = dx * dx + dy * dy;
    budget = 3 * static_cast<std::size_t>(Mesh.TriangleCount()) + 8;
  }

  // Walks from triangle T, entered at parameter In; answers where the walk
  // left the mesh, or 1 when it reached the end of the segment.
  double Walk(int32_t T, double In);

 private:
  const TTinMesh& Mesh;
  std::span<const TCoOrd> Nodes;
  TCoOrd P, Q;
  std::vector<TLineStep>& Steps;
  double dx, dy, length2;
  std::size_t budget;

  // The side of a node to the directed line Start -> End: 1 left, -1 right, 0 on it.
  int Side(int32_t Node) const {
    const double o = Predicates::Orient2D(P.x, P.y, Q.x, Q.y, Nodes[Node].x, Nodes[Node].y);
    return (o > 0) - (o < 0);
  }
  double NodeAt(int32_t Node) const { return ((Nodes[Node].x - P.x) * dx + (Nodes[Node].y - P.y) * dy) / length2; }
  double EdgeAt(int32_t A, int32_t B) const {
    const double ax = Nodes[A].x - P.x, ay = Nodes[A].y - P.y;
    const double ex = Nodes[B].x - Nodes[A].x, ey = Nodes[B].y - Nodes[A].y;
    return (ax * ey - ay * ex) / (dx * ey - dy * ex);
  }
  int32_t Pivot(int32_t T, int32_t Node) const;
  void Report(int32_t T, double In, double Out) {
    if (Out > In) Steps.push_back({T, In, Out});
  }
};

// The triangle round Node into which the segment goes on from it: the one
// whose corner at Node holds the direction to End, from the edge leaving the
// node (included: along an edge the triangle on its left) to the edge
// entering it. -1 when the direction leaves the mesh.
int32_t TWalker::Pivot(int32_t T, int32_t Node) const {
  const auto cornerOf = [&](int32_t t) {
    for (int k = 0; k < 3; ++k)
      if (Mesh.Triangles[t].Nodes[k] == Node) return k;
    return -1;
  };
  const TCoOrd& v = Nodes[Node];
  const auto holds = [&](int32_t t, int k) {
    const TCoOrd& a = Nodes[Mesh.Triangles[t].Nodes[TinNext(k)]];
    const TCoOrd& b = Nodes[Mesh.Triangles[t].Nodes[TinPrev(k)]];
    return Predicates::Orient2D(v.x, v.y, a.x, a.y, Q.x, Q.y) >= 0 &&
           Predicates::Orient2D(v.x, v.y, b.x, b.y, Q.x, Q.y) < 0;
  };
  const std::size_t limit = static_cast<std::size_t>(Mesh.TriangleCount());
  // Counter-clockwise from T across the edges entering the node, then
  // clockwise from T across the edges leaving it.
  for (int direction = 0; direction < 2; ++direction) {
    int32_t t = T;
    for (std::size_t steps = 0; steps <= limit; ++steps) {
      const int k = cornerOf(t);
      if (k < 0) break;
      if (holds(t, k)) return t;
      const int32_t twin = Mesh.Triangles[t].Twins[direction == 0 ? TinPrev(k) : k];
      if (twin < 0) break;
      t = TinTriangleOf(twin);
      if (t == T) return -1;
    }
  }
  return -1;
}

double TWalker::Walk(int32_t T, double In) {
  int32_t t = T;
  double in = In;
  while (budget-- > 0) {
    const TTinTriangle& tri = Mesh.Triangles[t];
    const int side[3] = {Side(tri.Nodes[0]), Side(tri.Nodes[1]), Side(tri.Nodes[2])};
    const int zeros = (side[0] == 0) + (side[1] == 0) + (side[2] == 0);
    int exitEdge = -1, exitNode = -1;
    if (zeros == 0) {
      // The line leaves across the edge whose start is right of it and whose
      // end is left; it enters across the edge the other way round.
      for (int i = 0; i < 3; ++i)
        if (side[i] < 0 && side[TinNext(i)] > 0) exitEdge = i;
      if (exitEdge < 0) return in;  // the line misses the triangle
    } else if (zeros == 1) {
      const int i = side[0] == 0 ? 0 : (side[1] == 0 ? 1 : 2);
      if (side[TinNext(i)] < 0 && side[TinPrev(i)] > 0) {
        exitEdge = TinNext(i);  // in through the node, out across the opposite edge
      } else {
        exitNode = i;  // in across the opposite edge and out through the node, or touching it only there
      }
    } else if (zeros == 2) {
      // Along an edge: the triangle left of the segment is the one walked.
      const int k = side[0] != 0 ? 0 : (side[1] != 0 ? 1 : 2);
      if (side[k] < 0 && tri.Twins[TinNext(k)] >= 0) {
        t = TinTriangleOf(tri.Twins[TinNext(k)]);
        continue;
      }
      const int a = TinNext(k), b = TinPrev(k);
      exitNode = NodeAt(tri.Nodes[a]) > NodeAt(tri.Nodes[b]) ? a : b;
    } else {
      return in;  // a triangle without area
    }
    double out = exitEdge >= 0 ? EdgeAt(tri.Nodes[exitEdge], tri.Nodes[TinNext(exitEdge)]) : NodeAt(tri.Nodes[exitNode]);
    out = std::max(out, in);
    if (out >= 1) {
      Report(t, in, 1);
      return 1;
    }
    Report(t, in, out);
    const int32_t next = exitEdge >= 0 ? (tri.Twins[exitEdge] < 0 ? -1 : TinTriangleOf(tri.Twins[exitEdge]))
                                       : Pivot(t, tri.Nodes[exitNode]);
    if (next < 0) return out;
    t = next;
    in = out;
  }
  return in;
}

}  // namespace LineWalkImpl

void WalkLine(const TTinMesh& Mesh, std::span<const TCoOrd> Nodes, const TCoOrd& Start, const TCoOrd& End,
              int32_t StartTriangle, std::vector<TLineStep>& Steps, const TTriangleLocator* Locator) {
  Steps.clear();
  if (Start.x == End.x && Start.y == End.y) {
    if (StartTriangle >= 0) Steps.push_back({StartTriangle, 0, 0});
    return;
  }
  LineWalkImpl::TWalker walker(Mesh, Nodes, Start, End, Steps);
  int32_t t = StartTriangle;
  double at = 0;
  const auto enter = [&](double From) {
    if (!Locator) return false;
    const TLocatorHit hit = Locator->FirstAlong(Start, End, From);
    t = hit.Triangle, at = hit.At;
    return t >= 0;
  };
  if (t < 0 && !enter(0)) return;
  for (int32_t walks = 0; walks <= Mesh.TriangleCount(); ++walks) {
    const std::size_t before = Steps.size();
    const double left = walker.Walk(t, at);
    if (left >= 1) return;
    // No step at all: the triangle found by the locator's rounding only
    // grazes the line; look on from a hair further.
    const double from = Steps.size() == before && left <= at ? at + 1e-9 : left;
    if (!enter(from)) return;
  }
}
