// One main window over the basin project for a whole suite of menu-bar
// cases, in the module the suite names, and the helpers they share.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTest>

#include "app/FrmVeskTD.h"
#include "core/FileVerify.h"
#include "core/FilesMenu.h"
#include "core/Undo.h"
#include "core/VeskIniFile.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "surface/ListElementSurface.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/TDBasinProject.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserDriver.h"

class MenuBarFixture : public ::testing::Test {
 protected:
  // The window, with the basin project and the module chosen in its box.
  static void OpenWindow(const QString& Module) {
    Scripted().Reset();
    QFile::remove(IniFolder() + QStringLiteral("Vesk TD.ini"));
    QFile::remove(IniFolder() + DefaultIniName());
    Dir = new TTempDir;
    Form = CreateMainWindow([] { return TFrmData::Create<TFrmVeskTD>(QString()); }).release();
    ASSERT_NE(Form, nullptr) << "the window could not be built";
    // Wide enough for every tool bar, so the module box is in sight.
    Form->resize(1600, 800);
    Form->show();
    ASSERT_TRUE(User::WaitExposed(Form));
    ASSERT_TRUE(TDBasinProject::Build(*Form->ModelTD(), Dir->File(QStringLiteral("basin.xml"))));
    Form->FinaliseDataLoad();
    Form->NameProjectFile(Dir->File(QStringLiteral("basin.vsk")));
    if (Form->cbxModule->currentText() != Module) { ASSERT_TRUE(User::Choose(*Form->cbxModule, Module)); }
    Form->UndoRedo->Clear();
    Form->SetDataChanged(false);
  }
  static void TearDownTestSuite() {
    delete Form;
    Form = nullptr;
    ModelDataChanged = false;
    Scripted().Reset();
    FileVerifier->Version.Initialise();
    QFile::remove(IniFolder() + QStringLiteral("Vesk TD.ini"));
    QFile::remove(IniFolder() + DefaultIniName());
    delete Dir;
    Dir = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(Form, nullptr);
    Scripted().Reset();
  }
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }

  // "File | Export | LandXML" as the steps of a menu path.
  static QStringList Path(const char* Captions) {
    return QString::fromUtf8(Captions).split(QStringLiteral(" | "));
  }
  // The title of the modal dialog the command opens, closed by Button.
  static QString DialogOf(const QStringList& Captions, const QString& Button) {
    QString title;
    {
      User::TNextDialog next([&](QWidget& Dialog) {
        title = Dialog.windowTitle();
        if (User::Button(Dialog, Button)) return;
        ADD_FAILURE() << title.toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(&Dialog)) dialog->reject();
      });
      EXPECT_TRUE(User::Menu(*Form, Captions));
    }
    return title;
  }
  // The shown top-level window of that title, waited for; null if none shows.
  static QWidget* ShownWindow(const QString& Title) {
    QWidget* shown = nullptr;
    const bool met = QTest::qWaitFor(
        [&] {
          for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == Title) shown = top;
          return shown != nullptr;
        },
        User::Patience);
    return met ? shown : nullptr;
  }
  static TListElementSurface& Elements() { return *Form->SurfaceModel()->GetElements(); }

  static inline TTempDir* Dir = nullptr;
  static inline TFrmVeskTD* Form = nullptr;
};
