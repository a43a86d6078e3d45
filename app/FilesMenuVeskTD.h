// The main window's recent-files list: it keeps project (".vsk") and result
// (".res") files, and over an open result file proposes a project name that
// says which raise it holds.
#pragma once

#include "core/FilesMenu.h"

class TFilesMenuVeskTD : public TFilesMenu {
 public:
  using TFilesMenu::TFilesMenu;

  // ".vsk" and ".res" in any letter case (a file named on another system
  // keeps its kind).
  bool AcceptsExtension(const QString& Ext) const override;
  // Over a result file: its name without extension and " (Deposition
  // Surface)" for an empty Text, else " (Raise No <Text>)"; otherwise the
  // data file's name without extension.
  QString SaveFileNameNoExtension(const QString& Text) const override;
  // Over a result file: SaveFileNameNoExtension(Text) + ".vsk", proposed in
  // the save dialog when UseSaveDialog (empty when cancelled); otherwise as
  // the base.
  QString SaveDialogFileName(bool UseSaveDialog, const QString& Text, const QString& DefaultExtension,
                             const QString& SaveFileFilter) const override;

  static bool IsResultFileName(const QString& FileName);
};
