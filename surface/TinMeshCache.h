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
#include <span>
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
  // The same for these triangles, rewritten or appended by an insertion or
  // swaps: what is known of their edges follows them.
  void Rewritten(std::span<const int32_t> Triangles);

  // Whether the mesh covers one convex region exactly once (a disk whose
  // outline is one convex loop, every triangle counter-clockwise and linked
  // to its neighbours): then no two triangles overlap, and a point a walk
  // cannot reach lies outside every triangle. Worked out on the first
  // question (one pass over the triangles); insertions, swaps and
  // constraints keep it.
  bool CoversConvexRegion() const;
  // A mesh triangle near P to start a walk from: one that a node in the
  // cell of P uses (cells about two nodes in size; a cell without a node
  // takes a neighbour's), -1 for a mesh without triangles. The cells are
  // made on the first question.
  int32_t StartNear(const TCoOrd& P) const;
  // A triangle at P (a node just inserted there): later walks to points
  // near P start from it.
  void NoteStart(const TCoOrd& P, int32_t Triangle);
  // The point index's answer for P (the lowest triangle holding it inside
  // by the plan test, else the lowest holding it on its boundary, -1 for
  // none) on a mesh covering a convex region once, given Walked, the
  // triangle a walk to P ended in. Only triangles within the plan test's
  // reach of P can hold it (its tolerance over the mesh's shortest edge):
  // those are searched from Walked across edges. -2 when more than Limit
  // triangles lie that near (a fan of slivers): the index answers then.
  int32_t LocateNear(const TCoOrd& P, int32_t Walked, std::size_t Limit = 256) const;
  // Whether P lies farther from the line of the mesh's half-edge HalfEdge
  // than the plan test reaches (see LocateNear).
  bool BeyondReach(const TCoOrd& P, int32_t HalfEdge) const;

  // The room the arrays below are given for a series of insertions (each
  // adds a node and two triangles) over Count items: an array that grows
  // copies itself whole, at survey scale tens of MiB of fresh memory in one
  // step. Room not written takes no memory.
  static std::size_t WithRoom(std::size_t Count);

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

  // CoversConvexRegion: 0 not yet known, 1 yes, 2 no.
  mutable std::atomic<uint8_t> FConvexRegion{0};
  // The mesh's shortest edge in plan, -1 until first asked for. An
  // insertion makes no edge shorter than the coincidence tolerance allows.
  mutable std::atomic<double> FShortestEdge{-1};
  double ShortestEdge() const;
  // How far from P a triangle holding it by the plan test can lie.
  double Reach(const TCoOrd& P) const;
  bool WorkOutConvexRegion() const;
  // The start cells: one triangle index per cell, rows along x.
  struct TStartCells {
    double X0 = 0, Y0 = 0, InvCell = 0;
    int32_t Columns = 0, Rows = 0;
    std::vector<int32_t> Triangles;
    std::size_t Cell(const TCoOrd& P) const;
  };
  mutable TStartCells FStarts;
  mutable std::atomic<bool> FStartsBuilt{false};
  void BuildStarts() const;
  // What a new mesh starts without: the own index, the start cells, the
  // convex-region answer.
  void Reset();
};
