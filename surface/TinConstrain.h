// Constraining a mesh to segments between its nodes by diagonal swaps, the
// way the terrain forces break lines into its triangulation: no node is
// added or removed, and a segment is honoured when it becomes a chain of
// mesh edges (split at every node lying exactly on it). The edges of an
// honoured segment are marked constrained, so that later segments, swaps
// and insertions leave them in place; a segment that would have to undo
// one is reported instead. No pass restores the Delaunay property
// afterwards: the triangles beside a segment keep the shapes the swaps gave.
//
// Cost: a walk from the segment's first node across the edges it crosses,
// then swaps of those edges (each re-queued while its new diagonal still
// crosses); proportional to what the segment crosses, not to the mesh.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/Vars.h"
#include "surface/TinMesh.h"

enum TConstrainStatus : uint8_t {
  csHonoured,           // the segment is a chain of mesh edges
  csNodeNotInMesh,      // an end is no node of the mesh (not inserted, or out of range)
  csLeavesMesh,         // the segment passes outside the mesh (a hole, a bay of the boundary)
  csCrossesConstraint,  // it crosses a segment constrained before
  csNotSwappable        // the crossing edges could not all be swapped away
};

struct TSegmentReport {
  int32_t Segment;  // index in the list given
  TConstrainStatus Status;
};

// Constrains the segment between nodes From and To. Where it passes through
// other nodes its pieces are constrained one after another, from From; when
// a piece fails, the pieces before it stay constrained.
TConstrainStatus ConstrainSegment(TTinMesh& Mesh, std::span<const TCoOrd> Nodes, int32_t From, int32_t To);

// Marks the edges of the segment From - To constrained where the mesh
// follows it already (a chain of edges through the nodes lying exactly on
// it), swapping nothing: the marks of a segment constrained before, made
// again on a mesh rebuilt from the triangles. csHonoured when the whole
// segment is marked; otherwise the pieces from From up to the one that is
// not an edge stay marked and csNotSwappable (or the status of a node not
// in the mesh, or of a segment leaving it) tells why.
TConstrainStatus MarkSegment(TTinMesh& Mesh, std::span<const TCoOrd> Nodes, int32_t From, int32_t To);

// Every segment in list order; the reports of those not honoured, in order.
std::vector<TSegmentReport> ConstrainSegments(TTinMesh& Mesh, std::span<const TCoOrd> Nodes,
                                              std::span<const std::array<int32_t, 2>> Segments);
