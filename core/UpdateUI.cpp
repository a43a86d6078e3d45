#include "core/UpdateUI.h"

#include <algorithm>

#include "core/Platform.h"
#include "core/SysUtils.h"

TUpdateUI::TUpdateUI(IProgressBar* AProgressBar, TSetStatusProc ASetStatus, TRenderProc ARenderProc)
    : FRenderProc(std::move(ARenderProc)), ProgressBar(AProgressBar), SetStatus(std::move(ASetStatus)) {}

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

void TUpdateUI::SetProgress(int64_t AProgress) {
  if (AProgress == FProgress.load(std::memory_order_relaxed)) return;
  int idle = 0;
  if (!Updating.compare_exchange_strong(idle, 1)) return;
  struct TRelease {
    std::atomic<int>& Flag;
    ~TRelease() { Flag.fetch_sub(1); }
  } release{Updating};
  FProgress.store(static_cast<int32_t>(AProgress), std::memory_order_relaxed);
  const int64_t lo = FMin.load(), hi = FMax.load();
  int64_t position;
  if (hi == lo)
    position = AProgress >= hi ? 100 : 0;  // an empty range shows full or empty
  else
    position = (AProgress - lo) * 100 / (hi - lo);
  SetProgressPosition(position);
}

void TUpdateUI::SetProgressPosition(int64_t Position) {
  if (!ProgressBar) return;
  if (ProgressBar->Position() < 0 || ProgressBar->Position() != Position) {
    ProgressBar->SetPosition(static_cast<int>(Position));
    Platform().ProcessMessages();
  }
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
  if (!ProgressBar) return;
  ProgressBar->SetVisible(false);
  ProgressBar->SetPosition(ProgressBar->Min());
  ProgressBar->SetStyle(pbstNormal);
}

void TUpdateUI::InitialiseProgress(int, int Min, int Max) {
  FMin = Min;
  FMax = Max;
  FProgress = Min;
  if (ProgressBar) {
    ProgressBar->SetMin(0);
    ProgressBar->SetMax(100);
    ProgressBar->SetPosition(0);
    ProgressBar->SetVisible(true);
  }
  Platform().ProcessMessages();
}

void TUpdateUI::Render() {
  if (FRenderProc) FRenderProc();
}

void TUpdateUI::StepProgress() { SetProgress(static_cast<int64_t>(FProgress.load()) + 1); }

void TUpdateUIThread::SetProgressPosition(int64_t Position) {
  Platform().Synchronize([&] { TUpdateUI::SetProgressPosition(Position); });
}

void TUpdateUIThread::UpdateStatus(const QString& Text) {
  Platform().Synchronize([&] { TUpdateUI::UpdateStatus(Text); });
}

void TUpdateUIThread::SetProgressStyle(TProgressBarStyle Style) {
  Platform().Synchronize([&] { TUpdateUI::SetProgressStyle(Style); });
}

void TUpdateUIThread::ClearStatus() {
  Platform().Synchronize([&] { TUpdateUI::ClearStatus(); });
}

void TUpdateUIThread::FinaliseProgress() {
  Platform().Synchronize([&] { TUpdateUI::FinaliseProgress(); });
}

void TUpdateUIThread::InitialiseProgress(int Step, int Min, int Max) {
  Platform().Synchronize([&] { TUpdateUI::InitialiseProgress(Step, Min, Max); });
}

void TUpdateUIThread::Render() {
  Platform().Synchronize([&] { TUpdateUI::Render(); });
}

void TUpdateUIThread::StepProgress() {
  Platform().Synchronize([&] { TUpdateUI::StepProgress(); });
}
