#include "app/MainWindow.h"

#include <QStatusBar>

TMainWindow::TMainWindow(const QString& FileToOpen, QWidget* parent) : QMainWindow(parent), FFileToOpen(FileToOpen) {
  setWindowTitle(QStringLiteral("Vesk TD"));
  resize(1200, 800);
  statusBar();
}
