// The program's pass of the window's events that leaves the user's input
// for later (ProcessMessages, which progress reports, cursor changes and
// waits for tasks run) leaves it for the next pass that takes input, and
// that pass hands it out at once: a click that came meanwhile does not wait
// until something else comes from the display. The click goes through the
// display, as a user's does.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QThread>
#include <functional>
#include <xcb/xcb.h>

#include "core/PrinterSetup.h"
#include "core/ui/QtPlatform.h"
#include "tests/support/DisplayInput.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/UserDriver.h"

namespace QtPlatformInputTest {

// Notes the display's word that a property was set, as the program reads
// it off its connection.
class TPropertyNoted final : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override {
    if (Type != "xcb_generic_event_t" || Atom == 0) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(Message);
    if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
        reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == Atom)
      Noted = true;
    return false;
  }
  unsigned long Atom = 0;
  bool Noted = false;
};

TEST(QtPlatformInput, AClickAPassLeftForLaterGoesOutWithTheNextEventLoop) {
  QString why;
  ASSERT_TRUE(DisplayInput::Available(&why)) << why.toStdString();
  // The scripted platform and its page set-up come back once the
  // program's own platform has gone.
  struct TRestore {
    TScriptedPlatform& Scripted;
    std::function<bool()> PrinterSetup;
    ~TRestore() {
      SetPlatform(&Scripted);
      SetPrinterSetupDialog(std::move(PrinterSetup));
    }
  } restore{Scripted(), SetPrinterSetupDialog(nullptr)};
  TQtPlatform desktop;
  SetPlatform(&desktop);

  QPushButton button(QStringLiteral("Ok"));
  button.resize(240, 80);
  button.show();
  ASSERT_TRUE(User::WaitExposed(&button));
  ASSERT_TRUE(User::Activate(button));
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, &button, [&] { ++clicks; });
  TPropertyNoted mark;
  qApp->installNativeEventFilter(&mark);
  struct TRemove {
    TPropertyNoted& Mark;
    ~TRemove() { qApp->removeNativeEventFilter(&Mark); }
  } remove{mark};

  ASSERT_TRUE(DisplayInput::Click(button));
  mark.Atom = DisplayInput::Mark(button, "VESK_TEST_AFTER_CLICK");
  ASSERT_NE(mark.Atom, 0u);
  // The program's passes until it has read the mark, which the display sent
  // after the click: the click has been read too, and left for later.
  for (QDeadlineTimer deadline(User::Patience); !mark.Noted && !deadline.hasExpired();) desktop.ProcessMessages();
  ASSERT_TRUE(mark.Noted) << "the display's note of the mark never came";
  EXPECT_EQ(clicks, 0) << "a pass that leaves the user's input for later handed out a click";

  // Whatever else the display sent is handled (passes that take no input,
  // until one finds nothing to do): as with a dialog whose focus is on a
  // check box, nothing but the click waits, and nothing else will come.
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  ASSERT_NE(dispatcher, nullptr);
  while (dispatcher->processEvents(QEventLoop::ExcludeUserInputEvents)) {
  }
  ASSERT_EQ(clicks, 0);
  // Then a wait that takes turns with the program's pass, as the waits for
  // the window's tasks do: its pass of all events hands the click out. The
  // deadline only ends a case that failed.
  for (QDeadlineTimer deadline(User::Patience); clicks == 0 && !deadline.hasExpired();) {
    desktop.ProcessMessages();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::yieldCurrentThread();
  }
  EXPECT_EQ(clicks, 1) << "the click waited for something else to come from the display";
}

}  // namespace QtPlatformInputTest
