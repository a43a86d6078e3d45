#include "deposition/run/UpdateDepositionRun.h"

#include <QTimer>
#include <utility>

#include "core/Platform.h"

TUpdateDepositionRun::TUpdateDepositionRun(IProgressBar* AProgressBar, TSetStatusProc ASetStatus,
                                           TUpdateSummaryProc AUpdateSummary, TRenderViewsProc ARenderViews)
    : FUI(AProgressBar, std::move(ASetStatus), nullptr),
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

void TUpdateDepositionRun::SetCaptureViews(std::function<void()> Value) {
  std::lock_guard lock(FMutex);
  DoCaptureViews = std::move(Value);
}

bool TUpdateDepositionRun::Posts() {
  return !FWaitForUI && !weak_from_this().expired() && !Platform().IsUIThread();
}

void TUpdateDepositionRun::Update() {
  std::function<void()> capture;
  {
    std::lock_guard lock(FMutex);
    capture = DoCaptureViews;
  }
  if (capture) capture();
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
  if (!FRequested || FTimerArmed) return;
  const auto now = std::chrono::steady_clock::now();
  const auto due = FLastRefresh + RefreshInterval;
  if (FLastRefresh == std::chrono::steady_clock::time_point{} || now >= due) {
    Refresh();
    return;
  }
  FTimerArmed = true;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - now);
  QTimer::singleShot(static_cast<int>(wait.count()), [self = weak_from_this()] {
    const std::shared_ptr<TUpdateDepositionRun> sink = self.lock();
    if (!sink) return;
    sink->FTimerArmed = false;
    if (sink->FRequested) sink->Refresh();
  });
}

void TUpdateDepositionRun::Refresh() {
  // Cleared first: a capture made from here on asks again.
  FRequested = false;
  const TUpdateGLProc updateGL = GetUpdateGL();
  if (DoRenderViews && updateGL) DoRenderViews(updateGL);
  if (DoUpdateSummary) DoUpdateSummary();
  FLastRefresh = std::chrono::steady_clock::now();
}

void TUpdateDepositionRun::Finalise() {
  FUI.Finalise();
  if (FRequested && Platform().IsUIThread()) Refresh();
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
  Platform().Synchronize([this, &updateGL] {
    DoRenderViews(updateGL);
    Platform().ProcessMessages();
  });
}

void TUpdateDepositionRun::UpdateSummary() {
  if (DoUpdateSummary) Platform().Synchronize(DoUpdateSummary);
}
