// The Delaunay triangulation of a node array: the counter-clockwise
// triangles over the convex hull of the distinct nodes, as an index mesh
// over the input, and every node that was not inserted with the reason.
//
// Exact: the orientation and in-circle tests are the robust predicates, and
// the hull is closed by a symbolic vertex at infinity rather than by far
// super nodes, so nodes on the hull or on the box of the set (the corners of
// a square) are used like any other. Where four or more nodes lie on one
// circle, one of the valid diagonals is taken.
//
// Nodes coincide when x and y each differ by at most 1e-4 (the terrain's
// coincidence tolerance); of coincident nodes the first inserted is used and
// the others are reported with it. Exact duplicates keep the lowest index.
//
// The inside: nodes are inserted in a biased randomised order (rounds of
// growing size, each round along a Hilbert curve), each located by walking
// from the last new triangle, its cavity re-triangulated (Bowyer-Watson) in
// the index mesh. Single-threaded; the order depends on the node values
// only, so the same input always gives the same triangles.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/Vars.h"
#include "surface/TinMesh.h"

enum TNotInsertedReason : uint8_t {
  nrCoincident,  // within 1e-4 in x and y of the node named in Coincident
  nrInvalid,     // x or y not a finite number within the coordinate range (MaxCoOrdValue)
  nrCollinear    // every valid node lies on one line (or fewer than three are distinct): no triangle
};

struct TNotInserted {
  int32_t Node;
  TNotInsertedReason Reason;
  int32_t Coincident;  // the inserted node it coincides with, -1 for the other reasons
};

struct TDelaunayResult {
  TTinMesh Mesh;
  // In ascending node order.
  std::vector<TNotInserted> NotInserted;
  // Only from TriangulateInOrder: mesh node s is input node Order[s].
  TTinArray<int32_t> Order;
};

// The coincidence tolerance of terrain nodes, per axis.
inline constexpr double NodeCoincidence = 1e-4;

inline bool NodesCoincide(const TCoOrd& A, const TCoOrd& B) {
  return std::fabs(A.x - B.x) <= NodeCoincidence && std::fabs(A.y - B.y) <= NodeCoincidence;
}

// Told now and then how many of the nodes have been inserted.
using TTriangulateProgress = std::function<void(std::size_t Inserted, std::size_t Total)>;

// Triangulates the plan positions of Nodes (z is not read).
TDelaunayResult Triangulate(std::span<const TCoOrd> Nodes, const TTriangulateProgress& Progress = {});
// The same triangles, in the same order, their nodes numbered by insertion
// position instead: mesh node s (NodeTriangles too) is input node Order[s].
// Order holds every node the kernel took up, in insertion order: the
// inserted ones and those coincident with one (which no triangle uses); not
// the invalid ones. Neighbouring triangles then have nearby node numbers,
// so a caller that makes objects for every triangle reads its per-node
// arrays in this order with few cache misses.
TDelaunayResult TriangulateInOrder(std::span<const TCoOrd> Nodes, const TTriangulateProgress& Progress = {});
