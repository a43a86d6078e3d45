/*
 * Finds the user's application folders from the environment, with fallbacks below the home folder,
 * and keeps them in globals. InitialiseSpecialFolders needs its order, as the add-ons path is
 * built from the common folder. A later change of the environment shows in the globals only after
 * it runs again.
 */
#include "core/SpecialFolders.h"

#include <QDir>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include "core/Vars.h"

QString AppDataFolder;
QString CommonAppDataFolder;

namespace {

QString HomeFolder() {
  // A HOME that is set but empty counts as missing, and the user database is asked instead.
  if (const char* home = std::getenv("HOME"); home && *home) return QString::fromLocal8Bit(home);
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return QString::fromLocal8Bit(pw->pw_dir);
  return QString();
}

// An XDG base folder: the variable when it holds an absolute path, else the
// fallback below the home folder.
QString XdgFolder(const char* variable, const QString& fallback) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') return QString::fromLocal8Bit(value);
  const QString home = HomeFolder();
  // Without this an unknown home would give "/.config", a folder at the root.
  if (home.isEmpty()) return QString();
  return home + QLatin1Char('/') + fallback;
}

}  // namespace

QString IncludeTrailingPathDelimiter(const QString& Path) {
  // An empty path stays empty, so that "not found" does not turn into the root folder.
  if (Path.isEmpty() || Path.endsWith(QLatin1Char('/'))) return Path;
  return Path + QLatin1Char('/');
}

QString GetSpecialFolder(int CSIDL) {
  switch (CSIDL) {
    case CSIDL_APPDATA:
      return IncludeTrailingPathDelimiter(XdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")));
    case CSIDL_COMMON_APPDATA:
      return IncludeTrailingPathDelimiter(XdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")));
    default:
      return QString();
  }
}

void InitialiseSpecialFolders() {
  AppDataFolder = GetSpecialFolder(CSIDL_APPDATA);
  CommonAppDataFolder = GetSpecialFolder(CSIDL_COMMON_APPDATA);
  AddOnsFolder = CommonAppDataFolder + QStringLiteral("Vesk/Add-Ons/");
}

void FinaliseSpecialFolders() {
  AppDataFolder.clear();
  CommonAppDataFolder.clear();
  AddOnsFolder.clear();
}

bool ForceDirectories(const QString& Path) {
  if (Path.isEmpty()) return false;
  return QDir().mkpath(Path);
}
