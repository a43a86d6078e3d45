#include <gtest/gtest.h>

#include <thread>

#include "core/Platform.h"
#include "tests/support/ScriptedPlatform.h"

namespace {
// Runs a test body with no platform installed, as early start-up and
// command-line use do.
class HeadlessPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override { SetPlatform(nullptr); }
  void TearDown() override { SetPlatform(&FScripted); }
  TScriptedPlatform& FScripted = Scripted();
};
}  // namespace

TEST_F(HeadlessPlatformTest, DialogsAnswerWithTheChoiceThatCommitsToNothing) {
  struct Case {
    TMsgDlgButtons Buttons;
    TMsgDlgBtn Default;
    TModalResult Answer;
  } cases[] = {
      {{mbYes, mbNo, mbCancel}, mbYes, mrCancel},
      {{mbYes, mbNo}, mbYes, mrNo},
      {{mbOK}, mbOK, mrOk},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageDlg(QStringLiteral("?"), mtConfirmation, c.Buttons, c.Default), c.Answer);

  TTaskDialogParams task;
  task.Buttons = {{QStringLiteral("Overwrite"), mrYes, QString()}, {QStringLiteral("Cancel run"), mrAbort, QString()}};
  task.DefaultResult = mrYes;
  EXPECT_EQ(Platform().TaskDialog(task).Result, mrAbort);
  task.CommonButtons = {mbCancel};
  EXPECT_EQ(Platform().TaskDialog(task).Result, mrCancel);

  TFileDialogParams file;
  QStringList names;
  QString name;
  EXPECT_FALSE(Platform().OpenDialog(file, names));
  EXPECT_FALSE(Platform().SaveDialog(file, name));
}

// The headless platform's UI thread is the main thread, also when another
// thread is the first to ask for the platform.
TEST_F(HeadlessPlatformTest, UIThreadIsTheMainThreadWhoeverAsksFirst) {
  bool workerIsUI = true;
  std::thread worker([&] { workerIsUI = Platform().IsUIThread(); });
  worker.join();
  EXPECT_FALSE(workerIsUI);
  EXPECT_TRUE(Platform().IsUIThread());

  // Off the main thread, UI-thread work runs in place: nobody else could.
  int ran = 0;
  std::thread caller([&] {
    Platform().Synchronize([&] { ++ran; });
    Platform().Queue([&] { ++ran; });
  });
  caller.join();
  EXPECT_EQ(ran, 2);
}
