// Nearest-item answers of long drawable lists (searched through the plan
// index) against a brute-force scan of the items, on random sets and on
// hand rows at exact ties; and the index following the list's changes.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>

#include "core/Parallel.h"
#include "core/PlanPointIndex.h"
#include "tests/support/DeadlockWatchdog.h"
#include "tests/render/DrawableTestList.h"

namespace {
constexpr double ClosestTestNaN = std::numeric_limits<double>::quiet_NaN();

// The nearest item as the list's own definition says: every item in index
// order, taken only when strictly nearer by Dist2DSqr.
TDataVisual* BruteForceClosestNode(TTestNodeList& List, const TCoOrd& At) {
  double best = std::numeric_limits<double>::infinity();
  TDataVisual* result = nullptr;
  for (int i = 0; i < List.Count(); ++i) {
    const double d = List.At(i)->Dist2DSqr(At);
    if (best > d) {
      best = d;
      result = List.At(i);
    }
  }
  return result;
}

// The smallest plan distance over the items with a usable one; NaN when
// none has one.
float BruteForceClosestDistance(TTestNodeList& List, const TCoOrd& At) {
  float best = std::numeric_limits<float>::infinity();
  bool any = false;
  for (int i = 0; i < List.Count(); ++i) {
    const auto d = static_cast<float>(List.At(i)->Dist2DSqr(At));
    if (d < best) {
      best = d;
      any = true;
    }
  }
  return any ? std::sqrt(best) : std::numeric_limits<float>::quiet_NaN();
}

struct TClosestRandomSet {
  const char* Name;
  std::function<TCoOrd(std::mt19937&)> Point;
};

// Queries: random points over and beyond the set's box, the items' own
// points, and points midway between two items (exactly equidistant).
std::vector<TCoOrd> ClosestTestQueries(TTestNodeList& List, std::mt19937& Random, const TLocationLimits& Box) {
  std::vector<TCoOrd> queries;
  const double w = Box.DeltaX(), h = Box.DeltaY();
  std::uniform_real_distribution<double> fx(Box.Minimum.x - w, Box.Maximum.x + w);
  std::uniform_real_distribution<double> fy(Box.Minimum.y - h, Box.Maximum.y + h);
  for (int i = 0; i < 200; ++i) queries.push_back({fx(Random), fy(Random), 0});
  std::uniform_int_distribution<int> pick(0, List.Count() - 1);
  for (int i = 0; i < 100; ++i) queries.push_back(List.At(pick(Random))->GetCoOrd());
  for (int i = 0; i < 100; ++i) {
    const TCoOrd a = List.At(pick(Random))->GetCoOrd(), b = List.At(pick(Random))->GetCoOrd();
    queries.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2, 0});
  }
  return queries;
}
}  // namespace

TEST(ClosestIndex, LongListsAnswerAsABruteForceScan) {
  const TClosestRandomSet sets[] = {
      {"uniform", [](std::mt19937& r) { return TCoOrd(std::uniform_real_distribution<double>(0, 1000)(r),
                                                      std::uniform_real_distribution<double>(0, 1000)(r), 0); }},
      {"whole numbers with duplicates and gaps",
       [](std::mt19937& r) {
         const int x = std::uniform_int_distribution<int>(0, 20)(r), y = std::uniform_int_distribution<int>(0, 20)(r);
         if (std::uniform_int_distribution<int>(0, 19)(r) == 0) return TCoOrd(ClosestTestNaN, y, 0);
         return TCoOrd(x, y, 0);
       }},
      {"map coordinates (ties after rounding)",
       [](std::mt19937& r) {
         return TCoOrd(500000 + std::uniform_real_distribution<double>(0, 50)(r),
                       7000000 + std::uniform_real_distribution<double>(0, 50)(r), 0);
       }},
      {"a tight cluster and a few far points",
       [](std::mt19937& r) {
         if (std::uniform_int_distribution<int>(0, 9)(r) == 0)
           return TCoOrd(std::uniform_real_distribution<double>(-1e5, 1e5)(r),
                         std::uniform_real_distribution<double>(-1e5, 1e5)(r), 0);
         return TCoOrd(std::uniform_real_distribution<double>(0, 1e-3)(r),
                       std::uniform_real_distribution<double>(0, 1e-3)(r), 0);
       }},
      {"a line", [](std::mt19937& r) { return TCoOrd(std::uniform_int_distribution<int>(0, 500)(r), 3, 0); }},
  };
  std::mt19937 random(20240611);
  for (const TClosestRandomSet& set : sets) {
    TTestNodeList list;
    TLocationLimits box;
    box.SetInfinity();
    for (int i = 0; i < 3 * TListDataVisual::ClosestIndexMinCount; ++i) {
      const TCoOrd p = set.Point(random);
      list.AddNode(p.x, p.y);
      if (p.Valid()) box.SetLimits(p);
    }
    int checked = 0;
    for (const TCoOrd& at : ClosestTestQueries(list, random, box)) {
      if (std::isnan(at.x) || std::isnan(at.y)) continue;
      ASSERT_EQ(list.GetClosest(at), BruteForceClosestNode(list, at)) << set.Name << " at " << at.x << ", " << at.y;
      ASSERT_EQ(list.PlanGetClosest(at), BruteForceClosestNode(list, at)) << set.Name << " at " << at.x << ", " << at.y;
      const float distance = list.ClosestDistance(at), expected = BruteForceClosestDistance(list, at);
      ASSERT_TRUE(distance == expected || (std::isnan(distance) && std::isnan(expected)))
          << set.Name << " at " << at.x << ", " << at.y;
      ++checked;
    }
    EXPECT_GT(checked, 300) << set.Name;
  }
}

TEST(ClosestIndex, ExactTiesGoToTheLowestIndexWhereverItLies) {
  // Far fillers make the list long enough for the index; the tied items sit
  // at chosen positions, the lowest in the middle of the list.
  struct Case {
    const char* Name;
    std::vector<std::pair<int, TCoOrd>> Items;  // list position, point
    TCoOrd At;
    int Expected;
  } cases[] = {
      {"four at distance 1", {{2500, {1, 0, 0}}, {100, {0, 1, 0}}, {2999, {-1, 0, 0}}, {1500, {0, -1, 0}}}, {0, 0, 0}, 100},
      {"the same point twice", {{7, {3, 3, 0}}, {3, {3, 3, 0}}}, {3, 3, 0}, 3},
      {"equal after rounding to single precision", {{20, {1e4, 0, 0}}, {10, {1e4 + 1e-4, 0, 0}}}, {0, 0, 0}, 10},
      {"nearer by less than the rounding", {{20, {1e4 - 1e-4, 0, 0}}, {10, {1e4 + 1e-4, 0, 0}}}, {0, 0, 0}, 10},
      {"a NaN item at the query's point", {{5, {ClosestTestNaN, 0, 0}}, {6, {0.5, 0, 0}}}, {0, 0, 0}, 6},
  };
  for (const Case& c : cases) {
    TTestNodeList list;
    for (int i = 0; i < 3000; ++i) list.AddNode(1e6 + i, 1e6);
    for (const auto& [position, p] : c.Items) list.At(position)->SetCoOrd(p);
    list.glResetData();
    EXPECT_EQ(list.GetClosest(c.At), list.At(c.Expected)) << c.Name;
    EXPECT_EQ(list.GetClosest(c.At), BruteForceClosestNode(list, c.At)) << c.Name;
    EXPECT_EQ(list.PlanGetClosest(c.At), list.At(c.Expected)) << c.Name;
  }
}

TEST(ClosestIndex, FollowsTheListThroughItsChanges) {
  TTestNodeList list;
  for (int i = 0; i < 3000; ++i) list.AddNode(i, 0);
  EXPECT_EQ(list.GetClosest({10.2, 5, 0}), list.At(10));

  // Moved items reach the search once the drawing is refreshed.
  list.At(2000)->SetCoOrd({10.2, 5, 0});
  list.glResetData();
  EXPECT_EQ(list.GetClosest({10.2, 5, 0}), list.At(2000));

  // Taking items out or adding some is seen at once.
  list.DeleteIndexAndFree(2000);
  EXPECT_EQ(list.GetClosest({10.2, 5, 0}), list.At(10));
  TTestNode* added = list.AddNode(10.2, 4);
  EXPECT_EQ(list.GetClosest({10.2, 5, 0}), added);

  // Undo puts an item back: seen at once too.
  TTestNode* taken = list.At(5);
  IUndoPtr undo = list.GetUndo(UndoActionDelete, 5, nullptr);
  list.Delete(5);
  list.DeleteIndexAndFree(list.Count() - 1);
  EXPECT_EQ(list.GetClosest({5, 0, 0}), list.At(4));
  undo->Undo();
  EXPECT_EQ(list.GetClosest({5, 0, 0}), taken);

  // A reorder the search was not told of still answers the item itself.
  TTestNode* moved = list.At(100);
  list.Move(100, 2500);
  EXPECT_EQ(list.GetClosest({100, 0.5, 0}), moved);
  list.ClosestIndexReset();
  EXPECT_EQ(list.GetClosest({100, 0.5, 0}), moved);
}

TEST(ClosestIndex, ItemsMeasuringOtherwiseAreAskedOneByOne) {
  // Items that measure from a point 100 to the right of their location.
  class TOffsetNode : public TTestNode {
   public:
    double Dist2DSqr(const TCoOrd& ACoOrd) const override {
      return PlanDistSqr(X + 100, Y, ACoOrd.x, ACoOrd.y);
    }
  };
  class TOffsetList : public TTestNodeList {
   public:
    std::unique_ptr<TData> NewData() override { return std::make_unique<TOffsetNode>(); }
    bool ClosestByCoOrd() const override { return false; }
  } list;
  for (int i = 0; i < 3000; ++i) list.AddNode(i, 0);
  EXPECT_EQ(list.GetClosest({150, 0, 0}), list.At(50));
  // Plain plan searches still measure the locations.
  EXPECT_EQ(list.PlanGetClosest({150, 0, 0}), list.At(150));
  EXPECT_EQ(list.ClosestDistance({150.5, 0, 0}), 0.5f);
}

TEST(PlanPointIndex, EmptyAndUnusableSetsFindNothing) {
  TPlanPointIndex index;
  EXPECT_EQ(index.Nearest(0, 0).Index, -1);
  index.Build({ClosestTestNaN, 1, std::numeric_limits<double>::infinity()}, {0, ClosestTestNaN, 0});
  EXPECT_EQ(index.Count(), 3);
  EXPECT_EQ(index.Nearest(0, 0).Index, -1);
  index.Build({1, 2}, {1, 2});
  EXPECT_EQ(index.Nearest(ClosestTestNaN, 0).Index, -1);
  EXPECT_EQ(index.Nearest(std::numeric_limits<double>::infinity(), 0).Index, -1);
  const TPlanPointIndex::TNearest nearest = index.Nearest(2, 2.5);
  EXPECT_EQ(nearest.Index, 1);
  EXPECT_EQ(nearest.DistSqr, 0.25f);
}

// The first searches after a change come from the iterations of a parallel
// loop; the index's build runs a loop of its own, whose workers take up
// further iterations of the outer one. A lock held across the build waited
// for itself now and then.
TEST(ClosestIndex, BuiltFromInsideAParallelLoopNeverHangs) {
  const TDeadlockWatchdog watchdog("nearest-item searches from a parallel loop");
  TTestNodeList list;
  for (int i = 0; i < 20000; ++i) list.AddNode(i, 0);
  for (const int cpus : {4, 8}) {
    SetCPUCount(cpus);
    for (int round = 0; round < 16; ++round) {
      list.ClosestIndexReset();
      std::atomic<int> right{0};
      ParallelFor(0, 10, [&](int64_t i) {
        for (int k = 0; k < 2000; ++k) {
          const int at = static_cast<int>(2000 * i + k);
          if (list.GetClosest({at + 0.2, 1, 0}) == list.At(at)) right.fetch_add(1);
        }
      });
      ASSERT_EQ(right.load(), 20000) << cpus << " threads, round " << round;
    }
  }
  SetCPUCount(0);
}
