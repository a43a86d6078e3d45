// Qt's own warnings fail the case that caused them: a context that cannot
// be made current, a paint or layout that goes wrong, a connection to a
// signal that does not exist all show first as a line on stderr, and a user
// sees what they cause long before anyone reads that line.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QtGlobal>
#include <atomic>

// Installed by the test main. A warning or critical message of Qt during a
// case fails the case (with the message and its category) unless a
// TExpectQtWarning that lives at that moment matches it; every message is
// still printed as Qt prints it. Messages outside a case (start-up, exit)
// are printed only. Debug and info messages fail nothing.
void InstallQtMessageCheck();

// While it lives, Qt warnings that contain Text (or that Pattern matches)
// are expected: printed and counted, and they fail nothing. Declare it in the
// case (or the fixture) that causes them, as near to the cause as it goes.
class TExpectQtWarning {
 public:
  explicit TExpectQtWarning(const QString& Text);
  explicit TExpectQtWarning(const QRegularExpression& Pattern);
  ~TExpectQtWarning();
  TExpectQtWarning(const TExpectQtWarning&) = delete;
  TExpectQtWarning& operator=(const TExpectQtWarning&) = delete;

  // How many messages it matched so far.
  int Seen() const { return FSeen.load(); }
  bool Matches(const QString& Message) const;
  void Count() { ++FSeen; }

 private:
  QRegularExpression FPattern;
  std::atomic<int> FSeen{0};
};

// The unexpected warnings since the program started (the failures they
// caused), for a case that checks the check itself.
int UnexpectedQtWarnings();
