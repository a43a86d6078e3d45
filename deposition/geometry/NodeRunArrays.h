// The node run over the deposition surface's flat arrays (DepositionArrays.h):
// the same beach as TDepositionNodeRun and its fronts (DepositionNode.h,
// FrontDeposition.h, waterplanes/Front.h) give on the objects, step for
// step, with indices in place of pointers. A node's run data, a triangle's
// processed-for-source marks, the front edges and outer edges, the
// generations, the rays and their barriers all live in arrays and pools
// that keep their room from one beach run to the next, so a beach run
// allocates nothing once the pools have grown, and a reset costs what the
// last beach touched.
//
// Sources (the discharge point and the corners of its rays) are numbered
// within a beach run: 0 is the discharge point, each ray's source is the
// next number. Every mark naming a source is reset with the beach run that
// made it, as on the objects.
//
// The order of every step is that of the objects: the walk of the front
// nodes, the triangles of a node in the order of its links, the sides of a
// triangle, the outer edges collected, the rays run depth first. So the
// nodes raised, their elevations and chainages, the triangles assessed (in
// the order first assessed) and the fill come out the same to the bit; the
// tests say so over a table of terrains.
//
// Elevations live in the arrays' Z; a caller that changes one from outside
// a node run tells the engine (SetElevation), so that the next beach starts
// from it.
//
// Inside, nodes and triangles are numbered along a space-filling curve
// over the plan (a node's neighbours lie a few records from it, whatever
// order the lists hold them in), so that a wave spreading from a point
// reads records the last generation brought into the caches. Every index a
// caller gives or is given is the arrays' (list position); the engine's own
// numbering never leaves it, and no step's order depends on it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "core/Vars.h"
#include "deposition/inputs/BeachData.h"
#include "deposition/inputs/ComplexProfile.h"
#include "geometry/Node3D.h"
#include "surface/FillData.h"
#include "waterplanes/FrontEdge.h"

class TComplexBeachData;
class TDepositionArrays;
class TMaterial;
class TVectorFill;

class TNodeRunArrays {
 public:
  // Over Arrays (not owned), which must stay loaded while the engine lives;
  // no triangle is a barrier.
  explicit TNodeRunArrays(TDepositionArrays& AArrays);
  ~TNodeRunArrays();
  TNodeRunArrays(const TNodeRunArrays&) = delete;
  TNodeRunArrays& operator=(const TNodeRunArrays&) = delete;

  TDepositionArrays& Arrays() const { return FArrays; }

  // --- What the caller sets

  // Triangle T is a barrier: never entered by any front.
  void SetBarrier(int32_t T, bool Value) {
    uint8_t& marks = Triangle(TriangleIn(T)).Marks;
    marks = Value ? marks | kBarrier : marks & static_cast<uint8_t>(~kBarrier);
  }
  bool Barrier(int32_t T) const { return (Triangle(TriangleIn(T)).Marks & kBarrier) != 0; }
  void ClearBarriers();
  // The barrier marks of the triangle objects (their status records).
  void ReadBarriers();
  // Node N's elevation changed outside a node run.
  void SetElevation(int32_t N, double Z);

  // --- Elevations changed since a mark, and the objects' copies

  // From now on the elevation each node had before it first changes is
  // kept; the answer names this mark. Marks nest (a converger's passes
  // inside a raise), and a mark may be released out of turn.
  int Mark();
  // Every elevation changed since mark Handle back to what it was then; the
  // mark stays set, marks set after it now stand at it.
  void Restore(int Handle);
  // The mark is forgotten; what changed since stays changed (for the marks
  // set before it).
  void Release(int Handle);
  // The plan area of the triangles with a node whose elevation differs
  // (beyond SameValue) from what it was at mark Handle: what the triangle
  // list's AreaFromNodeList answers with the lift elevations set then,
  // summed in the same order.
  double ChangedArea(int Handle) const;
  // The triangles with a node changed since mark Handle, in list order.
  std::vector<int32_t> ChangedTriangles(int Handle) const;
  // The rise of the surface since mark Handle, triangle by triangle in list
  // order from the nodes (what the run's RaiseSurfaceChange answers with the
  // lift elevations set at the mark); Valid says which triangles count.
  double SurfaceChange(int Handle, const std::function<bool(int32_t T)>& Valid) const;
  // The lowest elevation at mark Handle of a corner of a triangle with a
  // node changed since (the ground under what was laid since); +infinity
  // when nothing changed.
  double LowestBefore(int Handle) const;
  // Elevations changed since they were last written go to their node
  // objects; Written, when given, gets the numbers of the nodes written
  // (in the order written, each once), and Values the elevations written,
  // in the same order.
  void WriteBack(std::vector<int32_t>* Written = nullptr, std::vector<double>* Values = nullptr);

  // --- One vector's deposition step (TDepositionNodeRun::Run)

  // The discharge point (plan position and beach head in z), its flow
  // source node (-1: none) and its material, then the profile iteration
  // (the beach zones go to VectorFill) and the fill of every assessed
  // triangle into the material's bands at PondElevation. The caller owns
  // the results' TFillData (FillDataArray::FreeFillResultData). However it
  // ends, ForceLinearFall is off again and no zone profile points at the
  // beach zones.
  std::vector<TFillResult> Run(TMaterial* Material, const TCoOrd& Discharge, int32_t FlowSource,
                               double PondElevation, TVectorFill* VectorFill);
  // How the profile iteration of the last Run ended, and its beach runs
  // (the final run with the master shapes not counted).
  TProfileConverge Converge() const { return FConverge; }
  int Iterations() const { return FIterations; }

  // The triangles the last Run's fronts assessed, each once in the order
  // first assessed (the fill's order), and those they entered, each once in
  // the order first entered.
  const std::vector<int32_t>& Assessed() const { return Outer(FAssessed, FAssessedOuter, FTriangleOut); }
  const std::vector<int32_t>& Entered() const { return Outer(FEntered, FEnteredOuter, FTriangleOut); }
  // How many times a front entered a triangle in the last Run (every beach).
  int64_t EnteredCalls() const { return FEnteredCalls; }
  // The nodes whose elevation the last Run may have changed (each at least
  // once): those of the triangles its last beach entered, and its root.
  const std::vector<int32_t>& TouchedNodes() const { return Outer(FTouchedNodes, FTouchedOuter, FNodeOut); }
  // The rays the last beach ran: all of them, those expanded back across
  // their line, and those of no side (no node of the piece in view).
  struct TRays {
    int Rays = 0;
    int Expansions = 0;
    int NoSide = 0;
  };
  const TRays& Rays() const { return FRays; }

  // --- One beach, as the node run's steps (for tests and benchmarks)

  // Sets the discharge point for BeachRun; the next BeachRun resets what
  // the last one touched and every node's run elevation to its z.
  void Begin(TMaterial* Material, const TCoOrd& Discharge, int32_t FlowSource);
  // One beach from the discharge point with beach head Head: the beach
  // length (-infinity when no node was reached).
  double BeachRun(double Head);
  // z back to the run elevation on what the last beach touched.
  void ResetPreRunElevations();

  // --- Node and triangle state after a beach (for tests)

  // Node N's elevation now (the engine holds the elevations from its
  // construction on; the node objects get them through WriteBack).
  double Z(int32_t N) const { return Node(NodeIn(N)).Z; }
  bool DataSet(int32_t N) const { return Node(NodeIn(N)).DataSet; }
  double Chainage(int32_t N) const { return Node(NodeIn(N)).Chainage; }
  double RunElevation(int32_t N) const { return Node(NodeIn(N)).RunElevation; }
  // The final source's depth: 0 the discharge point, 1 a ray of it, ...;
  // -1 for none.
  int SourceDepth(int32_t N) const;
  TRunState RunState(int32_t N) const { return Node(NodeIn(N)).State; }
  int EdgeConnections(int32_t N) const { return Node(NodeIn(N)).EdgeConnections; }
  int BoundaryConnections(int32_t N) const { return Node(NodeIn(N)).BoundaryConnections; }
  int SecondaryCount(int32_t N) const;
  // The sources holding triangle T processed.
  int ProcessedCount(int32_t T) const;

 private:
  // A node's run state, one cache line: its position and elevation (the
  // engine's own from its construction), the run elevation, the final
  // data, the processor, the edge and outer-edge counts, the list stamp and
  // the head of its chain of secondary sources in FSecondary (-1: none).
  // All a wave step asks of a node is in this line (whether a front walked
  // it this beach is in FWalked).
  struct alignas(64) TNodeData {
    double X = 0, Y = 0, Z = 0;
    double RunElevation = 0;
    double Chainage = 0;
    int32_t Source = -1;
    int32_t Processor = -1;
    int32_t EdgeConnections = 0;
    uint32_t Stamp = 0;
    int32_t SecondaryHead = -1;
    // Only its parity and small counts are asked for.
    int16_t BoundaryConnections = 0;
    bool DataSet : 1 = false;
    // Its elevation changed since it was last written to its object.
    bool Dirty : 1 = false;
    TRunState State = rsNone;
  };
  static_assert(sizeof(TNodeData) == 64);
  struct TSource {
    double X, Y, Z;
    double Chainage;
    double BeachHead;
    int32_t Parent;
  };
  struct TLink {
    int32_t Value;
    int32_t Next;
  };
  // A triangle's run state: the first source that processed it (-1 for
  // none), the chain of the others in FProcessed (newest first), the marks
  // below, and the Run it belongs to: a triangle of an earlier Run (Run
  // other than FRun) has none of this Run's sources or marks (barrier
  // aside), whatever its fields hold; it takes them on first asked
  // (Current). So a Run starts without going through the last one's
  // triangles.
  struct TTriangleState {
    std::array<int32_t, 3> Corners{-1, -1, -1};
    int32_t First = -1;
    int32_t More = -1;
    uint8_t Run = 0;
    uint8_t Marks = 0;
    // The highest source that processed it, up to the type's highest (a
    // higher one is kept as that).
    int16_t Highest = -1;
  };
  static_assert(sizeof(TTriangleState) == 24);
  // The marks: the discharge point's wave (source 0) processed the
  // triangle (reset with each beach); this Run assessed it, entered it
  // (reset with each Run); it is a barrier (kept from Run to Run).
  static constexpr uint8_t kWave = 1, kAssessed = 2, kEntered = 4, kBarrier = 8;
  struct TOuterEdge {
    int32_t A, B;
    TConnectionType Type;
  };
  // wave
  // Numbers with room kept ahead of their count: an addition is a store
  // (the room grown out of line, doubling), where a vector's addition is a
  // call the walk cannot afford. The room is never zeroed: its pages are
  // first written by the additions. Read as a vector of them is read.
  class TNumbers {
   public:
    TNumbers() = default;
    TNumbers(TNumbers&& Other) noexcept { *this = std::move(Other); }
    TNumbers& operator=(TNumbers&& Other) noexcept {
      FRoom = std::move(Other.FRoom);
      FRoomSize = std::exchange(Other.FRoomSize, 0);
      FCount = std::exchange(Other.FCount, 0);
      return *this;
    }
    std::size_t size() const { return FCount; }
    bool empty() const { return FCount == 0; }
    int32_t* data() { return FRoom.get(); }
    const int32_t* data() const { return FRoom.get(); }
    int32_t* begin() { return FRoom.get(); }
    int32_t* end() { return FRoom.get() + FCount; }
    const int32_t* begin() const { return FRoom.get(); }
    const int32_t* end() const { return FRoom.get() + FCount; }
    int32_t& operator[](std::size_t I) { return FRoom[I]; }
    int32_t operator[](std::size_t I) const { return FRoom[I]; }
    operator std::span<const int32_t>() const { return {FRoom.get(), FCount}; }
    void clear() { FCount = 0; }
    // Room for Count numbers at least.
    void reserve(std::size_t Count) {
      if (Count > FRoomSize) SetRoom(Count);
    }
    std::size_t capacity() const { return FRoomSize; }
    // Count numbers: those beyond the count there was are left unset.
    void resize(std::size_t Count) {
      reserve(Count);
      FCount = Count;
    }
    [[gnu::always_inline]] void push_back(int32_t N) {
      if (FCount == FRoomSize) [[unlikely]]
        Grow();
      FRoom[FCount++] = N;
    }
    // The item at At goes, those after it move up one.
    void erase(const int32_t* At) {
      const auto at = static_cast<std::size_t>(At - FRoom.get());
      std::copy(FRoom.get() + at + 1, FRoom.get() + FCount, FRoom.get() + at);
      --FCount;
    }

   private:
    [[gnu::noinline]] void Grow() { SetRoom(std::max<std::size_t>(64, 2 * FRoomSize)); }
    void SetRoom(std::size_t Count) {
      std::unique_ptr<int32_t[]> room(new int32_t[Count]);
      std::copy(FRoom.get(), FRoom.get() + FCount, room.get());
      FRoom = std::move(room);
      FRoomSize = Count;
    }
    std::unique_ptr<int32_t[]> FRoom;
    std::size_t FRoomSize = 0;
    std::size_t FCount = 0;
  };
  // end wave
  // A list of nodes, each once: a node added while the list is open for
  // additions carries the list's stamp. Lists take their additions in one
  // stretch each (a generation while it is built, a piece of front while it
  // is cut), so the stamp of the list open now is all the test needs.
  struct TNodeList {
    TNumbers Items;
    uint32_t Id = 0;
    bool Opened = false;
    int Count() const { return static_cast<int>(Items.size()); }
  };
  struct TBoundaryEntry {
    int32_t Node;
    int32_t Edge;
  };
  struct TGeneration {
    std::vector<int32_t> Edges;
    TNodeList FrontNodes;
    std::vector<TBoundaryEntry> BoundaryNodes;
    std::vector<TOuterEdge> Outer;
  };
  struct TPiece {
    int32_t Node = -1;
    int32_t Edge = -1;
    std::vector<int32_t> Edges;
    TNodeList Nodes;
  };
  struct TBarrier {
    TCoOrd Start, End;
    TWhichSide Side;
    int32_t ParentSource;
    std::vector<int32_t> Elements;
    // Its number in the marks of FSideMarks and FJudgedFor.
    uint32_t Id = 0;
  };
  // Node Node's side of the line of barrier Barrier, and whether that
  // barrier went through the triangles two steps (kSpread) and one step
  // (kAround) from it (SpreadBarrier).
  struct TSideMark {
    int32_t Node = -1;
    uint32_t Barrier = 0;
    TWhichSide Side = wsNone;
    uint8_t Went = 0;
  };
  static constexpr uint8_t kSpread = 1, kAround = 2;
  // Barrier Barrier judged triangle Triangle.
  struct TJudged {
    int32_t Triangle = -1;
    uint32_t Barrier = 0;
  };
  // The marks' slots (a power of two), and a number's slot: its low bits,
  // so that the marks of nearby nodes and triangles (numbered along the
  // plan's space-filling curve) lie side by side.
  static constexpr int kMarkBits = 11;
  static std::size_t MarkSlot(int32_t N) { return static_cast<uint32_t>(N) & ((1u << kMarkBits) - 1); }
  class TShadowIndex;
  struct TFront;
  // The room of the arrays that grow with the terrain, kept from an engine
  // that went for the next one made (DepositionArrays: one per document).
  struct TSpare;
  static TSpare& Spare();
  void TakeSpare();
  void GiveSpare() noexcept;
  enum TCollectStage : uint8_t { csNone, csExpansion, csAfterExpansion, csCollect, csInflections };

  // Below, N and T are the engine's own numbers unless a name says Outer.
  TNodeData& Node(int32_t N) { return FNodes[static_cast<std::size_t>(N)]; }
  const TNodeData& Node(int32_t N) const { return FNodes[static_cast<std::size_t>(N)]; }
  TTriangleState& Triangle(int32_t T) { return FTriangles[static_cast<std::size_t>(T)]; }
  // Triangle T's state, made this Run's first if it is an earlier one's.
  TTriangleState& Current(int32_t T) {
    TTriangleState& triangle = Triangle(T);
    if (triangle.Run != FRun) {
      triangle.Run = FRun;
      triangle.First = -1;
      triangle.More = -1;
      triangle.Highest = -1;
      triangle.Marks &= kBarrier;
    }
    return triangle;
  }
  const TTriangleState& Triangle(int32_t T) const { return FTriangles[static_cast<std::size_t>(T)]; }
  int32_t NodeIn(int32_t Outer) const { return FNodeIn[static_cast<std::size_t>(Outer)]; }
  int32_t TriangleIn(int32_t Outer) const { return FTriangleIn[static_cast<std::size_t>(Outer)]; }
  // Listed triangle T's (the arrays' number) plan area.
  double PlanArea(int32_t T) const;
  // Node N's triangles in the order of its links.
  std::span<const int32_t> NodeTriangles(int32_t N) const {
    const auto n = static_cast<std::size_t>(N);
    return {FNodeTriangles.data() + FFirst[n], static_cast<std::size_t>(FFirst[n + 1] - FFirst[n])};
  }
  // List (the engine's numbers) in the arrays' numbers, made on first ask
  // after the list last changed (Made is emptied then).
  static const std::vector<int32_t>& Outer(std::span<const int32_t> List, std::vector<int32_t>& Made,
                                           const std::vector<int32_t>& Out);
  void Renumber();
  TCoOrd NodeCoOrd(int32_t N) const;
  TCoOrd SourceCoOrd(int32_t S) const;

  // --- Pools
  TGeneration* NewGeneration();
  void FreeGeneration(TGeneration* Generation);
  TPiece* NewPiece();
  void FreePiece(TPiece* Piece);
  TBarrier* NewBarrier();
  TFront* NewFront(int32_t Source, TFront* Parent);
  void FreeFront(TFront* Front);
  uint32_t NewListId();
  void OpenList(TNodeList& List);
  [[gnu::always_inline]] inline bool AddNode(TNodeList& List, int32_t N);
  void RemoveNode(TNodeList& List, int32_t N);
  [[gnu::always_inline]] inline int32_t NewEdge(int32_t A, int32_t B);
  void FreeEdge(int32_t E);
  int32_t Companion(int32_t E, int32_t N) const;
  void AddOuterEdge(std::vector<TOuterEdge>& List, TConnectionType Type, int32_t A, int32_t B);
  void FreeOuterEdge(const TOuterEdge& Edge);
  bool Processed(int32_t T, int32_t S) const;
  void SetProcessed(int32_t T, int32_t S);
  // Source S joins triangle T, which it has not processed and which is no
  // barrier.
  void AddProcessed(int32_t T, int32_t S);
  bool HasSecondary(int32_t N, int32_t S) const;
  void AddSecondary(int32_t N, int32_t S);
  bool OuterIntersection(const TOuterEdge& Edge, const TCoOrd& Start, const TCoOrd& End) const;
  // z := Value, kept for the marks and for the objects.
  void SetZ(int32_t N, double Value);
  void Keep(int32_t N);
  // The journal from entry From on dropped.
  void ForgetJournal(std::size_t From);
  // The nodes changed since mark Handle (each once), with their elevation
  // then.
  template <class TVisit>
  void ForEachChanged(int Handle, TVisit&& Visit) const;
  // The triangles of the list with a node changed since mark Handle (beyond
  // SameValue), each once, in list order.
  template <class TVisit>
  void ForEachChangedTriangle(int Handle, TVisit&& Visit) const;
  void UpdateTopMark();

  // --- The node run
  void ResetRunData();
  // No triangle holds a source.
  void ResetTriangles();
  bool Untouched(int32_t N) const;
  void TouchElement(int32_t T);
  // Source S raises node N where its beach stands above it. Most asks
  // come from a node's other triangles after S raised it: answered inline.
  [[gnu::always_inline]] inline bool UpdateNodeRunData(int32_t S, int32_t N);
  // The same for a node S has not raised. Inlined into the walk: a call
  // there costs the registers the walk keeps its lists in.
  [[gnu::always_inline]] inline bool RaiseNode(int32_t S, int32_t N);
  int32_t CreateChild(int32_t S, int32_t N);
  double MaxChainage() const;
  std::unique_ptr<TComplexBeachData> GetBeachData(double BeachLength) const;
  void ProfileIteration(TVectorFill* VectorFill);
  void Assess(int32_t T);
  // A front entered T: counted, and listed the first time this Run.
  void Enter(int32_t T);
  // Adds the fill of every assessed triangle to the bands.
  void Fill(std::vector<TFillResult>& Bands);

  // --- The fronts
  void RunWave(int32_t Root);
  TFront* Step(TFront& F);
  TFront* ContinueCollection(TFront& F);
  TFront* NextInflection(TFront& F);
  TPiece* ExtractInflection(TFront& F, const TBoundaryEntry& Boundary);
  TFront* NewRay(TWhichSide Side, TPiece& Piece, TFront& Parent);
  TFront* BeginExpansion(TFront& F);
  void EndExpansion(TFront& F);
  void SetRootNode(TFront& F, int32_t N);
  void SetSeedElement(TFront& F, int32_t T);
  // Not inlined into the run: the walk has the compiler's room for inlining
  // its steps to itself.
  [[gnu::noinline]] void WalkGeneration(TFront& F);
  void ProcessElement(TFront& F, int32_t N, int32_t T);
  void SetElementProcessed(TFront& F, int32_t T);
  void ElementProcessed(TFront& F, int32_t T);
  [[gnu::always_inline]] inline void AddEdge(TFront& F, int32_t A, int32_t B, TGeneration& List);
  // wave
  // AddEdge with whether A or B is at the front known. Inlined into the
  // walk, which calls it three times a triangle entered.
  [[gnu::always_inline]] inline void AddSide(TFront& F, int32_t A, int32_t B, bool AtFront, TGeneration& List);
  // Processed and AddProcessed on a state of this Run.
  [[gnu::always_inline]] inline bool ProcessedThisRun(const TTriangleState& Triangle, int32_t S) const;
  [[gnu::always_inline]] inline void AddProcessedThisRun(TTriangleState& Triangle, int32_t S);
  // end wave
  [[gnu::always_inline]] inline void ActivateNode(TFront& F, int32_t N);
  [[gnu::always_inline]] inline bool UpdateNode(TFront& F, int32_t N, TNodeList& Nodes);
  int UpdateEdgeNodes(TFront& F, int32_t A, int32_t B, TNodeList& Nodes);
  void Advance(TFront& F);
  void ValidateNodes(TFront& F);
  void CollectBoundaryEdges(TFront& F);
  bool Shadowed(TFront& F, int32_t N);
  // Its ray processed T: when T straddles the barrier's line, what lies
  // near it on the barrier's side joins the barrier's list.
  [[gnu::noinline]] void ProcessBarrier(TBarrier& Barrier, int32_t T);
  void CommitBarrier(const TBarrier& Barrier, int32_t Source);
  // barriers
  // The triangles two steps from the corners of T (which straddles the
  // barrier's line) on the barrier's side, themselves on that side (or on
  // the line), to the barrier's list.
  [[gnu::noinline]] void SpreadBarrier(TBarrier& Barrier, int32_t T);
  void DestroyFront(TFront* F);

  TDepositionArrays& FArrays;
  // The engine's numbers of the arrays' nodes and triangles, and back; a
  // node's triangles (Renumber).
  std::vector<int32_t> FNodeIn, FNodeOut, FTriangleIn, FTriangleOut;
  std::vector<int32_t> FFirst, FNodeTriangles;
  std::vector<TNodeData> FNodes;
  std::vector<TTriangleState> FTriangles;
  // This Run's number among the triangle states (TTriangleState::Run).
  uint8_t FRun = 0;
  // Whether a front walked each node this beach (all its triangles are
  // assessed then): a byte a node, apart from the states, so that the pass
  // over the touched nodes after the beach reads the states of the few
  // not walked only.
  std::vector<uint8_t> FWalked;
  std::vector<TLink> FProcessed;
  std::vector<TLink> FSecondary;
  // The squared offsets of a generation's nodes from its source, by list
  // position (ValidateNodes).
  std::vector<float> FSqrOffsets;
  // The nodes of a generation a walk goes through (WalkGeneration): those
  // at the front, in the list's order. ValidateNodes lists them as it sets
  // the states, for the generation FWalkFor, while FStates stays at
  // FWalkStates; every other change of a node's state or of a front list
  // moves FStates on, and the walk lists them again.
  TNumbers FWalk;
  const TGeneration* FWalkFor = nullptr;
  uint64_t FWalkStates = 0;
  uint64_t FStates = 0;
  // The edges of generation FSuspendedFor with both nodes suspended, in
  // its order: listed as a generation is advanced to, while FStates stays
  // at FSuspendedStates (the walk carries them over to the next one).
  TNumbers FSuspended;
  const TGeneration* FSuspendedFor = nullptr;
  uint64_t FSuspendedStates = 0;
  std::vector<TSource> FSources;
  std::vector<std::array<int32_t, 2>> FEdges;
  // wave
  // The edges given this beach run: FEdges is their room (its size), grown
  // out of the walk, so that a new edge is a store.
  std::size_t FEdgeCount = 0;
  [[gnu::noinline]] void GrowEdges();
  // end wave
  struct TChange {
    int32_t Node;
    double Elevation;
  };
  std::vector<TChange> FJournal;
  std::vector<int64_t> FJournalAt;
  // Each mark's journal position, -1 once released; the latest live one.
  std::vector<int64_t> FMarkAt;
  int64_t FTopMark = -1;
  std::vector<int32_t> FDirty;
  mutable std::vector<uint32_t> FVisit;
  mutable uint32_t FVisitEpoch = 0;
  mutable std::vector<double> FOldZ;
  // The nodes a handle's changes moved, their elevations then kept for
  // ElevationBefore until the next call.
  std::vector<int32_t> ChangedSince(int Handle) const;
  double ElevationBefore(int32_t N) const;
  // A bit a listed triangle and a bit a node (ForEachChangedTriangle), all
  // clear between uses.
  mutable std::vector<uint64_t> FChangedBits, FChangedNodeBits;
  // Each listed triangle's plan area, worked out the first time it is asked
  // for (the nodes never move in plan; -1 until then).
  mutable std::vector<double> FPlanArea;
  uint32_t FListId = 0;
  uint32_t FOpenList = 0;

  // What the beaches of a node run touched since the last reset (the
  // triangles are those entered).
  // Numbers with room kept: the walk adds to them with a store.
  TNumbers FTouchedNodes;
  TNumbers FAssessed;
  // The prism an assessed triangle adds to the one band that holds it, for
  // a block of the assessed list at a time: Band is the band's index, or
  // one of the two marks below.
  struct TFillPart {
    int32_t Band = 0;
    double Volume = 0;
    double Area = 0;
    double SlopeBase = 0;   // the ratio of slope to plan area before, times Area
    double SlopeModel = 0;  // the same ratio now, times Area
  };
  static constexpr int32_t kFillNothing = -1;      // did not rise
  static constexpr int32_t kFillAcrossBands = -2;  // cut into band pieces in turn
  static constexpr std::size_t kFillBlock = 16384;
  std::vector<TFillPart> FFillParts;
  // A block's triangles in the order of their numbers: the corners of
  // each, and its place in the block (FFillParts holds each place's part).
  struct TFillItem {
    std::array<int32_t, 3> Corners;
    int32_t At;
  };
  std::vector<TFillItem> FFillOrder;
  TNumbers FEntered;
  mutable std::vector<int32_t> FAssessedOuter, FEnteredOuter, FTouchedOuter;
  int64_t FEnteredCalls = 0;
  TRays FRays;

  TMaterial* FMaterial = nullptr;
  TCoOrd FDischarge;
  int32_t FFlowSource = -1;
  double FBeachHead = 0;
  // The highest chainage this beach gave a node, and the node.
  double FHighestChainage = 0;
  int32_t FHighestNode = -1;
  TProfileConverge FConverge = pcNotConverged;
  int FIterations = 0;
  std::unique_ptr<TComplexBeachData> FBeachData;

  // fill
  // The material's beach below this beach's head, read as the beach starts
  // (the profiles do not change while it runs), and the beach elevation at
  // a chainage below a head (TMaterial::BeachElevation) through it when the
  // head is this beach's.
  TBeachFall FBeachFall;
  // The corners of each assessed triangle, by its place in FAssessed.
  std::vector<std::array<int32_t, 3>> FAssessedCorners;
  void ReadBeachFall(double Head);
  double BeachElevation(double Chainage, double BeachHead) const;

  std::vector<std::unique_ptr<TGeneration>> FGenerationPool;
  std::vector<TGeneration*> FFreeGenerations;
  std::vector<std::unique_ptr<TPiece>> FPiecePool;
  std::vector<TPiece*> FFreePieces;
  std::vector<std::unique_ptr<TBarrier>> FBarrierPool;
  std::vector<TBarrier*> FFreeBarriers;
  std::vector<std::unique_ptr<TFront>> FFrontPool;
  std::vector<TFront*> FFreeFronts;
  std::vector<TFront*> FWaiting;
  // What the barriers last found of the nodes and triangles they went
  // through, each in its number's slot (the latest there keeps it; made on
  // the first barrier that needs them), and the last barrier number given.
  // A mark only saves work: one lost to a later number in its slot costs
  // doing it again. The slots are few, so that they stay in the caches.
  std::vector<TSideMark> FSideMarks;
  std::vector<TJudged> FJudgedFor;
  uint32_t FBarrierId = 0;

  // barriers
  // A ray's source (Key 2 Number) or its parent's (2 Number + 1) could not
  // raise node Node (UpdateEdgeNodes): the latest miss in each node's slot
  // (MarkSlot), made on the first ray that needs them. A miss lost to
  // another node costs working the node out again.
  struct TRaiseMiss {
    int32_t Node = -1;
    uint32_t Key = 0;
  };
  std::vector<TRaiseMiss> FRaiseMisses;
  // The last ray number given (TFront::Number); a key holds twice it.
  uint32_t FRayNumber = 0;
  static constexpr uint32_t kLastRayNumber = (1u << 31) - 1;
};
