// Parallel loops whose iterations are sure to run on loop workers too, for
// tests of what workers may and may not do.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "core/Parallel.h"

// Runs ParallelFor(0, Count, Body) from the calling thread; the caller's
// first iteration waits until a loop worker has started one, so at least one
// iteration runs elsewhere. Answers False when no worker joined within a
// generous deadline, or at once on one processor, where the loop has no
// workers; the loop has then run on the caller alone.
inline bool ParallelForOnWorkers(int64_t Count, const std::function<void(int64_t)>& Body) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> workerStarted{false};
  std::atomic<bool> callerWaited{false};
  ParallelFor(0, Count, [&](int64_t i) {
    if (std::this_thread::get_id() != caller) {
      workerStarted.store(true);
    } else if (!callerWaited.exchange(true) && CPUCount() > 1) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!workerStarted.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    }
    Body(i);
  });
  return workerStarted.load();
}
