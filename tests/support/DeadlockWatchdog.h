// Ends the test program with a message when a test hangs, rather than
// leaving it to the test runner's time-out.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

class TDeadlockWatchdog {
 public:
  explicit TDeadlockWatchdog(const char* What, std::chrono::seconds Limit = std::chrono::minutes(2))
      : FThread([this, What, Limit] {
          std::unique_lock lock(FMutex);
          if (!FDone.wait_for(lock, Limit, [this] { return FDisarmed; })) {
            std::fprintf(stderr, "Deadlock: %s did not finish\n", What);
            std::abort();
          }
        }) {}
  ~TDeadlockWatchdog() {
    {
      std::lock_guard lock(FMutex);
      FDisarmed = true;
    }
    FDone.notify_all();
    FThread.join();
  }
  TDeadlockWatchdog(const TDeadlockWatchdog&) = delete;
  TDeadlockWatchdog& operator=(const TDeadlockWatchdog&) = delete;

 private:
  std::mutex FMutex;
  std::condition_variable FDone;
  bool FDisarmed = false;
  std::thread FThread;
};
