// Node list sorting, the coincident-node search, look-ups and snapping.
#include <atomic>
#include <cmath>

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
  const bool nanA = std::isnan(a), nanB = std::isnan(b);
  if (nanA == nanB) return 0;
  return nanA ? 1 : -1;
}

inline int CompareDown(double a, double b) {
  if (a > b) return -1;
  if (a < b) return 1;
  const bool nanA = std::isnan(a), nanB = std::isnan(b);
  if (nanA == nanB) return 0;
  return nanA ? 1 : -1;
}

// The plan distance of the radial sort: double precision, rounded to single.
inline float RadialDistance(const TCoOrd& CoOrd, const TCoOrd& Centre) { return CoOrd.Dist2DSqr(Centre); }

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

int TListNode::CompareRadial(const TNode& Left, const TNode& Right, const TCoOrd& Centre) {
  return ListNodeSearch::CompareUp(ListNodeSearch::RadialDistance(Left.CoOrd, Centre),
                                   ListNodeSearch::RadialDistance(Right.CoOrd, Centre));
}

TSortedPlan TListNode::SortNodes(TNodeOrder Order) {
  using ListNodeSearch::TCoOrdKey;
  SetDataIndex(0);
  const auto count = static_cast<size_t>(Count());
  std::vector<TCoOrdKey> keys(count);
  ParallelFor(0, static_cast<int64_t>(count), [&](int64_t i) {
    TNode* node = Node(static_cast<int>(i));
    keys[static_cast<size_t>(i)] = {node->CoOrd.x, node->CoOrd.y, node->CoOrd.z, node, static_cast<int32_t>(i)};
  });
  // The comparers' orders with the list position breaking ties: the sort of
  // equal nodes is stable, whatever the pieces of the parallel sort.
  const auto keyOrder = [Order](const TCoOrdKey& a, const TCoOrdKey& b) {
    const auto compare = Order == TNodeOrder::Ascending ? ListNodeSearch::CompareUp : ListNodeSearch::CompareDown;
    if (const int c = compare(a.X, b.X)) return c < 0;
    if (const int c = compare(a.Y, b.Y)) return c < 0;
    if (const int c = compare(a.Z, b.Z)) return c < 0;
    return a.Index < b.Index;
  };
  ParallelSort(keys, keyOrder);
  std::vector<TData*> order(count);
  std::vector<double> x(count), y(count);
  ParallelFor(0, static_cast<int64_t>(count), [&](int64_t i) {
    const TCoOrdKey& key = keys[static_cast<size_t>(i)];
    order[static_cast<size_t>(i)] = key.Node;
    x[static_cast<size_t>(i)] = key.X;
    y[static_cast<size_t>(i)] = key.Y;
  });
  keys = {};
  ApplyOrder(order);
  return TSortedPlan(std::move(x), std::move(y));
}

void TListNode::SortAscending() { SortNodes(TNodeOrder::Ascending); }

void TListNode::SortDescending() { SortNodes(TNodeOrder::Descending); }

void TListNode::SortRadial(const TCoOrd& Centre) {
  using ListNodeSearch::TRadialKey;
  SetDataIndex(0);
  const auto count = static_cast<size_t>(Count());
  std::vector<TRadialKey> keys(count);
  ParallelFor(0, static_cast<int64_t>(count), [&](int64_t i) {
    TNode* node = Node(static_cast<int>(i));
    keys[static_cast<size_t>(i)] = {ListNodeSearch::RadialDistance(node->CoOrd, Centre), static_cast<int32_t>(i), node};
  });
  ParallelSort(keys, [](const TRadialKey& a, const TRadialKey& b) {
    if (const int c = ListNodeSearch::CompareUp(a.Distance, b.Distance)) return c < 0;
    return a.Index < b.Index;
  });
  std::vector<TData*> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = keys[i].Node;
  ApplyOrder(order);
}

// --- Coincident nodes --------------------------------------------------------------

TArrayBoolean TListNode::GetCoincidentNodes(TSelectNode& SelectAction, const IUpdateUIPtr& UpdateUI) {
  using ListNodeSearch::CoincidentTolerance;
  TArrayBoolean result(static_cast<size_t>(Count()), 0);
  struct TFinalise {
    IUpdateUI* UpdateUI;
    ~TFinalise() {
      if (UpdateUI) UpdateUI->Finalise();
    }
  } finalise{UpdateUI.get()};
  if (Count() == 0) return result;
  if (UpdateUI) UpdateUI->UpdateStatus(QStringLiteral("Sorting nodes..."));
  const TSortedPlan plan = SortNodes(TNodeOrder::Ascending);
  if (UpdateUI) {
    UpdateUI->InitialiseProgress(1, 0, 100);
    UpdateUI->UpdateStatus(QStringLiteral("Coincident node check..."));
  }
  const int64_t count = plan.Count();
  // Which nodes have a coincident node after them: most have none, and the
  // question is answered for all of them at once.
  TArrayBoolean partnered(static_cast<size_t>(count), 0);
  ParallelFor(0, count, [&](int64_t i) {
    plan.ForEachNear(plan.X[static_cast<size_t>(i)], plan.Y[static_cast<size_t>(i)], CoincidentTolerance, i + 1,
                     [&](int64_t) {
                       partnered[static_cast<size_t>(i)] = 1;
                       return false;
                     });
  });
  ListNodeSearch::TPercentProgress progress(UpdateUI.get(), count);
  std::vector<int64_t> group;
  for (int64_t i = 0; i < count; ++i) {
    progress.Done(i);
    if (result[static_cast<size_t>(i)] || !partnered[static_cast<size_t>(i)]) continue;
    // The group of a node still kept: itself and every following node not
    // yet flagged that coincides with it, wherever it stands in the sorted
    // order (a node a little further in x may come after others with a
    // greater y).
    group.assign(1, i);
    plan.ForEachNear(plan.X[static_cast<size_t>(i)], plan.Y[static_cast<size_t>(i)], CoincidentTolerance, i + 1,
                     [&](int64_t j) {
                       if (!result[static_cast<size_t>(j)]) group.push_back(j);
                       return true;
                     });
    if (group.size() < 2) continue;
    TNodeGroup nodes;
    nodes.Nodes.reserve(group.size());
    for (int64_t j : group) nodes.Nodes.push_back(Node(static_cast<int>(j)));
    const int kept = nodes.SelectIndex(SelectAction);
    if (kept < 0) return {};
    for (size_t j = 0; j < group.size(); ++j)
      result[static_cast<size_t>(group[j])] = static_cast<int>(j) != kept ? 1 : 0;
  }
  return result;
}

void TListNode::AuditData(const IUpdateUIPtr& UpdateStatus) {
  TSelectNode select = snUser;
  const TArrayBoolean flags = GetCoincidentNodes(select, UpdateStatus);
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
  std::atomic<int64_t> hits{0};
  ParallelFor(0, Count(), [&](int64_t i) {
    if (Node(static_cast<int>(i))->CoIncident(CoOrd, ListNodeSearch::CoincidentTolerance))
      hits.fetch_add(1, std::memory_order_relaxed);
  });
  return hits.load() > 0;
}

bool TListNode::CoOrdInList(const TCoOrd& CoOrd) const { return GetNodeFromCoOrd(CoOrd) != nullptr; }

TNode* TListNode::GetNodeFromCoOrd(const TCoOrd& CoOrd) const {
  for (int i = 0; i < Count(); ++i)
    if (Node(i)->CoIncident(CoOrd, ListNodeSearch::CoincidentTolerance)) return Node(i);
  return nullptr;
}

TNode* TListNode::GetNodeCoOrd(const TCoOrd& CoOrd) const {
  for (int i = 0; i < Count(); ++i)
    if (Node(i)->CoIncident(CoOrd, 0.001)) return Node(i);
  return nullptr;
}

bool TListNode::NodeInList(const TNode& Node) const {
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

TArrayBoolean TListNode::GetMarkedNodesCoOrd(const TCoOrdValid& CoOrdValid) const {
  TArrayBoolean result(static_cast<size_t>(Count()), 0);
  ParallelFor(0, Count(), [&](int64_t i) {
    result[static_cast<size_t>(i)] = CoOrdValid(Node(static_cast<int>(i))->CoOrd) ? 1 : 0;
  });
  return result;
}

void TListNode::SetElevation(double Value) {
  ParallelFor(0, Count(), [&](int64_t i) { Node(static_cast<int>(i))->CoOrd.z = Value; });
  if (HasData()) SetDataChanged(true);
}
