// Saves a picture of a dialog as the user sees it when VESK_SCREENSHOT_DIR
// names a folder (for looking at the forms); otherwise does nothing.
#pragma once

#include <QApplication>
#include <QDir>
#include <QWidget>

inline void SaveScreenshot(QWidget& Widget, const QString& Name) {
  const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  Widget.show();
  Widget.raise();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  QDir().mkpath(folder);
  Widget.grab().save(QDir(folder).filePath(Name + QStringLiteral(".png")));
}
