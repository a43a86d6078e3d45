#include "core/UpdateUI.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

#include "core/Parallel.h"
#include "core/Platform.h"
#include "core/SysUtils.h"

TUpdateUI::TUpdateUI(IProgressBar* AProgressBar, TSetStatusProc ASetStatus, TRenderProc ARenderProc)
    : ProgressBar(AProgressBar),
      SetStatus(std::move(ASetStatus)),
      FRenderProc(std::move(ARenderProc)),
      FPending(std::make_shared<TPendingPosition>()) {
  FPending->Bar = AProgressBar;
}

TUpdateUI::~TUpdateUI() {
  // A pick-up still queued finds no bar; one running now finishes first.
  std::lock_guard lock(FPending->Mutex);
  FPending->Bar = nullptr;
  FPending->Pending = false;
}

void TUpdateUI::TPendingPosition::Apply(const std::shared_ptr<TPendingPosition>& Self) {
  TPendingPosition& self = *Self;
  std::lock_guard lock(self.Mutex);
  self.Queued = false;
  if (!self.Bar || !self.Pending) return;
  const TClock::time_point now = TClock::now();
  if (now < self.NextMove && self.Position < self.Bar->Max()) {
    // Shown when its time comes, unless a later position comes first; the
    // full bar always shows at once.
    if (!self.TimerArmed && QCoreApplication::instance()) {
      self.TimerArmed = true;
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(self.NextMove - now);
      QTimer::singleShot(static_cast<int>(wait.count()), [Self] {
        {
          std::lock_guard again(Self->Mutex);
          Self->TimerArmed = false;
        }
        Apply(Self);
      });
    }
    return;
  }
  self.Pending = false;
  if (self.Bar->Position() < 0 || self.Bar->Position() != self.Position) {
    self.Bar->SetPosition(static_cast<int>(self.Position));
    self.Moved(now);
  }
}

void TUpdateUI::TPendingPosition::Moved(TClock::time_point Start) {
  constexpr auto Cheap = std::chrono::milliseconds(2);
  constexpr auto Longest = std::chrono::milliseconds(500);
  const TClock::time_point end = TClock::now();
  const auto took = end - Start;
  NextMove = took < Cheap ? end : end + std::min<TClock::duration>(19 * took, Longest);
}

void TUpdateUI::TPendingPosition::Drop() {
  std::lock_guard lock(Mutex);
  Pending = false;
}

TRenderProc TUpdateUI::GetRenderProc() {
  std::lock_guard lock(FRenderMutex);
  return FRenderProc;
}

void TUpdateUI::SetRenderProc(TRenderProc Value) {
  {
    std::lock_guard lock(FRenderMutex);
    std::swap(FRenderProc, Value);
  }
  // The old procedure is released here, outside the lock.
}

void TUpdateUI::Initialise(const QString& StatusText, int Min, int Max) {
  UpdateStatus(StatusText);
  InitialiseProgress(1, Min, Max);
}

void TUpdateUI::Finalise() {
  ClearStatus();
  FinaliseProgress();
}

uint16_t TUpdateUI::Percent(float Value, float FinalValue) {
  if (!(FinalValue > 0)) return Value > 0 ? 100 : 0;
  const double p = static_cast<double>(Value) / FinalValue * 100;
  return static_cast<uint16_t>(std::clamp<int64_t>(Round(p), 0, 100));
}

int64_t TUpdateUI::BarPosition(int64_t AProgress) const {
  const int64_t lo = FMin.load(), hi = FMax.load();
  if (hi == lo) return AProgress >= hi ? 100 : 0;  // an empty range shows full or empty
  return (AProgress - lo) * 100 / (hi - lo);
}

namespace UpdateUIGuard {
// Releases the guard of SetProgress, also when showing the progress raises.
struct TRelease {
  std::atomic<int>& Flag;
  ~TRelease() { Flag.fetch_sub(1); }
};
}  // namespace UpdateUIGuard

void TUpdateUI::SetProgress(int64_t AProgress) {
  if (AProgress == FProgress.load(std::memory_order_relaxed)) return;
  int idle = 0;
  if (!Updating.compare_exchange_strong(idle, 1)) return;
  UpdateUIGuard::TRelease release{Updating};
  FProgress.store(static_cast<int32_t>(AProgress), std::memory_order_relaxed);
  ShowProgress(AProgress);
}

void TUpdateUI::StepProgress() {
  const int64_t progress = static_cast<int64_t>(FProgress.fetch_add(1, std::memory_order_relaxed)) + 1;
  int idle = 0;
  if (!Updating.compare_exchange_strong(idle, 1)) return;
  UpdateUIGuard::TRelease release{Updating};
  ShowProgress(progress);
}

// Runs under the guard. Widgets belong to the UI thread, and the UI thread
// may be waiting for the caller (a parallel loop it started), so a worker
// never waits for it: it leaves the position, and queues one pick-up when
// none is outstanding.
void TUpdateUI::ShowProgress(int64_t AProgress) {
  const int64_t position = BarPosition(AProgress);
  if (Platform().IsUIThread()) {
    FPending->Drop();
    SetProgressPosition(position);
    return;
  }
  if (!ProgressBar) return;
  bool queue = false;
  {
    std::lock_guard lock(FPending->Mutex);
    FPending->Position = position;
    FPending->Pending = true;
    queue = !FPending->Queued;
    FPending->Queued = true;
  }
  if (queue) Platform().Queue([pending = FPending] { TPendingPosition::Apply(pending); });
}

void TUpdateUI::SetProgressPosition(int64_t Position) {
  if (!ProgressBar) return;
  if (ProgressBar->Position() >= 0 && ProgressBar->Position() == Position) return;
  // Work on the UI thread: a position held back is shown by a later report
  // once the bar's pace allows.
  // The full bar always shows: the work's end is worth a repaint.
  const TPendingPosition::TClock::time_point now = TPendingPosition::TClock::now();
  if (now < FPending->NextMove && Position < ProgressBar->Max()) return;
  ProgressBar->SetPosition(static_cast<int>(Position));
  Platform().ProcessMessages();
  FPending->Moved(now);
}

void TUpdateUI::UpdateStatus(const QString& Text) {
  if (!SetStatus) return;
  SetStatus(Text);
  Platform().ProcessMessages();
}

void TUpdateUI::SetProgressStyle(TProgressBarStyle Style) {
  if (!ProgressBar) return;
  ProgressBar->SetStyle(Style);
  ProgressBar->SetVisible(true);
}

void TUpdateUI::ClearStatus() {
  if (SetStatus) SetStatus(QString());
}

void TUpdateUI::FinaliseProgress() {
  FPending->Drop();
  if (!ProgressBar) return;
  ProgressBar->SetVisible(false);
  ProgressBar->SetPosition(ProgressBar->Min());
  ProgressBar->SetStyle(pbstNormal);
}

void TUpdateUI::InitialiseProgress(int, int Min, int Max) {
  FMin = Min;
  FMax = Max;
  FProgress = Min;
  FPending->Drop();
  if (ProgressBar) {
    ProgressBar->SetMin(0);
    ProgressBar->SetMax(100);
    ProgressBar->SetPosition(0);
    ProgressBar->SetVisible(true);
  }
  Platform().ProcessMessages();
}

void TUpdateUI::Render() {
  const TRenderProc render = GetRenderProc();
  if (render) render();
}

void TUpdateUIThread::OnUIThread(const std::function<void()>& Proc) {
  IPlatform& platform = Platform();
  if (platform.IsUIThread())
    Proc();
  else if (!DeferToUIThread(Proc))
    platform.Synchronize(Proc);
}

void TUpdateUIThread::SetProgressPosition(int64_t Position) {
  OnUIThread([this, Position] { TUpdateUI::SetProgressPosition(Position); });
}

void TUpdateUIThread::UpdateStatus(const QString& Text) {
  OnUIThread([this, Text] { TUpdateUI::UpdateStatus(Text); });
}

void TUpdateUIThread::SetProgressStyle(TProgressBarStyle Style) {
  OnUIThread([this, Style] { TUpdateUI::SetProgressStyle(Style); });
}

void TUpdateUIThread::ClearStatus() {
  OnUIThread([this] { TUpdateUI::ClearStatus(); });
}

void TUpdateUIThread::FinaliseProgress() {
  OnUIThread([this] { TUpdateUI::FinaliseProgress(); });
}

void TUpdateUIThread::InitialiseProgress(int Step, int Min, int Max) {
  OnUIThread([this, Step, Min, Max] { TUpdateUI::InitialiseProgress(Step, Min, Max); });
}

void TUpdateUIThread::Render() {
  OnUIThread([this] { TUpdateUI::Render(); });
}
