#include "core/Parallel.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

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

}  // namespace

void SetCPUCount(int Count) {
  std::lock_guard lock(gArenaMutex);
  if (Count < 0) Count = 0;
  if (Count == gCPUCount && gArena) return;
  gCPUCount = Count;
  gArena.reset();  // loops already running keep their own reference
}

int CPUCount() {
  std::lock_guard lock(gArenaMutex);
  return gCPUCount > 0 ? gCPUCount : tbb::info::default_concurrency();
}

void ParallelFor(int64_t First, int64_t Last, const std::function<void(int64_t)>& Body) {
  if (Last <= First) return;
  auto arena = Arena();
  arena->execute([&] {
    tbb::parallel_for(tbb::blocked_range<int64_t>(First, Last), [&](const tbb::blocked_range<int64_t>& r) {
      for (int64_t i = r.begin(); i != r.end(); ++i) Body(i);
    });
  });
}

bool ParallelFor(int64_t First, int64_t Last, const std::function<void(int64_t, TLoopState&)>& Body) {
  if (Last <= First) return true;
  TLoopState state;
  auto arena = Arena();
  arena->execute([&] {
    tbb::parallel_for(tbb::blocked_range<int64_t>(First, Last), [&](const tbb::blocked_range<int64_t>& r) {
      for (int64_t i = r.begin(); i != r.end(); ++i) {
        if (state.Stopped()) return;
        Body(i, state);
      }
    });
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
