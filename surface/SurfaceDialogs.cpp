/*
 * Keeps the one dialog callback the whole program shares behind a mutex, so that one thread can
 * swap it while another asks through it.
 */
#include "surface/SurfaceDialogs.h"

#include <mutex>

#include "core/Platform.h"

namespace SurfaceDialogsDetail {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

TNodeSpacingAuditDialog& Installed() {
  static TNodeSpacingAuditDialog dialog;
  return dialog;
}

}  // namespace SurfaceDialogsDetail

TNodeSpacingAuditDialog SetNodeSpacingAuditDialog(TNodeSpacingAuditDialog Dialog) {
  const std::lock_guard lock(SurfaceDialogsDetail::Lock());
  return std::exchange(SurfaceDialogsDetail::Installed(), std::move(Dialog));
}

bool AskNodeSpacingAudit(const QString& Label, const QString& Caption, TNodeSpacingAuditAnswer& Answer) {
  TNodeSpacingAuditDialog dialog;
  {
    // The callback is copied under the lock and run after it is released, so a swap made while the
    // dialog is open neither waits for it nor destroys the callable in use.
    const std::lock_guard lock(SurfaceDialogsDetail::Lock());
    dialog = SurfaceDialogsDetail::Installed();
  }
  if (!dialog) return false;
  bool answered = false;
  Platform().Synchronize([&] { answered = dialog(Label, Caption, Answer); });
  return answered;
}
