// The state an advancing front keeps between and within its generations:
// the front edges of one generation with its front nodes, the nodes where
// the front line breaks off, and the outer edges where the front met ground
// it may not enter. Deposition fronts also walk along a front, cut pieces out
// of it and ask whether the straight line from a source to a node crosses the
// outer boundary collected so far.
//
// Two node counters belong to these classes: TNode3D::EdgeConnections counts
// the live front edges of a node (an edge adds itself to both nodes when
// made and takes itself off when freed, in whatever list it is held), and
// RunData().BoundaryConnections lists the nodes joined to a node by live
// outer edges. Freeing a generation's list sets each of its front nodes back
// to rsNone.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "geometry/Edge.h"

class TNode3D;
struct TCoOrd;

// A front edge: two nodes of the surface, counted on both while it lives.
class TEdgeFront : public TEdge {
 public:
  TEdgeFront(TNode3D* Node1, TNode3D* Node2);
  ~TEdgeFront() override;
  TEdgeFront(const TEdgeFront&) = delete;
  TEdgeFront& operator=(const TEdgeFront&) = delete;
};

enum TConnectionType : uint8_t { ctBoundary, ctConnection };

// An outer edge: a side of an entered triangle whose nodes the front refused
// (ctBoundary: both; ctConnection: one). Each node lists the other among its
// boundary connections while the edge lives.
class TEdgeConnection : public TEdge {
 public:
  TEdgeConnection(TConnectionType AConnectionType, TNode3D* Node1, TNode3D* Node2);
  ~TEdgeConnection() override;
  TEdgeConnection(const TEdgeConnection&) = delete;
  TEdgeConnection& operator=(const TEdgeConnection&) = delete;

  // Whether the plan segment StartNode -> EndNode crosses this edge: never
  // when one of the edge's nodes is a secondary source of StartNode; else
  // the segment's ends lie on different sides of the edge's line and the
  // edge's nodes on different sides of the segment's line, the side test
  // within 1e-5 and "on the line" a side of its own.
  bool Intersection(const TNode3D* StartNode, const TNode3D* EndNode) const;

  TConnectionType ConnectionType;
};

// The front nodes of a generation: each node once, in order of arrival.
// Membership is hashed, so a flood that lists every node of a large terrain
// stays linear.
class TFrontNodes {
 public:
  int Count() const { return static_cast<int>(FNodes.size()); }
  TNode3D* operator[](int Index) const { return FNodes[static_cast<std::size_t>(Index)]; }
  const std::vector<TNode3D*>& Nodes() const { return FNodes; }
  bool Contains(const TNode3D* Node) const { return FMembers.count(Node) != 0; }
  // Appends the node unless it is already held; whether it was appended.
  bool Add(TNode3D* Node);
  // Takes the node out (nothing when it is not held).
  void Remove(const TNode3D* Node);
  // The edge's first node, then its second.
  void AddEdgeNodes(const TEdge& Edge);
  // Every node's RunData().SqrOffset := its squared plan distance to
  // CoOrd, formed in double precision and rounded to single.
  void SetSqrMinRaduis(const TCoOrd& CoOrd);
  // The smallest SqrOffset of the nodes (from +infinity); 0 for two nodes
  // or fewer.
  double OffsetRadius() const;
  // r := OffsetRadius; a node with SqrOffset <= 1.1 r becomes rsFront, any
  // other rsSuspended.
  void SetNodeStatus();
  // Every node becomes rsFront.
  void Validate();
  // Every node becomes rsNone.
  void Release();

 private:
  std::vector<TNode3D*> FNodes;
  std::unordered_set<const TNode3D*> FMembers;
};

// A node where a chain of front edges ends, with the edge that ends there.
// Neither is owned.
class TBoundaryData {
 public:
  TBoundaryData(TNode3D* ANode, TEdgeFront* AEdge) : FNode(ANode), FEdge(AEdge) {}
  TNode3D* Node() const { return FNode; }
  TEdgeFront* Edge() const { return FEdge; }

 private:
  TNode3D* FNode;
  TEdgeFront* FEdge;
};

class TBoundaryDataList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TBoundaryData* operator[](int Index) const { return FItems[static_cast<std::size_t>(Index)].get(); }
  void AddData(TNode3D* Node, TEdgeFront* Edge);
  // Frees the first entry of Node; nothing when there is none.
  void CullBoundaryNode(const TNode3D* Node);
  // The entry at Index leaves the list; the caller takes it over.
  std::unique_ptr<TBoundaryData> Take(int Index);

 private:
  std::vector<std::unique_ptr<TBoundaryData>> FItems;
};

// Owned outer edges in order.
class TFrontBoundaries {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TEdgeConnection* operator[](int Index) const { return FItems[static_cast<std::size_t>(Index)].get(); }
  TEdgeConnection* Add(std::unique_ptr<TEdgeConnection> Edge);
  // Every edge of Source joins the end of this list in order; Source ends
  // empty.
  void TakeAll(TFrontBoundaries& Source);
  // From the first edge on: a ctConnection edge with a hanging node is
  // freed (which changes its nodes' counts before the next edge is judged);
  // every other edge stays.
  void CullHangingEdges();
  // Some edge, in order, reports Intersection; False for none.
  bool Intersection(const TNode3D* StartNode, const TNode3D* EndNode) const;
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TEdgeConnection>> FItems;
};

// The edges of one generation, owned, with its front nodes, its open-edge
// nodes and the outer edges met while it was built.
class TListEdgeFront {
 public:
  TListEdgeFront() = default;
  // The outer edges and boundary entries go, every front node falls back to
  // rsNone, then the edges are freed.
  ~TListEdgeFront();
  TListEdgeFront(const TListEdgeFront&) = delete;
  TListEdgeFront& operator=(const TListEdgeFront&) = delete;

  int Count() const { return static_cast<int>(FEdges.size()); }
  TEdgeFront* operator[](int Index) const { return FEdges[static_cast<std::size_t>(Index)].get(); }
  // Appends an edge (the list owns it).
  TEdgeFront* Add(std::unique_ptr<TEdgeFront> Edge);
  TEdgeFront* Add(TNode3D* Node1, TNode3D* Node2) { return Add(std::make_unique<TEdgeFront>(Node1, Node2)); }
  // For every edge in order, its first node then its second: a node that
  // ends a chain (EdgeConnections 1) is listed in BoundaryNodes with the
  // edge.
  void AddBoundaryNodes();
  void AddEdgeNodes(const TEdgeFront& Edge) { FrontNodes.AddEdgeNodes(Edge); }
  void AddOuterEdge(TConnectionType ConnectionType, TNode3D* Node1, TNode3D* Node2);
  // The first edge with Node at either end; nullptr when none.
  TEdgeFront* GetConnectedEdge(const TNode3D* Node) const;
  // More than one front node.
  bool HasNodes() const { return FrontNodes.Count() > 1; }
  // Edge leaves the list, its two nodes leave FrontNodes, and the caller
  // takes the edge over; nullptr when the list does not hold it.
  std::unique_ptr<TEdgeFront> Remove(const TEdgeFront* Edge);
  // FrontNodes' squared offsets from CoOrd; then, with 4 edges or more,
  // FrontNodes.SetNodeStatus and True; else False with no run state changed.
  bool SetNodeStatus(const TCoOrd& CoOrd);

  TBoundaryDataList BoundaryNodes;
  TFrontNodes FrontNodes;
  TFrontBoundaries OuterBoundaryEdges;

 private:
  std::vector<std::unique_ptr<TEdgeFront>> FEdges;
};
