// Window tests reach a command only the way a user does: through the menu
// bar by its captions (each menu popped and the item clicked at its
// rectangle), a button of a tool bar that is shown, a tab, a combo box or a
// dialog's button. A path that is missing, hidden (also behind a tool bar's
// overflow) or disabled fails the case with what the user would find, and
// the command is not run: pressing an action directly passes where a user
// is stuck.
//
// Mouse input goes to the widgets through QTest, so the clicks land on what
// is shown whatever else the display does; modal dialogs that a command
// opens are met with TNextDialog (or answered by the scripted platform, for
// the message boxes and file dialogs that go through it).
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QMainWindow;
class QMenu;
class QTableWidget;
class QWidget;
class TVirtualStringGrid;

namespace User {

// How long a case waits for what a user waits for (a menu or window shown,
// the focus given, a move or repaint by the window manager) before it
// counts as never coming. The suite must pass at a load of several times
// the cores, where each shard's display and window manager may take many
// seconds to get to a window; a case goes on as soon as what it waits for
// has come, so only a failing case waits this long (well within a case's
// timeout, tests/CMakeLists.txt).
constexpr int Patience = 120000;

// The caption a user reads: mnemonic marks dropped ("&&" is one "&"), the
// shortcut text after a tab dropped, line breaks read as blanks, blanks
// simplified.
QString Caption(const QString& Text);

// Opens the menus along Captions (the menu bar's title clicked, each
// sub-menu's item clicked until it pops) and clicks the last item, which
// runs its command (and whatever dialog it opens) before this returns.
// Fails the case and answers false, with the menus closed again, when a step
// is missing, hidden or disabled, or the last one is a sub-menu.
bool Menu(QMainWindow& Window, const QStringList& Captions);

// What a user finds at the end of a menu path: the menus are opened on the
// way (so their own updates run) and closed afterwards; nothing is clicked.
struct TItemState {
  bool Found = false;  // every step is there and shown, the last one too
  bool Enabled = false;
  bool Checked = false;
  QString Why;  // why the path stops, when not found
};
TItemState MenuState(QMainWindow& Window, const QStringList& Captions);

// Clicks the button of a shown tool bar of Window whose caption or tool tip
// is Caption. Fails when no shown tool bar has such a button, when it sits
// behind the tool bar's overflow or is hidden, or when it is disabled.
bool ToolButton(QWidget& Window, const QString& Caption);
// The button's drop-down arrow, then the item Item of the menu it shows.
bool ToolButtonMenu(QWidget& Window, const QString& Caption, const QString& Item);
// Whether a shown tool bar of Window shows the button now (no overflow, not
// hidden); Why tells what stops it.
bool ToolButtonShown(QWidget& Window, const QString& Caption, QString* Why = nullptr);

// Clicks the shown, enabled button (push, tool, check or radio button) whose
// caption or tool tip is Caption among the children of Parent.
bool Button(QWidget& Parent, const QString& Caption);

// A wizard's step: its shown, enabled button Caption ("Next", "Finish")
// clicked while this thread serves the UI-thread calls of the work the step
// starts, until WaitForWork (the window's tasks waited for) has returned; the
// UI thread is then left to itself again and pending events are processed.
bool WizardStep(QWidget& Wizard, const std::function<void()>& WaitForWork,
                const QString& Caption = QStringLiteral("Next"));

// Clicks the tab Caption of a shown tab widget or tab bar in Parent.
bool Tab(QWidget& Parent, const QString& Caption);

// Opens the shown, enabled combo box and clicks its item Text.
bool Choose(QComboBox& Box, const QString& Text);

// Brings Window to the front and waits until it has the keyboard focus, as
// a click on it does under a window manager, which gives the focus when it
// is ready (a tool window counts as active with its owner before it has
// the focus). False when the focus did not come.
bool Activate(QWidget& Window);

// Types a key with modifiers into the focused widget of Window (a shortcut
// or an Alt mnemonic, as a user presses it).
void Keys(QWidget& Window, int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);

// Turns the mouse wheel over the centre of View by Steps notches (one notch
// is 120 eighths of a degree; positive away from the user), as the
// display delivers it: one wheel event to the widget. False when View is
// not shown.
bool Wheel(QWidget& View, int Steps);

// Drags the pointer with Button held from From to To over View in a few
// moves, as a user's hand does: a press, moves with the button held, a
// release. False when View is not shown.
bool Drag(QWidget& View, const QPoint& From, const QPoint& To, Qt::MouseButton Button = Qt::LeftButton);

// Clicks the data grid's cell of the record (from 1) and field (from 0),
// which makes it current and gives the grid the focus, its window made
// active first as the click does under a window manager. False when the
// cell is not in the grid's shown part or the window got no focus.
bool ClickCell(TVirtualStringGrid& Grid, int Record, int Field);

// Types Text into the data grid's cell of the record (from 1) and field
// (from 0) key by key, as a user does: the first key opens the cell editor,
// which takes the rest, and Return leaves it. False when the cell cannot be
// made current.
bool TypeCell(TVirtualStringGrid& Grid, int Record, int Field, const QString& Text);

// Clicks the table's cell (Row, Col) at its rectangle, its window made
// active first, and types Text key by key (the first key opens the cell's
// editor, which takes the rest), then Return. False when the cell is not
// there or the window got no focus.
bool TypeTableCell(QTableWidget& Table, int Row, int Col, const QString& Text);

// Clicks the shown, enabled line edit (its window made active first, as the
// click does under a window manager), selects what it holds with Ctrl+A and
// types Text key by key, then Return. False when it cannot be clicked or
// got no focus.
bool TypeText(QLineEdit& Edit, const QString& Text);

// Serves the window's events, as a modal question's own loop serves them,
// until Done answers true; false when it did not within Patience.
bool ServeUntil(const std::function<bool()>& Done);

// A modal dialog that a command about to run opens: Handle gets it when it
// shows and must close it (with Button, as a user would). The destructor
// fails the case when none came.
class TNextDialog {
 public:
  explicit TNextDialog(std::function<void(QWidget& Dialog)> Handle);
  ~TNextDialog();
  TNextDialog(const TNextDialog&) = delete;
  TNextDialog& operator=(const TNextDialog&) = delete;
  bool Met() const { return *FMet; }

 private:
  std::shared_ptr<bool> FMet;
  std::shared_ptr<bool> FAlive;
};

// Saves what the display shows of Window with its frame, read back from the
// display (not painted again for the grab), as Name.png in the folder that
// VESK_SCREENSHOT_DIR names; without that folder the window's pending events
// are served and nothing is read back. A case that checks pixels reads them
// with ScreenPixels.
void Screenshot(QWidget& Window, const QString& Name);
// The screen's pixels of Window's client area as the display shows them now.
QImage ScreenPixels(QWidget& Window);

// The frame of the top-level window of Window on the screen, as the display
// reports it now. A widget's own frameGeometry() keeps the frame it measured
// last and measures again only when the window moves or changes size: one
// measured while the window manager was still building the frame (a window
// just shown, sitting at the corner of a 1x1 frame) stays wrong.
QRect Frame(const QWidget& Window);

// Whether a window manager frames the windows of this display: a shown
// window then has a frame around its client area.
bool WindowManagerRuns(QWidget& ShownWindow);

// Waits until Window, just shown, is exposed on the display. The window
// manager maps it when it gets to it: on a loaded machine that can take
// far longer than the five seconds Qt's own wait gives it.
bool WaitExposed(QWidget* Window);

// Moves the top-level Window to At (its frame's top left) as the window
// manager does it for a user's drag, and waits until the display reports
// the window at its new place. False when the report never came.
bool MoveWindow(QWidget& Window, const QPoint& At);

}  // namespace User
