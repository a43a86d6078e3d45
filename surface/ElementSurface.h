// The triangle of a terrain TIN: the plain triangle plus what the surface
// and the deposition model keep per triangle: the two-way links with its
// nodes (neighbours are found through the nodes' element lists, never
// stored), a processing status for the deposition fronts, membership marks
// of the run's working sets, crest and toe predicates, side and radial-front
// tests, and the deposition fill of the triangle split into elevation bands.
//
// Marks of a deposition run: 0 front set, 1 its data part, 2 raise set,
// 3 its data part, 4 raised set (the manual run also marks raised
// triangles), 5 its data part, 6 assessed, 7 to redraw, 8 seed flooded by a
// water plane.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "surface/Element2D.h"
#include "surface/ElementStatus.h"
#include "surface/FillData.h"
#include "surface/NodeSurface.h"

class TTwoDEdgeList;
class TListSurfaceElement;

// A triangle's marks, each set or clear: up to twenty-four held in the
// triangle as bits (a run uses nine), more in a table beside the triangles
// (keyed by the marks' address, taken out again with them), at most
// MaxMarks. Reads like the byte vector it replaces (each mark 0 or 1). Its
// 4 bytes include three bits the owning triangle keeps flags of its own
// in, so that the triangle's processing status, marks and flags take 8
// bytes.
class TElementMarks {
 public:
  static constexpr uint32_t InlineMarks = 24;
  static constexpr std::size_t MaxMarks = UINT16_MAX;

  // A mark as an assignable byte.
  class reference {
   public:
    reference(TElementMarks& Marks, std::size_t Index) : FMarks(Marks), FIndex(Index) {}
    operator uint8_t() const { return FMarks.Get(FIndex); }
    reference& operator=(uint8_t Value) {
      FMarks.Set(FIndex, Value != 0);
      return *this;
    }
    reference& operator=(const reference& Other) { return *this = static_cast<uint8_t>(Other); }

   private:
    TElementMarks& FMarks;
    std::size_t FIndex;
  };

  TElementMarks() = default;
  ~TElementMarks() { FreeHeap(); }
  TElementMarks(const TElementMarks&) = delete;
  TElementMarks& operator=(const TElementMarks&) = delete;

  std::size_t size() const {
    if (!InTable()) return FState & CountMask;
    uint16_t count;
    std::memcpy(&count, FBits, sizeof count);
    return count;
  }
  bool empty() const { return (FState & CountMask) == 0; }
  uint8_t operator[](std::size_t Index) const { return Get(Index); }
  reference operator[](std::size_t Index) { return {*this, Index}; }
  bool Get(std::size_t Index) const { return Bit(Bits(), Index); }
  void Set(std::size_t Index, bool Value) {
    uint8_t& byte = Bits()[Index / 8];
    const auto bit = static_cast<uint8_t>(1u << (Index % 8));
    byte = static_cast<uint8_t>(Value ? byte | bit : byte & ~bit);
  }
  // Marks First .. Last - 1 (within the marks) take Value.
  void Fill(std::size_t First, std::size_t Last, bool Value) {
    for (std::size_t i = First; i < Last; ++i) Set(i, Value);
  }

  // Count marks, each set when Value is not 0; more than MaxMarks raises
  // EVesk and leaves the marks as they were.
  void assign(std::size_t Count, uint8_t Value);
  void clear() {
    FreeHeap();
    std::fill(std::begin(FBits), std::end(FBits), uint8_t(0));
    FState &= OwnerMask;
  }
  friend bool operator==(const TElementMarks& A, const std::vector<uint8_t>& B);

 private:
  friend class TElementSurface;

  // FState: the count in the low five bits while the marks are in place;
  // InTableCount when they are in the table, the count then in the first
  // two bytes of FBits. The owner's flags in the high three bits.
  static constexpr uint8_t CountMask = 0x1F;
  static constexpr uint8_t InTableCount = 0x1F;
  static constexpr uint8_t OwnerMask = 0xE0;
  static constexpr int OwnerShift = 5;
  static_assert(InlineMarks < InTableCount && InlineMarks <= 8 * 3);

  bool InTable() const { return (FState & CountMask) == InTableCount; }
  static bool Bit(const uint8_t* Bits, std::size_t Index) { return ((Bits[Index / 8] >> (Index % 8)) & 1) != 0; }
  uint8_t* Bits() { return InTable() ? Heap() : FBits; }
  const uint8_t* Bits() const { return InTable() ? Heap() : FBits; }
  // The bits of more than InlineMarks marks, from the table.
  uint8_t* Heap() const;
  void FreeHeap();
  // The owning triangle's own flags (three bits); the marks never change
  // them.
  uint8_t OwnerFlags() const { return static_cast<uint8_t>(FState >> OwnerShift); }
  void SetOwnerFlags(uint8_t Flags) {
    FState = static_cast<uint8_t>((FState & CountMask) | ((Flags << OwnerShift) & OwnerMask));
  }

  uint8_t FBits[3] = {};
  uint8_t FState = 0;
};

static_assert(sizeof(TElementMarks) == 4, "a triangle's marks take 4 bytes");

class TElementSurface : public TElement2D {
 public:
  // A triangle's Open is the area contract's (never open); IsOpen tells
  // whether it has an open edge.
  using TElement2D::Open;

 public:
  explicit TElementSurface(TListNode3D* NodeList) : TElement2D(NodeList) { SetNodeCount(3); }
  TElementSurface() : TElementSurface(nullptr) {}
  // A triangle taken off its nodes (RemoveFromNodes) and not linked since
  // does not touch them as it goes: it sits in an undo item, and the nodes
  // it names may have been freed before it (they no longer list it).
  ~TElementSurface() override;

  // --- Node links

  void AddToNodes();
  // The nodes forget the triangle; it keeps naming them (an undo puts it
  // back through AddToNodes).
  void RemoveFromNodes();
  // Node joins the slot and learns of the triangle.
  void SetNode(int Index, TNode3D* Node) override;
  // RemoveFromNodes, then every slot empty (the count stays).
  void ClearNodes();
  // Each node learns of the triangle and takes its slot; then limits.
  // Earlier nodes are not told.
  void SetNodes(TNode3D* Node1, TNode3D* Node2, TNode3D* Node3);
  // The triangulation's form: nodes and links; limits untouched.
  void SetNodesTriangulate(std::span<TNode3D* const> ANodes);
  void SetNodeCount(int Value) override;
  // Unlinked, slots empty (the circle is then invalid).
  void Invalidate();
  // Nodes 1 and 2 exchange when the triangle runs clockwise.
  void SetOrientation();
  bool HasNodes(std::span<TNode3D* const> Nodes) const;
  using TElement2D::HasEdge;
  bool HasEdge(const TTwoDEdge& Edge) const;
  std::vector<TNodeSurface*> EdgeNodes(int Index) const;
  TNodeSurface* GetNodeSurface(int Index) const { return static_cast<TNodeSurface*>(Node(Index)); }

  // --- Neighbours

  TElementSurface* EdgeNodesElement(std::span<TNode3D* const> EdgeNodes) const;
  TElementSurface* EdgeElement(int Index) const;
  std::vector<TElementSurface*> EdgeElements(int Index);
  std::vector<TElementSurface*> BoundaryElements() const;
  // Every triangle of the three nodes, each once, this one first.
  std::vector<TElementSurface*> ConnectedElements();
  std::vector<TElementSurface*> ConnectedElementsSpanRay(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd) const;
  // The edges no other triangle shares, each directed as in this triangle
  // (the caller's list).
  std::unique_ptr<TTwoDEdgeList> GetOpenEdges() const;
  bool IsOpen() const;
  // The two nodes of the open edge nearest CoOrd; empty without one.
  std::vector<TNode3D*> GetClosestOpenEdge(const TCoOrd& CoOrd) const;
  // From Edge along Next: the first edge that is not an edge of this one.
  TTwoDEdge* NextEdgeNotInElement(TTwoDEdge* Edge) const;
  // Some node inside or on the loops.
  bool NodeInArea(const TTwoDEdgeList& Edges) const;
  // The node-connected triangles the segment crosses, reached breadth first
  // from this one (a new set, the caller's); only this one when the end
  // lies in it.
  std::unique_ptr<TListSurfaceElement> GetElementsLine(std::span<const TCoOrd> LineCoOrds);

  // --- Geometry tests

  // Every node on Side of the directed line or on it (1e-5).
  bool OnSide(TWhichSide Side, const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd) const;
  // Single(|Origin - CoOrd|^2) - Single(|Origin - centre|^2) > 1.05 R^2.
  bool BehindRadialFront(const TCoOrd& Origin, const TCoOrd& CoOrd) const;
  bool CrestNodes() const;
  bool HasCrestNode() const;
  bool HasToeNode() const;
  bool IsToeElement() const;

  // --- Processing status (owned; attached by the triangle list)

  TProcessedType ProcessedType() const { return ElementStatus ? ElementStatus->ProcessedType : ptNone; }
  bool IsBarrier() const { return ElementStatus && ElementStatus->ProcessedType == ptBarrier; }
  bool Processed() const { return ElementStatus->ProcessedType != ptNone; }
  bool IsProcessed(const void* Data) const { return ElementStatus->Processed(Data); }
  void SetProcessed(const void* Data) { ElementStatus->SetProcessed(Data); }
  void ClearProcessedData() { ElementStatus->ClearProcessedData(); }

  // --- Marks

  void InitialiseFlags(int Count, bool Value) { Flag.assign(static_cast<std::size_t>(std::max(Count, 0)), Value ? 1 : 0); }
  // Ignored outside the marks.
  void SetFlag(int FlagIndex, bool Value) {
    if (FlagIndex >= 0 && FlagIndex < static_cast<int>(Flag.size())) Flag[static_cast<std::size_t>(FlagIndex)] = Value;
  }
  void SetFlagVal(int FlagIndex, bool Value) { Flag[static_cast<std::size_t>(FlagIndex)] = Value; }
  bool GetFlagVal(int FlagIndex) const { return Flag[static_cast<std::size_t>(FlagIndex)] != 0; }
  bool GetFlagSet(int FlagIndex) const { return GetFlagVal(FlagIndex); }
  void SetFlagsVal(bool Value) { Flag.Fill(0, 4, Value); }

  // --- Deposition fill

  // The triangle's deposition (now minus run start) into the bands: whole
  // into the first band holding all three node elevations (cut and fill),
  // else split into every band (fill only), each piece's depth taken in
  // double precision from the nodes' rises.
  void DepositionFillVolume(std::vector<TFillResult>& FillArray, bool SubtractCutFromFill);
  // The same for a triangle whose corners stand at Now and stood at Before
  // at the run start (the same plan positions): a flat copy of the
  // triangle gives the triangle's own fill to the bit.
  static void DepositionFillVolume(const std::array<TCoOrd, 3>& Now, const std::array<TCoOrd, 3>& Before,
                                   std::vector<TFillResult>& FillArray);

  // --- Copy, draw, store

  std::vector<float> glGetCoOrds() const { return glCoOrds(); }
  // The element's stored form; a record of other than three corners is read
  // as an empty triangle.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, TListNode3D* NodeList) override;
  using TElement2D::StreamData;

  TElementSurface* Next() const;
  uint32_t DataKinds() const override { return TElement2D::DataKinds() | dkSurfaceTriangle; }
  // Data as a surface triangle; nullptr when it is none (or nullptr).
  static TElementSurface* AsSurfaceTriangle(TData* Data) {
    return Data && Data->IsKind(dkSurfaceTriangle) ? static_cast<TElementSurface*>(Data) : nullptr;
  }
  TElementSurface* Previous() const { return static_cast<TElementSurface*>(TData::Previous()); }

  // Held by number in the status table (4 bytes); used as an owning
  // pointer.
  TElementStatusHandle ElementStatus;
  // Read as one byte per mark.
  TElementMarks Flag;

 private:
  // Off its nodes since RemoveFromNodes (a flag held beside the marks).
  static constexpr uint8_t DetachedFlag = 1;
  bool Detached() const { return (Flag.OwnerFlags() & DetachedFlag) != 0; }
  void SetDetached(bool Value) {
    const uint8_t flags = Flag.OwnerFlags();
    Flag.SetOwnerFlags(static_cast<uint8_t>(Value ? flags | DetachedFlag : flags & ~DetachedFlag));
  }
  static bool AssignDepositionVolume(const std::array<TCoOrd, 3>& Now, const std::array<TCoOrd, 3>& Before,
                                     std::vector<TFillResult>& FillArray);
  void AddEdges(TTwoDEdgeList& Edges) const;
};

// Arrays of triangle lists (the surface intersection command's).
namespace ElementSurfaceLists {
void AppendElementList(std::vector<std::unique_ptr<TListSurfaceElement>>& Lists,
                       std::unique_ptr<TListSurfaceElement> List);
void FreeElementLists(std::vector<std::unique_ptr<TListSurfaceElement>>& Lists);
}  // namespace ElementSurfaceLists
