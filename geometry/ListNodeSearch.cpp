// Node list sorting, the coincident-node search, look-ups and snapping.
#include <atomic>
#include <bit>
#include <cmath>

#include "core/HugePages.h"
#include "core/Parallel.h"
#include "core/ProgressData.h"
#include "core/Snap.h"
#include "geometry/ListNode.h"
#include "geometry/ParallelSort.h"

namespace ListNodeSearch {

// Nodes coincide in plan when x and y each agree within this.
constexpr double CoincidentTolerance = 1e-4;

// -1, 0 or 1 with NaN after every number and two NaNs equal.
inline int CompareUp(double a, double b) {
  if (a < b) return -1;
  if (a > b) return 1;
  // Comparisons with NaN are false, so NaN gets past both tests above just as equal numbers do.
  // Giving it a fixed place keeps the order consistent, which the sort depends on.
  const bool nanA = std::isnan(a), nanB = std::isnan(b);
  if (nanA == nanB) return 0;
  return nanA ? 1 : -1;
}

// This is not CompareUp with its arguments swapped: that would put NaN first, while here it stays
// last in descending order too.
inline int CompareDown(double a, double b) {
  if (a > b) return -1;
  if (a < b) return 1;
  const bool nanA = std::isnan(a), nanB = std::isnan(b);
  if (nanA == nanB) return 0;
  return nanA ? 1 : -1;
}

// The plan distance of the radial sort: double precision, rounded to single.
inline float RadialDistance(const TCoOrd& CoOrd, const TCoOrd& Centre) { return CoOrd.Dist2DSqr(Centre); }

// Holds the coordinates beside the pointer so that the sort compares without visiting the nodes.
// Index is the position before the sort.
struct TCoOrdKey {
  double X, Y, Z;
  TData* Node;
  int32_t Index;
};

struct TRadialKey {
  float Distance;
  int32_t Index;
  TData* Node;
};

// Calls Step(percent) whenever the share of Done in Total passes a whole
// percent, so a million nodes move the bar a hundred times, not a million.
class TPercentProgress {
 public:
  TPercentProgress(IUpdateUI* AUpdateUI, int64_t ATotal) : FUpdateUI(AUpdateUI), FTotal(std::max<int64_t>(ATotal, 1)) {}
  // Count is the running total, not an increment. With a total of 250, counts 3 and 4 both give 1
  // percent and 5 gives 2, so the bar moves at 3 and 5 but not at 4.
  void Done(int64_t Count) {
    if (!FUpdateUI) return;
    const int64_t percent = Count * 100 / FTotal;
    if (percent != FPercent) {
      FPercent = percent;
      FUpdateUI->SetProgress(percent);
    }
  }

 private:
  IUpdateUI* FUpdateUI;
  int64_t FTotal;
  // Matches no real percentage, so the first 0 is reported too.
  int64_t FPercent = -1;
};

}  // namespace ListNodeSearch

// --- Sorting -----------------------------------------------------------------------

int TListNode::CompareAscending(const TNode& Left, const TNode& Right) {
  using ListNodeSearch::CompareUp;
  if (const int c = CompareUp(Left.CoOrd.x, Right.CoOrd.x)) return c;
  if (const int c = CompareUp(Left.CoOrd.y, Right.CoOrd.y)) return c;
  return CompareUp(Left.CoOrd.z, Right.CoOrd.z);
}

int TListNode::CompareDescending(const TNode& Left, const TNode& Right) {
  using ListNodeSearch::CompareDown;
  if (const int c = CompareDown(Left.CoOrd.x, Right.CoOrd.x)) return c;
  if (const int c = CompareDown(Left.CoOrd.y, Right.CoOrd.y)) return c;
  return CompareDown(Left.CoOrd.z, Right.CoOrd.z);
}

// The distances compared are squared, which leaves their order the same. Two that round to the
// same float compare as equal.
int TListNode::CompareRadial(const TNode& Left, const TNode& Right, const TCoOrd& Centre) {
  return ListNodeSearch::CompareUp(ListNodeSearch::RadialDistance(Left.CoOrd, Centre),
                                   ListNodeSearch::RadialDistance(Right.CoOrd, Centre));
}

// Reorders the list itself. With WantPlan, the returned x and y stand in the new order, so entry i
// belongs to Node(i) until the list changes again.
TSortedPlan TListNode::SortNodes(TNodeOrder Order, bool WantPlan) {
  using ListNodeSearch::TCoOrdKey;
  SetDataIndex(0);
  const auto count = static_cast<size_t>(Count());
  TSortKeys<TCoOrdKey> keys(count);
  ParallelFor(0, static_cast<int64_t>(count), [&](int64_t i) {
    TNode* node = Node(static_cast<int>(i));
    keys[static_cast<size_t>(i)] = {node->CoOrd.x, node->CoOrd.y, node->CoOrd.z, node, static_cast<int32_t>(i)};
  });
  // The comparers' orders with the list position breaking ties: the sort of
  // equal nodes is stable, whatever the pieces of the parallel sort. One
  // instance per direction, so the comparisons are inlined.
  const auto keyOrder = [](auto Compare) {
    return [Compare](const TCoOrdKey& a, const TCoOrdKey& b) {
      if (const int c = Compare(a.X, b.X)) return c < 0;
      if (const int c = Compare(a.Y, b.Y)) return c < 0;
      if (const int c = Compare(a.Z, b.Z)) return c < 0;
      return a.Index < b.Index;
    };
  };
  if (Order == TNodeOrder::Ascending)
    ParallelSort(keys, keyOrder([](double a, double b) { return ListNodeSearch::CompareUp(a, b); }));
  else
    ParallelSort(keys, keyOrder([](double a, double b) { return ListNodeSearch::CompareDown(a, b); }));
  std::vector<TData*> order(count);
  std::vector<double> x(WantPlan ? count : 0), y(WantPlan ? count : 0);
  ParallelFor(0, static_cast<int64_t>(count), [&](int64_t i) {
    const TCoOrdKey& key = keys[static_cast<size_t>(i)];
    order[static_cast<size_t>(i)] = key.Node;
    if (WantPlan) {
      x[static_cast<size_t>(i)] = key.X;
      y[static_cast<size_t>(i)] = key.Y;
    }
  });
  // Frees the keys before the list is reordered, to lower the peak memory; order, x and y already
  // hold what is still needed.
  keys = TSortKeys<TCoOrdKey>(0);
  ApplyOrder(order);
  return TSortedPlan(std::move(x), std::move(y));
}

void TListNode::SortAscending() { SortNodes(TNodeOrder::Ascending, false); }

void TListNode::SortDescending() { SortNodes(TNodeOrder::Descending, false); }

void TListNode::SortRadial(const TCoOrd& Centre, std::vector<TCoOrd>* CoOrds) {
  // The keys are Singles, so a stable radix sort of their bits orders them
  // as the comparison would (non-negative floats order as their bits; NaN
  // is made the largest key), equal keys staying in list order, in three
  // passes instead of n log n comparisons.
  SetDataIndex(0);
  const auto count = static_cast<size_t>(Count());
  std::vector<uint64_t> keys, swap;
  std::vector<TCoOrd> positions;
  ResizeOnHugePages(keys, count);
  ResizeOnHugePages(swap, count);
  if (CoOrds) ResizeOnHugePages(positions, count);
  ParallelForChunks(0, static_cast<int64_t>(count), [&](int64_t Begin, int64_t End) {
    for (int64_t i = Begin; i < End; ++i) {
      const TCoOrd& p = Node(static_cast<int>(i))->CoOrd;
      if (CoOrds) positions[static_cast<size_t>(i)] = p;
      const float distance = ListNodeSearch::RadialDistance(p, Centre);
      const uint32_t bits = std::isnan(distance) ? UINT32_MAX : std::bit_cast<uint32_t>(distance);
      // The distance fills the high half and so decides the order. The list position in the low
      // half finds the node again after the passes.
      keys[static_cast<size_t>(i)] = uint64_t(bits) << 32 | static_cast<uint32_t>(i);
    }
  });
  constexpr int digitBits = 11;
  constexpr uint32_t digits = 1u << digitBits;
  // The lowest digit goes first: shifts 32, 43 and 54 cover 11, 11 and the last 10 bits of the
  // distance. The index bits need no pass, since the keys start in list order and each pass keeps
  // equal digits in order.
  for (int shift = 32; shift < 64; shift += digitBits) {
    std::vector<uint32_t> start(digits + 1, 0);
    // Counts go one slot above their digit, so that the running sum below leaves in start[d] the
    // first place for digit d: two keys with digit 0 and three with digit 1 give starts 0, 2 and
    // 5.
    for (const uint64_t key : keys) ++start[((key >> shift) & (digits - 1)) + 1];
    // When all keys share this digit the pass would only copy them, so it is skipped. An empty
    // list leaves here too.
    if (start[1 + ((keys.empty() ? 0 : keys[0] >> shift) & (digits - 1))] == count) continue;
    for (uint32_t d = 0; d < digits; ++d) start[d + 1] += start[d];
    // Reading front to back and raising the start after each key keeps equal digits in order;
    // without that, the work of the earlier passes would be lost.
    for (const uint64_t key : keys) swap[start[(key >> shift) & (digits - 1)]++] = key;
    keys.swap(swap);
  }
  std::vector<TData*> order;
  ResizeOnHugePages(order, count);
  if (CoOrds) ResizeOnHugePages(*CoOrds, count);
  ParallelForChunks(0, static_cast<int64_t>(count), [&](int64_t Begin, int64_t End) {
    for (int64_t i = Begin; i < End; ++i) {
      const auto from = static_cast<size_t>(keys[static_cast<size_t>(i)] & 0xFFFFFFFFu);
      order[static_cast<size_t>(i)] = Items(static_cast<int>(from));
      if (CoOrds) (*CoOrds)[static_cast<size_t>(i)] = positions[from];
    }
  });
  ApplyOrder(order);
}

// --- Coincident nodes --------------------------------------------------------------

TArrayBoolean TListNode::GetCoincidentNodes(TSelectNode& SelectAction, const IUpdateUIPtr& UpdateUI,
                                            const std::atomic<bool>* Cancel) {
  const auto cancelled = [Cancel] { return Cancel && Cancel->load(std::memory_order_relaxed); };
  using ListNodeSearch::CoincidentTolerance;
  TArrayBoolean result(static_cast<size_t>(Count()), 0);
  struct TFinalise {
    IUpdateUI* UpdateUI;
    // Being a destructor, this runs on each way out, so the progress display is also finished
    // after a cancel or an exception.
    ~TFinalise() {
      if (UpdateUI) UpdateUI->Finalise();
    }
  } finalise{UpdateUI.get()};
  if (Count() == 0) return result;
  if (UpdateUI) UpdateUI->UpdateStatus(QStringLiteral("Sorting nodes..."));
  // The flags index the list as this sort leaves it, not as the caller had it. The new order stays
  // even when the search is cancelled.
  const TSortedPlan plan = SortNodes(TNodeOrder::Ascending);
  if (UpdateUI) {
    UpdateUI->InitialiseProgress(1, 0, 100);
    UpdateUI->UpdateStatus(QStringLiteral("Coincident node check..."));
  }
  const int64_t count = plan.Count();
  // Which nodes have a coincident node after them: most have none, and the
  // question is answered for all of them at once.
  TArrayBoolean partnered(static_cast<size_t>(count), 0);
  // Looks only at nodes after i, and returning false ends the look at the first hit. Each i writes
  // its own flag.
  ParallelFor(0, count, [&](int64_t i) {
    plan.ForEachNear(plan.X[static_cast<size_t>(i)], plan.Y[static_cast<size_t>(i)], CoincidentTolerance, i + 1,
                     [&](int64_t) {
                       partnered[static_cast<size_t>(i)] = 1;
                       return false;
                     });
  });
  // For a list with nodes, an empty array tells a cancelled search from one that found nothing,
  // which gives zeros.
  if (cancelled()) return {};
  ListNodeSearch::TPercentProgress progress(UpdateUI.get(), count);
  std::vector<int64_t> group;
  for (int64_t i = 0; i < count; ++i) {
    progress.Done(i);
    if ((i & 1023) == 0 && cancelled()) return {};
    if (result[static_cast<size_t>(i)] || !partnered[static_cast<size_t>(i)]) continue;
    // The group of a node still kept: itself and every following node not
    // yet flagged that coincides with it, wherever it stands in the sorted
    // order (a node a little further in x may come after others with a
    // greater y).
    group.assign(1, i);
    // Coincidence does not chain. With equal y and x of 0, 0.00008 and 0.00016, the group of the
    // first node holds the first two only. If the first is kept, the second is flagged and starts
    // no group, and the third stays.
    plan.ForEachNear(plan.X[static_cast<size_t>(i)], plan.Y[static_cast<size_t>(i)], CoincidentTolerance, i + 1,
                     [&](int64_t j) {
                       if (!result[static_cast<size_t>(j)]) group.push_back(j);
                       return true;
                     });
    // The partners seen by the parallel pass may have been flagged by an earlier group since.
    if (group.size() < 2) continue;
    TNodeGroup nodes;
    nodes.Nodes.reserve(group.size());
    for (int64_t j : group) nodes.Nodes.push_back(Node(static_cast<int>(j)));
    const int kept = nodes.SelectIndex(SelectAction);
    // A negative choice gives up the whole search: the flags of groups already settled are dropped
    // as well.
    if (kept < 0) return {};
    for (size_t j = 0; j < group.size(); ++j)
      result[static_cast<size_t>(group[j])] = static_cast<int>(j) != kept ? 1 : 0;
  }
  return result;
}

void TListNode::AuditData(const IUpdateUIPtr& UpdateStatus) {
  TSelectNode select = snUser;
  const TArrayBoolean flags = GetCoincidentNodes(select, UpdateStatus);
  // The flags match the sorted order, so they must be used before the list changes again. After an
  // abandoned search they are empty and nothing is disposed of.
  if (CountArrayBoolean(flags) > 0) DisposeChecked(flags);
}

void TListNode::RemoveNodes(TNodeAction Action) {
  switch (Action) {
    case naAll: RemoveAll(nullptr); break;
    case naDuplicated: AuditData(nullptr); break;
    case naElement: break;
    case naNoElement: RemoveNoElement(); break;
  }
}

// --- Look-ups ----------------------------------------------------------------------

bool TListNode::HasCoincidentCoOrd(const TCoOrd& CoOrd) const {
  // Goes through the whole list without stopping at a hit. The counter is atomic because several
  // threads may add to it.
  std::atomic<int64_t> hits{0};
  ParallelFor(0, Count(), [&](int64_t i) {
    if (Node(static_cast<int>(i))->CoIncident(CoOrd, ListNodeSearch::CoincidentTolerance))
      hits.fetch_add(1, std::memory_order_relaxed);
  });
  return hits.load() > 0;
}

bool TListNode::CoOrdInList(const TCoOrd& CoOrd) const { return GetNodeFromCoOrd(CoOrd) != nullptr; }

TNode* TListNode::GetNodeFromCoOrd(const TCoOrd& CoOrd) const {
  // The first match in list order wins, so sorting can change which of several coincident nodes is
  // returned.
  for (int i = 0; i < Count(); ++i)
    if (Node(i)->CoIncident(CoOrd, ListNodeSearch::CoincidentTolerance)) return Node(i);
  return nullptr;
}

TNode* TListNode::GetNodeCoOrd(const TCoOrd& CoOrd) const {
  // Uses a wider tolerance than GetNodeFromCoOrd: a node 0.0005 off in x is found here but not
  // there.
  for (int i = 0; i < Count(); ++i)
    if (Node(i)->CoIncident(CoOrd, 0.001)) return Node(i);
  return nullptr;
}

bool TListNode::NodeInList(const TNode& Node) const {
  // FDimensions is the number of leading axes compared: 2 compares x and y and ignores z. Values
  // outside 1 to 3 match nothing.
  if (FDimensions < 1 || FDimensions > 3) return false;
  for (int i = 0; i < Count(); ++i) {
    const TCoOrd& c = this->Node(i)->CoOrd;
    bool same = true;
    for (int axis = 0; axis < FDimensions && same; ++axis) same = SameValue(c[axis], Node.CoOrd[axis]);
    if (same) return true;
  }
  return false;
}

TClosestData TListNode::GetClosestSnap(const TCoOrd& CoOrd, TSnapData* Snap) {
  TClosestData result;
  if (!Snap || !Snap->SearchNodes()) return result;
  // The cast gives null both when there is no closest item and when it is not a TNode; the result
  // then stays empty.
  if (auto* node = dynamic_cast<TNode*>(GetClosest(CoOrd))) return TClosestData::Create(node->CoOrd, node);
  return result;
}

// --- Parallel predicates and setters -----------------------------------------------

TArrayBoolean TListNode::GetCoOrdArray(TProgressData* ProgressData, const TCoOrdValid& CoOrdTest) {
  struct TFinalise {
    TProgressData* Progress;
    ~TFinalise() { TProgressData::Finalise(Progress); }
  } finalise{ProgressData};
  if (ProgressData) ProgressData->SetMarquee(QStringLiteral("Selecting Nodes"));
  return GetMarkedNodesCoOrd(CoOrdTest);
}

// The predicate may run on several threads at once and in no fixed order, so it must not change
// shared state unguarded.
TArrayBoolean TListNode::GetMarkedNodesCoOrd(const TCoOrdValid& CoOrdValid) const {
  TArrayBoolean result(static_cast<size_t>(Count()), 0);
  ParallelFor(0, Count(), [&](int64_t i) {
    result[static_cast<size_t>(i)] = CoOrdValid(Node(static_cast<int>(i))->CoOrd) ? 1 : 0;
  });
  return result;
}

void TListNode::SetElevation(double Value) {
  ParallelFor(0, Count(), [&](int64_t i) { Node(static_cast<int>(i))->CoOrd.z = Value; });
  // The change is marked once after the loop, not from the threads that set the heights.
  if (HasData()) SetDataChanged(true);
}
