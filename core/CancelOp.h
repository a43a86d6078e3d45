// The cancel record through which the Escape key stops a long operation.
//
// The question is modal and the operation goes on while it is up: it may
// end before the user answers. The answer then reaches nothing: not the
// ended operation's flag (which may be gone), nor the flag of one bound
// since. A Yes that comes too late is told so, with the operation's own
// words ("The LandXML import had already finished."), which every binding
// gives with its question.
#pragma once

#include <QString>
#include <atomic>
#include <mutex>
#include <utility>

// What Esc asks about a long operation ("Do you want to cancel the LandXML
// import?") with what a Yes given after the operation ended says ("The
// LandXML import had already finished."). A question comes with its finished
// text or not at all; the default one asks nothing.
struct TCancelQuestion {
  TCancelQuestion() = default;
  TCancelQuestion(QString AQuestion, QString AFinishedText)
      : Question(std::move(AQuestion)), FinishedText(std::move(AFinishedText)) {}
  bool IsEmpty() const { return Question.isEmpty(); }
  QString Question;
  QString FinishedText;
};

class TCancelOp {
 public:
  // Binds the operation's flag (cleared) with its question and with what a
  // Yes given after the operation was unbound says (an empty one says "The
  // work had already finished."). nullptr unbinds.
  void Initialise(std::atomic<bool>* ACancel, const QString& ACancelText, const QString& AFinishedText);
  // Asks the question (Yes/No) when bound; Yes sets the flag, No clears it,
  // as long as the operation asked about is still the one bound. A Yes after
  // it was unbound changes nothing and says that it had already finished.
  void Confirm();
  bool Cancel() const;
  bool IsInitialised() const { return FCancel.load() != nullptr; }
  // The flag bound now, nullptr when none.
  std::atomic<bool>* Flag() const { return FCancel.load(); }
  void Finalise() { Initialise(nullptr, QString(), QString()); }
  // Unbinds only while Flag is the one bound: an operation ending never
  // unbinds another that took the record after it.
  void Finalise(const std::atomic<bool>* Flag);
  QString CancelText() const;

 private:
  mutable std::mutex FMutex;
  std::atomic<std::atomic<bool>*> FCancel{nullptr};
  QString FCancelText;
  QString FFinishedText;
  unsigned FBinding = 0;  // changes with every binding
};

// Binds the program-wide cancel record for the life of a scope; at its end
// the binding goes, unless another operation has taken the record since.
class TCancelOpScope {
 public:
  TCancelOpScope(TCancelOp& Op, std::atomic<bool>* Flag, const QString& Text, const QString& FinishedText)
      : FOp(Op), FFlag(Flag) {
    FOp.Initialise(Flag, Text, FinishedText);
  }
  ~TCancelOpScope() { FOp.Finalise(FFlag); }
  TCancelOpScope(const TCancelOpScope&) = delete;
  TCancelOpScope& operator=(const TCancelOpScope&) = delete;

 private:
  TCancelOp& FOp;
  const std::atomic<bool>* FFlag;
};

// The program-wide cancel record, unbound at start-up.
extern TCancelOp CancelOp;
