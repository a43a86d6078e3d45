// Paste and CSV import of 100,000 rows into an editable list, each as one
// undo step, beside minimal hand loops that only split the text, read the
// numbers and append the items (no undo items, no per-line checks). Each
// iteration also frees what it made, on both sides.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchPairs.h"
#include "core/ListDataEdit.h"
#include "core/SysUtils.h"
#include "core/TextHelpers.h"
#include "core/Undo.h"
#include "exchange/FileImportCSV.h"

namespace {

// A point with three numeric fields, filled by paste through ClipboardPaste and by field index
// through the list's StringToField.
class TBenchPoint : public TData {
 public:
  TUndoPtr ClipboardPaste(bool GetUndo, QString& Text, const TOnUndo& OnUndo) override {
    // The base class runs first, so the undo item it returns is made before the fields change.
    TUndoPtr undo = TData::ClipboardPaste(GetUndo, Text, OnUndo);
    for (double* field : {&X, &Y, &Z}) {
      // Text is passed by reference and each call takes the next number from it, so the order of
      // the field pointers is the column order.
      const double value = ExtractFloat(Text);
      // Where no number was found the field keeps its former value.
      if (!std::isnan(value)) *field = value;
    }
    return undo;
  }
  double X = 0, Y = 0, Z = 0;
};

class TBenchPointList : public TListDataEdit {
 public:
  std::unique_ptr<TListData> NewList() const override { return std::make_unique<TBenchPointList>(); }
  std::unique_ptr<TData> NewData() override { return std::make_unique<TBenchPoint>(); }
  // Goes with StringToField below, which maps 0 to X, 1 to Y and any other index to Z.
  int FieldCount() const override { return 3; }
  void StringToField(int RecordNumber, int DataIndex, const QString& Text) override {
    // The cast holds because NewData makes nothing but TBenchPoint.
    auto* point = static_cast<TBenchPoint*>(GetAdd(RecordNumber));
    const double value = StrToFloat(Text);
    (DataIndex == 0 ? point->X : DataIndex == 1 ? point->Y : point->Z) = value;
  }
};

// The key that joins the two sides in the results table, such as "Paste 10000 rows". A benchmark
// and its hand loop must pass the same What and Rows, or no ratio can be formed.
std::string PairName(const char* What, int64_t Rows) { return std::string(What) + " " + std::to_string(Rows) + " rows"; }

QString PasteText(int64_t Rows) {
  // The heading has no digit, which is how the hand loop tells it from a data row.
  QString text = QStringLiteral("X\tY\tZ\r\n");
  for (int64_t i = 0; i < Rows; ++i)
    text += QStringLiteral("%1\t%2\t%3\r\n").arg(500000.0 + i * 0.25).arg(7000000.0 - i * 0.5).arg(1200.125);
  return text;
}

QByteArray CSVText(int64_t Rows) {
  QByteArray text = "Easting,Northing,Elevation\r\n";
  // Twelve significant digits hold these coordinates exactly. Row 3 reads
  // 500000.75,6999998.5,1200.125.
  for (int64_t i = 0; i < Rows; ++i)
    text += QByteArray::number(500000.0 + i * 0.25, 'g', 12) + ',' + QByteArray::number(7000000.0 - i * 0.5, 'g', 12) +
            ",1200.125\r\n";
  return text;
}

void BM_PasteRows(benchmark::State& state) {
  const QString text = PasteText(state.range(0));
  BenchPairs::TTimer timer(PairName("Paste", state.range(0)), BenchPairs::sOurs);
  for (auto _ : state) {
    TBenchPointList list;
    TUndoRedo undo;
    // The whole paste returns one undo object, added as a single step.
    undo.Add(list.ClipboardPaste(0, text, nullptr));
    // The text has one line more than Rows, so this also proves that the heading did not become an
    // item.
    if (list.Count() != state.range(0)) state.SkipWithError("rows missing");
    // Frees the undo step inside the timed iteration, while the list it came from still exists.
    undo.Clear();
  }
  timer.Done(state);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PasteRows)->RangeMultiplier(10)->Range(10000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_PasteRowsHandLoop(benchmark::State& state) {
  const QString text = PasteText(state.range(0));
  BenchPairs::TTimer timer(PairName("Paste", state.range(0)), BenchPairs::sPeer);
  for (auto _ : state) {
    TBenchPointList list;
    // Skipping empty parts drops the empty string after the last line break.
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
      if (!HasDigit(line)) continue;
      // ExtractFloat changes the text it is given, so it works on a copy of the line. The three
      // calls must stay in the order X, Y, Z.
      QString rest = line;
      auto* point = static_cast<TBenchPoint*>(list.Add());
      point->X = ExtractFloat(rest);
      point->Y = ExtractFloat(rest);
      point->Z = ExtractFloat(rest);
    }
    if (list.Count() != state.range(0)) state.SkipWithError("rows missing");
  }
  timer.Done(state);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PasteRowsHandLoop)->RangeMultiplier(10)->Range(10000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

// Undoing a paste of many rows and redoing it.
void BM_PasteUndoRedo(benchmark::State& state) {
  const QString text = PasteText(state.range(0));
  TBenchPointList list;
  TUndoRedo undo;
  // Pasted once, outside the loop, so its cost is not timed.
  undo.Add(list.ClipboardPaste(0, text, nullptr));
  for (auto _ : state) {
    // Undo has to come first, as the paste is the only step. The redo puts the rows back, so each
    // iteration starts from the same state.
    undo.DoUndo();
    undo.DoRedo();
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PasteUndoRedo)->RangeMultiplier(10)->Range(10000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

class TCSVFile {
 public:
  // Members are initialised in the order they are declared, so FDir must stay above Name, whose
  // path is built from it. A failed open is not reported here; it shows up in the benchmarks as
  // missing rows.
  explicit TCSVFile(int64_t Rows) : Name(FDir.filePath(QStringLiteral("points.csv"))) {
    QFile file(Name);
    if (file.open(QIODevice::WriteOnly)) file.write(CSVText(Rows));
  }

 private:
  // Deletes the directory and the file in it when destroyed, so the object must live as long as
  // the benchmark reads the file.
  QTemporaryDir FDir;

 public:
  const QString Name;
};

void BM_ImportCSV(benchmark::State& state) {
  const TCSVFile file(state.range(0));
  BenchPairs::TTimer timer(PairName("CSV import", state.range(0)), BenchPairs::sOurs);
  for (auto _ : state) {
    TBenchPointList list;
    TUndoRedo undo;
    // Made anew in each iteration, so opening and reading the file is part of the measured work.
    TFileImportCSV importer(file.Name, &list, nullptr);
    undo.Add(list.ImportData(ImportActionAppend, importer, nullptr, nullptr, &undo));
    // Counts the data rows only, so a heading imported as a point would fail here.
    if (list.Count() != state.range(0)) state.SkipWithError("rows missing");
    undo.Clear();
  }
  timer.Done(state);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ImportCSV)->RangeMultiplier(10)->Range(10000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ImportCSVHandLoop(benchmark::State& state) {
  const TCSVFile file(state.range(0));
  BenchPairs::TTimer timer(PairName("CSV import", state.range(0)), BenchPairs::sPeer);
  for (auto _ : state) {
    TBenchPointList list;
    QFile input(file.Name);
    if (!input.open(QIODevice::ReadOnly)) state.SkipWithError("cannot open the file");
    // Read again in each iteration, so the hand loop pays for file access as the importer does.
    const QString text = FromAnsi(input.readAll());
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
      const QStringList fields = line.split(QLatin1Char(','));
      double values[3];
      bool ok = fields.size() >= 3;
      // Stops at the first field that is not a number, so values is used only when all three were
      // set. The heading fails on "Easting" and is skipped.
      for (int f = 0; ok && f < 3; ++f) ok = TryStrToFloat(fields[f], values[f]);
      if (!ok) continue;
      auto* point = static_cast<TBenchPoint*>(list.Add());
      point->X = values[0];
      point->Y = values[1];
      point->Z = values[2];
    }
    if (list.Count() != state.range(0)) state.SkipWithError("rows missing");
  }
  timer.Done(state);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ImportCSVHandLoop)->RangeMultiplier(10)->Range(10000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

namespace {

// Deleting every other item of a list with undo (the delete command on a
// marked selection), and undoing it.
void BM_DeleteMarkedWithUndo(benchmark::State& state) {
  // Both the delete and its undo are timed, but building the list and the flags is not.
  for (auto _ : state) {
    state.PauseTiming();
    TBenchPointList list;
    for (int64_t i = 0; i < state.range(0); ++i) list.Add();
    TArrayBoolean marked(static_cast<size_t>(state.range(0)), 0);
    // Marks the even indices, so 500 of 1000 items are deleted.
    for (size_t i = 0; i < marked.size(); i += 2) marked[i] = 1;
    state.ResumeTiming();
    auto undo = std::make_shared<TUndoList>(true, nullptr);
    // The list records the deletion in the compound passed to it, and the next line undoes it from
    // there.
    list.DisposeMarkedData(undo.get(), nullptr, marked);
    // The result is held to the end of the iteration. Locals go in reverse order, so redo is
    // released before undo, and both before the list.
    IUndoPtr redo = undo->Undo();
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DeleteMarkedWithUndo)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
