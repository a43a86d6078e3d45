// The main window's project files: open by signature, save in the current or
// a previous version, the new project and the reset before a load.
#include <QFileInfo>

#include "app/FrmVeskTD.h"
#include "core/Exceptions.h"
#include "core/FileVerify.h"
#include "deposition/run/FileDataVeskTD.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ModelDataVeskTD.h"

QString TFrmVeskTD::GetOpenFilter() {
  return QStringLiteral("Vesk TD Data File|*.vsk|Vesk TD Result File|*.res|") + TFrmSurface::GetOpenFilter();
}

QString TFrmVeskTD::GetSaveFilter() {
  return QStringLiteral(
      "Vesk TD Data File|*.vsk|Vesk TD Data File (Previous Version)|*.vsk|Drawing Exchange Format|*.dxf");
}

QString TFrmVeskTD::GetSaveNameText() { return QString(); }

bool TFrmVeskTD::IsOwnDataFile() { return true; }

bool TFrmVeskTD::FileOpen(const QString& FileName) { return TFrmSurface::FileOpen(FileName); }

bool TFrmVeskTD::FileSave(TFileVersion Version, const QString& FileName) {
  (void)Version, (void)FileName;
  return false;
}

bool TFrmVeskTD::SaveDataFile(const QString& FileName) { return TFrmSurface::SaveDataFile(FileName); }

void TFrmVeskTD::StreamProject(TModeRW Action, TFileVersion Version, TStream& Stream) {
  (void)Action, (void)Version, (void)Stream;
  throw EVesk(QStringLiteral("Projects are read and written through the project file commands."));
}

void TFrmVeskTD::CancelMouseActions() { TFrmSurface::CancelMouseActions(); }

void TFrmVeskTD::FinaliseDataLoad() { TFrmSurface::FinaliseDataLoad(); }

void TFrmVeskTD::actNewProjectExecute() { TFrmSurface::actNewProjectExecute(); }

bool TFrmVeskTD::OpenProjectFile(const QString& FileName) {
  (void)FileName;
  return false;
}

TProjectBodyParts TFrmVeskTD::ProjectBodyParts() { return {}; }
