// The progress sink of a deposition run. The run works on a pool task, but
// its progress bar, status text, views and result summary belong to the UI
// thread: every display change is made there while the worker waits
// (TUpdateUIThread), and Update adds the run's two refresh steps, the views
// (the run's update-GL procedure handed to the main window's render-views
// procedure, then pending window messages handled so the view repaints
// before the worker goes on) and the summary (result grid, summary frame,
// run image and video frame).
//
// The render-views and update-summary procedures run on the UI thread and
// read the model while the worker is blocked in the synchronised call, so
// they see the run between two sequences or raises.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "core/UpdateUI.h"
#include "deposition/run/IUpdateDepositionRun.h"

class TUpdateDepositionRun : public IUpdateDepositionRun {
 public:
  // The bar (not owned) and the procedures may each be null.
  TUpdateDepositionRun(IProgressBar* AProgressBar, TSetStatusProc ASetStatus, TUpdateSummaryProc AUpdateSummary,
                       TRenderViewsProc ARenderViews);

  TUpdateGLProc GetUpdateGL() override;
  void SetUpdateGL(TUpdateGLProc Value) override;
  void Update() override;
  // With a render-views procedure and an update-GL procedure: both on the
  // UI thread, then pending messages handled; the worker waits.
  void UpdateViews();
  // With an update-summary procedure: it runs on the UI thread; the worker
  // waits.
  void UpdateSummary();

  // --- IUpdateUI, as the thread reporter does it

  void ClearStatus() override { FUI.ClearStatus(); }
  void Finalise() override { FUI.Finalise(); }
  void Initialise(const QString& StatusText, int Min, int Max) override { FUI.Initialise(StatusText, Min, Max); }
  void InitialiseProgress(int Step, int Min, int Max) override { FUI.InitialiseProgress(Step, Min, Max); }
  uint16_t Percent(float Value, float FinalValue) override { return FUI.Percent(Value, FinalValue); }
  void Render() override { FUI.Render(); }
  void StepProgress() override { FUI.StepProgress(); }
  int64_t GetProgress() override { return FUI.GetProgress(); }
  void SetProgress(int64_t AProgress) override { FUI.SetProgress(AProgress); }
  void SetProgressStyle(TProgressBarStyle Style) override { FUI.SetProgressStyle(Style); }
  TRenderProc GetRenderProc() override { return FUI.GetRenderProc(); }
  void SetRenderProc(TRenderProc Value) override { FUI.SetRenderProc(std::move(Value)); }
  void UpdateStatus(const QString& Text) override { FUI.UpdateStatus(Text); }

 private:
  TUpdateUIThread FUI;
  std::mutex FMutex;
  TUpdateGLProc FUpdateGL;
  TRenderViewsProc DoRenderViews;
  TUpdateSummaryProc DoUpdateSummary;
};
