// Progress of work over a known count of steps (rows, bytes), reported only
// when the shown percentage changes: a million rows make a hundred reports,
// not a million, each of which may repaint the window. The work's cancel
// flag is looked at on the way.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/Exceptions.h"
#include "core/IUpdateUI.h"

class TPercentProgress {
 public:
  // Values run from 0 to Total (the reporter's range, set by the caller);
  // either pointer may be null.
  TPercentProgress(const IUpdateUIPtr& AUpdateUI, int64_t ATotal, const std::atomic<bool>* ACancel)
      : FUpdateUI(AUpdateUI.get()), FTotal(ATotal > 0 ? ATotal : 1), FCancel(ACancel) {}

  // Hands Value to the reporter when its percentage of Total is not the last
  // one handed over.
  void Report(int64_t Value) {
    if (!FUpdateUI) return;
    const int64_t percent = Value * 100 / FTotal;
    if (percent == FShown) return;
    FShown = percent;
    FUpdateUI->SetProgress(Value);
  }
  bool Cancelled() const { return FCancel && FCancel->load(std::memory_order_relaxed); }
  // Raises ECancelled once the work was cancelled; the caller undoes what it
  // did on the way out.
  void CheckCancel() const {
    if (Cancelled()) throw ECancelled(QStringLiteral("The operation was cancelled."));
  }

 private:
  IUpdateUI* FUpdateUI;
  int64_t FTotal;
  const std::atomic<bool>* FCancel;
  int64_t FShown = -1;
};
