// Settings files: INI text files of "[Section]" lines followed by
// "Key=Value" lines, kept in the user's settings folder. Sections and keys
// match without regard to case; every write reaches the file at once; a
// missing file, section or key reads as the caller's default.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "core/Vars.h"

// The user's settings folder: the roaming application-data folder followed
// by "Vesk/Ini/"; empty before the special folders are known.
QString IniFolder();
// The program's own settings file: the executable's name with ".ini"
// ("vesk-td.ini"). A bare name; TVeskIniFile adds the folder.
const QString& DefaultIniName();
// Derives the default settings-file name from the executable's path (its
// extension, if any, becomes ".ini"). Called once at start-up.
void InitialiseDefaultIniName(const QString& ExecutablePath);
// The rectangle that spans all monitors; empty when no GUI runs.
QRect DesktopRect();

class TVeskIniFile {
 public:
  // A bare or relative name opens the file in the settings folder, which is
  // created when missing; when it cannot be created the name is used as it
  // is. An absolute name is used as it is.
  explicit TVeskIniFile(const QString& FileName);
  ~TVeskIniFile();
  TVeskIniFile(const TVeskIniFile&) = delete;
  TVeskIniFile& operator=(const TVeskIniFile&) = delete;

  const QString& FileName() const { return FFileName; }

  QString ReadString(const QString& Section, const QString& Ident, const QString& Default);
  // Decimal text ("$1F" and "0x1F" are read as hexadecimal); anything that
  // is no integer reads as the default.
  int ReadInteger(const QString& Section, const QString& Ident, int Default);
  // Stored as "1" and "0"; any integer other than 0 reads as True.
  bool ReadBool(const QString& Section, const QString& Ident, bool Default);
  // Numbers with the process-wide decimal separator ("." or "," also read).
  double ReadFloat(const QString& Section, const QString& Ident, double Default);
  // The value when it lies within Min to Max (both inclusive), else the
  // default: a stored setting that its window could not take reads as a
  // missing one.
  int ReadInteger(const QString& Section, const QString& Ident, int Default, int Min, int Max);
  double ReadFloat(const QString& Section, const QString& Ident, double Default, double Min, double Max);

  // Each write rewrites the file at once; raises EFileError when the file
  // cannot be written. Line breaks in a value are stored as blanks, since a
  // line of the file holds one key.
  void WriteString(const QString& Section, const QString& Ident, const QString& Value);
  void WriteInteger(const QString& Section, const QString& Ident, int Value);
  void WriteBool(const QString& Section, const QString& Ident, bool Value);
  void WriteFloat(const QString& Section, const QString& Ident, double Value);

  bool SectionExists(const QString& Section);
  bool ValueExists(const QString& Section, const QString& Ident);
  // The keys of a section in file order.
  QStringList ReadSection(const QString& Section);
  QStringList ReadSections();
  void EraseSection(const QString& Section);
  void DeleteKey(const QString& Section, const QString& Ident);

  // A stored window position: the value when it lies within the desktop
  // shrunk by 50 pixels on each side (both ends inclusive), else 0.
  int FormLeft(const QString& Section, const QString& Ident, int Default);
  int FormLeft(const QString& Section, const QString& Ident, int Default, const QRect& Desktop);
  int FormTop(const QString& Section, const QString& Ident, int Default);
  int FormTop(const QString& Section, const QString& Ident, int Default, const QRect& Desktop);
  // A stored window size: the value when it lies from Min to the desktop's
  // width (height), else the default.
  int FormWidth(const QString& Section, const QString& Ident, int Default, int Min);
  int FormWidth(const QString& Section, const QString& Ident, int Default, int Min, const QRect& Desktop);
  int FormHeight(const QString& Section, const QString& Ident, int Default, int Min);
  int FormHeight(const QString& Section, const QString& Ident, int Default, int Min, const QRect& Desktop);

  // A colour as three integer keys IdentRoot + "Red", "Green", "Blue"; the
  // default's components (a system colour resolved first) stand in for
  // missing keys; only the low byte of each value counts.
  TColor ReadColour(const QString& Section, const QString& IdentRoot, TColor Default);
  void WriteColour(const QString& Section, const QString& IdentRoot, TColor Colour);

 private:
  struct TContents;
  void Refresh();
  void Save();

  QString FFileName;
  std::unique_ptr<TContents> FContents;
};
