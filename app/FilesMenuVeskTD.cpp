#include "app/FilesMenuVeskTD.h"

#include <QFileInfo>

namespace {

QString Extension(const QString& FileName) {
  const QString suffix = QFileInfo(FileName).suffix();
  return suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix;
}

}  // namespace

bool TFilesMenuVeskTD::IsResultFileName(const QString& FileName) {
  return Extension(FileName).compare(QStringLiteral(".res"), Qt::CaseInsensitive) == 0;
}

bool TFilesMenuVeskTD::AcceptsExtension(const QString& Ext) const {
  return Ext.compare(QStringLiteral(".vsk"), Qt::CaseInsensitive) == 0 ||
         Ext.compare(QStringLiteral(".res"), Qt::CaseInsensitive) == 0;
}

QString TFilesMenuVeskTD::SaveFileNameNoExtension(const QString& Text) const {
  const QString base = TFilesMenu::SaveFileNameNoExtension(Text);
  if (!IsResultFileName(DataFileName())) return base;
  return base + (Text.isEmpty() ? QStringLiteral(" (Deposition Surface)") : QStringLiteral(" (Raise No ") + Text + ")");
}

QString TFilesMenuVeskTD::SaveDialogFileName(bool UseSaveDialog, const QString& Text, const QString& DefaultExtension,
                                             const QString& SaveFileFilter) const {
  if (!IsResultFileName(DataFileName()))
    return TFilesMenu::SaveDialogFileName(UseSaveDialog, Text, DefaultExtension, SaveFileFilter);
  const QString name = SaveFileNameNoExtension(Text) + QStringLiteral(".vsk");
  if (!UseSaveDialog) return name;
  return SaveDialogExecute(QStringLiteral("vsk"), QStringLiteral("Vesk TD Data File|*.vsk|Vesk TD Result File|*.res|"),
                           name);
}
