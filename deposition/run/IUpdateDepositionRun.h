// The progress sink of a deposition run: the progress contract with the
// run's two refresh steps, the views and the summary (UpdateDepositionRun.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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
  // As Update, told which nodes the run wrote since its last update (since
  // it began, at the first; numbers in the surface's node list, repeats
  // allowed): every node it changed. Null when it cannot say.
  virtual void UpdateWritten(const std::vector<int32_t>* Written) {
    (void)Written;
    Update();
  }
};

using IUpdateDepositionRunPtr = std::shared_ptr<IUpdateDepositionRun>;

