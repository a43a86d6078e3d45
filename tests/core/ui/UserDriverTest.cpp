// The window tests' driver reaches a command only as a user can, and a Qt
// warning fails the case that caused it unless the case declared it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "tests/support/QtMessages.h"
#include "tests/support/UserDriver.h"

namespace {

// A window with a menu bar "&File" > "&Export" > "&DXF..." and commands
// hidden, disabled and behind a sub-menu that is disabled, a tool bar too
// narrow for its last buttons, a tab widget and a combo box.
class UserDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window is the parent of the menus, actions and widgets built below, so the plain
    // pointers in the fixture stay valid until TearDown resets it.
    Window = std::make_unique<QMainWindow>();
    Window->setWindowTitle(QStringLiteral("Driver"));
    QMenu* file = Window->menuBar()->addMenu(QStringLiteral("&File"));
    QMenu* exportMenu = file->addMenu(QStringLiteral("&Export"));
    Dxf = Command(exportMenu, QStringLiteral("&DXF...\tCtrl+D"));
    Hidden = Command(file, QStringLiteral("Hidden"));
    Hidden->setVisible(false);
    Disabled = Command(file, QStringLiteral("Disabled"));
    Disabled->setEnabled(false);
    QMenu* off = file->addMenu(QStringLiteral("Off"));
    // This command is itself enabled and visible; what keeps a user from it is its disabled
    // sub-menu, so a check of the action alone would miss that.
    Behind = Command(off, QStringLiteral("Behind"));
    off->menuAction()->setEnabled(false);
    // An item a menu enables only as it opens.
    Late = Command(file, QStringLiteral("Late"));
    Late->setEnabled(false);
    // A driver that tested the item before opening the menu would refuse it, so the state has to
    // be read after the menu is shown.
    QObject::connect(file, &QMenu::aboutToShow, Late, [this] { Late->setEnabled(true); });
    QMenu* hiddenMenu = Window->menuBar()->addMenu(QStringLiteral("Tools"));
    Command(hiddenMenu, QStringLiteral("Tool"));
    // The menu's own action is hidden while the command in it stays visible, the counterpart on
    // the menu bar to the disabled sub-menu.
    hiddenMenu->menuAction()->setVisible(false);

    Bar = Window->addToolBar(QStringLiteral("Run"));
    Bar->setMovable(false);
    Run = Command(nullptr, QStringLiteral("Run"));
    Run->setToolTip(QStringLiteral("Run the model"));
    Bar->addAction(Run);
    auto* modes = new QMenu(Window.get());
    Mode = Command(modes, QStringLiteral("Automatic - Raise"));
    Run->setMenu(modes);
    // In this mode a click on the button runs its action and the arrow beside it opens the menu,
    // so both routes can be tested on one button. The button exists only once the action has been
    // added to the bar.
    qobject_cast<QToolButton*>(Bar->widgetForAction(Run))->setPopupMode(QToolButton::MenuButtonPopup);
    // Thirty buttons do not fit in a window 400 wide, so the last ones move behind the overflow
    // arrow.
    for (int i = 0; i < 30; ++i) Bar->addAction(Command(nullptr, QStringLiteral("Tool %1").arg(i)));
    Last = Bar->actions().last();

    auto* central = new QWidget(Window.get());
    auto* layout = new QVBoxLayout(central);
    Tabs = new QTabWidget(central);
    Tabs->addTab(new QWidget(Tabs), QStringLiteral("&Node"));
    Tabs->addTab(new QWidget(Tabs), QStringLiteral("Deposition"));
    layout->addWidget(Tabs);
    Box = new QComboBox(central);
    Box->addItems({QStringLiteral("Viewer"), QStringLiteral("Tailings Deposition")});
    layout->addWidget(Box);
    Window->setCentralWidget(central);
    Window->resize(400, 300);
    Window->show();
    // Clicks need a window that is really on screen; if it does not appear, the case stops here.
    ASSERT_TRUE(User::WaitExposed(Window.get()));
  }
  void TearDown() override { Window.reset(); }

  QAction* Command(QMenu* Menu, const QString& Caption) {
    auto* action = new QAction(Caption, Window.get());
    // The raw text is recorded, with its ampersand and any shortcut after the tab, so tests
    // compare with action->text() instead of the caption as shown.
    QObject::connect(action, &QAction::triggered, Window.get(), [this, action] { Ran << action->text(); });
    if (Menu) Menu->addAction(action);
    return action;
  }

  std::unique_ptr<QMainWindow> Window;
  QAction *Dxf = nullptr, *Hidden = nullptr, *Disabled = nullptr, *Behind = nullptr, *Late = nullptr;
  QAction *Run = nullptr, *Mode = nullptr, *Last = nullptr;
  QToolBar* Bar = nullptr;
  QTabWidget* Tabs = nullptr;
  QComboBox* Box = nullptr;
  QStringList Ran;
  // Neither Rejected (0) nor Accepted (1), so a dialog that was never run can be told from one
  // that was answered.
  int DialogResult = -1;
};

TEST_F(UserDriverTest, CaptionsReadAsShown) {
  // The mnemonic mark and the shortcut after the tab are dropped; a doubled ampersand stands for a
  // real one, and a line break vanishes from the caption.
  EXPECT_EQ(User::Caption(QStringLiteral("&Save As...\tCtrl+Shift+S")), QStringLiteral("Save As..."));
  EXPECT_EQ(User::Caption(QStringLiteral("Cut && Fill")), QStringLiteral("Cut & Fill"));
  EXPECT_EQ(User::Caption(QStringLiteral("Manual\n - Sequence")), QStringLiteral("Manual - Sequence"));
}

TEST_F(UserDriverTest, MenuPathsRunTheirCommandOnlyWhenAUserCanReachIt) {
  EXPECT_TRUE(User::Menu(*Window, {QStringLiteral("File"), QStringLiteral("Export"), QStringLiteral("DXF...")}));
  EXPECT_TRUE(User::Menu(*Window, {QStringLiteral("File"), QStringLiteral("Late")}));
  EXPECT_EQ(Ran, (QStringList{Dxf->text(), Late->text()}));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menus close after the click";

  struct TCase {
    QStringList Path;
    const char* Why;
  };
  // Each text is a part of the failure message the driver must give. The list for "Import" names
  // disabled items too, since a user sees them, but leaves out the hidden one.
  const TCase refused[] = {
      {{QStringLiteral("File"), QStringLiteral("Hidden")}, "has no shown item \"Hidden\""},
      {{QStringLiteral("File"), QStringLiteral("Disabled")}, "\"File > Disabled\" is disabled"},
      {{QStringLiteral("File"), QStringLiteral("Off"), QStringLiteral("Behind")}, "the sub-menu \"File > Off\" is disabled"},
      {{QStringLiteral("File"), QStringLiteral("Export")}, "is a sub-menu, not a command"},
      {{QStringLiteral("File"), QStringLiteral("Import")}, "it shows: Export, Disabled, Off, Late"},
      {{QStringLiteral("Tools"), QStringLiteral("Tool")}, "the menu \"Tools\" is hidden"},
      {{QStringLiteral("Edit")}, "the menu bar has no \"Edit\""},
  };
  for (const TCase& c : refused) {
    SCOPED_TRACE(c.Path.join(QStringLiteral(" > ")).toStdString());
    // Starts as true so that the check below proves the call really returned false and did not
    // merely leave the variable alone.
    bool reached = true;
    // The macro catches the failure that the driver reports and fails this case if there is none,
    // or if its text differs.
    EXPECT_NONFATAL_FAILURE(reached = User::Menu(*Window, c.Path), c.Why);
    EXPECT_FALSE(reached);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  }
  EXPECT_EQ(Ran.size(), 2) << "no refused path ran its command";

  // MenuState only reports what it finds and adds no failure: a disabled item is found but not
  // enabled, a hidden one is not found.
  const User::TItemState late = User::MenuState(*Window, {QStringLiteral("File"), QStringLiteral("Late")});
  EXPECT_TRUE(late.Found && late.Enabled);
  const User::TItemState disabled = User::MenuState(*Window, {QStringLiteral("File"), QStringLiteral("Disabled")});
  EXPECT_TRUE(disabled.Found);
  EXPECT_FALSE(disabled.Enabled);
  EXPECT_FALSE(User::MenuState(*Window, {QStringLiteral("File"), QStringLiteral("Hidden")}).Found);
}

TEST_F(UserDriverTest, ToolButtonsOnlyWhenShownAndNotBehindTheOverflow) {
  // The button is found by its tool tip here and by its caption in the next call.
  EXPECT_TRUE(User::ToolButton(*Window, QStringLiteral("Run the model")));
  EXPECT_TRUE(User::ToolButtonMenu(*Window, QStringLiteral("Run"), QStringLiteral("Automatic - Raise")));
  EXPECT_EQ(Ran, (QStringList{QStringLiteral("Run"), QStringLiteral("Automatic - Raise")}));

  QString why;
  // This query returns the reason as text without failing the case, while the click on the same
  // button below fails with it.
  EXPECT_FALSE(User::ToolButtonShown(*Window, Last->text(), &why));
  EXPECT_TRUE(why.contains(QStringLiteral("behind the overflow"))) << why.toStdString();
  EXPECT_NONFATAL_FAILURE(User::ToolButton(*Window, Last->text()), "behind the overflow of the tool bar \"Run\"");
  Run->setEnabled(false);
  EXPECT_NONFATAL_FAILURE(User::ToolButton(*Window, QStringLiteral("Run")), "is disabled");
  // Enabled again before the bar is hidden, so that the next refusal can come only from the hidden
  // bar.
  Run->setEnabled(true);
  Bar->hide();
  EXPECT_NONFATAL_FAILURE(User::ToolButton(*Window, QStringLiteral("Run")), "the tool bar \"Run\" with \"Run\" is not shown");
  EXPECT_EQ(Ran.size(), 2);
}

TEST_F(UserDriverTest, TabsBoxesAndDialogButtons) {
  EXPECT_TRUE(User::Tab(*Window, QStringLiteral("Deposition")));
  EXPECT_EQ(Tabs->currentIndex(), 1);
  // The tab still exists but cannot be clicked. Its text is "&Node", and it is looked up by the
  // caption as shown.
  Tabs->setTabVisible(0, false);
  EXPECT_NONFATAL_FAILURE(User::Tab(*Window, QStringLiteral("Node")), "the tab \"Node\" is not shown");

  EXPECT_TRUE(User::Choose(*Box, QStringLiteral("Tailings Deposition")));
  EXPECT_EQ(Box->currentIndex(), 1);
  EXPECT_NONFATAL_FAILURE(User::Choose(*Box, QStringLiteral("Dam Breach")), "the box has no item \"Dam Breach\"");

  // A modal dialog that a command opens, answered by its own buttons.
  QObject::connect(Dxf, &QAction::triggered, Window.get(), [this] {
    QDialog dialog(Window.get());
    dialog.setWindowTitle(QStringLiteral("Export"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* ok = new QPushButton(QStringLiteral("&OK"), &dialog);
    auto* off = new QPushButton(QStringLiteral("Apply"), &dialog);
    off->setEnabled(false);
    layout->addWidget(ok);
    layout->addWidget(off);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // exec() holds up the menu click that led here until a button closes the dialog.
    DialogResult = dialog.exec();
  });
  {
    // Must be set up before the menu click, because the dialog is answered while that click is
    // still running.
    User::TNextDialog answer([](QWidget& Dialog) {
      // The disabled button is tried first; OK closes the dialog, and nothing could be tried on it
      // after that.
      EXPECT_NONFATAL_FAILURE(User::Button(Dialog, QStringLiteral("Apply")), "the button \"Apply\" is disabled");
      EXPECT_TRUE(User::Button(Dialog, QStringLiteral("OK")));
    });
    EXPECT_TRUE(User::Menu(*Window, {QStringLiteral("File"), QStringLiteral("Export"), QStringLiteral("DXF...")}));
    EXPECT_TRUE(answer.Met());
  }
  EXPECT_EQ(DialogResult, QDialog::Accepted);
}

TEST(QtWarningCheck, UnexpectedWarningsFailTheCaseDeclaredOnesDoNot) {
  // The count runs on across cases, so the test compares with the value it found instead of with
  // zero.
  const int before = UnexpectedQtWarnings();
  EXPECT_NONFATAL_FAILURE(qWarning("QOpenGLContext::makeCurrent() called with non-opengl surface 0x1"),
                          "Qt warning (default): QOpenGLContext::makeCurrent() called with non-opengl surface");
  EXPECT_EQ(UnexpectedQtWarnings(), before + 1);
  {
    // The declaration holds for this block. Inside it a different message still fails the case,
    // and once the block ends the same text fails again.
    const TExpectQtWarning expected(QStringLiteral("a file that does not exist"));
    qWarning("Cannot open a file that does not exist: %s", "x.txt");
    EXPECT_EQ(expected.Seen(), 1);
    EXPECT_NONFATAL_FAILURE(qCritical("another message"), "Qt critical message (default): another message");
  }
  EXPECT_NONFATAL_FAILURE(qWarning("Cannot open a file that does not exist: y.txt"), "does not exist");
  qDebug("debug output fails nothing");
}

}  // namespace
