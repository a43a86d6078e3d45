// The window benchmarks' application and windows. The application is made
// by whichever window benchmark runs first and kept to the end of the
// program, as are the windows: the GL contexts and the window system go
// with the process.
#pragma once

#include <QApplication>

#include <chrono>
#include <thread>

#include "core/Platform.h"
#include "core/ui/ApplicationAttributes.h"
#include "core/ui/QtPlatform.h"

namespace BenchWindow {

// The application and the platform, made once; false without a display.
inline bool Application() {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) return false;
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "vesk_bench";
    static char* argv[] = {name, nullptr};
    SetApplicationAttributes();
    new QApplication(argc, argv);
    SetPlatform(new TQtPlatform());
  }
  return true;
}

// Window shown at the size every window benchmark measures, once its
// terrain view can draw.
template <class TWindow>
void Show(TWindow& Window) {
  Window.resize(1024, 768);
  Window.show();
  for (int i = 0; i < 50 && !Window.GLView->isValid(); ++i) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace BenchWindow
