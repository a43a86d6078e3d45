#include "tests/support/DisplayInput.h"

#include <QWidget>
#include <vector>

// Xlib's names (None, Bool, Status, ...) clash with Qt's: after every Qt
// header, and never in a header of ours.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace DisplayInput {

namespace {

// A connection of our own to the display the program uses: what it sends
// reaches the program only through the server.
Display* Connection(QString* Why = nullptr) {
  static Display* const connection = [] { return XOpenDisplay(nullptr); }();
  static const bool xtest = [] {
    int event = 0, error = 0, major = 0, minor = 0;
    return connection && XTestQueryExtension(connection, &event, &error, &major, &minor);
  }();
  if (!connection) {
    if (Why) *Why = QStringLiteral("no X display (DISPLAY=%1)").arg(qEnvironmentVariable("DISPLAY"));
    return nullptr;
  }
  if (!xtest) {
    if (Why) *Why = QStringLiteral("the X display has no XTEST extension");
    return nullptr;
  }
  return connection;
}

// The events are made by the server once it has our requests; the round
// trip makes sure it has (not that the program has read them).
bool Sent(Display* Connection) {
  XSync(Connection, False);
  return true;
}

bool PressKey(Display* Connection, KeySym Sym) {
  if (Sym == NoSymbol) return false;
  const KeyCode code = XKeysymToKeycode(Connection, Sym);
  if (code == 0) return false;
  XTestFakeKeyEvent(Connection, code, True, CurrentTime);
  XTestFakeKeyEvent(Connection, code, False, CurrentTime);
  return true;
}

}  // namespace

bool Available(QString* Why) { return Connection(Why) != nullptr; }

bool Click(const QWidget& Widget, QPoint At) {
  Display* connection = Connection();
  if (!connection || !Widget.isVisible()) return false;
  if (At.x() < 0 || At.y() < 0) At = Widget.rect().center();
  const QPoint screen = Widget.mapToGlobal(At);
  XTestFakeMotionEvent(connection, -1, screen.x(), screen.y(), CurrentTime);
  XTestFakeButtonEvent(connection, 1, True, CurrentTime);
  XTestFakeButtonEvent(connection, 1, False, CurrentTime);
  return Sent(connection);
}

bool Key(const char* Name) {
  Display* connection = Connection();
  return connection && PressKey(connection, XStringToKeysym(Name)) && Sent(connection);
}

bool Chord(std::initializer_list<const char*> Names) {
  Display* connection = Connection();
  if (!connection) return false;
  std::vector<KeyCode> codes;
  for (const char* name : Names) {
    const KeySym sym = XStringToKeysym(name);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(connection, sym);
    if (code == 0) return false;
    codes.push_back(code);
  }
  for (const KeyCode code : codes) XTestFakeKeyEvent(connection, code, True, CurrentTime);
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(connection, *it, False, CurrentTime);
  return Sent(connection);
}

bool Type(const QString& Text) {
  Display* connection = Connection();
  if (!connection) return false;
  for (const QChar c : Text) {
    const QByteArray name = c == QLatin1Char('.')   ? QByteArray("period")
                            : c == QLatin1Char('-') ? QByteArray("minus")
                                                    : QString(c).toLatin1();
    if (!PressKey(connection, XStringToKeysym(name.constData()))) return false;
  }
  return Sent(connection);
}

bool CloseByWindowManager(const QWidget& Target) {
  Display* connection = Connection();
  const QWidget* top = Target.window();
  if (!connection || !top->isVisible()) return false;
  // The request a pager or task bar sends (source 2), which the manager
  // answers as a click of the window's close box.
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = static_cast<::Window>(top->winId());
  request.xclient.message_type = XInternAtom(connection, "_NET_CLOSE_WINDOW", False);
  request.xclient.format = 32;
  request.xclient.data.l[0] = CurrentTime;
  request.xclient.data.l[1] = 2;
  const ::Window root = DefaultRootWindow(connection);
  XSendEvent(connection, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  return Sent(connection);
}

unsigned long Mark(const QWidget& Target, const char* Name) {
  Display* connection = Connection();
  const QWidget* top = Target.window();
  if (!connection || !top->isVisible()) return 0;
  const Atom atom = XInternAtom(connection, Name, False);
  const unsigned long value = 1;
  XChangeProperty(connection, static_cast<::Window>(top->winId()), atom, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&value), 1);
  Sent(connection);
  return atom;
}

}  // namespace DisplayInput
