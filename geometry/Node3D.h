// The node the terrain model, node strings and the deposition run work with
// (TNode3D): a node that knows the elements it belongs to, carries a tag and
// a code, and holds the data of a deposition run. T2DNode is the same node
// shown and exchanged in plan only. TNodeContainer is the base of every
// element: a drawable item holding slots of 3D nodes. TNode3DArrayHelper
// works on arrays of 3D nodes (elements, strings, node lists).
//
// An element's slots and a node's element array refer to objects owned
// elsewhere and never free them. A node takes itself out of its elements'
// slots when it is destroyed, and an element takes itself out of its nodes'
// element arrays, so neither is left pointing at the other.
#pragma once

#include <QString>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "core/BlockPool.h"
#include "core/IntervalShading.h"
#include "geometry/Node.h"
#include "geometry/NodeLinks.h"
#include "geometry/Vectors.h"

class TNode3D;
class TNodeContainer;
class TXMLVesk;

enum TNodeOptions : uint8_t { noToe, noCrest };
// Toe and crest marks.
class TNodeOptionsSet {
 public:
  constexpr TNodeOptionsSet() = default;
  constexpr TNodeOptionsSet(std::initializer_list<TNodeOptions> Values) {
    for (TNodeOptions v : Values) Include(v);
  }
  constexpr bool Contains(TNodeOptions v) const { return (FBits & Bit(v)) != 0; }
  constexpr void Include(TNodeOptions v) { FBits = static_cast<uint8_t>(FBits | Bit(v)); }
  constexpr void Exclude(TNodeOptions v) { FBits = static_cast<uint8_t>(FBits & ~Bit(v)); }
  constexpr bool Empty() const { return FBits == 0; }
  friend constexpr bool operator==(TNodeOptionsSet, TNodeOptionsSet) = default;

 private:
  static constexpr uint8_t Bit(TNodeOptions v) { return static_cast<uint8_t>(1u << v); }
  uint8_t FBits = 0;
};

enum TRunState : uint8_t { rsNone, rsSuspended, rsFront };

// An elevation a deposition front brought to a node.
struct TChainageElevationData {
  bool DataSet = false;
  double Chainage = 0;
  double Elevation = std::numeric_limits<double>::quiet_NaN();
  TNode3D* SourceNode = nullptr;  // not owned

  void Initialise() { Reset(std::numeric_limits<double>::quiet_NaN()); }
  void Reset(double AElevation) {
    DataSet = false;
    Chainage = 0;
    Elevation = AElevation;
    SourceNode = nullptr;
  }
  // Copies chainage, elevation and source and marks the record set,
  // whatever Data's own flag.
  void Assign(const TChainageElevationData& Data) {
    Chainage = Data.Chainage;
    Elevation = Data.Elevation;
    SourceNode = Data.SourceNode;
    DataSet = true;
  }
};

// The per-node data of one deposition run. Node references are not owned.
class TNodeDepositionData {
 public:
  // Working values to 0 (or none), FinalData and PreviousData to
  // AElevation; BoundaryConnections and SqrOffset are left as they are.
  void Reset(double AElevation);
  void AddEdgeConnection(TNode3D* Node) { BoundaryConnections.push_back(Node); }
  // Removes the first occurrence.
  void RemoveEdgeConnection(const TNode3D* Node);
  int BoundaryConnectionCount() const { return static_cast<int>(BoundaryConnections.size()); }
  double Delta() const { return FinalData.Elevation - Elevation; }
  bool ElevationIncrease() const { return FinalData.Elevation > Elevation; }

  std::vector<TNode3D*> BoundaryConnections;
  // The node's elevation at the start of the run.
  double Elevation = 0;
  TChainageElevationData FinalData;
  TNode3D* FrontSourceNode = nullptr;
  TChainageElevationData PreviousData;
  TNode3D* ProcessorNode = nullptr;
  std::vector<TNode3D*> SecondaryNodes;
  double SqrDistance = 0;
  double SqrOffset = 0;
};

class TNode3D : public TNode {
 public:
  VESK_BLOCK_ALLOCATED
  // The node's construction, then no run state, not suspended.
  TNode3D();
  explicit TNode3D(const TCoOrd& ACoOrd) : TNode3D() { CoOrd = ACoOrd; }
  // Clears this node from every slot of its elements that holds it.
  ~TNode3D() override;

  // --- Elements

  void AddElement(TNodeContainer* Element) { Elements.push_back(Element); }
  // Removes the first occurrence.
  void RemoveElement(const TNodeContainer* Element) {
    const auto found = std::find(Elements.begin(), Elements.end(), Element);
    if (found != Elements.end()) Elements.erase(found);
  }
  bool HasElement(const TNodeContainer* Element) const;
  bool HasElements() const { return !Elements.empty(); }
  bool IsListDefault() const override { return HasElements(); }
  // One of the node's elements holds Node.
  bool Connected(const TNode3D* Node) const;
  // One of the node's elements holds, for each coordinate, a node that
  // coincides with it in plan within 1e-4.
  bool HasElementCoOrds(std::span<const TCoOrd> CoOrds) const;
  // Marks every element of the node.
  void MarkElements();
  // Exactly one front edge uses the node.
  bool OpenEdge() const { return EdgeConnections == 1; }
  // The boundary-connection count is odd.
  bool Hanging() const { return (BoundaryConnections() & 1) != 0; }
  int BoundaryConnections() const { return HasRunData() ? ExtraIfAny()->RunData->BoundaryConnectionCount() : 0; }

  // --- Run data

  // Made with the node's first use of it.
  TNodeDepositionData& RunData();
  bool HasRunData() const { return ExtraIfAny() && ExtraIfAny()->RunData; }
  const TNodeDepositionData& RunData() const;
  // No run state, not on the outer boundary, run data reset to z.
  void InitialiseRunData();
  // z := Data's elevation; the final data moves to the previous data and
  // Data becomes the final data.
  void SetDepositionData(const TChainageElevationData& Data);
  // SetDepositionData and True when Data brings a numeric elevation above z;
  // otherwise False and nothing changes.
  bool UpdateRunData(const TChainageElevationData& Data);
  // z and the final elevation := the elevation at the start of the run.
  void ResetPreRunElevation();
  TCoOrd PreRunCoOrd() { return {CoOrd.x, CoOrd.y, RunData().Elevation}; }
  TCoOrd CoOrdElevationDelta() { return {CoOrd.x, CoOrd.y, CoOrd.z - RunData().Elevation}; }
  TCoOrd CoOrdPlaneDelta(double PlaneElevation) const { return {CoOrd.x, CoOrd.y, PlaneElevation - CoOrd.z}; }
  bool Inactive() const { return RunState != rsFront; }
  // elsNan for a NaN z, elsAbove when Elevation < z, elsBelow when
  // Elevation > z, else elsEqual.
  TElevStatus ElevStatus(double Elevation) const;

  // --- Geometry

  // The distance over the first Dimensions coordinates (x; x, y; x, y, z).
  double JoinDistance(int Dimensions, const TCoOrd& JoinCoOrd) const;
  // 0 for nullptr.
  double JoinDistance(int Dimensions, const TNode3D* Node) const;
  TJoinData Join(int Dimensions, const TNode3D* Node) const { return {JoinDistance(Dimensions, Node), JoinAngle(Node)}; }
  // The points of the plan line through CoOrd1 and CoOrd2 at plan distance
  // Dist from the node (none, or two), z interpolated along the line.
  std::vector<TCoOrd> CoOrdDistanceFromLine(double Dist, const TCoOrd& CoOrd1, const TCoOrd& CoOrd2) const;
  // (0, 0, 1) without elements; else the normalised sum of the elements'
  // normals.
  TVector3 Normal(int ValueIndex) const;
  TNormalColour glGetNormalColours(int ValueIndex, const TIntervalShading* IntervalData) const;

  // --- Text, clipboard, print and LandXML forms (four decimals). Export
  // files (ASCIIText, CSVText) always use "."; the clipboard text follows
  // the user's number settings, as pasted text is read with them.

  QString ASCIIText() const override;
  QString GetText() const override;
  QString CSVText() const override;
  // GetText's fields followed by CR LF.
  virtual QString ClipboardString() const;
  QStringList PrintText() const override;
  // The inherited paste (with the undo of the coordinate when asked), then
  // x, y and z from the front of Text; the first missing number ends it.
  TUndoPtr ClipboardPaste(bool GetUndo, QString& Text, const TOnUndo& OnUndo) override;
  // "y x z" with three decimals and "." (northing first, as LandXML orders
  // points).
  QString XMLCoOrd() const;
  // One "P" element: id the position in the list, the text XMLCoOrd.
  void XMLWrite(TXMLVesk& XML) const;

  // --- Copy and store

  // The node's copy, then tag and code.
  void AssignTo(IData* Data) override;
  // The node's stored form, then tag and code.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  // The list neighbours; nullptr where the link is no 3D node.
  TNode3D* Next() const { return AsNode3D(TData::Next()); }
  TNode3D* Previous() const { return AsNode3D(TData::Previous()); }
  uint32_t DataKinds() const override { return TNode::DataKinds() | dkNode3D; }
  // Data as a 3D node; nullptr when it is none (or nullptr).
  static TNode3D* AsNode3D(TData* Data) {
    return Data && Data->IsKind(dkNode3D) ? static_cast<TNode3D*>(Data) : nullptr;
  }

  // The code and tag, and one flag per selection slot (the 3D node list
  // hands out the slots): held in the node's block of rarely used data, made
  // with the first of them, and taking no room in the node.
  using TNodeExtraLink::Code;
  using TNodeExtraLink::Tag;
  using TNodeExtraLink::Selected;

  // Members are ordered so that a node of a TIN of millions leaves no gaps.
  // The elements that use the node, in the order they were added (12 bytes
  // at 4-byte alignment: with the small fields after it the node ends 4
  // bytes short of its alignment, which a derived node's own field fills).
  TElementLinks Elements;
  // The advancing-front edges of the run that use the node.
  int EdgeConnections = 0;
  bool OnOuterBoundary = false;
  TNodeOptionsSet Options;
  TRunState RunState = rsNone;
  bool Suspended = false;
  // The run data lives in the node's block of rarely used data (TNodeExtra):
  // only deposition runs use it.
};

// The node shown and exchanged in plan.
class T2DNode : public TNode3D {
 public:
  using TNode3D::TNode3D;
  QString ASCIIText() const override;
  QString CSVText() const override;
  // x, TAB, y, TAB, CR LF: an empty third column.
  QString ClipboardString() const override;
};

// An element's node slots, and its node count read and written as an int
// (FNodeCount) though held once, in the slots: writing it resizes the
// slots. A base of its own, so that the count (first, taking no room) and
// the slots share their address and the count reaches the slots without
// room of its own. 28 bytes at 4-byte alignment: they fill what the item's
// base leaves before the element's own 8-byte fields.
struct TNodeContainerSlots {
  class TCount {
   public:
    operator int() const { return static_cast<int>(Slots().FNodes.size()); }
    TCount& operator=(int Value) {
      Slots().FNodes.resize(static_cast<std::size_t>(std::max(Value, 0)));
      return *this;
    }
    TCount() = default;
    // Not copied: a copy would read some other object's slots (auto n = FNodeCount).
    TCount(const TCount&) = delete;
    TCount& operator=(const TCount&) = delete;

   private:
    // The first member of a standard-layout struct shares its address.
    TNodeContainerSlots& Slots() { return *reinterpret_cast<TNodeContainerSlots*>(this); }
    const TNodeContainerSlots& Slots() const { return *reinterpret_cast<const TNodeContainerSlots*>(this); }
  };

  [[no_unique_address]] TCount FNodeCount;
  TNodeSlots FNodes;
};

static_assert(std::is_standard_layout_v<TNodeContainerSlots> && sizeof(TNodeContainerSlots) == sizeof(TNodeSlots),
              "the count takes no room beside the slots");

class TNodeContainer : public TDataVisual, protected TNodeContainerSlots {
 public:
  VESK_BLOCK_ALLOCATED
  TNodeContainer() = default;

  int NodeCount() const { return FNodeCount; }
  // Changes the number of slots; each element kind says how.
  virtual void SetNodeCount(int Value) = 0;
  // The node in slot Index; nullptr past the last slot.
  virtual TNode3D* GetNode(int Index) const;
  // Past the last slot the slots grow to Index + 1 (new ones empty);
  // otherwise a node the slot held forgets this container. The new node is
  // not told: the caller adds the container to its elements.
  virtual void SetNode(int Index, TNode3D* Node);
  // (0, 0, 1) in the base.
  virtual TVector3 Normal(int ValueIndex) const;

  bool HasNode(const TNode3D* Node) const;
  // A node coincides with CoOrd in plan within 1e-4 (empty slots skipped).
  bool HasNodeCoOrd(const TCoOrd& CoOrd) const;
  // Every coordinate passes HasNodeCoOrd (True for none).
  bool HasNodeCoOrds(std::span<const TCoOrd> CoOrds) const;
  // Empties every slot that holds Node, without telling it; a destroyed
  // node calls it for each of its elements.
  void ForgetNode(const TNode3D* Node);
  const TNodeSlots& Nodes() const { return FNodes; }
};

// Operations on arrays of 3D nodes.
namespace TNode3DArrayHelper {
// nullptr for an empty array.
TNode3D* First(std::span<TNode3D* const> Nodes);
TNode3D* Last(std::span<TNode3D* const> Nodes);
// First + Ratio (Last - First); NaN for an empty array.
TCoOrd CoOrdAtRatio(std::span<TNode3D* const> Nodes, double Ratio);
// (Elevation - First.z) / (Last.z - First.z); 0.5 when the two are the same
// within 1e-12.
double ElevationRatio(std::span<TNode3D* const> Nodes, double Elevation);
// The foot of the perpendicular from CoOrd onto the plan line through nodes
// Index and Index + 1 (z 0).
TCoOrd ClosestPlanPoint(std::span<TNode3D* const> Nodes, const TCoOrd& CoOrd, int Index);
// Two-node arrays holding the same two nodes in either order.
bool SameEdge(std::span<TNode3D* const> Nodes, std::span<TNode3D* const> Edge);
// The combined status of the nodes against Elevation: equal nodes take the
// next status, above and below together span, NaN ends the walk.
TElevStatus ElevStatus(std::span<TNode3D* const> Nodes, double Elevation);
}  // namespace TNode3DArrayHelper
