// The user's and the common application-data folders. On Linux the roaming
// folder is the XDG config folder and the common folder the XDG data folder.
#pragma once

#include <QString>

constexpr int CSIDL_APPDATA = 26;         // roaming application data
constexpr int CSIDL_COMMON_APPDATA = 35;  // application data common to all users

// The folder with a trailing "/", or empty when it cannot be found.
QString GetSpecialFolder(int CSIDL);

// Set by InitialiseSpecialFolders at start-up; empty until then.
extern QString AppDataFolder;
extern QString CommonAppDataFolder;

// Computes the folders from the environment (and the add-ons folder below the
// common one). Tests call it again after pointing XDG_* at temp folders.
void InitialiseSpecialFolders();
void FinaliseSpecialFolders();

QString IncludeTrailingPathDelimiter(const QString& Path);
// Creates the folder and its parents; True when it exists afterwards.
bool ForceDirectories(const QString& Path);
