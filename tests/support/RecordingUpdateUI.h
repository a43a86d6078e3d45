// A progress reporter that records what long operations tell it.
#pragma once

#include <QStringList>
#include <functional>
#include <vector>

#include "core/IUpdateUI.h"

class TRecordingUpdateUI final : public IUpdateUI {
 public:
  void ClearStatus() override {}
  void Finalise() override { ++Finalised; }
  void Initialise(const QString& StatusText, int, int AMax) override {
    Initialised << StatusText;
    InitialisedMax.push_back(AMax);
  }
  void InitialiseProgress(int, int, int AMax) override { Max = AMax; }
  uint16_t Percent(float, float) override { return 0; }
  void Render() override {}
  void StepProgress() override { ++Steps; }
  int64_t GetProgress() override { return Progress.empty() ? 0 : Progress.back(); }
  void SetProgress(int64_t AProgress) override {
    Progress.push_back(AProgress);
    if (OnProgress) OnProgress(AProgress);
  }
  void SetProgressStyle(TProgressBarStyle) override {}
  TRenderProc GetRenderProc() override { return {}; }
  void SetRenderProc(TRenderProc) override {}
  void UpdateStatus(const QString& Text) override { Status << Text; }

  QStringList Initialised;
  std::vector<int> InitialisedMax;  // the range's end given with each Initialise
  int64_t Steps = 0;
  QStringList Status;
  std::vector<int64_t> Progress;
  int Finalised = 0;
  int Max = 0;
  // Told each progress after it was recorded (a test cancels the work there).
  std::function<void(int64_t)> OnProgress;
};
