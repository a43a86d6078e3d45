// Progress reporters: TUpdateUI for work on the UI thread, TUpdateUIThread
// for work on worker threads (display changes run on the UI thread).
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

#include "core/IUpdateUI.h"

using TSetStatusProc = std::function<void(const QString&)>;

// For work on the UI thread. SetProgress, StepProgress, GetProgress, Percent
// and the render procedure's accessors are safe from any thread; the other
// operations belong to the UI thread.
class TUpdateUI : public IUpdateUI {
 public:
  // The bar is not owned and may be null, as may either procedure. The bar
  // and the status procedure belong to the UI thread.
  TUpdateUI(IProgressBar* AProgressBar, TSetStatusProc ASetStatus, TRenderProc ARenderProc);
  ~TUpdateUI() override;
  TUpdateUI(const TUpdateUI&) = delete;
  TUpdateUI& operator=(const TUpdateUI&) = delete;

  void Initialise(const QString& StatusText, int Min, int Max) override;
  void Finalise() override;
  uint16_t Percent(float Value, float FinalValue) override;
  int64_t GetProgress() override { return FProgress.load(std::memory_order_relaxed); }
  // The render procedure may be replaced on one thread while another renders.
  TRenderProc GetRenderProc() override;
  void SetRenderProc(TRenderProc Value) override;

  // Safe from any thread. Drops the update when another one is being applied
  // (parallel loops). Off the UI thread it never waits: the bar position is
  // left for the UI thread, which takes the latest one when it next handles
  // its queued work.
  void SetProgress(int64_t AProgress) override;
  virtual void SetProgressPosition(int64_t Position);
  void UpdateStatus(const QString& Text) override;
  void SetProgressStyle(TProgressBarStyle Style) override;
  void ClearStatus() override;
  virtual void FinaliseProgress();
  void InitialiseProgress(int Step, int Min, int Max) override;
  void Render() override;
  // One step more; safe from any thread, and no step is lost when several
  // threads step at once.
  void StepProgress() override;

 protected:
  std::atomic<int> FMin{0};
  std::atomic<int> FMax{100};
  std::atomic<int32_t> FProgress{0};
  IProgressBar* ProgressBar;
  TSetStatusProc SetStatus;
  std::atomic<int> Updating{0};
  // The bar's place (0 to 100) for progress AProgress in the range.
  int64_t BarPosition(int64_t AProgress) const;

 private:
  // The bar position a worker left for the UI thread, and the pace of the
  // bar's moves. Shared with the queued pick-up, which may run after the
  // reporter is gone (Bar is then null).
  //
  // A move of the bar repaints it at once, and in a window holding an OpenGL
  // view that composes the whole window again: some 20 ms on a software
  // renderer, so that a read reporting every percent spent longer showing
  // its progress than reading. A move that took long holds the next ones
  // back for 19 times its time (at most half a second), so the bar costs
  // the work a twentieth; cheap moves are never held.
  struct TPendingPosition {
    using TClock = std::chrono::steady_clock;
    std::mutex Mutex;
    IProgressBar* Bar = nullptr;
    int64_t Position = 0;
    bool Pending = false;
    bool Queued = false;
    // UI thread only: no move of the bar before this.
    TClock::time_point NextMove{};
    bool TimerArmed = false;
    static void Apply(const std::shared_ptr<TPendingPosition>& Self);
    void Drop();
    // The time after a move that began at Start and has just ended.
    void Moved(TClock::time_point Start);
  };

  void ShowProgress(int64_t AProgress);

  mutable std::mutex FRenderMutex;
  TRenderProc FRenderProc;
  std::shared_ptr<TPendingPosition> FPending;
};

// For work off the UI thread: every display change runs on the UI thread and
// the caller waits for it, except SetProgress and StepProgress, which never
// wait. In the iterations of a parallel loop started on the UI thread (which
// waits for the loop) nothing waits: display changes are kept and run on the
// UI thread, in order, when the loop has ended. The reporter must outlive
// the loops it reports from.
class TUpdateUIThread : public TUpdateUI {
 public:
  using TUpdateUI::TUpdateUI;

  void SetProgressPosition(int64_t Position) override;
  void UpdateStatus(const QString& Text) override;
  void SetProgressStyle(TProgressBarStyle Style) override;
  void ClearStatus() override;
  void FinaliseProgress() override;
  void InitialiseProgress(int Step, int Min, int Max) override;
  void Render() override;

 private:
  static void OnUIThread(const std::function<void()>& Proc);
};
