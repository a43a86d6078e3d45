// Program entry: the shared start-up (app/StartUp.h), then the main window.

#include <QApplication>
#include <memory>

#include "app/FrmVeskTD.h"
#include "app/StartUp.h"
#include "core/ui/QtPlatform.h"

int main(int argc, char* argv[]) {
  PrepareApplication();
  QApplication app(argc, argv);
  TQtPlatform platform;
  StartProgram(platform);

  const QStringList arguments = QApplication::arguments();
  const QString fileToOpen = arguments.size() > 1 ? arguments.at(1) : QString();
  std::unique_ptr<TFrmVeskTD> window =
      CreateMainWindow([&fileToOpen] { return TFrmData::Create<TFrmVeskTD>(fileToOpen); });
  // StartProgram has already run, so its reverse is due even without a window.
  if (!window) {
    EndProgram();
    return 1;
  }
  platform.SetMainWindow(window.get());
  window->show();
  const int result = QApplication::exec();
  // The window is destroyed while the platform and the dialog hooks are still in place, since
  // EndProgram lets go of both.
  window.reset();
  EndProgram();
  return result;
}
