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

#include <QString>
#include <QWidget>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include "core/Platform.h"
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

  // In a run's step (once per pass of the window's events): a call granted
  // while the window has no raise stored; true once, on the first pass that
  // sees one (Seen is set then), and false ever after.
  bool FirstRaiseStored(int Stored, bool& Seen) {
    if (Seen) return false;
    if (Stored < 1) {
      Grant();
      return false;
    }
    Seen = true;
    return true;
  }

  // Stop pressed on Window's tool bar while the run goes, and "Do you want to
  // stop the model run?" answered Yes once the run has stored another raise:
  // until then the run goes at the window's pace, and then it is held at its
  // next call, where all it handed over before is on the window's side.
  // Stored counts the raises the window has; PressedAt and AnsweredAt get
  // the count when Stop was pressed and when it was answered. False when
  // Stop could not be pressed.
  bool StopBeforeTheNextRaise(QWidget& Window, const std::function<bool()>& RunGoes,
                              const std::function<int()>& Stored, int& PressedAt, int& AnsweredAt) {
    PressedAt = Stored();
    Scripted().AnswerAfter(
        [&, this] {
          EXPECT_TRUE(User::ServeUntil([&] {
            if (Stored() > PressedAt || !RunGoes()) return true;
            Grant();
            return false;
          }));
          Hold();
          EXPECT_TRUE(User::ServeUntil([&] { return Held() || !RunGoes(); }));
          EXPECT_TRUE(RunGoes()) << "the run ended before the answer";
          Platform().ProcessMessages();
          AnsweredAt = Stored();
        },
        mrYes);
    return User::ToolButton(Window, QStringLiteral("Stop"));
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
