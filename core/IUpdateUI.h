// The progress and status reporting contract handed to long operations.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/UIControls.h"

using TRenderProc = std::function<void()>;

// Keeps a long operation apart from its display: all reporting members are pure virtual, so the
// operation depends on this interface and the implementer decides what appears on screen. Sharing
// it through IUpdateUIPtr lets caller and operation hold the same reporter, and a holder may have
// none.
class IUpdateUI {
 public:
  virtual ~IUpdateUI() = default;
  virtual void ClearStatus() = 0;
  virtual void Finalise() = 0;
  virtual void Initialise(const QString& StatusText, int Min, int Max) = 0;
  virtual void InitialiseProgress(int Step, int Min, int Max) = 0;
  virtual uint16_t Percent(float Value, float FinalValue) = 0;
  virtual void Render() = 0;
  virtual void StepProgress() = 0;
  virtual int64_t GetProgress() = 0;
  virtual void SetProgress(int64_t AProgress) = 0;
  virtual void SetProgressStyle(TProgressBarStyle Style) = 0;
  virtual TRenderProc GetRenderProc() = 0;
  virtual void SetRenderProc(TRenderProc Value) = 0;
  virtual void UpdateStatus(const QString& Text) = 0;
};

using IUpdateUIPtr = std::shared_ptr<IUpdateUI>;
