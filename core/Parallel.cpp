#include "core/Parallel.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "core/Platform.h"

#ifdef __SANITIZE_THREAD__
#include <sanitizer/tsan_interface.h>
#endif

namespace ParallelLoop {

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

}  // namespace ParallelLoop

void SetCPUCount(int Count) {
  std::lock_guard lock(ParallelLoop::gArenaMutex);
  if (Count < 0) Count = 0;
  if (Count == ParallelLoop::gCPUCount && ParallelLoop::gArena) return;
  ParallelLoop::gCPUCount = Count;
  ParallelLoop::gArena.reset();  // loops already running keep their own reference
}

int CPUCount() {
  std::lock_guard lock(ParallelLoop::gArenaMutex);
  return ParallelLoop::gCPUCount > 0 ? ParallelLoop::gCPUCount : tbb::info::default_concurrency();
}

namespace ParallelLoop {

// The iterations of a loop that the UI thread waits for leave their UI-thread
// work here; the UI thread runs it when the loop has ended.
struct TUIWaitingLoop {
  std::mutex Mutex;
  std::vector<std::function<void()>> Deferred;
};

// The UI-waited loop whose iterations the calling thread runs, if any.
thread_local TUIWaitingLoop* tWaitingLoop = nullptr;

// oneTBB's runtime is not instrumented, so ThreadSanitizer cannot see that a
// loop's start happens before its iterations and its iterations before the
// caller goes on. These mark the hand-over.
#ifdef __SANITIZE_THREAD__
void HandOver(void* Token) { __tsan_release(Token); }
void TakeOver(void* Token) { __tsan_acquire(Token); }
#else
void HandOver(void*) {}
void TakeOver(void*) {}
#endif

// Around one chunk of iterations on whichever thread runs it.
class TChunkScope {
 public:
  TChunkScope(TUIWaitingLoop* Loop, void* StartToken, void* EndToken) : FEndToken(EndToken), FSaved(tWaitingLoop) {
    TakeOver(StartToken);
    // A thread already working for a UI-waited loop (a nested loop, or work
    // taken on while it waits inside one) keeps the UI thread waiting still.
    if (!FSaved) tWaitingLoop = Loop;
  }
  ~TChunkScope() {
    tWaitingLoop = FSaved;
    HandOver(FEndToken);
  }
  TChunkScope(const TChunkScope&) = delete;
  TChunkScope& operator=(const TChunkScope&) = delete;

 private:
  void* FEndToken;
  TUIWaitingLoop* FSaved;
};

// Runs the work the iterations left for the UI thread; the loop's own error
// comes first, then the first error of that work.
void RunDeferred(TUIWaitingLoop& Loop, std::exception_ptr& Error) {
  std::vector<std::function<void()>> deferred;
  {
    std::lock_guard lock(Loop.Mutex);
    deferred.swap(Loop.Deferred);
  }
  for (const auto& proc : deferred) {
    try {
      proc();
    } catch (...) {
      if (!Error) Error = std::current_exception();
    }
  }
}

template <class TChunk>
void Run(int64_t First, int64_t Last, const TChunk& Chunk) {
  TUIWaitingLoop uiLoop;
  TUIWaitingLoop* owner = tWaitingLoop;
  if (!owner && Platform().IsUIThread()) owner = &uiLoop;
  char startToken = 0, endToken = 0;
  HandOver(&startToken);
  std::exception_ptr error;
  try {
    auto arena = Arena();
    arena->execute([&] {
      tbb::parallel_for(tbb::blocked_range<int64_t>(First, Last), [&](const tbb::blocked_range<int64_t>& r) {
        TChunkScope scope(owner, &startToken, &endToken);
        Chunk(r);
      });
    });
  } catch (...) {
    error = std::current_exception();
  }
  TakeOver(&endToken);
  if (owner == &uiLoop) RunDeferred(uiLoop, error);
  if (error) std::rethrow_exception(error);
}

}  // namespace ParallelLoop

bool UIThreadWaitsForCaller() { return ParallelLoop::tWaitingLoop && !Platform().IsUIThread(); }

bool DeferToUIThread(std::function<void()> Proc) {
  if (!UIThreadWaitsForCaller()) return false;
  ParallelLoop::TUIWaitingLoop& loop = *ParallelLoop::tWaitingLoop;
  std::lock_guard lock(loop.Mutex);
  loop.Deferred.push_back(std::move(Proc));
  return true;
}

void ParallelFor(int64_t First, int64_t Last, const std::function<void(int64_t)>& Body) {
  if (Last <= First) return;
  ParallelLoop::Run(First, Last, [&](const tbb::blocked_range<int64_t>& r) {
    for (int64_t i = r.begin(); i != r.end(); ++i) Body(i);
  });
}

bool ParallelFor(int64_t First, int64_t Last, const std::function<void(int64_t, TLoopState&)>& Body) {
  if (Last <= First) return true;
  TLoopState state;
  ParallelLoop::Run(First, Last, [&](const tbb::blocked_range<int64_t>& r) {
    for (int64_t i = r.begin(); i != r.end(); ++i) {
      if (state.Stopped()) return;
      Body(i, state);
    }
  });
  return !state.Stopped();
}

// Long tasks (a deposition or flow run) block on the UI thread now and then,
// so they get threads of their own rather than loop workers: a loop worker
// held by a waiting task could stall a loop the UI thread waits on.
struct TThreadPool::TImpl {
  std::mutex Mutex;
  std::condition_variable Ready;
  std::condition_variable Done;
  std::deque<std::function<void()>> Tasks;
  std::vector<std::thread> Threads;
  int Idle = 0;
  int Busy = 0;
  bool Stopping = false;
  std::exception_ptr Error;

  void Work() {
    std::unique_lock lock(Mutex);
    for (;;) {
      ++Idle;
      Ready.wait(lock, [this] { return Stopping || !Tasks.empty(); });
      --Idle;
      if (Tasks.empty()) return;  // stopping
      std::function<void()> task = std::move(Tasks.front());
      Tasks.pop_front();
      ++Busy;
      lock.unlock();
      try {
        task();
      } catch (...) {
        lock.lock();
        if (!Error) Error = std::current_exception();
        lock.unlock();
      }
      lock.lock();
      --Busy;
      if (Busy == 0 && Tasks.empty()) Done.notify_all();
    }
  }
};

TThreadPool::TThreadPool() : FImpl(std::make_unique<TImpl>()) {}

TThreadPool::~TThreadPool() {
  {
    std::unique_lock lock(FImpl->Mutex);
    FImpl->Done.wait(lock, [this] { return FImpl->Busy == 0 && FImpl->Tasks.empty(); });
    FImpl->Stopping = true;
  }
  FImpl->Ready.notify_all();
  for (std::thread& t : FImpl->Threads) t.join();
}

void TThreadPool::Run(std::function<void()> Task) {
  std::lock_guard lock(FImpl->Mutex);
  FImpl->Tasks.push_back(std::move(Task));
  if (FImpl->Idle < static_cast<int>(FImpl->Tasks.size()))
    FImpl->Threads.emplace_back([impl = FImpl.get()] { impl->Work(); });
  FImpl->Ready.notify_one();
}

void TThreadPool::Wait() {
  std::exception_ptr error;
  {
    std::unique_lock lock(FImpl->Mutex);
    FImpl->Done.wait(lock, [this] { return FImpl->Busy == 0 && FImpl->Tasks.empty(); });
    std::swap(error, FImpl->Error);
  }
  if (error) std::rethrow_exception(error);
}
