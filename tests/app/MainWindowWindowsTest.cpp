// The main window beside the program's other top-level windows, under a
// window manager as a user has one: a second GL window opened from the
// menus, moved over the main window and closed again leaves the main window
// painting its own pixels, with no warning of Qt on the way.
#include <QDir>
#include <QDeadlineTimer>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "forms/surface/FrmPondVolElev.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/UserDriver.h"

namespace {

class MainWindowWindows : public MainWindowFixture {
 protected:
  // The display's pixels of the main window once everything that was asked
  // to paint has painted: the window's own events served and the display
  // synchronised with, then the menu and tool bars the same over two looks
  // in a row (the window manager and the X server may still be repainting
  // what another window uncovered some time after it was asked on a busy
  // machine). A display that never settles gives its last look.
  QImage Shown() {
    const auto look = [this] {
      QApplication::sync();
      return User::ScreenPixels(*Form);
    };
    QImage last = look();
    for (QDeadlineTimer deadline(User::Patience);;) {
      QImage now = look();
      if (deadline.hasExpired() ||
          (now.size() == last.size() && Differing(last, now, Chrome() & now.rect(), QString()) == 0))
        return now;
      last = std::move(now);
    }
  }
  // Pixels that differ between two pictures of the same size within Area;
  // both pictures are kept (as Name-before and Name-after) when some do.
  static int Differing(const QImage& A, const QImage& B, const QRect& Area, const QString& Name) {
    int n = 0;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
      for (int x = Area.left(); x <= Area.right(); ++x)
        if (A.pixel(x, y) != B.pixel(x, y)) ++n;
    const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
    if (n > 0 && !folder.isEmpty() && !Name.isEmpty()) {
      QDir().mkpath(folder);
      A.save(QDir(folder).filePath(Name + QStringLiteral("-before.png")));
      B.save(QDir(folder).filePath(Name + QStringLiteral("-after.png")));
    }
    return n;
  }
  // The pixels within Area once they match Reference, or those still
  // differing when the driver's patience ran out: on a busy display the
  // window manager and the X server repaint what a closed or moved window
  // uncovered some time after the move, and only pixels that stay stale
  // are a fault.
  int StillDiffering(const QImage& Reference, const QRect& Area, const QString& Name, QImage* Last = nullptr) {
    QImage now = Shown();
    for (QDeadlineTimer deadline(User::Patience); Differing(Reference, now, Area, QString()) > 0 && !deadline.hasExpired();)
      now = Shown();
    if (Last) *Last = now;
    return Differing(Reference, now, Area, Name);
  }
  // The menu bar and the tool bars above the data and view panels: nothing
  // there changes while the other window moves.
  QRect Chrome() const {
    int bottom = Form->menuBar()->geometry().bottom();
    for (QToolBar* bar : Form->findChildren<QToolBar*>())
      if (bar->isVisible() && bar->parentWidget() == Form.get()) bottom = std::max(bottom, bar->geometry().bottom());
    return QRect(0, 0, Form->width(), bottom + 1);
  }
};

TEST_F(MainWindowWindows, SecondGLWindowMovedAndClosedLeavesTheMainWindowPainting) {
  Open();
  ASSERT_TRUE(User::WindowManagerRuns(*Form)) << "these cases need a window manager (scripts/test.sh starts one)";
  ASSERT_TRUE(User::MoveWindow(*Form, QPoint(0, 0)));
  const QImage alone = Shown();
  const QRect chrome = Chrome();

  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Pond"), QStringLiteral("View Volume Elevation Curves")}));
  TFrmPondVolElev* curves = TFrmPondVolElev::Instance();
  ASSERT_NE(curves, nullptr);
  ASSERT_TRUE(User::WaitExposed(curves));
  curves->resize(500, 400);
  const QPoint away(Form->frameGeometry().right() + 20, 200);
  ASSERT_TRUE(User::MoveWindow(*curves, away));
  // The Window menu lists the second window now.
  const QImage beside = Shown();

  // Over the main window's menu and tool bars, then away, twice over.
  for (const QPoint& at : {QPoint(40, 10), away, QPoint(200, 30), away}) ASSERT_TRUE(User::MoveWindow(*curves, at));
  EXPECT_EQ(StillDiffering(beside, chrome, QStringLiteral("moved")), 0)
      << "the menu and tool bars keep what the other window left";
  User::Screenshot(*Form, QStringLiteral("main-window-after-curves-window-moved"));

  // Over the main window again, then closed with its close box.
  ASSERT_TRUE(User::MoveWindow(*curves, QPoint(60, 20)));
  curves->close();
  ASSERT_TRUE(QTest::qWaitFor([] { return TFrmPondVolElev::Instance() == nullptr; }, User::Patience));
  QImage closed;
  EXPECT_EQ(StillDiffering(alone, chrome, QStringLiteral("closed"), &closed), 0)
      << "the menu and tool bars keep the closed window's pixels";
  User::Screenshot(*Form, QStringLiteral("main-window-after-curves-window-closed"));

  // The main window still paints a change of its own.
  Form->statusBar()->showMessage(QStringLiteral("Still painting"));
  EXPECT_GT(Differing(closed, Shown(), QRect(QPoint(0, 0), closed.size()), QString()), 0);
}

}  // namespace

namespace {

// Every command of a shown tool bar, in every module, is on screen in a
// window 1600 pixels wide: none behind a tool bar's overflow (»), Rotate of
// the 3-D view among them.
TEST_F(MainWindowWindows, ToolBarsFitAWindow1600PixelsWide) {
  Open();
  Form->resize(1600, 900);
  QApplication::processEvents();
  ASSERT_EQ(Form->width(), 1600);
  for (int module = 0; module < Form->cbxModule->count(); ++module) {
    const QString name = Form->cbxModule->itemText(module);
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(User::Choose(*Form->cbxModule, name));
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("View"), QStringLiteral("View"), QStringLiteral("Three Dimensional View")}));
    // The 3-D view shows Rotate once the tool bars are laid out again.
    QString why;
    QTRY_VERIFY2_WITH_TIMEOUT(User::ToolButtonShown(*Form, QStringLiteral("Rotate"), &why), qPrintable(why), User::Patience);
    for (QToolBar* bar : Form->findChildren<QToolBar*>()) {
      if (!bar->isVisible() || bar->parentWidget() != Form.get()) continue;
      for (QAction* action : bar->actions()) {
        if (action->isSeparator() || !action->isVisible()) continue;
        QWidget* widget = bar->widgetForAction(action);
        if (!widget) continue;
        EXPECT_TRUE(widget->isVisible()) << "\"" << User::Caption(action->text()).toStdString()
                                         << "\" sits behind the overflow of the tool bar \""
                                         << bar->windowTitle().toStdString() << "\"";
      }
    }
    User::Screenshot(*Form, QStringLiteral("tool-bars-1600-") + QString::number(module));
  }
}

}  // namespace
