// What a drawable item answers as its paint options on every way into,
// out of and between lists: the item keeps no pointer of its own, so each
// answer is worked out from the list holding it or from the options it was
// given while outside one. The sanitizer build also checks that an item
// never reads a list that is gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/UndoDataList.h"
#include "render/ListDataVisual.h"
#include "tests/core/PointList.h"
#include "tests/render/DrawableTestList.h"

namespace {

// A drawable list whose options can be replaced without reaching the items
// already in it (as a triangle list does for element options).
class TReplacingNodeList : public TTestNodeList {
 public:
  std::unique_ptr<TRenderOptions> Replace(std::unique_ptr<TRenderOptions> Value) {
    return ReplacePaintOptions(std::move(Value));
  }
};

std::vector<std::unique_ptr<TData>> FreshNodes(int Count, TRenderOptions* Given = nullptr) {
  std::vector<std::unique_ptr<TData>> nodes;
  for (int i = 0; i < Count; ++i) {
    auto node = std::make_unique<TTestNode>(i, i, 0);
    if (Given) node->SetPaintOptions(Given);
    nodes.push_back(std::move(node));
  }
  return nodes;
}

}  // namespace

TEST(ItemPaintOptions, AnItemOutsideAnyListAnswersWhatItWasGiven) {
  TTestNodeList list;
  TRenderOptions* options = list.PaintOptions();
  TTestNode loose(1, 2, 3);
  EXPECT_EQ(loose.PaintOptions(), nullptr);
  loose.SetPaintOptions(options);
  EXPECT_EQ(loose.PaintOptions(), options);
  loose.SetPaintOptions(nullptr);
  EXPECT_EQ(loose.PaintOptions(), nullptr);
  // Made by a list but not taken in: still outside.
  auto made = list.NewData();
  EXPECT_EQ(static_cast<TTestNode*>(made.get())->PaintOptions(), nullptr);
}

TEST(ItemPaintOptions, EveryWayOutOfAListKeepsTheOptionsTheItemHad) {
  TTestNodeList list;
  for (int i = 0; i < 6; ++i) list.AddNode(i, i);
  TRenderOptions* options = list.PaintOptions();

  std::unique_ptr<TData> extracted = list.Extract(0);
  EXPECT_EQ(static_cast<TTestNode*>(extracted.get())->PaintOptions(), options);

  TTestNode* deleted = list.At(0);
  IUndoPtr undo = list.GetUndo(UndoActionDelete, 0, nullptr);
  list.Delete(0);
  EXPECT_EQ(deleted->PaintOptions(), options);

  TArrayBoolean marked(static_cast<size_t>(list.Count()), 0);
  marked[0] = marked[2] = 1;
  TListData::TTakenItems taken = list.ExtractMarked(marked);
  ASSERT_EQ(taken.size(), 2u);
  for (const auto& item : taken) EXPECT_EQ(static_cast<TTestNode*>(item.Data)->PaintOptions(), options);

  // Back in, each answers the list's options again, also after the list was
  // given new ones meanwhile.
  list.SetPaintOptions(TRenderOptionsNode::Create(psCross, 3));
  TRenderOptions* fresh = list.PaintOptions();
  list.InsertTaken(taken);
  undo->Undo();
  for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.At(i)->PaintOptions(), fresh) << i;
}

TEST(ItemPaintOptions, AnItemOutlivingItsListNeverReadsIt) {
  std::unique_ptr<TData> taken;
  TRenderOptions* had = nullptr;
  {
    TTestNodeList list;
    list.AddNode(1, 1);
    list.AddNode(2, 2);
    had = list.PaintOptions();
    taken = list.Extract(1);
  }
  // The options went with the list; the item still answers the pointer it
  // had (as a stored pointer did), without touching the freed list.
  EXPECT_EQ(static_cast<TTestNode*>(taken.get())->PaintOptions(), had);
  TTestNodeList other;
  other.Add(std::move(taken));
  EXPECT_EQ(other.At(0)->PaintOptions(), other.PaintOptions());
}

TEST(ItemPaintOptions, MovingBetweenListsTakesTheNewListsOptions) {
  TTestNodeList from;
  TTestNodeList to;
  to.AddNode(0, 0);
  for (int i = 0; i < 3; ++i) from.AddNode(i, i);
  TTestNode* moved = from.At(1);
  to.MoveDataToList(moved, &from);
  EXPECT_EQ(moved->PaintOptions(), to.PaintOptions());
  EXPECT_EQ(from.At(1)->PaintOptions(), from.PaintOptions());

  to.MergeLists(from);
  ASSERT_EQ(to.Count(), 4);
  for (int i = 0; i < to.Count(); ++i) EXPECT_EQ(to.At(i)->PaintOptions(), to.PaintOptions()) << i;

  // A list that hands out no options leaves the items those they had.
  TPointList plain;
  TRenderOptions* had = to.PaintOptions();
  plain.MergeLists(to);
  ASSERT_EQ(plain.Count(), 4);
  for (int i = 0; i < plain.Count(); ++i) EXPECT_EQ(static_cast<TTestNode*>(plain.Items(i))->PaintOptions(), had) << i;
  plain.Add(std::make_unique<TTestNode>(9, 9, 9));
  EXPECT_EQ(static_cast<TTestNode*>(plain.Items(4))->PaintOptions(), nullptr);
}

TEST(ItemPaintOptions, OneItemGivenOtherOptionsInAListKeepsThemUntilTheListHandsOutNew) {
  TTestNodeList list;
  for (int i = 0; i < 3; ++i) list.AddNode(i, i);
  auto own = TRenderOptionsNode::Create(psCross, 2);
  list.At(1)->SetPaintOptions(own.get());
  EXPECT_EQ(list.At(0)->PaintOptions(), list.PaintOptions());
  EXPECT_EQ(list.At(1)->PaintOptions(), own.get());
  // Reordering keeps each item's answer.
  list.Move(1, 2);
  EXPECT_EQ(list.At(2)->PaintOptions(), own.get());
  EXPECT_EQ(list.At(1)->PaintOptions(), list.PaintOptions());
  // Given the list's options back, it holds nothing of its own.
  list.At(2)->SetPaintOptions(list.PaintOptions());
  list.At(0)->SetPaintOptions(own.get());
  list.SetPaintOptions(TRenderOptionsNode::Create(psBox, 4));
  for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.At(i)->PaintOptions(), list.PaintOptions()) << i;
}

// After the options are replaced, items already in the list keep the old
// ones and items entering take the new ones, whichever way they enter.
TEST(ItemPaintOptions, ReplacedOptionsSplitTheItemsByWhenTheyEntered) {
  struct TCase {
    const char* Name;
    int Before;     // items in the list when the options are replaced
    bool Range;     // enter by AddRange (else one by one)
    bool GivenOld;  // the entering items were given the old options outside
  };
  const TCase cases[] = {
      {"one by one into a held list", 3, false, false},
      {"a range into a held list", 3, true, false},
      {"a range given other options outside", 3, true, true},
      {"one into an emptied list", 0, false, true},
      {"a range into an emptied list", 0, true, true},
  };
  for (const TCase& c : cases) {
    TReplacingNodeList list;
    for (int i = 0; i < 2; ++i) list.AddNode(i, i);
    TRenderOptions* old = list.PaintOptions();
    if (c.Before == 0) list.RemoveAll(nullptr);
    for (int i = list.Count(); i < c.Before; ++i) list.AddNode(i, i);
    std::unique_ptr<TRenderOptions> kept = list.Replace(TRenderOptionsNode::Create(psCross, 7));
    TRenderOptions* fresh = list.PaintOptions();
    ASSERT_NE(fresh, old) << c.Name;
    std::vector<std::unique_ptr<TData>> entering = FreshNodes(5, c.GivenOld ? old : nullptr);
    if (c.Range) {
      list.AddRange(entering);
    } else {
      for (auto& node : entering) list.Add(std::move(node));
    }
    ASSERT_EQ(list.Count(), c.Before + 5) << c.Name;
    for (int i = 0; i < list.Count(); ++i)
      EXPECT_EQ(list.At(i)->PaintOptions(), i < c.Before ? old : fresh) << c.Name << ", item " << i;
    // Taken out and put back by an undo, an old item enters like any other.
    if (c.Before > 0) {
      TTestNode* first = list.At(0);
      IUndoPtr undo = list.GetUndo(UndoActionDelete, 0, nullptr);
      list.Delete(0);
      EXPECT_EQ(first->PaintOptions(), old) << c.Name;
      undo->Undo();
      EXPECT_EQ(first->PaintOptions(), fresh) << c.Name;
      EXPECT_EQ(list.At(1)->PaintOptions(), old) << c.Name;
    }
  }
}

// Items made, given options, taken into lists and dropped on several threads
// at once (as a water plane's triangles are read on every core): each item
// answers what it was given or what its list hands out, whichever other
// items other threads are storing and dropping options for meanwhile.
TEST(ItemPaintOptions, ItemsOnSeveralThreadsKeepTheirOwnAnswers) {
  constexpr int threads = 4;
  constexpr int rounds = 20;
  constexpr int items = 300;
  auto shared = TRenderOptionsNode::Create(psBox, 5);
  std::vector<std::string> faults(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      auto own = TRenderOptionsNode::Create(psCross, t + 1);
      const auto given = [&](int i) -> TRenderOptions* {
        switch (i % 3) {
          case 0: return own.get();
          case 1: return shared.get();
          default: return nullptr;
        }
      };
      const auto fault = [&](const char* What, int Round, int Item) {
        if (faults[t].empty())
          faults[t] = std::string(What) + ", round " + std::to_string(Round) + ", item " + std::to_string(Item);
      };
      for (int r = 0; r < rounds; ++r) {
        std::vector<std::unique_ptr<TData>> loose;
        for (int i = 0; i < items; ++i) {
          auto node = std::make_unique<TTestNode>(i, r, t);
          node->SetPaintOptions(given(i + r));
          loose.push_back(std::move(node));
        }
        for (int i = 0; i < items; ++i)
          if (static_cast<TTestNode*>(loose[i].get())->PaintOptions() != given(i + r)) fault("outside", r, i);
        TTestNodeList list;
        list.AddRange(loose);
        for (int i = 0; i < items; i += 2) list.At(i)->SetPaintOptions(given(i + r));
        for (int i = 0; i < items; ++i) {
          TRenderOptions* expected = i % 2 == 0 ? given(i + r) : list.PaintOptions();
          if (list.At(i)->PaintOptions() != expected) fault("in the list", r, i);
        }
        // Taken out, an item keeps its answer; the list's own go with it.
        std::unique_ptr<TData> taken = list.Extract(1);
        if (static_cast<TTestNode*>(taken.get())->PaintOptions() != list.PaintOptions()) fault("taken out", r, 1);
      }
    });
  for (std::thread& worker : workers) worker.join();
  for (int t = 0; t < threads; ++t) EXPECT_EQ(faults[t], "") << "thread " << t;
}
