#include "core/CancelOp.h"

#include "core/Platform.h"

TCancelOp CancelOp;

void TCancelOp::Initialise(std::atomic<bool>* ACancel, const QString& ACancelText) {
  std::lock_guard lock(FMutex);
  ++FBinding;
  if (ACancel) {
    ACancel->store(false);
    FCancelText = ACancelText;
  } else {
    FCancelText.clear();
  }
  FCancel.store(ACancel);
}

void TCancelOp::Confirm() {
  QString text;
  unsigned binding;
  {
    std::lock_guard lock(FMutex);
    if (!FCancel.load()) return;
    text = FCancelText;
    binding = FBinding;
  }
  const bool yes = MessageDlg(text, mtConfirmation, {mbYes, mbNo}, mbNo) == mrYes;
  // The operation may have finished while the question was open; its flag is
  // only touched while it is still the one bound.
  std::lock_guard lock(FMutex);
  if (binding != FBinding) return;
  if (std::atomic<bool>* flag = FCancel.load()) flag->store(yes);
}

bool TCancelOp::Cancel() const {
  const std::atomic<bool>* flag = FCancel.load();
  return flag && flag->load(std::memory_order_relaxed);
}

QString TCancelOp::CancelText() const {
  std::lock_guard lock(FMutex);
  return FCancelText;
}
