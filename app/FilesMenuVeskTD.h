// The main window's recent-files list: it keeps project (".vsk") and result
// (".res") files, and over an open result file proposes a project name that
// says which raise it holds. The data file is the window's session's
// (TProjectSession::DataFile); the list keeps no copy of it.
#pragma once

#include "core/FilesMenu.h"

class TProjectSession;

class TFilesMenuVeskTD : public TFilesMenu {
 public:
  TFilesMenuVeskTD(ISubMenu* AOwnerMenu, const TProjectSession& ASession)
      : TFilesMenu(AOwnerMenu), FSession(ASession) {}

  // ".vsk" and ".res" in any letter case (a file named on another system
  // keeps its kind).
  bool AcceptsExtension(const QString& Ext) const override;
  // The session's data file.
  QString DataFileName() const override;
  // Over a result file: the name the terrain shown goes under
  // (TProjectSession::ShownTerrainName for Text, the raise box's text)
  // without its extension; otherwise the data file's name without
  // extension.
  QString SaveFileNameNoExtension(const QString& Text) const override;
  // Over a result file: the name the terrain shown goes under, proposed in
  // the save dialog when UseSaveDialog (empty when cancelled); otherwise as
  // the base.
  QString SaveDialogFileName(bool UseSaveDialog, const QString& Text, const QString& DefaultExtension,
                             const QString& SaveFileFilter) const override;

  static bool IsResultFileName(const QString& FileName);

 private:
  const TProjectSession& FSession;
};
