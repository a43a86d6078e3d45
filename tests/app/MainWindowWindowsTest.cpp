// The main window beside the program's other top-level windows, under a
// window manager as a user has one: a second GL window opened from the
// menus, moved over the main window and closed again leaves the main window
// painting its own pixels, with no warning of Qt on the way.
#include <QCursor>
#include <QDir>
#include <QScreen>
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
  // Pixels that differ between two pictures of the same size within Area;
  // both pictures are kept (as Name-shown and Name-painted) when some do.
  static int Differing(const QImage& A, const QImage& B, const QRect& Area, const QString& Name) {
    if (A.size() != B.size()) return Area.width() * Area.height();
    int n = 0;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
      for (int x = Area.left(); x <= Area.right(); ++x)
        if (A.pixel(x, y) != B.pixel(x, y)) ++n;
    const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
    if (n > 0 && !folder.isEmpty() && !Name.isEmpty()) {
      QDir().mkpath(folder);
      A.save(QDir(folder).filePath(Name + QStringLiteral("-shown.png")));
      B.save(QDir(folder).filePath(Name + QStringLiteral("-painted.png")));
    }
    return n;
  }
  // The pixels of Area that the display still shows otherwise than the
  // window paints them now, once the display shows them alike or the
  // driver's patience ran out. What the window paints is its own picture
  // of itself (QWidget::grab), so a state it changed meanwhile (an item
  // enabled, a button under the pointer) is no difference; what is left
  // is what the display kept of another window, or a window that stopped
  // painting. On a busy display the window manager and the X server repaint
  // what a moved or closed window uncovered some time after the move: each
  // look follows a round trip to the display (QApplication::sync), which
  // serves the window's events on the way.
  int StillDiffering(const QRect& Area, const QString& Name) {
    const auto look = [this, &Area](QImage& Shown, QImage& Painted) {
      QApplication::sync();
      Shown = User::ScreenPixels(*Form).copy(Area).convertToFormat(QImage::Format_RGB32);
      Painted = Form->grab(Area).toImage().convertToFormat(QImage::Format_RGB32);
    };
    QImage shown, painted;
    look(shown, painted);
    for (QDeadlineTimer deadline(User::Patience);
         Differing(shown, painted, shown.rect(), QString()) > 0 && !deadline.hasExpired();)
      look(shown, painted);
    return Differing(shown, painted, shown.rect(), Name);
  }
  // The menu bar and the tool bars above the data and view panels.
  QRect Chrome() const {
    int bottom = Form->menuBar()->geometry().bottom();
    for (QToolBar* bar : Form->findChildren<QToolBar*>())
      if (bar->isVisible() && bar->parentWidget() == Form.get()) bottom = std::max(bottom, bar->geometry().bottom());
    return QRect(0, 0, Form->width(), bottom + 1);
  }
  // The pointer of the display away from every place the windows take in
  // this case (the screen's bottom right corner): what lies under it is
  // shown hovered, and a window moved over it and away again would change
  // that between two looks.
  static bool PointerAside(const QRect& Away) {
    const QRect screen = QApplication::primaryScreen()->geometry();
    const QPoint corner = screen.bottomRight();
    if (Away.contains(corner)) return false;
    QCursor::setPos(corner);
    return QTest::qWaitFor([corner] { return QCursor::pos() == corner; }, User::Patience);
  }
};

TEST_F(MainWindowWindows, SecondGLWindowMovedAndClosedLeavesTheMainWindowPainting) {
  Open();
  ASSERT_TRUE(User::WindowManagerRuns(*Form)) << "these cases need a window manager (scripts/test.sh starts one)";
  ASSERT_TRUE(User::MoveWindow(*Form, QPoint(0, 0)));
  const QRect chrome = Chrome();
  ASSERT_EQ(StillDiffering(chrome, QStringLiteral("alone")), 0) << "the display shows the window as it paints itself";

  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Pond"), QStringLiteral("View Volume Elevation Curves")}));
  TFrmPondVolElev* curves = TFrmPondVolElev::Instance();
  ASSERT_NE(curves, nullptr);
  ASSERT_TRUE(User::WaitExposed(curves));
  curves->resize(500, 400);
  const QPoint away(User::Frame(*Form).right() + 20, 200);
  ASSERT_TRUE(User::MoveWindow(*curves, away));
  ASSERT_TRUE(PointerAside(User::Frame(*Form) | User::Frame(*curves) | QRect(away, User::Frame(*curves).size())))
      << "the screen has no corner clear of the windows";

  // Over the main window's menu and tool bars, then away, twice over.
  for (const QPoint& at : {QPoint(40, 10), away, QPoint(200, 30), away}) ASSERT_TRUE(User::MoveWindow(*curves, at));
  EXPECT_EQ(StillDiffering(chrome, QStringLiteral("moved")), 0)
      << "the menu and tool bars keep what the other window left";
  User::Screenshot(*Form, QStringLiteral("main-window-after-curves-window-moved"));

  // Over the main window again, then closed with its close box.
  ASSERT_TRUE(User::MoveWindow(*curves, QPoint(60, 20)));
  curves->close();
  ASSERT_TRUE(QTest::qWaitFor([] { return TFrmPondVolElev::Instance() == nullptr; }, User::Patience));
  EXPECT_EQ(StillDiffering(chrome, QStringLiteral("closed")), 0)
      << "the menu and tool bars keep the closed window's pixels";
  for (QAction* title : Form->menuBar()->actions())
    if (User::Caption(title->text()) == QStringLiteral("Window")) {
      EXPECT_FALSE(title->isEnabled()) << "the Window menu lists no window";
    }
  User::Screenshot(*Form, QStringLiteral("main-window-after-curves-window-closed"));

  // The main window still paints a change of its own: the status bar's
  // message reaches the display.
  const QRect status = Form->statusBar()->geometry();
  const QImage before = User::ScreenPixels(*Form).copy(status);
  Form->statusBar()->showMessage(QStringLiteral("Still painting"));
  EXPECT_EQ(StillDiffering(status, QStringLiteral("status")), 0);
  EXPECT_GT(Differing(before.convertToFormat(QImage::Format_RGB32),
                      User::ScreenPixels(*Form).copy(status).convertToFormat(QImage::Format_RGB32),
                      QRect(QPoint(0, 0), status.size()), QString()),
            0);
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
