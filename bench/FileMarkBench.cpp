// What a file's mark costs when it is taken with the bytes' digest (the
// project file when it is opened or saved, the result file after each
// read or write of it whole): the file read whole from the page cache and
// digested, beside the same reads alone (the peer: pread in the same 1 MiB
// pieces, each piece's words folded with XOR so that none is skipped).
// 256 MiB, written once before the timing, so every read comes from the
// page cache, as after the program's own read or write of the file.
#include <benchmark/benchmark.h>

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>

#include "bench/BenchPairs.h"
#include "core/FileMark.h"
#include "tests/support/TempDir.h"

namespace FileMarkBench {

uint64_t ReadAlone(const QString& FileName) {
  const int fd = ::open(QFile::encodeName(FileName).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("the file could not be opened");
  constexpr size_t Piece = size_t{1} << 20;
  const std::unique_ptr<uint8_t[]> buffer(new uint8_t[Piece]);
  uint64_t fold = 0;
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buffer.get(), Piece, offset);
    if (n <= 0) break;
    offset += n;
    for (ssize_t at = 0; at + 8 <= n; at += 8) {
      uint64_t word;
      std::memcpy(&word, buffer.get() + at, sizeof word);
      fold ^= word;
    }
  }
  ::close(fd);
  return fold;
}

void BM_FileMarkWithBytes(benchmark::State& State) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("basin.res"));
  const int64_t size = State.range(0) << 20;
  {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error("the file could not be written");
    std::mt19937_64 random(1);
    std::vector<uint64_t> piece(1 << 17);
    for (int64_t written = 0; written < size; written += static_cast<int64_t>(piece.size() * 8)) {
      for (uint64_t& word : piece) word = random();
      out.write(reinterpret_cast<const char*>(piece.data()), static_cast<qint64>(piece.size() * 8));
    }
  }
  BenchPairs::InTurn(
      State, "file mark with the bytes' digest, " + std::to_string(State.range(0)) + " MiB (mark / reads alone)",
      [&] { benchmark::DoNotOptimize(TFileMark::WithBytes(file).Digest); },
      [&] { benchmark::DoNotOptimize(ReadAlone(file)); });
  State.counters["MiB"] = static_cast<double>(State.range(0));
}
BENCHMARK(BM_FileMarkWithBytes)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace FileMarkBench
