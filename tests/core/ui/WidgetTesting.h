// Helpers of the widget tests: a window that takes key events as the
// user's would, and pictures of the forms.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include "tests/support/UserDriver.h"

// Shows the window and makes it the application's active window, so that
// focus moves send focus events as on the desktop. The display's own input
// focus is not waited for: test programs running side by side on one
// display take it from each other. Call it again right before a focus move
// that a test depends on.
inline bool ShowActive(QWidget& Window) {
  if (!Window.isVisible()) {
    Window.show();
    if (!User::WaitExposed(&Window)) return false;
  }
  QApplication::setActiveWindow(&Window);
  return QApplication::activeWindow() == &Window;
}

// Saves a picture of a widget as the user sees it when VESK_SCREENSHOT_DIR
// names a folder (for looking at the forms' layout); the picture is taken in
// any case, so a widget that cannot be drawn fails the test.
inline void SaveDialogScreenshot(QWidget& Widget, const QString& Name) {
  Widget.show();
  Widget.raise();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const QPixmap picture = Widget.grab();
  EXPECT_FALSE(picture.isNull());
  const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  EXPECT_TRUE(picture.save(QDir(folder).filePath(Name + QStringLiteral(".png"))));
}
