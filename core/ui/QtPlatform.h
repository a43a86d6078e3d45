// The platform layer of the program, on Qt widgets.
#pragma once

#include <memory>

#include "core/Platform.h"

class QPrinter;
class QWidget;

class TQtPlatform final : public IPlatform {
 public:
  // Made on the UI thread once the application object exists; without one,
  // UI-thread work runs in place.
  TQtPlatform();
  ~TQtPlatform() override;

  // Dialogs are centred over this window when it is set.
  void SetMainWindow(QWidget* Window) { FMainWindow = Window; }

  TModalResult MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                          TMsgDlgBtn DefaultButton) override;
  TTaskDialogResult TaskDialog(const TTaskDialogParams& Params) override;
  bool OpenDialog(TFileDialogParams& Params, QStringList& FileNames) override;
  bool SaveDialog(TFileDialogParams& Params, QString& FileName) override;
  QString ClipboardText() override;
  void SetClipboardText(const QString& Text) override;
  void SetClipboardImage(const QImage& Image) override;
  bool IsUIThread() override;
  void Synchronize(const std::function<void()>& Proc) override;
  void Queue(std::function<void()> Proc) override;
  void ProcessMessages() override;
  std::unique_ptr<IPrinter> Printer() override;
  // The toolkit's print dialog over CurrentPrinter.
  bool PrintDialog() override;
  // At once to a printer device; through the print dialog when the current
  // printer writes a file or there is none.
  bool PrintAtOnce() override;

  // The system's current printer: the default printer at first; a printer
  // set-up dialog may change it, and a PDF file can stand in for it.
  QPrinter& CurrentPrinter();

 private:
  class TMailbox;

  QWidget* Parent() const;
  QWidget* FMainWindow = nullptr;
  std::unique_ptr<TMailbox> FMailbox;
  std::unique_ptr<QPrinter> FPrinter;
};

// A print job on Printer (a PDF file can stand in for a printer).
std::unique_ptr<IPrinter> QtPrinterJob(QPrinter& Printer);

// "Text files|*.txt|All Files|*.*" as a Qt name filter list.
QStringList QtNameFilters(const QString& Filter);
