// A run held to the window's pace. The run's worker goes through one call
// to the window (each hand-over the scripted platform's worker gate sees)
// each time the case grants one, so the window sees every raise stored
// before the run can go on, however the machine shares its processors:
// what a user meets while a run goes (Stop pressed once a raise is stored,
// the question answered before the next one) is then the same at any load,
// and no case depends on the run taking longer than the window. Free lets
// the run go at its own pace; Hold stops it again at its next call, and
// Held says it waits there (everything it handed over before is then on
// the window's queue).
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "tests/support/ScriptedPlatform.h"
#include "tests/support/UserDriver.h"

class TRunPace {
 public:
  TRunPace() {
    // The gate holds the state, not this object: a worker may still be in
    // it when a failed case goes.
    Scripted().SetWorkerGate([state = FState] { state->Pass(); });
  }
  ~TRunPace() {
    Free();
    Scripted().SetWorkerGate(nullptr);
  }
  TRunPace(const TRunPace&) = delete;
  TRunPace& operator=(const TRunPace&) = delete;

  // One more call may go through; a grant not yet taken is not added to.
  void Grant() { FState->Set([](TState& S) { S.Granted = true; }); }
  void Hold() {
    FState->Set([](TState& S) {
      S.Paced = true;
      S.Granted = false;
    });
  }
  void Free() { FState->Set([](TState& S) { S.Paced = false; }); }
  // Frees the run when the scope it is made in ends, however it ends (a
  // failed assertion leaves no worker held).
  struct TFreeAtEnd {
    TRunPace& Pace;
    ~TFreeAtEnd() { Pace.Free(); }
  };
  bool Held() const {
    std::lock_guard lock(FState->Mutex);
    return FState->Waiting > 0;
  }

 private:
  struct TState {
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Paced = true, Granted = false;
    int Waiting = 0;
    void Pass() {
      std::unique_lock lock(Mutex);
      ++Waiting;
      // Bounded: a case that fails before its grant leaves no worker stuck.
      Changed.wait_for(lock, std::chrono::milliseconds(User::Patience), [this] { return !Paced || Granted; });
      --Waiting;
      Granted = false;
    }
    template <typename F>
    void Set(F Change) {
      {
        std::lock_guard lock(Mutex);
        Change(*this);
      }
      Changed.notify_all();
    }
  };
  std::shared_ptr<TState> FState = std::make_shared<TState>();
};
