// Program entry: start-up of the shared services, then the main window.

#include <QApplication>
#include <memory>

#include "app/FrmVeskTD.h"
#include "core/DataFormat.h"
#include "core/Exceptions.h"
#include "core/FormatData.h"
#include "core/IntervalShading.h"
#include "core/Platform.h"
#include "core/SpecialFolders.h"
#include "core/SysUtils.h"
#include "core/VersionData.h"
#include "core/VeskIniFile.h"
#include "core/ui/ApplicationAttributes.h"
#include "core/ui/DlgFormatData.h"
#include "core/ui/DlgIntervalEdit.h"
#include "core/ui/QtPlatform.h"
#include "deposition/geometry/ui/DlgFormatNodeDeposition.h"
#include "deposition/geometry/ui/DlgVectorDataFormats.h"
#include "deposition/geometry/ui/DlgVectorSlope.h"
#include "deposition/inputs/ui/DlgFormatRaiseElev.h"
#include "deposition/run/ui/DepositionRunDialogs.h"
#include "exchange/ui/DlgDXFImport.h"
#include "forms/surface/DlgDTMViewSettings.h"
#include "geometry/ui/DlgFormatNode.h"
#include "geometry/ui/FrmCoOrdCoincident.h"
#include "render/ui/ViewSettingsDialogs.h"
#include "surface/ui/DlgDXFImportNodes.h"
#include "surface/ui/DlgNodeSpacing.h"

int main(int argc, char* argv[]) {
  // Before anything computes: invalid operations give NaN, divisions by zero
  // infinities, in this thread and every thread made later.
  MaskFPUExceptions();

  SetApplicationAttributes();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vesk TD"));
  // No display name: the window system would add it to every title, which
  // names the program already ("Vesk TD - pit1.vsk"), and message boxes
  // would lose the end of theirs to it.
  QApplication::setApplicationVersion(TVersionData::Running().Query(vqFileVersion));

  // The settings folder and the program's own settings file.
  InitialiseSpecialFolders();
  InitialiseDefaultIniName(QCoreApplication::applicationFilePath());
  FormatSettings() = TFormatSettings::FromLocale();

  TQtPlatform platform;
  SetPlatform(&platform);
  InstallFormatDataEditor();
  InstallIntervalShadingEditor();
  InstallNodeFormatDialogs();
  InstallCoincidentNodeChooser();
  InstallSurfaceDialogs();
  InstallDXFImportNodesDialog();
  InstallDXFImportDialog();
  InstallViewSettingsDialogs();
  // The terrain view's own settings dialog in place of the plain one.
  InstallDTMViewSettingsDialog();
  InstallDepositionNodeFormatsDialog();
  InstallVectorSlopeDialog();
  // The run results' columns and formats, the raise table's and the vector
  // list's formats.
  InstallDepositionRunDialogs();
  InstallFormatRaiseElevDialog();
  InstallVectorDataFormatsDialog();

  // The default decimals and date pattern and the default shading colours.
  // The window reads its environment file ("Vesk TD.ini", with the number of
  // processors the parallel loops use) while it is built.
  InitialiseDefaultFormats();
  InitialiseShadingColours();

  const QStringList arguments = QApplication::arguments();
  const QString fileToOpen = arguments.size() > 1 ? arguments.at(1) : QString();
  std::unique_ptr<TFrmVeskTD> window =
      CreateMainWindow([&fileToOpen] { return TFrmData::Create<TFrmVeskTD>(fileToOpen); });
  if (!window) {
    SetPlatform(nullptr);
    FinaliseSpecialFolders();
    return 1;
  }
  platform.SetMainWindow(window.get());
  window->show();
  const int result = QApplication::exec();
  window.reset();

  try {
    FinaliseDefaultFormats();
    FinaliseShadingColours();
  } catch (const EVesk& e) {
    ShowError(e.Message());
  }

  SetFormatDataEditor(nullptr);
  SetIntervalShadingEditor(nullptr);
  SetPlatform(nullptr);
  FinaliseSpecialFolders();
  return result;
}
