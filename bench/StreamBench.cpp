// Throughput of stored strings, the most common field of every project file,
// and of whole lists streamed through a memory stream.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchPairs.h"
#include "core/ListData.h"
#include "core/Stream.h"
#include "core/StreamData.h"

static void BM_WriteStoredStrings(benchmark::State& state) {
  const QString text(static_cast<qsizetype>(state.range(0)), QLatin1Char('n'));
  TMemoryStream stream;
  for (auto _ : state) {
    stream.SetPosition(0);
    for (int i = 0; i < 1000; ++i) WriteStreamString(CurrentFileVersion(), text, stream);
    benchmark::DoNotOptimize(stream.Bytes().data());
  }
  state.SetBytesProcessed(state.iterations() * 1000 * (state.range(0) + 4));
}
BENCHMARK(BM_WriteStoredStrings)->Arg(8)->Arg(64)->Arg(1024);

static void BM_ReadStoredStrings(benchmark::State& state) {
  const QString text(static_cast<qsizetype>(state.range(0)), QLatin1Char('n'));
  TMemoryStream stream;
  for (int i = 0; i < 1000; ++i) WriteStreamString(CurrentFileVersion(), text, stream);
  QString back;
  for (auto _ : state) {
    stream.SetPosition(0);
    for (int i = 0; i < 1000; ++i) ReadStreamString(CurrentFileVersion(), back, stream);
    benchmark::DoNotOptimize(back);
  }
  state.SetBytesProcessed(state.iterations() * 1000 * (state.range(0) + 4));
}
BENCHMARK(BM_ReadStoredStrings)->Arg(8)->Arg(64)->Arg(1024);

// A list of a million items streamed out and back through a memory stream,
// beside the plain loop that copies the same values out of heap objects into
// a byte vector and back into new heap objects. The loop runs twice: over
// objects holding the value alone, and over objects of our item's size, which
// shows how much of the difference is the heap of larger items (their links,
// parent and index) rather than the streaming. Each side is timed in the
// thread's processor time; "x_peer" is ours over the loop.
namespace {

class TStreamBenchItem : public TData {
 public:
  double GetDataValue(int) const override { return Value; }
  void StreamData(TModeRW Action, TFileVersion, TStream& Stream) override { ::StreamValue(Action, Stream, Value); }
  double Value = 0;
};

class TStreamBenchList : public TListData {
 public:
  std::unique_ptr<TListData> NewList() const override { return std::make_unique<TStreamBenchList>(); }
  std::unique_ptr<TData> NewData() override { return std::make_unique<TStreamBenchItem>(); }
  int64_t MinStoredItemSize() const override { return sizeof(double); }
  void CopyMarked() override {}
  TColor GridColourBrush(int) override { return 0; }
  TColor GridColourFont(int) override { return 0; }
  IUndoPtr GetUndo(int, int, const TOnUndo&) override { return nullptr; }
  void DisposeMarkedData(TUndoList*, TUndoRedo*, const TArrayBoolean&) override {}
};

struct TPlainStreamItem {
  double Value = 0;
};

struct TPlainStreamItemOurSize {
  double Value = 0;
  uint8_t Rest[sizeof(TStreamBenchItem) - sizeof(double)] = {};
};
static_assert(sizeof(TPlainStreamItemOurSize) == sizeof(TStreamBenchItem));

// The plain loop over the values of Values held in heap objects of type T.
template <class T>
class TPlainStreamLoop {
 public:
  explicit TPlainStreamLoop(const std::vector<double>& Values) {
    FItems.reserve(Values.size());
    for (const double value : Values) {
      FItems.push_back(std::make_unique<T>());
      FItems.back()->Value = value;
    }
  }

  void Run() const {
    std::vector<uint8_t> bytes;
    const int32_t stored = static_cast<int32_t>(FItems.size());
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&stored),
                 reinterpret_cast<const uint8_t*>(&stored) + sizeof stored);
    for (const auto& item : FItems)
      bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&item->Value),
                   reinterpret_cast<const uint8_t*>(&item->Value) + sizeof(double));
    std::vector<std::unique_ptr<T>> back;
    int32_t n = 0;
    std::memcpy(&n, bytes.data(), sizeof n);
    back.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      auto item = std::make_unique<T>();
      std::memcpy(&item->Value, bytes.data() + sizeof n + sizeof(double) * static_cast<size_t>(i), sizeof(double));
      back.push_back(std::move(item));
    }
    benchmark::DoNotOptimize(back.data());
  }

 private:
  std::vector<std::unique_ptr<T>> FItems;
};

}  // namespace

static void BM_ListStreamBesidePlainLoop(benchmark::State& state) {
  const int64_t count = state.range(0);
  TStreamBenchList list;
  std::vector<double> values;
  for (int64_t i = 0; i < count; ++i) {
    const double value = double((i * 7919) % count);
    static_cast<TStreamBenchItem*>(list.Add())->Value = value;
    values.push_back(value);
  }
  const TPlainStreamLoop<TPlainStreamItem> plain(values);
  const TPlainStreamLoop<TPlainStreamItemOurSize> plainOurSize(values);
  double oursTotal = 0, plainTotal = 0, plainOurSizeTotal = 0;
  for (auto _ : state) {
    plainTotal += BenchPairs::ThreadSeconds([&] { plain.Run(); });
    plainOurSizeTotal += BenchPairs::ThreadSeconds([&] { plainOurSize.Run(); });
    const double seconds = BenchPairs::ThreadSeconds([&] {
      TMemoryStream stream;
      list.StreamData(rwWrite, CurrentFileVersion(), stream, nullptr);
      stream.SetPosition(0);
      TStreamBenchList back;
      back.StreamData(rwRead, CurrentFileVersion(), stream, nullptr);
      benchmark::DoNotOptimize(back.Count());
    });
    oursTotal += seconds;
    state.SetIterationTime(seconds);
  }
  BenchPairs::Record("list streaming, 10^6 items, plain objects", oursTotal, plainTotal, state);
  BenchPairs::Record("list streaming, 10^6 items, objects our size", oursTotal, plainOurSizeTotal, state);
  state.counters["x_peer"] = oursTotal / plainTotal;
  state.counters["x_peer_our_size"] = oursTotal / plainOurSizeTotal;
  state.counters.erase("peer_ms");
}
BENCHMARK(BM_ListStreamBesidePlainLoop)->Arg(1000000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
