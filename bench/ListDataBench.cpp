// Whole-list operations on a million items: sorting, renumbering, streaming
// and freeing marked items all stay O(n log n) or better. And the undo
// manager's bulk dispose against a compound of 100,000 deletes. And a walk
// along the items' links beside a hand loop over an array of the same items.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchPairs.h"
#include "core/ListData.h"
#include "core/Stream.h"
#include "core/Undo.h"

namespace {

// An item carrying a single double, which is at once its sort key, its streamed content and what
// the walk sums.
class TBenchItem : public TData {
 public:
  double GetDataValue(int) const override { return Value; }
  // One method serves both directions, chosen by Action. The leading :: picks the global function,
  // and the file version is ignored, so the layout is the same for every version.
  void StreamData(TModeRW Action, TFileVersion, TStream& Stream) override { ::StreamValue(Action, Stream, Value); }
  double Value = 0;
};

// The least a list must override to be instantiated here. The overrides for grids, copying and
// undo do nothing, as no benchmark below relies on them.
class TBenchList : public TListData {
 public:
  std::unique_ptr<TListData> NewList() const override { return std::make_unique<TBenchList>(); }
  std::unique_ptr<TData> NewData() override { return std::make_unique<TBenchItem>(); }
  // Must stay in step with TBenchItem::StreamData, which streams one double per item.
  int64_t MinStoredItemSize() const override { return sizeof(double); }
  void CopyMarked() override {}
  TColor GridColourBrush(int) override { return 0; }
  TColor GridColourFont(int) override { return 0; }
  IUndoPtr GetUndo(int, int, const TOnUndo&) override { return nullptr; }
  void DisposeMarkedData(TUndoList*, TUndoRedo*, const TArrayBoolean&) override {}
};

// Scatters the values without repeats: 7919 is prime and does not divide the powers of ten used as
// Count, so each of 0 to Count - 1 occurs once. For 10000 items they begin 0, 7919, 5838, 3757.
// The product passes 32 bits at a million items, hence the 64-bit index.
void Fill(TBenchList& List, int64_t Count) {
  for (int64_t i = 0; i < Count; ++i) static_cast<TBenchItem*>(List.Add())->Value = double((i * 7919) % Count);
}

// Each iteration fills a fresh list untimed, since a second sort of the same list would start from
// sorted data.
void BM_ListSort(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TBenchList list;
    Fill(list, state.range(0));
    state.ResumeTiming();
    list.SortAscending(0, nullptr);
    state.PauseTiming();
    // Emptied while the timing is paused, so the destructor, which runs after ResumeTiming, has no
    // items left to free.
    list.RemoveAll(nullptr);
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
// Runs with 10000, 100000 and 1000000 items. Complexity without an argument fits the growth curve
// that matches the times best.
BENCHMARK(BM_ListSort)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ListRenumber(benchmark::State& state) {
  TBenchList list;
  Fill(list, state.range(0));
  // The list is filled once, before the loop, so the renumbering alone is timed.
  for (auto _ : state) list.SetDataIndex(0);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ListRenumber)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ListStream(benchmark::State& state) {
  TBenchList list;
  Fill(list, state.range(0));
  for (auto _ : state) {
    TMemoryStream stream;
    list.StreamData(rwWrite, CurrentFileVersion(), stream, nullptr);
    // Writing leaves the position at the end of the data, so it must go back to 0 before the
    // second list can read.
    stream.SetPosition(0);
    TBenchList back;
    back.StreamData(rwRead, CurrentFileVersion(), stream, nullptr);
    benchmark::DoNotOptimize(back.Count());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ListStream)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ListDisposeMarked(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TBenchList list;
    Fill(list, state.range(0));
    TArrayBoolean marked(static_cast<size_t>(state.range(0)), 0);
    // Marks the even indices, half of the items: 5000 out of 10000.
    for (size_t i = 0; i < marked.size(); i += 2) marked[i] = 1;
    state.ResumeTiming();
    // The flags are matched to the items by position, so there is one per item. The list's
    // destructor then runs with the timing on and counts in the result.
    list.DisposeMarked(marked);
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ListDisposeMarked)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

// One undo item per deleted object, all in one compound on the stack; then
// each object is disposed of for good, one call per object.
class TBenchUndo : public TUndo {
 public:
  // Item is a plain pointer, not owned. It is only compared and collected, so the object has to
  // outlive the undo item.
  explicit TBenchUndo(TObject* AItem) : Item(AItem) {}
  bool Dependent(const TObject* Object) override { return Object == Item; }
  TObjectArray GetDisposeData() override { return {}; }
  IUndoPtr Undo() override { return nullptr; }
  bool DependentObjects(TIdentitySet& Objects) override {
    Objects.insert(Item);
    return true;
  }
  TObject* Item;
};

void BM_UndoDisposeItems(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  // Owns the objects for the whole benchmark, while items holds their bare pointers in the same
  // order. Both are reused by each iteration; only the undo structures are rebuilt.
  std::vector<std::unique_ptr<TObject>> objects(count);
  TObjectArray items(count);
  for (size_t i = 0; i < count; ++i) items[i] = (objects[i] = std::make_unique<TObject>()).get();
  for (auto _ : state) {
    state.PauseTiming();
    TUndoRedo undo;
    auto compound = std::make_shared<TUndoList>(false, nullptr);
    for (TObject* item : items) compound->Push(std::make_shared<TBenchUndo>(item));
    // These 99 carry a null Item, which matches none of the objects. With the compound added last,
    // 100 entries go to the undo manager.
    for (int i = 0; i < 99; ++i) undo.Add(std::make_shared<TBenchUndo>(nullptr));
    undo.Add(compound);
    state.ResumeTiming();
    // Takes all the objects in one call, and each has exactly one undo item inside the compound.
    undo.DisposeItems(items);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_UndoDisposeItems)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

// Every walk over a terrain's nodes or triangles steps along Next: the
// same items summed by the walk and by a loop over a plain pointer array.
void BM_ListWalk(benchmark::State& state) {
  TBenchList list;
  Fill(list, state.range(0));
  // Points at the list's own items in list order, so both loops read the same values from the same
  // memory and differ only in how they find the next item.
  std::vector<const TBenchItem*> items(static_cast<size_t>(list.Count()));
  for (int i = 0; i < list.Count(); ++i) items[static_cast<size_t>(i)] = static_cast<const TBenchItem*>(list.Items(i));
  // Both loops add to the one sum, which is handed to DoNotOptimize at the end so that the
  // compiler cannot drop either.
  double ours = 0, peer = 0, sum = 0;
  for (auto _ : state) {
    ours += BenchPairs::ThreadSeconds([&] {
      for (const TData* item = list.BaseData(); item; item = item->Next())
        sum += static_cast<const TBenchItem*>(item)->Value;
    });
    peer += BenchPairs::ThreadSeconds([&] {
      for (const TBenchItem* item : items) sum += item->Value;
    });
  }
  benchmark::DoNotOptimize(sum);
  const double n = static_cast<double>(state.iterations());
  BenchPairs::TPair& pair = BenchPairs::Table()["list: walk along Next, " + std::to_string(state.range(0))];
  // The table gets mean seconds per iteration. The counter below can divide the totals directly,
  // because both cover the same number of iterations.
  pair.Ours = ours / n;
  pair.Peer = peer / n;
  state.counters["x_peer"] = ours / peer;
}
BENCHMARK(BM_ListWalk)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
