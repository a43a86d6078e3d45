// Program entry: start-up of the shared services, then the main window.

#include <QApplication>

#include "app/MainWindow.h"
#include "core/Platform.h"
#include "core/SpecialFolders.h"
#include "core/SysUtils.h"
#include "core/ui/QtPlatform.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vesk TD"));
  QApplication::setApplicationDisplayName(QStringLiteral("Vesk TD"));

  InitialiseSpecialFolders();
  FormatSettings() = TFormatSettings::FromLocale();

  TQtPlatform platform;
  SetPlatform(&platform);

  const QStringList arguments = QApplication::arguments();
  TMainWindow window(arguments.size() > 1 ? arguments.at(1) : QString());
  platform.SetMainWindow(&window);
  window.show();
  const int result = QApplication::exec();

  SetPlatform(nullptr);
  FinaliseSpecialFolders();
  return result;
}
