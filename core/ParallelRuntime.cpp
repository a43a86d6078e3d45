// The one place that instantiates oneTBB's templates. Their task and range
// objects are handed between threads (and recycled) by the oneTBB runtime,
// which is not instrumented, so the ThreadSanitizer build compiles this file
// uninstrumented too (core/CMakeLists.txt); it touches no data of ours but
// the chunk procedure and its context, which core/Parallel.cpp hands over
// with annotations.
#include "core/ParallelRuntime.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "core/CPUCount.h"

namespace ParallelRuntime {

// The arena is replaced when the CPU count changes; loops that are running
// keep the one they started in.
std::mutex gArenaMutex;
int gCPUCount = 0;
std::shared_ptr<tbb::task_arena> gArena;

std::shared_ptr<tbb::task_arena> Arena() {
  std::lock_guard lock(gArenaMutex);
  if (!gArena) {
    const int count = gCPUCount > 0 ? gCPUCount : tbb::info::default_concurrency();
    gArena = std::make_shared<tbb::task_arena>(count);
  }
  return gArena;
}

void For(int64_t First, int64_t Last, TChunkProc Proc, void* Context) {
  auto arena = Arena();
  arena->execute([&] {
    tbb::parallel_for(tbb::blocked_range<int64_t>(First, Last),
                      [&](const tbb::blocked_range<int64_t>& r) { Proc(Context, r.begin(), r.end()); });
  });
}

}  // namespace ParallelRuntime

void SetCPUCount(int Count) {
  std::lock_guard lock(ParallelRuntime::gArenaMutex);
  // Every worker of an arena is a thread: a count beyond any machine's would
  // only exhaust memory.
  Count = std::clamp(Count, 0, 4096);
  if (Count == ParallelRuntime::gCPUCount && ParallelRuntime::gArena) return;
  ParallelRuntime::gCPUCount = Count;
  ParallelRuntime::gArena.reset();  // loops already running keep their own reference
}

int CPUCount() {
  std::lock_guard lock(ParallelRuntime::gArenaMutex);
  return ParallelRuntime::gCPUCount > 0 ? ParallelRuntime::gCPUCount : tbb::info::default_concurrency();
}
