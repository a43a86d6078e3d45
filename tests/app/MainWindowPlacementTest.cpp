// The main window comes back where the user left it: a start after closing
// maximised is maximised, one after closing in the normal state has the
// same frame on the screen, start after start, and a placement that would
// put the title bar off every screen is brought back onto one. Each start
// builds the window as the program does and closes it as a user does, so
// the environment file is written and read as between two program runs.
#include <QCloseEvent>
#include <QScreen>
#include <QWindow>

#include "tests/app/MainWindowFixture.h"

namespace {

class MainWindowPlacement : public MainWindowFixture {
 protected:
  // A program start: the window built and shown as the program shows it,
  // once the window manager has framed and placed it.
  void Start() {
    Form.reset(TFrmData::Create<TFrmVeskTD>(QString()));
    Form->show();
    ASSERT_TRUE(User::WaitExposed(Form.get()));
    ASSERT_TRUE(User::WindowManagerRuns(*Form));
    Settle();
  }
  // Closed with the window's close box (the environment file is written)
  // and gone, as at the end of the program.
  void Quit() {
    ASSERT_TRUE(Form->close());
    Form.reset();
  }
  // The window manager moves and frames the window some time after it was
  // asked: wait until two looks some rounds apart agree.
  void Settle() {
    QRect last;
    int same = 0;
    QDeadlineTimer deadline(30000);
    while (same < 5 && !deadline.hasExpired()) {
      QTest::qWait(50);
      const QRect now = User::Frame(*Form);
      same = now == last && User::Frame(*Form) != Form->geometry() ? same + 1 : 0;
      last = now;
    }
  }
  bool WaitFor(const std::function<bool()>& Condition) {
    return QTest::qWaitFor(Condition, 30000);
  }
  QRect Available() const { return Form->screen()->availableGeometry(); }
  // The title bar: the frame's strip above the client area.
  QRect TitleBar() const {
    const QRect frame = User::Frame(*Form);
    return QRect(frame.left(), frame.top(), frame.width(), Form->geometry().top() - frame.top());
  }
  // A title bar the user can take with the mouse: its middle line on the
  // screen (a maximised window's border may lie beyond the edge), and
  // enough of its width.
  bool TitleBarReachable() const {
    const QRect bar = TitleBar(), area = Available();
    return bar.height() > 0 && area.top() <= bar.center().y() && bar.center().y() <= area.bottom() &&
           (area & bar).width() >= std::min(bar.width(), 200);
  }
  static std::string Text(const QRect& Rect) {
    return QStringLiteral("%1,%2 %3x%4").arg(Rect.x()).arg(Rect.y()).arg(Rect.width()).arg(Rect.height()).toStdString();
  }
  static void WriteWindowSection(const QMap<QString, QString>& Keys) {
    TVeskIniFile ini(QStringLiteral("Vesk TD.ini"));
    ini.WriteString(QStringLiteral("Verify"), QStringLiteral("Verify"), QStringLiteral("Vesk Environment File"));
    for (auto key = Keys.begin(); key != Keys.end(); ++key)
      ini.WriteString(QStringLiteral("Window"), key.key(), key.value());
  }
};

TEST_F(MainWindowPlacement, ClosedMaximisedStartsMaximised) {
  Start();
  const QRect normal = Form->normalGeometry();
  Form->showMaximized();
  ASSERT_TRUE(WaitFor([this] { return Form->isMaximized() && User::Frame(*Form).width() >= Available().width(); }));
  Quit();

  Start();
  EXPECT_TRUE(WaitFor([this] { return Form->isMaximized(); })) << "the second start is not maximised";
  EXPECT_TRUE(User::Frame(*Form).contains(Available().center()));
  EXPECT_TRUE(TitleBarReachable()) << Text(TitleBar());
  SaveWindowScreenshot(*Form, QStringLiteral("placement-maximised"));
  // Restored, it takes the size it had before it was maximised.
  Form->showNormal();
  ASSERT_TRUE(WaitFor([this] { return !Form->isMaximized(); }));
  Settle();
  EXPECT_EQ(Form->geometry().size(), normal.size());
  Quit();
}

TEST_F(MainWindowPlacement, ClosedNormalStartsWithTheSameFrameEveryTime) {
  Start();
  Form->resize(930, 700);
  Form->move(140, 90);
  ASSERT_TRUE(WaitFor([this] { return User::Frame(*Form).topLeft() == QPoint(140, 90); }));
  Settle();
  const QRect left = User::Frame(*Form);
  Quit();

  for (int start = 1; start <= 3; ++start) {
    Start();
    EXPECT_FALSE(Form->isMaximized());
    EXPECT_EQ(Text(User::Frame(*Form)), Text(left)) << "start " << start;
    Quit();
  }
}

// Positions the file holds, written by another screen layout, by hand or by
// an older version without the window system's record, that would put the
// title bar above or beside every screen.
TEST_F(MainWindowPlacement, TitleBarStaysOnTheScreen) {
  struct TCase {
    const char* Name;
    QMap<QString, QString> Keys;
  };
  const std::vector<TCase> cases = {
      // The frame at the screen's top edge.
      {"top edge", {{"Left", "0"}, {"Top", "0"}, {"Width", "800"}, {"Height", "600"}, {"State", "Normal"}}},
      // Within the 50 pixels the file's position rule lets through.
      {"just above", {{"Left", "-30"}, {"Top", "-40"}, {"Width", "800"}, {"Height", "600"}, {"State", "Normal"}}},
      // Far off, as left by a screen that is no longer there.
      {"far off", {{"Left", "5000"}, {"Top", "-3000"}, {"Width", "800"}, {"Height", "600"}, {"State", "Normal"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QFile::remove(IniFolder() + QStringLiteral("Vesk TD.ini"));
    WriteWindowSection(c.Keys);
    Start();
    EXPECT_FALSE(Form->isMaximized());
    EXPECT_EQ(Form->geometry().size(), QSize(800, 600));
    EXPECT_TRUE(TitleBarReachable()) << Text(TitleBar());
    Quit();
  }
}

// A window the user left mostly beyond the screen's edge comes back with
// its title bar where the mouse reaches it.
TEST_F(MainWindowPlacement, LeftBeyondTheScreenComesBackOntoIt) {
  Start();
  const QPoint off = Available().bottomRight() - QPoint(40, 10);
  Form->move(off);
  ASSERT_TRUE(WaitFor([this, off] { return User::Frame(*Form).topLeft() == off; })) << Text(User::Frame(*Form));
  Quit();
  Start();
  EXPECT_TRUE(TitleBarReachable()) << Text(TitleBar());
  Quit();
}
}  // namespace
