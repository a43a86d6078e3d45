// The program started on a file, as main starts it, with the desktop's own
// dialogs under the window manager: a question or message asked while the
// main window is built (the file named on the command line is opened then,
// with the splash window up, which stays on top) is above every window of
// the program, the splash gone, and its answer counts. Once the "load
// them?" question lay under the splash, where the user could neither see
// nor raise it, and the program looked hung.
#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QRegularExpression>

#include "app/ui/FmeAbout.h"
#include "core/FilesMenu.h"
#include "core/PrinterSetup.h"
#include "core/ui/QtPlatform.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/ExternalProgram.h"

namespace StartUpDialogsTest {

using MainWindowRun::MainWindowRunTest;

// The program's top-level windows as the window manager stacks them,
// bottom first (its _NET_CLIENT_LIST_STACKING); empty when it cannot be read.
std::vector<WId> Stacking() {
  const TProgramResult read = RunProgram(QStringLiteral("xprop"), {QStringLiteral("-root"),
                                                                   QStringLiteral("_NET_CLIENT_LIST_STACKING")});
  std::vector<WId> windows;
  static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
  for (auto match = id.globalMatch(read.Output); match.hasNext();)
    windows.push_back(match.next().captured().toULongLong(nullptr, 16));
  return windows;
}

TFrmSplash* Splash() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* splash = dynamic_cast<TFrmSplash*>(window)) return splash;
  return nullptr;
}

// What the user met at start-up.
struct TMet {
  QString Text;           // of the dialog
  bool SplashShown = false;
  bool TopMost = false;   // the dialog stacked above every other window
  QString Stacking;       // the stacking, when the dialog was not on top
};

class StartUpDialogs : public MainWindowRunTest {
 protected:
  // Starts the program on File as main does, with the desktop's platform
  // (message boxes are real windows); the first dialog is looked at when
  // the window manager has stacked it, and answered by its button Answer.
  std::unique_ptr<TFrmVeskTD> Start(const QString& File, const QString& Answer, TMet& Met) {
    TScriptedPlatform& scripted = Scripted();
    auto scriptedPrinterSetup = SetPrinterSetupDialog(nullptr);
    std::unique_ptr<TFrmVeskTD> form;
    {
      TQtPlatform desktop;
      SetPlatform(&desktop);
      User::TNextDialog next([&Met, &Answer](QWidget& Dialog) {
        for (const QLabel* label : Dialog.findChildren<QLabel*>())
          if (!label->text().isEmpty()) Met.Text = label->text();
        EXPECT_TRUE(User::WaitExposed(&Dialog));
        if (const TFrmSplash* splash = Splash()) Met.SplashShown = splash->isVisible();
        // The window manager stacks the dialog a moment after it maps.
        std::vector<WId> stacking;
        (void)QTest::qWaitFor(
            [&] {
              stacking = Stacking();
              return std::find(stacking.begin(), stacking.end(), Dialog.winId()) != stacking.end();
            },
            User::Patience);
        std::vector<WId> ours;
        for (QWidget* window : QApplication::topLevelWidgets())
          if (window->isVisible() && window->internalWinId()) ours.push_back(window->internalWinId());
        const auto topMostOfOurs =
            std::find_if(stacking.rbegin(), stacking.rend(),
                         [&ours](WId W) { return std::find(ours.begin(), ours.end(), W) != ours.end(); });
        Met.TopMost = topMostOfOurs != stacking.rend() && *topMostOfOurs == Dialog.winId();
        for (WId w : stacking) {
          const TFrmSplash* splash = Splash();
          Met.Stacking += (splash && splash->internalWinId() == w) ? QStringLiteral("splash ")
                          : w == Dialog.winId()                    ? QStringLiteral("dialog ")
                                                                   : QStringLiteral("other ");
        }
        if (!User::Button(Dialog, Answer)) static_cast<QDialog&>(Dialog).reject();
      });
      form = CreateMainWindow([&File] { return TFrmData::Create<TFrmVeskTD>(File); });
      SetPlatform(&scripted);
    }
    SetPrinterSetupDialog(std::move(scriptedPrinterSetup));
    return form;
  }
};

TEST_F(StartUpDialogs, NoneHidesUnderTheSplash) {
  // A project beside the result file of its run; a project too new to read;
  // a file that is no data file.
  ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), Project()));
  SetMode(drmAutomatic);
  RunAndWait();
  ASSERT_GT(Results().Count(), 0);
  ASSERT_TRUE(QFile::exists(ResultFile()));
  const int raises = Results().Count();
  Form.reset();
  const QString newer = Dir.File(QStringLiteral("newer.vsk"));
  {
    QFile project(Project());
    ASSERT_TRUE(project.open(QIODevice::ReadOnly));
    QByteArray bytes = project.readAll();
    bytes.replace(QByteArray("Vesk Version 1.27"), QByteArray("Vesk Version 1.28"));
    QFile out(newer);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }
  const QString notes = Dir.File(QStringLiteral("notes.vsk"));
  {
    QFile out(notes);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("Raise the wall before the wet season.\n");
  }

  struct TCase {
    const char* Name;
    QString File;
    const char* Asked;
    const char* Answer;
    QString OpenedFile;  // the project the window holds after the answer
    int Raises;
  };
  const TCase cases[] = {
      {"results offered", Project(), "Do you want to load them?", "Yes", Project(), raises},
      {"results declined", Project(), "Do you want to load them?", "No", Project(), 0},
      {"file too new", newer, "created with a more recent version", "OK", QString(), 0},
      {"no data file", notes, "The file is not a valid data file", "OK", QString(), 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMet met;
    Form = Start(c.File, QString::fromLatin1(c.Answer), met);
    ASSERT_NE(Form, nullptr);
    EXPECT_TRUE(met.Text.contains(QString::fromLatin1(c.Asked))) << met.Text.toStdString();
    EXPECT_FALSE(met.SplashShown) << "the splash was up over the dialog";
    EXPECT_TRUE(met.TopMost) << "stacked bottom first: " << met.Stacking.toStdString();
    // The answer counted: the window comes up with what it chose.
    EXPECT_EQ(Splash(), nullptr);
    EXPECT_EQ(Form->FilesMenu()->DataFileName(), c.OpenedFile);
    EXPECT_EQ(Form->SurfaceModel() ? Results().Count() : -1, c.Raises);
    if (c.Raises > 0) {
      EXPECT_EQ(Form->FileResultTD()->FileName(), ResultFile());
    }
    Form->show();
    EXPECT_TRUE(User::WaitExposed(Form.get()));
    Form.reset();
  }
}

}  // namespace StartUpDialogsTest
