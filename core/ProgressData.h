// Lighter progress reporters: TProgressData over a progress bar and a status
// panel, and the callback bundle TUIStatusProgress.
#pragma once

#include <QString>
#include <functional>

#include "core/UIControls.h"

using TNotifyEvent = std::function<void(void* Sender)>;
using TUpdateBoolean = std::function<void(bool)>;

class TProgressData {
 public:
  TProgressData(IProgressBar* AProgressBar, bool Visible);
  TProgressData(int Min, int Max, IProgressBar* ProgressBar, IStatusPanel* StatusPanel);
  TProgressData(IProgressBar* AProgressBar, IStatusPanel* AStatusPanel, TNotifyEvent NotifyEvent,
                bool ProgressBarVisible);
  // Hides the bar at its minimum and clears the panel.
  ~TProgressData();
  TProgressData(const TProgressData&) = delete;
  TProgressData& operator=(const TProgressData&) = delete;

  void Initialise(int Step, int Min, int Max);
  void Initialise(int Step, int Min, int Max, const QString& Text);
  // Moves the bar forward only; values outside the range or not above the
  // last one are ignored.
  void SetProgress(int Progress);
  int Progress() const { return FProgress; }
  void StepIt() { SetProgress(FProgress + FProgressStep); }
  void SetMarquee(const QString& Text);
  void CancelMarquee();
  // Bar back to its minimum (it stays visible), panel cleared.
  void Finalise();
  void ClearStatusText();
  void SetStatusText(const QString& Text);
  void SetProgressVisible(bool Visible);
  void SetNotifyEvent(void* Sender);

  int ProgressMin() const { return FProgressMin; }
  int ProgressMax() const { return FProgressMax; }

  // Each does nothing when the object is null.
  static void ClearStatusText(TProgressData* P);
  static void Finalise(TProgressData* P);
  static void Initialise(int Step, int Min, int Max, TProgressData* P);
  static void Initialise(int Step, int Min, int Max, const QString& Text, TProgressData* P);
  static void SetMax(int Max, TProgressData* P);
  static void SetProgress(int Progress, TProgressData* P);
  static void StepIt(TProgressData* P);

 private:
  IProgressBar* FProgressBar = nullptr;
  int FProgress = 0;
  TNotifyEvent FNotifyEvent;
  int FProgressMin = 0;
  int FProgressMax = 0;
  int FProgressStep = 1;
  IStatusPanel* FStatusPanel = nullptr;
};

// Six callbacks over a form's status bar, progress bar and working state.
class TUIStatusProgress {
 public:
  std::function<void(int)> OnUpdateProgress;
  std::function<void(const QString&)> OnUpdateStatus;
  std::function<void()> OnInitialiseProgress;
  std::function<void()> OnFinaliseProgress;
  std::function<void()> OnFinaliseStatus;
  TUpdateBoolean OnSetWorking;

  void Initialise(const QString& StatusMessage);
  void InitialiseStatus() { SetStatus(QString()); }
  void InitialiseProgress();
  void Finalise();
  void FinaliseProgress();
  void FinaliseStatus();
  void SetProgress(int Value);
  void SetStatus(const QString& Value);
  void SetWorking(bool Value);
};
