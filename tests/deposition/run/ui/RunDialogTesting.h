// Helpers of the result window and run dialog tests: the settings folder of
// a test, and driving a modal dialog once it shows.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>

#include "tests/core/SettingsFixture.h"
#include "tests/core/ui/WidgetTesting.h"
#include "tests/support/ScriptedPlatform.h"

namespace RunDialogTesting {

// Runs Drive on the dialog of type T once it is the modal window.
template <class T>
void WhenShown(std::function<void(T&)> Drive) {
  QTimer::singleShot(0, [Drive] {
    auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    Drive(*dialog);
  });
}

// A fresh settings folder and no scripted answers left over.
class RunDialogTest : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    Scripted().Reset();
  }
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    SettingsFolderTest::TearDown();
  }
};

}  // namespace RunDialogTesting
