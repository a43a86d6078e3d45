#include <gtest/gtest.h>

#include <QDir>
#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "core/Object.h"
#include "core/Stream.h"
#include "geometry/ListList.h"

namespace ListListTest {

// Objects owned elsewhere that the lists refer to.
std::vector<std::unique_ptr<TObject>> Objects(int Count) {
  std::vector<std::unique_ptr<TObject>> objects;
  for (int i = 0; i < Count; ++i) objects.push_back(std::make_unique<TObject>());
  return objects;
}

std::vector<TObject*> References(const TListList& List) {
  std::vector<TObject*> references;
  for (const TListListData* item = List.BaseData(); item; item = item->Next()) references.push_back(item->Data());
  return references;
}

// The threads of this process, as the kernel lists them.
int ThreadCount() {
  return static_cast<int>(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

}  // namespace ListListTest

using namespace ListListTest;

TEST(ListList, AddWithAndWithoutTheDuplicateCheck) {
  const auto objects = Objects(2);
  struct Case {
    bool checkDuplicates;
    int count;
  } cases[] = {{true, 2}, {false, 3}};
  for (const Case& c : cases) {
    TListList list(c.checkDuplicates, ltNone);
    TListListData* first = list.Add(objects[0].get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Data(), objects[0].get());
    TListListData* second = list.Add(objects[0].get());
    EXPECT_EQ(second == nullptr, c.checkDuplicates) << c.checkDuplicates;
    list.Add(objects[1].get());
    EXPECT_EQ(list.Count(), c.count) << c.checkDuplicates;
    EXPECT_TRUE(list.DataInList(objects[1].get()));
    EXPECT_FALSE(list.DataInList(nullptr));
  }
}

TEST(ListList, RemoveInsertPositionAndCopies) {
  const auto objects = Objects(4);
  TObject* a = objects[0].get();
  TObject* b = objects[1].get();
  TObject* c = objects[2].get();
  TObject* d = objects[3].get();
  TListList list;
  for (TObject* o : {a, b, a, c, a, d}) list.Add(o);
  EXPECT_EQ(list.GetDataPosition(d), 6);
  list.RemoveData(a);
  EXPECT_EQ(References(list), std::vector<TObject*>({b, c, d}));
  EXPECT_EQ(list.GetDataPosition(d), 3);
  EXPECT_EQ(list.GetDataPosition(a), 0);
  EXPECT_EQ(TListList().GetDataPosition(a), 0);
  // Links and indexes follow the removal.
  EXPECT_EQ(list.BaseData()->Next()->Data(), c);
  EXPECT_EQ(list.FinalData()->Previous()->Data(), c);
  EXPECT_EQ(list.FinalData()->DataIndex(), 2);

  TListListData* inserted = list.Insert(list.BaseData()->Next(), a);
  EXPECT_EQ(inserted->Data(), a);
  EXPECT_EQ(References(list), std::vector<TObject*>({b, a, c, d}));
  list.SetActiveIndex(1);
  EXPECT_EQ(list.GetActiveListData(), inserted);

  // An item stores nothing, reads as the origin and copies its reference.
  TListListData copy;
  inserted->AssignTo(&copy);
  EXPECT_EQ(copy.Data(), a);
  EXPECT_EQ(copy.GetText(), QString());
  EXPECT_EQ(copy.GetCoOrd().x, 0);
  TMemoryStream stream;
  list.StreamData(rwWrite, TFileVersion::Create(), stream, nullptr);
  copy.StreamData(rwWrite, TFileVersion::Create(), stream);
  EXPECT_EQ(stream.Size(), 0);
  list.StreamData(rwRead, TFileVersion::Create(), stream, nullptr);
  EXPECT_EQ(list.Count(), 4);
}

TEST(ListList, AddAndSubtractLists) {
  const auto objects = Objects(3);
  TObject* a = objects[0].get();
  TObject* b = objects[1].get();
  TObject* c = objects[2].get();

  TListList set(true, ltNone);
  set.Add(a);
  auto other = std::make_unique<TListList>();
  for (TObject* o : {b, a, c, b}) other->Add(o);
  set.AddList(*other);
  EXPECT_EQ(References(set), std::vector<TObject*>({a, b, c}));
  EXPECT_EQ(other->Count(), 4);

  // A list added to itself: a duplicate-free list stays as it is, another
  // doubles once.
  set.AddList(set);
  EXPECT_EQ(set.Count(), 3);
  TListList plain;
  plain.Add(a);
  plain.Add(b);
  plain.AddList(plain);
  EXPECT_EQ(References(plain), std::vector<TObject*>({a, b, a, b}));

  TListList empty;
  auto subtract = std::make_unique<TListList>();
  subtract->Add(a);
  empty.SubtractList(std::move(subtract));
  EXPECT_EQ(subtract, nullptr);
  EXPECT_EQ(empty.Count(), 0);

  auto toSubtract = std::make_unique<TListList>();
  toSubtract->Add(b);
  toSubtract->Add(b);
  plain.SubtractList(*toSubtract);
  EXPECT_EQ(References(plain), std::vector<TObject*>({a, a}));
  plain.SubtractList(plain);
  EXPECT_EQ(plain.Count(), 0);

  set.AddList(std::move(other));
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(set.Count(), 3);
}

TEST(ListList, PaintOptionsFollowTheListType) {
  TListList nodes(false, ltNodes);
  auto* nodeOptions = dynamic_cast<TRenderOptionsNode*>(nodes.PaintOptions());
  ASSERT_NE(nodeOptions, nullptr);
  EXPECT_EQ(nodeOptions->Shape, psCross);
  EXPECT_EQ(nodeOptions->Size, 10);
  nodes.SetListType(ltElements);
  EXPECT_NE(dynamic_cast<TRenderOptionsElement*>(nodes.PaintOptions()), nullptr);
  nodes.SetListType(ltNone);
  EXPECT_EQ(nodes.PaintOptions(), nullptr);
  EXPECT_EQ(nodes.ListType(), ltNone);
}

TEST(ListList, FourWalkerSearchCoversTheChain) {
  const auto objects = Objects(200);
  TListList list;
  for (int i = 0; i < 5; ++i) list.Add(objects[static_cast<size_t>(i)].get());
  // Five items, count 5: each walker examines at most two items and the four
  // together find every one of them.
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(
        list.DataInListCheck.DataInList(5, objects[static_cast<size_t>(i)].get(), list.BaseData(), list.FinalData()))
        << i;
  EXPECT_FALSE(list.DataInListCheck.DataInList(5, objects[5].get(), list.BaseData(), list.FinalData()));
  EXPECT_FALSE(list.DataInListCheck.DataInList(0, objects[0].get(), nullptr, nullptr));

  // A count below the chain's length limits each walker to count div 4 + 1
  // items: of 20 items with count 5, the first and last four are searched.
  TListList long20;
  for (int i = 0; i < 20; ++i) long20.Add(objects[static_cast<size_t>(i)].get());
  for (int i = 0; i < 20; ++i) {
    const bool covered = i < 4 || i >= 16;
    EXPECT_EQ(long20.DataInListCheck.DataInList(5, objects[static_cast<size_t>(i)].get(), long20.BaseData(),
                                                long20.FinalData()),
              covered)
        << i;
  }

  // Chains of every length from 1 to 199 with their own count answer as the
  // plain walk does, for every item and for one that is absent.
  for (int n = 1; n < 200; n += 7) {
    TListList chain;
    for (int i = 0; i < n; ++i) chain.Add(objects[static_cast<size_t>(i)].get());
    for (int i = 0; i <= n && i < 200; ++i) {
      TObject* sought = objects[static_cast<size_t>(i)].get();
      EXPECT_EQ(chain.DataInListCheck.DataInList(n, sought, chain.BaseData(), chain.FinalData()),
                chain.DataInList(sought))
          << n << " " << i;
    }
  }
}

TEST(ListList, SearchesFromSeveralThreadsAtOnce) {
  const auto objects = Objects(300);
  TListList list;
  for (int i = 0; i < 256; ++i) list.Add(objects[static_cast<size_t>(i)].get());
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      std::mt19937 engine(static_cast<unsigned>(t));
      for (int k = 0; k < 300; ++k) {
        const int i = static_cast<int>(engine() % 300);
        const bool found = list.DataInListCheck.DataInList(list.Count(), objects[static_cast<size_t>(i)].get(),
                                                           list.BaseData(), list.FinalData());
        if (found != (i < 256)) ++wrong;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Lists of lists are made by the hundred (one per clipping vertex); none
// may keep threads of its own waiting.
TEST(ListList, ListsKeepNoThreads) {
  const int before = ThreadCount();
  ASSERT_GT(before, 0);
  std::vector<std::unique_ptr<TListList>> lists;
  for (int i = 0; i < 64; ++i) lists.push_back(std::make_unique<TListList>(true, ltNone));
  // Threads the loop pool may still be starting for earlier tests of the same
  // process are no concern; a thread per list would be.
  EXPECT_LT(ThreadCount(), before + 64);
}
