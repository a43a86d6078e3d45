// Memory figures of a benchmark process: resident sizes from /proc, the peak
// of a piece of work measured from memory given back first, page faults.
#pragma once

#include <malloc.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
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
