// A run started from what a new user sees: the Deposition menu's Run (a
// command, beside the "Run Mode" sub-menu) and the run tool bar's Run
// button, with its picture and its drop-down of run modes, shown in the
// deposition module and only there.
#include <QComboBox>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/UserDriver.h"

using namespace MainWindowRun;

namespace {

class MainWindowRunFromMenus : public MainWindowRunTest {
 protected:
  // File | Save, as a user keeps the chosen mode before running.
  void Save() { ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Save")})); }
  QToolButton* RunButton() const { return Form->findChild<QToolButton*>(QStringLiteral("btnRunModel")); }
};

TEST_F(MainWindowRunFromMenus, DepositionMenuRunsTheModelInTheChosenMode) {
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Run Mode"),
                                 QStringLiteral("Automatic - Sequence")}));
  EXPECT_EQ(Form->RunData()->RunMode(), drmAutomatic);
  const User::TItemState mode = User::MenuState(
      *Form, {QStringLiteral("Deposition"), QStringLiteral("Run Mode"), QStringLiteral("Automatic - Sequence")});
  EXPECT_TRUE(mode.Checked) << "the menu shows the mode chosen";
  Save();

  bool stopShown = false;
  PressRunAndWait(
      *Form, [this] { ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Run")})); },
      [&] {
        // While it runs, the same item stops it.
        if (!stopShown && Form->Running())
          stopShown = User::MenuState(*Form, {QStringLiteral("Deposition"), QStringLiteral("Stop")}).Enabled;
      });
  EXPECT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  EXPECT_TRUE(stopShown) << "Deposition | Stop while the run goes";
  const User::TItemState run = User::MenuState(*Form, {QStringLiteral("Deposition"), QStringLiteral("Run")});
  EXPECT_TRUE(run.Found && run.Enabled) << run.Why.toStdString();
}

TEST_F(MainWindowRunFromMenus, RunToolBarIsShownWithPicturesAndItsModes) {
  QString why;
  ASSERT_TRUE(User::ToolButtonShown(*Form, QStringLiteral("Run"), &why)) << why.toStdString();
  EXPECT_TRUE(User::ToolButtonShown(*Form, QStringLiteral("Verify Run Data"), &why)) << why.toStdString();
  ASSERT_NE(RunButton(), nullptr);
  EXPECT_FALSE(RunButton()->icon().isNull());
  EXPECT_EQ(RunButton()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon) << "the caption beside the picture";
  EXPECT_FALSE(Form->actVerify->icon().isNull());
  const QImage idle = RunButton()->icon().pixmap(16).toImage();
  User::Screenshot(*Form, QStringLiteral("run-tool-bar"));

  ASSERT_TRUE(User::ToolButtonMenu(*Form, QStringLiteral("Run"), QStringLiteral("Automatic - Raise")));
  EXPECT_EQ(Form->RunData()->RunMode(), drmAutomaticLift);
  ASSERT_TRUE(User::ToolButtonMenu(*Form, QStringLiteral("Run"), QStringLiteral("Automatic - Sequence")));
  EXPECT_EQ(Form->RunData()->RunMode(), drmAutomatic);
  Save();

  // While the run goes, Stop with its picture takes Run's place.
  bool stopPicture = false;
  PressRunAndWait(
      *Form, [this] { ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Run"))); },
      [&] {
        auto* stop = Form->findChild<QToolButton*>(QStringLiteral("btnRunStop"));
        if (Form->Running() && stop)
          stopPicture = stopPicture || (User::ToolButtonShown(*Form, QStringLiteral("Stop")) &&
                                        !User::ToolButtonShown(*Form, QStringLiteral("Run")) &&
                                        !stop->icon().isNull() && stop->icon().pixmap(16).toImage() != idle);
      });
  EXPECT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  EXPECT_TRUE(stopPicture) << "Stop, with its picture, stands in Run's place while the run goes";
  EXPECT_TRUE(User::ToolButtonShown(*Form, QStringLiteral("Run")));
  EXPECT_FALSE(User::ToolButtonShown(*Form, QStringLiteral("Stop")));
  EXPECT_EQ(RunButton()->icon().pixmap(16).toImage(), idle);

  // Another module: no run tool bar, no Deposition menu. The module box is
  // chosen in a window as wide as the one every tool bar fits (narrower, the
  // File tool bar may put the box behind its overflow).
  Form->resize(1600, Form->height());
  QApplication::processEvents();
  ASSERT_TRUE(User::Choose(*Form->cbxModule, QStringLiteral("Digitial Terrain Model")));
  EXPECT_FALSE(User::ToolButtonShown(*Form, QStringLiteral("Run"), &why));
  EXPECT_FALSE(User::MenuState(*Form, {QStringLiteral("Deposition"), QStringLiteral("Run")}).Found);
  ASSERT_TRUE(User::Choose(*Form->cbxModule, QStringLiteral("Tailings Deposition")));
  EXPECT_TRUE(User::ToolButtonShown(*Form, QStringLiteral("Run"), &why)) << why.toStdString();
}

}  // namespace
