/*
 * Lets one operation at a time hold a surface, through a working flag and the id of the thread
 * that may edit meanwhile. A task sets the flags on the calling thread, claims them on the pool
 * thread and clears them in a last queued step. CheckEdit reads both.
 */
#include "surface/SurfaceTask.h"

#include <algorithm>

#include "core/Exceptions.h"
#include "core/Parallel.h"
#include "core/Platform.h"
#include "surface/Surface.h"

void TSurfaceWorkState::Begin() {
  bool expected = false;
  if (!FWorking.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
    throw EVesk(QStringLiteral("The surface is busy: wait until the running operation ends, or cancel it."));
  // No thread matches the empty id, so until Claim even the calling thread's edits are refused.
  FThread.store(std::thread::id(), std::memory_order_release);
}

void TSurfaceWorkState::Claim() { FThread.store(std::this_thread::get_id(), std::memory_order_release); }

void TSurfaceWorkState::End() {
  FThread.store(std::thread::id(), std::memory_order_release);
  FWorking.store(false, std::memory_order_release);
}

void TSurfaceWorkState::CheckEdit() const {
  if (!FWorking.load(std::memory_order_acquire)) return;
  if (FThread.load(std::memory_order_acquire) == std::this_thread::get_id()) return;
  throw EVesk(QStringLiteral("The surface is busy: wait until the running operation ends, or cancel it."));
}

void RunSurfaceTask(TThreadPool& Pool, const std::vector<std::shared_ptr<ISurface>>& Surfaces,
                    std::function<void()> Work, TSurfaceTaskDone Done) {
  std::vector<std::shared_ptr<ISurface>> held;
  // A surface listed twice would fail its own second Begin: {A, null, A} is held as {A}.
  for (const std::shared_ptr<ISurface>& surface : Surfaces)
    if (surface && std::find(held.begin(), held.end(), surface) == held.end()) held.push_back(surface);
  std::size_t begun = 0;
  try {
    for (; begun < held.size(); ++begun) held[begun]->WorkState().Begin();
  } catch (...) {
    // With the third surface busy, begun is 2: the first two are released, the third stays with
    // its holder.
    for (std::size_t i = 0; i < begun; ++i) held[i]->WorkState().End();
    throw;
  }
  Pool.Run([held, work = std::move(Work), done = std::move(Done)] {
    for (const auto& surface : held) surface->WorkState().Claim();
    std::exception_ptr error;
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    // The last step is queued to the UI thread: the UI thread never waits
    // for a task that may still want it.
    Platform().Queue([held, done, error] {
      // Released before done, even after an error, so done can edit the surfaces.
      for (const auto& surface : held) surface->WorkState().End();
      if (done) done(error);
    });
  });
}
