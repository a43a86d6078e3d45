// Throughput of stored strings, the most common field of every project file.
#include <benchmark/benchmark.h>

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
