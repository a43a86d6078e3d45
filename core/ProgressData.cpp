/*
 * Maps a caller's own range of values onto a bar that runs from 0 to 100, and sends texts to a
 * status panel. Bar and panel are plain pointers that must outlive the object, because its
 * destructor still resets them; a null one is skipped. Initialise sets the range and the step,
 * after which SetProgress and StepIt move the value forward. The callback bundle at the end holds
 * no progress state and passes a call on only when its callback is set.
 */
#include "core/ProgressData.h"

#include <algorithm>

#include "core/SysUtils.h"

IStatusPanel* GlobalStatusPanel = nullptr;

TProgressData::TProgressData(IProgressBar* AProgressBar, bool Visible) : FProgressBar(AProgressBar) {
  if (FProgressBar) {
    FProgressBar->SetMin(0);
    FProgressBar->SetMax(100);
    FProgressBar->SetVisible(Visible);
  }
}

TProgressData::TProgressData(int Min, int Max, IProgressBar* ProgressBar, IStatusPanel* StatusPanel)
    : TProgressData(ProgressBar, true) {
  FStatusPanel = StatusPanel;
  Initialise(1, Min, Max);
}

TProgressData::TProgressData(IProgressBar* AProgressBar, IStatusPanel* AStatusPanel, TNotifyEvent NotifyEvent,
                             bool ProgressBarVisible)
    : TProgressData(AProgressBar, ProgressBarVisible) {
  // The range stays 0 to 0 here, so SetProgress ignores every value until Initialise has run.
  FStatusPanel = AStatusPanel;
  FNotifyEvent = std::move(NotifyEvent);
}

TProgressData::~TProgressData() {
  if (FProgressBar) {
    FProgressBar->SetVisible(false);
    FProgressBar->SetStyle(pbstNormal);
    FProgressBar->SetPosition(FProgressBar->Min());
  }
  if (FStatusPanel) FStatusPanel->SetText(QString());
}

void TProgressData::Initialise(int Step, int Min, int Max) {
  // Ends given in reverse are put in order: 10 and 0 become the range 0 to 10.
  FProgressMax = std::max(Min, Max);
  FProgressMin = std::min(Min, Max);
  FProgressStep = Step;
  FProgress = FProgressMin;
  if (FProgressBar) {
    // Ends a marquee that may still be running, so that the position shows again.
    FProgressBar->SetStyle(pbstNormal);
    FProgressBar->SetMin(0);
    FProgressBar->SetMax(100);
    FProgressBar->SetPosition(0);
    FProgressBar->SetVisible(true);
  }
}

void TProgressData::Initialise(int Step, int Min, int Max, const QString& Text) {
  SetStatusText(Text);
  Initialise(Step, Min, Max);
}

void TProgressData::SetProgress(int Progress) {
  // An empty range has no ratio to show and would divide by zero below. Without a bar the value
  // itself does not advance either, so Progress() stays at the minimum.
  if (!FProgressBar || FProgressMin >= FProgressMax) return;
  // A step past the end is dropped, not cut to the maximum: with the range 0 to 10 and a step of
  // 4, StepIt reaches 4 and 8 and then stays at 8.
  if (Progress < FProgressMin || Progress > FProgressMax || Progress <= FProgress) return;
  FProgress = Progress;
  const double ratio = static_cast<double>(Progress - FProgressMin) / (static_cast<double>(FProgressMax) - FProgressMin);
  // In the range 20 to 60 the value 30 gives 10 / 40 = 0.25 and so position 25.
  const int position = static_cast<int>(Round(ratio * 100));
  // The range may have grown since the last move. At 50 of 100, raising the maximum to 200 makes
  // the value 60 worth only 30; the bar then waits at 50 instead of jumping back.
  if (FProgressBar->Position() < position) FProgressBar->SetPosition(position);
}

void TProgressData::SetMarquee(const QString& Text) {
  if (FProgressBar) FProgressBar->SetStyle(pbstMarquee);
  SetStatusText(Text);
}

void TProgressData::CancelMarquee() {
  if (FProgressBar) FProgressBar->SetStyle(pbstNormal);
  ClearStatusText();
}

void TProgressData::Finalise() {
  if (FProgressBar) {
    FProgressBar->SetStyle(pbstNormal);
    // FProgress keeps its last value, so a new run from the minimum needs Initialise first.
    FProgressBar->SetPosition(FProgressBar->Min());
  }
  ClearStatusText();
}

void TProgressData::ClearStatusText() { SetStatusText(QString()); }

void TProgressData::SetStatusText(const QString& Text) {
  if (FStatusPanel) FStatusPanel->SetText(Text);
}

void TProgressData::SetProgressVisible(bool Visible) {
  if (FProgressBar) FProgressBar->SetVisible(Visible);
}

void TProgressData::SetNotifyEvent(void* Sender) {
  if (FNotifyEvent) FNotifyEvent(Sender);
}

void TProgressData::ClearStatusText(TProgressData* P) {
  if (P) P->ClearStatusText();
}
void TProgressData::Finalise(TProgressData* P) {
  if (P) P->Finalise();
}
void TProgressData::Initialise(int Step, int Min, int Max, TProgressData* P) {
  if (P) P->Initialise(Step, Min, Max);
}
void TProgressData::Initialise(int Step, int Min, int Max, const QString& Text, TProgressData* P) {
  if (P) P->Initialise(Step, Min, Max, Text);
}
void TProgressData::SetMax(int Max, TProgressData* P) {
  if (P) P->FProgressMax = Max;
}
void TProgressData::SetProgress(int Progress, TProgressData* P) {
  if (P) P->SetProgress(Progress);
}
void TProgressData::StepIt(TProgressData* P) {
  if (P) P->StepIt();
}

void TUIStatusProgress::Initialise(const QString& StatusMessage) {
  InitialiseProgress();
  SetStatus(StatusMessage);
}

void TUIStatusProgress::InitialiseProgress() {
  if (OnInitialiseProgress) OnInitialiseProgress();
}

void TUIStatusProgress::Finalise() {
  FinaliseProgress();
  FinaliseStatus();
}

void TUIStatusProgress::FinaliseProgress() {
  if (OnFinaliseProgress) OnFinaliseProgress();
}

void TUIStatusProgress::FinaliseStatus() {
  if (OnFinaliseStatus) OnFinaliseStatus();
}

void TUIStatusProgress::SetProgress(int Value) {
  if (OnUpdateProgress) OnUpdateProgress(Value);
}

void TUIStatusProgress::SetStatus(const QString& Value) {
  if (OnUpdateStatus) OnUpdateStatus(Value);
}

void TUIStatusProgress::SetWorking(bool Value) {
  if (OnSetWorking) OnSetWorking(Value);
}
