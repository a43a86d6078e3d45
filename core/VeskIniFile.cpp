/*
 * Keeps a settings file in memory as its raw lines, so comments, blank lines and the order of keys
 * survive a write. Reads and writes start with Refresh, which loads the file again when its stamp
 * has changed; the lookups then find a section's header line and scan up to the next header. The
 * typed methods are layers over ReadString and WriteString. A write changes the lines in memory
 * and Save then replaces the whole file.
 */
#include "core/VeskIniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <algorithm>
#include <optional>

#include "core/Exceptions.h"
#include "core/SpecialFolders.h"
#include "core/SysUtils.h"
#include "core/SystemColors.h"

namespace {

// Stays in force when the executable's path yields no base name.
QString gDefaultIniName = QStringLiteral("vesk-td.ini");

// Files are single-byte unless they start with a UTF-8 byte-order mark.
enum class TIniEncoding : uint8_t { Ansi, Utf8Bom };

struct TKeyLine {
  QString Key, Value;
};

// Text after the closing bracket is ignored and blanks inside the brackets are trimmed: "[ View ]
// x" names "View". The name is left untouched when the line is no header, so callers may look at
// it only after True.
bool IsSectionLine(const QString& line, QString* name = nullptr) {
  const QString trimmed = line.trimmed();
  if (!trimmed.startsWith(QLatin1Char('['))) return false;
  const qsizetype end = trimmed.indexOf(QLatin1Char(']'));
  if (end < 0) return false;
  if (name) *name = trimmed.mid(1, end - 1).trimmed();
  return true;
}

// Splits at the first "=", so a value may hold more of them: "a = b=c" gives key "a" and value
// "b=c". Blank lines, lines that start with ";" and lines with nothing before the "=" hold no key.
std::optional<TKeyLine> KeyLine(const QString& line) {
  const QString trimmed = line.trimmed();
  if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'))) return std::nullopt;
  const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
  if (equals <= 0) return std::nullopt;
  return TKeyLine{trimmed.left(equals).trimmed(), trimmed.mid(equals + 1).trimmed()};
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString OneLine(QString text) {
  // The pair goes first; replaced one by one, its two characters would leave two blanks.
  text.replace(QLatin1String("\r\n"), QLatin1String(" "));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

QString IniFolder() {
  if (AppDataFolder.isEmpty()) return QString();
  // Joined without a separator, so AppDataFolder has to end with one.
  return AppDataFolder + QStringLiteral("Vesk/Ini/");
}

const QString& DefaultIniName() { return gDefaultIniName; }

void InitialiseDefaultIniName(const QString& ExecutablePath) {
  // Only the last extension is dropped: "tool.v2.exe" gives "tool.v2.ini".
  const QString base = QFileInfo(ExecutablePath).completeBaseName();
  if (!base.isEmpty()) gDefaultIniName = base + QStringLiteral(".ini");
}

QRect DesktopRect() {
  // The screen list belongs to the GUI application; the cast also gives null when there is no
  // application object or only a console one.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QRect();
  QRect rect;
  for (const QScreen* screen : QGuiApplication::screens()) rect = rect.united(screen->geometry());
  return rect;
}

// The file's lines as last read or written, with the stamp of the file they
// came from so that a change by another writer is picked up.
struct TVeskIniFile::TContents {
  QStringList Lines;
  TIniEncoding Encoding = TIniEncoding::Ansi;
  bool Exists = false;
  // -1 means not loaded yet; Refresh sets 0 once it has found the file missing.
  qint64 Size = -1;
  QDateTime Modified;

  // Index of the section's line, or -1.
  qsizetype FindSection(const QString& section) const {
    QString name;
    for (qsizetype i = 0; i < Lines.size(); ++i)
      // Names are read without the blanks around them, so a section asked
      // for with a leading blank (" ValueBar") finds the one written with it.
      if (IsSectionLine(Lines.at(i), &name) && SameName(name, section.trimmed())) return i;
    return -1;
  }
  // One past the last line of the section that starts at header.
  qsizetype SectionEnd(qsizetype header) const {
    qsizetype i = header + 1;
    while (i < Lines.size() && !IsSectionLine(Lines.at(i))) ++i;
    return i;
  }
  // Searches the first section of that name only, and the first of several equal keys wins. The
  // same line is thus read, rewritten and deleted.
  qsizetype FindKey(const QString& section, const QString& key) const {
    const qsizetype header = FindSection(section);
    if (header < 0) return -1;
    const qsizetype end = SectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i)
      if (const auto line = KeyLine(Lines.at(i)); line && SameName(line->Key, key)) return i;
    return -1;
  }

  void Decode(const QByteArray& bytes) {
    Lines.clear();
    QString text;
    // The byte-order mark is the only sign of UTF-8 that counts: single-byte
    // text such as "ACCI\xD3\x85" can also form valid UTF-8, so guessing
    // from the bytes would change values that were written in the code page.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
      Encoding = TIniEncoding::Utf8Bom;
      text = QString::fromUtf8(bytes.mid(3));
    } else {
      Encoding = TIniEncoding::Ansi;
      text = FromAnsi(bytes);
    }
    // The pair has to be reduced before the single carriage returns, or each line end would count
    // as two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Lines = text.split(QLatin1Char('\n'));
    // Text that ends with a line break splits into one empty piece too many. Encode ends every
    // line with a break, so keeping that piece would add a blank line with each load and save.
    if (!Lines.isEmpty() && Lines.last().isEmpty()) Lines.removeLast();
  }

  // Not const, because text outside the code page switches Encoding for good: later saves of these
  // contents stay UTF-8.
  QByteArray Encode() {
    QString text;
    for (const QString& line : std::as_const(Lines)) text += line + QStringLiteral("\r\n");
    if (Encoding == TIniEncoding::Ansi) {
      const QByteArray ansi = ToAnsi(text);
      // The round trip is the test: a character the code page lacks does not come back the same.
      if (FromAnsi(ansi) == text) return ansi;
      // Text the single-byte code page cannot hold (file names in other
      // scripts) is kept rather than turned into "?": the file becomes UTF-8,
      // marked as such.
      Encoding = TIniEncoding::Utf8Bom;
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
  }
};

TVeskIniFile::TVeskIniFile(const QString& FileName) : FContents(std::make_unique<TContents>()) {
  const QString folder = IniFolder();
  // The absolute test comes first, so the settings folder is created only for a relative name.
  if (QFileInfo(FileName).isAbsolute() || !ForceDirectories(folder))
    FFileName = FileName;
  else
    FFileName = folder + FileName;
  Refresh();
}

// Defined here because the unique_ptr needs the complete TContents to delete it, and the header
// only declares that type.
TVeskIniFile::~TVeskIniFile() = default;

void TVeskIniFile::Refresh() {
  const QFileInfo info(FFileName);
  if (!info.exists()) {
    // Drops lines remembered from a file that has since disappeared, and sets up clean contents on
    // the first call.
    if (FContents->Exists || FContents->Size < 0) *FContents = TContents{};
    FContents->Size = 0;
    return;
  }
  if (FContents->Exists && FContents->Size == info.size() && FContents->Modified == info.lastModified()) return;
  QFile file(FFileName);
  if (!file.open(QIODevice::ReadOnly)) {
    // An unreadable file reads as defaults.
    *FContents = TContents{};
    // Exists is now false, so the stamp comparison cannot succeed and the next call tries to open
    // the file again.
    return;
  }
  FContents->Decode(file.readAll());
  FContents->Exists = true;
  FContents->Size = info.size();
  FContents->Modified = info.lastModified();
}

void TVeskIniFile::Save() {
  // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write leaves
  // the former file as it was.
  QSaveFile file(FFileName);
  const QByteArray bytes = FContents->Encode();
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw EFileError(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(FFileName)));
  // Takes the stamp of the file just written; with the old stamp the next Refresh would take this
  // write for a change by someone else.
  const QFileInfo info(FFileName);
  FContents->Exists = true;
  FContents->Size = info.size();
  FContents->Modified = info.lastModified();
}

QString TVeskIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) {
  Refresh();
  const qsizetype index = FContents->FindKey(Section, Ident);
  // Only a missing key gives the default; a key with nothing after its "=" reads as empty text.
  if (index < 0) return Default;
  // FindKey answers only lines that KeyLine can split, so the optional holds a value here.
  return KeyLine(FContents->Lines.at(index))->Value;
}

int TVeskIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default) {
  int value = Default;
  // Default is returned by name, so whatever a failed conversion leaves in value does not matter.
  if (!TryStrToInt(ReadString(Section, Ident, QString()), value)) return Default;
  return value;
}

bool TVeskIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

double TVeskIniFile::ReadFloat(const QString& Section, const QString& Ident, double Default) {
  const QString text = ReadString(Section, Ident, QString());
  double value = Default;
  if (TryStrToFloat(text, value)) return value;
  // A file written under a locale with the other decimal separator: read
  // through settings of its own, so the user's stay untouched on any thread.
  TFormatSettings other = FormatSettings();
  // With "," as the process-wide separator, a stored "2.5" that the first attempt refuses is tried
  // again with ".".
  other.DecimalSeparator = other.DecimalSeparator == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
  if (TryStrToFloat(text, value, other)) return value;
  return Default;
}

int TVeskIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default, int Min, int Max) {
  const int value = ReadInteger(Section, Ident, Default);
  // A value out of range is replaced, not clamped: 12 in a range of 0 to 10 gives Default. Default
  // itself is not held to the range.
  return InRange(value, Min, Max) ? value : Default;
}

double TVeskIniFile::ReadFloat(const QString& Section, const QString& Ident, double Default, double Min, double Max) {
  const double value = ReadFloat(Section, Ident, Default);
  // A NaN fails both comparisons and so gives the default as well.
  return value >= Min && value <= Max ? value : Default;
}

void TVeskIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value) {
  Refresh();
  // Section and key are flattened like the value, since a line break in any of them would split
  // the entry over two lines of the file.
  const QString section = OneLine(Section);
  const QString key = OneLine(Ident);
  const QString value = OneLine(Value);
  QStringList& lines = FContents->Lines;
  const qsizetype header = FContents->FindSection(section);
  if (header < 0) {
    // Sets the new section off with a blank line, unless the file is empty or already ends with
    // one.
    if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines.append(QString());
    lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
    lines.append(key + QLatin1Char('=') + value);
  } else if (const qsizetype index = FContents->FindKey(section, key); index >= 0) {
    // The key keeps the spelling it has in the file, but blanks around "=" go: "Width = 5" becomes
    // "Width=5", which counts as a change and is saved.
    const QString line = KeyLine(lines.at(index))->Key + QLatin1Char('=') + value;
    // A value written again as it stands leaves the file alone (each save
    // waits for the disk).
    if (line == lines.at(index)) return;
    lines[index] = line;
  } else {
    // After the section's last non-blank line, so blank lines keep separating sections.
    qsizetype at = FContents->SectionEnd(header);
    while (at > header + 1 && lines.at(at - 1).trimmed().isEmpty()) --at;
    // For the lines "[A]", "x=1", blank, "[B]" the section ends at index 3; the loop steps back to
    // 2 and the key lands right after "x=1". The bound header + 1 keeps it below its own header.
    lines.insert(at, key + QLatin1Char('=') + value);
  }
  Save();
}

void TVeskIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value) {
  WriteString(Section, Ident, QString::number(Value));
}

void TVeskIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value) {
  WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TVeskIniFile::WriteFloat(const QString& Section, const QString& Ident, double Value) {
  WriteString(Section, Ident, FloatToStr(Value));
}

bool TVeskIniFile::SectionExists(const QString& Section) {
  Refresh();
  return FContents->FindSection(Section) >= 0;
}

bool TVeskIniFile::ValueExists(const QString& Section, const QString& Ident) {
  Refresh();
  return FContents->FindKey(Section, Ident) >= 0;
}

QStringList TVeskIniFile::ReadSection(const QString& Section) {
  Refresh();
  QStringList keys;
  const qsizetype header = FContents->FindSection(Section);
  if (header < 0) return keys;
  const qsizetype end = FContents->SectionEnd(header);
  // Comments and blank lines are passed over; a key that occurs twice is listed twice.
  for (qsizetype i = header + 1; i < end; ++i)
    if (const auto line = KeyLine(FContents->Lines.at(i))) keys << line->Key;
  return keys;
}

QStringList TVeskIniFile::ReadSections() {
  Refresh();
  QStringList sections;
  QString name;
  for (const QString& line : std::as_const(FContents->Lines))
    if (IsSectionLine(line, &name)) sections << name;
  return sections;
}

void TVeskIniFile::EraseSection(const QString& Section) {
  Refresh();
  const qsizetype header = FContents->FindSection(Section);
  if (header < 0) return;
  // Removes the header and all lines up to the next one, comments and blank lines included. A
  // further section of the same name stays.
  FContents->Lines.remove(header, FContents->SectionEnd(header) - header);
  Save();
}

void TVeskIniFile::DeleteKey(const QString& Section, const QString& Ident) {
  Refresh();
  const qsizetype index = FContents->FindKey(Section, Ident);
  if (index < 0) return;
  // Only the first match goes, so an equal key further down the section becomes the one that is
  // read.
  FContents->Lines.removeAt(index);
  Save();
}

int TVeskIniFile::FormLeft(const QString& Section, const QString& Ident, int Default) {
  return FormLeft(Section, Ident, Default, DesktopRect());
}

int TVeskIniFile::FormLeft(const QString& Section, const QString& Ident, int Default, const QRect& Desktop) {
  const int value = ReadInteger(Section, Ident, Default);
  // A desktop from 0 with width 1920 accepts 50 to 1870. The test covers Default too, and an empty
  // desktop leaves no valid value, so the answer is then 0.
  return InRange(value, Desktop.x() + 50, Desktop.x() + Desktop.width() - 50) ? value : 0;
}

int TVeskIniFile::FormTop(const QString& Section, const QString& Ident, int Default) {
  return FormTop(Section, Ident, Default, DesktopRect());
}

int TVeskIniFile::FormTop(const QString& Section, const QString& Ident, int Default, const QRect& Desktop) {
  const int value = ReadInteger(Section, Ident, Default);
  // The range follows the desktop's origin, which is negative with a monitor above the main one: y
  // -1080 and height 2160 accept -1030 to 1030.
  return InRange(value, Desktop.y() + 50, Desktop.y() + Desktop.height() - 50) ? value : 0;
}

int TVeskIniFile::FormWidth(const QString& Section, const QString& Ident, int Default, int Min) {
  return FormWidth(Section, Ident, Default, Min, DesktopRect());
}

int TVeskIniFile::FormWidth(const QString& Section, const QString& Ident, int Default, int Min, const QRect& Desktop) {
  // The maximum never drops below Min. With an empty desktop and Min 300 the range is 300 to 300,
  // so a stored 800 reads as Default.
  return ReadInteger(Section, Ident, Default, Min, std::max(Desktop.width(), Min));
}

int TVeskIniFile::FormHeight(const QString& Section, const QString& Ident, int Default, int Min) {
  return FormHeight(Section, Ident, Default, Min, DesktopRect());
}

int TVeskIniFile::FormHeight(const QString& Section, const QString& Ident, int Default, int Min, const QRect& Desktop) {
  return ReadInteger(Section, Ident, Default, Min, std::max(Desktop.height(), Min));
}

TColor TVeskIniFile::ReadColour(const QString& Section, const QString& IdentRoot, TColor Default) {
  // Red is the low byte, then green, then blue: 0x00C08040 has red 64, green 128 and blue 192.
  // Each component falls back on its own, so a file with only some of the keys mixes stored and
  // default parts.
  const uint32_t rgb = static_cast<uint32_t>(ColorToRGB(Default));
  const int red = ReadInteger(Section, IdentRoot + QStringLiteral("Red"), static_cast<int>(rgb & 0xFFu));
  const int green = ReadInteger(Section, IdentRoot + QStringLiteral("Green"), static_cast<int>((rgb >> 8) & 0xFFu));
  const int blue = ReadInteger(Section, IdentRoot + QStringLiteral("Blue"), static_cast<int>((rgb >> 16) & 0xFFu));
  // The masks stop a large stored number from spilling into the next component: 300 counts as 44.
  return static_cast<TColor>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

void TVeskIniFile::WriteColour(const QString& Section, const QString& IdentRoot, TColor Colour) {
  // Stores the resolved components, so a system colour comes back as the plain colour it had when
  // written.
  const uint32_t rgb = static_cast<uint32_t>(ColorToRGB(Colour));
  WriteInteger(Section, IdentRoot + QStringLiteral("Red"), static_cast<int>(rgb & 0xFFu));
  WriteInteger(Section, IdentRoot + QStringLiteral("Green"), static_cast<int>((rgb >> 8) & 0xFFu));
  WriteInteger(Section, IdentRoot + QStringLiteral("Blue"), static_cast<int>((rgb >> 16) & 0xFFu));
}
