// The progress sink of a deposition run: the progress contract with the
// run's two refresh steps, the views and the summary (UpdateDepositionRun.h).
#pragma once

#include <functional>
#include <memory>

#include "core/IUpdateUI.h"

// The run's procedure that readies its data for drawing (UI thread).
using TUpdateGLProc = std::function<void()>;
using TRenderViewsProc = std::function<void(const TUpdateGLProc& UpdateGL)>;
using TUpdateSummaryProc = std::function<void()>;

class IUpdateDepositionRun : public IUpdateUI {
 public:
  virtual TUpdateGLProc GetUpdateGL() = 0;
  virtual void SetUpdateGL(TUpdateGLProc Value) = 0;
  // The views, then the summary.
  virtual void Update() = 0;
};

using IUpdateDepositionRunPtr = std::shared_ptr<IUpdateDepositionRun>;

