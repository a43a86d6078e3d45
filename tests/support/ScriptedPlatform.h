// The platform layer of the tests: dialogs take scripted answers and are
// recorded; UI-thread calls run on the test's main thread. Synchronize runs
// on the caller while nobody serves the UI thread (outside RunOnWorker), but
// queued work always waits for the main thread (ProcessMessages).
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Platform.h"

struct TAskedDialog {
  QString Text;
  QString Title;
  TMsgDlgType Type = mtInformation;
  TModalResult Answer = mrNone;
  // Task dialogs: the caption and the custom buttons offered.
  QString Caption;
  std::vector<TTaskDialogButton> Buttons;
};

// What a print job put on paper.
struct TPrintedText {
  int Page = 0;  // counted from 0
  int X = 0, Y = 0;
  QString Text;
};

// An image a print job put on paper.
struct TPrintedImage {
  int Page = 0;  // counted from 0
  int X = 0, Y = 0, Width = 0, Height = 0;
  QImage Image;
};

struct TPrintJob {
  QString Title;
  int Pages = 0;
  bool Ended = false;
  std::vector<TPrintedText> Texts;
  std::vector<TPrintedImage> Images;
};

class TScriptedPlatform final : public IPlatform {
 public:
  TScriptedPlatform();
  ~TScriptedPlatform() override;
  TScriptedPlatform(const TScriptedPlatform&) = delete;
  TScriptedPlatform& operator=(const TScriptedPlatform&) = delete;

  // Answers for the next dialogs, taken in order. A dialog without an answer
  // ends the case at once: the program stops, naming the dialog and its
  // text (on the standard error too), with the exit status below, and the
  // shard runner reports the case and goes on with the next. Answered with
  // a default, the program would go on from a question the case did not
  // foresee, and one that is asked until it is answered (the result file's
  // choice) would never end.
  static constexpr int UnansweredExitStatus = 87;
  void Answer(TModalResult Result);
  // The next message box is answered Result only after Meanwhile has run on
  // the UI thread while it shows: the user leaves the question up while the
  // window goes on behind it (Meanwhile serves its events, as the box's own
  // loop would, until what the case waits for has happened).
  void AnswerAfter(std::function<void()> Meanwhile, TModalResult Result);
  void AnswerTask(const TTaskDialogResult& Result);
  void AnswerOpen(const QStringList& FileNames);  // empty: the user cancels
  // Empty: the user cancels. A FilterIndex above 0 is the filter chosen
  // (counted from 1); else the dialog's own stays.
  void AnswerSave(const QString& FileName, int FilterIndex = 0);
  // A dialog for which no answer is queued, as the responder is asked about
  // it, and the responder's answer.
  enum TDialogKind { dkMessage, dkTask, dkOpen, dkSave };
  struct TDialogQuestion {
    TDialogKind Kind = dkMessage;
    QString Text;
    QString Title;
    QString Caption;
    TMsgDlgType Type = mtInformation;
    std::vector<TTaskDialogButton> Buttons;
    TFileDialogParams File;
  };
  struct TDialogAnswer {
    TModalResult Result = mrNone;
    bool VerificationChecked = true;
    // Open: the files chosen; Save: the file chosen (empty: cancelled) and
    // the filter (from 1; 0 keeps the dialog's).
    QStringList Files;
    int FilterIndex = 0;
    // Message boxes: run while the box shows, as AnswerAfter's.
    std::function<void()> Meanwhile;
  };
  // Answers the dialogs no queued answer is for, by what they ask (a walk
  // whose questions follow from the state it led the window into). Asked on
  // the UI thread; nothing for a dialog leaves it unanswered. EndCase
  // clears it.
  using TResponder = std::function<std::optional<TDialogAnswer>(const TDialogQuestion&)>;
  void SetResponder(TResponder Responder);

  // The save dialogs shown so far as they were shown (title, filter,
  // proposed name), answered or not; Reset clears them.
  std::vector<TFileDialogParams> SaveDialogs();
  // The open dialogs shown so far, each with the folder it opens in as its
  // InitialDir (that of the desktop's dialog, FileDialogStartFolder).
  std::vector<TFileDialogParams> OpenDialogs();
  // Clears answers and the record of dialogs.
  void Reset();
  // At the end of each test case (the test main calls it): what the case
  // scripted and what it was asked go with it, so that no later case sees
  // them, whichever cases run before it. Work still queued for the UI
  // thread stays: a worker may be waiting for it.
  void EndCase();
  std::vector<TAskedDialog> Asked();
  bool AllAnswered();

  // Runs Work on a worker thread while this thread serves its UI-thread calls
  // and queued work.
  void RunOnWorker(const std::function<void()>& Work);
  // While set, other threads' UI-thread calls wait for this thread to serve
  // them in ProcessMessages (a test that starts a window's task and then
  // waits for it there); while unset they run on the caller.
  void SetServingUIThread(bool Value);
  // While set, a thread other than the UI thread runs Gate before each call
  // it makes to the UI thread (Synchronize, Queue): a test holds a task at
  // its first report there until what must land while the task works (a
  // key, a click) has landed, however fast the machine runs the task. The
  // gate must let go by itself after a while, so that a failed case cannot
  // leave the task waiting. EndCase clears it.
  void SetWorkerGate(std::function<void()> Gate);
  // How many procedures ran through Synchronize or Queue on the UI thread.
  int UIThreadCalls() const { return FUIThreadCalls; }

  // The scripted printer: every character is 10 pixels wide, every text 20
  // pixels high, pages are 2000 pixels wide and PageHeight high (3000 unless
  // set). Jobs are recorded until Reset.
  static constexpr int PrinterCharWidth = 10;
  static constexpr int PrinterTextHeight = 20;
  void SetPrinterPageHeight(int PageHeight);
  std::vector<TPrintJob> PrintJobs();
  // While set, Printer() answers this function's job instead of the scripted
  // printer (a test's PDF printer); Reset clears it.
  void SetPrinterFactory(std::function<std::unique_ptr<IPrinter>()> Factory);
  std::unique_ptr<IPrinter> Printer() override;
  // Answered from the message answers (mrOk prints); recorded with the
  // title "Print". The printer's set-up dialog (core/PrinterSetup.h), which
  // the platform installs, is answered and recorded alike, titled
  // "Print Setup".
  bool PrintDialog() override;
  // While set, the printer writes a file and a print without the dialog
  // asks it first (PrintAtOnce); Reset clears it.
  void SetPrinterWritesFile(bool Value);
  bool PrintAtOnce() override;
  // The image last put on the clipboard; SetClipboardText clears it.
  QImage ClipboardImage();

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

 private:
  void Record(const TAskedDialog& Dialog);
  [[noreturn]] static void Unanswered(const std::string& Dialog);

  std::mutex FMutex;
  std::condition_variable FChanged;
  struct TAnswer {
    TModalResult Result = mrNone;
    std::function<void()> Meanwhile;
  };
  std::deque<TAnswer> FAnswers;
  std::deque<TTaskDialogResult> FTaskAnswers;
  std::deque<QStringList> FOpenAnswers;
  std::deque<std::pair<QString, int>> FSaveAnswers;
  std::vector<TFileDialogParams> FSaveDialogs;
  std::vector<TFileDialogParams> FOpenDialogs;
  std::vector<TAskedDialog> FAsked;
  QString FClipboard;
  QImage FClipboardImage;
  std::function<std::unique_ptr<IPrinter>()> FPrinterFactory;
  std::thread::id FUIThread;
  bool FPumping = false;
  std::deque<std::function<void()>> FQueue;
  std::function<void()> FWorkerGate;
  TResponder FResponder;
  // The responder's answer to Question, taken without the lock held.
  std::optional<TDialogAnswer> Respond(const TDialogQuestion& Question);
  // Runs the worker gate, when one is set, on the calling thread.
  void PassWorkerGate();
  std::atomic<int> FUIThreadCalls{0};
  std::vector<TPrintJob> FPrintJobs;
  int FPrinterPageHeight = 3000;
  bool FPrinterWritesFile = false;
  friend class TScriptedPrinter;
};

// The platform installed by the test program.
TScriptedPlatform& Scripted();
