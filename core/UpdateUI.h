// Progress reporters: TUpdateUI for work on the UI thread, TUpdateUIThread
// for work on worker threads (display changes run on the UI thread).
#pragma once

#include <atomic>

#include "core/IUpdateUI.h"

using TSetStatusProc = std::function<void(const QString&)>;

class TUpdateUI : public IUpdateUI {
 public:
  // The bar is not owned and may be null, as may either procedure.
  TUpdateUI(IProgressBar* AProgressBar, TSetStatusProc ASetStatus, TRenderProc ARenderProc);

  void Initialise(const QString& StatusText, int Min, int Max) override;
  void Finalise() override;
  uint16_t Percent(float Value, float FinalValue) override;
  int64_t GetProgress() override { return FProgress.load(std::memory_order_relaxed); }
  TRenderProc GetRenderProc() override { return FRenderProc; }
  void SetRenderProc(TRenderProc Value) override { FRenderProc = std::move(Value); }

  // Drops the update when another one is being applied (parallel loops).
  void SetProgress(int64_t AProgress) override;
  virtual void SetProgressPosition(int64_t Position);
  void UpdateStatus(const QString& Text) override;
  void SetProgressStyle(TProgressBarStyle Style) override;
  void ClearStatus() override;
  virtual void FinaliseProgress();
  void InitialiseProgress(int Step, int Min, int Max) override;
  void Render() override;
  void StepProgress() override;

 protected:
  std::atomic<int> FMin{0};
  std::atomic<int> FMax{100};
  std::atomic<int32_t> FProgress{0};
  TRenderProc FRenderProc;
  IProgressBar* ProgressBar;
  TSetStatusProc SetStatus;
  std::atomic<int> Updating{0};
};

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
  void StepProgress() override;
};
