/*
 * Keeps the recent-files menu to two extensions and works out the names proposed for saving. Names
 * come from the session: its ShownTerrainName answers for the raise text, and when that is empty
 * the inherited TFilesMenu rules apply.
 */
#include "app/FilesMenuVeskTD.h"

#include <QFileInfo>

#include "app/ProjectSession.h"

namespace {

QString Extension(const QString& FileName) {
  const QString suffix = QFileInfo(FileName).suffix();
  return suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix;
}

}  // namespace

// QFileInfo takes the suffix after the last dot, so "Pit.v2.RES" gives ".RES" and matches.
bool TFilesMenuVeskTD::IsResultFileName(const QString& FileName) {
  return Extension(FileName).compare(QStringLiteral(".res"), Qt::CaseInsensitive) == 0;
}

bool TFilesMenuVeskTD::AcceptsExtension(const QString& Ext) const {
  return Ext.compare(QStringLiteral(".vsk"), Qt::CaseInsensitive) == 0 ||
         Ext.compare(QStringLiteral(".res"), Qt::CaseInsensitive) == 0;
}

QString TFilesMenuVeskTD::DataFileName() const { return FSession.DataFile(); }

QString TFilesMenuVeskTD::SaveFileNameNoExtension(const QString& Text) const {
  const QString shown = FSession.ShownTerrainName(Text);
  if (shown.isEmpty()) return TFilesMenu::SaveFileNameNoExtension(Text);
  // The extra 1 is the dot: "Lift 3.vsk" has 10 characters, and 10 - 3 - 1 leaves "Lift 3".
  return shown.left(shown.size() - QFileInfo(shown).suffix().size() - 1);
}

QString TFilesMenuVeskTD::SaveDialogFileName(bool UseSaveDialog, const QString& Text, const QString& DefaultExtension,
                                             const QString& SaveFileFilter) const {
  const QString name = FSession.ShownTerrainName(Text);
  if (name.isEmpty()) return TFilesMenu::SaveDialogFileName(UseSaveDialog, Text, DefaultExtension, SaveFileFilter);
  if (!UseSaveDialog) return name;
  return SaveDialogExecute(QStringLiteral("vsk"), QStringLiteral("Vesk TD Data File|*.vsk|Vesk TD Result File|*.res|"),
                           name);
}
