#include "app/StartUp.h"

#include <QApplication>

#include "core/DataFormat.h"
#include "core/Exceptions.h"
#include "core/FormatData.h"
#include "core/IntervalShading.h"
#include "core/Platform.h"
#include "core/SpecialFolders.h"
#include "core/SysUtils.h"
#include "core/VersionData.h"
#include "core/VeskIniFile.h"
#include "core/Video.h"
#include "core/ui/ApplicationAttributes.h"
#include "core/ui/DlgFormatData.h"
#include "core/ui/DlgIntervalEdit.h"
#include "core/ui/DlgVideoParams.h"
#include "deposition/geometry/DepositionLine.h"
#include "deposition/geometry/FormatDepositionNode.h"
#include "deposition/geometry/VectorDataFormats.h"
#include "deposition/geometry/VectorFillOutput.h"
#include "deposition/geometry/ui/DlgFormatNodeDeposition.h"
#include "deposition/geometry/ui/DlgFormatVectorFillOutput.h"
#include "deposition/geometry/ui/DlgVectorDataFormats.h"
#include "deposition/geometry/ui/DlgVectorSlope.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/EmbankmentDataFormats.h"
#include "deposition/inputs/FormatMaterial.h"
#include "deposition/inputs/FormatRaiseElev.h"
#include "deposition/inputs/ui/DlgBeachProfile.h"
#include "deposition/inputs/ui/DlgFormatEmbankmentResults.h"
#include "deposition/inputs/ui/DlgFormatMaterial.h"
#include "deposition/inputs/ui/DlgFormatRaiseElev.h"
#include "deposition/run/DepositionOutputOptions.h"
#include "deposition/run/FormatsDepositionResults.h"
#include "deposition/run/ui/DepositionRunDialogs.h"
#include "exchange/DXFImportEntities.h"
#include "exchange/ui/DlgDXFImport.h"
#include "flow/FDBoundary.h"
#include "flow/NumericalMethod.h"
#include "flow/ui/DlgNMDRunComplete.h"
#include "flow/ui/DlgSWBoundaryType.h"
#include "forms/surface/DlgDTMViewSettings.h"
#include "geometry/CoOrdCoincident.h"
#include "geometry/NodeFormats.h"
#include "geometry/ui/DlgFormatNode.h"
#include "geometry/ui/FrmCoOrdCoincident.h"
#include "render/ViewEditors.h"
#include "render/ui/ViewSettingsDialogs.h"
#include "surface/ImportDXFSurface.h"
#include "surface/SurfaceDialogs.h"
#include "surface/ui/DlgDXFImportNodes.h"
#include "surface/ui/DlgNodeSpacing.h"
#include "views/Cursors.h"

void PrepareApplication() {
  // Before anything computes: invalid operations give NaN, divisions by zero
  // infinities, in this thread and every thread made later.
  MaskFPUExceptions();
  SetApplicationAttributes();
}

void InstallDialogHooks() {
  InstallFormatDataEditor();
  InstallIntervalShadingEditor();
  InstallVideoParamsDialog();
  InstallNodeFormatDialogs();
  InstallCoincidentNodeChooser();
  InstallSurfaceDialogs();
  InstallDXFImportNodesDialog();
  InstallDXFImportDialog();
  InstallViewSettingsDialogs();
  // The terrain view's own settings dialog in place of the plain one.
  InstallDTMViewSettingsDialog();
  InstallBeachProfileDialog();
  InstallFormatMaterialDialog();
  InstallFormatEmbankmentResultsDialog();
  InstallFormatRaiseElevDialog();
  InstallDepositionNodeFormatsDialog();
  InstallVectorSlopeDialog();
  InstallVectorDataFormatsDialog();
  InstallVectorFillOutputDialog();
  // The run results' columns and formats, and the output options.
  InstallDepositionRunDialogs();
  InstallRunCompleteDialog();
  InstallBoundaryTypeDialog();
}

void UninstallDialogHooks() {
  SetFormatDataEditor(nullptr);
  SetIntervalShadingEditor(nullptr);
  SetVideoParamsDialog(nullptr);
  SetNodeFormats2DEditor(nullptr);
  SetNodeFormats3DEditor(nullptr);
  SetCoincidentNodeChooser(nullptr);
  SetNodeSpacingAuditDialog(nullptr);
  SetDXFImportNodesDialog(nullptr);
  SetDXFImportDialog(nullptr);
  SetListViewSettingsEditor(nullptr);
  SetDTMViewSettingsEditor(nullptr);
  SetBeachProfileTypeDialog(nullptr);
  SetFormatMaterialEditor(nullptr);
  SetEmbankmentFormatEditor(nullptr);
  SetFormatRaiseElevEditor(nullptr);
  SetDepositionNodeFormatsEditor(nullptr);
  SetVectorSlopePicker(nullptr);
  SetVectorDataFormatsEditor(nullptr);
  SetVectorFillOutputEditor(nullptr);
  SetDepositionOutputOptionsEditor(nullptr);
  SetDepositionResultFormatsEditor(nullptr);
  SetRunCompleteDialog(nullptr);
  SetBoundaryTypeDialog(nullptr);
}

void StartProgram(IPlatform& Platform) {
  QApplication::setApplicationName(QStringLiteral("Vesk TD"));
  // No display name: the window system would add it to every title, which
  // names the program already ("Vesk TD - pit1.vsk"), and message boxes
  // would lose the end of theirs to it.
  QApplication::setApplicationVersion(TVersionData::Running().Query(vqFileVersion));

  // The settings folder and the program's own settings file.
  InitialiseSpecialFolders();
  InitialiseDefaultIniName(QCoreApplication::applicationFilePath());
  FormatSettings() = TFormatSettings::FromLocale();

  SetPlatform(&Platform);
  InstallDialogHooks();
  InstallCursors();

  // The default decimals and date pattern and the default shading colours.
  // The window reads its environment file ("Vesk TD.ini", with the number of
  // processors the parallel loops use) while it is built.
  InitialiseDefaultFormats();
  InitialiseShadingColours();
}

void EndProgram() {
  try {
    FinaliseDefaultFormats();
    FinaliseShadingColours();
  } catch (const EVesk& e) {
    ShowError(e.Message());
  }
  UninstallDialogHooks();
  SetPlatform(nullptr);
  FinaliseSpecialFolders();
}
