/*
 * Plays the user and the desktop towards the program: a dialog takes the next queued answer,
 * message, task and file dialogs fall back on the responder, and one still without an answer ends
 * the process. Answers, records, queued jobs and switches share FMutex, which is not recursive, so
 * callbacks are copied or moved out of it and run after it is released. Calls from other threads
 * run in place or wait in FQueue until ProcessMessages or RunOnWorker takes them, and FChanged
 * wakes both the waiting caller and the serving loop. Printing ends in TScriptedPrinter, which
 * writes into the platform's list of jobs.
 */
#include "tests/support/ScriptedPlatform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "core/PrinterSetup.h"

TScriptedPlatform::TScriptedPlatform() : FUIThread(std::this_thread::get_id()) {
  // As the desktop's platform installs its page set-up over the printer:
  // answered from the message answers (mrOk accepts), recorded with the
  // title "Print Setup".
  SetPrinterSetupDialog([this] {
    TModalResult answer = mrCancel;
    bool scripted = false;
    {
      // Held for this block only: Record below locks FMutex again, which would deadlock if it were
      // still held.
      std::lock_guard lock(FMutex);
      if (!FAnswers.empty()) {
        answer = FAnswers.front().Result;
        FAnswers.pop_front();
        scripted = true;
      }
    }
    // The responder is not asked here, so a case that opens the page set-up must have queued an
    // answer for it.
    if (!scripted) Unanswered("Unexpected print set-up dialog");
    Record({QString(), QStringLiteral("Print Setup"), mtCustom, answer, QString(), {}});
    return answer == mrOk;
  });
}

// The installed function captures this, so it is taken out before the object goes.
TScriptedPlatform::~TScriptedPlatform() { SetPrinterSetupDialog({}); }

// The cast is unchecked: it holds only while the installed platform is a TScriptedPlatform.
TScriptedPlatform& Scripted() { return static_cast<TScriptedPlatform&>(Platform()); }

// One queue serves message boxes, the print and print set-up dialogs, and task dialogs when no
// task answer is queued, so answers must be queued in the order in which all of these appear.
void TScriptedPlatform::Answer(TModalResult Result) {
  std::lock_guard lock(FMutex);
  FAnswers.push_back({Result, nullptr});
}

// Only MessageDlg runs Meanwhile. A task or print dialog that takes this entry uses its Result and
// drops the function.
void TScriptedPlatform::AnswerAfter(std::function<void()> Meanwhile, TModalResult Result) {
  std::lock_guard lock(FMutex);
  FAnswers.push_back({Result, std::move(Meanwhile)});
}

void TScriptedPlatform::AnswerTask(const TTaskDialogResult& Result) {
  std::lock_guard lock(FMutex);
  FTaskAnswers.push_back(Result);
}

void TScriptedPlatform::AnswerOpen(const QStringList& FileNames) {
  std::lock_guard lock(FMutex);
  FOpenAnswers.push_back(FileNames);
}

void TScriptedPlatform::AnswerSave(const QString& FileName, int FilterIndex) {
  std::lock_guard lock(FMutex);
  FSaveAnswers.emplace_back(FileName, FilterIndex);
}

void TScriptedPlatform::Reset() {
  {
    // Released before EndCase, which takes the same lock.
    std::lock_guard lock(FMutex);
    FQueue.clear();  // work an earlier test queued and never handled
  }
  EndCase();
}

void TScriptedPlatform::EndCase() {
  std::lock_guard lock(FMutex);
  FWorkerGate = nullptr;
  FResponder = nullptr;
  FPrintJobs.clear();
  FPrinterFactory = nullptr;
  FPrinterWritesFile = false;
  FClipboardImage = QImage();
  FAnswers.clear();
  FTaskAnswers.clear();
  FOpenAnswers.clear();
  FSaveAnswers.clear();
  FSaveDialogs.clear();
  FOpenDialogs.clear();
  FAsked.clear();
  // The folder the dialogs start in is the program's, from its start.
  ForgetFileDialogFolder();
}

std::vector<TAskedDialog> TScriptedPlatform::Asked() {
  std::lock_guard lock(FMutex);
  return FAsked;
}

// Looks at the four answer queues only; a responder that was never asked does not count as
// something left over.
bool TScriptedPlatform::AllAnswered() {
  std::lock_guard lock(FMutex);
  return FAnswers.empty() && FTaskAnswers.empty() && FOpenAnswers.empty() && FSaveAnswers.empty();
}

void TScriptedPlatform::Unanswered(const std::string& Dialog) {
  ADD_FAILURE() << Dialog << " (unanswered: the case ends here)";
  std::fprintf(stderr, "%s (unanswered: the case ends here)\n", Dialog.c_str());
  // _Exit does not flush the C streams, so whatever is still buffered, the failure report
  // included, has to be written out here.
  std::fflush(nullptr);
  // Nothing of the program runs after it: no destructor, exit handler or
  // other thread may ask anything more.
  std::_Exit(UnansweredExitStatus);
}

void TScriptedPlatform::SetResponder(TResponder Responder) {
  std::lock_guard lock(FMutex);
  FResponder = std::move(Responder);
}

std::optional<TScriptedPlatform::TDialogAnswer> TScriptedPlatform::Respond(const TDialogQuestion& Question) {
  TResponder responder;
  {
    std::lock_guard lock(FMutex);
    // Called from a copy with the lock released, since a responder may itself use the platform
    // (Answer, Asked), which locks.
    responder = FResponder;
  }
  if (!responder) return std::nullopt;
  return responder(Question);
}

void TScriptedPlatform::Record(const TAskedDialog& Dialog) {
  std::lock_guard lock(FMutex);
  FAsked.push_back(Dialog);
}

TModalResult TScriptedPlatform::MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons,
                                           TMsgDlgBtn DefaultButton) {
  TModalResult answer = ModalResultOf(DefaultButton);
  // A worker blocks in here until the procedure has run, which is why it may capture the locals by
  // reference.
  Synchronize([&] {
    bool scripted = false;
    std::function<void()> meanwhile;
    {
      std::lock_guard lock(FMutex);
      if (!FAnswers.empty()) {
        answer = FAnswers.front().Result;
        meanwhile = std::move(FAnswers.front().Meanwhile);
        FAnswers.pop_front();
        scripted = true;
      }
    }
    if (!scripted) {
      TDialogQuestion question;
      question.Kind = dkMessage;
      question.Text = Msg;
      question.Type = DlgType;
      const std::optional<TDialogAnswer> responded = Respond(question);
      if (!responded) Unanswered("Unexpected message dialog: " + Msg.toStdString());
      answer = responded->Result;
      meanwhile = responded->Meanwhile;
    }
    // Recorded before Meanwhile runs, so that code running while the box shows already finds the
    // question in Asked.
    Record({Msg, QString(), DlgType, answer, QString(), {}});
    if (meanwhile) meanwhile();
  });
  return answer;
}

TTaskDialogResult TScriptedPlatform::TaskDialog(const TTaskDialogParams& Params) {
  TTaskDialogResult answer;
  answer.Result = Params.DefaultResult;
  answer.VerificationChecked = Params.VerificationChecked;
  answer.RadioIndex = Params.RadioIndex;
  Synchronize([&] {
    bool scripted = false;
    {
      std::lock_guard lock(FMutex);
      if (!FTaskAnswers.empty()) {
        // A task answer replaces the whole result. A message answer, taken only when no task
        // answer is left, replaces just Result and leaves the check box and radio button as Params
        // proposed them.
        answer = FTaskAnswers.front();
        FTaskAnswers.pop_front();
        scripted = true;
      } else if (!FAnswers.empty()) {
        answer.Result = FAnswers.front().Result;
        FAnswers.pop_front();
        scripted = true;
      }
    }
    if (!scripted) {
      TDialogQuestion question;
      question.Kind = dkTask;
      question.Text = Params.Text;
      question.Title = Params.Title;
      question.Caption = Params.Caption;
      question.Type = Params.Type;
      question.Buttons = Params.Buttons;
      const std::optional<TDialogAnswer> responded = Respond(question);
      if (!responded)
        Unanswered("Unexpected task dialog: " + Params.Title.toStdString() + " / " + Params.Text.toStdString());
      // The radio button stays at Params.RadioIndex, as the responder's answer has no field for
      // it.
      answer.Result = responded->Result;
      answer.VerificationChecked = responded->VerificationChecked;
    }
    Record({Params.Text, Params.Title, Params.Type, answer.Result, Params.Caption, Params.Buttons});
  });
  return answer;
}

std::vector<TFileDialogParams> TScriptedPlatform::OpenDialogs() {
  std::lock_guard lock(FMutex);
  return FOpenDialogs;
}

bool TScriptedPlatform::OpenDialog(TFileDialogParams& Params, QStringList& FileNames) {
  std::unique_lock lock(FMutex);
  TFileDialogParams shown = Params;
  // The start folder is put into the copy, which is what gets recorded and what the responder
  // sees.
  shown.InitialDir = FileDialogStartFolder(Params);
  FOpenDialogs.push_back(shown);
  if (FOpenAnswers.empty()) {
    // Respond takes the lock itself. Its answer then goes through the queue, so scripted and
    // responded answers share the code below.
    lock.unlock();
    TDialogQuestion question;
    question.Kind = dkOpen;
    question.File = shown;
    const std::optional<TDialogAnswer> responded = Respond(question);
    if (!responded) Unanswered("Unexpected open dialog: " + Params.Title.toStdString());
    lock.lock();
    FOpenAnswers.push_back(responded->Files);
  }
  FileNames = FOpenAnswers.front();
  FOpenAnswers.pop_front();
  // A cancelled dialog, an empty list, leaves Params.FileName as the caller set it.
  if (!FileNames.isEmpty()) Params.FileName = FileNames.first();
  return !FileNames.isEmpty();
}

std::vector<TFileDialogParams> TScriptedPlatform::SaveDialogs() {
  std::lock_guard lock(FMutex);
  return FSaveDialogs;
}

bool TScriptedPlatform::SaveDialog(TFileDialogParams& Params, QString& FileName) {
  std::unique_lock lock(FMutex);
  // Recorded before the answer changes Params, so the record keeps the name and filter the program
  // proposed.
  FSaveDialogs.push_back(Params);
  if (FSaveAnswers.empty()) {
    lock.unlock();
    TDialogQuestion question;
    question.Kind = dkSave;
    question.File = Params;
    const std::optional<TDialogAnswer> responded = Respond(question);
    if (!responded) Unanswered("Unexpected save dialog: " + Params.Title.toStdString());
    lock.lock();
    FSaveAnswers.emplace_back(responded->Files.isEmpty() ? QString() : responded->Files.first(), responded->FilterIndex);
  }
  FileName = FSaveAnswers.front().first;
  // With the dialog at filter 1, an answer of 2 makes Params.FilterIndex 2, while an answer of 0
  // leaves it at 1.
  if (FSaveAnswers.front().second > 0) Params.FilterIndex = FSaveAnswers.front().second;
  FSaveAnswers.pop_front();
  if (!FileName.isEmpty()) Params.FileName = FileName;
  return !FileName.isEmpty();
}

QString TScriptedPlatform::ClipboardText() {
  std::lock_guard lock(FMutex);
  return FClipboard;
}

void TScriptedPlatform::SetClipboardText(const QString& Text) {
  std::lock_guard lock(FMutex);
  FClipboard = Text;
  FClipboardImage = QImage();
}

void TScriptedPlatform::SetClipboardImage(const QImage& Image) {
  std::lock_guard lock(FMutex);
  FClipboard.clear();
  FClipboardImage = Image;
}

QImage TScriptedPlatform::ClipboardImage() {
  std::lock_guard lock(FMutex);
  return FClipboardImage;
}

bool TScriptedPlatform::PrintDialog() {
  TModalResult answer = mrCancel;
  bool scripted = false;
  {
    std::lock_guard lock(FMutex);
    if (!FAnswers.empty()) {
      answer = FAnswers.front().Result;
      FAnswers.pop_front();
      scripted = true;
    }
  }
  if (!scripted) Unanswered("Unexpected print dialog");
  Record({QString(), QStringLiteral("Print"), mtCustom, answer, QString(), {}});
  return answer == mrOk;
}

// The UI thread is the one that constructed the platform.
bool TScriptedPlatform::IsUIThread() { return std::this_thread::get_id() == FUIThread; }

void TScriptedPlatform::Synchronize(const std::function<void()>& Proc) {
  if (IsUIThread()) {
    Proc();
    return;
  }
  // Where the real platform would wait for ever, this one fails as well.
  CheckMayWaitForUIThread();
  // Run before the lock is taken: a gate may block for a while, and the UI thread needs FMutex to
  // go on meanwhile.
  PassWorkerGate();
  std::unique_lock lock(FMutex);
  if (!FPumping) {
    // Nobody serves the UI thread: run here, one call at a time.
    static std::recursive_mutex inlineMutex;
    lock.unlock();
    // Recursive, because Proc may call Synchronize again on this same thread, for instance by
    // opening a message box.
    std::lock_guard inlineLock(inlineMutex);
    Proc();
    return;
  }
  bool done = false;
  std::exception_ptr error;
  // The job refers to this call's locals, which live on because the caller waits below until done
  // is set. An exception is carried back and thrown on the caller's thread instead of in the
  // serving loop.
  FQueue.push_back([&] {
    try {
      Proc();
    } catch (...) {
      error = std::current_exception();
    }
    ++FUIThreadCalls;
    std::lock_guard doneLock(FMutex);
    done = true;
  });
  FChanged.notify_all();
  // The job sets done without notifying; the wake-up comes from the serving loop, which notifies
  // after each job.
  FChanged.wait(lock, [&] { return done; });
  lock.unlock();
  if (error) std::rethrow_exception(error);
}

void TScriptedPlatform::Queue(std::function<void()> Proc) {
  if (IsUIThread()) {
    Proc();
    return;
  }
  // As on the real platform, queued work waits for the UI thread to handle
  // it (RunOnWorker's loop, ProcessMessages), never running on the caller.
  PassWorkerGate();
  std::lock_guard lock(FMutex);
  // Proc is moved into the job, since the caller returns without waiting for it.
  FQueue.push_back([this, Proc = std::move(Proc)] {
    Proc();
    ++FUIThreadCalls;
  });
  FChanged.notify_all();
}

void TScriptedPlatform::ProcessMessages() {
  if (!IsUIThread()) return;
  std::unique_lock lock(FMutex);
  while (!FQueue.empty()) {
    auto job = std::move(FQueue.front());
    FQueue.pop_front();
    // Jobs run unlocked, as they may lock FMutex or queue more work; the loop goes on until the
    // queue is empty, so work added by a job is handled in the same call.
    lock.unlock();
    job();
    lock.lock();
    FChanged.notify_all();
  }
}

void TScriptedPlatform::SetWorkerGate(std::function<void()> Gate) {
  std::lock_guard lock(FMutex);
  FWorkerGate = std::move(Gate);
}

void TScriptedPlatform::PassWorkerGate() {
  std::function<void()> gate;
  {
    std::lock_guard lock(FMutex);
    gate = FWorkerGate;
  }
  if (gate) gate();
}

void TScriptedPlatform::SetServingUIThread(bool Value) {
  std::lock_guard lock(FMutex);
  FPumping = Value;
}

void TScriptedPlatform::RunOnWorker(const std::function<void()>& Work) {
  bool finished = false;
  std::exception_ptr error;
  {
    std::lock_guard lock(FMutex);
    // Set before the thread starts, so that the worker's first Synchronize already queues its call
    // instead of running it in place.
    FPumping = true;
  }
  std::thread worker([&] {
    try {
      Work();
    } catch (...) {
      error = std::current_exception();
    }
    std::lock_guard lock(FMutex);
    finished = true;
    FChanged.notify_all();
  });
  std::unique_lock lock(FMutex);
  for (;;) {
    FChanged.wait(lock, [&] { return finished || !FQueue.empty(); });
    // Emptied before finished is tested: if Work queues two jobs and returns at once, both still
    // run before this method does.
    while (!FQueue.empty()) {
      auto job = std::move(FQueue.front());
      FQueue.pop_front();
      lock.unlock();
      job();
      lock.lock();
      FChanged.notify_all();
    }
    if (finished) break;
  }
  // Left unset after the run, even if SetServingUIThread had set it before.
  FPumping = false;
  lock.unlock();
  worker.join();
  if (error) std::rethrow_exception(error);
}

// Measures text by fixed sizes and records what is printed in the platform's FPrintJobs, which it
// reaches as a friend. Calls out of order, such as a second BeginDoc or text outside a job, become
// test failures. It keeps a reference to the platform and so must not outlive it.
class TScriptedPrinter final : public IPrinter {
 public:
  TScriptedPrinter(TScriptedPlatform& Platform) : FPlatform(Platform) {}
  ~TScriptedPrinter() override {
    if (FJob >= 0 && !Job().Ended) ADD_FAILURE() << "A print job was not ended";
  }
  int PageWidth() override { return 2000; }
  int PageHeight() override {
    std::lock_guard lock(FPlatform.FMutex);
    return FPlatform.FPrinterPageHeight;
  }
  int TextWidth(const QString& Text) override {
    // "Page 1" has 6 characters and so measures 60 pixels.
    return static_cast<int>(Text.size()) * TScriptedPlatform::PrinterCharWidth;
  }
  int TextHeight(const QString&) override { return TScriptedPlatform::PrinterTextHeight; }
  void BeginDoc(const QString& Title) override {
    std::lock_guard lock(FPlatform.FMutex);
    if (FJob >= 0) ADD_FAILURE() << "A print job was begun twice";
    // A job starts with one page, so text printed before any NewPage is recorded on page 0, and
    // after one NewPage, with Pages at 2, on page 1.
    FPlatform.FPrintJobs.push_back({Title, 1, false, {}, {}});
    FJob = static_cast<int>(FPlatform.FPrintJobs.size()) - 1;
  }
  void NewPage() override {
    std::lock_guard lock(FPlatform.FMutex);
    ++Job().Pages;
  }
  void TextOut(int X, int Y, const QString& Text) override {
    std::lock_guard lock(FPlatform.FMutex);
    if (FJob < 0 || Job().Ended) ADD_FAILURE() << "Text printed outside a print job";
    // After EndDoc the text is still recorded besides the failure; before BeginDoc there is no job
    // to hold it and it is dropped.
    if (FJob >= 0) Job().Texts.push_back({Job().Pages - 1, X, Y, Text});
  }
  void StretchDraw(int X, int Y, int Width, int Height, const QImage& Image) override {
    std::lock_guard lock(FPlatform.FMutex);
    if (FJob < 0 || Job().Ended) ADD_FAILURE() << "An image printed outside a print job";
    if (FJob >= 0) Job().Images.push_back({Job().Pages - 1, X, Y, Width, Height, Image});
  }
  void EndDoc() override {
    std::lock_guard lock(FPlatform.FMutex);
    if (FJob >= 0) Job().Ended = true;
  }

 private:
  // Needs a begun job: with FJob at -1 the index is out of range and at() throws.
  TPrintJob& Job() { return FPlatform.FPrintJobs.at(static_cast<size_t>(FJob)); }
  TScriptedPlatform& FPlatform;
  // An index rather than a pointer, because the vector may move its jobs when another one is
  // begun; -1 until BeginDoc.
  int FJob = -1;
};

void TScriptedPlatform::SetPrinterPageHeight(int PageHeight) {
  std::lock_guard lock(FMutex);
  FPrinterPageHeight = PageHeight;
}

void TScriptedPlatform::SetPrinterWritesFile(bool Value) {
  std::lock_guard lock(FMutex);
  FPrinterWritesFile = Value;
}

bool TScriptedPlatform::PrintAtOnce() {
  bool file = false;
  {
    std::lock_guard lock(FMutex);
    file = FPrinterWritesFile;
  }
  // Without file output it answers true and records no dialog; otherwise the print dialog needs a
  // queued answer, and anything but mrOk refuses the print.
  return !file || PrintDialog();
}

std::vector<TPrintJob> TScriptedPlatform::PrintJobs() {
  std::lock_guard lock(FMutex);
  return FPrintJobs;
}

void TScriptedPlatform::SetPrinterFactory(std::function<std::unique_ptr<IPrinter>()> Factory) {
  std::lock_guard lock(FMutex);
  FPrinterFactory = std::move(Factory);
}

std::unique_ptr<IPrinter> TScriptedPlatform::Printer() {
  std::function<std::unique_ptr<IPrinter>()> factory;
  {
    std::lock_guard lock(FMutex);
    factory = FPrinterFactory;
  }
  // Called unlocked, so a factory may use the platform; each call asks it anew.
  if (factory) return factory();
  return std::make_unique<TScriptedPrinter>(*this);
}
