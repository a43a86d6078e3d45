/*
 * Sends dialogs, clipboard access and UI-thread work through one process-wide platform pointer,
 * with a built-in headless implementation standing in while that pointer is null. The free
 * functions look the platform up afresh on each call, so installing another one takes effect from
 * the next call on. The start folder of file dialogs is kept apart from the platform, under its
 * own mutex, and survives a change of platform. The thread checks raise EVesk at once instead of
 * letting a wrong call hang or race.
 */
#include "core/Platform.h"

#include <unistd.h>

#include <QFileInfo>

#include <atomic>
#include <mutex>

#include "core/Exceptions.h"
#include "core/Parallel.h"

// The two enums number their values differently (mbYes is 0, mrYes is 6), so a cast cannot replace
// this table. A value outside the enum gives mrNone.
TModalResult ModalResultOf(TMsgDlgBtn Button) {
  switch (Button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrHelp;
    case mbClose: return mrClose;
  }
  return mrNone;
}

QString ButtonCaption(TMsgDlgBtn Button) {
  switch (Button) {
    case mbYes: return QStringLiteral("Yes");
    case mbNo: return QStringLiteral("No");
    case mbOK: return QStringLiteral("OK");
    case mbCancel: return QStringLiteral("Cancel");
    case mbAbort: return QStringLiteral("Abort");
    case mbRetry: return QStringLiteral("Retry");
    case mbIgnore: return QStringLiteral("Ignore");
    case mbAll: return QStringLiteral("All");
    case mbNoToAll: return QStringLiteral("No to All");
    case mbYesToAll: return QStringLiteral("Yes to All");
    case mbHelp: return QStringLiteral("Help");
    case mbClose: return QStringLiteral("Close");
  }
  return QString();
}

// A platform that does not override this, the headless one included, has no printing.
std::unique_ptr<IPrinter> IPlatform::Printer() { throw EVesk(QStringLiteral("No printer is available.")); }

namespace PlatformHeadless {

// The main thread is the one whose thread ID is the process ID, whichever
// thread first asks for the platform.
bool OnMainThread() {
  // Cached per thread, so the two system calls run once on each thread that asks.
  thread_local const bool onMain = gettid() == getpid();
  return onMain;
}

// Used before a real platform is installed (command-line tools, early
// start-up). Nobody can answer, so dialogs take the answer that commits to
// nothing (Cancel, then No, then the dialog's last custom button, as closing
// the window would) and UI-thread work runs in place, one piece at a time.
class THeadlessPlatform final : public IPlatform {
 public:
  // With {mbYes, mbNo} and default mbYes the answer is mrNo; DefaultButton counts only when
  // neither Cancel nor No is offered, as with {mbOK}.
  TModalResult MessageDlg(const QString&, TMsgDlgType, TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton) override {
    if (Buttons.Contains(mbCancel)) return mrCancel;
    if (Buttons.Contains(mbNo)) return mrNo;
    return ModalResultOf(DefaultButton);
  }
  TTaskDialogResult TaskDialog(const TTaskDialogParams& Params) override {
    TTaskDialogResult result;
    // DefaultResult plays no part. Custom buttons go before the remaining standard ones, whose
    // last is taken in enum order: {mbClose, mbOK} gives mrClose.
    if (Params.CommonButtons.Contains(mbCancel))
      result.Result = mrCancel;
    else if (Params.CommonButtons.Contains(mbNo))
      result.Result = mrNo;
    else if (!Params.Buttons.empty())
      result.Result = Params.Buttons.back().Result;
    else if (!Params.CommonButtons.Empty())
      result.Result = ModalResultOf(Params.CommonButtons.List().back());
    else
      result.Result = mrOk;
    result.VerificationChecked = Params.VerificationChecked;
    // Params.RadioIndex is 0 by default, so without radio buttons it must be replaced by -1 to
    // mean no choice.
    result.RadioIndex = Params.RadioButtons.isEmpty() ? -1 : Params.RadioIndex;
    return result;
  }
  bool OpenDialog(TFileDialogParams&, QStringList&) override { return false; }
  bool SaveDialog(TFileDialogParams&, QString&) override { return false; }
  QString ClipboardText() override {
    std::lock_guard lock(FMutex);
    return FClipboard;
  }
  void SetClipboardText(const QString& Text) override {
    std::lock_guard lock(FMutex);
    FClipboard = Text;
  }
  void SetClipboardImage(const QImage&) override {}
  bool PrintDialog() override { return false; }
  bool IsUIThread() override { return OnMainThread(); }
  void Synchronize(const std::function<void()>& Proc) override {
    if (IsUIThread()) {
      Proc();
      return;
    }
    // Checked before the lock is taken, so a refused Proc has not started.
    CheckMayWaitForUIThread();
    RunInPlace(Proc);
  }
  // Proc has finished when this returns, and an exception from it reaches the caller.
  void Queue(std::function<void()> Proc) override {
    if (IsUIThread())
      Proc();
    else
      RunInPlace(Proc);
  }
  void ProcessMessages() override {}

 private:
  void RunInPlace(const std::function<void()>& Proc) {
    std::lock_guard lock(FUIMutex);
    Proc();
  }

  std::mutex FMutex;
  // Recursive because a Proc running under it may call Synchronize or Queue again on the same
  // thread. It is separate from FMutex, so clipboard calls do not wait for a long Proc.
  std::recursive_mutex FUIMutex;
  QString FClipboard;
};

THeadlessPlatform& Headless() {
  static THeadlessPlatform platform;
  return platform;
}

std::atomic<IPlatform*> gPlatform{nullptr};

}  // namespace PlatformHeadless

IPlatform& Platform() {
  // Pairs with the release store in SetPlatform: a thread that sees the new pointer also sees the
  // object built behind it.
  IPlatform* platform = PlatformHeadless::gPlatform.load(std::memory_order_acquire);
  return platform ? *platform : PlatformHeadless::Headless();
}

void SetPlatform(IPlatform* APlatform) { PlatformHeadless::gPlatform.store(APlatform, std::memory_order_release); }

namespace {
std::mutex gFileDialogFolderMutex;
QString gFileDialogFolder;
}  // namespace

QString FileDialogFolder() {
  std::lock_guard lock(gFileDialogFolderMutex);
  return gFileDialogFolder;
}

void SetFileDialogFolder(const QString& FileName) {
  if (FileName.isEmpty()) return;
  // A relative name is resolved against the current directory here, so later directory changes do
  // not move the folder.
  const QString folder = QFileInfo(FileName).absolutePath();
  std::lock_guard lock(gFileDialogFolderMutex);
  gFileDialogFolder = folder;
}

void ForgetFileDialogFolder() {
  std::lock_guard lock(gFileDialogFolderMutex);
  gFileDialogFolder.clear();
}

QString FileDialogStartFolder(const TFileDialogParams& Params) {
  if (!Params.InitialDir.isEmpty()) return Params.InitialDir;
  // A proposed "/data/a.txt" opens in "/data"; a bare "a.txt" says nothing about a folder and
  // falls through.
  if (!Params.FileName.isEmpty() && QFileInfo(Params.FileName).isAbsolute())
    return QFileInfo(Params.FileName).absolutePath();
  return FileDialogFolder();
}

void CheckMayWaitForUIThread() {
  if (UIThreadWaitsForCaller())
    throw EVesk(QStringLiteral(
        "Internal error: an iteration of a parallel loop that the UI thread waits for asked to wait for the UI thread."));
}

void RequireUIThread(const char* What) {
  if (!Platform().IsUIThread())
    throw EVesk(QStringLiteral("Internal error: %1 belongs to the UI thread and was used on another thread.")
                    .arg(QLatin1String(What)));
}

TModalResult MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton) {
  return Platform().MessageDlg(Msg, DlgType, Buttons, DefaultButton);
}

void ShowMessage(const QString& Msg) { Platform().MessageDlg(Msg, mtInformation, {mbOK}, mbOK); }

void ShowError(const QString& Msg) { Platform().MessageDlg(Msg, mtError, {mbOK}, mbOK); }
