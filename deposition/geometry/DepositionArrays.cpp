#include "deposition/geometry/DepositionArrays.h"

#include <algorithm>
#include <atomic>

#include "core/HugePages.h"
#include "core/Parallel.h"
#include "geometry/ListNode3D.h"
#include "geometry/Node3D.h"
#include "surface/Element2D.h"
#include "surface/ElementSurface.h"
#include "surface/ListElementSurface.h"

// Fresh memory costs a run over a survey-scale terrain a fault and a
// zeroing by the system for every page of its arrays, more than the loads
// that fill them; a document's deposition surface made anew (a file opened
// again, another document) would pay it on every first run. So arrays that
// go leave their room (cleared, its capacity kept) for the next ones
// loaded: the last arrays' only, so what stays held is what one surface
// needs.
#define VESK_ARRAYS_SPARE(Apply)                                                                              \
  Apply(X) Apply(Y) Apply(Z) Apply(NodeObjects) Apply(Corners) Apply(TriangleObjects) Apply(First) Apply(Triangles) \
  Apply(RunRoom.Marks) Apply(RunRoom.Raise) Apply(RunRoom.Pending) Apply(RunRoom.Written) Apply(RunRoom.Lifted)  \
  Apply(RunRoom.Lift) Apply(RunRoom.Values)                                                                    \
  Apply(FForeign) Apply(FFiling) Apply(FPlanAreas) Apply(FNodeShares)

struct TDepositionArrays::TSpare {
  std::mutex Lock;
  std::vector<double> X, Y, Z;
  std::vector<TNode3D*> NodeObjects;
  std::vector<std::array<int32_t, 3>> Corners;
  std::vector<TElementSurface*> TriangleObjects;
  std::vector<int32_t> First, Triangles;
  TRunRoom RunRoom;
  std::vector<uint8_t> FForeign;
  std::vector<int32_t> FFiling;
  std::vector<double> FPlanAreas;
  std::vector<double> FNodeShares;
};

TDepositionArrays::TSpare& TDepositionArrays::Spare() {
  // Never destroyed: arrays that outlive the program's statics still have
  // somewhere to leave their room.
  static TSpare* const spare = new TSpare;
  return *spare;
}

void TDepositionArrays::TakeSpare() {
  TSpare& spare = Spare();
  const std::lock_guard lock(spare.Lock);
  // Each array takes the spare room only where it has less of its own, and
  // is empty either way.
#define VESK_TAKE(Member)                                  \
  if (spare.Member.capacity() > Member.capacity()) {       \
    Member = std::move(spare.Member);                      \
    spare.Member = {};                                     \
  }                                                        \
  Member.clear();
  VESK_ARRAYS_SPARE(VESK_TAKE)
#undef VESK_TAKE
}

void TDepositionArrays::GiveSpare() noexcept {
  TSpare& spare = Spare();
  const std::lock_guard lock(spare.Lock);
  // Room held already (other arrays went first) goes, for this one's.
#define VESK_GIVE(Member)              \
  spare.Member = std::move(Member);    \
  spare.Member.clear();
  VESK_ARRAYS_SPARE(VESK_GIVE)
#undef VESK_GIVE
}

TDepositionArrays::~TDepositionArrays() { GiveSpare(); }

void TDepositionArrays::Clear() {
  X.clear();
  Y.clear();
  Z.clear();
  NodeObjects.clear();
  Corners.clear();
  TriangleObjects.clear();
  First.clear();
  Triangles.clear();
  FPlanAreas.clear();
  FPlanAreaTotal = -1;
  FNodeShares.clear();
  FNodeIndex.clear();
  FNodeIndexBuilt.store(false, std::memory_order_relaxed);
  FTriangleIndex.clear();
  FLoaded = false;
  FListTriangles = 0;
  FNodeList = nullptr;
  FElementList = nullptr;
  FListNodes = 0;
  FStamp = 0;
}

bool TDepositionArrays::Refresh(TListNode3D& Nodes, TListElementSurface& Elements) {
  const bool keep = FLoaded && FNodeList == &Nodes && FElementList == &Elements && FStamp == Elements.ChangeStamp() &&
                    FListNodes == Nodes.Count() && NodeCount() == FListNodes && FListTriangles == Elements.Count() &&
                    TriangleCount() == FListTriangles;
  if (keep) {
    std::atomic<bool> same = true;
    ParallelForChunks(0, FListNodes, [&](int64_t Begin, int64_t End) {
      bool here = true;
      for (int64_t n = Begin; n < End && here; ++n) {
        const TNode3D* node = Nodes.GetNode(static_cast<int>(n));
        const auto at = static_cast<std::size_t>(n);
        here = node == NodeObjects[at] && node->CoOrd.x == X[at] && node->CoOrd.y == Y[at];
        Z[at] = node->CoOrd.z;
      }
      if (!here) same.store(false, std::memory_order_relaxed);
    });
    if (same.load(std::memory_order_relaxed)) return true;
  }
  Load(Nodes, Elements);
  return false;
}

const std::vector<double>& TDepositionArrays::PlanAreas() {
  if (!FPlanAreas.empty() || FListTriangles == 0) return FPlanAreas;
  ResizeOnHugePages(FPlanAreas, static_cast<std::size_t>(FListTriangles));
  ParallelForChunks(0, FListTriangles, [this](int64_t Begin, int64_t End) {
    for (int64_t t = Begin; t < End; ++t) {
      const std::array<int32_t, 3>& c = Corners[static_cast<std::size_t>(t)];
      double& area = FPlanAreas[static_cast<std::size_t>(t)];
      if (c[0] < 0 || c[1] < 0 || c[2] < 0) {
        area = 0;
        continue;
      }
      const auto corner = [this](int32_t N) {
        return TCoOrd{X[static_cast<std::size_t>(N)], Y[static_cast<std::size_t>(N)], 0};
      };
      area = TElement2D::Area2D(corner(c[0]), corner(c[1]), corner(c[2]));
    }
  });
  return FPlanAreas;
}

double TDepositionArrays::PlanAreaTotal() {
  if (FPlanAreaTotal >= 0) return FPlanAreaTotal;
  double sum = 0;
  for (const double area : PlanAreas()) sum += area;
  FPlanAreaTotal = sum;
  return sum;
}

const std::vector<double>& TDepositionArrays::NodeShares() {
  if (!FNodeShares.empty() || NodeCount() == 0) return FNodeShares;
  const std::vector<double>& areas = PlanAreas();
  FNodeShares.assign(static_cast<std::size_t>(NodeCount()), 0.0);
  // Each triangle's third to its corners, in list order: the rise summed
  // over the nodes is the prisms' sum over the triangles, whatever the
  // nodes' links hold (a triangle with a corner missing has no area).
  for (int32_t t = 0; t < FListTriangles; ++t) {
    const double third = areas[static_cast<std::size_t>(t)] / 3;
    if (third == 0) continue;
    for (const int32_t n : Corners[static_cast<std::size_t>(t)]) FNodeShares[static_cast<std::size_t>(n)] += third;
  }
  return FNodeShares;
}

int32_t TDepositionArrays::NodeByNumber(const TNode3D* Node) const {
  const int position = Node->DataIndex();
  if (position >= 0 && position < NodeCount() && NodeObjects[static_cast<std::size_t>(position)] == Node) return position;
  if (!FNodeIndexBuilt.load(std::memory_order_acquire)) BuildNodeIndex();
  const auto found = FNodeIndex.find(Node);
  return found == FNodeIndex.end() ? -1 : found->second;
}

void TDepositionArrays::BuildNodeIndex() const {
  const std::lock_guard lock(FNodeIndexLock);
  if (FNodeIndexBuilt.load(std::memory_order_relaxed)) return;
  // Nodes added at Load are filed already; the list's nodes keep the first
  // position each holds.
  for (int32_t n = 0; n < NodeCount(); ++n) FNodeIndex.emplace(NodeObjects[static_cast<std::size_t>(n)], n);
  FNodeIndexBuilt.store(true, std::memory_order_release);
}

int32_t TDepositionArrays::TriangleByNumber(const TElementSurface* Element) const {
  const int position = Element->DataIndex();
  if (position >= 0 && position < TriangleCount() && TriangleObjects[static_cast<std::size_t>(position)] == Element)
    return position;
  const auto found = FTriangleIndex.find(Element);
  return found == FTriangleIndex.end() ? -1 : found->second;
}

// The numbers are the lists' to give: a view numbers the nodes for its
// index buffer and clears them after, an export numbers the triangles it
// writes. A node (triangle) whose number no longer leads to it is found
// through a triangle (corner) whose number still does, and only when both
// are gone by a search of the arrays.
int32_t TDepositionArrays::NodeIndex(const TNode3D* Node) const {
  if (!Node) return -1;
  if (const int32_t n = NodeByNumber(Node); n >= 0) return n;
  for (TNodeContainer* link : Node->Elements) {
    const TElementSurface* element = TElementSurface::AsSurfaceTriangle(link);
    const int32_t t = element ? TriangleByNumber(element) : -1;
    if (t < 0) continue;
    for (const int32_t n : Corners[static_cast<std::size_t>(t)])
      if (n >= 0 && NodeObjects[static_cast<std::size_t>(n)] == Node) return n;
  }
  const auto found = std::find(NodeObjects.begin(), NodeObjects.end(), Node);
  return found == NodeObjects.end() ? -1 : static_cast<int32_t>(found - NodeObjects.begin());
}

int32_t TDepositionArrays::TriangleIndex(const TElementSurface* Element) const {
  if (!Element) return -1;
  if (const int32_t t = TriangleByNumber(Element); t >= 0) return t;
  for (int k = 0; k < 3 && k < Element->NodeCount(); ++k) {
    const TNode3D* node = Element->Node(k);
    const int32_t n = node ? NodeByNumber(node) : -1;
    if (n < 0) continue;
    for (const int32_t t : NodeTriangles(n))
      if (t >= 0 && TriangleObjects[static_cast<std::size_t>(t)] == Element) return t;
  }
  const auto found = std::find(TriangleObjects.begin(), TriangleObjects.end(), Element);
  return found == TriangleObjects.end() ? -1 : static_cast<int32_t>(found - TriangleObjects.begin());
}

int32_t TDepositionArrays::AddNode(TNode3D* Node) {
  const auto index = static_cast<int32_t>(NodeObjects.size());
  NodeObjects.push_back(Node);
  X.push_back(Node->CoOrd.x);
  Y.push_back(Node->CoOrd.y);
  Z.push_back(Node->CoOrd.z);
  FNodeIndex.emplace(Node, index);
  return index;
}

int32_t TDepositionArrays::AddTriangle(TElementSurface* Element) {
  const auto index = static_cast<int32_t>(TriangleObjects.size());
  TriangleObjects.push_back(Element);
  std::array<int32_t, 3> corners{-1, -1, -1};
  for (int k = 0; k < 3 && k < Element->NodeCount(); ++k) {
    TNode3D* node = Element->Node(k);
    if (!node) continue;
    int32_t n = NodeByNumber(node);
    if (n < 0) n = AddNode(node);
    corners[static_cast<std::size_t>(k)] = n;
  }
  Corners.push_back(corners);
  FTriangleIndex.emplace(Element, index);
  return index;
}

void TDepositionArrays::Load(TListNode3D& Nodes, TListElementSurface& Elements) {
  Clear();
  TakeSpare();
  const int nodeCount = Nodes.Count();
  const int triangleCount = Elements.Count();
  FListTriangles = triangleCount;
  FNodeList = &Nodes;
  FElementList = &Elements;
  FListNodes = nodeCount;
  FStamp = Elements.ChangeStamp();
  // The room of a survey-scale terrain's arrays offered for huge pages
  // before it is first written.
  ResizeOnHugePages(NodeObjects, static_cast<std::size_t>(nodeCount));
  ResizeOnHugePages(X, static_cast<std::size_t>(nodeCount));
  ResizeOnHugePages(Y, static_cast<std::size_t>(nodeCount));
  ResizeOnHugePages(Z, static_cast<std::size_t>(nodeCount));
  // Positions that do not lead to their node (numbered by a caller, or
  // cleared by a view) are looked up by identity, through a map made only
  // when asked for; whether every node's number is its position is seen on
  // the same pass.
  std::atomic<bool> numbered = true;
  ParallelForChunks(0, nodeCount, [&](int64_t Begin, int64_t End) {
    bool here = true;
    for (int64_t n = Begin; n < End; ++n) {
      TNode3D* node = Nodes.GetNode(static_cast<int>(n));
      const auto at = static_cast<std::size_t>(n);
      NodeObjects[at] = node;
      X[at] = node->CoOrd.x;
      Y[at] = node->CoOrd.y;
      Z[at] = node->CoOrd.z;
      here = here && node->DataIndex() == n;
    }
    if (!here) numbered.store(false, std::memory_order_relaxed);
  });
  const bool nodesNumbered = numbered.load(std::memory_order_relaxed);
  ResizeOnHugePages(TriangleObjects, static_cast<std::size_t>(triangleCount));
  ResizeOnHugePages(Corners, static_cast<std::size_t>(triangleCount));
  std::vector<uint8_t>& foreign = FForeign;
  foreign.clear();
  ResizeOnHugePages(foreign, static_cast<std::size_t>(triangleCount));
  // Each triangle object read once: its place, and (the nodes numbered)
  // its corners by their numbers. The triangles whose numbers do not lead
  // to them are gathered chunk by chunk and filed in list order after.
  const auto cornersByNumber = [&](int64_t T, const TElementSurface* Element) {
    std::array<int32_t, 3>& corners = Corners[static_cast<std::size_t>(T)];
    corners = {-1, -1, -1};
    for (int k = 0; k < 3 && k < Element->NodeCount(); ++k) {
      const TNode3D* node = Element->Node(k);
      const int position = node ? node->DataIndex() : -1;
      if (position >= 0 && position < nodeCount && NodeObjects[static_cast<std::size_t>(position)] == node)
        corners[static_cast<std::size_t>(k)] = position;
      else if (node)
        foreign[static_cast<std::size_t>(T)] = 1;
    }
  };
  {
    std::mutex unnumberedLock;
    std::vector<std::pair<int64_t, std::vector<int32_t>>> unnumbered;
    ParallelForChunks(0, triangleCount, [&](int64_t Begin, int64_t End) {
      // Each triangle object fetched well ahead, and its corners (their
      // numbers) when it is nearer: each read waits on neither.
      constexpr int64_t ahead = 8;
      std::vector<int32_t> here;
      for (int64_t t = Begin; t < End; ++t) {
        if (t + 2 * ahead < End) __builtin_prefetch(Elements.Items(static_cast<int>(t + 2 * ahead)));
        if (nodesNumbered && t + ahead < End) {
          const auto* next = static_cast<const TElementSurface*>(Elements.Items(static_cast<int>(t + ahead)));
          for (int k = 0; k < 3 && k < next->NodeCount(); ++k) __builtin_prefetch(next->Node(k));
        }
        auto* element = static_cast<TElementSurface*>(Elements.Items(static_cast<int>(t)));
        TriangleObjects[static_cast<std::size_t>(t)] = element;
        if (element->DataIndex() != t) here.push_back(static_cast<int32_t>(t));
        if (nodesNumbered) cornersByNumber(t, element);
      }
      if (here.empty()) return;
      const std::lock_guard lock(unnumberedLock);
      unnumbered.emplace_back(Begin, std::move(here));
    });
    std::sort(unnumbered.begin(), unnumbered.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    for (const auto& [begin, triangles] : unnumbered)
      for (const int32_t t : triangles) FTriangleIndex.emplace(TriangleObjects[static_cast<std::size_t>(t)], t);
  }
  if (nodesNumbered) {
    // Read above.
  } else if (!FTriangleIndex.empty()) {
    ParallelForChunks(0, triangleCount, [&](int64_t Begin, int64_t End) {
      for (int64_t t = Begin; t < End; ++t) cornersByNumber(t, TriangleObjects[static_cast<std::size_t>(t)]);
    });
  } else {
    // The nodes' numbers are gone (a view cleared them) but the triangles'
    // lead to them: each node fills its own corner of each of its
    // triangles, found through its links, and a corner left unfilled (a
    // node outside the list, or one its triangle never linked) is looked up
    // as above.
    ParallelForChunks(0, triangleCount, [&](int64_t Begin, int64_t End) {
      for (int64_t t = Begin; t < End; ++t) Corners[static_cast<std::size_t>(t)] = {-1, -1, -1};
    });
    ParallelForChunks(0, nodeCount, [&](int64_t Begin, int64_t End) {
      for (int64_t n = Begin; n < End; ++n) {
        const TNode3D* node = NodeObjects[static_cast<std::size_t>(n)];
        for (TNodeContainer* link : node->Elements) {
          const TElementSurface* element = TElementSurface::AsSurfaceTriangle(link);
          const int position = element ? element->DataIndex() : -1;
          if (position < 0 || position >= triangleCount || TriangleObjects[static_cast<std::size_t>(position)] != element)
            continue;
          for (int k = 0; k < 3 && k < element->NodeCount(); ++k)
            if (element->Node(k) == node)
              Corners[static_cast<std::size_t>(position)][static_cast<std::size_t>(k)] = static_cast<int32_t>(n);
        }
      }
    });
    ParallelForChunks(0, triangleCount, [&](int64_t Begin, int64_t End) {
      for (int64_t t = Begin; t < End; ++t) {
        const TElementSurface* element = TriangleObjects[static_cast<std::size_t>(t)];
        for (int k = 0; k < 3 && k < element->NodeCount(); ++k)
          if (element->Node(k) && Corners[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)] < 0)
            foreign[static_cast<std::size_t>(t)] = 1;
      }
    });
  }
  for (int t = 0; t < triangleCount; ++t) {
    if (!foreign[static_cast<std::size_t>(t)]) continue;
    TElementSurface* element = TriangleObjects[static_cast<std::size_t>(t)];
    for (int k = 0; k < 3 && k < element->NodeCount(); ++k) {
      TNode3D* node = element->Node(k);
      if (!node) continue;
      int32_t n = NodeByNumber(node);
      if (n < 0) n = AddNode(node);
      Corners[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)] = n;
    }
  }

  if (!FTriangleIndex.empty() || !FileNodeTrianglesByCorners()) FileNodeTrianglesByLinks();
  FLoaded = true;
}

bool TDepositionArrays::FileNodeTrianglesByCorners() {
  // Each node's triangles by their corners, in list order, counted and
  // filed in one pass each over the corners. A triangulation leaves every
  // node's links in that order, so the links are only compared with them
  // and no triangle object is read. A link to something other than a
  // surface triangle is passed over, as the links' own filing does; any
  // other difference (another order, a triangle outside the list, a
  // triangle the node's links miss) leaves the filing to the links.
  const int32_t listed = NodeCount();
  const int32_t triangleCount = TriangleCount();
  const auto listedNode = [listed](int32_t N) { return N >= 0 && N < listed; };
  // Filed in the room of the arrays they become.
  std::vector<int32_t> first = std::move(First), triangles = std::move(Triangles);
  first.clear();
  triangles.clear();
  const auto giveBack = [&] {
    First = std::move(first);
    First.clear();
    Triangles = std::move(triangles);
    Triangles.clear();
  };
  ResizeOnHugePages(first, static_cast<std::size_t>(listed) + 1);
  for (int32_t t = 0; t < triangleCount; ++t)
    for (const int32_t n : Corners[static_cast<std::size_t>(t)])
      if (listedNode(n)) ++first[static_cast<std::size_t>(n) + 1];
  for (std::size_t n = 1; n < first.size(); ++n) first[n] += first[n - 1];
  ResizeOnHugePages(triangles, static_cast<std::size_t>(first.back()));
  {
    std::vector<int32_t>& at = FFiling;
    at.assign(first.begin(), first.end() - 1);
    for (int32_t t = 0; t < triangleCount; ++t)
      for (const int32_t n : Corners[static_cast<std::size_t>(t)])
        if (listedNode(n)) triangles[static_cast<std::size_t>(at[static_cast<std::size_t>(n)]++)] = t;
  }
  std::atomic<bool> same = true;
  ParallelForChunks(0, listed, [&](int64_t Begin, int64_t End) {
    constexpr int64_t ahead = 8;
    for (int64_t n = Begin; n < End; ++n) {
      if (n + ahead < End) __builtin_prefetch(&NodeObjects[static_cast<std::size_t>(n + ahead)]->Elements);
      int32_t at = first[static_cast<std::size_t>(n)];
      const int32_t last = first[static_cast<std::size_t>(n) + 1];
      for (TNodeContainer* link : NodeObjects[static_cast<std::size_t>(n)]->Elements) {
        if (at < last && link == TriangleObjects[static_cast<std::size_t>(triangles[static_cast<std::size_t>(at)])]) {
          ++at;
          continue;
        }
        // Links to other kinds of container are no triangles of the node.
        if (TElementSurface::AsSurfaceTriangle(link)) {
          same.store(false, std::memory_order_relaxed);
          return;
        }
      }
      if (at != last) {
        same.store(false, std::memory_order_relaxed);
        return;
      }
      if (!same.load(std::memory_order_relaxed)) return;
    }
  });
  if (!same.load(std::memory_order_relaxed)) {
    giveBack();
    return false;
  }
  First = std::move(first);
  Triangles = std::move(triangles);
  return true;
}

void TDepositionArrays::FileNodeTrianglesByLinks() {
  const int triangleCount = FListTriangles;
  // Each node's surface triangles in the order of its links, read once:
  // the nodes in consecutive pieces (one on one thread), each piece filing
  // its nodes' triangles and counts on its own, the pieces then laid end to
  // end. A link to a triangle outside the list is filed as -1 and resolved
  // after, one node at a time.
  std::vector<int32_t> counts = std::move(First);
  counts.clear();
  ResizeOnHugePages(counts, static_cast<std::size_t>(NodeCount()) + 1);
  // The load's scratch is free again by now.
  std::vector<uint8_t>& strange = FForeign;
  strange.clear();
  ResizeOnHugePages(strange, static_cast<std::size_t>(NodeCount()));
  const int32_t listed = NodeCount();
  const int64_t pieces = CPUCount() <= 1 ? 1 : std::clamp<int64_t>(listed / 4096, 1, 4 * int64_t{CPUCount()});
  std::vector<std::vector<int32_t>> filed(static_cast<std::size_t>(pieces));
  // One piece is filed in the room of the array it becomes.
  if (pieces == 1) {
    filed[0] = std::move(Triangles);
    filed[0].clear();
  }
  const auto pieceStart = [&](int64_t Piece) { return static_cast<int32_t>(listed * Piece / pieces); };
  ParallelFor(0, pieces, [&](int64_t Piece) {
    const int32_t begin = pieceStart(Piece), end = pieceStart(Piece + 1);
    std::vector<int32_t>& links = filed[static_cast<std::size_t>(Piece)];
    // A grid node has six triangles: room for a little more.
    const auto room = static_cast<std::size_t>(end - begin) * 7;
    links.reserve(room);
    AdviseHugePages(links.data(), room * sizeof(int32_t));
    for (int32_t n = begin; n < end; ++n) {
      const TNode3D* node = NodeObjects[static_cast<std::size_t>(n)];
      int32_t count = 0;
      for (TNodeContainer* link : node->Elements) {
        const TElementSurface* element = TElementSurface::AsSurfaceTriangle(link);
        if (!element) continue;
        ++count;
        const int position = element->DataIndex();
        if (position >= 0 && position < triangleCount && TriangleObjects[static_cast<std::size_t>(position)] == element) {
          links.push_back(position);
        } else {
          links.push_back(-1);
          strange[static_cast<std::size_t>(n)] = 1;
        }
      }
      counts[static_cast<std::size_t>(n) + 1] = count;
    }
  });
  // Triangles outside the list, met through node links, join the arrays
  // (their corners may add nodes, which have no links of their own here).
  for (int32_t n = 0; n < listed; ++n) {
    if (!strange[static_cast<std::size_t>(n)]) continue;
    for (TNodeContainer* link : NodeObjects[static_cast<std::size_t>(n)]->Elements)
      if (TElementSurface* element = TElementSurface::AsSurfaceTriangle(link); element && TriangleByNumber(element) < 0)
        AddTriangle(element);
  }
  counts.resize(static_cast<std::size_t>(NodeCount()) + 1, 0);
  for (std::size_t n = 1; n < counts.size(); ++n) counts[n] += counts[n - 1];
  First = std::move(counts);
  if (pieces == 1) {
    Triangles = std::move(filed[0]);
  } else {
    ResizeOnHugePages(Triangles, static_cast<std::size_t>(First.back()));
    ParallelFor(0, pieces, [&](int64_t Piece) {
      const std::vector<int32_t>& links = filed[static_cast<std::size_t>(Piece)];
      std::copy(links.begin(), links.end(), Triangles.begin() + First[static_cast<std::size_t>(pieceStart(Piece))]);
    });
  }
  for (int32_t n = 0; n < listed; ++n) {
    if (!strange[static_cast<std::size_t>(n)]) continue;
    int32_t at = First[static_cast<std::size_t>(n)];
    for (TNodeContainer* link : NodeObjects[static_cast<std::size_t>(n)]->Elements)
      if (const TElementSurface* element = TElementSurface::AsSurfaceTriangle(link))
        Triangles[static_cast<std::size_t>(at++)] = TriangleByNumber(element);
  }
}
