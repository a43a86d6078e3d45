#include "tests/support/UserDriver.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

#include "core/ui/VirtualStringGrid.h"
#include "tests/support/ScriptedPlatform.h"

namespace User {

namespace {

bool WaitShown(QWidget* Widget) {
  return QTest::qWaitFor([Widget] { return Widget->isVisible(); }, Patience);
}

// Puts the display's pointer on Point of Widget, as a user's hand goes to
// what it presses.
void PointerTo(QWidget& Widget, const QPoint& Point) {
  const QPoint global = Widget.mapToGlobal(Point);
  if (QCursor::pos() == global) return;
  QCursor::setPos(global);
  (void)QTest::qWaitFor([global] { return QCursor::pos() == global; }, 1000);
  QApplication::processEvents();
}

// A sub-menu opens a moment after its item is pressed. The cases press with
// events sent to the menu, but the menu also hears from the display where
// the real pointer is: one that hears in that moment that the pointer left
// it (on a busy machine the news comes late) drops the item's highlight, the
// sub-menu stays shut, and a second press's release would close every menu.
// So the pointer goes onto the item first, as a user's hand does, and back
// where it was once the sub-menu shows (the open sub-menu keeps it open);
// the arrow key opens it when it still stays shut.
bool OpenSubMenu(QMenu& Menu, QAction& Item) {
  QMenu* sub = Item.menu();
  const QPoint was = QCursor::pos();
  struct TBack {
    QPoint At;
    ~TBack() {
      if (QCursor::pos() != At) QCursor::setPos(At);
    }
  } back{was};
  QDeadlineTimer deadline(Patience);
  for (int attempt = 0;; ++attempt) {
    if (attempt % 2 == 0) {
      const QPoint at = Menu.actionGeometry(&Item).center();
      PointerTo(Menu, at);
      if (!sub->isVisible()) QTest::mouseClick(&Menu, Qt::LeftButton, Qt::NoModifier, at);
    } else {
      Menu.setActiveAction(&Item);
      QTest::keyClick(&Menu, Qt::Key_Right);
    }
    if (QTest::qWaitFor([sub] { return sub->isVisible(); }, 3000)) return true;
    if (deadline.hasExpired() || !Menu.isVisible()) return false;
  }
}

void CloseMenus() {
  for (int i = 0; i < 20; ++i) {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup) break;
    popup->close();
    QApplication::processEvents();
  }
}

// The commands the cases reach, for the list of commands that no case
// reaches (scripts/command-coverage.sh): one line per command run, its
// action's name, its path on screen and the case, appended to the file that
// VESK_COMMAND_RECORD names. Shards run side by side: each line is one
// write to a file opened for appending.
void RecordCommand(const QAction& Action, const QString& Path) {
  static const QString record = qEnvironmentVariable("VESK_COMMAND_RECORD");
  if (record.isEmpty()) return;
  QString test;
  if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info())
    test = QString::fromUtf8(info->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(info->name());
  QFile file(record);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return;
  file.write((Action.objectName() + QLatin1Char('\t') + Path + QLatin1Char('\t') + test + QLatin1Char('\n')).toUtf8());
}

QString MenuPathText(const QStringList& Captions) {
  QStringList shown;
  for (const QString& caption : Captions) shown << Caption(caption);
  return shown.join(QStringLiteral(" \u25B8 "));
}

QString ToolBarPathText(const QToolBar& Bar, const QAction& Action) {
  const QString title = Bar.windowTitle().isEmpty() ? Bar.objectName() : Bar.windowTitle();
  return QStringLiteral("Tool bar \u25B8 ") + title + QStringLiteral(" \u25B8 ") + Caption(Action.text());
}

QString Quoted(const QStringList& Captions, int Count) {
  return QLatin1Char('"') + Captions.mid(0, Count).join(QStringLiteral(" > ")) + QLatin1Char('"');
}

// The item captioned Wanted; where a menu shows two items of one caption (a
// sub-menu and a command, told apart on screen by the sub-menu's arrow), the
// one of the kind the path needs there: a sub-menu on the way, a command at
// its end.
QAction* FindItem(const QList<QAction*>& Items, const QString& Wanted, bool Last = false) {
  const QString wanted = Caption(Wanted);
  QAction* found = nullptr;
  for (QAction* item : Items) {
    if (item->isSeparator() || Caption(item->text()) != wanted) continue;
    if (!found || (!found->isVisible() && item->isVisible())) {
      found = item;
    } else if (item->isVisible() && (item->menu() == nullptr) == Last && (found->menu() == nullptr) != Last) {
      found = item;
    }
  }
  return found;
}

QString Captions(const QList<QAction*>& Items) {
  QStringList shown;
  for (QAction* item : Items)
    if (!item->isSeparator() && item->isVisible()) shown << Caption(item->text());
  return shown.join(QStringLiteral(", "));
}

// The end of a menu path with the menu holding it, the menus open; or why
// the path stops.
struct TWalk {
  QAction* Item = nullptr;
  QMenu* Menu = nullptr;  // nullptr: the item is a title of the menu bar
  QString Why;
};

TWalk Walk(QMainWindow& Window, const QStringList& Path) {
  TWalk walk;
  if (Path.isEmpty()) {
    walk.Why = QStringLiteral("an empty menu path");
    return walk;
  }
  QMenuBar* bar = Window.menuBar();
  if (!bar || !bar->isVisible()) {
    walk.Why = QStringLiteral("the menu bar is not shown");
    return walk;
  }
  QAction* item = FindItem(bar->actions(), Path.first());
  if (!item) {
    walk.Why = QStringLiteral("the menu bar has no \"%1\" (it shows: %2)").arg(Path.first(), Captions(bar->actions()));
    return walk;
  }
  if (!item->isVisible() || bar->actionGeometry(item).isEmpty()) {
    walk.Why = QStringLiteral("the menu \"%1\" is hidden").arg(Path.first());
    return walk;
  }
  if (!item->isEnabled()) {
    walk.Why = QStringLiteral("the menu \"%1\" is disabled").arg(Path.first());
    return walk;
  }
  if (Path.size() == 1) {
    walk.Item = item;
    return walk;
  }
  QMenu* menu = item->menu();
  if (!menu) {
    walk.Why = QStringLiteral("\"%1\" is a command, not a menu").arg(Path.first());
    return walk;
  }
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(item).center());
  if (!WaitShown(menu)) {
    walk.Why = QStringLiteral("the menu \"%1\" did not open").arg(Path.first());
    return walk;
  }
  for (int i = 1; i < Path.size(); ++i) {
    item = FindItem(menu->actions(), Path.at(i), i == Path.size() - 1);
    if (!item || !item->isVisible()) {
      walk.Why = QStringLiteral("%1 has no shown item \"%2\" (it shows: %3)")
                     .arg(Quoted(Path, i), Path.at(i), Captions(menu->actions()));
      return walk;
    }
    if (i == Path.size() - 1) {
      walk.Item = item;
      walk.Menu = menu;
      return walk;
    }
    if (!item->menu()) {
      walk.Why = QStringLiteral("%1 is a command, not a sub-menu").arg(Quoted(Path, i + 1));
      return walk;
    }
    if (!item->isEnabled()) {
      walk.Why = QStringLiteral("the sub-menu %1 is disabled").arg(Quoted(Path, i + 1));
      return walk;
    }
    if (!OpenSubMenu(*menu, *item)) {
      walk.Why = QStringLiteral("the sub-menu %1 did not open").arg(Quoted(Path, i + 1));
      return walk;
    }
    menu = item->menu();
  }
  return walk;
}

bool Matches(QAction* Action, const QString& Wanted) {
  const QString wanted = Caption(Wanted);
  return Caption(Action->text()) == wanted || Caption(Action->iconText()) == wanted ||
         Caption(Action->toolTip()) == wanted;
}

// The tool button of Caption on a shown tool bar of Window, or why a user
// cannot press it.
QToolButton* FindToolButton(QWidget& Window, const QString& Wanted, QString& Why) {
  Why = QStringLiteral("no tool bar has a button \"%1\"").arg(Wanted);
  for (QToolBar* bar : Window.findChildren<QToolBar*>()) {
    for (QAction* action : bar->actions()) {
      if (action->isSeparator() || !Matches(action, Wanted)) continue;
      auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
      if (!button) continue;
      if (!bar->isVisible()) {
        Why = QStringLiteral("the tool bar \"%1\" with \"%2\" is not shown").arg(bar->windowTitle(), Wanted);
        continue;
      }
      if (!action->isVisible()) {
        Why = QStringLiteral("the button \"%1\" is hidden").arg(Wanted);
        continue;
      }
      if (!button->isVisible()) {
        Why = QStringLiteral("the button \"%1\" sits behind the overflow of the tool bar \"%2\"")
                  .arg(Wanted, bar->windowTitle());
        continue;
      }
      Why.clear();
      return button;
    }
  }
  return nullptr;
}

}  // namespace

QString Caption(const QString& Text) {
  QString shown;
  shown.reserve(Text.size());
  for (int i = 0; i < Text.size(); ++i) {
    const QChar c = Text.at(i);
    if (c == QLatin1Char('\t')) break;
    if (c == QLatin1Char('&')) {
      if (i + 1 < Text.size() && Text.at(i + 1) == QLatin1Char('&')) {
        shown += c;
        ++i;
      }
      continue;
    }
    shown += c;
  }
  return shown.simplified();
}

bool Menu(QMainWindow& Window, const QStringList& Path) {
  const TWalk walk = Walk(Window, Path);
  QString why = walk.Why;
  if (why.isEmpty() && walk.Item->menu())
    why = QStringLiteral("%1 is a sub-menu, not a command").arg(Quoted(Path, Path.size()));
  if (why.isEmpty() && !walk.Item->isEnabled())
    why = QStringLiteral("%1 is disabled").arg(Quoted(Path, Path.size()));
  if (!why.isEmpty()) {
    CloseMenus();
    ADD_FAILURE() << "A user cannot reach the menu item " << Quoted(Path, Path.size()).toStdString() << ": "
                  << why.toStdString();
    return false;
  }
  RecordCommand(*walk.Item, MenuPathText(Path));
  if (walk.Menu) {
    QTest::mouseClick(walk.Menu, Qt::LeftButton, Qt::NoModifier, walk.Menu->actionGeometry(walk.Item).center());
  } else {
    QMenuBar* bar = Window.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(walk.Item).center());
  }
  CloseMenus();
  return true;
}

TItemState MenuState(QMainWindow& Window, const QStringList& Path) {
  const TWalk walk = Walk(Window, Path);
  TItemState state;
  state.Why = walk.Why;
  if (walk.Item) {
    state.Found = true;
    state.Enabled = walk.Item->isEnabled();
    state.Checked = walk.Item->isChecked();
  }
  CloseMenus();
  return state;
}

bool ToolButtonShown(QWidget& Window, const QString& Wanted, QString* Why) {
  QString why;
  const bool shown = FindToolButton(Window, Wanted, why) != nullptr;
  if (Why) *Why = why;
  return shown;
}

bool ToolButton(QWidget& Window, const QString& Wanted) {
  QString why;
  QToolButton* button = FindToolButton(Window, Wanted, why);
  if (button && !button->isEnabled()) why = QStringLiteral("the button \"%1\" is disabled").arg(Wanted);
  if (!why.isEmpty()) {
    ADD_FAILURE() << "A user cannot press the tool button \"" << Wanted.toStdString() << "\": " << why.toStdString();
    return false;
  }
  if (QAction* action = button->defaultAction(); action && qobject_cast<QToolBar*>(button->parentWidget()))
    RecordCommand(*action, ToolBarPathText(*qobject_cast<QToolBar*>(button->parentWidget()), *action));
  QTest::mouseClick(button, Qt::LeftButton);
  return true;
}

bool ToolButtonMenu(QWidget& Window, const QString& Wanted, const QString& Item) {
  QString why;
  QToolButton* button = FindToolButton(Window, Wanted, why);
  if (button && !button->isEnabled()) why = QStringLiteral("the button \"%1\" is disabled").arg(Wanted);
  QMenu* menu = button ? button->menu() : nullptr;
  if (button && !menu && button->defaultAction()) menu = button->defaultAction()->menu();
  if (why.isEmpty() && !menu) why = QStringLiteral("the button \"%1\" has no drop-down").arg(Wanted);
  if (why.isEmpty() && button->popupMode() == QToolButton::DelayedPopup)
    why = QStringLiteral("the drop-down of \"%1\" shows only on a long press").arg(Wanted);
  QAction* item = menu ? FindItem(menu->actions(), Item) : nullptr;
  if (why.isEmpty() && (!item || !item->isVisible()))
    why = QStringLiteral("the drop-down of \"%1\" has no shown item \"%2\" (it shows: %3)")
              .arg(Wanted, Item, Captions(menu->actions()));
  if (!why.isEmpty()) {
    ADD_FAILURE() << "A user cannot reach \"" << Wanted.toStdString() << " > " << Item.toStdString()
                  << "\": " << why.toStdString();
    return false;
  }
  // The drop-down runs its own event loop until an item is chosen: the
  // item is clicked from inside it, once it shows.
  bool clicked = false;
  auto* watch = new QTimer(qApp);
  watch->setInterval(10);
  QObject::connect(watch, &QTimer::timeout, watch, [&clicked, watch, menu, item, button] {
    if (!menu->isVisible()) return;
    watch->stop();
    if (!item->isEnabled()) {
      menu->close();
      return;
    }
    clicked = true;
    if (auto* bar = qobject_cast<QToolBar*>(button->parentWidget()); bar && button->defaultAction())
      RecordCommand(*item, ToolBarPathText(*bar, *button->defaultAction()) + QStringLiteral(" \u25B8 ") + Caption(item->text()));
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
  });
  watch->start();
  if (button->popupMode() == QToolButton::MenuButtonPopup) {
    // The arrow is the button's right end.
    const int arrow = button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->width() - arrow / 2 - 1, button->height() / 2));
  } else {
    QTest::mouseClick(button, Qt::LeftButton);
  }
  const QString failure = !menu->isVisible() && !clicked && watch->isActive() ? QStringLiteral("the drop-down did not open")
                                                                               : QStringLiteral("the item is disabled");
  delete watch;
  CloseMenus();
  if (!clicked) {
    ADD_FAILURE() << "A user cannot reach \"" << Wanted.toStdString() << " > " << Item.toStdString()
                  << "\": " << failure.toStdString();
    return false;
  }
  return true;
}

bool Button(QWidget& Parent, const QString& Wanted) {
  QString why = QStringLiteral("there is no button \"%1\"").arg(Wanted);
  const QString wanted = Caption(Wanted);
  // A push button first: a dialog may name a choice and the button that
  // acts on it alike ("Finalise Model Run" as a radio button and as the
  // dialog's button), and the user presses the button.
  QList<QAbstractButton*> buttons = Parent.findChildren<QAbstractButton*>();
  std::stable_partition(buttons.begin(), buttons.end(),
                        [](QAbstractButton* Button) { return qobject_cast<QPushButton*>(Button) != nullptr; });
  for (QAbstractButton* button : buttons) {
    if (Caption(button->text()) != wanted && Caption(button->toolTip()) != wanted) continue;
    if (!button->isVisible()) {
      why = QStringLiteral("the button \"%1\" is not shown").arg(Wanted);
      continue;
    }
    if (!button->isEnabled()) {
      why = QStringLiteral("the button \"%1\" is disabled").arg(Wanted);
      continue;
    }
    // A check box or radio button stretched along its row answers only on
    // its box and caption: the user clicks there, not the empty row's middle.
    const bool boxed = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    const QPoint at(boxed ? std::min(button->sizeHint().width(), button->width()) / 2 : button->width() / 2, button->height() / 2);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
    return true;
  }
  ADD_FAILURE() << "A user cannot press \"" << Wanted.toStdString() << "\" in \""
                << Parent.windowTitle().toStdString() << "\": " << why.toStdString();
  return false;
}

bool WizardStep(QWidget& Wizard, const std::function<void()>& WaitForWork, const QString& Caption) {
  Scripted().SetServingUIThread(true);
  const bool pressed = Button(Wizard, Caption);
  if (pressed && WaitForWork) WaitForWork();
  Scripted().SetServingUIThread(false);
  QApplication::processEvents();
  return pressed;
}

bool Tab(QWidget& Parent, const QString& Wanted) {
  QString why = QStringLiteral("there is no tab \"%1\"").arg(Wanted);
  const QString wanted = Caption(Wanted);
  for (QTabBar* bar : Parent.findChildren<QTabBar*>()) {
    for (int i = 0; i < bar->count(); ++i) {
      if (Caption(bar->tabText(i)) != wanted) continue;
      if (!bar->isVisible() || !bar->isTabVisible(i)) {
        why = QStringLiteral("the tab \"%1\" is not shown").arg(Wanted);
        continue;
      }
      if (!bar->isEnabled() || !bar->isTabEnabled(i)) {
        why = QStringLiteral("the tab \"%1\" is disabled").arg(Wanted);
        continue;
      }
      QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
      return true;
    }
  }
  ADD_FAILURE() << "A user cannot open the tab \"" << Wanted.toStdString() << "\": " << why.toStdString();
  return false;
}

bool Wheel(QWidget& View, int Steps) {
  if (!View.isVisible()) {
    ADD_FAILURE() << "A user cannot turn the wheel over \"" << View.objectName().toStdString() << "\": it is not shown";
    return false;
  }
  const QPointF centre(View.width() / 2.0, View.height() / 2.0);
  QTest::mouseMove(&View, centre.toPoint());
  QWheelEvent wheel(centre, View.mapToGlobal(centre), QPoint(), QPoint(0, 120 * Steps), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&View, &wheel);
  QApplication::processEvents();
  return true;
}

bool Drag(QWidget& View, const QPoint& From, const QPoint& To, Qt::MouseButton Button) {
  if (!View.isVisible()) {
    ADD_FAILURE() << "A user cannot drag over \"" << View.objectName().toStdString() << "\": it is not shown";
    return false;
  }
  const auto send = [&View](QEvent::Type Type, const QPoint& At, Qt::MouseButton Changed, Qt::MouseButtons Held) {
    QMouseEvent event(Type, QPointF(At), View.mapToGlobal(QPointF(At)), Changed, Held, Qt::NoModifier);
    QApplication::sendEvent(&View, &event);
    QApplication::processEvents();
  };
  send(QEvent::MouseMove, From, Qt::NoButton, Qt::NoButton);
  send(QEvent::MouseButtonPress, From, Button, Button);
  constexpr int moves = 4;
  for (int k = 1; k <= moves; ++k) send(QEvent::MouseMove, From + (To - From) * k / moves, Qt::NoButton, Button);
  send(QEvent::MouseButtonRelease, To, Button, Qt::NoButton);
  return true;
}

bool Choose(QComboBox& Box, const QString& Text) {
  QString why;
  const int index = Box.findText(Text);
  if (!Box.isVisible())
    why = QStringLiteral("the box is not shown");
  else if (!Box.isEnabled())
    why = QStringLiteral("the box is disabled");
  else if (index < 0)
    why = QStringLiteral("the box has no item \"%1\"").arg(Text);
  if (why.isEmpty()) {
    QTest::mouseClick(&Box, Qt::LeftButton);
    QAbstractItemView* view = Box.view();
    if (!WaitShown(view)) {
      why = QStringLiteral("the box's list did not open");
    } else {
      // The list takes no click until a timer of its own, a double click's
      // time, has run out (a double click's second half would choose at
      // once): no state of the list tells, so the time is waited out. On a
      // busy machine the timer may be served late and the click dropped,
      // and a user then clicks again (below).
      QTest::qWait(QApplication::doubleClickInterval() + 50);
      const QModelIndex item = Box.model()->index(index, Box.modelColumn(), Box.rootModelIndex());
      view->scrollTo(item);
      const QPoint at = view->visualRect(item).center();
      // The pointer goes to the item before it clicks; on a busy display the
      // list may still drop the first click, and a user then clicks again.
      bool closed = false;
      for (QDeadlineTimer deadline(Patience); !closed && !deadline.hasExpired();) {
        QTest::mouseMove(view->viewport(), at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        closed = QTest::qWaitFor([view] { return !view->isVisible(); }, 2500);
      }
      if (!closed) {
        why = QStringLiteral("the box's list took no click");
        CloseMenus();
      }
    }
  }
  if (!why.isEmpty()) {
    ADD_FAILURE() << "A user cannot choose \"" << Text.toStdString() << "\" in the box \""
                  << Box.objectName().toStdString() << "\": " << why.toStdString();
    return false;
  }
  return true;
}

bool Activate(QWidget& Window) {
  QWidget* top = Window.window();
  top->raise();
  top->activateWindow();
  return QTest::qWaitFor([top] { return top->windowHandle() && QGuiApplication::focusWindow() == top->windowHandle(); },
                         Patience);
}

void Keys(QWidget& Window, int Key, Qt::KeyboardModifiers Modifiers) {
  QWidget* target = QApplication::focusWidget();
  if (!target || target->window() != Window.window()) target = &Window;
  QTest::keyClick(target, static_cast<Qt::Key>(Key), Modifiers);
}

bool ClickCell(TVirtualStringGrid& Grid, int Record, int Field) {
  const QModelIndex cell =
      Grid.model()->index(Record - Grid.StartRecordNo() + Grid.DataStartRow(), Grid.DataStartCol() + Field);
  const QRect at = Grid.visualRect(cell);
  if (!Grid.isVisible() || !cell.isValid() || !Grid.viewport()->rect().contains(at.center())) {
    ADD_FAILURE() << "A user cannot click the cell of record " << Record << ", field " << Field << " of the grid \""
                  << Grid.objectName().toStdString() << "\": it is not shown";
    return false;
  }
  // The user's click activates the window under the window manager, which
  // gives it the focus when it is ready (on a busy machine, some time after
  // the window was shown); commands that act on the focused grid need it.
  if (!Activate(Grid)) {
    ADD_FAILURE() << "A user cannot click the cell of record " << Record << ", field " << Field << " of the grid \""
                  << Grid.objectName().toStdString() << "\": its window never got the focus";
    return false;
  }
  QTest::mouseClick(Grid.viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
  QApplication::processEvents();
  return true;
}

bool TypeCell(TVirtualStringGrid& Grid, int Record, int Field, const QString& Text) {
  Grid.setFocus();
  if (!Grid.MoveCurrent(Grid.DataStartCol() + Field, Record - Grid.StartRecordNo() + Grid.DataStartRow())) return false;
  const auto keys = [&Grid]() -> QWidget* { return Grid.CellEditor() ? Grid.CellEditor() : &Grid; };
  for (const QChar c : Text) QTest::keyClicks(keys(), QString(c));
  QTest::keyClick(keys(), Qt::Key_Return);
  return true;
}

bool TypeTableCell(QTableWidget& Table, int Row, int Col, const QString& Text) {
  if (!Activate(*Table.window())) return false;
  QTableWidgetItem* cell = Table.item(Row, Col);
  if (!cell) {
    ADD_FAILURE() << "The table has no cell " << Row << ", " << Col;
    return false;
  }
  QTest::mouseClick(Table.viewport(), Qt::LeftButton, {}, Table.visualItemRect(cell).center());
  QApplication::processEvents();
  // The cell's editor once typing has opened it, else the table.
  const auto typing = [&Table]() -> QWidget* {
    for (QLineEdit* editor : Table.findChildren<QLineEdit*>())
      if (editor->isVisible()) return editor;
    return &Table;
  };
  for (const QChar c : Text) {
    QTest::keyClicks(typing(), QString(c));
    QApplication::processEvents();
  }
  QTest::keyClick(typing(), Qt::Key_Return);
  QApplication::processEvents();
  return true;
}

bool TypeText(QLineEdit& Edit, const QString& Text) {
  if (!Edit.isVisible() || !Edit.isEnabled()) {
    ADD_FAILURE() << "A user cannot type into the box \"" << Edit.objectName().toStdString() << "\": it is "
                  << (Edit.isVisible() ? "disabled" : "not shown");
    return false;
  }
  if (!Activate(*Edit.window())) return false;
  QTest::mouseClick(&Edit, Qt::LeftButton, {}, Edit.rect().center());
  if (!QTest::qWaitFor([&Edit] { return Edit.hasFocus(); }, Patience)) {
    ADD_FAILURE() << "The box \"" << Edit.objectName().toStdString() << "\" took no focus";
    return false;
  }
  QTest::keyClick(&Edit, Qt::Key_A, Qt::ControlModifier);
  for (const QChar c : Text) {
    QTest::keyClicks(&Edit, QString(c));
    QApplication::processEvents();
  }
  QTest::keyClick(&Edit, Qt::Key_Return);
  QApplication::processEvents();
  return true;
}

bool ServeUntil(const std::function<bool()>& Done) {
  QDeadlineTimer deadline(Patience);
  while (!Done()) {
    if (deadline.hasExpired()) return false;
    Platform().ProcessMessages();
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// ======== TNextDialog

TNextDialog::TNextDialog(std::function<void(QWidget& Dialog)> Handle)
    : FMet(std::make_shared<bool>(false)), FAlive(std::make_shared<bool>(true)) {
  // The dialog shown now is followed by pointer, not by address alone: the
  // next dialog is often made where the last one stood (a dialog on the
  // stack of the same caller), and is a new dialog once the old is gone.
  QPointer<QWidget> before = QApplication::activeModalWidget();
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer,
                   [timer, before, Handle = std::move(Handle), met = FMet, alive = FAlive] {
                     if (!*alive) {
                       timer->deleteLater();
                       return;
                     }
                     QWidget* dialog = QApplication::activeModalWidget();
                     if (!dialog || (before && dialog == before.data()) || !dialog->isVisible()) return;
                     timer->stop();
                     timer->deleteLater();
                     *met = true;
                     QApplication::processEvents();
                     Handle(*dialog);
                   });
  timer->start();
}

TNextDialog::~TNextDialog() {
  *FAlive = false;
  EXPECT_TRUE(*FMet) << "The dialog a user was to answer never showed";
}

// ======== The display

QImage ScreenPixels(QWidget& Window) {
  QWidget* top = Window.window();
  const QPoint origin = Window.mapToGlobal(QPoint(0, 0));
  return top->screen()->grabWindow(0, origin.x(), origin.y(), Window.width(), Window.height()).toImage();
}

void Screenshot(QWidget& Window, const QString& Name) {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  // Reading a whole window back from the display is dear under the
  // sanitizers, and nothing looks at the picture unless it is kept.
  const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  QWidget* top = Window.window();
  const QRect frame = Frame(*top);
  const QImage picture = top->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
  EXPECT_FALSE(picture.isNull());
  QDir().mkpath(folder);
  EXPECT_TRUE(picture.save(QDir(folder).filePath(Name + QStringLiteral(".png"))));
}

QRect Frame(const QWidget& Window) {
  const QWidget* top = Window.window();
  const QWindow* native = top->windowHandle();
  return native ? native->frameGeometry() : top->frameGeometry();
}

bool WindowManagerRuns(QWidget& ShownWindow) {
  QWidget* top = ShownWindow.window();
  // A window manager frames the window a moment after it maps; on a busy
  // machine that moment can take many seconds. Until then the frame can be
  // the client area itself or a frame still being built around it.
  return QTest::qWaitFor(
      [top] {
        const QRect frame = Frame(*top);
        return frame != top->geometry() && frame.contains(top->geometry());
      },
      Patience);
}

bool WaitExposed(QWidget* Window) { return QTest::qWaitForWindowExposed(Window, Patience); }

bool MoveWindow(QWidget& Window, const QPoint& At) {
  // Qt takes the new place at once and tells the widget so; the display's
  // own report comes to the widget's native window as a spontaneous move
  // event once the window manager has placed the frame.
  class TMoveReport final : public QObject {
   public:
    bool Reported = false;
    bool eventFilter(QObject*, QEvent* Event) override {
      if (Event->type() == QEvent::Move && Event->spontaneous()) Reported = true;
      return false;
    }
  } report;
  QWidget* top = Window.window();
  QWindow* native = top->windowHandle();
  if (!native) {
    top->move(At);
    return true;
  }
  native->installEventFilter(&report);
  const QPoint before = Frame(*top).topLeft();
  top->move(At);
  // A report of an earlier placement can still be on its way (the window
  // manager framing a window just shown): only one that puts the frame
  // where it was asked counts. A window manager still placing the window
  // when asked may leave it where it placed it and report only that: the
  // window is then moved again, as a user drags it again.
  const bool moved = At == before || QTest::qWaitFor(
                                         [&report, top, At] {
                                           if (!report.Reported) return false;
                                           report.Reported = false;
                                           if (Frame(*top).topLeft() == At) return true;
                                           top->move(At);
                                           return false;
                                         },
                                         Patience);
  native->removeEventFilter(&report);
  QApplication::processEvents();
  return moved;
}

}  // namespace User
