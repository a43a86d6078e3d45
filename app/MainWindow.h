// The program's main window.
#pragma once

#include <QMainWindow>

class TMainWindow : public QMainWindow {
 public:
  explicit TMainWindow(const QString& FileToOpen, QWidget* parent = nullptr);
  // The file named on the command line, opened once projects can be read.
  const QString& FileToOpen() const { return FFileToOpen; }

 private:
  QString FFileToOpen;
};
