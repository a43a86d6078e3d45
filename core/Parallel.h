// Parallel loops and the task pool, on oneTBB, limited to the CPU count the
// user chose in the environment options.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/CPUCount.h"

// Handed to a breakable loop body: Break() asks the remaining iterations not
// to start.
class TLoopState {
 public:
  void Break() { FStopped.store(true, std::memory_order_relaxed); }
  bool Stopped() const { return FStopped.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> FStopped{false};
};

// Runs Body(i) for i in [First, Last) on the pool. An exception in one
// iteration stops the loop and is raised again in the caller.
void ParallelFor(int64_t First, int64_t Last, const std::function<void(int64_t)>& Body);
// As above, Body(Begin, End) once per chunk of [First, Last): for loops
// whose iterations are a few instructions, or that set up something per
// chunk (a batch of blocks, a buffer).
void ParallelForChunks(int64_t First, int64_t Last, const std::function<void(int64_t Begin, int64_t End)>& Body);
// As above; an iteration may call State.Break() (a cancel or a found result).
// Returns True when the loop ran to the end.
bool ParallelFor(int64_t First, int64_t Last, const std::function<void(int64_t, TLoopState&)>& Body);

// A loop started on the UI thread keeps the UI thread waiting until every
// iteration is done, so its iterations must never block on the UI thread
// (Synchronize, a dialog): the call could never return. True on a thread that
// runs such iterations, the UI thread itself excluded; also within loops
// nested in them.
bool UIThreadWaitsForCaller();
// On such a thread, keeps Proc to run on the UI thread once the loop has
// ended (before ParallelFor returns there), in the order handed over, and
// answers True. Elsewhere does nothing and answers False.
bool DeferToUIThread(std::function<void()> Proc);

// Runs long tasks on threads of its own; Wait() waits for all and raises the
// first exception a task raised. The destructor waits too.
class TThreadPool {
 public:
  TThreadPool();
  ~TThreadPool();
  TThreadPool(const TThreadPool&) = delete;
  TThreadPool& operator=(const TThreadPool&) = delete;

  void Run(std::function<void()> Task);
  void Wait();
  // At most Count tasks run at once; the others wait their turn in the order
  // handed over. Raising it starts waiting tasks at once. 0 (the default):
  // every task starts at once.
  void SetSize(int Count);
  int Size() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
