// The base of every element of the model: node slots over the 3D nodes of
// one node list, the box of the node coordinates, and what all elements
// share (centroid, extremes, membership and coincidence tests, node
// replacement, the stored form as node positions, the vertices for drawing).
// Line elements and edges, and the terrain's triangles, supply what depends
// on the shape.
//
// Operations that read node coordinates need a valid element (every slot
// holding a node); their callers test Valid first. AveElevation alone skips
// empty slots.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/IBoundary.h"
#include "geometry/Node3D.h"

class TListNode3D;

// The node lists elements are made over, each by a number: an element keeps
// its node list's number in 4 bytes its slots leave free, not an 8-byte
// address (a TIN of 10^7 nodes has 2 x 10^7 triangles, and all of a
// surface's share one list). A list keeps its number for the program's
// life, so a number always answers the address it was given for, as the
// address itself would; 0 is no list. Numbers are handed out under a lock,
// read without one.
namespace ElementNodeLists {
constexpr uint32_t ChunkBits = 12;
constexpr uint32_t ChunkSize = 1u << ChunkBits;
constexpr uint32_t MaxChunks = 4096;
// Chunk 0 is always there (its first entry is no list); the others are made
// as numbers reach them and never move.
extern TListNode3D** Chunks[MaxChunks];
// List's number, given on first sight; 0 for nullptr. More than
// MaxChunks x ChunkSize - 1 lists raise std::length_error.
uint32_t Number(TListNode3D* List);
inline TListNode3D* List(uint32_t Number) { return Chunks[Number >> ChunkBits][Number & (ChunkSize - 1)]; }
}  // namespace ElementNodeLists

class TElement : public TNodeContainer {
 public:
  TElement() = default;
  // Takes itself out of its nodes' element arrays.
  ~TElement() override;

  // --- The shape

  // The elevation at a plan position; the base answers CoOrd's own z.
  virtual float GetElevation(const TCoOrd& CoOrd) const { return static_cast<float>(CoOrd.z); }
  virtual double Area2D() const = 0;
  virtual int Dimensions() const = 0;
  virtual bool NodeCoincideWithElementNode(const TNode3D* ANode) const = 0;

  // --- Nodes and coordinates

  // At least one slot and none empty.
  virtual bool Valid() const;
  bool HasNodes() const { return Valid(); }
  // The box of the node coordinates (from +infinity to -infinity); the empty
  // box for an invalid element.
  virtual TLocationLimits GetLimits() const;
  // Refreshes the box an element keeps of its nodes (a line element's
  // Limits := GetLimits); nothing for one that forms it from its nodes
  // whenever it is read (a triangle: millions of them, 48 bytes each).
  virtual void SetLimits() {}
  // The mean of the node coordinates; NaN without slots.
  virtual TCoOrd Centroid() const;
  TCoOrd GetCoOrd() const override { return Centroid(); }
  // The mean z of the slots that hold nodes; NaN when none does.
  double AveElevation() const;
  // The least z; 0 without slots.
  double MinElevation() const;
  double MinX() const;
  double MinY() const;
  double MaxX() const;
  double MaxY() const;
  // Every node's z within [Min, Max].
  bool InElevationRange(double Min, double Max) const;
  TElevStatus ElevStatus(double Elevation) const { return TNode3DArrayHelper::ElevStatus(FNodes, Elevation); }
  // The node coordinates in slot order.
  virtual std::vector<TCoOrd> CoOrds() const;
  std::vector<TNode3D*> GetArrayNodes() const { return {FNodes.begin(), FNodes.end()}; }
  // Three Singles per node, in slot order; Vertices gives the same.
  std::vector<float> glCoOrds() const;
  std::vector<float> Vertices() const { return glCoOrds(); }

  // --- Membership and coincidence

  // The slot of Node; -1 when absent.
  int NodeIndex(const TNode3D* Node) const;
  // Node is in one of the slots.
  bool NodeInElement(const TNode3D* Node) const;
  // False for none, else every node is in the element.
  bool NodesInElement(std::span<TNode3D* const> Nodes) const;
  // Some node is marked.
  bool HasIDNode() const;
  // The first node whose x and y each agree with CoOrd's within Epsilon.
  TNode3D* CoincidentNode(const TCoOrd& CoOrd, double Epsilon) const;
  // Some node coincides with CoOrd in plan within 1e-4.
  bool NodeCoincident(const TCoOrd& CoOrd) const { return HasNodeCoOrd(CoOrd); }
  // At least one node is inside or on the boundary.
  bool NodeInBoundary(const IBoundary& Boundary) const;
  // Element's plan box lies within this element's, edges included.
  bool BoxContained(const TElement& Element) const;
  // False for nullptr; otherwise the boxes overlap (edges included) on each
  // of the first CoOrdPlanes axes (x, y, z).
  bool ElementsInSameArea(const TElement* Element, int CoOrdPlanes) const;
  // Every slot holding OldNode takes NewNode; element links are not changed.
  void ReplaceNode(const TNode3D* OldNode, TNode3D* NewNode);
  // True for a 3D node of the element.
  bool Dependent(const TData* Data) const override;
  QString GetText() const override { return QString(); }

  // --- Copy and store

  // Element takes this element's shape over the nodes of Nodes (by
  // position); each node learns of Element, whose limits are refreshed.
  // A position past the end of Nodes raises EArgumentOutOfRange.
  virtual void AssignTo(TListNode3D& Nodes, TElement& Element) const;
  using TNodeContainer::AssignTo;
  // The node count (Int32), then per slot the node's position (Int32, from
  // 1; 0 for an empty slot). A node found neither by its position nor in
  // NodeList raises EWriteError: the element could not be read back.
  // Reading puts positions 1 to the list's count straight into the slots
  // (nodes not told) and leaves others empty, then SetLimits.
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, std::span<TNode3D* const> NodeList);
  // As above over a node list; reading links each node through SetNode
  // (descendants tell the node) and leaves the limits alone.
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, TListNode3D* NodeList);
  using TNodeContainer::StreamData;

  TListNode3D* NodeList() const { return ElementNodeLists::List(FNodeListNumber); }
  void SetNodeList(TListNode3D* Value) { FNodeListNumber = ElementNodeLists::Number(Value); }
  // The next element of the owning list.
  TElement* Next() const { return AsElement(TData::Next()); }
  uint32_t DataKinds() const override { return TNodeContainer::DataKinds() | dkElement; }
  // Data as an element; nullptr when it is none (or nullptr).
  static TElement* AsElement(TData* Data) {
    return Data && Data->IsKind(dkElement) ? static_cast<TElement*>(Data) : nullptr;
  }

 private:
  // Declared first, so that it takes the 4 bytes after the slots.
  uint32_t FNodeListNumber = 0;

 protected:
  // The stored position of a slot's node: its position when NodeList holds
  // it there, else its place in NodeList found by search; Found is False
  // when it is in neither.
  static int StoredPosition(const TNode3D* Node, std::span<TNode3D* const> NodeList, bool& Found);
  static int StoredPosition(const TNode3D* Node, TListNode3D* NodeList, bool& Found);
  // Reads the count through SetNodeCount, checked against the bytes left.
  int ReadNodeCount(TStream& Stream);
};
