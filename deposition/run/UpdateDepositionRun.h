// The progress sink of a deposition run. The run works on a pool task, but
// its progress bar, status text, views and result summary belong to the UI
// thread. Update adds the run's two refresh steps, the views (the run's
// update-GL procedure handed to the main window's render-views procedure)
// and the summary (result grid, summary frame, run image and video frame).
//
// Two ways to refresh:
// - Waiting (the default): every display change is made on the UI thread
//   while the worker waits (TUpdateUIThread); the views step then handles
//   pending window messages so the view repaints before the worker goes on.
//   The procedures read the model while the worker is blocked, so they see
//   the run between two sequences or raises. Run images and the run video
//   need this: each frame shows its sequence or raise.
// - Posting (SetWaitForUI(false)): the worker never waits on the UI. At
//   each Update it first runs the capture procedure, on its own thread at
//   the point where it owns the model, which copies what the views need;
//   then it asks the UI thread for a refresh and goes on. Requests made
//   before the UI took the last one are one request. The UI thread makes
//   the refresh when it gets to it, but never sooner than RefreshInterval
//   after the end of the last one, so a long run refreshes at most twice a
//   second whatever its rate of sequences (each refresh recomposes the
//   window, on a software renderer a share of the processors the run
//   works on). The procedures then must read
//   only the captured copies and what the run hands over on the UI thread
//   (its raise fills and ponds). Status texts are posted too, in order.
//   The progress bar moves at most once every BarInterval: each move
//   recomposes the whole window, the view's drawing with it. A position
//   held back is shown when the interval has gone by (or sooner, when the
//   bar is hidden or starts a new count), so the bar never stays behind.
//   A new count does not wait either: its range is taken at once and the
//   bar readied for it when the UI thread gets there.
//   A refresh still asked for when the run finalises is made then; an error
//   raised in a posted refresh is raised in the run at its next Update.
#pragma once

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include "core/UIControls.h"
#include "core/UpdateUI.h"
#include "deposition/run/IUpdateDepositionRun.h"

class TUpdateDepositionRun : public IUpdateDepositionRun, public std::enable_shared_from_this<TUpdateDepositionRun> {
 public:
  // The least time between two posted refreshes.
  static constexpr std::chrono::milliseconds RefreshInterval{500};
  // The least time between two moves of the progress bar while posting.
  static constexpr std::chrono::milliseconds BarInterval{500};

  // The bar (not owned) and the procedures may each be null.
  TUpdateDepositionRun(IProgressBar* AProgressBar, TSetStatusProc ASetStatus, TUpdateSummaryProc AUpdateSummary,
                       TRenderViewsProc ARenderViews);

  TUpdateGLProc GetUpdateGL() override;
  void SetUpdateGL(TUpdateGLProc Value) override;
  // The capture procedure (may be null), then the views and the summary:
  // waited for, or posted (see above). Posting needs the sink to be held by
  // a shared pointer and the caller off the UI thread; otherwise it waits.
  void Update() override;
  // As Update, the capture procedure told which nodes the run wrote.
  void UpdateWritten(const std::vector<int32_t>* Written) override;
  // With a render-views procedure and an update-GL procedure: both on the
  // UI thread, then pending messages handled; the worker waits.
  void UpdateViews();
  // With an update-summary procedure: it runs on the UI thread; the worker
  // waits.
  void UpdateSummary();

  bool WaitForUI() const { return FWaitForUI; }
  void SetWaitForUI(bool Value) { FWaitForUI = Value; }
  // Runs on the run's thread at each Update, before the views are
  // refreshed, told the nodes the run wrote since its last update (null
  // when the run did not say, or cannot).
  using TCaptureViewsProc = std::function<void(const std::vector<int32_t>* Written)>;
  void SetCaptureViews(TCaptureViewsProc Value);
  // Whether a posted refresh is still to be made.
  bool RefreshRequested() const { return FRequested; }

  // --- IUpdateUI, as the thread reporter does it

  void ClearStatus() override { FUI.ClearStatus(); }
  // Also makes a posted refresh still to be made, when called on the UI
  // thread (the run's end). Held (HoldFinalise), on the UI thread, it is
  // left for FinaliseHeld.
  void Finalise() override;
  // The owner's own end step follows the run's Finalise on the UI thread:
  // while held, Finalise there waits for the step's FinaliseHeld, so the
  // bar and status bar change with the step's changes and the window is
  // drawn once for all of them.
  void HoldFinalise(bool Value) { FHoldFinalise = Value; }
  // UI thread: a Finalise held, made now.
  void FinaliseHeld();
  void Initialise(const QString& StatusText, int Min, int Max) override { FUI.Initialise(StatusText, Min, Max); }
  // Waited for from a run that waits. Posting, the worker goes on; on the
  // UI thread (the run's start) the bar is readied without handling
  // messages, so the window is drawn once, when the start has returned.
  void InitialiseProgress(int Step, int Min, int Max) override;
  uint16_t Percent(float Value, float FinalValue) override { return FUI.Percent(Value, FinalValue); }
  void Render() override { FUI.Render(); }
  void StepProgress() override { FUI.StepProgress(); }
  int64_t GetProgress() override { return FUI.GetProgress(); }
  void SetProgress(int64_t AProgress) override { FUI.SetProgress(AProgress); }
  void SetProgressStyle(TProgressBarStyle Style) override { FUI.SetProgressStyle(Style); }
  TRenderProc GetRenderProc() override { return FUI.GetRenderProc(); }
  void SetRenderProc(TRenderProc Value) override { FUI.SetRenderProc(std::move(Value)); }
  void UpdateStatus(const QString& Text) override;

 private:
  // Whether this call may post rather than wait.
  bool Posts();
  // UI thread: a posted request arrived; refresh now or when the interval
  // has gone by.
  void Requested();
  // UI thread: the views, then the summary, without waiting for anything.
  void Refresh();

  // The window's bar as the reporter sees it, moved at most once every
  // BarInterval while the sink posts. UI thread only.
  class TPacedBar final : public IProgressBar {
   public:
    TPacedBar(TUpdateDepositionRun& AOwner, IProgressBar* ABar) : FOwner(AOwner), FBar(ABar) {}
    int Min() const override { return FBar->Min(); }
    int Max() const override { return FBar->Max(); }
    int Position() const override { return FHeld ? FHeldPosition : FBar->Position(); }
    void SetMin(int Value) override { FBar->SetMin(Value); }
    void SetMax(int Value) override { FBar->SetMax(Value); }
    void SetPosition(int Value) override;
    bool Visible() const override { return FBar->Visible(); }
    void SetVisible(bool Value) override;
    TProgressBarStyle Style() const override { return FBar->Style(); }
    void SetStyle(TProgressBarStyle Value) override { FBar->SetStyle(Value); }
    // The position held back, shown.
    void Show();

   private:
    void ShowNow(int Value);
    TUpdateDepositionRun& FOwner;
    IProgressBar* FBar;
    bool FHeld = false;
    bool FTimerArmed = false;
    int FHeldPosition = 0;
    std::chrono::steady_clock::time_point FLastMove{};
  };

  // The thread reporter, whose counts can also start without waiting for
  // the UI thread.
  class TReporter final : public TUpdateUIThread {
   public:
    using TUpdateUIThread::TUpdateUIThread;
    void InitialiseProgress(int Step, int Min, int Max) override;
    void FinaliseProgress() override;
    // Any thread: a new count's range and position taken at once; answers
    // the count's number, for ShowCount.
    uint32_t StartCount(int Min, int Max);
    // UI thread: the bar readied for count Count (0 to 100, at the
    // count's position now, shown), no messages handled; nothing when
    // another count has started or the bar was finalised since.
    void ShowCount(uint32_t Count);

   private:
    std::atomic<uint32_t> FCounts{0};
  };

  TPacedBar FBar;
  TReporter FUI;
  std::mutex FMutex;
  TUpdateGLProc FUpdateGL;
  TRenderViewsProc DoRenderViews;
  TUpdateSummaryProc DoUpdateSummary;
  TCaptureViewsProc DoCaptureViews;
  std::exception_ptr FError;  // of a posted refresh
  std::atomic<bool> FWaitForUI{true};
  std::atomic<bool> FRequested{false};
  // UI thread only.
  bool FTimerArmed = false;
  bool FRefreshing = false;
  bool FHoldFinalise = false;
  bool FFinaliseHeld = false;
  std::chrono::steady_clock::time_point FLastRefresh{};
};
