// The small platform layer through which model code reaches dialogs, the
// clipboard, the UI thread and the message loop. The program installs a
// Qt implementation; tests install one with scripted answers.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

enum TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : uint8_t {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
  mbClose
};

class TMsgDlgButtons {
 public:
  constexpr TMsgDlgButtons() = default;
  constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    for (TMsgDlgBtn b : buttons) FBits |= static_cast<uint16_t>(1u << b);
  }
  constexpr bool Contains(TMsgDlgBtn b) const { return (FBits & (1u << b)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  std::vector<TMsgDlgBtn> List() const {
    std::vector<TMsgDlgBtn> list;
    for (int b = mbYes; b <= mbClose; ++b)
      if (Contains(static_cast<TMsgDlgBtn>(b))) list.push_back(static_cast<TMsgDlgBtn>(b));
    return list;
  }

 private:
  uint16_t FBits = 0;
};

enum TModalResult : int32_t {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrClose = 8,
  mrHelp = 9,
  mrAll = 12,
  mrNoToAll = 13,
  mrYesToAll = 14
};

TModalResult ModalResultOf(TMsgDlgBtn Button);
// The caption of a standard button ("Yes", "No", "OK", ...).
QString ButtonCaption(TMsgDlgBtn Button);

struct TTaskDialogButton {
  QString Caption;
  TModalResult Result = mrNone;
  // The explanation shown under a command link.
  QString Note;
};

// A task dialog: caption, main instruction, content text, standard and custom
// buttons (as command links with their notes when CommandLinks is set), an
// optional verification check box and radio buttons. Type mtCustom shows no
// icon.
struct TTaskDialogParams {
  QString Caption;
  QString Title;
  QString Text;
  TMsgDlgType Type = mtInformation;
  TMsgDlgButtons CommonButtons;
  std::vector<TTaskDialogButton> Buttons;
  bool CommandLinks = false;
  TModalResult DefaultResult = mrNone;
  QString VerificationText;
  bool VerificationChecked = false;
  QStringList RadioButtons;
  int RadioIndex = 0;
};

struct TTaskDialogResult {
  TModalResult Result = mrNone;
  bool VerificationChecked = false;
  int RadioIndex = -1;
};

// File dialogs take filters in the "Description|*.ext;*.ext2|..." form.
struct TFileDialogParams {
  QString Title;
  QString Filter;
  int FilterIndex = 1;  // counted from 1
  QString InitialDir;
  QString FileName;
  QString DefaultExt;
  bool MultiSelect = false;
  bool OverwritePrompt = true;
};

// A print job on the system's current printer. Positions and sizes are in
// printer pixels from the top left of the printable area; texts are written
// in the printer's current font.
class IPrinter {
 public:
  virtual ~IPrinter() = default;
  virtual int PageWidth() = 0;
  virtual int PageHeight() = 0;
  virtual int TextWidth(const QString& Text) = 0;
  virtual int TextHeight(const QString& Text) = 0;
  // Starts the job; Title names it in the printer's queue.
  virtual void BeginDoc(const QString& Title) = 0;
  virtual void NewPage() = 0;
  // Text with its top left corner at (X, Y).
  virtual void TextOut(int X, int Y, const QString& Text) = 0;
  // Image stretched onto the rectangle of Width x Height with its top left
  // corner at (X, Y).
  virtual void StretchDraw(int X, int Y, int Width, int Height, const QImage& Image) = 0;
  // Ends the job and sends it to the printer.
  virtual void EndDoc() = 0;
};

class IPlatform {
 public:
  virtual ~IPlatform() = default;

  virtual TModalResult MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                  TMsgDlgBtn DefaultButton) = 0;
  virtual TTaskDialogResult TaskDialog(const TTaskDialogParams& Params) = 0;
  // True when the user chose; FileNames / FileName and Params.FilterIndex are updated.
  virtual bool OpenDialog(TFileDialogParams& Params, QStringList& FileNames) = 0;
  virtual bool SaveDialog(TFileDialogParams& Params, QString& FileName) = 0;

  virtual QString ClipboardText() = 0;
  virtual void SetClipboardText(const QString& Text) = 0;
  // Puts an image on the clipboard.
  virtual void SetClipboardImage(const QImage& Image) = 0;

  virtual bool IsUIThread() = 0;
  // Runs Proc on the UI thread and waits for it; an exception raised there is
  // raised again in the caller. Called on the UI thread it runs at once.
  // Raises EVesk, rather than waiting for ever, when the UI thread is itself
  // waiting for the caller (an iteration of a parallel loop started on the UI
  // thread): see CheckMayWaitForUIThread.
  virtual void Synchronize(const std::function<void()>& Proc) = 0;
  // Runs Proc on the UI thread later, without waiting; safe from any thread.
  virtual void Queue(std::function<void()> Proc) = 0;
  // Lets the UI repaint and handle input while work runs on the UI thread.
  virtual void ProcessMessages() = 0;

  // A job on the system's current printer; raises EVesk when there is no
  // printer. Called on the UI thread.
  virtual std::unique_ptr<IPrinter> Printer();
  // The print dialog over the current printer: True when the user chose to
  // print (the printer and its settings then stand for the next jobs).
  virtual bool PrintDialog() = 0;
  // Before a print that goes to the current printer without the print
  // dialog: True to print. A printer device takes it at once; a printer
  // that writes a file would write over the file of the print before, so
  // the print dialog chooses the file first (its answer).
  virtual bool PrintAtOnce() { return true; }
};

// The installed platform. Until one is installed a headless platform answers
// every dialog with the choice that commits to nothing (Cancel, then No, then
// the last custom button), cancels file dialogs and runs UI-thread work in
// place, one piece at a time. Its UI thread is the process's main thread.
IPlatform& Platform();
// Installs a platform (not owned; nullptr restores the headless one).
void SetPlatform(IPlatform* APlatform);

// The folder a file dialog starts in when its caller names none: the data
// file's once the window names one, or that of the file last chosen in a
// file dialog, whichever came later; empty before either (the platform's own
// choice then).
QString FileDialogFolder();
// FileName's folder becomes the one; nothing for an empty name.
void SetFileDialogFolder(const QString& FileName);
// No folder chosen yet, as at the program's start.
void ForgetFileDialogFolder();
// Where a file dialog with these parameters opens: the caller's folder, that
// of the absolute name it proposes, else FileDialogFolder (empty: the
// platform's own choice).
QString FileDialogStartFolder(const TFileDialogParams& Params);

// Platforms call this before they block on the UI thread: raises EVesk when
// the UI thread waits for the calling thread, where blocking would never end.
void CheckMayWaitForUIThread();
// Raises EVesk when called off the UI thread; for objects that belong to the
// UI (and GL) thread and are not locked. What names the object.
void RequireUIThread(const char* What);

// Convenience wrappers over the installed platform.
TModalResult MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                        TMsgDlgBtn DefaultButton = mbOK);
void ShowMessage(const QString& Msg);
void ShowError(const QString& Msg);
