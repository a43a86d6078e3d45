// The data form over a list of 10^6 and 10^7 points: binding the list to the
// grid (open), moving to a record (scroll), sorting, marking every item,
// deleting every other item with undo and undoing it, and "Delete All Data"
// with undo and undoing it. Each beside a plain loop over a vector doing the
// same work on the same number of items (formatting the cells a page shows,
// sorting pointers, setting flags, moving items out and back). And the
// deletion of marked items item by item (the way a list that cannot take
// items out in one pass goes) beside the bulk take-out, at 10^5.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchPairs.h"
#include "core/EnvironmentSettings.h"
#include "core/ListDataEdit.h"
#include "core/SpecialFolders.h"
#include "core/SysUtils.h"
#include "core/Undo.h"
#include "core/UndoListData.h"
#include "core/ui/VirtualStringGrid.h"
#include "views/FrmData.h"

namespace {

class TGridBenchPoint : public TData {
 public:
  double GetDataValue(int ValueType) const override { return Values[static_cast<size_t>(ValueType)]; }
  void SetDataValue(int ValueType, double Value) override { Values[static_cast<size_t>(ValueType)] = Value; }
  std::array<double, 3> Values{};
};

class TGridBenchList : public TListDataEdit {
 public:
  std::unique_ptr<TListData> NewList() const override { return std::make_unique<TGridBenchList>(); }
  std::unique_ptr<TData> NewData() override { return std::make_unique<TGridBenchPoint>(); }
  int64_t MinStoredItemSize() const override { return 24; }
  QStringList DataHeadings() const override { return {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}; }
  int FieldCount() const override { return 3; }
  QString FieldToString(int RecordNumber, int DataIndex) override {
    const TData* item = Get(RecordNumber);
    return item ? FormatFixed(item->GetDataValue(DataIndex), 3) : QString();
  }
  void StringToField(int RecordNumber, int DataIndex, const QString& Text) override {
    GetAdd(RecordNumber)->SetDataValue(DataIndex, StrToFloat(Text));
  }
};

// The same list, deleting item by item.
class TItemByItemList : public TGridBenchList {
 public:
  bool TakesOutInBulk() const override { return false; }
};

class TFrmBenchData : public TFrmData {
 public:
  TFrmBenchData() : TFrmData(nullptr) {}
};

// The application and a settings folder of its own for the forms.
void EnsureApplication() {
  static std::unique_ptr<QTemporaryDir> home;
  static std::unique_ptr<QApplication> app;
  if (app) return;
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  home = std::make_unique<QTemporaryDir>();
  setenv("XDG_CONFIG_HOME", (home->path() + QStringLiteral("/config")).toLocal8Bit().constData(), 1);
  setenv("XDG_DATA_HOME", (home->path() + QStringLiteral("/data")).toLocal8Bit().constData(), 1);
  InitialiseSpecialFolders();
  static int argc = 1;
  static char name[] = "vesk_bench";
  static char* argv[] = {name, nullptr};
  app = std::make_unique<QApplication>(argc, argv);
}

double Value(int64_t Index, int Field, int64_t Count) {
  return static_cast<double>((Index * 7919 + Field * 104729) % Count) * 0.25;
}

// A form showing a list of Count points, made once per count.
struct TGridFixture {
  std::unique_ptr<TGridBenchList> List = std::make_unique<TGridBenchList>();
  std::unique_ptr<TFrmBenchData> Form;
  // The peer's rows: the same values in a plain vector.
  std::vector<std::array<double, 3>> Rows;

  explicit TGridFixture(int64_t Count) {
    EnsureApplication();
    Rows.resize(static_cast<size_t>(Count));
    for (int64_t i = 0; i < Count; ++i) {
      auto* point = static_cast<TGridBenchPoint*>(List->Add());
      for (int f = 0; f < 3; ++f) point->Values[static_cast<size_t>(f)] = Rows[static_cast<size_t>(i)][static_cast<size_t>(f)] = Value(i, f, Count);
    }
    Form.reset(TFrmData::Create<TFrmBenchData>());
    Form->EnvironmentOptions()->UndoRedoOptions().SetDeleteCountLimit(INT32_MAX);
    Form->resize(900, 640);
    Form->show();
    QApplication::processEvents();
    Form->SetDataList(List.get());
  }
  ~TGridFixture() {
    Form.reset();
    List.reset();
  }
  // The cells of a page of the grid from a record on, formatted as the grid
  // shows them.
  int PageRows() const { return std::max(Form->DataGrid->RowCount() - 1, 1); }
};

TGridFixture& Fixture(int64_t Count) {
  // The application first, so that it outlives the forms.
  EnsureApplication();
  static std::map<int64_t, std::unique_ptr<TGridFixture>> fixtures;
  auto it = fixtures.find(Count);
  if (it == fixtures.end()) it = fixtures.emplace(Count, std::make_unique<TGridFixture>(Count)).first;
  return *it->second;
}

// What the peer does to show a page: format its cells.
int64_t FormatPage(const std::vector<std::array<double, 3>>& Rows, int64_t First, int PageRows) {
  int64_t characters = 0;
  for (int64_t r = First; r < std::min<int64_t>(First + PageRows, static_cast<int64_t>(Rows.size())); ++r)
    for (double value : Rows[static_cast<size_t>(r)]) characters += FormatFixed(value, 3).size();
  return characters;
}

std::string PairName(const char* Operation, int64_t Count) {
  return std::string(Operation) + (Count >= 10000000 ? ", 10^7 rows" : Count >= 1000000 ? ", 10^6 rows" : ", 10^5 rows");
}

void BM_GridOpen(benchmark::State& state) {
  TGridFixture& fixture = Fixture(state.range(0));
  BenchPairs::TTimer timer(PairName("grid open", state.range(0)), BenchPairs::sOurs);
  for (auto _ : state) {
    state.PauseTiming();
    fixture.Form->SetDataList(nullptr);
    state.ResumeTiming();
    fixture.Form->SetDataList(fixture.List.get());
  }
  timer.Done(state);
}

void BM_GridOpenHandLoop(benchmark::State& state) {
  TGridFixture& fixture = Fixture(state.range(0));
  BenchPairs::TTimer timer(PairName("grid open", state.range(0)), BenchPairs::sPeer);
  for (auto _ : state) benchmark::DoNotOptimize(FormatPage(fixture.Rows, 0, fixture.PageRows()));
  timer.Done(state);
}

void BM_GridScroll(benchmark::State& state) {
  TGridFixture& fixture = Fixture(state.range(0));
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int64_t> record(1, state.range(0));
  BenchPairs::TTimer timer(PairName("grid scroll to a record", state.range(0)), BenchPairs::sOurs);
  for (auto _ : state) fixture.Form->DataGrid->SetActiveRecord(static_cast<int>(record(random)));
  timer.Done(state);
}

void BM_GridScrollHandLoop(benchmark::State& state) {
  TGridFixture& fixture = Fixture(state.range(0));
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int64_t> record(1, state.range(0));
  BenchPairs::TTimer timer(PairName("grid scroll to a record", state.range(0)), BenchPairs::sPeer);
  for (auto _ : state) benchmark::DoNotOptimize(FormatPage(fixture.Rows, record(random) - 1, fixture.PageRows()));
  timer.Done(state);
}

// Sorting by x from the same scrambled order each time.
void BM_GridSort(benchmark::State& state) {
  TGridFixture& fixture = Fixture(state.range(0));
  const int64_t count = state.range(0);
  BenchPairs::TTimer timer(PairName("sort by x", count), BenchPairs::sOurs);
  for (auto _ : state) {
    state.PauseTiming();
    for (int64_t i = 0; i < count; ++i) fixture.List->Items(static_cast<int>(i))->SetDataValue(0, Value(i, 0, count));
    state.ResumeTiming();
    fixture.List->SortAscending(0, nullptr);
    fixture.Form->RefreshDataGrid();
  }
  timer.Done(state);
}

void BM_GridSortHandLoop(benchmark::State& state) {
  TGridFixture& fixture = Fixture(state.range(0));
  const int64_t count = state.range(0);
  std::vector<std::unique_ptr<std::array<double, 3>>> items;
  for (const auto& row : fixture.Rows) items.push_back(std::make_unique<std::array<double, 3>>(row));
  BenchPairs::TTimer timer(PairName("sort by x", count), BenchPairs::sPeer);
  for (auto _ : state) {
    state.PauseTiming();
    for (int64_t i = 0; i < count; ++i) (*items[static_cast<size_t>(i)])[0] = Value(i, 0, count);
    state.ResumeTiming();
    std::stable_sort(items.begin(), items.end(), [](const auto& A, const auto& B) { return (*A)[0] < (*B)[0]; });
  }
  timer.Done(state);
}

void BM_GridMarkAll(benchmark::State& state) {
  TGridFixture& fixture = Fixture(state.range(0));
  BenchPairs::TTimer timer(PairName("mark all, unmark all", state.range(0)), BenchPairs::sOurs);
  for (auto _ : state) {
    fixture.Form->actDataListMarkAllExecute();
    fixture.Form->actDataListUnmarkAllExecute();
  }
  timer.Done(state);
}

void BM_GridMarkAllHandLoop(benchmark::State& state) {
  struct TRow {
    std::array<double, 3> Values;
    bool Marked = false;
  };
  std::vector<std::unique_ptr<TRow>> rows(static_cast<size_t>(state.range(0)));
  for (auto& row : rows) row = std::make_unique<TRow>();
  BenchPairs::TTimer timer(PairName("mark all, unmark all", state.range(0)), BenchPairs::sPeer);
  for (auto _ : state) {
    for (auto& row : rows) row->Marked = true;
    benchmark::ClobberMemory();
    for (auto& row : rows) row->Marked = false;
    benchmark::ClobberMemory();
  }
  timer.Done(state);
}

// Every other item deleted with undo, then the undo.
void BM_GridDeleteMarkedUndo(benchmark::State& state) {
  TGridFixture& fixture = Fixture(state.range(0));
  TArrayBoolean marked(static_cast<size_t>(state.range(0)), 0);
  for (size_t i = 0; i < marked.size(); i += 2) marked[i] = 1;
  BenchPairs::TTimer timer(PairName("delete every other (undo), undo", state.range(0)), BenchPairs::sOurs);
  for (auto _ : state) {
    fixture.Form->UndoRedo->Add(fixture.Form->DeleteMarkedData(marked, fixture.List.get()));
    fixture.Form->actEditUndoExecute();
    if (fixture.List->Count() != state.range(0)) state.SkipWithError("not put back");
  }
  timer.Done(state);
  fixture.Form->UndoRedo->Clear();
}

// The hand loop: the marked items moved out with their places, then merged
// back.
void BM_GridDeleteMarkedUndoHandLoop(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  std::vector<std::unique_ptr<std::array<double, 3>>> items(count);
  for (auto& item : items) item = std::make_unique<std::array<double, 3>>();
  BenchPairs::TTimer timer(PairName("delete every other (undo), undo", state.range(0)), BenchPairs::sPeer);
  for (auto _ : state) {
    std::vector<std::pair<size_t, std::unique_ptr<std::array<double, 3>>>> taken;
    std::vector<std::unique_ptr<std::array<double, 3>>> kept;
    kept.reserve(count);
    for (size_t i = 0; i < count; ++i)
      if (i % 2 == 0)
        taken.emplace_back(i, std::move(items[i]));
      else
        kept.push_back(std::move(items[i]));
    std::vector<std::unique_ptr<std::array<double, 3>>> merged;
    merged.reserve(count);
    size_t source = 0;
    for (auto& [index, item] : taken) {
      while (merged.size() < index) merged.push_back(std::move(kept[source++]));
      merged.push_back(std::move(item));
    }
    while (source < kept.size()) merged.push_back(std::move(kept[source++]));
    items = std::move(merged);
  }
  timer.Done(state);
}

void BM_GridDeleteAllUndo(benchmark::State& state) {
  TGridFixture& fixture = Fixture(state.range(0));
  BenchPairs::TTimer timer(PairName("Delete All Data (undo), undo", state.range(0)), BenchPairs::sOurs);
  for (auto _ : state) {
    fixture.Form->DeleteAllData(true);
    fixture.Form->actEditUndoExecute();
    if (fixture.List->Count() != state.range(0)) state.SkipWithError("not put back");
  }
  timer.Done(state);
  fixture.Form->UndoRedo->Clear();
}

void BM_GridDeleteAllUndoHandLoop(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  std::vector<std::unique_ptr<std::array<double, 3>>> items(count);
  for (auto& item : items) item = std::make_unique<std::array<double, 3>>();
  BenchPairs::TTimer timer(PairName("Delete All Data (undo), undo", state.range(0)), BenchPairs::sPeer);
  for (auto _ : state) {
    std::vector<std::unique_ptr<std::array<double, 3>>> taken(std::make_move_iterator(items.begin()),
                                                              std::make_move_iterator(items.end()));
    items.clear();
    items.shrink_to_fit();
    items.assign(std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
  }
  timer.Done(state);
}

// Deleting every other item of 10^5 with undo, and the undo: one bulk item
// beside one undo item per item.
template <class TList>
void DeleteMarked(benchmark::State& state, BenchPairs::TSide Side) {
  TList list;
  for (int64_t i = 0; i < state.range(0); ++i) list.Add();
  TArrayBoolean marked(static_cast<size_t>(state.range(0)), 0);
  for (size_t i = 0; i < marked.size(); i += 2) marked[i] = 1;
  BenchPairs::TTimer timer(PairName("delete every other (undo): bulk / item by item", state.range(0)), Side);
  for (auto _ : state) {
    auto undo = std::make_shared<TUndoListData>(true, nullptr, &list);
    list.DisposeMarkedData(undo.get(), nullptr, marked);
    IUndoPtr redo = undo->Undo();
    benchmark::DoNotOptimize(redo);
  }
  timer.Done(state);
}
void BM_DeleteMarkedBulk(benchmark::State& state) { DeleteMarked<TGridBenchList>(state, BenchPairs::sOurs); }
void BM_DeleteMarkedItemByItem(benchmark::State& state) { DeleteMarked<TItemByItemList>(state, BenchPairs::sPeer); }

}  // namespace

#define VESK_GRID_BENCH(Name) BENCHMARK(Name)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)
VESK_GRID_BENCH(BM_GridOpen)->Unit(benchmark::kMicrosecond);
VESK_GRID_BENCH(BM_GridOpenHandLoop)->Unit(benchmark::kMicrosecond);
VESK_GRID_BENCH(BM_GridScroll)->Unit(benchmark::kMicrosecond);
VESK_GRID_BENCH(BM_GridScrollHandLoop)->Unit(benchmark::kMicrosecond);
VESK_GRID_BENCH(BM_GridSort)->Iterations(3);
VESK_GRID_BENCH(BM_GridSortHandLoop)->Iterations(3);
VESK_GRID_BENCH(BM_GridMarkAll);
VESK_GRID_BENCH(BM_GridMarkAllHandLoop);
VESK_GRID_BENCH(BM_GridDeleteMarkedUndo)->Iterations(3);
VESK_GRID_BENCH(BM_GridDeleteMarkedUndoHandLoop)->Iterations(3);
VESK_GRID_BENCH(BM_GridDeleteAllUndo)->Iterations(3);
VESK_GRID_BENCH(BM_GridDeleteAllUndoHandLoop)->Iterations(3);
BENCHMARK(BM_DeleteMarkedBulk)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteMarkedItemByItem)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
