#include "core/Platform.h"

#include <mutex>
#include <thread>

#include "core/Exceptions.h"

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

std::unique_ptr<IPrinter> IPlatform::Printer() { throw EVesk(QStringLiteral("No printer is available.")); }

namespace {

// Used before a real platform is installed (command-line tools, early
// start-up). Nobody can answer, so dialogs take the answer that commits to
// nothing (Cancel, then No, then the dialog's last custom button, as closing
// the window would) and UI-thread work runs in place, one piece at a time.
class THeadlessPlatform final : public IPlatform {
 public:
  TModalResult MessageDlg(const QString&, TMsgDlgType, TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton) override {
    if (Buttons.Contains(mbCancel)) return mrCancel;
    if (Buttons.Contains(mbNo)) return mrNo;
    return ModalResultOf(DefaultButton);
  }
  TTaskDialogResult TaskDialog(const TTaskDialogParams& Params) override {
    TTaskDialogResult result;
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
  bool IsUIThread() override { return std::this_thread::get_id() == FMainThread; }
  void Synchronize(const std::function<void()>& Proc) override {
    if (IsUIThread()) {
      Proc();
      return;
    }
    std::lock_guard lock(FUIMutex);
    Proc();
  }
  void Queue(std::function<void()> Proc) override { Synchronize(Proc); }
  void ProcessMessages() override {}

 private:
  std::mutex FMutex;
  std::recursive_mutex FUIMutex;
  QString FClipboard;
  std::thread::id FMainThread = std::this_thread::get_id();
};

THeadlessPlatform& Headless() {
  static THeadlessPlatform platform;
  return platform;
}

IPlatform* gPlatform = nullptr;

}  // namespace

IPlatform& Platform() { return gPlatform ? *gPlatform : Headless(); }

void SetPlatform(IPlatform* APlatform) { gPlatform = APlatform; }

TModalResult MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton) {
  return Platform().MessageDlg(Msg, DlgType, Buttons, DefaultButton);
}

void ShowMessage(const QString& Msg) { Platform().MessageDlg(Msg, mtInformation, {mbOK}, mbOK); }

void ShowError(const QString& Msg) { Platform().MessageDlg(Msg, mtError, {mbOK}, mbOK); }
