// Snap requests, the closest-item choice and the flag arrays of marked items.
#include <gtest/gtest.h>

#include <cmath>

#include "core/IData.h"
#include "core/IList.h"
#include "core/IUndoData.h"
#include "core/ImportData.h"
#include "core/Snap.h"

namespace {

// Checks three small contracts by value: which searches a snap request asks for, which candidate
// counts as closest to a point, and how flag arrays resize, fill and count. The subclass here
// replaces the default searches in Initialise, which Create must run for the nodes-only request to
// hold.
class TNodesOnly : public TSnapData {
 public:
  void Initialise() override { SearchType = NodesFlag; }
};

TEST(DataContractsTest, RequestFlags) {
  auto snap = TSnapData::Create();
  EXPECT_FALSE(snap->Active);
  EXPECT_TRUE(snap->SearchNodes());
  EXPECT_TRUE(snap->SearchNormal());
  // Turning one search off must leave the other flag set; Clear then drops that one too.
  snap->SetSearchNormal(false);
  EXPECT_TRUE(snap->SearchNodes());
  EXPECT_FALSE(snap->SearchNormal());
  snap->Clear();
  EXPECT_FALSE(snap->SearchNodes());

  auto nodes = TSnapData::Create<TNodesOnly>();
  EXPECT_FALSE(nodes->Active);
  EXPECT_TRUE(nodes->SearchNodes());
  EXPECT_FALSE(nodes->SearchNormal());
}

TEST(DataContractsTest, ClosestChoosesTheFirstOfTheNearestInPlan) {
  const TCoOrd mouse(0, 0, 100);
  // Height is ignored: 3² + 4² = 25, though the z values differ by 12.
  EXPECT_DOUBLE_EQ(TClosestData::Create({0, 0, 5}, nullptr).SqrDistance({3, 4, -7}), 25.0);
  EXPECT_TRUE(TClosestData::Create(mouse, nullptr).Initialised);

  TClosestData empty;
  empty.Initialise();
  EXPECT_FALSE(empty.Initialised);
  EXPECT_TRUE(std::isnan(empty.CoOrd.x) && std::isnan(empty.CoOrd.y) && std::isnan(empty.CoOrd.z));

  const auto far = TClosestData::Create({10, 0, 0}, nullptr);
  const auto nearA = TClosestData::Create({0, 2, 0}, nullptr);
  const auto nearB = TClosestData::Create({2, 0, 50}, nullptr);
  TClosestData result;
  // Both near points have squared distance 4, so the earlier one wins; uninitialised entries are
  // passed over wherever they stand.
  EXPECT_EQ(result.GetClosest(mouse, {empty, far, nearA, empty, nearB}).CoOrd, nearA.CoOrd);
  EXPECT_TRUE(result.Initialised);
  // The answer from the previous call must not survive a call without usable candidates.
  EXPECT_FALSE(result.GetClosest(mouse, {empty, empty}).Initialised);
  EXPECT_FALSE(result.GetClosest(mouse, {}).Initialised);
  EXPECT_TRUE(empty.Closer(mouse, empty)) << "anything is closer than no answer";
  EXPECT_FALSE(empty.Closer(mouse, far)) << "a NaN distance is never closer";
}

TEST(DataContractsTest, ArrayBooleanOperations) {
  TArrayBoolean flags{1, 0, 1};
  // Growing keeps the existing flags and appends zeros.
  InitArrayBoolean(flags, 5);
  EXPECT_EQ(flags, (TArrayBoolean{1, 0, 1, 0, 0}));
  EXPECT_EQ(CountArrayBoolean(flags), 2);
  FillArrayBoolean(flags, true);
  EXPECT_EQ(CountArrayBoolean(flags), 5);
  InitArrayBoolean(flags, 0);
  EXPECT_TRUE(flags.empty());
  EXPECT_EQ(CountArrayBoolean(flags), 0);
  // Filling never changes the length, so an empty array stays empty.
  FillArrayBoolean(flags, true);
  EXPECT_TRUE(flags.empty());
}

}  // namespace
