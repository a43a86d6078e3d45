// The main window as the program builds it, for the tests of its command
// groups: shown on the virtual display, every dialog scripted.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTest>

#include "app/FrmVeskTD.h"
#include "core/FileData.h"
#include "core/FileVerify.h"
#include "core/VeskIniFile.h"
#include "deposition/geometry/RunData.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "render/GLRenderSphere.h"
#include "surface/DTMStrings.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserDriver.h"


// The window as the display shows it, when VESK_SCREENSHOT_DIR names a folder.
inline void SaveWindowScreenshot(QWidget& Window, const QString& Name) {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  const QImage picture = Window.screen()->grabWindow(Window.winId()).toImage();
  EXPECT_FALSE(picture.isNull());
  QDir().mkpath(folder);
  EXPECT_TRUE(picture.save(QDir(folder).filePath(Name + QStringLiteral(".png"))));
}

// The item reached through the menu bar by its captions (a sub-menu's last
// step is its own item), each menu opened on the way as a user opens it.
inline QAction* MenuPath(QMainWindow& Window, const QStringList& Captions) {
  QList<QAction*> items = Window.menuBar()->actions();
  QAction* found = nullptr;
  for (const QString& caption : Captions) {
    found = nullptr;
    for (QAction* item : items)
      if (item->text().remove(QLatin1Char('&')) == caption) found = item;
    if (!found) return nullptr;
    if (found->menu()) {
      Q_EMIT found->menu()->aboutToShow();
      items = found->menu()->actions();
    }
  }
  return found;
}

// The texts of the dialogs asked so far.
inline QStringList AskedTexts() {
  QStringList texts;
  for (const TAskedDialog& asked : Scripted().Asked()) texts << asked.Text;
  return texts;
}

class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    QFile::remove(IniFolder() + QStringLiteral("Vesk TD.ini"));
    QFile::remove(IniFolder() + DefaultIniName());
  }
  void TearDown() override {
    Form.reset();
    // The changed mark is the program's, not the window's: a case that ends
    // with unsaved changes must not leave them to the next.
    ModelDataChanged = false;
    EXPECT_EQ(GlobalModelData, nullptr);
    EXPECT_EQ(DataFileStream, nullptr);
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
    FileVerifier->Version.Initialise();
    // The window's settings files stay with the case that wrote them.
    QFile::remove(IniFolder() + QStringLiteral("Vesk TD.ini"));
    QFile::remove(IniFolder() + DefaultIniName());
  }
  // Built as the program builds it (opening FileToOpen on the way) and shown.
  void Open(const QString& FileToOpen = QString()) {
    Form = CreateMainWindow([&FileToOpen] { return TFrmData::Create<TFrmVeskTD>(FileToOpen); });
    ASSERT_NE(Form, nullptr) << "the window could not be built";
    Form->resize(1100, 760);
    Form->show();
    ASSERT_TRUE(User::WaitExposed(Form.get()));
    QApplication::processEvents();
  }

  TTempDir Dir;
  std::unique_ptr<TFrmVeskTD> Form;
};
