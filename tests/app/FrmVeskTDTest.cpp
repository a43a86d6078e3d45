// The main window's start-up and close: built over the project document
// with the deposition module, the splash window while it is built, a file
// named at start opened before the window shows (or refused with the new
// project kept), a failed build reported, the save question on close.
#include <QComboBox>
#include <QMenu>
#include <QTimer>

#include "app/FilesMenuVeskTD.h"
#include "app/ui/FmeAbout.h"
#include "app/ui/TDEnvironmentSettings.h"
#include "core/Exceptions.h"
#include "surface/ArraySurface.h"
#include "tests/app/MainWindowFixture.h"

namespace {

class StartUp : public MainWindowFixture {};

TEST_F(StartUp, BuildsOverTheProjectDocument) {
  Open();
  ASSERT_NE(Form->ModelTD(), nullptr);
  EXPECT_EQ(GlobalModelData, Form->ModelTD());
  EXPECT_EQ(GlobalRunData, Form->ModelTD()->RunData());
  EXPECT_NE(Form->SurfaceModel(), nullptr);
  EXPECT_NE(Form->FileResultTD(), nullptr);
  EXPECT_NE(Form->EnvironmentOptionsTD(), nullptr);
  EXPECT_NE(dynamic_cast<TFilesMenuVeskTD*>(Form->FilesMenu()), nullptr);
  EXPECT_EQ(Form->ActiveModule(), TFrmVeskTD::ModuleDeposition);
  EXPECT_EQ(Form->cbxModule->itemText(TFrmVeskTD::ModuleDeposition), QStringLiteral("Tailings Deposition"));
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD"));
  EXPECT_EQ(Form->EnvironmentFileName(), QStringLiteral("Vesk TD.ini"));
  EXPECT_FALSE(Form->GetDataChanged());
  EXPECT_TRUE(Form->UndoRedo->Enabled());
  // Until its pages exist the deposition module edits the terrain.
  EXPECT_TRUE(Form->Action("actXMLImport")->isVisible());
  // The deposition "Settings" is in the Deposition menu.
  EXPECT_TRUE(Form->actTDSettings->isVisible());
  EXPECT_TRUE(Form->mnuDeposition->actions().contains(Form->actTDSettings));
  // Project information and the help commands are in their menus.
  EXPECT_TRUE(Form->mnuTools->menuAction()->isVisible());
  EXPECT_TRUE(Form->mnuTools->actions().contains(Form->actProjectInformation));
  for (QAction* command : {Form->actAbout, Form->actUsersManual, Form->actWebHelp, Form->actWebSite, Form->actContactUs})
    EXPECT_TRUE(Form->mnuHelp->actions().contains(command)) << command->text().toStdString();
  EXPECT_EQ(Form->GetSplashText(), Form->GetTitleVersion());
  EXPECT_TRUE(Form->GetSplashText().startsWith(QStringLiteral("Vesk TD Version ")));
  SaveWindowScreenshot(*Form, QStringLiteral("main-window"));
}

// The splash window shows while the window is built and is gone when it is.
TEST_F(StartUp, SplashWhileBuilding) {
  class TWatched : public TFrmVeskTD {
   public:
    using TFrmVeskTD::TFrmVeskTD;
    bool SplashSeen = false;
    void InitialiseModelData() override {
      for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* splash = dynamic_cast<TFrmSplash*>(window); splash && splash->isVisible())
          SplashSeen = splash->FmeAbout->lblAppData->text() == GetTitleVersion();
      TFrmVeskTD::InitialiseModelData();
    }
  };
  std::unique_ptr<TWatched> form(TFrmData::Create<TWatched>(QString()));
  EXPECT_TRUE(form->SplashSeen);
  for (QWidget* window : QApplication::topLevelWidgets()) EXPECT_EQ(dynamic_cast<TFrmSplash*>(window), nullptr);
}

// A file named at start is opened before the window shows; one that cannot
// be read is reported and the new project stays.
TEST_F(StartUp, FileNamedAtStart) {
  {
    Open();
    ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), Dir.File(QStringLiteral("start.vsk"))));
    Form->StringArray->AddNew(-1);
    ASSERT_TRUE(Form->FileSave(TFileVersion::Create(), Dir.File(QStringLiteral("two strings.vsk"))));
    Form.reset();
  }
  Form.reset(TFrmData::Create<TFrmVeskTD>(Dir.File(QStringLiteral("two strings.vsk"))));
  EXPECT_FALSE(Form->isVisible());
  EXPECT_EQ(Form->StringArray->Count(), 2);
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD - two strings.vsk"));
  EXPECT_EQ(Form->FilesMenu()->DataFileName(), Dir.File(QStringLiteral("two strings.vsk")));
  Form.reset();

  QByteArray newer = ReadFileBytes(Dir.File(QStringLiteral("start.vsk")));
  newer.replace(QByteArray("Vesk Version 1.27"), QByteArray("Vesk Version 1.28"));
  QFile file(Dir.File(QStringLiteral("newer.vsk")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(newer);
  file.close();
  Scripted().Answer(mrOk);
  Form.reset(TFrmData::Create<TFrmVeskTD>(file.fileName()));
  ASSERT_EQ(AskedTexts().size(), 1);
  EXPECT_EQ(AskedTexts().first(), MsgNewerFileVersion);
  EXPECT_EQ(Form->StringArray->Count(), 1);
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD"));
}

// A window that cannot be built is reported with the reason; nothing of it
// stays.
TEST_F(StartUp, FailedBuildIsReported) {
  class TBroken : public TFrmVeskTD {
   public:
    using TFrmVeskTD::TFrmVeskTD;
    void InitialiseViews() override { throw EVesk(QStringLiteral("No OpenGL context.")); }
  };
  Scripted().Answer(mrOk);
  std::unique_ptr<TFrmVeskTD> form = CreateMainWindow([] { return TFrmData::Create<TBroken>(QString()); });
  EXPECT_EQ(form, nullptr);
  ASSERT_EQ(AskedTexts().size(), 1);
  EXPECT_EQ(AskedTexts().first(), StartFailedText + QStringLiteral("No OpenGL context."));
  EXPECT_EQ(GlobalModelData, nullptr);
}

// Closing: unchanged data ask nothing; over changed data "Data Changed":
// Cancel keeps the window open, "Don't Save" closes, "Save File" saves to the
// project's file and closes.
TEST_F(StartUp, CloseAsksOverChangedData) {
  struct TCase {
    bool Changed;
    int Answer;
    bool Closed, Saved;
  };
  const TCase cases[] = {{false, mrNone, true, false},
                         {true, mrCancel, false, false},
                         {true, TFrmData::SaveAnswerDontSave, true, false},
                         {true, TFrmData::SaveAnswerSave, true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Answer);
    Scripted().Reset();
    Open();
    const QString file = Dir.File(QStringLiteral("closing-%1.vsk").arg(c.Answer));
    Form->NameProjectFile(file);
    Form->SetDataChanged(c.Changed);
    if (c.Changed) Scripted().AnswerTask({static_cast<TModalResult>(c.Answer)});
    EXPECT_EQ(Form->close(), c.Closed);
    EXPECT_EQ(Scripted().Asked().size(), c.Changed ? 1u : 0u);
    if (c.Changed) { EXPECT_EQ(Scripted().Asked().front().Text, TFrmVeskTD::AskSaveBeforeExitText); }
    EXPECT_EQ(QFileInfo::exists(file), c.Saved);
    Form->SetDataChanged(false);
    Form.reset();
  }
}

}  // namespace
