// Input given through the display, as a user's hand gives it: the pointer
// moved and its button pressed, keys pressed, a window closed by the window
// manager. The X server (its XTEST extension) makes the events and delivers
// them to the program as it delivers a user's, so they take the program's
// own road from the display: read from its connection, queued, and handed
// out by whatever event loop runs at the time. QTest's events, which the
// rest of the window tests use (tests/support/UserDriver.h), go straight to
// a widget and pass by that road; a case that checks how a waiting command
// serves the user's input uses these.
//
// Each call only sends: nothing is delivered until an event loop of the
// program reads it, and a case that runs an event loop of its own after
// sending would hand out what it means to check the program hands out.
#pragma once

#include <QPoint>
#include <QString>
#include <initializer_list>

class QWidget;

namespace DisplayInput {

// Whether the display takes such input (an X display with the XTEST
// extension); Why says what is missing.
bool Available(QString* Why = nullptr);

// Moves the pointer over Widget at At (its centre when At is left out) and
// clicks the left button there.
bool Click(const QWidget& Widget, QPoint At = QPoint(-1, -1));

// Presses and lets go the key of an X key name ("Escape", "Return", "3",
// "period").
bool Key(const char* Name);

// Holds the keys down in order and lets them go in reverse, a chord such as
// { "Control_L", "a" }.
bool Chord(std::initializer_list<const char*> Names);

// Types Text key by key: digits, lower-case letters, '.' and '-'.
bool Type(const QString& Text);

// Asks the window manager to close Window, as its close box does: the
// manager then asks the program to close it.
bool CloseByWindowManager(const QWidget& Window);

// Sets the property Name on Window's native window. The display tells the
// program of it after everything it made before (the input sent before),
// and no event loop holds that note back as the user's input: a mark in
// the order in which the program reads what the display sends. Answers the
// property's atom (0 when it could not be set).
unsigned long Mark(const QWidget& Window, const char* Name);

}  // namespace DisplayInput
