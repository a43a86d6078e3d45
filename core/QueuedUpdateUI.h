// A reporter for work that runs on a task's thread while the UI thread goes
// on serving the window: every call the work makes (its status texts, the
// bar's range, its moves, its end) is queued to the UI thread in the order it
// was made, never waited for. A reporter that waited for the UI thread at
// each status text would tie the work to the window's repaints, and one
// that ran the call on the work's thread would paint from there. On the UI
// thread the calls go straight through.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "core/IUpdateUI.h"
#include "core/Platform.h"

class TQueuedUpdateUI final : public IUpdateUI {
 public:
  // Inner is the form's reporter; it is kept until the last queued call ran.
  explicit TQueuedUpdateUI(IUpdateUIPtr AInner) : FInner(std::move(AInner)) {}

  void ClearStatus() override {
    Post([](IUpdateUI& UI) { UI.ClearStatus(); });
  }
  void Finalise() override {
    Post([](IUpdateUI& UI) { UI.Finalise(); });
  }
  void Initialise(const QString& StatusText, int Min, int Max) override {
    Post([StatusText, Min, Max](IUpdateUI& UI) { UI.Initialise(StatusText, Min, Max); });
  }
  void InitialiseProgress(int Step, int Min, int Max) override {
    Post([Step, Min, Max](IUpdateUI& UI) { UI.InitialiseProgress(Step, Min, Max); });
  }
  uint16_t Percent(float Value, float FinalValue) override { return FInner->Percent(Value, FinalValue); }
  void Render() override {
    Post([](IUpdateUI& UI) { UI.Render(); });
  }
  void StepProgress() override {
    Post([](IUpdateUI& UI) { UI.StepProgress(); });
  }
  // What reached the bar so far (a move still queued is not counted).
  int64_t GetProgress() override { return FInner->GetProgress(); }
  // Queued as the rest, so that a move is shown over the range set before it.
  void SetProgress(int64_t AProgress) override {
    Post([AProgress](IUpdateUI& UI) { UI.SetProgress(AProgress); });
  }
  void SetProgressStyle(TProgressBarStyle Style) override {
    Post([Style](IUpdateUI& UI) { UI.SetProgressStyle(Style); });
  }
  TRenderProc GetRenderProc() override { return FInner->GetRenderProc(); }
  void SetRenderProc(TRenderProc Value) override { FInner->SetRenderProc(std::move(Value)); }
  void UpdateStatus(const QString& Text) override {
    Post([Text](IUpdateUI& UI) { UI.UpdateStatus(Text); });
  }

 private:
  void Post(std::function<void(IUpdateUI&)> Call) {
    if (!FInner) return;
    IPlatform& platform = Platform();
    if (platform.IsUIThread()) {
      Call(*FInner);
      return;
    }
    platform.Queue([inner = FInner, call = std::move(Call)] { call(*inner); });
  }

  IUpdateUIPtr FInner;
};
