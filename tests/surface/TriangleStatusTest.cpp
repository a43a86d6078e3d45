// A triangle's processing status held by number in the shared status table,
// and its marks packed beside it: a number given back must be handed out
// again, never to two live triangles at once, from any thread; copies and
// triangles taken out keep or drop their status as an owned status did; the
// marks keep every mark and the triangle's own flag either side of the
// in-place limit.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "tests/surface/TinFixture.h"

namespace {

// Each triangle with a status records itself in it, so that a number handed
// to two triangles shows as the other triangle's record.
void Sign(TElementSurface& Triangle) {
  Triangle.ElementStatus->ProcessedType = ptData;
  Triangle.ElementStatus->DataList.assign(1, &Triangle);
}

// The first problem with the triangles' statuses: a status not blank when
// made, another triangle's record, or a number held twice. Empty when none.
std::string CheckStatuses(const std::vector<TElementSurface*>& Triangles, std::set<uint32_t>& Numbers) {
  for (TElementSurface* t : Triangles) {
    if (!t->ElementStatus) continue;
    if (!Numbers.insert(t->ElementStatus.Number()).second) return "a number held twice";
    if (t->ElementStatus->DataList != std::vector<const void*>{t}) return "another triangle's record";
  }
  return {};
}

// Rounds of statuses made and dropped at random over Triangles, each made
// one checked blank; then every live status's record.
std::string Churn(const std::vector<TElementSurface*>& Triangles, unsigned Seed, int Rounds) {
  std::mt19937 random(Seed);
  for (int round = 0; round < Rounds; ++round) {
    for (TElementSurface* t : Triangles) {
      if (random() % 3 == 0) {
        t->ElementStatus.reset();
      } else if (!t->ElementStatus) {
        t->ElementStatus.Make();
        if (t->ElementStatus->ProcessedType != ptNone || !t->ElementStatus->DataList.empty())
          return "a status made not blank";
        Sign(*t);
      }
    }
    std::set<uint32_t> numbers;
    if (std::string problem = CheckStatuses(Triangles, numbers); !problem.empty()) return problem;
  }
  return {};
}

std::vector<TElementSurface*> Triangles(const TListElementSurface& List) {
  std::vector<TElementSurface*> triangles;
  for (int t = 0; t < List.Count(); ++t) triangles.push_back(List.GetElement(t));
  return triangles;
}

}  // namespace

// Over more triangles than one chunk of the table holds, with one status
// held outside the surface throughout (so the table is never emptied):
// statuses made, dropped and made again keep to the numbers the surface
// first needed, and each reads back its own triangle's record; the whole
// surface's statuses made and dropped at once, then the table emptied and
// filled again.
TEST(TriangleStatus, MadeDroppedAndMadeAgain) {
  const std::size_t live = TElementStatusTable::Live();
  TElementSurface held;
  held.ElementStatus.Make();
  Sign(held);
  {
    TinFixture::TTinLists tin;
    tin.Grid(50, 50);
    const std::vector<TElementSurface*> triangles = Triangles(*tin.Elements);
    ASSERT_EQ(triangles.size(), 5000u);
    tin.Elements->InitialiseElementStatus();
    uint32_t highest = 0;
    for (TElementSurface* t : triangles) {
      Sign(*t);
      highest = std::max(highest, t->ElementStatus.Number());
    }
    EXPECT_EQ(TElementStatusTable::Live(), live + 5001);
    EXPECT_EQ(Churn(triangles, 7, 20), "");
    for (TElementSurface* t : triangles) EXPECT_LE(t->ElementStatus.Number(), highest);

    // A status already held is kept by the surface's make; all go at once.
    tin.Elements->InitialiseElementStatus();
    std::set<uint32_t> numbers;
    for (TElementSurface* t : triangles)
      if (t->ElementStatus->DataList.empty()) Sign(*t);
    EXPECT_EQ(CheckStatuses(triangles, numbers), "");
    EXPECT_EQ(numbers.size(), 5000u);
    tin.Elements->FinaliseElementStatus();
    for (TElementSurface* t : triangles) ASSERT_EQ(t->ElementStatus, nullptr);
    EXPECT_EQ(TElementStatusTable::Live(), live + 1);
    EXPECT_EQ(held.ElementStatus->DataList, std::vector<const void*>{&held});

    // Emptied (when nothing else holds one), then made and used again.
    held.ElementStatus.reset();
    EXPECT_EQ(TElementStatusTable::Live(), live);
    tin.Elements->InitialiseElementStatus();
    for (TElementSurface* t : triangles) Sign(*t);
    numbers.clear();
    EXPECT_EQ(CheckStatuses(triangles, numbers), "");
    EXPECT_EQ(Churn(triangles, 11, 3), "");
  }
  EXPECT_EQ(TElementStatusTable::Live(), live);
}

// Threads making and dropping statuses at once, one by one and a surface
// at a time: no number is handed to two triangles, none is lost.
TEST(TriangleStatus, SeveralThreadsAtOnce) {
  const std::size_t live = TElementStatusTable::Live();
  constexpr int Threads = 4;
  std::vector<std::unique_ptr<TinFixture::TTinLists>> tins;
  for (int i = 0; i < Threads; ++i) {
    tins.push_back(std::make_unique<TinFixture::TTinLists>());
    tins.back()->Grid(40, 40);
  }
  std::vector<std::string> problems(Threads);
  std::vector<std::thread> threads;
  for (int i = 0; i < Threads; ++i)
    threads.emplace_back([&, i] {
      TListElementSurface& list = *tins[static_cast<std::size_t>(i)]->Elements;
      const std::vector<TElementSurface*> triangles = Triangles(list);
      for (int round = 0; round < 4 && problems[static_cast<std::size_t>(i)].empty(); ++round) {
        problems[static_cast<std::size_t>(i)] = Churn(triangles, static_cast<unsigned>(i * 10 + round), 3);
        list.InitialiseElementStatus();
        for (TElementSurface* t : triangles) Sign(*t);
        if (round % 2 == 1) list.FinaliseElementStatus();
      }
    });
  for (std::thread& thread : threads) thread.join();
  std::set<uint32_t> numbers;
  std::size_t held = 0;
  for (int i = 0; i < Threads; ++i) {
    EXPECT_EQ(problems[static_cast<std::size_t>(i)], "") << i;
    const std::vector<TElementSurface*> triangles = Triangles(*tins[static_cast<std::size_t>(i)]->Elements);
    EXPECT_EQ(CheckStatuses(triangles, numbers), "") << i;
    for (TElementSurface* t : triangles) held += t->ElementStatus ? 1 : 0;
  }
  EXPECT_EQ(TElementStatusTable::Live(), live + held);
  tins.clear();
  EXPECT_EQ(TElementStatusTable::Live(), live);
}

// A copy takes no status; a triangle taken out (as an undo holds it) keeps
// its own until it is freed; a triangle deleted from its list gives its
// status back; a status assigned whole replaces the one held.
TEST(TriangleStatus, CopiedTakenOutAndAssigned) {
  const std::size_t live = TElementStatusTable::Live();
  TinFixture::TTinLists tin;
  tin.Grid(2, 1);
  int owner = 0;
  tin.Elements->InitialiseElementStatus();
  for (int t = 0; t < 4; ++t) tin.Elements->GetElement(t)->SetProcessed(&owner);
  tin.Elements->GetElement(1)->SetProcessed(nullptr);

  TElementSurface copy;
  tin.Elements->GetElement(0)->AssignTo(&copy);
  EXPECT_EQ(copy.ElementStatus, nullptr);
  EXPECT_TRUE(tin.Elements->GetElement(0)->IsProcessed(&owner));

  // Taken out and put back as the delete undo does.
  TElementSurface* out = tin.Elements->GetElement(1);
  tin.Elements->Delete(1);
  std::unique_ptr<TData> taken(out);
  EXPECT_TRUE(out->IsBarrier());
  EXPECT_EQ(TElementStatusTable::Live(), live + 4);
  tin.Elements->Insert(1, taken.release());
  EXPECT_TRUE(tin.Elements->GetElement(1)->IsBarrier());
  tin.Elements->Delete(1);
  taken.reset(out);
  taken.reset();
  EXPECT_EQ(TElementStatusTable::Live(), live + 3);
  tin.Elements->DeleteIndexAndFree(0);
  EXPECT_EQ(TElementStatusTable::Live(), live + 2);

  TElementSurface* t = tin.Elements->GetElement(0);
  auto given = std::make_unique<TElementStatus>();
  given->SetProcessed(&copy);
  t->ElementStatus = std::move(given);
  EXPECT_TRUE(t->IsProcessed(&copy));
  EXPECT_FALSE(t->IsProcessed(&owner));
  t->ElementStatus = std::make_unique<TElementStatus>();
  EXPECT_EQ(t->ProcessedType(), ptNone);
  t->ElementStatus = nullptr;
  EXPECT_EQ(t->ElementStatus, nullptr);
  EXPECT_EQ(t->ProcessedType(), ptNone);
  EXPECT_EQ(TElementStatusTable::Live(), live + 1);
  t->ElementStatus = std::make_unique<TElementStatus>();
  EXPECT_EQ(TElementStatusTable::Live(), live + 2);
}

// A run that marks only a few triangles gives statuses to those alone:
// the list's clears pass over the triangles without one (none made by
// them), and reset the others as on a surface where every triangle has one.
TEST(TriangleStatus, ClearsPassOverTrianglesWithoutOne) {
  const std::size_t live = TElementStatusTable::Live();
  TinFixture::TTinLists tin;
  tin.Grid(3, 2);
  TListElementSurface& list = *tin.Elements;
  int owner = 0;
  const auto mark = [&] {
    list.GetElement(1)->ElementStatus.Make();
    list.GetElement(1)->SetProcessed(nullptr);
    list.GetElement(4)->ElementStatus.Make();
    list.GetElement(4)->SetProcessed(&owner);
  };
  const auto types = [&] {
    std::vector<TProcessedType> seen;
    for (int t = 0; t < list.Count(); ++t) seen.push_back(list.GetElement(t)->ProcessedType());
    return seen;
  };
  std::vector<TProcessedType> none(12, ptNone), barrierOnly = none;
  barrierOnly[1] = ptBarrier;
  mark();
  list.ClearProcessedData();
  EXPECT_EQ(types(), barrierOnly);
  mark();
  list.ClearElementStatusData();
  EXPECT_EQ(types(), barrierOnly);
  mark();
  list.ClearElementStatus();
  EXPECT_EQ(types(), none);
  EXPECT_EQ(TElementStatusTable::Live(), live + 2);
  list.FinaliseElementStatus();
  EXPECT_EQ(TElementStatusTable::Live(), live);
}

// Either side of the marks held in place: every count keeps its marks, and
// a triangle taken off its nodes keeps that record through the changes (the
// sanitizer reports the freed nodes reached otherwise).
TEST(TriangleMarks, EitherSideOfTheInPlaceLimit) {
  auto tin = std::make_unique<TinFixture::TTinLists>();
  tin->Grid(1, 1);
  std::unique_ptr<TData> item = tin->Elements->Extract(0);
  auto* t = TElementSurface::AsSurfaceTriangle(item.get());
  ASSERT_TRUE(t);
  t->RemoveFromNodes();
  t->ElementStatus.Make();
  for (const int count : {24, 25, 24, 23, 26, 0, 25, 256, 24}) {
    SCOPED_TRACE(count);
    t->InitialiseFlags(count, count % 2 == 0);
    ASSERT_EQ(static_cast<int>(t->Flag.size()), count);
    EXPECT_EQ(t->Flag.empty(), count == 0);
    std::vector<uint8_t> expected(static_cast<std::size_t>(count), count % 2 == 0);
    EXPECT_EQ(t->Flag, expected);
    for (int i = 0; i < count; ++i) {
      t->SetFlagVal(i, i % 7 != 1);
      expected[static_cast<std::size_t>(i)] = i % 7 != 1;
    }
    t->SetFlag(count, true);  // past the marks: ignored
    EXPECT_EQ(t->Flag, expected);
  }
  EXPECT_FALSE(t->NodesHaveElement());
  EXPECT_TRUE(t->ElementStatus);
  tin.reset();
  item.reset();
}
