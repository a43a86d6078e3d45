#include "core/Parallel.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "core/ParallelRuntime.h"
#include "core/Platform.h"

#ifdef __SANITIZE_THREAD__
#include <sanitizer/tsan_interface.h>
#endif

namespace ParallelLoop {

// The iterations of a loop that the UI thread waits for leave their UI-thread
// work here; the UI thread runs it when the loop has ended.
struct TUIWaitingLoop {
  std::mutex Mutex;
  std::vector<std::function<void()>> Deferred;
};

// The UI-waited loop whose iterations the calling thread runs, if any.
thread_local TUIWaitingLoop* tWaitingLoop = nullptr;

// oneTBB is not instrumented (core/ParallelRuntime.cpp), so ThreadSanitizer
// cannot see that a loop's start happens before its iterations and its
// iterations before the caller goes on. These mark the hand-over.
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
  TChunkScope(TUIWaitingLoop* Loop, void* EndToken) : FEndToken(EndToken), FSaved(tWaitingLoop) {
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

// One loop: its chunk procedure, the UI-waited loop it works for, and the
// tokens of its hand-over.
template <class TChunk>
struct TLoopContext {
  const TChunk& Chunk;
  TUIWaitingLoop* Owner;
  char StartToken = 0;
  char EndToken = 0;

  static void RunChunk(void* Context, int64_t Begin, int64_t End) {
    auto* loop = static_cast<TLoopContext*>(Context);
    TakeOver(&loop->StartToken);  // before anything of the loop is read
    TChunkScope scope(loop->Owner, &loop->EndToken);
    loop->Chunk(Begin, End);
  }
};

template <class TChunk>
void Run(int64_t First, int64_t Last, const TChunk& Chunk) {
  TUIWaitingLoop uiLoop;
  TUIWaitingLoop* owner = tWaitingLoop;
  if (!owner && Platform().IsUIThread()) owner = &uiLoop;
  TLoopContext<TChunk> context{Chunk, owner};
  HandOver(&context.StartToken);
  std::exception_ptr error;
  try {
    ParallelRuntime::For(First, Last, &TLoopContext<TChunk>::RunChunk, &context);
  } catch (...) {
    error = std::current_exception();
  }
  TakeOver(&context.EndToken);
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
  ParallelLoop::Run(First, Last, [&](int64_t Begin, int64_t End) {
    for (int64_t i = Begin; i != End; ++i) Body(i);
  });
}

void ParallelForChunks(int64_t First, int64_t Last, const std::function<void(int64_t, int64_t)>& Body) {
  if (Last <= First) return;
  ParallelLoop::Run(First, Last, [&](int64_t Begin, int64_t End) { Body(Begin, End); });
}

bool ParallelFor(int64_t First, int64_t Last, const std::function<void(int64_t, TLoopState&)>& Body) {
  if (Last <= First) return true;
  TLoopState state;
  ParallelLoop::Run(First, Last, [&](int64_t Begin, int64_t End) {
    for (int64_t i = Begin; i != End; ++i) {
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
  int MaxThreads = 0;  // 0: unbounded
  bool Stopping = false;
  std::exception_ptr Error;

  void Work() {
    std::unique_lock lock(Mutex);
    // Counted idle by StartThreads from its start.
    for (bool first = true;; first = false) {
      if (!first) ++Idle;
      // A task starts only within the size: threads started while the size
      // was larger (or unbounded) wait their turn as the others do.
      Ready.wait(lock, [this] { return Stopping || (!Tasks.empty() && (MaxThreads <= 0 || Busy < MaxThreads)); });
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
      if (!Tasks.empty()) Ready.notify_one();
      if (Busy == 0 && Tasks.empty()) Done.notify_all();
    }
  }

  // Under the mutex: threads enough for the waiting tasks, within the size.
  // A thread counts as idle from its start, so each waiting task starts one.
  void StartThreads() {
    while (Idle < static_cast<int>(Tasks.size()) &&
           (MaxThreads <= 0 || static_cast<int>(Threads.size()) < MaxThreads)) {
      ++Idle;
      Threads.emplace_back([this] { Work(); });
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
  FImpl->StartThreads();
  FImpl->Ready.notify_one();
}

void TThreadPool::SetSize(int Count) {
  std::lock_guard lock(FImpl->Mutex);
  FImpl->MaxThreads = std::max(Count, 0);
  FImpl->StartThreads();
  FImpl->Ready.notify_all();
}

int TThreadPool::Size() const {
  std::lock_guard lock(FImpl->Mutex);
  return FImpl->MaxThreads;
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
