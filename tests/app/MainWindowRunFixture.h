// The main window over the basin project of TDBasinProject.h, with the
// helpers the run and result tests share: a run driven as a user drives it
// (the window's event loop served while the run task works), screenshots,
// and a look at the view's pixels.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <functional>
#include <memory>

#include "app/FrmVeskTD.h"
#include "core/FilesMenu.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "tests/app/TDBasinProject.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserDriver.h"
#include "views/View.h"

namespace MainWindowRun {

// The window as the display shows it, kept when VESK_SCREENSHOT_DIR names a
// folder.
inline void SaveScreenshot(QWidget& Window, const QString& Name) {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  const QImage picture = Window.screen()->grabWindow(Window.winId()).toImage();
  EXPECT_FALSE(picture.isNull());
  QDir().mkpath(folder);
  EXPECT_TRUE(picture.save(QDir(folder).filePath(Name + QStringLiteral(".png"))));
}

// Press starts a run as a user does (the Run item of the Deposition menu,
// the Run button); the window's events are served until the run task has
// ended, Step once per pass while it works. TriggerRunAndWait presses the
// action itself.
inline void PressRunAndWait(TFrmVeskTD& Form, const std::function<void()>& Press, const std::function<void()>& Step = {}) {
  Scripted().SetServingUIThread(true);
  Press();
  while (Form.RunTaskActive()) {
    Platform().ProcessMessages();
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (Step) Step();
  }
  Form.WaitForRun();
  Scripted().SetServingUIThread(false);
}

inline void TriggerRunAndWait(TFrmVeskTD& Form, QAction& Run, const std::function<void()>& Step = {}) {
  PressRunAndWait(Form, [&Run] { Run.trigger(); }, Step);
}

class MainWindowRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    Form = CreateMainWindow([] { return TFrmData::Create<TFrmVeskTD>(QString()); });
    ASSERT_NE(Form, nullptr) << "the window could not be built";
    Form->resize(1100, 800);
    Form->show();
    ASSERT_TRUE(User::WaitExposed(Form.get()));
    ASSERT_TRUE(TDBasinProject::Build(*Form->ModelTD(), Dir.File(QStringLiteral("basin.xml"))));
    Form->FinaliseDataLoad();
    // As if the project had been saved as basin.vsk: the result file is
    // named after it.
    Form->NameProjectFile(Project());
    Form->SetDataChanged(false);
  }
  void TearDown() override {
    if (Form) Form->WaitForRun();
    Scripted().SetServingUIThread(false);
    Form.reset();
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }

  // The run mode chosen and the project saved with it.
  void SetMode(TDepositionRunMode Mode) {
    Form->SetRunMode(Mode);
    Form->SetDataChanged(false);
  }
  QString Project() const { return Dir.File(QStringLiteral("basin.vsk")); }
  QString ResultFile() const { return Dir.File(QStringLiteral("basin.res")); }
  TListRaiseFill& Results() const { return *Form->SurfaceModel()->DepositionResults; }

  // The Run command, then the window's events served until the run task has
  // ended; Step runs once per pass while the task works.
  void RunAndWait(const std::function<void()>& Step = {}) { TriggerRunAndWait(*Form, *Form->actRun, Step); }

  // The view drawn now.
  QImage ViewPicture() {
    Form->GLView->repaint();
    QApplication::processEvents();
    return Form->GLView->CopyToBitmap();
  }

  TTempDir Dir;
  std::unique_ptr<TFrmVeskTD> Form;
};

}  // namespace MainWindowRun
