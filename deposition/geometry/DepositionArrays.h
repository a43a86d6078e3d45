// The deposition surface in flat arrays, beside its objects. A node run
// walks triangles node by node and reads a few numbers of each (a corner's
// position and elevation, a triangle's corners, whether it is a barrier);
// through the objects every step chases pointers across cache lines and a
// node's triangle links are filtered by kind. A run copies what the walk
// reads into arrays indexed by list position (node j of the node list,
// triangle k of the triangle list), with indices in place of pointers, and
// runs the beach there (NodeRunArrays.h). The objects stay the model: node
// elevations go back to them when something else reads them (a pond, the
// views, the result file), and the arrays take the objects' elevations again
// where something else changed them.
//
// A node's triangles keep the order of the node's own links, and only its
// surface triangles count, as the fronts on the objects see them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

class TElementSurface;
class TListElementSurface;
class TListNode3D;
class TNode3D;

class TDepositionArrays {
 public:
  TDepositionArrays() = default;
  // The arrays' room is left for the next arrays made (DepositionArrays.cpp).
  ~TDepositionArrays();
  TDepositionArrays(const TDepositionArrays&) = delete;
  TDepositionArrays& operator=(const TDepositionArrays&) = delete;

  // The nodes of Nodes and the triangles of Elements as they stand. A
  // triangle a node links to outside Elements joins the arrays after the
  // list's triangles; a corner outside Nodes after the list's nodes.
  void Load(TListNode3D& Nodes, TListElementSurface& Elements);
  // The arrays kept from an earlier Load made to stand for the lists as
  // they are now, at the cost of one pass over the nodes: only the
  // elevations are read again while the triangle list has not changed
  // since (its change stamp, which every edit of its triangles or of the
  // nodes' plan positions moves on), the node list holds the same nodes in
  // the same places at the same plan positions, and no triangle or node
  // came in from outside the lists. Anything else, and the arrays are
  // loaded again. Elevations are written directly on the nodes in many
  // places (a run, a reset to pre-run elevations, a merge), so they are
  // always read again. Answers whether the arrays were kept.
  bool Refresh(TListNode3D& Nodes, TListElementSurface& Elements);
  void Clear();
  bool Loaded() const { return FLoaded; }

  int32_t NodeCount() const { return static_cast<int32_t>(NodeObjects.size()); }
  int32_t TriangleCount() const { return static_cast<int32_t>(TriangleObjects.size()); }
  // The triangles of the list (the first ones); the rest came through node
  // links.
  int32_t ListTriangleCount() const { return FListTriangles; }
  // -1 for a node (triangle) the arrays do not hold. Found whatever became
  // of the objects' numbers (DataIndex) since Load.
  int32_t NodeIndex(const TNode3D* Node) const;
  int32_t TriangleIndex(const TElementSurface* Element) const;
  // Each listed triangle's plan area (TElement2D::Area2D of its corners;
  // 0 for one with a corner missing), worked out the first time it is
  // asked for after a Load (the nodes never move in plan while the arrays
  // are kept).
  const std::vector<double>& PlanAreas();
  // Their sum, added in list order, worked out once with them.
  double PlanAreaTotal();
  // Each node's share of the listed triangles' plan areas: a third of the
  // area of each listed triangle it is a corner of (once a corner), worked
  // out the first time it is asked for after a Load. The prisms between two
  // elevations of every node, triangle by triangle (each triangle's plan
  // area times the mean of its corners' rises), add up to the sum over the
  // nodes of each node's rise times its share.
  const std::vector<double>& NodeShares();
  // Node N's triangles in the order of its links.
  std::span<const int32_t> NodeTriangles(int32_t N) const {
    return {Triangles.data() + First[static_cast<std::size_t>(N)],
            static_cast<std::size_t>(First[static_cast<std::size_t>(N) + 1] - First[static_cast<std::size_t>(N)])};
  }

  // Plan positions and elevations, by node, as loaded; a node run over
  // the arrays keeps its own from then on. A deposition run keeps the
  // elevations here to those it writes back to the node objects (its raise
  // area is read off them).
  std::vector<double> X, Y, Z;
  std::vector<TNode3D*> NodeObjects;
  // Corners, by triangle, in the triangle's node order.
  std::vector<std::array<int32_t, 3>> Corners;
  std::vector<TElementSurface*> TriangleObjects;
  // Node N's triangles are Triangles[First[N] .. First[N + 1]).
  std::vector<int32_t> First;
  std::vector<int32_t> Triangles;

  // Room a run over the arrays keeps between runs (its triangle marks and
  // lists): taken by the run while it holds the arrays and given back when
  // it lets go, so that a run over a survey-scale terrain does not take it
  // afresh from the system each time.
  struct TRunRoom {
    std::vector<uint8_t> Marks;
    std::vector<int32_t> Raise, Pending, Written, Lifted;
    std::vector<double> Lift, Values;
  };
  TRunRoom RunRoom;

 private:
  // Room left by arrays that went: taken by the next Load when it has none
  // of its own.
  struct TSpare;
  static TSpare& Spare();
  void TakeSpare();
  void GiveSpare() noexcept;

  // By the object's number, or the identities filed at Load; -1 when
  // neither leads to it.
  int32_t NodeByNumber(const TNode3D* Node) const;
  int32_t TriangleByNumber(const TElementSurface* Element) const;
  void BuildNodeIndex() const;
  int32_t AddNode(TNode3D* Node);
  int32_t AddTriangle(TElementSurface* Element);
  // First and Triangles, once the corners are loaded: from the corners
  // when every node's links name the same triangles in the same order
  // (False, nothing filed, otherwise), or from the links themselves.
  bool FileNodeTrianglesByCorners();
  void FileNodeTrianglesByLinks();

  bool FLoaded = false;
  int32_t FListTriangles = 0;
  // What Load read: the lists and the triangle list's stamp then.
  const TListNode3D* FNodeList = nullptr;
  const TListElementSurface* FElementList = nullptr;
  int32_t FListNodes = 0;
  uint64_t FStamp = 0;
  // Every node by identity (made on the first node whose number does not
  // lead to it, under the lock; nodes added at Load are filed as added),
  // and the triangles whose list position does not lead to them.
  mutable std::unordered_map<const TNode3D*, int32_t> FNodeIndex;
  mutable std::mutex FNodeIndexLock;
  mutable std::atomic<bool> FNodeIndexBuilt = false;
  std::unordered_map<const TElementSurface*, int32_t> FTriangleIndex;
  // Load's scratch, kept with the room.
  std::vector<uint8_t> FForeign;
  std::vector<int32_t> FFiling;
  // PlanAreas, empty until asked for, and their sum (-1 until asked for).
  std::vector<double> FPlanAreas;
  double FPlanAreaTotal = -1;
  // NodeShares, empty until asked for.
  std::vector<double> FNodeShares;
};
