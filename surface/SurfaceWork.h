// Whether a task works on a surface (a refinement, a grid volume run on a
// thread of its own), and on which thread. While one does, the surface's
// edits and measures refuse every other thread with EVesk, so nothing
// changes or is read half-changed under the task; the editor reads Working
// to disable its commands, undo included, meanwhile.
#pragma once

#include <atomic>
#include <thread>

class TSurfaceWorkState {
 public:
  bool Working() const { return FWorking.load(std::memory_order_acquire); }
  // Marks the surface working before the task is handed over; raises EVesk
  // when it already is.
  void Begin();
  // The task's thread takes the work over: from now on it alone may edit.
  void Claim();
  // The task is over: anyone may edit again.
  void End();
  // Raises EVesk when a task works on the surface and the caller is not the
  // task's thread (nor is the task's thread known yet).
  void CheckEdit() const;

 private:
  std::atomic<bool> FWorking{false};
  std::atomic<std::thread::id> FThread{};
};
