/*
 * Turns Qt's warnings into failures of the running test case. The handler first passes a message
 * on to the handler installed before it, then lets go of lesser kinds, messages outside a case and
 * those that a living TExpectQtWarning matches; the rest are counted and reported. Expectations
 * join a shared list when constructed and leave it when destroyed, with one mutex guarding the
 * list because messages may come from several threads.
 */
#include "tests/support/QtMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

std::mutex& ExpectedMutex() {
  static std::mutex mutex;
  return mutex;
}

// Holds plain pointers that it does not own; hold ExpectedMutex for as long as the list or an
// entry is in use.
std::vector<TExpectQtWarning*>& Expected() {
  static std::vector<TExpectQtWarning*> expected;
  return expected;
}

std::atomic<int> Unexpected{0};
QtMessageHandler PreviousHandler = nullptr;

const char* KindName(QtMsgType Type) {
  switch (Type) {
    case QtWarningMsg:
      return "warning";
    case QtCriticalMsg:
      return "critical message";
    case QtFatalMsg:
      return "fatal message";
    default:
      return "message";
  }
}

// The search ends at the first match, so of two living expectations that both match, only the
// older one counts the message. Counting under the lock keeps the expectation from being destroyed
// in between.
bool IsExpected(const QString& Message) {
  const std::lock_guard<std::mutex> lock(ExpectedMutex());
  for (TExpectQtWarning* expected : Expected())
    if (expected->Matches(Message)) {
      expected->Count();
      return true;
    }
  return false;
}

void CheckMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
  if (PreviousHandler) PreviousHandler(Type, Context, Message);
  if (Type != QtWarningMsg && Type != QtCriticalMsg && Type != QtFatalMsg) return;
  if (!::testing::UnitTest::GetInstance()->current_test_info()) return;
  if (IsExpected(Message)) return;
  ++Unexpected;
  const char* category = Context.category ? Context.category : "default";
  ADD_FAILURE() << "Qt " << KindName(Type) << " (" << category << "): " << Message.toStdString();
}

}  // namespace

// Call it once: a second call would store CheckMessage as its own previous handler, and it would
// then call itself without end.
void InstallQtMessageCheck() {
  // Qt answers its default handler when none was installed: messages are
  // printed as before.
  PreviousHandler = qInstallMessageHandler(CheckMessage);
}

// Escaping makes characters such as "(" or "." stand for themselves, and the unanchored search
// then finds Text anywhere in a message.
TExpectQtWarning::TExpectQtWarning(const QString& Text)
    : TExpectQtWarning(QRegularExpression(QRegularExpression::escape(Text))) {}

TExpectQtWarning::TExpectQtWarning(const QRegularExpression& Pattern) : FPattern(Pattern) {
  const std::lock_guard<std::mutex> lock(ExpectedMutex());
  Expected().push_back(this);
}

TExpectQtWarning::~TExpectQtWarning() {
  const std::lock_guard<std::mutex> lock(ExpectedMutex());
  auto& expected = Expected();
  expected.erase(std::remove(expected.begin(), expected.end(), this), expected.end());
}

bool TExpectQtWarning::Matches(const QString& Message) const { return FPattern.match(Message).hasMatch(); }

int UnexpectedQtWarnings() { return Unexpected.load(); }
