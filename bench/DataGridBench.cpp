// The data form over a list of 10^6 and 10^7 points: binding the list to the
// grid (open), moving to a record (scroll), sorting, marking every item,
// deleting every other item with undo and undoing it, and "Delete All Data"
// with undo and undoing it. Each iteration runs the form and then a plain
// loop over a vector of heap items doing the same work on the same number of
// items (formatting the cells a page shows, sorting pointers, setting flags,
// moving items out and back), and the pair's ratio is printed. And deleting
// every other item of 10^5 with undo: one bulk item beside one undo item
// per item (the way a list that cannot take items out in one pass goes).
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

// The application and a settings folder of its own for the forms. Neither
// is freed: the toolkit tears down its own parts at exit first.
void EnsureApplication() {
  static QApplication* app = nullptr;
  if (app || QCoreApplication::instance()) return;
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  auto* home = new QTemporaryDir;
  setenv("XDG_CONFIG_HOME", (home->path() + QStringLiteral("/config")).toLocal8Bit().constData(), 1);
  setenv("XDG_DATA_HOME", (home->path() + QStringLiteral("/data")).toLocal8Bit().constData(), 1);
  InitialiseSpecialFolders();
  static int argc = 1;
  static char name[] = "vesk_bench";
  static char* argv[] = {name, nullptr};
  app = new QApplication(argc, argv);
}

double Value(int64_t Index, int Field, int64_t Count) {
  return static_cast<double>((Index * 7919 + Field * 104729) % Count) * 0.25;
}

using TRow = std::array<double, 3>;

// A form showing a list of Count points, made once per count and kept to
// the end of the program; beside it the peer's rows, the same values in a
// plain vector of heap items.
struct TGridFixture {
  TGridBenchList* List = new TGridBenchList;
  TFrmBenchData* Form = nullptr;
  std::vector<std::unique_ptr<TRow>> Rows;

  explicit TGridFixture(int64_t Count) {
    Rows.resize(static_cast<size_t>(Count));
    for (int64_t i = 0; i < Count; ++i) {
      auto* point = static_cast<TGridBenchPoint*>(List->Add());
      Rows[static_cast<size_t>(i)] = std::make_unique<TRow>();
      for (int f = 0; f < 3; ++f)
        point->Values[static_cast<size_t>(f)] = (*Rows[static_cast<size_t>(i)])[static_cast<size_t>(f)] = Value(i, f, Count);
    }
    Form = TFrmData::Create<TFrmBenchData>();
    Form->EnvironmentOptions()->UndoRedoOptions().SetDeleteCountLimit(INT32_MAX);
    Form->resize(900, 640);
    Form->show();
    QApplication::processEvents();
    Form->SetDataList(List);
  }
  int PageRows() const { return std::max(Form->DataGrid->RowCount() - 1, 1); }
};

TGridFixture& Fixture(int64_t Count) {
  EnsureApplication();
  static auto* fixtures = new std::map<int64_t, std::unique_ptr<TGridFixture>>;
  auto it = fixtures->find(Count);
  if (it == fixtures->end()) it = fixtures->emplace(Count, std::make_unique<TGridFixture>(Count)).first;
  // Every benchmark starts from the list shown in the grid.
  if (it->second->Form->DataList() != it->second->List) it->second->Form->SetDataList(it->second->List);
  return *it->second;
}

// What the peer does to show a page: format its cells.
int64_t FormatPage(const std::vector<std::unique_ptr<TRow>>& Rows, int64_t First, int PageRows) {
  int64_t characters = 0;
  for (int64_t r = First; r < std::min<int64_t>(First + PageRows, static_cast<int64_t>(Rows.size())); ++r)
    for (double value : *Rows[static_cast<size_t>(r)]) characters += FormatFixed(value, 3).size();
  return characters;
}

std::string PairName(const char* Operation, int64_t Count) {
  return std::string(Operation) + (Count >= 10000000 ? ", 10^7 rows" : Count >= 1000000 ? ", 10^6 rows" : ", 10^5 rows");
}

// Each iteration runs our side and then the peer on the same data; only the
// work itself is timed (thread processor time), the preparation is not.
template <class TOurs, class TPeer, class TPrepare>
void RunPair(benchmark::State& state, const char* Operation, TPrepare Prepare, TOurs Ours, TPeer Peer) {
  double ours = 0, peer = 0;
  for (auto _ : state) {
    Prepare(true);
    ours += BenchPairs::ThreadSeconds(Ours);
    Prepare(false);
    peer += BenchPairs::ThreadSeconds(Peer);
  }
  BenchPairs::Record(PairName(Operation, state.range(0)), ours, peer, state);
}

// The list bound to the grid: the first page shown.
void BM_DataGridOpen(benchmark::State& state) {
  TGridFixture& f = Fixture(state.range(0));
  RunPair(
      state, "grid open",
      [&](bool Ours) {
        if (Ours) f.Form->SetDataList(nullptr);
      },
      [&] { f.Form->SetDataList(f.List); },
      [&] { benchmark::DoNotOptimize(FormatPage(f.Rows, 0, f.PageRows())); });
}

// A record anywhere in the list made current: its page shown.
void BM_DataGridScroll(benchmark::State& state) {
  TGridFixture& f = Fixture(state.range(0));
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int64_t> pick(1, state.range(0));
  int64_t record = 1;
  RunPair(
      state, "grid scroll to a record",
      [&](bool Ours) {
        if (Ours) record = pick(random);
      },
      [&] { f.Form->DataGrid->SetActiveRecord(static_cast<int>(record)); },
      [&] { benchmark::DoNotOptimize(FormatPage(f.Rows, record - 1, f.PageRows())); });
}

// Sorting by x from the same scrambled order each time (the grid reloads).
void BM_DataGridSort(benchmark::State& state) {
  TGridFixture& f = Fixture(state.range(0));
  const int64_t count = state.range(0);
  std::vector<TRow*> rows;
  for (const auto& row : f.Rows) rows.push_back(row.get());
  RunPair(
      state, "sort by x",
      [&](bool Ours) {
        for (int64_t i = 0; i < count; ++i)
          if (Ours)
            f.List->Items(static_cast<int>(i))->SetDataValue(0, Value(i, 0, count));
          else
            (*rows[static_cast<size_t>(i)])[0] = Value(i, 0, count);
      },
      [&] {
        f.List->SortAscending(0, nullptr);
        f.Form->RefreshDataGrid();
      },
      [&] { std::stable_sort(rows.begin(), rows.end(), [](const TRow* A, const TRow* B) { return (*A)[0] < (*B)[0]; }); });
}

// Every item marked, then every item unmarked.
void BM_DataGridMarkAll(benchmark::State& state) {
  TGridFixture& f = Fixture(state.range(0));
  std::vector<uint8_t> marks(static_cast<size_t>(state.range(0)));
  RunPair(
      state, "mark all, unmark all", [](bool) {},
      [&] {
        f.Form->actDataListMarkAllExecute();
        f.Form->actDataListUnmarkAllExecute();
      },
      [&] {
        // A flag beside each heap item, set and cleared through its pointer.
        for (size_t i = 0; i < marks.size(); ++i) marks[i] = (*f.Rows[i])[0] >= -1;
        benchmark::ClobberMemory();
        for (size_t i = 0; i < marks.size(); ++i) marks[i] = (*f.Rows[i])[0] < -1;
        benchmark::ClobberMemory();
      });
}

// Moves the flagged rows out with their places and merges them back: what
// a delete with undo and its undo must do at the least.
void TakeOutAndPutBack(std::vector<std::unique_ptr<TRow>>& Rows, const TArrayBoolean& Marked) {
  std::vector<std::pair<size_t, std::unique_ptr<TRow>>> taken;
  std::vector<std::unique_ptr<TRow>> kept;
  kept.reserve(Rows.size());
  for (size_t i = 0; i < Rows.size(); ++i)
    if (Marked[i])
      taken.emplace_back(i, std::move(Rows[i]));
    else
      kept.push_back(std::move(Rows[i]));
  std::vector<std::unique_ptr<TRow>> merged;
  merged.reserve(Rows.size());
  size_t source = 0;
  for (auto& [index, row] : taken) {
    while (merged.size() < index) merged.push_back(std::move(kept[source++]));
    merged.push_back(std::move(row));
  }
  while (source < kept.size()) merged.push_back(std::move(kept[source++]));
  Rows = std::move(merged);
}

// Every other item deleted with undo, then the undo.
void BM_DataGridDeleteMarkedUndo(benchmark::State& state) {
  TGridFixture& f = Fixture(state.range(0));
  TArrayBoolean marked(static_cast<size_t>(state.range(0)), 0);
  for (size_t i = 0; i < marked.size(); i += 2) marked[i] = 1;
  RunPair(
      state, "delete every other (undo), undo", [](bool) {},
      [&] {
        f.Form->UndoRedo->Add(f.Form->DeleteMarkedData(marked, f.List));
        if (f.List->Count() != state.range(0) / 2) state.SkipWithError("nothing deleted");
        f.Form->actEditUndoExecute();
      },
      [&] { TakeOutAndPutBack(f.Rows, marked); });
  if (f.List->Count() != state.range(0)) state.SkipWithError("not put back");
  f.Form->UndoRedo->Clear();
}

// "Delete All Data" with undo, then the undo.
void BM_DataGridDeleteAllUndo(benchmark::State& state) {
  TGridFixture& f = Fixture(state.range(0));
  const TArrayBoolean all(static_cast<size_t>(state.range(0)), 1);
  RunPair(
      state, "Delete All Data (undo), undo", [](bool) {},
      [&] {
        f.Form->DeleteAllData(true);
        if (f.List->HasData()) state.SkipWithError("nothing deleted");
        f.Form->actEditUndoExecute();
      },
      [&] { TakeOutAndPutBack(f.Rows, all); });
  if (f.List->Count() != state.range(0)) state.SkipWithError("not put back");
  f.Form->UndoRedo->Clear();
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
VESK_GRID_BENCH(BM_DataGridOpen)->Unit(benchmark::kMicrosecond);
VESK_GRID_BENCH(BM_DataGridScroll)->Unit(benchmark::kMicrosecond);
VESK_GRID_BENCH(BM_DataGridSort)->Iterations(3);
VESK_GRID_BENCH(BM_DataGridMarkAll)->Iterations(5);
VESK_GRID_BENCH(BM_DataGridDeleteMarkedUndo)->Iterations(3);
VESK_GRID_BENCH(BM_DataGridDeleteAllUndo)->Iterations(3);
BENCHMARK(BM_DeleteMarkedBulk)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteMarkedItemByItem)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
