#include <gtest/gtest.h>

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
