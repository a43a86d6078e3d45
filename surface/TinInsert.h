// Insertion of one node into an existing mesh (the cavity step the terrain
// uses to add, merge and refine nodes without triangulating again): the
// triangles whose circle holds the node and that it sees whole, connected
// to the triangle holding it, are replaced by a fan round the node. On a
// Delaunay mesh this keeps it Delaunay; on an edited mesh it never makes a
// triangle of negative or no area. The cavity does not cross constrained
// edges; a node on a constrained edge splits it into two constrained edges.
//
// A node outside the mesh is not inserted (the mesh's boundary is kept), nor
// is one within the coincidence tolerance (1e-4 in x and y) of a node of
// the triangles round it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/Vars.h"
#include "surface/TinMesh.h"

enum TInsertStatus : uint8_t {
  isInserted,
  isCoincident,  // within the tolerance of the node named in Coincident
  isOutside,     // in no triangle of the mesh
  isInvalid      // no such node, a node the mesh uses already, or no position within the coordinate range
};

struct TInsertResult {
  TInsertStatus Status = isInvalid;
  int32_t Coincident = -1;
  // The triangles of the fan: first those of the cavity, rewritten in their
  // places, then those appended to the mesh. Empty unless inserted.
  std::vector<int32_t> Triangles;
};

// Inserts node Node of Nodes (the mesh's node array, which may have grown
// since the mesh was made) into the mesh. StartTriangle is a triangle that
// holds the node or lies near it (the locator's answer, say): the node is
// found from there by a walk across neighbours.
TInsertResult InsertNode(TTinMesh& Mesh, std::span<const TCoOrd> Nodes, int32_t Node, int32_t StartTriangle);

// The triangle holding P (inside, or on its boundary) by a walk from Start
// across the edges P lies right of (exact predicates); -1 when the walk must
// leave the mesh (P outside it, or beyond a bay or hole), with Exit, when
// given, the half-edge of the mesh's boundary it would leave by. The first
// edge tried turns with each step, so the walk ends on any mesh.
int32_t WalkToPoint(const TTinMesh& Mesh, std::span<const TCoOrd> Nodes, const TCoOrd& P, int32_t Start,
                    int32_t* Exit = nullptr);

// What InsertNode would do with a node at P, without changing the mesh:
// isInserted with the triangle holding P as the only entry of Triangles,
// isCoincident with the node, isOutside, or isInvalid for a position that
// is not finite. Lets a caller test a position before it makes the node.
TInsertResult ProbeInsertion(const TTinMesh& Mesh, std::span<const TCoOrd> Nodes, const TCoOrd& P, int32_t StartTriangle);
