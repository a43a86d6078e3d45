/*
 * Holds one operation's stop flag at a time and carries the user's answer to it. Binding and
 * unbinding change the flag, its texts and a binding number together under the mutex. Confirm asks
 * with the mutex released and compares numbers afterwards, while Cancel polls the flag without
 * locking.
 */
#include "core/CancelOp.h"

#include "core/Platform.h"

TCancelOp CancelOp;

void TCancelOp::Initialise(std::atomic<bool>* ACancel, const QString& ACancelText, const QString& AFinishedText) {
  std::lock_guard lock(FMutex);
  ++FBinding;
  if (ACancel) {
    ACancel->store(false);
    FCancelText = ACancelText;
    FFinishedText = AFinishedText.isEmpty() ? QStringLiteral("The work had already finished.") : AFinishedText;
  } else {
    FCancelText.clear();
    FFinishedText.clear();
  }
  FCancel.store(ACancel);
}

void TCancelOp::Finalise(const std::atomic<bool>* Flag) {
  std::lock_guard lock(FMutex);
  if (!Flag || FCancel.load() != Flag) return;
  ++FBinding;
  FCancelText.clear();
  FFinishedText.clear();
  FCancel.store(nullptr);
}

void TCancelOp::Confirm() {
  QString text, finished;
  unsigned binding;
  {
    std::lock_guard lock(FMutex);
    if (!FCancel.load()) return;
    text = FCancelText;
    finished = FFinishedText;
    // The number identifies the operation better than the flag's address, which a later operation
    // may reuse. Asked under binding 5 and ended as 6, the answer no longer matches.
    binding = FBinding;
  }
  const bool yes = MessageDlg(text, mtConfirmation, {mbYes, mbNo}, mbNo) == mrYes;
  bool ended = false;
  {
    // The operation may have ended while the question was open; its flag is
    // only touched while it is still the one bound.
    std::lock_guard lock(FMutex);
    if (binding == FBinding) {
      if (std::atomic<bool>* flag = FCancel.load()) flag->store(yes);
    } else {
      ended = true;
    }
  }
  if (ended && yes) MessageDlg(finished, mtInformation, {mbOK});
}

bool TCancelOp::Cancel() const {
  const std::atomic<bool>* flag = FCancel.load();
  return flag && flag->load(std::memory_order_relaxed);
}

QString TCancelOp::CancelText() const {
  std::lock_guard lock(FMutex);
  return FCancelText;
}
