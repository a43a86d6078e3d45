/*
 * Builds the surface editor on a document of surfaces, strings and ponds, opens the file name it
 * was given once the base window stands, and answers project streaming with an error.
 */
#include "app/MainWindow.h"

#include "core/Exceptions.h"
#include "exchange/ProjectionDatabase.h"
#include "surface/ArraySurface.h"
#include "waterplanes/ModelDataSurface.h"

TMainWindow::TMainWindow(const QString& FileToOpen, QWidget* AOwner) : TFrmSurface(AOwner), FFileToOpen(FileToOpen) {}

void TMainWindow::Construct() {
  TFrmSurface::Construct();
  if (!FFileToOpen.isEmpty()) RunCommand([this] { FileOpen(FFileToOpen); });
}

void TMainWindow::InitialiseModelData() {
  FModel = TModelData::Create<TModelDataSurfaceDocument>(GetProjectionParams);
  // The document owns these three and the window keeps plain pointers, so they must be taken again
  // whenever FModel is replaced.
  Surfaces = FModel->Surfaces.get();
  StringArray = FModel->Strings.get();
  PondArray = FModel->Ponds.get();
  // A new document has one empty surface to edit.
  Surfaces->Add();
}

void TMainWindow::StreamProject(TModeRW Action, TFileVersion Version, TStream& Stream) {
  (void)Action, (void)Version, (void)Stream;
  throw EVesk(QStringLiteral("Vesk TD projects cannot be opened or saved in this version: open surfaces with "
                             "File | Import (Vesk Surface File, LandXML or DXF) and save them with File | Export."));
}
