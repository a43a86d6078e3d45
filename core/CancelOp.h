// The cancel record through which the Escape key stops a long operation.
#pragma once

#include <QString>
#include <atomic>
#include <mutex>

class TCancelOp {
 public:
  // Binds the operation's flag (cleared) with its question; nullptr unbinds.
  void Initialise(std::atomic<bool>* ACancel, const QString& ACancelText);
  // Asks the question (Yes/No) when bound; Yes sets the flag, No clears it.
  void Confirm();
  bool Cancel() const;
  bool IsInitialised() const { return FCancel.load() != nullptr; }
  // The flag bound now, nullptr when none.
  std::atomic<bool>* Flag() const { return FCancel.load(); }
  void Finalise() { Initialise(nullptr, QString()); }
  QString CancelText() const;

 private:
  mutable std::mutex FMutex;
  std::atomic<std::atomic<bool>*> FCancel{nullptr};
  QString FCancelText;
  unsigned FBinding = 0;  // changes with every binding
};

// Unbinds the program-wide cancel record when it goes out of scope.
class TCancelOpScope {
 public:
  TCancelOpScope(TCancelOp& Op, std::atomic<bool>* Flag, const QString& Text) : FOp(Op) { FOp.Initialise(Flag, Text); }
  ~TCancelOpScope() { FOp.Finalise(); }
  TCancelOpScope(const TCancelOpScope&) = delete;
  TCancelOpScope& operator=(const TCancelOpScope&) = delete;

 private:
  TCancelOp& FOp;
};

// The program-wide cancel record, unbound at start-up.
extern TCancelOp CancelOp;
