/*
 * Carries a run's progress, status texts and refreshes to the UI thread, either waiting for it or
 * posting to it, as Posts decides. A posted Update sets FRequested and queues Requested, which
 * calls Refresh at once or through a one-shot timer. FMutex guards the update-GL and capture
 * procedures and the stored error, while the timer and refresh flags are touched on the UI thread
 * alone. Queued and timed callbacks hold weak pointers, so they do nothing once the sink is gone.
 */
#include "deposition/run/UpdateDepositionRun.h"

#include <QTimer>
#include <algorithm>
#include <utility>

#include "core/Platform.h"

// Without a bar the reporter gets null rather than FBar, whose methods would forward to a null
// pointer.
TUpdateDepositionRun::TUpdateDepositionRun(IProgressBar* AProgressBar, TSetStatusProc ASetStatus,
                                           TUpdateSummaryProc AUpdateSummary, TRenderViewsProc ARenderViews)
    : FBar(*this, AProgressBar),
      FUI(AProgressBar ? &FBar : nullptr, std::move(ASetStatus), nullptr),
      DoRenderViews(std::move(ARenderViews)),
      DoUpdateSummary(std::move(AUpdateSummary)) {}

TUpdateGLProc TUpdateDepositionRun::GetUpdateGL() {
  std::lock_guard lock(FMutex);
  return FUpdateGL;
}

void TUpdateDepositionRun::SetUpdateGL(TUpdateGLProc Value) {
  std::lock_guard lock(FMutex);
  FUpdateGL = std::move(Value);
}

void TUpdateDepositionRun::SetCaptureViews(TCaptureViewsProc Value) {
  std::lock_guard lock(FMutex);
  DoCaptureViews = std::move(Value);
}

bool TUpdateDepositionRun::Posts() {
  // The weak pointer is expired while no shared pointer owns the sink; a queued callback could
  // then never lock it, so the call must wait instead.
  return !FWaitForUI && !weak_from_this().expired() && !Platform().IsUIThread();
}

void TUpdateDepositionRun::Update() { UpdateWritten(nullptr); }

void TUpdateDepositionRun::UpdateWritten(const std::vector<int32_t>* Written) {
  TCaptureViewsProc capture;
  {
    std::lock_guard lock(FMutex);
    // The exchange clears the error before it is thrown, so a failed refresh ends one Update and
    // not the next as well.
    if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
    capture = DoCaptureViews;
  }
  // Called from a copy, outside the lock: FMutex is not recursive, so a capture that called
  // GetUpdateGL under it would deadlock.
  if (capture) capture(Written);
  if (!Posts()) {
    UpdateViews();
    UpdateSummary();
    return;
  }
  if (!DoRenderViews && !DoUpdateSummary) return;
  // One request at a time: the refresh shows the latest state anyway.
  if (FRequested.exchange(true)) return;
  Platform().Queue([self = weak_from_this()] {
    if (const std::shared_ptr<TUpdateDepositionRun> sink = self.lock()) sink->Requested();
  });
}

void TUpdateDepositionRun::Requested() {
  // Finalise may have made the refresh before this callback arrived, and an armed timer will come
  // back here by itself.
  if (!FRequested || FTimerArmed) return;
  const auto now = std::chrono::steady_clock::now();
  const auto due = FLastRefresh + RefreshInterval;
  // A request met inside a refresh (its procedures handling messages) waits
  // for the timer: refreshes never nest.
  if (!FRefreshing && (FLastRefresh == std::chrono::steady_clock::time_point{} || now >= due)) {
    Refresh();
    return;
  }
  FTimerArmed = true;
  // During a refresh due may already have passed, which would make the wait negative; a tenth of
  // the interval, 50 ms, keeps the retries apart.
  const std::chrono::steady_clock::duration least = RefreshInterval / 10;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::max(due - now, least));
  QTimer::singleShot(static_cast<int>(wait.count()), [self = weak_from_this()] {
    const std::shared_ptr<TUpdateDepositionRun> sink = self.lock();
    if (!sink) return;
    sink->FTimerArmed = false;
    sink->Requested();
  });
}

void TUpdateDepositionRun::Refresh() {
  // Cleared first: a capture made from here on asks again.
  FRequested = false;
  FRefreshing = true;
  try {
    const TUpdateGLProc updateGL = GetUpdateGL();
    if (DoRenderViews && updateGL) DoRenderViews(updateGL);
    if (DoUpdateSummary) DoUpdateSummary();
  } catch (...) {
    // Raised in the run at its next update, as a waited refresh would be.
    std::lock_guard lock(FMutex);
    // The first error is kept until an Update takes it; later ones are dropped.
    if (!FError) FError = std::current_exception();
  }
  FRefreshing = false;
  FLastRefresh = std::chrono::steady_clock::now();
}

void TUpdateDepositionRun::Finalise() {
  if (FHoldFinalise && Platform().IsUIThread()) {
    FFinaliseHeld = true;
    return;
  }
  FUI.Finalise();
  // Off the UI thread the request is left to its queued callback or timer; inside a refresh
  // another one would nest.
  if (FRequested && !FRefreshing && Platform().IsUIThread()) Refresh();
}

void TUpdateDepositionRun::FinaliseHeld() {
  if (!std::exchange(FFinaliseHeld, false)) return;
  FUI.Finalise();
  if (FRequested && !FRefreshing) Refresh();
}

void TUpdateDepositionRun::TPacedBar::ShowNow(int Value) {
  FHeld = false;
  FLastMove = std::chrono::steady_clock::now();
  FBar->SetPosition(Value);
}

void TUpdateDepositionRun::TPacedBar::SetPosition(int Value) {
  // Waiting runs, a hidden bar and a new count (a position going back)
  // move at once.
  const bool paced = !FOwner.FWaitForUI && !FOwner.weak_from_this().expired();
  // Position answers the held value if there is one, so going back is judged against the latest
  // position asked for, not the one on screen.
  if (!paced || !FBar->Visible() || Value < Position()) {
    ShowNow(Value);
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  const auto due = FLastMove + BarInterval;
  if (now >= due) {
    ShowNow(Value);
    return;
  }
  // Later positions overwrite the held one and share its timer: after a move at 0 ms, 20 set at
  // 100 ms and 30 at 400 ms give one move, to 30, at about 500 ms.
  FHeld = true;
  FHeldPosition = Value;
  if (FTimerArmed) return;
  FTimerArmed = true;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - now);
  QTimer::singleShot(static_cast<int>(wait.count()), [self = FOwner.weak_from_this()] {
    const std::shared_ptr<TUpdateDepositionRun> sink = self.lock();
    if (!sink) return;
    sink->FBar.FTimerArmed = false;
    sink->FBar.Show();
  });
}

void TUpdateDepositionRun::TPacedBar::SetVisible(bool Value) {
  // A hidden bar has nothing to catch up with.
  if (!Value) FHeld = false;
  FBar->SetVisible(Value);
}

void TUpdateDepositionRun::TPacedBar::Show() {
  if (FHeld) ShowNow(FHeldPosition);
}

void TUpdateDepositionRun::InitialiseProgress(int Step, int Min, int Max) {
  const bool ui = Platform().IsUIThread();
  // On the UI thread Posts is false too, but the count is then shown directly below.
  if (!ui && !Posts()) {
    FUI.InitialiseProgress(Step, Min, Max);
    return;
  }
  const uint32_t count = FUI.StartCount(Min, Max);
  if (ui) FUI.ShowCount(count);
  // Queued after any pick-up of a position from before the count, so the
  // bar ends at the count's own position.
  Platform().Queue([self = weak_from_this(), count] {
    if (const std::shared_ptr<TUpdateDepositionRun> sink = self.lock()) sink->FUI.ShowCount(count);
  });
}

void TUpdateDepositionRun::TReporter::InitialiseProgress(int Step, int Min, int Max) {
  // A new number makes any ShowCount still queued for an earlier count stale.
  ++FCounts;
  TUpdateUIThread::InitialiseProgress(Step, Min, Max);
}

void TUpdateDepositionRun::TReporter::FinaliseProgress() {
  ++FCounts;
  TUpdateUIThread::FinaliseProgress();
}

uint32_t TUpdateDepositionRun::TReporter::StartCount(int Min, int Max) {
  FMin = Min;
  FMax = Max;
  FProgress = Min;
  return ++FCounts;
}

void TUpdateDepositionRun::TReporter::ShowCount(uint32_t Count) {
  // If count 3 is still queued when count 4 starts, 3 no longer matches and the bar is left to
  // count 4.
  if (Count != FCounts || !ProgressBar) return;
  const int64_t position = BarPosition(FProgress.load(std::memory_order_relaxed));
  ProgressBar->SetMin(0);
  ProgressBar->SetMax(100);
  ProgressBar->SetPosition(static_cast<int>(position));
  ProgressBar->SetVisible(true);
}

void TUpdateDepositionRun::UpdateStatus(const QString& Text) {
  if (!Posts()) {
    FUI.UpdateStatus(Text);
    return;
  }
  Platform().Queue([self = weak_from_this(), Text] {
    if (const std::shared_ptr<TUpdateDepositionRun> sink = self.lock()) sink->FUI.UpdateStatus(Text);
  });
}

void TUpdateDepositionRun::UpdateViews() {
  const TUpdateGLProc updateGL = GetUpdateGL();
  if (!DoRenderViews || !updateGL) return;
  // Capturing updateGL by reference holds only because the worker waits here until the procedure
  // has run.
  Platform().Synchronize([this, &updateGL] {
    DoRenderViews(updateGL);
    Platform().ProcessMessages();
  });
}

void TUpdateDepositionRun::UpdateSummary() {
  if (DoUpdateSummary) Platform().Synchronize(DoUpdateSummary);
}
