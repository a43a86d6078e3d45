// Throughput of stored strings, the most common field of every project file,
// and of whole lists streamed through a memory stream.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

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
// a byte vector and back into new heap objects. "ratio" is ours over the loop.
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

template <class TWork>
double StreamBenchSeconds(TWork Work) {
  const auto start = std::chrono::steady_clock::now();
  Work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

static void BM_ListStreamBesidePlainLoop(benchmark::State& state) {
  const int64_t count = state.range(0);
  TStreamBenchList list;
  std::vector<std::unique_ptr<TPlainStreamItem>> plain;
  for (int64_t i = 0; i < count; ++i) {
    const double value = double((i * 7919) % count);
    static_cast<TStreamBenchItem*>(list.Add())->Value = value;
    plain.push_back(std::make_unique<TPlainStreamItem>(TPlainStreamItem{value}));
  }
  double oursTotal = 0, peerTotal = 0;
  for (auto _ : state) {
    peerTotal += StreamBenchSeconds([&] {
      std::vector<uint8_t> bytes;
      const int32_t stored = static_cast<int32_t>(plain.size());
      bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&stored),
                   reinterpret_cast<const uint8_t*>(&stored) + sizeof stored);
      for (const auto& item : plain)
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&item->Value),
                     reinterpret_cast<const uint8_t*>(&item->Value) + sizeof(double));
      std::vector<std::unique_ptr<TPlainStreamItem>> back;
      int32_t n = 0;
      std::memcpy(&n, bytes.data(), sizeof n);
      back.reserve(static_cast<size_t>(n));
      for (int32_t i = 0; i < n; ++i) {
        auto item = std::make_unique<TPlainStreamItem>();
        std::memcpy(&item->Value, bytes.data() + sizeof n + sizeof(double) * static_cast<size_t>(i), sizeof(double));
        back.push_back(std::move(item));
      }
      benchmark::DoNotOptimize(back.data());
    });
    const double seconds = StreamBenchSeconds([&] {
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
  state.counters["peer_ms"] = 1000 * peerTotal / static_cast<double>(state.iterations());
  state.counters["ratio"] = oursTotal / peerTotal;
}
BENCHMARK(BM_ListStreamBesidePlainLoop)->Arg(1000000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
