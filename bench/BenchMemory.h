// Memory figures of a benchmark process: resident sizes from /proc, the peak
// of a piece of work measured from memory given back first, page faults.
#pragma once

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/BlockPool.h"

namespace BenchMemory {

// A field of /proc/self/status ("VmRSS:", "VmHWM:") in MiB; 0 when absent.
inline double StatusMiB(const char* Field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kib = 0;
  const std::size_t length = std::strlen(Field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, Field, length) == 0) kib = std::atof(line + length);
  std::fclose(f);
  return kib / 1024;
}

// The page faults so far of the process (RUSAGE_SELF) or the calling thread
// (RUSAGE_THREAD).
inline long PageFaults(int Who = RUSAGE_SELF) {
  rusage usage{};
  getrusage(Who, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// The processor time this thread takes to be handed fresh memory as the
// program is: Huge bytes in 2 MiB-aligned pieces offered for huge pages (as
// the block pool's slabs are) and Small bytes in ordinary pages (as the
// heap's), every page written once, then given back. What a piece of work
// that took as much from the system paid for it beyond its own work: the
// system maps and clears each page at its first write. NaN where the
// memory cannot be mapped.
inline double FreshMemorySeconds(std::size_t Huge, std::size_t Small) {
  constexpr std::size_t kHuge = std::size_t(2) << 20, kPage = 4096;
  const auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  const auto touch = [&now](std::size_t Bytes, bool AsHuge) {
    if (Bytes == 0) return 0.0;
    const std::size_t length = (Bytes + kHuge - 1) / kHuge * kHuge + kHuge;
    void* map = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return std::nan("");
    auto* start = reinterpret_cast<volatile char*>((reinterpret_cast<std::uintptr_t>(map) + kHuge - 1) & ~(kHuge - 1));
    madvise(const_cast<char*>(start), length - kHuge, AsHuge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    const double begin = now();
    for (std::size_t at = 0; at < Bytes; at += kPage) start[at] = 1;
    const double seconds = now() - begin;
    munmap(map, length);
    return seconds;
  };
  return touch(Huge, true) + touch(Small, false);
}

// Peak memory of what runs between construction and MiB(): freed memory is
// given back first (the heap's and the block pool's), then the peak is
// reset to the present resident size (writing 5 to clear_refs).
class TPeak {
 public:
  TPeak() {
    malloc_trim(0);
    BlockPool::ReleaseEmpty();
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      FReset = std::fputs("5", f) >= 0;
      FReset = std::fclose(f) == 0 && FReset;
    }
    FBase = StatusMiB("VmRSS:");
  }
  // NaN where the peak could not be reset.
  double MiB() const { return FReset ? StatusMiB("VmHWM:") - FBase : std::nan(""); }
  // What is resident now, beyond the start, once freed memory has gone
  // back: what the result holds.
  double HeldMiB() const {
    malloc_trim(0);
    BlockPool::ReleaseEmpty();
    return StatusMiB("VmRSS:") - FBase;
  }

 private:
  bool FReset = false;
  double FBase = 0;
};

}  // namespace BenchMemory
