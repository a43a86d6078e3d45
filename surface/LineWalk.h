// Line walks: the triangles of a mesh that a plan segment passes through,
// in order along it, with the parameters where it enters and leaves each.
// The walk goes from triangle to neighbour, deciding each step with the
// robust orientation test, so it costs what the segment crosses, not the
// size of the mesh.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/Vars.h"
#include "surface/TinMesh.h"

class TTriangleLocator;

// One triangle of a walk and the piece of the segment in it: from
// Start + Enter (End - Start) to Start + Leave (End - Start), 0 <= Enter <=
// Leave <= 1.
struct TLineStep {
  int32_t Triangle;
  double Enter, Leave;
};

// The point at parameter At along Start -> End (z along the segment too).
inline TCoOrd LinePoint(const TCoOrd& Start, const TCoOrd& End, double At) {
  return {Start.x + At * (End.x - Start.x), Start.y + At * (End.y - Start.y), Start.z + At * (End.z - Start.z)};
}

// Fills Steps with the triangles the segment Start -> End passes through:
// their pieces cover every part of the segment that lies in the mesh, in
// order, each of positive length. Where the segment runs along an edge the
// triangle on its left is taken (the one on the right where the edge is on
// the boundary); a triangle the segment only touches at a node is left out.
// A segment of no length gives the start triangle alone.
//
// StartTriangle holds Start (inside or on its boundary), e.g. from the
// locator. When it is -1, or the segment leaves the mesh (past its boundary
// or through a hole) and comes back, Locator (built over the same triangles)
// finds where it enters; without a locator the walk ends where the segment
// first leaves the mesh. Nodes are the mesh's nodes; z is not read.
void WalkLine(const TTinMesh& Mesh, std::span<const TCoOrd> Nodes, const TCoOrd& Start, const TCoOrd& End,
              int32_t StartTriangle, std::vector<TLineStep>& Steps, const TTriangleLocator* Locator = nullptr);
