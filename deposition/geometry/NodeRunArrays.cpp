#include "deposition/geometry/NodeRunArrays.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>
#include <mutex>
#include <numbers>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "deposition/geometry/DepositionArrays.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileLinear.h"
#include "core/HugePages.h"
#include "core/Parallel.h"
#include "core/SysUtils.h"
#include "surface/ElementSurface.h"

namespace NodeRunArraysText {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// How far ahead in a list the walks fetch what they will read: the arrays
// of a survey-scale terrain are far beyond the caches, and the order of a
// wave scatters its reads over them.
constexpr std::size_t kAhead = 8;
// The same for a loop that does little with each item (a reset, a mark):
// its items go by faster than the fetches come in, so it fetches further.
constexpr std::size_t kSweep = 32;

inline void Prefetch(const void* Address) { __builtin_prefetch(Address, 1, 3); }

// How far from a line (in its cross product) a point is on it.
constexpr double kOnLine = 1e-5;

// Inlined at each use: a ray asks it for nodes of each triangle it enters,
// and a call spills the point to the stack each time.
[[gnu::always_inline]] inline TWhichSide SideOf(const TCoOrd& P, const TCoOrd& A, const TCoOrd& B) {
  return P.WhichSide(A, B, kOnLine);
}

// The bits of X spread to the even bits of the answer (X < 2^16).
uint32_t Spread(uint32_t X) {
  X = (X | (X << 8)) & 0x00FF00FFu;
  X = (X | (X << 4)) & 0x0F0F0F0Fu;
  X = (X | (X << 2)) & 0x33333333u;
  X = (X | (X << 1)) & 0x55555555u;
  return X;
}

// A stable counting sort: Out[k] is the k-th position of Keys (each key
// below Buckets) in the order of the keys, equal keys in the order of
// their positions. Count (Buckets + 1 items at least) is scratch.
void SortByKey(std::span<const int32_t> Keys, std::size_t Buckets, std::span<int32_t> Count, std::span<int32_t> Out) {
  std::fill(Count.begin(), Count.begin() + static_cast<std::ptrdiff_t>(Buckets) + 1, 0);
  for (const int32_t key : Keys) ++Count[static_cast<std::size_t>(key) + 1];
  for (std::size_t b = 1; b <= Buckets; ++b) Count[b] += Count[b - 1];
  for (std::size_t i = 0; i < Keys.size(); ++i) Out[static_cast<std::size_t>(Count[static_cast<std::size_t>(Keys[i])]++)] = static_cast<int32_t>(i);
}

// (0.5 sqrt(Squares[i]) / Below[i]) Times for both i, each rounded as the
// scalar operations round it; on two lanes at once where the processor
// has them (the fill's triangles wait on these roots and divisions).
[[gnu::always_inline]] inline std::array<double, 2> HalfRootOver(std::array<double, 2> Squares,
                                                                 std::array<double, 2> Below, double Times) {
#if defined(__SSE2__)
  const __m128d ratio =
      _mm_div_pd(_mm_mul_pd(_mm_set1_pd(0.5), _mm_sqrt_pd(_mm_set_pd(Squares[1], Squares[0]))), _mm_set_pd(Below[1], Below[0]));
  std::array<double, 2> answer;
  _mm_storeu_pd(answer.data(), _mm_mul_pd(ratio, _mm_set1_pd(Times)));
  return answer;
#else
  return {0.5 * std::sqrt(Squares[0]) / Below[0] * Times, 0.5 * std::sqrt(Squares[1]) / Below[1] * Times};
#endif
}

// The digit the fill's blocks are sorted by (2^kSortDigit counts).
constexpr int kSortDigit = 11;

}  // namespace NodeRunArraysText

using namespace NodeRunArraysText;

// --- The shadow test through an index of the outer edges by direction (the
// arithmetic of TFrontBoundaryIndex, over a front's outer-edge array).

class TNodeRunArrays::TShadowIndex {
 public:
  void Reset(const TCoOrd& Origin) {
    FOrigin = Origin;
    FOriginValid = std::isfinite(Origin.x) && std::isfinite(Origin.y);
    FIndexed = 0;
    FSpans.clear();
    FNear.clear();
    if (FBuckets.size() != kFirstBuckets) FBuckets.resize(kFirstBuckets);
    for (auto& bucket : FBuckets) bucket.clear();
  }

  template <class TTest>
  bool Intersection(const std::vector<TOuterEdge>& Edges, const TNodeRunArrays& Engine, const TCoOrd& End,
                    TTest&& Test) {
    const double dx = End.x - FOrigin.x, dy = End.y - FOrigin.y;
    const double length = std::hypot(dx, dy);
    if (!FOriginValid || !(length >= kNearDistance) || !std::isfinite(length)) {
      for (const TOuterEdge& edge : Edges)
        if (Test(edge)) return true;
      return false;
    }
    Update(Edges, Engine);
    for (const int32_t e : FNear)
      if (Test(Edges[static_cast<std::size_t>(e)])) return true;
    for (const int32_t e : FBuckets[static_cast<std::size_t>(Bucket(ModPi(std::atan2(dy, dx))))])
      if (Test(Edges[static_cast<std::size_t>(e)])) return true;
    return false;
  }

 private:
  static constexpr double kPi = std::numbers::pi;
  static constexpr double kNearDistance = 0.05;
  static constexpr double kCrossBound = 4e-5;
  static constexpr double kAngleSlack = 1e-9;
  static constexpr std::size_t kFirstBuckets = 64;

  struct TSpan {
    int32_t Edge;
    double Start;
    double Width;
  };

  static double SegmentDistance(const TCoOrd& Point, const TCoOrd& A, const TCoOrd& B) {
    const double dx = B.x - A.x, dy = B.y - A.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((Point.x - A.x) * dx + (Point.y - A.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(Point.x - (A.x + t * dx), Point.y - (A.y + t * dy));
  }
  static double ModPi(double Angle) {
    double a = std::fmod(Angle, kPi);
    if (a < 0) a += kPi;
    return a >= kPi ? 0 : a;
  }
  int Bucket(double Angle) const {
    const int count = static_cast<int>(FBuckets.size());
    const int b = static_cast<int>(Angle / kPi * count);
    return std::clamp(b, 0, count - 1);
  }
  void Place(const TSpan& Span) {
    const int count = static_cast<int>(FBuckets.size());
    const int first = static_cast<int>(std::floor(Span.Start / kPi * count));
    const int last = static_cast<int>(std::floor((Span.Start + Span.Width) / kPi * count));
    for (int b = first; b <= last && b - first < count; ++b)
      FBuckets[static_cast<std::size_t>(((b % count) + count) % count)].push_back(Span.Edge);
  }
  void Insert(int32_t Index, const TOuterEdge& Edge, const TNodeRunArrays& Engine) {
    const TCoOrd a = Engine.NodeCoOrd(Edge.A);
    const TCoOrd b = Engine.NodeCoOrd(Edge.B);
    const double near = SegmentDistance(FOrigin, a, b);
    if (!(near > kNearDistance)) {
      FNear.push_back(Index);
      return;
    }
    const double a1 = std::atan2(a.y - FOrigin.y, a.x - FOrigin.x);
    const double a2 = std::atan2(b.y - FOrigin.y, b.x - FOrigin.x);
    const double turn = std::remainder(a2 - a1, 2 * kPi);
    const double start = turn >= 0 ? a1 : a2;
    const double widen = std::asin(std::min(1.0, kCrossBound / (kNearDistance * near))) + kAngleSlack;
    const double spanWidth = std::fabs(turn) + 2 * widen;
    if (!(spanWidth < kPi)) {
      FNear.push_back(Index);
      return;
    }
    FSpans.push_back({Index, ModPi(start - widen), spanWidth});
    Place(FSpans.back());
  }
  void Update(const std::vector<TOuterEdge>& Edges, const TNodeRunArrays& Engine) {
    const auto count = static_cast<int32_t>(Edges.size());
    if (FIndexed >= count) return;
    for (; FIndexed < count; ++FIndexed) Insert(FIndexed, Edges[static_cast<std::size_t>(FIndexed)], Engine);
    if (FSpans.size() > 4 * FBuckets.size()) {
      std::size_t buckets = FBuckets.size();
      while (buckets < FSpans.size()) buckets *= 2;
      FBuckets.resize(buckets);
      for (auto& bucket : FBuckets) bucket.clear();
      for (const TSpan& span : FSpans) Place(span);
    }
  }

  TCoOrd FOrigin;
  bool FOriginValid = false;
  int32_t FIndexed = 0;
  std::vector<TSpan> FSpans;
  std::vector<std::vector<int32_t>> FBuckets;
  std::vector<int32_t> FNear;
};

// --- A front: the wave of a source or a ray (RayActive false for a ray of
// side wsOn, which then behaves as a plain wave).

struct TNodeRunArrays::TFront {
  int32_t Source = -1;
  TFront* Parent = nullptr;
  TGeneration* Front = nullptr;
  TGeneration* Next = nullptr;
  TGeneration* Previous = nullptr;
  std::vector<TOuterEdge> Boundary;
  TShadowIndex Shadow;
  int32_t Root = -1;
  TCollectStage Stage = csNone;
  int Inflection = 0;
  TPiece* PendingPiece = nullptr;
  // The ray's part.
  bool IsRay = false;
  bool RayActive = false;
  bool Expand = false;
  bool Pinched = false;
  int32_t ExpandNode = -1;
  TWhichSide ValidSide = wsNone;
  int32_t ParentSource = -1;
  std::vector<TBarrier*> Barriers;
  TPiece* Expansion = nullptr;
  // The ray's number among the rays this engine made (1 on; NewRay), which
  // names it in FRaiseMisses.
  uint32_t Number = 0;
};

// --- Construction and what the caller sets

// --- The room kept from one engine to the next

// Each document's surface makes its own engine, over arrays whose room is
// fresh memory: its pages, faulted in and zeroed by the system on first
// touch, cost a run over a survey-scale terrain more than the writes that
// fill them. So an engine that goes leaves its room (cleared, its capacity
// kept) for the next one made; the last one's only, so what stays held is
// what one engine needs.
#define VESK_NODE_RUN_SPARE(Apply)                                                                   \
  Apply(FNodeIn) Apply(FNodeOut) Apply(FTriangleIn) Apply(FTriangleOut) Apply(FFirst) Apply(FNodeTriangles) \
  Apply(FNodes) Apply(FTriangles) Apply(FWalked) Apply(FProcessed) Apply(FSecondary) Apply(FSqrOffsets)    \
  Apply(FWalk) Apply(FSources) Apply(FEdges) Apply(FJournal) Apply(FJournalAt) Apply(FDirty) Apply(FVisit) \
  Apply(FOldZ) Apply(FChangedBits) Apply(FChangedNodeBits) Apply(FPlanArea) Apply(FTouchedNodes)           \
  Apply(FAssessed) Apply(FAssessedCorners) Apply(FFillParts) Apply(FFillOrder) Apply(FEntered)             \
  Apply(FAssessedOuter) Apply(FEnteredOuter)                                                                \
  Apply(FTouchedOuter) Apply(FSideMarks) Apply(FJudgedFor)

struct TNodeRunArrays::TSpare {
#define VESK_DECLARE(Member) decltype(TNodeRunArrays::Member) Member;
  VESK_NODE_RUN_SPARE(VESK_DECLARE)
#undef VESK_DECLARE
  bool Held = false;
};

namespace NodeRunArraysText {
std::mutex SpareLock;
}  // namespace NodeRunArraysText

TNodeRunArrays::TSpare& TNodeRunArrays::Spare() {
  // Never destroyed: an engine that outlives the program's statics still
  // has somewhere to leave its room.
  static TSpare* const spare = new TSpare;
  return *spare;
}

void TNodeRunArrays::TakeSpare() {
  static_assert(std::is_nothrow_move_assignable_v<std::vector<TNodeData>>);
  TSpare& spare = Spare();
  const std::lock_guard lock(SpareLock);
  if (!spare.Held) return;
  // Every list empty, as on a fresh engine: only the room stays.
#define VESK_TAKE(Member)              \
  Member = std::move(spare.Member);    \
  Member.clear();
  VESK_NODE_RUN_SPARE(VESK_TAKE)
#undef VESK_TAKE
  spare.Held = false;
}

void TNodeRunArrays::GiveSpare() noexcept {
  TSpare& spare = Spare();
  const std::lock_guard lock(SpareLock);
  // Room held already (another engine went first) goes, for this one's.
#define VESK_GIVE(Member) spare.Member = std::move(Member);
  VESK_NODE_RUN_SPARE(VESK_GIVE)
#undef VESK_GIVE
  spare.Held = true;
}

TNodeRunArrays::TNodeRunArrays(TDepositionArrays& AArrays) : FArrays(AArrays) {
  TakeSpare();
  // Arrays of a survey-scale terrain: their room offered for huge pages
  // before it is first written (a small page's fault costs more than its
  // writes).
  const auto nodes = static_cast<std::size_t>(FArrays.NodeCount());
  const auto triangles = static_cast<std::size_t>(FArrays.TriangleCount());
  const auto reserve = [](auto& List, std::size_t Count) {
    List.reserve(Count);
    AdviseHugePages(List.data(), Count * sizeof(*List.data()));
  };
  Renumber();
  // The node and triangle states are written once each, whole (made
  // default and then overwritten, they would be written twice).
  // Both read the arrays in the order of the renumbering, scattered over
  // them: each item is fetched a sweep ahead.
  const int32_t* nodeOut = FNodeOut.data();
  const int32_t* nodeIn = FNodeIn.data();
  const double* x = FArrays.X.data();
  const double* y = FArrays.Y.data();
  const double* z = FArrays.Z.data();
  reserve(FNodes, nodes);
  for (std::size_t n = 0; n < nodes; ++n) {
    if (n + kSweep < nodes) {
      const auto ahead = static_cast<std::size_t>(nodeOut[n + kSweep]);
      __builtin_prefetch(x + ahead);
      __builtin_prefetch(y + ahead);
      __builtin_prefetch(z + ahead);
    }
    const auto outer = static_cast<std::size_t>(nodeOut[n]);
    TNodeData& node = FNodes.emplace_back();
    node.X = x[outer];
    node.Y = y[outer];
    node.Z = node.RunElevation = z[outer];
  }
  const int32_t* triangleOut = FTriangleOut.data();
  const std::array<int32_t, 3>* outerCorners = FArrays.Corners.data();
  reserve(FTriangles, triangles);
  for (std::size_t t = 0; t < triangles; ++t) {
    if (t + kSweep < triangles) __builtin_prefetch(outerCorners + triangleOut[t + kSweep]);
    std::array<int32_t, 3>& corners = FTriangles.emplace_back().Corners;
    const std::array<int32_t, 3>& outer = outerCorners[static_cast<std::size_t>(triangleOut[t])];
    for (std::size_t k = 0; k < 3; ++k) corners[k] = outer[k] >= 0 ? nodeIn[static_cast<std::size_t>(outer[k])] : -1;
  }
  reserve(FJournalAt, nodes);
  FJournalAt.assign(nodes, -1);
  ResizeOnHugePages(FVisit, nodes);
  FWalked.assign(nodes, 0);
  // The lists a beach over the whole terrain fills, with room for it from
  // the start (growing them copies and faults them in again): a front
  // numbers up to three edges for each triangle it enters, and a raise
  // keeps each node's elevation once in the journal.
  reserve(FEdges, 3 * triangles + nodes);
  reserve(FJournal, nodes);
  reserve(FAssessed, triangles);
  reserve(FAssessedCorners, triangles);
  reserve(FEntered, triangles);
  reserve(FTouchedNodes, nodes);
  reserve(FDirty, nodes);
}

TNodeRunArrays::~TNodeRunArrays() { GiveSpare(); }

void TNodeRunArrays::Renumber() {
  const auto nodes = static_cast<std::size_t>(FArrays.NodeCount());
  const auto triangles = static_cast<std::size_t>(FArrays.TriangleCount());
  // Arrays written whole here: no scratch beside them (each key list and
  // count lives for a while in an array that is filled later).
  ResizeOnHugePages(FNodeIn, nodes);
  ResizeOnHugePages(FNodeOut, nodes);
  ResizeOnHugePages(FTriangleIn, triangles);
  ResizeOnHugePages(FTriangleOut, triangles);
  // The nodes by cells of their plan extent (square) in Z order, about a
  // node a cell; within a cell, in list order. A node without a plan
  // position comes last.
  double minX = kInfinity, minY = kInfinity, maxX = -kInfinity, maxY = -kInfinity;
  for (std::size_t n = 0; n < nodes; ++n) {
    const double x = FArrays.X[n], y = FArrays.Y[n];
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  const double extent = std::max(maxX - minX, maxY - minY);
  const double scale = extent > 0 && std::isfinite(extent) ? 65535 / extent : 0;
  const int bits = std::max(1, static_cast<int>(std::bit_width(nodes)) - 1);
  const std::size_t cells = std::size_t{1} << bits;
  // The counts of both sorts live in the node's triangle starts.
  ResizeOnHugePages(FFirst, std::max(nodes, cells) + 2);
  for (std::size_t n = 0; n < nodes; ++n) {
    const double x = FArrays.X[n], y = FArrays.Y[n];
    if (!std::isfinite(x) || !std::isfinite(y)) {
      FNodeIn[n] = static_cast<int32_t>(cells);
      continue;
    }
    const auto at = [scale](double Offset) { return static_cast<uint32_t>(std::clamp(Offset * scale, 0.0, 65535.0)); };
    const uint32_t z = Spread(at(x - minX)) | Spread(at(y - minY)) << 1;
    FNodeIn[n] = static_cast<int32_t>(z >> (32 - bits));
  }
  SortByKey(FNodeIn, cells + 1, FFirst, FNodeOut);
  for (std::size_t n = 0; n < nodes; ++n) FNodeIn[static_cast<std::size_t>(FNodeOut[n])] = static_cast<int32_t>(n);
  // The triangles by their first corner in that order: a node's triangles
  // beside it.
  for (std::size_t t = 0; t < triangles; ++t) {
    auto key = static_cast<int32_t>(nodes);
    for (const int32_t c : FArrays.Corners[t])
      if (c >= 0) key = std::min(key, NodeIn(c));
    FTriangleIn[t] = key;
  }
  SortByKey(FTriangleIn, nodes + 1, FFirst, FTriangleOut);
  for (std::size_t t = 0; t < triangles; ++t) FTriangleIn[static_cast<std::size_t>(FTriangleOut[t])] = static_cast<int32_t>(t);
  // Each node's triangles in the order of its links: the nodes' lists are
  // read in the new order, scattered over the arrays, so each node's start
  // is fetched a sweep ahead and its list half a sweep ahead.
  FFirst.resize(nodes + 1);
  ResizeOnHugePages(FNodeTriangles, FArrays.Triangles.size());
  const int32_t* nodeOut = FNodeOut.data();
  const int32_t* triangleIn = FTriangleIn.data();
  const int32_t* outerFirst = FArrays.First.data();
  const int32_t* outerTriangles = FArrays.Triangles.data();
  int32_t* first = FFirst.data();
  int32_t* filed = FNodeTriangles.data();
  std::size_t at = 0;
  first[0] = 0;
  for (std::size_t n = 0; n < nodes; ++n) {
    if (n + kSweep < nodes) {
      const auto ahead = static_cast<std::size_t>(nodeOut[n + kSweep]);
      __builtin_prefetch(outerFirst + ahead);
      __builtin_prefetch(outerTriangles + outerFirst[nodeOut[n + kSweep / 2]]);
    }
    const auto outer = static_cast<std::size_t>(nodeOut[n]);
    for (int32_t k = outerFirst[outer]; k < outerFirst[outer + 1]; ++k) {
      const int32_t t = outerTriangles[k];
      filed[at++] = t >= 0 ? triangleIn[static_cast<std::size_t>(t)] : -1;
    }
    first[n + 1] = static_cast<int32_t>(at);
  }
}

const std::vector<int32_t>& TNodeRunArrays::Outer(std::span<const int32_t> List, std::vector<int32_t>& Made,
                                                  const std::vector<int32_t>& Out) {
  if (Made.size() == List.size()) return Made;
  Made.resize(List.size());
  for (std::size_t i = 0; i < List.size(); ++i) Made[i] = Out[static_cast<std::size_t>(List[i])];
  return Made;
}

void TNodeRunArrays::ClearBarriers() {
  for (TTriangleState& triangle : FTriangles) triangle.Marks &= static_cast<uint8_t>(~kBarrier);
}

void TNodeRunArrays::ReadBarriers() {
  for (int32_t t = 0; t < FArrays.TriangleCount(); ++t)
    SetBarrier(t, FArrays.TriangleObjects[static_cast<std::size_t>(t)]->IsBarrier());
}

void TNodeRunArrays::SetElevation(int32_t N, double Z) {
  const int32_t n = NodeIn(N);
  SetZ(n, Z);
  Node(n).RunElevation = Z;
}

// --- Marks

inline void TNodeRunArrays::SetZ(int32_t N, double Value) {
  if (FTopMark >= 0) Keep(N);
  TNodeData& node = Node(N);
  if (!node.Dirty) {
    node.Dirty = true;
    FDirty.push_back(N);
  }
  node.Z = Value;
}

void TNodeRunArrays::UpdateTopMark() {
  FTopMark = -1;
  for (const int64_t at : FMarkAt) FTopMark = std::max(FTopMark, at);
  if (FTopMark >= 0) return;
  // No mark left: nothing needs the journal.
  FMarkAt.clear();
  ForgetJournal(0);
}

void TNodeRunArrays::ForgetJournal(std::size_t From) {
  // Each node's latest entry among those dropped is forgotten with it, so
  // that a node's journal position, when set, always names its own latest
  // entry (Keep then reads no entry, which lies far from the node).
  for (std::size_t at = From; at < FJournal.size(); ++at) {
    int64_t& latest = FJournalAt[static_cast<std::size_t>(FJournal[at].Node)];
    if (latest >= static_cast<int64_t>(From)) latest = -1;
  }
  FJournal.resize(From);
}

void TNodeRunArrays::Keep(int32_t N) {
  // Kept already when the node's latest entry was made since the top mark.
  if (FJournalAt[static_cast<std::size_t>(N)] >= FTopMark) return;
  FJournalAt[static_cast<std::size_t>(N)] = static_cast<int64_t>(FJournal.size());
  FJournal.push_back({N, Node(N).Z});
}

int TNodeRunArrays::Mark() {
  FMarkAt.push_back(static_cast<int64_t>(FJournal.size()));
  UpdateTopMark();
  return static_cast<int>(FMarkAt.size()) - 1;
}

void TNodeRunArrays::Restore(int Handle) {
  const int64_t mark = FMarkAt.at(static_cast<std::size_t>(Handle));
  if (mark < 0) return;
  // Latest first, so that each node ends at its first entry's elevation.
  for (std::size_t at = FJournal.size(); at-- > static_cast<std::size_t>(mark);) {
    const TChange& change = FJournal[at];
    const auto n = static_cast<std::size_t>(change.Node);
    FNodes[n].Z = change.Elevation;
    FNodes[n].RunElevation = change.Elevation;
    if (!FNodes[n].Dirty) {
      FNodes[n].Dirty = true;
      FDirty.push_back(change.Node);
    }
  }
  ForgetJournal(static_cast<std::size_t>(mark));
  for (int64_t& at : FMarkAt)
    if (at > mark) at = mark;
  UpdateTopMark();
}

void TNodeRunArrays::Release(int Handle) {
  if (Handle < 0 || Handle >= static_cast<int>(FMarkAt.size())) return;
  FMarkAt[static_cast<std::size_t>(Handle)] = -1;
  UpdateTopMark();
}

template <class TVisit>
void TNodeRunArrays::ForEachChanged(int Handle, TVisit&& Visit) const {
  const int64_t mark = FMarkAt.at(static_cast<std::size_t>(Handle));
  if (mark < 0) return;
  // A node may have an entry for each mark set since: the first one after
  // the mark holds its elevation then.
  if (++FVisitEpoch == 0) {
    std::fill(FVisit.begin(), FVisit.end(), 0);
    FVisitEpoch = 1;
  }
  // The journal holds the nodes in the order they changed (a wave's):
  // each one's marks, state and triangle list fetched ahead.
  const std::size_t end = FJournal.size();
  for (std::size_t at = static_cast<std::size_t>(mark); at < end; ++at) {
    if (at + kAhead < end) {
      const auto ahead = static_cast<std::size_t>(FJournal[at + kAhead].Node);
      Prefetch(&FVisit[ahead]);
      Prefetch(&FNodes[ahead]);
      Prefetch(&FFirst[ahead]);
    }
    const TChange& change = FJournal[at];
    uint32_t& seen = FVisit[static_cast<std::size_t>(change.Node)];
    if (seen == FVisitEpoch) continue;
    seen = FVisitEpoch;
    Visit(change.Node, change.Elevation);
  }
}

template <class TVisit>
void TNodeRunArrays::ForEachChangedTriangle(int Handle, TVisit&& Visit) const {
  const int32_t listed = FArrays.ListTriangleCount();
  // A bit a node changed (the engine's numbers) and a bit a listed
  // triangle with a node changed (the list's), each read back in its order:
  // the changed nodes' triangle lists in the engine's order, which walks
  // them from front to back however far apart the wave changed them, and
  // the triangles in list order. A word stands for 64 nodes or triangles,
  // so a read is a small part of a walk of the list, and the bits stay
  // cache-resident while they are set. Every bit is clear between calls.
  const auto nodeWords = (FNodes.size() + 63) / 64;
  const auto words = (static_cast<std::size_t>(listed) + 63) / 64;
  if (FChangedNodeBits.size() != nodeWords) FChangedNodeBits.assign(nodeWords, 0);
  if (FChangedBits.size() != words) FChangedBits.assign(words, 0);
  ForEachChanged(Handle, [&](int32_t N, double Elevation) {
    if (!SameValue(Node(N).Z, Elevation)) FChangedNodeBits[static_cast<std::size_t>(N) >> 6] |= uint64_t{1} << (N & 63);
  });
  const auto each = [](std::vector<uint64_t>& Bits, std::size_t Words, auto&& Do) {
    for (std::size_t w = 0; w < Words; ++w) {
      uint64_t bits = Bits[w];
      if (bits == 0) continue;
      Bits[w] = 0;
      for (; bits != 0; bits &= bits - 1) Do(static_cast<int32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
    }
  };
  each(FChangedNodeBits, nodeWords, [&](int32_t N) {
    for (const int32_t t : NodeTriangles(N)) {
      if (t < 0) continue;
      if (const int32_t outer = FTriangleOut[static_cast<std::size_t>(t)]; outer < listed)
        FChangedBits[static_cast<std::size_t>(outer) >> 6] |= uint64_t{1} << (outer & 63);
    }
  });
  each(FChangedBits, words, Visit);
}

std::vector<int32_t> TNodeRunArrays::ChangedTriangles(int Handle) const {
  std::vector<int32_t> triangles;
  ForEachChangedTriangle(Handle, [&](int32_t T) { triangles.push_back(T); });
  return triangles;
}

std::vector<int32_t> TNodeRunArrays::ChangedSince(int Handle) const {
  FOldZ.resize(FNodes.size());
  std::vector<int32_t> changed;
  ForEachChanged(Handle, [&](int32_t N, double Elevation) {
    FOldZ[static_cast<std::size_t>(N)] = Elevation;
    if (Node(N).Z != Elevation) changed.push_back(N);
  });
  return changed;
}

double TNodeRunArrays::ElevationBefore(int32_t N) const {
  // The visit marks of the last ForEachChanged tell which nodes have an
  // elevation then of their own.
  return FVisit[static_cast<std::size_t>(N)] == FVisitEpoch ? FOldZ[static_cast<std::size_t>(N)] : Node(N).Z;
}

double TNodeRunArrays::SurfaceChange(int Handle, const std::function<bool(int32_t T)>& Valid) const {
  const int32_t listed = FArrays.ListTriangleCount();
  const std::vector<int32_t> changed = ChangedSince(Handle);
  const auto before = [&](int32_t N) { return ElevationBefore(N); };
  // In list order, by the arrays' numbers.
  std::vector<int32_t> triangles;
  for (const int32_t n : changed)
    for (const int32_t t : NodeTriangles(n))
      if (t >= 0)
        if (const int32_t outer = FTriangleOut[static_cast<std::size_t>(t)]; outer < listed) triangles.push_back(outer);
  std::sort(triangles.begin(), triangles.end());
  triangles.erase(std::unique(triangles.begin(), triangles.end()), triangles.end());
  double volume = 0;
  for (const int32_t t : triangles) {
    if (!Valid(t)) continue;
    const std::array<int32_t, 3>& c = Triangle(TriangleIn(t)).Corners;
    double rise = 0;
    for (const int32_t n : c) rise += Node(n).Z - before(n);
    if (rise != 0) volume += PlanArea(t) * rise / 3;
  }
  return volume;
}

double TNodeRunArrays::LowestBefore(int Handle) const {
  const int32_t listed = FArrays.ListTriangleCount();
  const std::vector<int32_t> changed = ChangedSince(Handle);
  const auto before = [&](int32_t N) { return ElevationBefore(N); };
  double lowest = std::numeric_limits<double>::infinity();
  for (const int32_t n : changed)
    for (const int32_t t : NodeTriangles(n))
      if (t >= 0 && FTriangleOut[static_cast<std::size_t>(t)] < listed)
        for (const int32_t c : Triangle(t).Corners)
          if (c >= 0) lowest = std::min(lowest, before(c));
  return lowest;
}

double TNodeRunArrays::PlanArea(int32_t T) const {
  if (FPlanArea.size() != static_cast<std::size_t>(FArrays.ListTriangleCount()))
    FPlanArea.assign(static_cast<std::size_t>(FArrays.ListTriangleCount()), -1.0);
  double& area = FPlanArea[static_cast<std::size_t>(T)];
  if (area < 0) {
    const std::array<int32_t, 3>& c = Triangle(TriangleIn(T)).Corners;
    area = TElement2D::Area2D(NodeCoOrd(c[0]), NodeCoOrd(c[1]), NodeCoOrd(c[2]));
  }
  return area;
}

double TNodeRunArrays::ChangedArea(int Handle) const {
  // The same additions in the same (list) order as ever: only the areas
  // are kept from one raise to the next.
  double sum = 0;
  ForEachChangedTriangle(Handle, [&](int32_t T) { sum += PlanArea(T); });
  return sum;
}

void TNodeRunArrays::WriteBack(std::vector<int32_t>* Written, std::vector<double>* Values) {
  // Each node is written once: the lists get room for all of them first
  // (growing as a resize would, but not zeroed), and each entry is added.
  const auto room = [this](auto* List) {
    if (!List) return;
    const std::size_t needed = List->size() + FDirty.size();
    if (needed > List->capacity()) List->reserve(std::max(needed, 2 * List->capacity()));
  };
  room(Written);
  room(Values);
  const auto note = [&](int32_t Outer, double Z) {
    if (Written) Written->push_back(Outer);
    if (Values) Values->push_back(Z);
  };
  // Most nodes changed: the objects in list order (close together in
  // memory), each node asked whether it changed. The node states lie in
  // the engine's order, a read far from the last each: fetched well ahead,
  // and each object a little ahead for its write.
  if (FDirty.size() > FNodeIn.size() / 2) {
    const std::size_t nodes = FNodeIn.size();
    constexpr std::size_t far = 4 * kAhead;
    for (std::size_t outer = 0; outer < nodes; ++outer) {
      if (outer + far < nodes) Prefetch(&FNodes[static_cast<std::size_t>(FNodeIn[outer + far])]);
      if (outer + 2 * kAhead < nodes) Prefetch(&FArrays.NodeObjects[outer + 2 * kAhead]->CoOrd.z);
      TNodeData& node = FNodes[static_cast<std::size_t>(FNodeIn[outer])];
      if (!node.Dirty) continue;
      FArrays.NodeObjects[outer]->CoOrd.z = node.Z;
      node.Dirty = false;
      note(static_cast<int32_t>(outer), node.Z);
    }
    FDirty.clear();
    return;
  }
  // Otherwise in the order they changed: the node's state and object
  // pointer fetched ahead, and then the object.
  const std::size_t count = FDirty.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i + 2 * kAhead < count) {
      const auto ahead = static_cast<std::size_t>(FDirty[i + 2 * kAhead]);
      Prefetch(&FNodes[ahead]);
      Prefetch(&FArrays.NodeObjects[static_cast<std::size_t>(FNodeOut[ahead])]);
    }
    if (i + kAhead < count)
      Prefetch(&FArrays.NodeObjects[static_cast<std::size_t>(FNodeOut[static_cast<std::size_t>(FDirty[i + kAhead])])]->CoOrd);
    const int32_t n = FDirty[i];
    const int32_t outer = FNodeOut[static_cast<std::size_t>(n)];
    const double z = FNodes[static_cast<std::size_t>(n)].Z;
    FArrays.NodeObjects[static_cast<std::size_t>(outer)]->CoOrd.z = z;
    FNodes[static_cast<std::size_t>(n)].Dirty = false;
    note(outer, z);
  }
  FDirty.clear();
}

TCoOrd TNodeRunArrays::NodeCoOrd(int32_t N) const {
  const TNodeData& node = Node(N);
  return {node.X, node.Y, node.Z};
}

TCoOrd TNodeRunArrays::SourceCoOrd(int32_t S) const {
  const TSource& source = FSources[static_cast<std::size_t>(S)];
  return {source.X, source.Y, source.Z};
}

int TNodeRunArrays::SourceDepth(int32_t N) const {
  int32_t s = Node(NodeIn(N)).Source;
  if (s < 0) return -1;
  int depth = 0;
  for (; FSources[static_cast<std::size_t>(s)].Parent >= 0; s = FSources[static_cast<std::size_t>(s)].Parent) ++depth;
  return depth;
}

int TNodeRunArrays::SecondaryCount(int32_t N) const {
  int count = 0;
  for (int32_t at = Node(NodeIn(N)).SecondaryHead; at >= 0; at = FSecondary[static_cast<std::size_t>(at)].Next) ++count;
  return count;
}

int TNodeRunArrays::ProcessedCount(int32_t T) const {
  const TTriangleState& triangle = Triangle(TriangleIn(T));
  if (triangle.Run != FRun) return 0;
  int count = triangle.First >= 0 ? 1 : 0;
  for (int32_t at = triangle.More; at >= 0; at = FProcessed[static_cast<std::size_t>(at)].Next) ++count;
  return count;
}

// --- Pools

TNodeRunArrays::TGeneration* TNodeRunArrays::NewGeneration() {
  TGeneration* generation;
  if (FFreeGenerations.empty()) {
    FGenerationPool.push_back(std::make_unique<TGeneration>());
    generation = FGenerationPool.back().get();
  } else {
    generation = FFreeGenerations.back();
    FFreeGenerations.pop_back();
  }
  generation->FrontNodes.Id = NewListId();
  generation->FrontNodes.Opened = false;
  return generation;
}

void TNodeRunArrays::FreeGeneration(TGeneration* Generation) {
  if (!Generation) return;
  // As a generation list is freed: its outer edges and boundary entries
  // go, its front nodes fall back to rsNone, its edges are freed.
  for (const TOuterEdge& edge : Generation->Outer) FreeOuterEdge(edge);
  Generation->Outer.clear();
  Generation->BoundaryNodes.clear();
  ++FStates;
  for (const int32_t n : Generation->FrontNodes.Items) Node(n).State = rsNone;
  Generation->FrontNodes.Items.clear();
  for (const int32_t e : Generation->Edges) FreeEdge(e);
  Generation->Edges.clear();
  FFreeGenerations.push_back(Generation);
}

TNodeRunArrays::TPiece* TNodeRunArrays::NewPiece() {
  TPiece* piece;
  if (FFreePieces.empty()) {
    FPiecePool.push_back(std::make_unique<TPiece>());
    piece = FPiecePool.back().get();
  } else {
    piece = FFreePieces.back();
    FFreePieces.pop_back();
  }
  piece->Node = -1;
  piece->Edge = -1;
  piece->Nodes.Id = NewListId();
  piece->Nodes.Opened = false;
  return piece;
}

void TNodeRunArrays::FreePiece(TPiece* Piece) {
  if (!Piece) return;
  // Edges still held (none once a ray took them over) are freed.
  for (const int32_t e : Piece->Edges) FreeEdge(e);
  Piece->Edges.clear();
  Piece->Nodes.Items.clear();
  FFreePieces.push_back(Piece);
}

TNodeRunArrays::TBarrier* TNodeRunArrays::NewBarrier() {
  TBarrier* barrier;
  if (FFreeBarriers.empty()) {
    FBarrierPool.push_back(std::make_unique<TBarrier>());
    barrier = FBarrierPool.back().get();
  } else {
    barrier = FFreeBarriers.back();
    FFreeBarriers.pop_back();
  }
  barrier->Elements.clear();
  if (FBarrierId == std::numeric_limits<uint32_t>::max()) {
    // The numbers wrapped: no mark may name a barrier numbered again.
    std::fill(FSideMarks.begin(), FSideMarks.end(), TSideMark{});
    std::fill(FJudgedFor.begin(), FJudgedFor.end(), TJudged{});
    FBarrierId = 0;
  }
  barrier->Id = ++FBarrierId;
  return barrier;
}

TNodeRunArrays::TFront* TNodeRunArrays::NewFront(int32_t Source, TFront* Parent) {
  TFront* front;
  if (FFreeFronts.empty()) {
    FFrontPool.push_back(std::make_unique<TFront>());
    front = FFrontPool.back().get();
  } else {
    front = FFreeFronts.back();
    FFreeFronts.pop_back();
  }
  front->Source = Source;
  front->Parent = Parent;
  front->Front = NewGeneration();
  front->Next = NewGeneration();
  front->Previous = nullptr;
  front->Boundary.clear();
  front->Shadow.Reset(Source >= 0 ? SourceCoOrd(Source) : TCoOrd());
  front->Root = -1;
  front->Stage = csNone;
  front->Inflection = 0;
  front->PendingPiece = nullptr;
  front->IsRay = false;
  front->RayActive = false;
  front->Expand = false;
  front->Pinched = false;
  front->ExpandNode = -1;
  front->ValidSide = wsNone;
  front->ParentSource = -1;
  front->Barriers.clear();
  front->Expansion = nullptr;
  return front;
}

void TNodeRunArrays::FreeFront(TFront* Front) { FFreeFronts.push_back(Front); }

void TNodeRunArrays::OpenList(TNodeList& List) {
  // A list takes its additions in one stretch: opening another ends it.
  assert(!List.Opened && "a node list opened twice");
  List.Opened = true;
  FOpenList = List.Id;
}

uint32_t TNodeRunArrays::NewListId() {
  if (FListId == std::numeric_limits<uint32_t>::max()) {
    // The numbers wrapped: no node may carry a number given again.
    for (TNodeData& node : FNodes) node.Stamp = 0;
    FListId = 0;
  }
  return ++FListId;
}

bool TNodeRunArrays::AddNode(TNodeList& List, int32_t N) {
  if (FOpenList != List.Id) OpenList(List);
  TNodeData& node = Node(N);
  if (node.Stamp == List.Id) return false;
  node.Stamp = List.Id;
  List.Items.push_back(N);
  return true;
}

void TNodeRunArrays::RemoveNode(TNodeList& List, int32_t N) {
  ++FStates;
  const auto found = std::find(List.Items.begin(), List.Items.end(), N);
  if (found == List.Items.end()) return;
  List.Items.erase(found);
  if (Node(N).Stamp == List.Id) Node(N).Stamp = 0;
}

int32_t TNodeRunArrays::NewEdge(int32_t A, int32_t B) {
  // Edges are never numbered again within a beach run, so an edge once
  // handed away never matches one a list holds.
  if (FEdgeCount == FEdges.size()) [[unlikely]]
    GrowEdges();
  const auto e = static_cast<int32_t>(FEdgeCount);
  FEdges[FEdgeCount++] = {A, B};
  ++Node(A).EdgeConnections;
  ++Node(B).EdgeConnections;
  return e;
}

void TNodeRunArrays::GrowEdges() {
  // Doubling, up to the room kept first (grown in place there).
  const std::size_t size = FEdges.size(), room = FEdges.capacity();
  std::size_t grown = std::max<std::size_t>(1024, 2 * size);
  if (size < room && grown > room) grown = room;
  FEdges.resize(grown);
}

void TNodeRunArrays::FreeEdge(int32_t E) {
  const std::array<int32_t, 2>& edge = FEdges[static_cast<std::size_t>(E)];
  --Node(edge[0]).EdgeConnections;
  --Node(edge[1]).EdgeConnections;
}

int32_t TNodeRunArrays::Companion(int32_t E, int32_t N) const {
  const std::array<int32_t, 2>& edge = FEdges[static_cast<std::size_t>(E)];
  if (N == edge[0]) return edge[1];
  if (N == edge[1]) return edge[0];
  return -1;
}

void TNodeRunArrays::AddOuterEdge(std::vector<TOuterEdge>& List, TConnectionType Type, int32_t A, int32_t B) {
  List.push_back({A, B, Type});
  ++Node(A).BoundaryConnections;
  ++Node(B).BoundaryConnections;
}

void TNodeRunArrays::FreeOuterEdge(const TOuterEdge& Edge) {
  --Node(Edge.A).BoundaryConnections;
  --Node(Edge.B).BoundaryConnections;
}

bool TNodeRunArrays::Processed(int32_t T, int32_t S) const {
  const TTriangleState& triangle = FTriangles[static_cast<std::size_t>(T)];
  if (triangle.Marks & kBarrier) return true;
  // An earlier Run's triangle: no source this Run has processed it.
  if (triangle.Run != FRun) return false;
  return ProcessedThisRun(triangle, S);
}

inline bool TNodeRunArrays::ProcessedThisRun(const TTriangleState& Triangle, int32_t S) const {
  // A barrier counts as processed by every source.
  if (Triangle.Marks & kBarrier) return true;
  if (Triangle.First == S) return true;
  // The discharge point's wave meets every triangle, many of them listed
  // by many rays before it: it asks its own mark.
  if (S == 0) return (Triangle.Marks & kWave) != 0;
  // A ray asks of triangles ahead of its front, listed by the wave and by
  // rays before it: numbered after them all, it is not among them.
  if (Triangle.Highest < std::numeric_limits<int16_t>::max() && S > Triangle.Highest) return false;
  for (int32_t at = Triangle.More; at >= 0; at = FProcessed[static_cast<std::size_t>(at)].Next)
    if (FProcessed[static_cast<std::size_t>(at)].Value == S) return true;
  return false;
}

void TNodeRunArrays::SetProcessed(int32_t T, int32_t S) {
  // Nothing while a barrier; each source once.
  if (Processed(T, S)) return;
  AddProcessed(T, S);
}

inline void TNodeRunArrays::AddProcessed(int32_t T, int32_t S) { AddProcessedThisRun(Current(T), S); }

inline void TNodeRunArrays::AddProcessedThisRun(TTriangleState& Triangle, int32_t S) {
  if (S == 0) Triangle.Marks |= kWave;
  const auto kept = static_cast<int16_t>(std::min<int32_t>(S, std::numeric_limits<int16_t>::max()));
  if (Triangle.Highest < kept) Triangle.Highest = kept;
  if (Triangle.First < 0) {
    Triangle.First = S;
    return;
  }
  const auto at = static_cast<int32_t>(FProcessed.size());
  FProcessed.push_back({S, Triangle.More});
  Triangle.More = at;
}

bool TNodeRunArrays::HasSecondary(int32_t N, int32_t S) const {
  for (int32_t at = Node(N).SecondaryHead; at >= 0; at = FSecondary[static_cast<std::size_t>(at)].Next)
    if (FSecondary[static_cast<std::size_t>(at)].Value == S) return true;
  return false;
}

void TNodeRunArrays::AddSecondary(int32_t N, int32_t S) {
  const auto at = static_cast<int32_t>(FSecondary.size());
  FSecondary.push_back({S, Node(N).SecondaryHead});
  Node(N).SecondaryHead = at;
}

bool TNodeRunArrays::OuterIntersection(const TOuterEdge& Edge, const TCoOrd& Start, const TCoOrd& End) const {
  // The source is no surface node: it has no secondary sources to excuse
  // an edge.
  const TCoOrd n1 = NodeCoOrd(Edge.A), n2 = NodeCoOrd(Edge.B);
  if (SideOf(Start, n1, n2) == SideOf(End, n1, n2)) return false;
  return SideOf(n1, Start, End) != SideOf(n2, Start, End);
}

// --- The node run

bool TNodeRunArrays::Untouched(int32_t N) const {
  const TNodeData& node = Node(N);
  return node.State == rsNone && !node.DataSet && node.Processor < 0 && node.SecondaryHead < 0;
}

void TNodeRunArrays::TouchElement(int32_t T) {
  // The triangle itself is listed as entered (the reset goes by that list).
  if (Current(T).First >= 0) return;
  for (const int32_t n : FTriangles[static_cast<std::size_t>(T)].Corners)
    if (Untouched(n)) FTouchedNodes.push_back(n);
}

void TNodeRunArrays::ResetTriangles() {
  // Only a triangle a front entered holds a source. In the order first
  // entered: fetched ahead.
  const std::size_t triangles = FEntered.size();
  for (std::size_t i = 0; i < triangles; ++i) {
    if (i + kSweep < triangles) Prefetch(&FTriangles[static_cast<std::size_t>(FEntered[i + kSweep])]);
    const auto t = static_cast<std::size_t>(FEntered[i]);
    FTriangles[t].First = -1;
    FTriangles[t].More = -1;
    FTriangles[t].Marks &= static_cast<uint8_t>(~kWave);
    FTriangles[t].Highest = -1;
  }
}

void TNodeRunArrays::ResetRunData() {
  ResetTriangles();
  const std::size_t nodes = FTouchedNodes.size();
  for (std::size_t i = 0; i < nodes; ++i) {
    if (i + kSweep < nodes) Prefetch(&FNodes[static_cast<std::size_t>(FTouchedNodes[i + kSweep])]);
    const int32_t n = FTouchedNodes[i];
    TNodeData& node = Node(n);
    node.State = rsNone;
    node.RunElevation = node.Z;
    node.DataSet = false;
    FWalked[static_cast<std::size_t>(n)] = 0;
    node.Chainage = 0;
    node.Source = -1;
    node.Processor = -1;
    node.SecondaryHead = -1;
  }
  ++FStates;
  FTouchedNodes.clear();
  FTouchedOuter.clear();
  FProcessed.clear();
  FSecondary.clear();
  FEdgeCount = 0;
  FSources.clear();
}

void TNodeRunArrays::ResetPreRunElevations() {
  const std::size_t nodes = FTouchedNodes.size();
  for (std::size_t i = 0; i < nodes; ++i) {
    if (i + kSweep < nodes) Prefetch(&FNodes[static_cast<std::size_t>(FTouchedNodes[i + kSweep])]);
    const int32_t n = FTouchedNodes[i];
    SetZ(n, Node(n).RunElevation);
  }
}

void TNodeRunArrays::ReadBeachFall(double Head) {
  const TComplexBeachProfile* profile = FMaterial ? FMaterial->ComplexBeachProfile() : nullptr;
  FBeachFall = profile ? profile->BeachFall(static_cast<float>(Head)) : TBeachFall();
}

inline double TNodeRunArrays::BeachElevation(double Chainage, double BeachHead) const {
  // Every source of a beach has its head: the zones read for it answer.
  const auto head = static_cast<float>(BeachHead);
  if (head == FBeachFall.Head()) return FBeachFall.Elevation(static_cast<float>(Chainage));
  return FMaterial->BeachElevation(static_cast<float>(Chainage), head);
}

inline bool TNodeRunArrays::RaiseNode(int32_t S, int32_t N) {
  TNodeData& node = Node(N);
  if (!FMaterial) return false;
  const TSource& source = FSources[static_cast<std::size_t>(S)];
  const double dx = node.X - source.X, dy = node.Y - source.Y;
  const double chainage = source.Chainage + std::sqrt(dx * dx + dy * dy);
  const double elevation = BeachElevation(chainage, source.BeachHead);
  if (std::isnan(elevation) || !(elevation > node.Z)) return false;
  SetZ(N, elevation);
  node.DataSet = true;
  node.Chainage = chainage;
  node.Source = S;
  if (FHighestChainage < chainage) {
    FHighestChainage = chainage;
    FHighestNode = N;
  }
  return true;
}

inline bool TNodeRunArrays::UpdateNodeRunData(int32_t S, int32_t N) {
  return Node(N).Source == S || RaiseNode(S, N);
}

int32_t TNodeRunArrays::CreateChild(int32_t S, int32_t N) {
  const TSource parent = FSources[static_cast<std::size_t>(S)];
  const TNodeData& node = Node(N);
  TSource child;
  const double dx = node.X - parent.X, dy = node.Y - parent.Y;
  child.Chainage = parent.Chainage + std::sqrt(dx * dx + dy * dy);
  child.BeachHead = parent.BeachHead;
  child.X = node.X;
  child.Y = node.Y;
  child.Z = FMaterial ? BeachElevation(child.Chainage, child.BeachHead) : std::numeric_limits<double>::quiet_NaN();
  child.Parent = S;
  FSources.push_back(child);
  return static_cast<int32_t>(FSources.size()) - 1;
}

double TNodeRunArrays::MaxChainage() const {
  // The highest chainage given in this beach is the answer while the node
  // given it keeps it (every chainage now was given at some point); it
  // also means a beach that raised no node. Else the touched nodes say.
  if (FHighestNode < 0) return -kInfinity;
  const TNodeData& holder = Node(FHighestNode);
  if (holder.DataSet && holder.Chainage == FHighestChainage) return FHighestChainage;
  double highest = -kInfinity;
  const std::size_t nodes = FTouchedNodes.size();
  for (std::size_t i = 0; i < nodes; ++i) {
    if (i + kSweep < nodes) Prefetch(&FNodes[static_cast<std::size_t>(FTouchedNodes[i + kSweep])]);
    const TNodeData& node = Node(FTouchedNodes[i]);
    if (node.DataSet) highest = std::max(highest, node.Chainage);
  }
  return highest;
}

void TNodeRunArrays::Begin(TMaterial* Material, const TCoOrd& Discharge, int32_t FlowSource) {
  FMaterial = Material;
  FDischarge = Discharge;
  FFlowSource = FlowSource >= 0 && FlowSource < FArrays.NodeCount() ? NodeIn(FlowSource) : -1;
  FConverge = pcNotConverged;
  FIterations = 0;
  // The last Run's triangles keep their sources and marks until this Run
  // first asks after them: a new Run number makes them an earlier Run's.
  // When the numbers wrap, every triangle is made an earlier one's.
  if (++FRun == 0) {
    for (TTriangleState& triangle : FTriangles) {
      triangle.Run = 0;
      triangle.First = -1;
      triangle.More = -1;
      triangle.Highest = -1;
      triangle.Marks &= kBarrier;
    }
    FRun = 1;
  }
  FAssessed.clear();
  FEntered.clear();
  FAssessedOuter.clear();
  FEnteredOuter.clear();
  FEnteredCalls = 0;
}

double TNodeRunArrays::BeachRun(double Head) {
  FBeachHead = Head;
  ReadBeachFall(Head);
  ResetRunData();
  FHighestChainage = -kInfinity;
  FHighestNode = -1;
  FRays = {};
  FSources.push_back({FDischarge.x, FDischarge.y, FDischarge.z, 0, Head, -1});
  RunWave(FFlowSource);
  return MaxChainage();
}

std::unique_ptr<TComplexBeachData> TNodeRunArrays::GetBeachData(double BeachLength) const {
  if (std::isinf(BeachLength) || !FMaterial) return nullptr;
  return FMaterial->GetBeachData(BeachLength, FDischarge.z);
}

void TNodeRunArrays::ProfileIteration(TVectorFill* VectorFill) {
  const auto keep = [this, VectorFill](std::unique_ptr<TComplexBeachData> Zones) {
    if (VectorFill)
      VectorFill->SetComplexBeachData(std::move(Zones));
    else
      FBeachData = std::move(Zones);
  };
  SetForceLinearFall(true);
  int iteration = 0;
  TProfileConverge converge = pcConverged;
  double length = 0;
  do {
    ++iteration;
    FMaterial->ResetBeachData();
    length = BeachRun(FDischarge.z);
    keep(GetBeachData(length));
    converge = FMaterial->ValidateProfile(iteration);
    if (converge != pcConverged) ResetPreRunElevations();
  } while (converge == pcNotConverged);
  FConverge = converge;
  FIterations = iteration;
  if (!FMaterial->RunMasterProile()) return;
  if (std::isinf(length) || converge == pcNotConverging) {
    FMaterial->ResetProfileVariableSlopes();
    return;
  }
  SetForceLinearFall(false);
  ResetPreRunElevations();
  length = BeachRun(FDischarge.z);
  keep(GetBeachData(length));
}

std::vector<TFillResult> TNodeRunArrays::Run(TMaterial* Material, const TCoOrd& Discharge, int32_t FlowSource,
                                             double PondElevation, TVectorFill* VectorFill) {
  Begin(Material, Discharge, FlowSource);
  if (!Material) return {};
  struct TRestore {
    TMaterial* Material;
    ~TRestore() {
      SetForceLinearFall(false);
      Material->ResetBeachData();
    }
  } restore{Material};
  Material->SetInitialBeachSlopes(Discharge.z);
  ProfileIteration(VectorFill);
  // A node the beach raised may be left suspended in the last generation of
  // its front: the triangles beyond it were never entered, yet they rose
  // with it, and their fill counts all the same.
  // A node a front walked had its triangles assessed then: only the
  // others' lists are read. The walked marks (a byte a node) say which
  // without the nodes' states; the touched nodes come in the wave's order,
  // the states of those not walked fetched ahead.
  const std::size_t touched = FTouchedNodes.size();
  for (std::size_t i = 0; i < touched; ++i) {
    if (i + kSweep < touched) {
      const auto ahead = static_cast<std::size_t>(FTouchedNodes[i + kSweep]);
      if (!FWalked[ahead]) Prefetch(&FNodes[ahead]);
    }
    const int32_t n = FTouchedNodes[i];
    if (FWalked[static_cast<std::size_t>(n)] || !(Node(n).Z != Node(n).RunElevation)) continue;
    for (const int32_t t : NodeTriangles(n))
      if (t >= 0) Assess(t);
  }
  std::vector<TFillResult> bands = Material->GetFillData(PondElevation);
  try {
    Fill(bands);
  } catch (...) {
    FillDataArray::FreeFillResultData(bands);
    throw;
  }
  return bands;
}

// The fill of the assessed triangles. A triangle wholly inside a band (most
// of them) adds one prism to that band: its measures are worked out block
// by block, on the pool, and then added to the bands in the order first
// assessed, the sums' order, each field in the order the band's own
// AssignFill adds it, so the totals come out as one pass gives them. A
// triangle across bands is cut into band pieces when its turn comes.
void TNodeRunArrays::Fill(std::vector<TFillResult>& Bands) {
  const std::size_t assessed = FAssessed.size();
  const auto corners = [this](int32_t T, std::array<TCoOrd, 3>& Now, std::array<TCoOrd, 3>& Before) {
    const std::array<int32_t, 3>& c = FTriangles[static_cast<std::size_t>(T)].Corners;
    Now = {NodeCoOrd(c[0]), NodeCoOrd(c[1]), NodeCoOrd(c[2])};
    Before = Now;
    for (int k = 0; k < 3; ++k) Before[static_cast<std::size_t>(k)].z = Node(c[static_cast<std::size_t>(k)]).RunElevation;
  };
  // The measures of the rise (the triangle of the corners' rises), of the
  // triangle before and of the triangle now, as TTriangle's and
  // TElement2D's (Volume, PlanArea, RatioAreaSlope) give them, operation
  // for operation, without making the triangles. The rise and the
  // triangle before share the plan corners, so their plan areas are one.
  const auto measure = [&](const std::array<int32_t, 3>& c, TFillPart& Part) {
    const TNodeData& n0 = Node(c[0]);
    const TNodeData& n1 = Node(c[1]);
    const TNodeData& n2 = Node(c[2]);
    for (std::size_t b = 0; b < Bands.size(); ++b) {
      const TFillResult& band = Bands[b];
      const auto in = [&band](double Z) { return band.MinElevation <= Z && Z <= band.MaxElevation; };
      if (!(in(n0.Z) && in(n1.Z) && in(n2.Z))) continue;
      // Corner 0 to corners 1 and 2.
      const double ux = n1.X - n0.X, uy = n1.Y - n0.Y;
      const double vx = n2.X - n0.X, vy = n2.Y - n0.Y;
      const double area = 0.5 * std::fabs(ux * vy - uy * vx);
      const double volume = area * ((n0.Z - n0.RunElevation) + (n1.Z - n1.RunElevation) + (n2.Z - n2.RunElevation)) / 3;
      // A triangle that did not rise adds nothing, not even area.
      if (std::fabs(volume) <= 1e-12) {
        Part.Band = kFillNothing;
        return;
      }
      const double uz = n1.RunElevation - n0.RunElevation, vz = n2.RunElevation - n0.RunElevation;
      const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
      // Now: TElement2D::Area3D (corner 1 to corners 0 and 2) over Area2D.
      const double ax = n0.X - n1.X, ay = n0.Y - n1.Y, az = n0.Z - n1.Z;
      const double bx = n2.X - n1.X, by = n2.Y - n1.Y, bz = n2.Z - n1.Z;
      const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
      const double qx = n1.X - n2.X, qy = n1.Y - n2.Y;
      const double planNow = std::fabs(ux * qy - uy * qx) / 2;
      // Half the root of each, over its plan area, times the area: the two
      // ratios side by side (each lane the scalar operation, rounded alike).
      const std::array<double, 2> slope =
          HalfRootOver({cx * cx + cy * cy + cz * cz, nx * nx + ny * ny + nz * nz}, {area, planNow}, area);
      Part = {static_cast<int32_t>(b), volume, area, slope[0], slope[1]};
      return;
    }
    Part.Band = kFillAcrossBands;
  };
  // The band that holds all of a triangle's corners (the first, as measure
  // looks), or kFillAcrossBands.
  const auto bandOf = [&](const std::array<int32_t, 3>& c) {
    const double z0 = Node(c[0]).Z, z1 = Node(c[1]).Z, z2 = Node(c[2]).Z;
    for (std::size_t b = 0; b < Bands.size(); ++b) {
      const TFillResult& band = Bands[b];
      const auto in = [&band](double Z) { return band.MinElevation <= Z && Z <= band.MaxElevation; };
      if (in(z0) && in(z1) && in(z2)) return static_cast<int32_t>(b);
    }
    return kFillAcrossBands;
  };
#if defined(__SSE2__)
  // Two triangles each inside a band (BandA and BandB) measured at once:
  // each lane takes measure's operations in measure's order, an operation
  // of two lanes rounding each as the scalar one does, so each part comes
  // out the same to the bit. (A half times a value is that value over two
  // to the bit; the plan area now from corner 1, |ux qy - uy qx| / 2, is
  // |nz| / 2 to the bit, each of its differences being the negation of
  // one of nz's, and a negation exact.)
  const auto measurePair = [&](const std::array<int32_t, 3>& A, const std::array<int32_t, 3>& B, int32_t BandA,
                               int32_t BandB, TFillPart& PartA, TFillPart& PartB) {
    const TNodeData* a[3] = {&Node(A[0]), &Node(A[1]), &Node(A[2])};
    const TNodeData* b[3] = {&Node(B[0]), &Node(B[1]), &Node(B[2])};
    // Lane 0 triangle A, lane 1 triangle B.
    const auto lanes = [&](double TNodeData::*Field, int K) { return _mm_set_pd(b[K]->*Field, a[K]->*Field); };
    const __m128d x0 = lanes(&TNodeData::X, 0), y0 = lanes(&TNodeData::Y, 0), z0 = lanes(&TNodeData::Z, 0);
    const __m128d x1 = lanes(&TNodeData::X, 1), y1 = lanes(&TNodeData::Y, 1), z1 = lanes(&TNodeData::Z, 1);
    const __m128d x2 = lanes(&TNodeData::X, 2), y2 = lanes(&TNodeData::Y, 2), z2 = lanes(&TNodeData::Z, 2);
    const __m128d r0 = lanes(&TNodeData::RunElevation, 0), r1 = lanes(&TNodeData::RunElevation, 1),
                  r2 = lanes(&TNodeData::RunElevation, 2);
    const __m128d absolute = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    const __m128d half = _mm_set1_pd(0.5);
    const auto cross = [](__m128d P, __m128d Q, __m128d R, __m128d S) {
      return _mm_sub_pd(_mm_mul_pd(P, Q), _mm_mul_pd(R, S));
    };
    const __m128d ux = _mm_sub_pd(x1, x0), uy = _mm_sub_pd(y1, y0);
    const __m128d vx = _mm_sub_pd(x2, x0), vy = _mm_sub_pd(y2, y0);
    const __m128d cz = cross(ux, vy, uy, vx);
    const __m128d area = _mm_mul_pd(half, _mm_and_pd(cz, absolute));
    const __m128d rise = _mm_add_pd(_mm_add_pd(_mm_sub_pd(z0, r0), _mm_sub_pd(z1, r1)), _mm_sub_pd(z2, r2));
    const __m128d volume = _mm_div_pd(_mm_mul_pd(area, rise), _mm_set1_pd(3));
    const __m128d uz = _mm_sub_pd(r1, r0), vz = _mm_sub_pd(r2, r0);
    const __m128d cx = cross(uy, vz, uz, vy), cy = cross(uz, vx, ux, vz);
    const __m128d ax = _mm_sub_pd(x0, x1), ay = _mm_sub_pd(y0, y1), az = _mm_sub_pd(z0, z1);
    const __m128d bx = _mm_sub_pd(x2, x1), by = _mm_sub_pd(y2, y1), bz = _mm_sub_pd(z2, z1);
    const __m128d nx = cross(ay, bz, az, by), ny = cross(az, bx, ax, bz), nz = cross(ax, by, ay, bx);
    const __m128d planNow = _mm_mul_pd(half, _mm_and_pd(nz, absolute));
    const auto square = [](__m128d P, __m128d Q, __m128d R) {
      return _mm_add_pd(_mm_add_pd(_mm_mul_pd(P, P), _mm_mul_pd(Q, Q)), _mm_mul_pd(R, R));
    };
    const __m128d slopeBase = _mm_mul_pd(_mm_div_pd(_mm_mul_pd(half, _mm_sqrt_pd(square(cx, cy, cz))), area), area);
    const __m128d slopeModel = _mm_mul_pd(_mm_div_pd(_mm_mul_pd(half, _mm_sqrt_pd(square(nx, ny, nz))), planNow), area);
    alignas(16) double volumes[2], areas[2], bases[2], models[2];
    _mm_store_pd(volumes, volume);
    _mm_store_pd(areas, area);
    _mm_store_pd(bases, slopeBase);
    _mm_store_pd(models, slopeModel);
    const auto put = [&](int Lane, int32_t Band, TFillPart& Part) {
      // A triangle that did not rise adds nothing, not even area.
      if (std::fabs(volumes[Lane]) <= 1e-12)
        Part.Band = kFillNothing;
      else
        Part = {Band, volumes[Lane], areas[Lane], bases[Lane], models[Lane]};
    };
    put(0, BandA, PartA);
    put(1, BandB, PartB);
  };
#endif
  // The wave's order scatters a block's triangles and their corners over
  // the arrays, one ring after another: each block is measured in the
  // engine's order instead (a triangle's part depends on it alone), so its
  // reads go through the node states from front to back and a line brought
  // in serves the triangles beside it; the parts (a block's fit in the
  // caches) are then added in the order first assessed. The order need
  // only be the engine's by runs of numbers whose corners stay in the
  // caches together: one counting pass, by the numbers' highest digit,
  // which copies each triangle's corners (kept as it was assessed, read in
  // the order assessed) into its place in that order.
  const int numberBits = std::max(1, static_cast<int>(std::bit_width(FTriangles.size())));
  const int skipBits = std::max(0, numberBits - kSortDigit);
  std::array<uint32_t, std::size_t{1} << kSortDigit> count;
  for (std::size_t first = 0; first < assessed; first += kFillBlock) {
    const std::size_t end = std::min(assessed, first + kFillBlock);
    const std::size_t blockCount = end - first;
    const int32_t* block = FAssessed.data() + first;
    count.fill(0);
    for (std::size_t k = 0; k < blockCount; ++k) ++count[static_cast<uint32_t>(block[k]) >> skipBits];
    uint32_t placed = 0;
    for (uint32_t& c : count) {
      const uint32_t n = c;
      c = placed;
      placed += n;
    }
    FFillOrder.resize(blockCount);
    const std::array<int32_t, 3>* blockCorners = FAssessedCorners.data() + first;
    for (std::size_t k = 0; k < blockCount; ++k)
      FFillOrder[count[static_cast<uint32_t>(block[k]) >> skipBits]++] = {blockCorners[k], static_cast<int32_t>(k)};
    FFillParts.resize(blockCount);
    ParallelForChunks(0, static_cast<int64_t>(blockCount), [&](int64_t Begin, int64_t End) {
      const auto stop = static_cast<std::size_t>(End);
      auto k = static_cast<std::size_t>(Begin);
#if defined(__SSE2__)
      // Two at a time where both lie inside a band (most do).
      for (; k + 1 < stop; k += 2) {
        if (k + 4 * kAhead + 1 < stop) {
          for (const int32_t n : FFillOrder[k + 4 * kAhead].Corners)
            if (n >= 0) Prefetch(&Node(n));
          for (const int32_t n : FFillOrder[k + 4 * kAhead + 1].Corners)
            if (n >= 0) Prefetch(&Node(n));
        }
        const TFillItem& a = FFillOrder[k];
        const TFillItem& b = FFillOrder[k + 1];
        TFillPart& partA = FFillParts[static_cast<std::size_t>(a.At)];
        TFillPart& partB = FFillParts[static_cast<std::size_t>(b.At)];
        const int32_t bandA = bandOf(a.Corners), bandB = bandOf(b.Corners);
        if (bandA >= 0 && bandB >= 0) {
          measurePair(a.Corners, b.Corners, bandA, bandB, partA, partB);
        } else {
          measure(a.Corners, partA);
          measure(b.Corners, partB);
        }
      }
#endif
      for (; k < stop; ++k) {
        if (k + 2 * kAhead < stop)
          for (const int32_t n : FFillOrder[k + 2 * kAhead].Corners)
            if (n >= 0) Prefetch(&Node(n));
        const TFillItem& item = FFillOrder[k];
        measure(item.Corners, FFillParts[static_cast<std::size_t>(item.At)]);
      }
    });
    // The sums of the band of a run of parts are held here and written
    // back when the band changes (a sum kept in its band would wait on its
    // own store every part); each sum takes the same parts in the same
    // order either way.
    int32_t held = kFillNothing;
    TVolumeArea fill, cut;
    double slopeBase = 0, slopeModel = 0;
    const auto put = [&] {
      if (held < 0) return;
      TFillData& data = *Bands[static_cast<std::size_t>(held)].Data;
      data.Fill = fill;
      data.Cut = cut;
      data.AreaSlopeBase = slopeBase;
      data.AreaSlopeModel = slopeModel;
      held = kFillNothing;
    };
    const auto add = [](TVolumeArea& Sum, const TFillPart& Part) {
      Sum.Volume += std::fabs(Part.Volume);
      Sum.AreaPlan += Part.Area;
      Sum.AreaSlopeBase += Part.SlopeBase;
      Sum.AreaSlopeModel += Part.SlopeModel;
    };
    for (std::size_t i = first; i < end; ++i) {
      const TFillPart& part = FFillParts[i - first];
      if (part.Band == kFillNothing) continue;
      if (part.Band == kFillAcrossBands) {
        put();
        std::array<TCoOrd, 3> now, before;
        corners(FAssessed[i], now, before);
        TElementSurface::DepositionFillVolume(now, before, Bands);
        continue;
      }
      if (part.Band != held) {
        put();
        held = part.Band;
        const TFillData& data = *Bands[static_cast<std::size_t>(held)].Data;
        fill = data.Fill;
        cut = data.Cut;
        slopeBase = data.AreaSlopeBase;
        slopeModel = data.AreaSlopeModel;
      }
      if (part.Volume > 0)
        add(fill, part);
      else
        add(cut, part);
      slopeBase += part.SlopeBase;
      slopeModel += part.SlopeModel;
    }
    put();
  }
}

void TNodeRunArrays::Assess(int32_t T) {
  TTriangleState& triangle = Current(T);
  if (triangle.Marks & kAssessed) return;
  triangle.Marks |= kAssessed;
  // The first of a Run: the corners listed are an earlier Run's.
  if (FAssessed.empty()) FAssessedCorners.clear();
  FAssessed.push_back(T);
  FAssessedCorners.push_back(triangle.Corners);
}

void TNodeRunArrays::Enter(int32_t T) {
  ++FEnteredCalls;
  uint8_t& marks = Current(T).Marks;
  if (marks & kEntered) return;
  marks |= kEntered;
  FEntered.push_back(T);
}

// --- The fronts

void TNodeRunArrays::RunWave(int32_t Root) {
  TFront* wave = NewFront(0, nullptr);
  // The fronts waiting for a ray, innermost last: each runs to its end and
  // goes (committing its barriers, releasing its nodes) before the front
  // that made it goes on.
  FWaiting.clear();
  struct TUnwind {
    TNodeRunArrays& Engine;
    TFront* Wave;
    ~TUnwind() {
      while (!Engine.FWaiting.empty()) {
        TFront* front = Engine.FWaiting.back();
        Engine.FWaiting.pop_back();
        Engine.DestroyFront(front);
      }
      Engine.DestroyFront(Wave);
    }
  } unwind{*this, wave};
  SetRootNode(*wave, Root);
  TFront* front = wave;
  for (;;) {
    if (TFront* child = Step(*front)) {
      front = child;
      FWaiting.push_back(child);
      continue;
    }
    if (FWaiting.empty()) break;
    TFront* done = FWaiting.back();
    FWaiting.pop_back();
    DestroyFront(done);
    front = FWaiting.empty() ? wave : FWaiting.back();
  }
}

void TNodeRunArrays::DestroyFront(TFront* F) {
  if (F->IsRay)
    for (TBarrier* barrier : F->Barriers) {
      CommitBarrier(*barrier, F->Source);
      FFreeBarriers.push_back(barrier);
    }
  F->Barriers.clear();
  FreePiece(F->Expansion);
  F->Expansion = nullptr;
  FreePiece(F->PendingPiece);
  F->PendingPiece = nullptr;
  // A root the wave set rsFront without listing it falls back too.
  ++FStates;
  if (F->Root >= 0) Node(F->Root).State = rsNone;
  for (const TOuterEdge& edge : F->Boundary) FreeOuterEdge(edge);
  F->Boundary.clear();
  FreeGeneration(F->Next);
  FreeGeneration(F->Previous);
  FreeGeneration(F->Front);
  F->Next = F->Previous = F->Front = nullptr;
  FreeFront(F);
}

TNodeRunArrays::TFront* TNodeRunArrays::Step(TFront& F) {
  for (;;) {
    if (F.Stage != csNone) {
      if (TFront* child = ContinueCollection(F)) return child;
      continue;
    }
    if (F.Front->FrontNodes.Count() == 0) return nullptr;
    WalkGeneration(F);
    Advance(F);
  }
}

TNodeRunArrays::TFront* TNodeRunArrays::ContinueCollection(TFront& F) {
  for (;;) {
    switch (F.Stage) {
      case csExpansion:
        if (TFront* child = BeginExpansion(F)) {
          F.Stage = csAfterExpansion;
          return child;
        }
        F.Stage = csCollect;
        break;
      case csAfterExpansion:
        EndExpansion(F);
        F.Stage = csCollect;
        break;
      case csCollect:
        CollectBoundaryEdges(F);
        F.Inflection = 0;
        F.Stage = csInflections;
        break;
      case csInflections: {
        FreePiece(F.PendingPiece);
        F.PendingPiece = nullptr;
        if (TFront* child = NextInflection(F)) return child;
        F.Stage = csNone;
        return nullptr;
      }
      case csNone:
        return nullptr;
    }
  }
}

bool TNodeRunArrays::Shadowed(TFront& F, int32_t N) {
  const TCoOrd start = SourceCoOrd(F.Source);
  const TCoOrd end = NodeCoOrd(N);
  return F.Shadow.Intersection(F.Boundary, *this, end,
                               [&](const TOuterEdge& Edge) { return OuterIntersection(Edge, start, end); });
}

TNodeRunArrays::TFront* TNodeRunArrays::NextInflection(TFront& F) {
  std::vector<TBoundaryEntry>& boundary = F.Front->BoundaryNodes;
  while (F.Inflection < static_cast<int>(boundary.size())) {
    const TBoundaryEntry b = boundary[static_cast<std::size_t>(F.Inflection)];
    const bool secondary = HasSecondary(b.Node, F.Source);
    const bool shadowed = !secondary && Shadowed(F, b.Node);
    if (shadowed && (F.Front->Edges.size() > 1 || Shadowed(F, Companion(b.Edge, b.Node)))) {
      boundary.erase(boundary.begin() + F.Inflection);
      TPiece* piece = ExtractInflection(F, b);
      F.PendingPiece = piece;
      const TWhichSide side =
          piece->Edge >= 0 ? SideOf(NodeCoOrd(b.Node), SourceCoOrd(F.Source), NodeCoOrd(piece->Node)) : wsOn;
      return NewRay(side, *piece, F);
    }
    ++F.Inflection;
  }
  return nullptr;
}

TNodeRunArrays::TPiece* TNodeRunArrays::ExtractInflection(TFront& F, const TBoundaryEntry& Boundary) {
  TPiece* piece = NewPiece();
  const auto setNode = [this, piece](int32_t N) {
    piece->Node = N;
    if (N >= 0) AddNode(piece->Nodes, N);
  };
  setNode(Boundary.Node);
  int32_t edge = Boundary.Edge;
  while (edge >= 0) {
    RemoveNode(F.Front->FrontNodes, piece->Node);
    setNode(Companion(edge, piece->Node));
    // The edge leaves the front with both its nodes.
    const auto found = std::find(F.Front->Edges.begin(), F.Front->Edges.end(), edge);
    if (found == F.Front->Edges.end()) break;
    F.Front->Edges.erase(found);
    const std::array<int32_t, 2> ends = FEdges[static_cast<std::size_t>(edge)];
    RemoveNode(F.Front->FrontNodes, ends[0]);
    RemoveNode(F.Front->FrontNodes, ends[1]);
    if (piece->Node < 0) {
      FreeEdge(edge);
      break;
    }
    piece->Edges.push_back(edge);
    if (!Shadowed(F, piece->Node)) {
      piece->Edge = edge;
      break;
    }
    std::vector<TBoundaryEntry>& boundary = F.Front->BoundaryNodes;
    const int32_t node = piece->Node;
    const auto entry = std::find_if(boundary.begin(), boundary.end(), [node](const TBoundaryEntry& B) { return B.Node == node; });
    if (entry != boundary.end()) boundary.erase(entry);
    edge = -1;
    for (const int32_t e : F.Front->Edges)
      if (FEdges[static_cast<std::size_t>(e)][0] == node || FEdges[static_cast<std::size_t>(e)][1] == node) {
        edge = e;
        break;
      }
  }
  return piece;
}

TNodeRunArrays::TFront* TNodeRunArrays::NewRay(TWhichSide Side, TPiece& Piece, TFront& Parent) {
  // The source: a child of the parent's source at the piece's source node.
  int32_t sourceNode = Piece.Node;
  if (Side == wsOn && sourceNode >= 0 && Node(sourceNode).Processor >= 0) sourceNode = Node(sourceNode).Processor;
  const int32_t source = CreateChild(Parent.Source, sourceNode);
  ++FRays.Rays;
  if (Side == wsOn) ++FRays.NoSide;
  TFront* ray = NewFront(source, &Parent);
  ray->IsRay = true;
  if (FRayNumber == kLastRayNumber) {
    // The numbers wrapped: no miss may name a ray numbered again.
    std::fill(FRaiseMisses.begin(), FRaiseMisses.end(), TRaiseMiss{});
    FRayNumber = 0;
  }
  ray->Number = ++FRayNumber;
  ray->ParentSource = Parent.Source;
  ray->RayActive = Side != wsOn;
  ray->ValidSide = Side;
  // The piece's edges pass to the ray; its nodes become front nodes.
  ray->Front->Edges.insert(ray->Front->Edges.end(), Piece.Edges.begin(), Piece.Edges.end());
  Piece.Edges.clear();
  ++FStates;
  for (const int32_t n : Piece.Nodes.Items) {
    Node(n).State = rsFront;
    AddNode(ray->Front->FrontNodes, n);
  }
  if (Side == wsOn) return ray;
  const auto barrier = [this](const TFront& Ray) {
    TBarrier* b = NewBarrier();
    b->Start = SourceCoOrd(Ray.ParentSource);
    b->End = SourceCoOrd(Ray.Source);
    b->Side = Ray.ValidSide;
    b->ParentSource = Ray.ParentSource;
    return b;
  };
  ray->Barriers.push_back(barrier(*ray));
  for (TFront* front = &Parent; front; front = front->Parent) {
    if (!front->IsRay || front->ValidSide != Side) break;
    ray->Barriers.push_back(barrier(*front));
  }
  return ray;
}

TNodeRunArrays::TFront* TNodeRunArrays::BeginExpansion(TFront& F) {
  if (!F.IsRay || !F.Expand) return nullptr;
  ++FRays.Expansions;
  TPiece* piece = NewPiece();
  F.Expansion = piece;
  const std::size_t count = F.Front->Edges.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::array<int32_t, 2> ends = FEdges[static_cast<std::size_t>(F.Front->Edges[i])];
    if (ends[0] != F.ExpandNode && ends[1] != F.ExpandNode) continue;
    AddNode(piece->Nodes, ends[0]);
    AddNode(piece->Nodes, ends[1]);
    piece->Edges.push_back(NewEdge(ends[0], ends[1]));
  }
  piece->Node = F.ExpandNode;
  AddNode(piece->Nodes, F.ExpandNode);
  std::vector<TBoundaryEntry>& boundary = F.Front->BoundaryNodes;
  const int32_t node = F.ExpandNode;
  const auto entry = std::find_if(boundary.begin(), boundary.end(), [node](const TBoundaryEntry& B) { return B.Node == node; });
  if (entry != boundary.end()) boundary.erase(entry);
  const TWhichSide invalid = F.ValidSide == wsLeft ? wsRight : F.ValidSide == wsRight ? wsLeft : wsNone;
  return NewRay(invalid, *piece, F);
}

void TNodeRunArrays::EndExpansion(TFront& F) {
  FreePiece(F.Expansion);
  F.Expansion = nullptr;
  F.Pinched = false;
  F.Expand = false;
  // Freeing the expansion ray released its front nodes, some of them this
  // ray's.
  ValidateNodes(F);
}

void TNodeRunArrays::SetRootNode(TFront& F, int32_t N) {
  if (N < 0) return;
  FTouchedNodes.push_back(N);
  UpdateNode(F, N, F.Front->FrontNodes);
  F.Root = N;
  ++FStates;
  Node(N).State = rsFront;
  for (const int32_t t : NodeTriangles(N))
    if (t >= 0) SetSeedElement(F, t);
  ValidateNodes(F);
}

void TNodeRunArrays::SetSeedElement(TFront& F, int32_t T) {
  if (Processed(T, F.Source)) return;
  Assess(T);
  SetElementProcessed(F, T);
  const std::array<int32_t, 3> c = FTriangles[static_cast<std::size_t>(T)].Corners;
  for (int i = 0; i < 3; ++i) AddEdge(F, c[static_cast<std::size_t>(i)], c[static_cast<std::size_t>((i + 1) % 3)], *F.Front);
  Enter(T);
}

void TNodeRunArrays::WalkGeneration(TFront& F) {
  TGeneration& front = *F.Front;
  TGeneration& next = *F.Next;
  // The edges with both nodes suspended go on to the next generation:
  // those Advance listed, unless a state or a list changed since.
  const auto carry = [&](const std::array<int32_t, 2> Ends) {
    next.Edges.push_back(NewEdge(Ends[0], Ends[1]));
    AddNode(next.FrontNodes, Ends[0]);
    AddNode(next.FrontNodes, Ends[1]);
  };
  if (FSuspendedFor == &front && FSuspendedStates == FStates) {
    for (const int32_t e : FSuspended) carry(FEdges[static_cast<std::size_t>(e)]);
  } else {
    for (std::size_t i = 0; i < front.Edges.size(); ++i) {
      const std::array<int32_t, 2> ends = FEdges[static_cast<std::size_t>(front.Edges[i])];
      if (Node(ends[0]).State == rsSuspended && Node(ends[1]).State == rsSuspended) carry(ends);
    }
  }
  FSuspendedFor = nullptr;
  // A generation's nodes lie along the front, far apart in the arrays:
  // each node's state and triangle list, then its triangle list's items,
  // then its triangles' states, then their corners, each stage fetched a
  // few nodes after the one it reads from, so that each of its reads
  // finds what the stage before fetched arrived (a stage that waits on
  // the one before stalls the walk).
  constexpr std::size_t kStage = kAhead / 2;
  // Only the nodes at the front are walked (those suspended wait for a
  // later generation, and no state changes while the generation is
  // walked): listed first, in the list's order, so that the fetches go to
  // them alone.
  TNumbers& items = FWalk;
  if (FWalkFor != &front || FWalkStates != FStates) {
    items.clear();
    for (const int32_t n : front.FrontNodes.Items)
      if (Node(n).State == rsFront) items.push_back(n);
  }
  FWalkFor = nullptr;
  const std::size_t count = items.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i + 4 * kStage < count) {
      const int32_t ahead = items[i + 4 * kStage];
      Prefetch(&Node(ahead));
      Prefetch(&FFirst[static_cast<std::size_t>(ahead)]);
    }
    if (i + 3 * kStage < count) {
      const int32_t ahead = items[i + 3 * kStage];
      const auto first = static_cast<std::size_t>(FFirst[static_cast<std::size_t>(ahead)]);
      Prefetch(&FNodeTriangles[first]);
    }
    // A triangle state (24 bytes) straddles two cache lines one time in
    // three: the lines of its first and last bytes are both fetched.
    if (i + 2 * kStage < count)
      for (const int32_t t : NodeTriangles(items[i + 2 * kStage]))
        if (t >= 0) {
          const TTriangleState* triangle = &FTriangles[static_cast<std::size_t>(t)];
          Prefetch(triangle);
          Prefetch(reinterpret_cast<const char*>(triangle + 1) - 1);
        }
    // The corners of a node's triangles: the ring beyond the front, which
    // the wave reaches for the first time. Each neighbour once: the corner
    // after the node in each triangle (around an inner node of a mesh of
    // one winding, each neighbour follows it in one triangle); the node
    // itself was fetched stages before.
    if (i + kStage < count) {
      const int32_t m = items[i + kStage];
      for (const int32_t t : NodeTriangles(m))
        if (t >= 0) {
          const std::array<int32_t, 3>& c = FTriangles[static_cast<std::size_t>(t)].Corners;
          const int32_t after = c[0] == m ? c[1] : c[1] == m ? c[2] : c[0];
          if (after >= 0) Prefetch(&Node(after));
        }
    }
    const int32_t n = items[i];
    FWalked[static_cast<std::size_t>(n)] = 1;
    const auto first = static_cast<std::size_t>(FFirst[static_cast<std::size_t>(n)]);
    const auto last = static_cast<std::size_t>(FFirst[static_cast<std::size_t>(n) + 1]);
    for (std::size_t k = first; k < last; ++k)
      if (const int32_t t = FNodeTriangles[k]; t >= 0) ProcessElement(F, n, t);
  }
}

void TNodeRunArrays::ProcessElement(TFront& F, int32_t N, int32_t T) {
  // What Assess, Processed, SetElementProcessed and Enter do, on the one
  // state line they all read (nothing between them moves it).
  TTriangleState& triangle = Current(T);
  if (!(triangle.Marks & kAssessed)) {
    triangle.Marks |= kAssessed;
    if (FAssessed.empty()) FAssessedCorners.clear();
    FAssessed.push_back(T);
    FAssessedCorners.push_back(triangle.Corners);
  }
  const int32_t source = F.Source;
  if (ProcessedThisRun(triangle, source)) return;
  const std::array<int32_t, 3> c = triangle.Corners;
  // TouchElement: a triangle no source entered yet brings its untouched
  // corners.
  if (triangle.First < 0)
    for (const int32_t n : c)
      if (Untouched(n)) FTouchedNodes.push_back(n);
  AddProcessedThisRun(triangle, source);
  ElementProcessed(F, T);
  // The sides in turn, 0-1, 1-2, 2-0, each side's nodes taken by N first.
  // Nothing a side does reads a node's processor or changes its state, so
  // the processors are set at once and the states read once.
  TNodeData& n0 = Node(c[0]);
  TNodeData& n1 = Node(c[1]);
  TNodeData& n2 = Node(c[2]);
  n0.Processor = N;
  n1.Processor = N;
  n2.Processor = N;
  const bool front0 = n0.State == rsFront, front1 = n1.State == rsFront, front2 = n2.State == rsFront;
  TGeneration& next = *F.Next;
  AddSide(F, c[0], c[1], front0 || front1, next);
  AddSide(F, c[1], c[2], front1 || front2, next);
  AddSide(F, c[2], c[0], front2 || front0, next);
  ++FEnteredCalls;
  if (!(triangle.Marks & kEntered)) {
    triangle.Marks |= kEntered;
    FEntered.push_back(T);
  }
}

void TNodeRunArrays::SetElementProcessed(TFront& F, int32_t T) {
  // Both callers have just found T no barrier and not processed by the
  // source.
  TouchElement(T);
  AddProcessed(T, F.Source);
  ElementProcessed(F, T);
}

void TNodeRunArrays::ElementProcessed(TFront& F, int32_t T) {
  // A wave passes the triangle up to its parent; a ray feeds its barriers
  // and passes nothing on.
  for (TFront* front = &F; front; front = front->Parent)
    if (front->IsRay) {
      for (TBarrier* barrier : front->Barriers) ProcessBarrier(*barrier, T);
      return;
    }
}

void TNodeRunArrays::AddEdge(TFront& F, int32_t A, int32_t B, TGeneration& List) {
  AddSide(F, A, B, Node(A).State == rsFront || Node(B).State == rsFront, List);
}

void TNodeRunArrays::AddSide(TFront& F, int32_t A, int32_t B, bool AtFront, TGeneration& List) {
  if (AtFront) {
    ActivateNode(F, A);
    ActivateNode(F, B);
    return;
  }
  // A wave's side (UpdateEdgeNodes without a ray's line) inline.
  int accepted;
  if (!F.RayActive) {
    accepted = UpdateNode(F, A, List.FrontNodes) ? 1 : 0;
    if (UpdateNode(F, B, List.FrontNodes)) ++accepted;
  } else {
    accepted = UpdateEdgeNodes(F, A, B, List.FrontNodes);
  }
  switch (accepted) {
    case 0:
      AddOuterEdge(List.Outer, ctBoundary, A, B);
      break;
    case 1:
      AddOuterEdge(List.Outer, ctConnection, A, B);
      break;
    case 2:
      List.Edges.push_back(NewEdge(A, B));
      break;
    default:
      break;
  }
}

void TNodeRunArrays::ActivateNode(TFront& F, int32_t N) {
  if (!Node(N).DataSet) UpdateNodeRunData(F.Source, N);
}

bool TNodeRunArrays::UpdateNode(TFront& F, int32_t N, TNodeList& Nodes) {
  if (!UpdateNodeRunData(F.Source, N)) return false;
  AddNode(Nodes, N);
  return true;
}

int TNodeRunArrays::UpdateEdgeNodes(TFront& F, int32_t A, int32_t B, TNodeList& Nodes) {
  if (!F.RayActive) {
    int accepted = UpdateNode(F, A, Nodes) ? 1 : 0;
    if (UpdateNode(F, B, Nodes)) ++accepted;
    return accepted;
  }
  // Each node's side of the ray's line as SideOf answers it.
  const TSource& start = FSources[static_cast<std::size_t>(F.ParentSource)];
  const TSource& end = FSources[static_cast<std::size_t>(F.Source)];
  const double startX = start.X, startY = start.Y;
  const double dx = end.X - startX, dy = end.Y - startY;
  const auto valid = [&](int32_t N) {
    const TNodeData& node = Node(N);
    const double cross = (node.Y - startY) * dx - (node.X - startX) * dy;
    const TWhichSide side = std::fabs(cross) <= kOnLine ? wsOn : cross > 0 ? wsLeft : wsRight;
    return side == F.ValidSide || side == wsOn;
  };
  const bool valid1 = valid(A), valid2 = valid(B);
  if (!valid1 && !valid2) return -1;
  // UpdateNode by the ray's source on its side, by its parent's across the
  // line. A source that could not raise a node never can while the beach
  // runs (elevations only rise in it): the ray remembers its last misses,
  // and a node at the edge of its reach, asked again from each triangle
  // around it, is not worked out again.
  if (FRaiseMisses.empty()) FRaiseMisses.resize(std::size_t{1} << kMarkBits);
  const auto updateSide = [&](bool SideValid, int32_t N) __attribute__((always_inline)) {
    const int32_t source = SideValid ? F.Source : F.Parent->Source;
    if (Node(N).Source != source) {
      TRaiseMiss& miss = FRaiseMisses[MarkSlot(N)];
      const uint32_t key = 2 * F.Number + (SideValid ? 0 : 1);
      if (miss.Node == N && miss.Key == key) return 0;
      if (!RaiseNode(source, N)) {
        miss = {N, key};
        return 0;
      }
    }
    AddNode(Nodes, N);
    return 1;
  };
  const int accepted1 = updateSide(valid1, A);
  const int accepted2 = updateSide(valid2, B);
  const int accepted = accepted1 + accepted2;
  if (accepted == 0 && (!valid1 || !valid2)) F.Pinched = true;
  if (accepted == 1 && ((!valid1 && accepted1 == 0) || (!valid2 && accepted2 == 0))) F.Pinched = true;
  if (valid1 != valid2) {
    if (valid1 && accepted1)
      AddSecondary(A, F.ParentSource);
    else if (accepted2)
      AddSecondary(B, F.ParentSource);
    if (F.Pinched && accepted == 2) {
      F.Expand = true;
      F.ExpandNode = valid1 ? A : B;
    }
  }
  return accepted;
}

void TNodeRunArrays::Advance(TFront& F) {
  FreeGeneration(F.Previous);
  F.Previous = F.Front;
  F.Front = F.Next;
  F.Next = NewGeneration();
  ValidateNodes(F);
  // The open-edge nodes of the new generation, and its edges with both
  // nodes suspended (for the walk: the nodes' states are read here).
  const std::vector<int32_t>& edges = F.Front->Edges;
  FSuspended.resize(edges.size());
  std::size_t suspended = 0;
  for (const int32_t e : edges) {
    const std::array<int32_t, 2> ends = FEdges[static_cast<std::size_t>(e)];
    const TNodeData& a = Node(ends[0]);
    const TNodeData& b = Node(ends[1]);
    if (a.EdgeConnections == 1) F.Front->BoundaryNodes.push_back({ends[0], e});
    if (b.EdgeConnections == 1) F.Front->BoundaryNodes.push_back({ends[1], e});
    FSuspended[suspended] = e;
    suspended += (a.State == rsSuspended) & (b.State == rsSuspended) ? 1 : 0;
  }
  FSuspended.resize(suspended);
  FSuspendedFor = F.Front;
  FSuspendedStates = FStates;
  F.Stage = csExpansion;
}

void TNodeRunArrays::ValidateNodes(TFront& F) {
  ++FStates;
  TNumbers& nodes = F.Front->FrontNodes.Items;
  const TCoOrd centre = SourceCoOrd(F.Source);
  // The nodes at the front, listed for the walk as their states are set
  // (room for all of them, so that each is a store).
  const std::size_t count = nodes.size();
  FWalk.resize(count);
  int32_t* walk = FWalk.data();
  std::size_t walked = 0;
  const auto ready = [&] {
    FWalk.resize(walked);
    FWalkFor = F.Front;
    FWalkStates = FStates;
  };
  // A source without a plan position, or a front of few edges: every node
  // stays at the front (no offset is asked for).
  if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || F.Front->Edges.size() < 4) {
    for (const int32_t n : nodes) {
      Node(n).State = rsFront;
      walk[walked++] = n;
    }
    ready();
    return;
  }
  FSqrOffsets.resize(count);
  // The offsets, and the least of them in four running minima, none
  // waiting on another; a NaN offset is passed over, as std::min passes it
  // over. An offset widened to double keeps its order, so the least float
  // widened is the least.
  constexpr float none = std::numeric_limits<float>::infinity();
  float m0 = none, m1 = none, m2 = none, m3 = none;
  float* offsets = FSqrOffsets.data();
  const auto offset = [&](std::size_t I) {
    const TNodeData& node = Node(nodes[I]);
    const double dx = node.X - centre.x, dy = node.Y - centre.y;
    return offsets[I] = static_cast<float>(dx * dx + dy * dy);
  };
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    m0 = std::min(m0, offset(i));
    m1 = std::min(m1, offset(i + 1));
    m2 = std::min(m2, offset(i + 2));
    m3 = std::min(m3, offset(i + 3));
  }
  for (; i < count; ++i) m0 = std::min(m0, offset(i));
  const double least = count > 2 ? static_cast<double>(std::min(std::min(m0, m1), std::min(m2, m3))) : 0;
  // A NaN offset fails the test and stays at the front. Whether a node
  // stays follows no pattern along the list: the state and the walk list
  // are written without a branch on it.
  const double limit = 1.1 * least;
  static_assert(rsFront == rsSuspended + 1);
  for (std::size_t k = 0; k < count; ++k) {
    const float at = offsets[k];
    const int32_t n = nodes[k];
    const bool front = !(static_cast<double>(at) > limit);
    Node(n).State = static_cast<TRunState>(rsSuspended + static_cast<uint8_t>(front));
    walk[walked] = n;
    walked += front;
  }
  ready();
}

void TNodeRunArrays::CollectBoundaryEdges(TFront& F) {
  if (!F.Previous) return;
  // The connections with a hanging node go, each judged on the counts the
  // ones before it left.
  std::vector<TOuterEdge>& outer = F.Previous->Outer;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < outer.size(); ++i) {
    const TOuterEdge edge = outer[i];
    if (edge.Type == ctConnection && ((Node(edge.A).BoundaryConnections & 1) || (Node(edge.B).BoundaryConnections & 1))) {
      FreeOuterEdge(edge);
      continue;
    }
    outer[kept++] = edge;
  }
  outer.resize(kept);
  F.Boundary.insert(F.Boundary.end(), outer.begin(), outer.end());
  outer.clear();
}

void TNodeRunArrays::ProcessBarrier(TBarrier& Barrier, int32_t T) {
  // Only a triangle spanning the ray line, which most triangles a ray
  // enters do not: the three corners' sides at once, each as SideOf
  // answers it (within kOnLine: on the line; above it: left; otherwise,
  // NaN too: right), and the rest of the work in a call of its own, so
  // that this one keeps to the registers a call may use freely.
  const std::array<int32_t, 3>& c = FTriangles[static_cast<std::size_t>(T)].Corners;
  const double startX = Barrier.Start.x, startY = Barrier.Start.y;
  const double dx = Barrier.End.x - startX, dy = Barrier.End.y - startY;
  const auto cross = [&](int32_t N) {
    const TNodeData& node = Node(N);
    return (node.Y - startY) * dx - (node.X - startX) * dy;
  };
  const double c0 = cross(c[0]), c1 = cross(c[1]), c2 = cross(c[2]);
  const bool left = (c0 > kOnLine) & (c1 > kOnLine) & (c2 > kOnLine);
  const bool right = !(c0 >= -kOnLine) & !(c1 >= -kOnLine) & !(c2 >= -kOnLine);
  if (left | right) return;
  SpreadBarrier(Barrier, T);
}

void TNodeRunArrays::SpreadBarrier(TBarrier& Barrier, int32_t T) {
  const std::array<int32_t, 3>& c = FTriangles[static_cast<std::size_t>(T)].Corners;
  // The triangles two steps from a corner overlap many times over, and
  // from one spanning triangle to the next along the line: a node's side
  // of the line is judged once for the barrier, a triangle once, and the
  // triangles around a node (a corner's, or a neighbour's of a corner) are
  // gone through once, as far as the marks remember (another barrier of the
  // same ray in between, or another number in a mark's slot, only costs
  // doing it again). The barrier's list is a set: committing it asks and
  // sets marks that do not depend on how often a triangle is listed, so
  // what was listed once need not be again.
  if (FSideMarks.empty()) {
    FSideMarks.resize(std::size_t{1} << kMarkBits);
    FJudgedFor.resize(std::size_t{1} << kMarkBits);
  }
  const uint32_t id = Barrier.Id;
  const auto mark = [&](int32_t N) -> TSideMark& {
    TSideMark& mark = FSideMarks[MarkSlot(N)];
    if (mark.Node != N || mark.Barrier != id) {
      mark.Node = N;
      mark.Barrier = id;
      mark.Side = SideOf(NodeCoOrd(N), Barrier.Start, Barrier.End);
      mark.Went = 0;
    }
    return mark;
  };
  const auto onSide = [&](int32_t T2) {
    for (const int32_t n : FTriangles[static_cast<std::size_t>(T2)].Corners) {
      const TWhichSide s = mark(n).Side;
      if (s != Barrier.Side && s != wsOn) return false;
    }
    return true;
  };
  for (int i = 0; i < 3; ++i) {
    TSideMark& corner = mark(c[static_cast<std::size_t>(i)]);
    if (corner.Side != Barrier.Side || (corner.Went & kSpread)) continue;
    corner.Went |= kSpread;
    for (const int32_t t1 : NodeTriangles(c[static_cast<std::size_t>(i)])) {
      if (t1 < 0) continue;
      for (const int32_t m : FTriangles[static_cast<std::size_t>(t1)].Corners) {
        TSideMark& near = mark(m);
        if (near.Went & kAround) continue;
        near.Went |= kAround;
        // Every triangle around a node across the line has that node for a
        // corner, so none of them is on the barrier's side.
        if (near.Side != Barrier.Side && near.Side != wsOn) continue;
        for (const int32_t t2 : NodeTriangles(m)) {
          if (t2 < 0) continue;
          TJudged& judged = FJudgedFor[MarkSlot(t2)];
          if (judged.Triangle == t2 && judged.Barrier == id) continue;
          judged = {t2, id};
          if (onSide(t2)) Barrier.Elements.push_back(t2);
        }
      }
    }
  }
}

void TNodeRunArrays::CommitBarrier(const TBarrier& Barrier, int32_t Source) {
  for (const int32_t t : Barrier.Elements)
    if (Processed(t, Source)) SetProcessed(t, Barrier.ParentSource);
}
