// The node-validated flood (TFrontNodesProcess with the test z <= level) on
// flat arrays beside the terrain's objects. The flood on the objects keeps
// its state in hashed sets, edge objects and per-triangle status records;
// here the state a flood reads back is a few stamps per node and triangle,
// indexed by the objects' numbers (DataIndex, their list positions in a
// numbered list), and nothing is allocated per node or triangle. The first
// object to show a number in a flood holds it for that flood; another
// showing the same number, or none in range, is numbered after the lists. The walk itself is the objects' one: the same generations,
// the same node states written to the nodes (so released nodes are
// re-activated as there), the same triangles in the same order, the same
// callbacks at the same moments. The triangle order decides the volume sums
// and the plane's stored boundary, so this order is the contract.
//
// Left out because no flood result reads them: the front and outer edge
// objects (their node counters end where they began), the boundary nodes
// and the carried suspended edges (a flood suspends no node).
//
// Stamps rather than cleared marks: each flood and each generation list
// takes a new number, so a flood costs what it reaches, not the terrain's
// size, and the arrays serve flood after flood (each thread keeps its own).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "core/Vars.h"

class TElementSurface;
class TListElementSurface;
class TListNode3D;
class TNodeContainer;
class TNode3D;

class TFloodArrays {
 public:
  using TElementValid = std::function<bool(TElementSurface* Element)>;
  using TElementEvent = std::function<void(TElementSurface* Element)>;

  // Floods from Seed through the nodes at or below MaxElevation as the
  // object flood does: Process gets every triangle reached, in order (the
  // seed first, and again if the walk enters it). The node run states end
  // as there (every listed node rsNone, the root as it was); each corner of
  // an entered triangle gets the last front node that entered one of its
  // triangles as ProcessorNode, written when the flood ends (callbacks do
  // not see it yet). Triangle statuses are read for barriers, never made or
  // written. Nodes and Elements are the terrain's lists (their counts bound
  // the numbers); objects with numbers out of place are still flooded.
  void Flood(TListNode3D& Nodes, TListElementSurface& Elements, TElementSurface* Seed, double MaxElevation,
             const TElementValid& ElementValid, const TElementEvent& Process);

  // Each reached triangle's corners as indices into Nodes (each terrain
  // node once, in order of first use) after Flood; Corners three per
  // triangle in the order Triangles lists them.
  void CopyNodes(const std::vector<TElementSurface*>& Triangles, std::vector<TNode3D*>& Nodes,
                 std::vector<int32_t>& Corners);
  // CopyNodes one triangle at a time, during or after Flood (the same
  // numbering for the triangles in the same order), the nodes copied as
  // their coordinates: the corners are copied while the flood has them at
  // hand.
  void CopyTriangle(const TElementSurface* Triangle, std::vector<TCoOrd>& Nodes, std::vector<int32_t>& Corners);

  // The sides a boundary toggled triangle by triangle keeps, as slots
  // (3 t + k: side k of triangle t, from corner k to the next), in the
  // order it keeps them: a side named an odd number of times (either way
  // round) stays, as its last naming put it. Corners as CopyNodes gives
  // them, NodeCount nodes; a triangle whose Named entry is 0 names none.
  void ToggledSides(const std::vector<int32_t>& Corners, int32_t NodeCount, const std::vector<uint8_t>& Named,
                    std::vector<int32_t>& Slots);

  // The calling thread's arrays.
  static TFloodArrays& ForThread();

  // Room for a caller's results, kept between floods: the triangles
  // reached, and CopyNodes' nodes and corners.
  std::vector<TElementSurface*> Reached;
  std::vector<TNode3D*> Copies;
  std::vector<int32_t> Corners;
  std::vector<int32_t> Uses;
  std::vector<uint8_t> Named;
  std::vector<int32_t> Sides;
  // The size of the last plane copied on these arrays (triangles, nodes):
  // room the next copy reserves, as successive floods tend to reach alike.
  std::size_t LastTriangles = 0, LastNodes = 0;

 private:
  struct TList {
    std::vector<TNode3D*> Nodes;
    std::vector<int32_t> At;  // each node's number
    uint32_t Id = 0;
  };

  int32_t NodeIndex(TNode3D* Node);
  int32_t TriangleIndex(TElementSurface* Element);
  // NodeIndex and TriangleIndex for an object that does not hold its
  // number in this flood yet: it takes the number when free, else one
  // after the lists.
  int32_t NodeIndexChecked(TNode3D* Node);
  int32_t TriangleIndexChecked(TElementSurface* Element);
  // The triangle's index when the flood may enter it; -1 when not.
  int32_t ElementValid(TElementSurface* Element);
  void Prepare(TListNode3D& Nodes, TListElementSurface& Elements);
  uint32_t NewListId();
  // TFrontNodes::Add: once per list.
  void Add(TList& List, TNode3D* Node, int32_t At);
  bool NodeValid(const TNode3D* Node) const;
  // Nodes with their numbers (NodeIndex).
  void Activate(TNode3D* Node, int32_t At);
  void AddEdge(TNode3D* Node1, int32_t At1, TNode3D* Node2, int32_t At2, TList& List);
  // The walk from the front node numbered At into Element.
  void ProcessElement(int32_t At, TElementSurface* Element);
  void SeedElement(TElementSurface* Element);
  void Release(TList& List);
  // Each entered triangle's corners take, as ProcessorNode, the last node
  // that entered one of their triangles: kept in the node states during
  // the walk and written to the nodes when the flood ends.
  void WriteProcessors();
  // The walk's state of Node's triangles, their statuses and corners
  // fetched ahead of the walk reaching Node.
  void FetchTriangles(const TNode3D* Node);
  // The link as a surface triangle; nullptr when it is none.
  TElementSurface* AsTriangle(TNodeContainer* Link) const;

  double FLevel = 0;
  const TElementValid* FElementValid = nullptr;
  const TElementEvent* FProcess = nullptr;
  const std::type_info* FTriangleType = nullptr;
  // The triangle the walk entered last and its corners' numbers, for its
  // copy.
  const TElementSurface* FEntered = nullptr;
  int32_t FEnteredAt[3] = {0, 0, 0};

  // Per node, in one record of 32 bytes (one line holds two): the flood in
  // which Object took the number (another object showing it in that flood
  // is numbered after the lists); the ids of the (at most three) live
  // generation lists that hold it, slot id % 3; the copy made of it by
  // CopyNodes; and the number of the node that last entered one of its
  // triangles, its ProcessorNode to be. Copy and Processor are -1 from the
  // moment the node takes its number.
  struct alignas(32) TNodeState {
    TNode3D* Object = nullptr;
    uint32_t Checked = 0;
    std::array<uint32_t, 3> Listed{0, 0, 0};
    int32_t Copy = -1;
    int32_t Processor = -1;

    void Take(TNode3D* Node, uint32_t Flood) {
      Object = Node;
      Checked = Flood;
      Copy = -1;
      Processor = -1;
    }
  };
  static_assert(sizeof(TNodeState) == 32, "a node's state takes half a line");
  // The numbers of the nodes that have a processor, in order of the first.
  std::vector<int32_t> FProcessed;
  // Per triangle: as for nodes, and the flood that entered it.
  struct TTriangleState {
    const TElementSurface* Object = nullptr;
    uint32_t Checked = 0;
    uint32_t Entered = 0;
  };
  std::vector<TNodeState> FNodeState;
  std::vector<TTriangleState> FTriangleState;
  // Objects whose number does not lead to them, numbered after the lists.
  std::unordered_map<const TNode3D*, int32_t> FStrayNodes;
  std::unordered_map<const TElementSurface*, int32_t> FStrayTriangles;
  int32_t FNodeCount = 0, FTriangleCount = 0;
  uint32_t FFlood = 0, FLastList = 0;

  TList FPrevious, FCurrent, FNext;

  // ToggledSides' sides: by lower node a chain of (higher node, parity,
  // last slot).
  std::vector<int32_t> FSideHead, FSideNext, FSideOther, FSideLast;
  std::vector<uint8_t> FSideOdd, FSlotKept;
};
