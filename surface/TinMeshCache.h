// The index mesh of a triangle list, kept beside the list so that line
// walks, constraints and single insertions cost what they touch rather than
// the size of the TIN. Mesh triangle t is triangle t of the list; mesh node
// i is node i of the node list; the node positions are copied at the build.
//
// The triangle list builds it on the first question after an edit and drops
// it with its point index on every edit that goes through the list. The
// operations that edit the mesh and the triangles together (constraint,
// single insertion, triangulation) keep it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/Vars.h"
#include "surface/TinMesh.h"
#include "surface/TriangleLocator.h"

class TListData;
class TNode3D;

class TTinMeshCache {
 public:
  // The mesh of the list's triangles over the node list's nodes. A triangle
  // with a missing corner, a corner outside the node list, or no positive
  // area (exactly) is left out of the mesh's links: no walk enters it.
  void Build(const TListData& Elements, const TListData& NodeList);
  // The same from a mesh made over the node list as it stands (the
  // triangulation's), its triangles those of the list to come; CoOrds, when
  // not empty, are the nodes' positions in list order.
  void Adopt(TTinMesh&& AMesh, const TListData& NodeList, std::vector<TCoOrd>&& ACoOrds = {});
  // Nodes appended to the node list since the build join the node arrays,
  // without triangles; a list reordered since (sorted) is followed by
  // renumbering the mesh. False when the list no longer starts with the
  // nodes of the cache in some order (nodes left it): the caller rebuilds.
  bool Extend(const TListData& NodeList);
  // The mesh renumbered to the list's order of the cache's nodes (which
  // must fill its first places); False, nothing changed, when they do not.
  bool Renumber(const TListData& NodeList);

  // The mesh index of Node, -1 when it is none of the cache's nodes.
  int32_t IndexOf(const TNode3D* Node) const;
  // Whether the node has a triangle of the mesh.
  bool InMesh(int32_t Index) const { return Index >= 0 && Index < Mesh.NodeCount() && Mesh.NodeTriangles[Index] >= 0; }
  std::size_t MemoryBytes() const;
  // Whether Build left triangles out of the links.
  bool HasIsolated() const { return FHasIsolated; }
  // A point index over the mesh itself (the triangles left out hold no
  // point), for walks when HasIsolated; built on demand.
  const TTriangleLocator& OwnLocator() const;
  // The mesh's triangles changed: the own index goes.
  void Changed();

  TTinMesh Mesh;
  std::vector<TCoOrd> CoOrds;
  std::vector<TNode3D*> Nodes;
  // The surface's break lines are marked constrained on this mesh (a mesh
  // built from the triangles knows none of them); a constraint that drops
  // the marks clears it.
  bool BreakLinesMarked = false;

 private:
  // Node to index, made on the first node whose list position does not lead
  // to it (positions cleared by a numbering, say). The lock guards it and
  // the publishing of the own point index; it is never held across a
  // parallel loop.
  mutable std::unordered_map<const TNode3D*, int32_t> FIndex;
  mutable std::mutex FIndexLock;
  void CopyNodes(const TListData& NodeList, bool Positions = true);

  bool FHasIsolated = false;
  mutable TTriangleLocator FOwnLocator;
  mutable std::atomic<bool> FOwnLocatorBuilt{false};
};
